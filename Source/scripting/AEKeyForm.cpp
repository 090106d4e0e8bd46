// Key forms and key data.

#include "scripting/AEKeyForm.h"

#include "AppleEvents/AEBuild.h"
#include "foundation/Exception.h"
#include "scripting/AEObjectSpecifierLevel.h"
#include "scripting/CAERecord.h"

#include <random>

namespace {

// The new descriptor is complete before the old one is replaced, so a failed creation raises with
// keyData unchanged.
void ReplaceKeyData(AEDesc& keyData, const void* bytes, Size size, DescType type) {
    CAETempDesc made;
    AECreateDescOrRaise(bytes, size, type, made.Ptr());
    CAEDesc::Over(keyData).Adopt(made);
}

// The ordinal of an 'abso' (or 'ind*') key, 0 for anything else.
OSType QuietOrdinal(const AEDesc& keyData) {
    try {
        return CAEDesc::Over(keyData).GetFourByteValue(typeAbsoluteOrdinal, kAEFlagQuiet | kAEFlagCoercionQuiet);
    } catch (const Exception&) {
        return 0;
    }
}

bool IsOrdinalType(DescType type) { return type == typeAbsoluteOrdinal || type == typeIndexOrdinal; }

}  // namespace

// Null data empties the key, adopt takes over the caller's descriptor, and otherwise it is copied.
// form is written last, so if the copy raises it keeps its old value.
DescType AEKeyForm::SetFormAndData(DescType& form, AEDesc& keyData, DescType newForm, AEDesc* data, bool adopt) {
    CAEDesc& key = CAEDesc::Over(keyData);
    if (data == nullptr)
        key.Dispose();
    else if (adopt)
        key.Adopt(*data);
    else
        CAEDesc::AssignCopy(*data, keyData);
    form = newForm;
    return form;
}

DescType AEKeyForm::SetForm(DescType& form, AEDesc& keyData, DescType newForm) {
    return SetFormAndData(form, keyData, newForm, nullptr, false);
}

DescType AEKeyForm::SetIndex(DescType& form, AEDesc& keyData, long index) {
    // Key data holds 32 bits, so a long outside that range does not survive. Negative indexes are
    // kept and count from the end.
    SInt32 value = SInt32(index);
    ReplaceKeyData(keyData, &value, sizeof value, typeSInt32);
    return form = formAbsolutePosition;
}

// The form is the same as for SetIndex; the descriptor type of the key data is what tells an
// ordinal from a number.
DescType AEKeyForm::SetAbsoluteOrdinal(DescType& form, AEDesc& keyData, OSType ordinal) {
    ReplaceKeyData(keyData, &ordinal, sizeof ordinal, typeAbsoluteOrdinal);
    return form = formAbsolutePosition;
}

DescType AEKeyForm::SetID(DescType& form, AEDesc& keyData, long id) {
    SInt32 value = SInt32(id);
    ReplaceKeyData(keyData, &value, sizeof value, typeSInt32);
    return form = formUniqueID;
}

// Builds a comparison whose first operand is the property of the object being examined and whose
// second is value, or a null descriptor without one.
DescType AEKeyForm::SetPropertyTest(DescType& form, AEDesc& keyData, DescType property, AEDesc* value,
                                    DescType comparison, bool flag, bool disposeValue) {
    AEDesc nullValue{typeNull, nullptr};
    const AEDesc* operand = value ? value : &nullValue;
    Boolean flagByte = flag;
    CAETempDesc made;
    // The arguments fill the @ marks strictly in order: comparison, property, operand, flag. A
    // change to the format string needs the same change in the list.
    OSStatus err = AEBuildDesc(made.Ptr(), nullptr,
                               "cmpd{relo:enum(@),obj1:obj{want:type('prop'),from:exmn(),form:prop,seld:type(@)},"
                               "obj2:@,'1obj':bool(@)}",
                               Size(sizeof comparison), &comparison, Size(sizeof property), &property, operand,
                               Size(sizeof flagByte), &flagByte);
    if (err)
        RaiseOSErr(CODE_LOCATION, err);
    CAEDesc::Over(keyData).Adopt(made);
    form = formTest;
    // When value is keyData itself, it already holds the new test, and clearing it would lose
    // that. After a build error value is left alone, because the raise comes earlier.
    if (disposeValue && value && value != &keyData)
        CAEDesc::Over(*value).Clear();
    return form;
}

int AEKeyForm::ClassifyKeyForm(DescType form, const AEDesc& keyData) {
    switch (form) {
    case kAEAll:
    case formTest:
    case formWhose:
        return kAEKeyFormSeveralElements;
    case formData:
    case formPropertyID:
        return kAEKeyFormValue;
    case formUniqueID:
    case kAEAny:
    case kAEFirst:
    case kAEMiddle:
    case formName:
    case kAELast:
        return kAEKeyFormOneElement;
    // Position keys are judged by their data: a 32-bit integer or an ordinal such as kAELast means
    // one element, the ordinal kAEAll means several, and any other type is a bad index.
    case formAbsolutePosition:
        if (keyData.descriptorType == typeSInt32)
            return kAEKeyFormOneElement;
        if (keyData.descriptorType == typeAbsoluteOrdinal)
            return QuietOrdinal(keyData) == kAEAll ? kAEKeyFormSeveralElements : kAEKeyFormOneElement;
        return kAEKeyFormBadIndex;
    default:
        return kAEKeyFormOther;
    }
}

bool AEKeyForm::IsAllElements(DescType form, const AEDesc& keyData) {
    // An ordinal never reads as 'indx' again, so this ends after one step.
    while (form == formAbsolutePosition)
        form = QuietOrdinal(keyData);
    if (form == kAEAll)
        return true;
    // A test with null data sets no condition, so it selects all elements.
    return form == formTest && keyData.descriptorType == typeNull;
}

DescType AEKeyForm::GetPropertyCode(DescType form, const AEDesc& keyData) {
    if (form != formPropertyID)
        return 0;
    try {
        return CAEDesc::Over(keyData).GetFourByteValue(typeType, kAEFlagQuiet | kAEFlagCoercionQuiet);
    } catch (const Exception&) {
        return 0;
    }
}

// Gives a positive index, a negative one counting from the end, or 0 when the key names no single
// element. A negative count means unknown; countProc is then asked, but only for the middle or any
// element, and the count found is passed back for reuse.
long AEKeyForm::ResolveOrdinal(DescType form, const AEDesc& keyData, intptr_t context, CountProc countProc,
                               void* argument, long* inOutCount) {
    long count = inOutCount ? *inOutCount : -1;
    auto theCount = [&]() {
        if (countProc && count < 0)
            count = countProc(context, argument);
        return count;
    };
    long index = 0;
    for (bool again = true; again;) {
        again = false;
        switch (form) {
        case kAEFirst:
            index = 1;
            break;
        case kAELast:
            // The last element is -1, which spares the counting.
            index = -1;
            break;
        case kAEMiddle:
            // The middle rounds down for even counts: 5 gives 3, 4 gives 2, and 0 gives 0.
            // theCount must run first, as it fills in count.
            index = theCount() < 0 ? 0 : (count + 1) / 2;
            break;
        case kAEAny:
            index = theCount() > 0 ? RandomInRange(1, count) : 0;
            break;
        case formAbsolutePosition:
            if (IsOrdinalType(keyData.descriptorType)) {
                // The ordinal becomes the form and the switch runs again: a position key holding
                // kAELast comes round as kAELast and gives -1. kAEAll or an unreadable ordinal
                // ends in the default case with 0.
                form = QuietOrdinal(keyData);
                again = form != formAbsolutePosition;
            } else {
                try {
                    // The number is returned as it stands, not checked against the count; the
                    // caller must do that.
                    index = CAEDesc::Over(keyData).GetSInt32(typeSInt32, kAEFlagQuiet | kAEFlagCoercionQuiet);
                } catch (const Exception&) {
                    index = 0;
                }
            }
            break;
        default:
            index = 0;
            break;
        }
    }
    if (inOutCount)
        *inOutCount = count;
    return index;
}

long AEKeyForm::ResolveOrdinal(DescType form, const AEDesc& keyData, long count) {
    // Without a countProc the given count is all there is; if it is negative, middle and any give
    // 0.
    return ResolveOrdinal(form, keyData, 0, nullptr, nullptr, &count);
}

long AEKeyForm::ResolveOrdinal(const AEObjectSpec& spec, CountProc countProc, void* argument) {
    // Works on a local copy, so a count obtained from countProc is not stored in spec.
    long count = spec.count;
    return ResolveOrdinal(spec.keyForm, spec.keyData, spec.context, countProc, argument, &count);
}

long AEKeyForm::ResolveOrdinal(const AEObjectSpec& spec, long count) {
    return ResolveOrdinal(spec.keyForm, spec.keyData, count);
}

bool AEKeyForm::GetTest(DescType form, const AEDesc& keyData, AEDesc* testOut) {
    if (form == formWhose && keyData.descriptorType == typeWhoseDescriptor) {
        CAETempDesc whoseRecord;
        CAEDesc::CoerceTo(keyData, whoseRecord.fDesc, typeAERecord, kAEFlagEmptyTarget);
        const CAERecord& whose = CAERecord::Over(whoseRecord.fDesc);
        CAETempDesc index;
        whose.GetParamDesc(keyAEIndex, index, typeWildCard, 0);
        // A whose clause equals a plain test when its index is the ordinal "all". Any other index
        // picks some of the matches, which a test alone cannot express.
        if (!IsOrdinalType(index.GetType()) || index.GetFourByteValue(typeAbsoluteOrdinal, 0) != kAEAll)
            return false;
        if (testOut) {
            CAETempDesc test;
            whose.GetParamDesc(keyAETest, test, typeWildCard, 0);
            CAEDesc::Over(*testOut).Adopt(test);
        }
        return true;
    }
    DescType type = keyData.descriptorType;
    if (form == formTest && (type == typeCompDescriptor || type == typeLogicalDescriptor || type == typeNull)) {
        // testOut may be keyData itself, which then already holds the test.
        if (testOut && testOut != &keyData)
            CAEDesc::AssignCopy(keyData, *testOut);
        return true;
    }
    return false;
}

// Both ends are included, and low must not exceed high. The 32-bit random value is scaled to the
// span: for 1 to 10, a draw of 0x80000000 gives 1 + 5 = 6. The 64-bit product holds spans up to
// 2^32.
long RandomInRange(long low, long high) {
    static thread_local std::random_device source;
    uint64_t r = uint32_t(source());
    return low + long((r * uint64_t(high - low + 1)) >> 32);
}

// A bound is itself an object specifier, so the number lies two levels down: the bound in the
// range record, then that specifier's key data. The answer is 0, which is no valid position, when
// either is absent.
SInt32 ReadRangeBoundaryIndex(const AEDesc& rangeKeyData, AEKeyword boundary) {
    CAETempDesc bound;
    if (!CAERecord::Over(rangeKeyData).GetParamDesc(boundary, bound, typeObjectSpecifier, kAEFlagCoercionQuiet))
        return 0;
    CAETempDesc boundKey;
    if (!CAERecord::Over(bound).GetParamDesc(keyAEKeyData, boundKey, typeWildCard, kAEFlagCoercionQuiet))
        return 0;
    return boundKey.GetSInt32(typeSInt32, kAEFlagCoercionQuiet);
}
