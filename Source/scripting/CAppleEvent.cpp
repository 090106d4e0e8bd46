// Event holders: attribute access.

#include "scripting/CAppleEvent.h"

#include "foundation/Exception.h"

DescType CAppleEvent::GetAttributeDesc(AEKeyword key, CAEDesc& out, DescType type, AEFlags flags) const {
    CAETempDesc value;  // out may be this very event
    OSErr err = AEGetAttributeDesc(&fDesc, key, type, value.Ptr());
    // Happens before err is examined, so even a failed read replaces what out held.
    out.Adopt(value);
    if (err == errAEDescNotFound && (flags & kAEFlagQuiet))
        return 0;
    RaiseAEParamError(CODE_LOCATION, err, type, key);
    return out.GetType();
}

DescType CAppleEvent::GetAttributePtr(AEKeyword key, void* buffer, Size size, DescType type, Size* actual,
                                      AEFlags flags) const {
    DescType typeCode = 0;
    Size dataSize = 0;
    OSErr err = AEGetAttributePtr(&fDesc, key, type, &typeCode, buffer, size, &dataSize);
    // A caller that passes actual judges the length itself and sees 0 on error. Without it, a
    // 4-byte buffer for an 8-byte attribute ends in errAECorruptData, which kAEFlagQuiet does not
    // silence below.
    if (actual)
        *actual = err ? 0 : dataSize;
    else if (err == noErr && dataSize != size)
        err = errAECorruptData;
    if ((err == errAEDescNotFound || err == errAECoercionFail) && (flags & kAEFlagQuiet))
        return 0;
    RaiseAEParamError(CODE_LOCATION, err, type, key);
    return typeCode;
}
