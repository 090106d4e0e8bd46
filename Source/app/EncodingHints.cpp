/*
 * Works out from an Apple event's parameters which text encoding its files should be read with.
 * Presence of the two keywords is tested before either is read, since having both is an error and
 * having neither is a plain "not asked". The results start as no encoding and no error, so a false
 * return with noErr means the request left the choice open.
 */
#include "app/EncodingHints.h"

#include "documents/TextEncodings.h"
#include "foundation/ObjectRef.h"
#include "scripting/CAEDesc.h"

#include <string>

namespace {

// The three forms with byte-order mark a request may name by code.
bool UnicodeFormOfCode(UInt32 code, UInt32* encoding) {
    switch (code) {
    case 'RdUl':
        *encoding = kPseudoEncodingUTF16LEBOM;
        return true;
    case 'RdUb':
        *encoding = kPseudoEncodingUTF16BOM;
        return true;
    case 'RdU8':
        *encoding = kPseudoEncodingUTF8BOM;
        return true;
    default:
        return false;
    }
}

// Asks for type and size alone, so a parameter counts as present whatever its type, even if it
// later fails to convert.
bool HasParameter(const AERecord& parameters, AEKeyword key) {
    DescType type = 0;
    Size size = 0;
    return AESizeOfParam(&parameters, key, &type, &size) == noErr;
}

}  // namespace

bool GetRequestedReadEncoding(const AERecord& parameters, UInt32* outEncoding, OSStatus* outError) {
    *outEncoding = kNoTextEncoding;
    *outError = noErr;
    const bool byValue = HasParameter(parameters, 'RdEV'), byName = HasParameter(parameters, 'RdAs');
    if (byValue && byName) {
        *outError = paramErr;
        return false;
    }
    DescType type = 0;
    Size size = 0;
    if (byValue) {
        UInt32 value = kNoTextEncoding;
        // When neither conversion succeeds, value keeps kNoTextEncoding and the request ends in
        // paramErr below.
        if (AEGetParamPtr(&parameters, 'RdEV', typeSInt32, &type, &value, sizeof value, &size) != noErr)
            AEGetParamPtr(&parameters, 'RdEV', typeEnumerated, &type, &value, sizeof value, &size);
        if (UnicodeFormOfCode(value, outEncoding))
            return true;
        if (value == kNoTextEncoding) {
            *outError = paramErr;
            return false;
        }
        *outEncoding = value;
        return true;
    }
    if (!byName)
        return false;
    // 'null' is none of the three codes, so a parameter that does not convert goes on to the
    // lookup by name.
    UInt32 code = 'null';
    if (AEGetParamPtr(&parameters, 'RdAs', typeEnumerated, &type, &code, sizeof code, &size) == noErr &&
        UnicodeFormOfCode(code, outEncoding))
        return true;
    CAETempDesc text;
    TextEncoding found = kNoTextEncoding;
    if (AEGetParamDesc(&parameters, 'RdAs', typeUnicodeText, &static_cast<AEDesc&>(text)) == noErr) {
        // The descriptor's size is in bytes, so 10 bytes give 5 UTF-16 units.
        std::u16string units(size_t(AEGetDescDataSize(text.Ptr()) / 2), u'\0');
        AEGetDescData(text.Ptr(), units.data(), Size(units.size() * 2));
        auto name = Adopt(CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(units.data()),
                                                       CFIndex(units.size())));
        if (name)
            TextEncodingFromName(name, &found);
    }
    if (found == kNoTextEncoding) {
        *outError = kUnknownEncodingNameErr;
        return false;
    }
    *outEncoding = found;
    return true;
}
