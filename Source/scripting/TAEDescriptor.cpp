// Plain descriptors seen as scriptable values.

#include "scripting/TAEDescriptor.h"

#include "foundation/Exception.h"
#include "scripting/CAEList.h"
#include "scripting/CAERecord.h"

namespace {

constexpr AEValueKind kKindDataEither = kAEKindData | kAEKindSingle | kAEKindList;                   // 7
constexpr AEValueKind kKindObjectData = kAEKindObject | kAEKindData | kAEKindSingle | kAEKindList;  // 23

}  // namespace

// ---------------------------------------------------------------------------
// Shared descriptor operations

namespace AEDescriptorValue {

AEValueKind GetDataInfo(const CAEDesc& desc, DescType desired, DescType* outType, Size* outSize, AEFlags flags,
                        AEValueKind kind) {
    Size size = 0;
    DescType type = desc.GetDataSize(&size, desired, flags);
    if (outType)
        *outType = type;
    if (outSize)
        *outSize = size;
    return kind;
}

DescType GetData(const CAEDesc& desc, CAEDesc& out, DescType desired, AEFlags flags) {
    return CAEDesc::CoerceFrom(desc, out, desired, flags);
}

DescType GetDataPtr(const CAEDesc& desc, void* buffer, Size size, DescType type, AEFlags flags, Size* actual) {
    return desc.GetData(buffer, size, type, actual, flags);
}

bool HasProperty(const CAEDesc& record, DescType prop) { return CAERecord::Over(record).HasKey(prop) != 0; }

AEValueKind GetPropertyInfo(const CAEDesc& record, DescType prop, DescType, DescType* outType, int* outSize,
                            AEFlags flags, AEValueKind kind) {
    Size size = 0;
    DescType type = CAERecord::Over(record).GetParamType(prop, &size, typeWildCard, flags | kAEFlagQuiet);
    if (!type)
        return kAEKindNone;
    if (outType)
        *outType = type;
    if (outSize)
        *outSize = int(size);
    return kind;
}

DescType GetPropertyData(const CAEDesc& record, DescType prop, CAEDesc& out, DescType desired, AEFlags flags) {
    return CAERecord::Over(record).GetParamDesc(prop, out, desired, flags);
}

DescType GetPropertyDataPtr(const CAEDesc& record, DescType prop, void* buffer, Size size, DescType type,
                            AEFlags flags, Size* actual) {
    return CAERecord::Over(record).GetParamPtr(prop, buffer, size, type, actual, flags);
}

bool SetProperty(CAEDesc& record, DescType prop, const AEDesc& value, AEFlags flags) {
    return CAERecord::Over(record.fDesc).PutParamDesc(prop, value, flags) != 0;
}

bool SetPropertyPtr(CAEDesc& record, DescType prop, const void* data, Size size, DescType type, AEFlags flags) {
    return CAERecord::Over(record.fDesc).PutParamPtr(prop, data, size, type, flags) != 0;
}

}  // namespace AEDescriptorValue

// ---------------------------------------------------------------------------
// TAEDescriptor

SmartPtr<TAEDescriptor> TAEDescriptor::New(AEDesc* desc, bool adopt, AEFlags flags) {
    SmartPtr<TAEDescriptor> value(new TAEDescriptor());
    if (desc) {
        value->SetData(*desc, flags | kAEFlagFromScript);
        if (adopt) {
            CAEDesc::Dispose(desc);
            delete desc;
        }
    }
    return value;
}

TAEDescriptor::~TAEDescriptor() = default;

void TAEDescriptor::Clear() {
    fStream.Dispose();
    fDesc.Dispose();
}

bool TAEDescriptor::IsRecord() { return fDesc.IsRecordLike(); }

CAECoercedRecord& TAEDescriptor::ApplyCoercion() { return fDesc.ApplyCoercion(); }

void TAEDescriptor::OpenStream() { fStream.Open(); }

void TAEDescriptor::CloseStream() {
    fDesc.Dispose();
    fStream.Close(fDesc.Ptr());
}

AEValueKind TAEDescriptor::GetKind(AEFlags, DescType) {
    return IsList() ? kKindDataEither : AEValueKind(kAEKindData | kAEKindSingle);
}

bool TAEDescriptor::IsList() { return fDesc.GetType() == typeAEList; }

AEValueKind TAEDescriptor::GetDataInfo(DescType desired, DescType* outType, Size* outSize, AEFlags flags,
                                       AETypeList*) {
    return AEDescriptorValue::GetDataInfo(fDesc, desired, outType, outSize, flags,
                                          IsObject() ? kKindObjectData : kKindDataEither);
}

DescType TAEDescriptor::GetData(CAEDesc& out, DescType desired, AEFlags flags, AETypeList*) {
    return AEDescriptorValue::GetData(fDesc, out, desired, flags);
}

DescType TAEDescriptor::GetDataPtr(void* buffer, Size size, DescType type, AEFlags flags, Size* actual,
                                   AETypeList*) {
    return AEDescriptorValue::GetDataPtr(fDesc, buffer, size, type, flags, actual);
}

bool TAEDescriptor::SetData(const AEDesc& data, AEFlags) {
    CAEDesc::AssignCopy(data, fDesc.fDesc);
    return true;
}

bool TAEDescriptor::SetDataPtr(const void* data, Size size, DescType type, AEFlags) {
    fDesc.SetData(data, size, type);
    return true;
}

long TAEDescriptor::CountItems() { return IsList() ? CAEList::Over(fDesc.fDesc).CountItems() : 1; }

AEValueKind TAEDescriptor::GetItemDataInfo(long index, DescType desired, DescType* outType, Size* outSize,
                                           AEFlags flags, AETypeList* requested) {
    if (IsList()) {
        DescType itemType = CAEList::Over(fDesc.fDesc).GetNthItemType(index, nullptr, typeWildCard,
                                                                      flags | kAEFlagQuiet);
        if (outType)
            *outType = itemType;
        return AEValue::GetItemDataInfo(index, desired, outType, outSize, flags, requested);
    }
    if (index == 1 || index == -1)
        return GetDataInfo(desired, outType, outSize, flags, requested);
    return kAEKindNone;
}

DescType TAEDescriptor::GetItemData(long index, CAEDesc& out, DescType desired, AEFlags flags,
                                    AETypeList* requested) {
    if (IsList())
        return CAEList::Over(fDesc.fDesc).GetNthDesc(index, out, desired, flags);
    return AEValue::GetItemData(index, out, desired, flags, requested);
}

DescType TAEDescriptor::GetItemDataPtr(long index, void* buffer, Size size, DescType type, AEFlags flags,
                                       Size* actual, AETypeList* requested) {
    if (IsList())
        return CAEList::Over(fDesc.fDesc).GetNthPtr(index, buffer, size, type, actual, flags);
    return AEValue::GetItemDataPtr(index, buffer, size, type, flags, actual, requested);
}

bool TAEDescriptor::SetItemFromValue(long index, AEValue* source, AEFlags flags) {
    if (!IsList())
        return AEValue::SetItemFromValue(index, source, flags);
    CAETempDesc data;
    if (!source || !source->GetData(data, typeWildCard, flags, nullptr))
        return false;
    CAEList::Over(fDesc.fDesc).PutDesc(index, data);
    return true;
}

bool TAEDescriptor::SetItemData(long index, const AEDesc& data, AEFlags flags) {
    if (!IsList())
        return AEValue::SetItemData(index, data, flags);
    CAEList::Over(fDesc.fDesc).PutDesc(index, data);
    return true;
}

bool TAEDescriptor::SetItemDataPtr(long index, const void* data, Size size, DescType type, AEFlags flags) {
    if (!IsList())
        return AEValue::SetItemDataPtr(index, data, size, type, flags);
    CAEList::Over(fDesc.fDesc).PutPtr(index, data, size, type);
    return true;
}

bool TAEDescriptor::HasProperty(DescType prop, AEFlags flags) {
    if (IsRecord())
        return AEDescriptorValue::HasProperty(fDesc, prop);
    return AEValue::HasProperty(prop, flags);
}

bool TAEDescriptor::IsObjectProperty(DescType prop, AEFlags flags) {
    return IsRecord() || AEValue::IsObjectProperty(prop, flags);
}

AEValueKind TAEDescriptor::GetPropertyInfo(DescType prop, DescType desired, DescType* outType, int* outSize,
                                           AEFlags flags, void*) {
    if (!IsRecord())
        return kAEKindNone;
    return AEDescriptorValue::GetPropertyInfo(fDesc, prop, desired, outType, outSize, flags,
                                              IsObject() ? kKindObjectData : kKindDataEither);
}

DescType TAEDescriptor::GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags, void*,
                                        AETypeList*) {
    return IsRecord() ? AEDescriptorValue::GetPropertyData(fDesc, prop, out, desired, flags) : 0;
}

DescType TAEDescriptor::GetPropertyDataPtr(DescType prop, void* buffer, Size size, DescType type, AEFlags flags,
                                           Size* actual, void*, AETypeList*) {
    return IsRecord() ? AEDescriptorValue::GetPropertyDataPtr(fDesc, prop, buffer, size, type, flags, actual) : 0;
}

DescType TAEDescriptor::GetAllProperties(CAEDesc& record, AEFlags flags, CDescTypeList* list, DescType cls) {
    if (!list && IsRecord())
        return CAEDesc::CoerceFrom(fDesc, record, typeAERecord, flags);
    return AEValue::GetAllProperties(record, flags, list, cls);
}

bool TAEDescriptor::SetProperty(DescType prop, const AEDesc& value, AEFlags flags, void*) {
    return IsRecord() && AEDescriptorValue::SetProperty(fDesc, prop, value, flags);
}

bool TAEDescriptor::SetPropertyPtr(DescType prop, const void* data, Size size, DescType type, AEFlags flags,
                                   void*) {
    return IsRecord() && AEDescriptorValue::SetPropertyPtr(fDesc, prop, data, size, type, flags);
}
