// Descriptors read as the objects they name.

#include "scripting/AEValueAccess.h"

#include "AppleEvents/AERegistry.h"
#include "foundation/Exception.h"
#include "scripting/AEAccessor.h"
#include "scripting/AEDispatcher.h"
#include "scripting/CAERecord.h"

namespace {

bool IsMissingObject(OSStatus err) { return err == errAENoSuchObject || err == errAEIndexTooLarge; }

}  // namespace

SmartPtr<AEValue> AEResolveToValue(const AEDesc& desc, AEFlags flags) {
    SmartPtr<AEValue> value;
    try {
        CAETempDesc token;
        if (AEResolveObjectSpecifier(desc, token))
            value = AEValueFromDesc(token, flags);
    } catch (const Exception& e) {
        if (!(flags & kAEFlagQuiet) || !IsMissingObject(e.GetError()))
            throw;
    }
    if (!value && !(flags & kAEFlagQuiet))
        RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
    return value;
}

DescType AEDescAs(const AEDesc& desc, DescType wanted, CAEDesc& out) {
    if (wanted == typeObjectSpecifier || desc.descriptorType != typeObjectSpecifier) {
        CAEDesc::AssignCopy(desc, out);
        out.CoerceInPlace(wanted, kAEFlagCoercionQuiet);
        return out.GetType();
    }
    SmartPtr<AEValue> value = AEResolveToValue(desc, 0);
    value->GetData(out, wanted, 0, nullptr);
    return out.GetType();
}

DescType AEGetParamAs(const AERecord& record, AEKeyword key, DescType wanted, CAEDesc& out) {
    CAETempDesc parameter;
    if (!CAERecord::Over(record).GetParamDesc(key, parameter, typeWildCard, kAEFlagQuiet))
        return 0;
    return AEDescAs(parameter, wanted, out);
}

SmartPtr<AEValue> AEGetParamAsValue(const AERecord& record, AEKeyword key, AEFlags flags) {
    CAETempDesc parameter;
    CAERecord::Over(record).GetParamDesc(key, parameter, typeWildCard, flags);
    return AEResolveToValue(parameter, flags);
}

AEEventHandlerUPP AEValue::GetEventHandlerProc() {
    static const AEEventHandlerUPP handler = NewAEEventHandlerUPP(&AEDispatcher::CommonEventCallback);
    return handler;
}
