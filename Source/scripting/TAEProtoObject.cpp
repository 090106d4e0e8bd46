// The object a make event is about to create.

#include "scripting/TAEProtoObject.h"

#include "scripting/AECreateInfo.h"
#include "scripting/TAEDescriptor.h"

namespace {

constexpr AEValueKind kKindObjectData = kAEKindObject | kAEKindData | kAEKindSingle | kAEKindList;  // 23

void TakeOrCopy(AEDesc* from, AEDesc& to, bool adopt) {
    if (!from)
        return;
    if (adopt)
        CAEDesc::Over(to).Adopt(*from);
    else
        CAEDesc::AssignCopy(*from, to);
}

}  // namespace

SmartPtr<TAEProtoObject> TAEProtoObject::New(DescType cls, AEDesc* data, AEDesc* properties, bool adopt) {
    return SmartPtr<TAEProtoObject>(new TAEProtoObject(cls, data, properties, adopt));
}

SmartPtr<TAEProtoObject> TAEProtoObject::NewFromCreateInfo(AECreateInfo& info, bool adopt) {
    return New(info.classToCreate, &info.data, &info.properties, adopt);
}

TAEProtoObject::TAEProtoObject(DescType cls, AEDesc* data, AEDesc* properties, bool adopt) : fClass(cls) {
    TakeOrCopy(data, fData.fDesc, adopt);
    TakeOrCopy(properties, fProperties.fDesc, adopt);
    if (fProperties.IsNull())
        fProperties.SetEmptyRecord();
}

bool TAEProtoObject::IsKindOfClass(DescType cls) { return cls == fClass || AEValue::IsKindOfClass(cls); }

AEValueKind TAEProtoObject::GetKind(AEFlags, DescType) { return kAEKindObject | kAEKindSingle; }

DescType TAEProtoObject::GetClass() { return fClass; }

AEValueKind TAEProtoObject::GetDataInfo(DescType desired, DescType* outType, Size* outSize, AEFlags flags,
                                        AETypeList*) {
    return AEDescriptorValue::GetDataInfo(fData, desired, outType, outSize, flags, kKindObjectData);
}

DescType TAEProtoObject::GetData(CAEDesc& out, DescType desired, AEFlags flags, AETypeList*) {
    return AEDescriptorValue::GetData(fData, out, desired, flags);
}

DescType TAEProtoObject::GetDataPtr(void* buffer, Size size, DescType type, AEFlags flags, Size* actual,
                                    AETypeList*) {
    return AEDescriptorValue::GetDataPtr(fData, buffer, size, type, flags, actual);
}

bool TAEProtoObject::SetData(const AEDesc& data, AEFlags) {
    CAEDesc::AssignCopy(data, fData.fDesc);
    return true;
}

bool TAEProtoObject::SetDataPtr(const void* data, Size size, DescType type, AEFlags) {
    fData.SetData(data, size, type);
    return true;
}

bool TAEProtoObject::HasProperty(DescType prop, AEFlags flags) {
    return AEDescriptorValue::HasProperty(fProperties, prop) || AEValue::HasProperty(prop, flags);
}

bool TAEProtoObject::IsObjectProperty(DescType, AEFlags) { return true; }

AEValueKind TAEProtoObject::GetPropertyInfo(DescType prop, DescType desired, DescType* outType, int* outSize,
                                            AEFlags flags, void*) {
    return AEDescriptorValue::GetPropertyInfo(fProperties, prop, desired, outType, outSize, flags, kKindObjectData);
}

DescType TAEProtoObject::GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags, void*,
                                         AETypeList*) {
    return AEDescriptorValue::GetPropertyData(fProperties, prop, out, desired, flags);
}

DescType TAEProtoObject::GetPropertyDataPtr(DescType prop, void* buffer, Size size, DescType type, AEFlags flags,
                                            Size* actual, void*, AETypeList*) {
    return AEDescriptorValue::GetPropertyDataPtr(fProperties, prop, buffer, size, type, flags, actual);
}

DescType TAEProtoObject::GetAllProperties(CAEDesc& record, AEFlags flags, CDescTypeList* list, DescType cls) {
    if (!list)
        return CAEDesc::CoerceFrom(fProperties, record, typeAERecord, flags);
    return AEValue::GetAllProperties(record, flags, list, cls);
}

bool TAEProtoObject::SetProperty(DescType prop, const AEDesc& value, AEFlags flags, void*) {
    return AEDescriptorValue::SetProperty(fProperties, prop, value, flags);
}

bool TAEProtoObject::SetPropertyPtr(DescType prop, const void* data, Size size, DescType type, AEFlags flags,
                                    void*) {
    return AEDescriptorValue::SetPropertyPtr(fProperties, prop, data, size, type, flags);
}

long TAEProtoObject::CountElements(DescType cls, AEFlags flags, DescType containerClass) {
    if (cls == cProperty)
        return fProperties.CountItems();
    return AEValue::CountElements(cls, flags, containerClass);
}
