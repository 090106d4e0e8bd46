/*
 * Decodes a create-element event in one pass while the object is constructed, so that the finished
 * object owns its descriptors until it is destroyed.
 */
#include "scripting/AECreateInfo.h"

#include "foundation/Exception.h"
#include "foundation/LocationInCode.h"
#include "scripting/AEObjectModelCodes.h"
#include "scripting/AEUtilities.h"
#include "scripting/CAERecord.h"

namespace {

constexpr AEKeyword kKeyInitialData = FourCharCodeFromText("data");

void RaiseOnFailure(OSErr err) {
    if (err != noErr)
        RaiseOSErr(CODE_LOCATION, err);
}

}  // namespace

AECreateInfo::AECreateInfo(const AppleEvent& event) {
    try {
        // Made first and replaced only when the event has 'prdt', so properties is otherwise a
        // usable empty record.
        RaiseOnFailure(AECreateList(nullptr, 0, true, &properties));
        const CAERecord& params = CAERecord::Over(event);
        params.GetParamPtr(keyAEObjectClass, &classToCreate, sizeof classToCreate, typeType, nullptr, kAEFlagNone);
        ReadInsertionLocation(event);
        params.GetParamDesc(kKeyInitialData, CAEDesc::Over(data), typeWildCard, kAEFlagQuiet);
        if (params.HasKey(keyAEPropData))
            params.GetParamDesc(keyAEPropData, CAEDesc::Over(properties), typeWildCard, kAEFlagQuiet);
    } catch (...) {
        // The destructor does not run for an object whose constructor raised, so what was already
        // read is disposed here.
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
    // An insertion location, or an object (a place inside it).
    CAETempDesc location;
    // Without 'insh' the position stays 0 and both place descriptors stay null.
    if (!CAERecord::Over(event).GetParamDesc(keyAEInsertHere, location, typeWildCard, kAEFlagQuiet))
        return;
    RaiseOnFailure(AESplitInsertionLocation(location, &container, &position, &referenceObject, nullptr));
}
