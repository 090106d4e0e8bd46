// Coercion handlers of the object model: property and class codes from
// specifiers, files from POSIX-file specifiers, insertion locations from
// objects.

#include "scripting/AEUtilities.h"

#include "CoreServices/Files.h"
#include "foundation/Exception.h"
#include "scripting/CAERecord.h"

#include <cstring>

namespace {

// The code of the property a specifier record names; 0 when it names none.
OSType PropertyCodeOfRecord(const AEDesc& record) {
    DescType form = 0;
    OSType code = 0;
    if (AEGetParamPtr(&record, keyAEKeyForm, typeEnumerated, nullptr, &form, sizeof form, nullptr) ||
        form != formPropertyID)
        return 0;
    CAETempDesc key;
    if (AEGetParamDesc(&record, keyAEKeyData, typeWildCard, key.Ptr()) || key.GetType() != typeType ||
        AEGetDescDataSize(key.Ptr()) != sizeof code)
        return 0;
    AEGetDescData(key.Ptr(), &code, sizeof code);
    return code;
}

OSErr SpecifierToPropertyID(const AEDesc* from, DescType, SRefCon, AEDesc* result) {
    CAETempDesc record;
    if (AECoerceDesc(from, typeAERecord, record.Ptr()))
        return errAECoercionFail;
    OSType code = PropertyCodeOfRecord(record);
    if (code == 0)
        return errAECoercionFail;
    return AECreateDesc(typePropertyID, &code, sizeof code, result);
}

OSErr CodeToCode(DescType typeCode, const void* data, Size size, DescType toType, SRefCon, AEDesc* result) {
    OSType code = 0;
    switch (typeCode) {
    case typeClassID:
    case typeEnumerated:
    case typePropertyID:
    case typeType:
        if (size == sizeof code)
            std::memcpy(&code, data, sizeof code);
        break;
    case typeObjectSpecifier: {
        CAETempDesc record;
        if (AECoercePtr(typeCode, data, size, typeAERecord, record.Ptr()))
            return errAECoercionFail;
        code = PropertyCodeOfRecord(record);
        if (code == 0)
            return errAECoercionFail;
        break;
    }
    default:
        return errAECoercionFail;
    }
    return AECreateDesc(toType, &code, sizeof code, result);
}

OSErr POSIXFileToFSS(const AEDesc* from, DescType toType, SRefCon, AEDesc* result) {
    if (from->descriptorType != typeObjectSpecifier)
        return errAECoercionFail;
    CAETempDesc record;
    if (AECoerceDesc(from, typeAERecord, record.Ptr()))
        return errAECoercionFail;
    DescType wanted = 0;
    CAETempDesc key;
    if (AEGetParamPtr(record.Ptr(), keyAEDesiredClass, typeType, nullptr, &wanted, sizeof wanted, nullptr) ||
        wanted != cPOSIXFile || AEGetParamDesc(record.Ptr(), keyAEKeyData, typeWildCard, key.Ptr()) ||
        key.IsNull())
        return errAECoercionFail;
    FSRef ref{};
    if (OSErr err = AEDescToFSRef(key, &ref, nullptr))
        return err;
    return AECreateDesc(toType, &ref, sizeof ref, result);
}

OSErr ObjectToInsertionLocation(const AEDesc* from, DescType toType, SRefCon, AEDesc* result) {
    CAETempRecord location;
    DescType inside = kAEInside;
    OSErr err = AEPutParamDesc(location.Ptr(), keyAEObject, from);
    if (err == noErr)
        err = AEPutParamPtr(location.Ptr(), keyAEPosition, typeEnumerated, &inside, sizeof inside);
    if (err == noErr)
        err = AECoerceDesc(location.Ptr(), toType, result);
    return err;
}

struct Installation {
    DescType from;
    DescType to;
    AECoercionHandlerUPP handler;
    bool fromDesc;
};

}  // namespace

OSErr AEInstallTypeCoercions() {
    const Installation installations[] = {
        {typeObjectSpecifier, typePropertyID, AECoerceDescUPP(SpecifierToPropertyID), true},
        {typeWildCard, typePropertyID, AECoercePtrUPP(CodeToCode), false},
        {typeWildCard, typeClassID, AECoercePtrUPP(CodeToCode), false},
        {typePropertyID, typeType, AECoercePtrUPP(CodeToCode), false},
        {typeClassID, typeType, AECoercePtrUPP(CodeToCode), false},
        {typeWildCard, typeFSS, AECoerceDescUPP(POSIXFileToFSS), true},
    };
    try {
        for (const auto& i : installations)
            if (OSErr err = AEInstallCoercionHandler(i.from, i.to, i.handler, 0, i.fromDesc, false))
                return err;
    } catch (const Exception& e) {
        return OSErr(e.GetError());
    }
    return noErr;
}

OSErr AEInstallInsertionLocationCoercion() {
    return AEInstallCoercionHandler(typeObjectSpecifier, typeInsertionLoc, AECoerceDescUPP(ObjectToInsertionLocation),
                                    0, true, false);
}
