// Helpers shared by the files of the scriptable-value base.

#include "scripting/AEValueSupport.h"

#include "foundation/Exception.h"
#include "scripting/AETypeList.h"

#include <vector>

bool AESetViaPtr(const AEDesc& data, DescType type, AEFlags flags, const AEPointerSetter& setter) {
    if (flags & kAEFlagConverted)
        return false;
    const CAEDesc& desc = CAEDesc::Over(data);
    if (!IsWildcardType(type) && type != desc.GetType()) {
        CAETempDesc coerced;
        if (!CAEDesc::CoerceTo(data, coerced.fDesc, type, flags | kAEFlagCoercionQuiet | kAEFlagEmptyTarget))
            return false;
        return AESetViaPtr(coerced, coerced.GetType(), flags, setter);
    }
    std::vector<UInt8> bytes(desc.HasData() ? size_t(AEGetDescDataSize(&data)) : 0);
    if (!bytes.empty())
        desc.GetDataBytes(bytes.data(), Size(bytes.size()));
    return setter(bytes.empty() ? nullptr : bytes.data(), Size(bytes.size()), desc.GetType(),
                  flags | kAEFlagConverted);
}

DescType AESingleRequestedType(AETypeList* requested) {
    return requested && requested->Count() == 1 ? requested->Get(1, 0) : DescType(typeWildCard);
}

bool AEWalkGoesOnAfterException(const Exception& error, AEFlags flags, bool countKnown) {
    const OSStatus status = error.GetError();
    if (!countKnown && (status == errAENoSuchObject || status == errAEIndexTooLarge))
        return false;
    if (!(flags & kAEFlagContinueOnError))
        throw;
    return true;
}
