// Errors of scriptable values: what may be written, raising or returning the
// expected lookup failures, and the event-failed and object errors.

#include "scripting/AEValue.h"

#include "AppleEvents/AESend.h"
#include "foundation/Exception.h"

// Decides whether a property may be written and turns failed lookups into exceptions or returned
// codes. CanSetProperty hands the two properties it accepts to CheckModifiable, which refuses
// requests marked kAEFlagFromScript even under kAEFlagQuiet. Errors raised here leave through
// RaiseOSErr, so callers must expect an exception wherever no quiet path exists.
bool AEValue::CheckWritable(AEFlags) { return true; }

bool AEValue::CanSetProperty(DescType prop, AEFlags flags) {
    if (prop == pBestType || prop == pDefaultType)
        return CheckModifiable(prop, flags);
    if (!(flags & kAEFlagQuiet))
        RaiseForObject(prop, flags, errAENoSuchObject);
    return false;
}

bool AEValue::CheckModifiable(DescType prop, AEFlags flags) {
    if (!(flags & kAEFlagFromScript))
        return true;
    RaiseForObject(prop, flags, errAENotModifiable);
    return false;
}

SmartPtr<AEValue> AEValue::CheckedValue(const SmartPtr<AEValue>& value, OSErr errIfEmpty, OSErr failCode) {
    // For an empty value errIfEmpty takes precedence over failCode; with both noErr the empty
    // pointer goes back to the caller.
    if (!value) {
        if (errIfEmpty != noErr)
            RaiseOSErr(CODE_LOCATION, errIfEmpty);
        if (failCode != noErr)
            RaiseOSErr(CODE_LOCATION, errAEEventFailed);
        return value;
    }
    if (failCode != noErr)
        value->RaiseEventFailed(failCode);
    return value;
}

OSErr AEValue::RaiseOrReturn(long, AEFlags flags, OSErr err) {
    // kAEFlagQuiet covers just these two lookup errors; another code is raised even then.
    if ((err == errAENoSuchObject || err == errAEIndexTooLarge) && (flags & kAEFlagQuiet))
        return err;
    RaiseOSErr(CODE_LOCATION, err);
}

void AEValue::RaiseEventFailed(OSErr) { RaiseOSErr(CODE_LOCATION, errAEEventFailed); }

void AEValue::RaiseTargetMissing(OSErr) { RaiseOSErr(CODE_LOCATION, errAEEventFailed); }

void AEValue::RaiseForObject(DescType, AEFlags, OSErr err) { RaiseOSErr(CODE_LOCATION, err); }
