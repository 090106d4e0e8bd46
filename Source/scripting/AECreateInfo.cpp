#include "scripting/AECreateInfo.h"

#include "foundation/Exception.h"
#include "foundation/LocationInCode.h"
#include "scripting/AEObjectModelCodes.h"
#include "scripting/CAERecord.h"

namespace {

constexpr AEKeyword kKeyInitialData = FourCharCodeFromText("data");

void RaiseOnFailure(OSErr err) {
    if (err != noErr)
        RaiseOSErr(CODE_LOCATION, err);
}

bool PlacesNextToReference(DescType position) {
    return position == kAEBefore || position == kAEAfter || position == kAEReplace;
}

bool IsKnownPosition(DescType position) {
    return PlacesNextToReference(position) || position == kAEBeginning || position == kAEEnd || position == kAEInside;
}

}  // namespace

AECreateInfo::AECreateInfo(const AppleEvent& event) {
    try {
        RaiseOnFailure(AECreateList(nullptr, 0, true, &properties));
        const CAERecord& params = CAERecord::Over(event);
        params.GetParamPtr(keyAEObjectClass, &classToCreate, sizeof classToCreate, typeType, nullptr, kAEFlagNone);
        ReadInsertionLocation(event);
        params.GetParamDesc(kKeyInitialData, CAEDesc::Over(data), typeWildCard, kAEFlagQuiet);
        if (params.HasKey(keyAEPropData))
            params.GetParamDesc(keyAEPropData, CAEDesc::Over(properties), typeWildCard, kAEFlagQuiet);
    } catch (...) {
        DisposeAll();
        throw;
    }
}

AECreateInfo::~AECreateInfo() { DisposeAll(); }

void AECreateInfo::DisposeAll() noexcept {
    CAEDesc::DisposeNoThrow(&data);
    CAEDesc::DisposeNoThrow(&properties);
    CAEDesc::DisposeNoThrow(&container);
    CAEDesc::DisposeNoThrow(&referenceObject);
}

void AECreateInfo::ReadInsertionLocation(const AppleEvent& event) {
    const CAERecord& params = CAERecord::Over(event);
    const DescType given = params.HasKey(keyAEInsertHere);
    if (!given)
        return;
    if (given == typeObjectSpecifier) {
        // An object given as the place: the new element goes inside it.
        position = kAEInside;
        params.GetParamDesc(keyAEInsertHere, CAEDesc::Over(container), typeObjectSpecifier, kAEFlagNone);
        return;
    }
    CAETempDesc location;
    if (params.GetParamDesc(keyAEInsertHere, location, typeInsertionLoc, kAEFlagQuiet))
        SplitInsertionLocation(location);
}

void AECreateInfo::SplitInsertionLocation(const AEDesc& location) {
    DescType type = 0;
    Size size = 0;
    DescType where = 0;
    RaiseOnFailure(AEGetKeyPtr(&location, keyAEPosition, typeEnumerated, &type, &where, sizeof where, &size));
    if (size != Size(sizeof where) || !IsKnownPosition(where))
        RaiseOSErr(CODE_LOCATION, errAEWrongDataType);
    AEDesc object{typeNull, nullptr};
    RaiseOnFailure(AEGetKeyDesc(&location, keyAEObject, typeWildCard, &object));
    // Nothing raises from here on: object moves into the fields.
    if (PlacesNextToReference(where)) {
        // The container is the one holding the reference element; the
        // application's own object stands for a top-level one.
        AEDesc outer{typeNull, nullptr};
        if (object.descriptorType == typeObjectSpecifier &&
            AEGetKeyDesc(&object, keyAEContainer, typeWildCard, &outer) != noErr)
            AEInitializeDesc(&outer);
        CAEDesc::DisposeNoThrow(&container);
        container = outer;
        CAEDesc::DisposeNoThrow(&referenceObject);
        referenceObject = object;
    } else {
        CAEDesc::DisposeNoThrow(&container);
        container = object;
    }
    position = where;
}
