// Object specifiers: made level by level, read field by field.

#include "scripting/CAEObjectSpecifier.h"

#include "AppleEvents/AEPackObject.h"
#include "foundation/Exception.h"
#include "scripting/AEObjectModelCodes.h"

#include <utility>

namespace {

bool IsSelfContained(DescType type) {
    return type == typeObjectBeingExamined || type == typeAEList || type == typeNull;
}

}  // namespace

CAEObjectSpecifier::CAEObjectSpecifier(const AEDesc& src) {
    fTargetType = typeObjectSpecifier;
    CoerceTo(src, fDesc, typeAERecord, kAEFlagCoercionQuiet | kAEFlagEmptyTarget);
}

CAEObjectSpecifier::CAEObjectSpecifier(CAECoercedRecord& container, const AEObjectSpec& spec)
    : CAEObjectSpecifier(container, spec.desiredClass, spec.keyForm, spec.keyData) {}

CAEObjectSpecifier::CAEObjectSpecifier(CAECoercedRecord& container, DescType desiredClass, DescType keyForm,
                                       const AEDesc& keyData) {
    Create(container, desiredClass, keyForm, keyData, *this);
}

void CAEObjectSpecifier::Create(CAECoercedRecord& container, DescType desiredClass, DescType keyForm,
                                const AEDesc& keyData, CAEDesc& out) {
    CAEObjectSpecifier moved;
    CAECoercedRecord* from = &container;
    if (static_cast<CAEDesc*>(&container) == &out) {
        moved.Adopt(container);
        from = &moved;
    }
    from->ApplyCoercion();
    CAETempDesc made;
    OSErr err = CreateObjSpecifier(desiredClass, from->Ptr(), keyForm, const_cast<AEDesc*>(&keyData), false,
                                   made.Ptr());
    if (err)
        RaiseOSErr(CODE_LOCATION, err);
    out.Adopt(made);
}

void CAEObjectSpecifier::Make(CAEDesc& out, CAECoercedRecord& container, DescType desiredClass, DescType keyForm,
                              const AEDesc& keyData) {
    if (static_cast<CAEDesc*>(&container) != &out)
        out.Dispose();
    Create(container, desiredClass, keyForm, keyData, out);
}

void CAEObjectSpecifier::SetFromKeyForm(CAEDesc& out, CAECoercedRecord& container, const AEObjectSpec& spec) {
    if (spec.keyForm == formSelf)
        return;
    Make(out, container, spec.desiredClass, spec.keyForm, spec.keyData);
}

void CAEObjectSpecifier::SetKeyData(DescType desiredClass, DescType keyForm, DescType keyType, const void* key,
                                    Size size) {
    CAETempDesc keyData;
    AECreateDescOrRaise(key, size, keyType, keyData.Ptr());
    if (keyForm != formSelf)
        Create(*this, desiredClass, keyForm, keyData, *this);
}

void CAEObjectSpecifier::SetKeyLong(DescType desiredClass, DescType keyForm, long key) {
    SInt32 value = SInt32(key);
    SetKeyData(desiredClass, keyForm, typeSInt32, &value, sizeof value);
}

void CAEObjectSpecifier::SetIndex(DescType desiredClass, long index, long count) {
    if (index == 1)
        SetAbsoluteOrdinal(desiredClass, kAEFirst);
    else if (index == -1 || (count > 0 && index == count))
        SetAbsoluteOrdinal(desiredClass, kAELast);
    else
        SetKeyLong(desiredClass, formAbsolutePosition, index);
}

void CAEObjectSpecifier::SetAbsoluteOrdinal(DescType desiredClass, OSType ordinal) {
    SetKeyData(desiredClass, formAbsolutePosition, typeAbsoluteOrdinal, &ordinal, sizeof ordinal);
}

void CAEObjectSpecifier::SetRange(DescType desiredClass, long start, long stop, long count) {
    if (start == 1 && (stop == -1 || (count > 0 && stop == count))) {
        SetAbsoluteOrdinal(desiredClass, kAEAll);
        return;
    }
    CAETempDesc first, last, range;
    first.SetSInt32(SInt32(start));
    last.SetSInt32(SInt32(stop));
    OSErr err = CreateRangeDescriptor(first.Ptr(), last.Ptr(), false, range.Ptr());
    if (err)
        RaiseOSErr(CODE_LOCATION, err);
    Create(*this, desiredClass, formRange, range, *this);
}

void CAEObjectSpecifier::SetProperty(DescType propertyCode) {
    CAETempDesc key;
    key.SetFourCharCode(propertyCode, typeType);
    Create(*this, cProperty, formPropertyID, key, *this);
}

DescType CAEObjectSpecifier::GetDesiredClass() const {
    if (GetType() == typeNull || GetType() == typeAEList)
        return GetType();
    DescType desiredClass = 0;
    GetParamPtr(keyAEDesiredClass, &desiredClass, sizeof desiredClass, typeType, nullptr, 0);
    return desiredClass;
}

bool CAEObjectSpecifier::GetContainer(CAEDesc& out) {
    if (IsSelfContained(GetType())) {
        out.Dispose();
        return false;
    }
    if (!IsRecord())
        AsRecord();
    GetParamDesc(keyAEContainer, out, typeWildCard, 0);
    return true;
}

DescType CAEObjectSpecifier::GetKeyForm() {
    if (IsSelfContained(GetType()))
        return GetType();
    if (!IsRecord())
        AsRecord();
    return GetEnum(keyAEKeyForm, 0, 0);
}

DescType CAEObjectSpecifier::GetKeyFormAndData(CAEDesc& keyData) {
    if (IsSelfContained(GetType())) {
        AssignCopy(fDesc, keyData.fDesc);
        return GetType();
    }
    if (!IsRecord())
        AsRecord();
    GetParamDesc(keyAEKeyData, keyData, typeWildCard, 0);
    return GetEnum(keyAEKeyForm, 0, 0);
}
