// Object specifiers and range descriptors.

#include "AppleEvents/AEPackObject.h"

#include "AppleEvents/AEStorage.h"

namespace {

constexpr DescType kRangeType = FourCharCodeFromText("rang");
const AEDesc kNullDesc{typeNull, nullptr};

void DisposeInputs(Boolean disposeInputs, AEDesc* first, AEDesc* second) {
    if (!disposeInputs)
        return;
    AEDisposeDesc(first);
    AEDisposeDesc(second);
}

}  // namespace

OSErr CreateObjSpecifier(DescType desiredClass, AEDesc* theContainer, DescType keyForm, AEDesc* keyData,
                         Boolean disposeInputs, AEDesc* objSpecifier) {
    if (!objSpecifier || !keyData) {
        DisposeInputs(disposeInputs, theContainer, keyData);
        return paramErr;
    }
    AEDesc made{typeNull, nullptr};
    OSErr err = ae::MakeStructured(typeObjectSpecifier, ae::Kind::record, &made);
    if (!err)
        err = AEPutParamPtr(&made, keyAEDesiredClass, typeType, &desiredClass, sizeof desiredClass);
    if (!err)
        err = AEPutParamDesc(&made, keyAEContainer, theContainer ? theContainer : &kNullDesc);
    if (!err)
        err = AEPutParamPtr(&made, keyAEKeyForm, typeEnumerated, &keyForm, sizeof keyForm);
    if (!err)
        err = AEPutParamDesc(&made, keyAEKeyData, keyData);
    DisposeInputs(disposeInputs, theContainer, keyData);
    if (err) {
        AEDisposeDesc(&made);
        AEInitializeDescInline(objSpecifier);
        return err;
    }
    *objSpecifier = made;
    return noErr;
}

OSErr CreateRangeDescriptor(AEDesc* rangeStart, AEDesc* rangeStop, Boolean disposeInputs,
                            AEDesc* theRangeDescriptor) {
    if (!theRangeDescriptor || !rangeStart || !rangeStop) {
        DisposeInputs(disposeInputs, rangeStart, rangeStop);
        return paramErr;
    }
    AEDesc made{typeNull, nullptr};
    OSErr err = ae::MakeStructured(kRangeType, ae::Kind::record, &made);
    if (!err)
        err = AEPutParamDesc(&made, keyAERangeStart, rangeStart);
    if (!err)
        err = AEPutParamDesc(&made, keyAERangeStop, rangeStop);
    DisposeInputs(disposeInputs, rangeStart, rangeStop);
    if (err) {
        AEDisposeDesc(&made);
        AEInitializeDescInline(theRangeDescriptor);
        return err;
    }
    *theRangeDescriptor = made;
    return noErr;
}
