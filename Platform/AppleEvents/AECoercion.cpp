// Coercion: the installed handler tables and the built-in coercions.

#include "AppleEvents/AEDataModel.h"

#include "AppleEvents/AEStorage.h"
#include "AppleEvents/AETextConversion.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

using namespace ae;

// ---------------------------------------------------------------------------
// Handler tables

namespace {

struct CoercionHandler {
    DescType fromType;
    DescType toType;
    AECoercionHandlerUPP handler;
    SRefCon refcon;
    bool fromTypeIsDesc;
};

struct HandlerTables {
    std::mutex mutex;
    std::vector<CoercionHandler> application;
    std::vector<CoercionHandler> system;

    std::vector<CoercionHandler>& table(bool isSys) { return isSys ? system : application; }
};

HandlerTables& Tables() {
    static HandlerTables* tables = new HandlerTables;  // lives for the whole process
    return *tables;
}

std::optional<CoercionHandler> FindHandler(DescType fromType, DescType toType, bool isSys) {
    auto& tables = Tables();
    std::lock_guard lock(tables.mutex);
    for (const auto& entry : tables.table(isSys))
        if (entry.fromType == fromType && entry.toType == toType)
            return entry;
    return std::nullopt;
}

OSErr CallHandler(const CoercionHandler& entry, const AEDesc& desc, DescType toType, AEDesc* result) {
    AEInitializeDescInline(result);
    if (entry.fromTypeIsDesc)
        return entry.handler.descProc(&desc, toType, entry.refcon, result);
    AECoercePtrUPP proc = entry.handler.ptrProc;
    if (!IsStructured(desc))
        return proc(desc.descriptorType, DataBytes(desc), DataSize(desc), toType, entry.refcon, result);
    std::vector<char> flat(size_t(AESizeOfFlattenedDesc(&desc)));
    if (OSErr err = AEFlattenDesc(&desc, flat.data(), Size(flat.size()), nullptr))
        return err;
    return proc(desc.descriptorType, flat.data(), Size(flat.size()), toType, entry.refcon, result);
}

// Offers the coercion to the installed handlers; errAECoercionFail when none took it.
OSErr CoerceWithHandlers(const AEDesc& desc, DescType toType, AEDesc* result) {
    for (bool isSys : {false, true}) {
        for (DescType fromType : {desc.descriptorType, DescType(typeWildCard)}) {
            auto entry = FindHandler(fromType, toType, isSys);
            if (!entry)
                continue;
            OSErr err = CallHandler(*entry, desc, toType, result);
            if (err != errAECoercionFail)
                return err;
            AEDisposeDesc(result);
        }
    }
    return errAECoercionFail;
}

}  // namespace

OSErr AEInstallCoercionHandler(DescType fromType, DescType toType, AECoercionHandlerUPP handler,
                               SRefCon handlerRefcon, Boolean fromTypeIsDesc, Boolean isSysHandler) {
    bool formMatches = fromTypeIsDesc ? handler.descProc && !handler.ptrProc : handler.ptrProc && !handler.descProc;
    if (!formMatches)
        return paramErr;
    auto& tables = Tables();
    std::lock_guard lock(tables.mutex);
    auto& table = tables.table(isSysHandler);
    for (auto& entry : table) {
        if (entry.fromType == fromType && entry.toType == toType) {
            entry = {fromType, toType, handler, handlerRefcon, bool(fromTypeIsDesc)};
            return noErr;
        }
    }
    table.push_back({fromType, toType, handler, handlerRefcon, bool(fromTypeIsDesc)});
    return noErr;
}

OSErr AERemoveCoercionHandler(DescType fromType, DescType toType, AECoercionHandlerUPP handler,
                              Boolean isSysHandler) {
    auto& tables = Tables();
    std::lock_guard lock(tables.mutex);
    auto& table = tables.table(isSysHandler);
    for (auto it = table.begin(); it != table.end(); ++it) {
        if (it->fromType == fromType && it->toType == toType && it->handler == handler) {
            table.erase(it);
            return noErr;
        }
    }
    return errAEHandlerNotFound;
}

OSErr AEGetCoercionHandler(DescType fromType, DescType toType, AECoercionHandlerUPP* handler,
                           SRefCon* handlerRefcon, Boolean* fromTypeIsDesc, Boolean isSysHandler) {
    auto entry = FindHandler(fromType, toType, isSysHandler);
    if (!entry)
        return errAEHandlerNotFound;
    if (handler)
        *handler = entry->handler;
    if (handlerRefcon)
        *handlerRefcon = entry->refcon;
    if (fromTypeIsDesc)
        *fromTypeIsDesc = entry->fromTypeIsDesc;
    return noErr;
}

// ---------------------------------------------------------------------------
// Built-in coercions

namespace {

bool IsTextType(DescType t) {
    return t == typeUnicodeText || t == typeChar || t == typeUTF8Text || t == typeCString;
}

bool IsNumberType(DescType t) {
    switch (t) {
    case typeSInt16: case typeSInt32: case typeSInt64: case typeUInt16: case typeUInt32: case typeUInt64:
    case typeIEEE32BitFloatingPoint: case typeIEEE64BitFloatingPoint:
        return true;
    default:
        return false;
    }
}

bool IsBooleanType(DescType t) { return t == typeBoolean || t == typeTrue || t == typeFalse; }
bool IsFourCharType(DescType t) {
    return t == typeEnumerated || t == typeType || t == typeKeyword || t == typeAbsoluteOrdinal;
}

template <class T> bool ReadScalar(const AEDesc& desc, T& value) {
    if (DataSize(desc) != Size(sizeof(T)))
        return false;
    std::memcpy(&value, DataBytes(desc), sizeof(T));
    return true;
}

template <class T> OSErr MakeScalar(DescType type, T value, AEDesc* result) {
    return AECreateDesc(type, &value, sizeof(T), result);
}

// --- text

std::optional<std::u16string> DecodeText(const AEDesc& desc) {
    const auto* bytes = DataBytes(desc);
    size_t size = size_t(DataSize(desc));
    std::string_view view(reinterpret_cast<const char*>(bytes), size);
    switch (desc.descriptorType) {
    case typeUnicodeText:
        return UnicodeTextFromBytes(bytes, size);
    case typeChar:
        return MacRomanToUTF16(view);
    case typeCString:
        return MacRomanToUTF16(view.substr(0, view.find('\0')));
    case typeUTF8Text:
        return UTF8ToUTF16(view);
    default:
        return std::nullopt;
    }
}

OSErr EncodeText(std::u16string_view text, DescType type, AEDesc* result) {
    switch (type) {
    case typeUnicodeText:
        return AECreateDesc(type, text.data(), Size(text.size() * sizeof(char16_t)), result);
    case typeChar: {
        std::string bytes = UTF16ToMacRoman(text);
        return AECreateDesc(type, bytes.data(), Size(bytes.size()), result);
    }
    case typeCString: {
        std::string bytes = UTF16ToMacRoman(text);
        return AECreateDesc(type, bytes.c_str(), Size(bytes.size() + 1), result);
    }
    case typeUTF8Text: {
        std::string bytes = UTF16ToUTF8(text);
        return AECreateDesc(type, bytes.data(), Size(bytes.size()), result);
    }
    default:
        return errAECoercionFail;
    }
}

// --- numbers: long double holds every 64-bit integer exactly.

std::optional<long double> DecodeNumber(const AEDesc& desc) {
    switch (desc.descriptorType) {
    case typeSInt16: { SInt16 v; if (ReadScalar(desc, v)) return v; break; }
    case typeSInt32: { SInt32 v; if (ReadScalar(desc, v)) return v; break; }
    case typeSInt64: { SInt64 v; if (ReadScalar(desc, v)) return v; break; }
    case typeUInt16: { UInt16 v; if (ReadScalar(desc, v)) return v; break; }
    case typeUInt32: { UInt32 v; if (ReadScalar(desc, v)) return v; break; }
    case typeUInt64: { UInt64 v; if (ReadScalar(desc, v)) return v; break; }
    case typeIEEE32BitFloatingPoint: { float v; if (ReadScalar(desc, v)) return v; break; }
    case typeIEEE64BitFloatingPoint: { double v; if (ReadScalar(desc, v)) return v; break; }
    default: break;
    }
    return std::nullopt;
}

template <class T> OSErr MakeInteger(DescType type, long double v, AEDesc* result) {
    if (!std::isfinite(v) || std::floor(v) != v)
        return errAECoercionFail;
    if (v < static_cast<long double>(std::numeric_limits<T>::min()) ||
        v > static_cast<long double>(std::numeric_limits<T>::max()))
        return errAECoercionFail;
    return MakeScalar(type, static_cast<T>(v), result);
}

OSErr EncodeNumber(long double v, DescType type, AEDesc* result) {
    switch (type) {
    case typeSInt16: return MakeInteger<SInt16>(type, v, result);
    case typeSInt32: return MakeInteger<SInt32>(type, v, result);
    case typeSInt64: return MakeInteger<SInt64>(type, v, result);
    case typeUInt16: return MakeInteger<UInt16>(type, v, result);
    case typeUInt32: return MakeInteger<UInt32>(type, v, result);
    case typeUInt64: return MakeInteger<UInt64>(type, v, result);
    case typeIEEE32BitFloatingPoint:
        if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max())
            return errAECoercionFail;
        return MakeScalar(type, static_cast<float>(v), result);
    case typeIEEE64BitFloatingPoint:
        if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<double>::max())
            return errAECoercionFail;
        return MakeScalar(type, static_cast<double>(v), result);
    default:
        return errAECoercionFail;
    }
}

std::string NumberText(const AEDesc& desc, long double v) {
    char buffer[64];
    std::to_chars_result r;
    if (desc.descriptorType == typeIEEE32BitFloatingPoint)
        r = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(v));
    else if (desc.descriptorType == typeIEEE64BitFloatingPoint)
        r = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(v));
    else if (desc.descriptorType == typeUInt64 || desc.descriptorType == typeUInt32 ||
             desc.descriptorType == typeUInt16)
        r = std::to_chars(buffer, buffer + sizeof buffer, static_cast<UInt64>(v));
    else
        r = std::to_chars(buffer, buffer + sizeof buffer, static_cast<SInt64>(v));
    return std::string(buffer, r.ptr);
}

bool IsSpace(char16_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0xA0; }

// The number a text spells (surrounding white space allowed), in the C locale's form.
std::optional<long double> ParseNumber(std::u16string_view text) {
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    std::string ascii;
    for (char16_t c : text) {
        if (c > 0x7F)
            return std::nullopt;
        ascii.push_back(char(c));
    }
    if (!ascii.empty() && ascii[0] == '+')
        ascii.erase(0, 1);
    if (ascii.empty())
        return std::nullopt;
    const char* begin = ascii.data();
    const char* end = begin + ascii.size();
    SInt64 integer;
    if (auto r = std::from_chars(begin, end, integer); r.ec == std::errc() && r.ptr == end)
        return integer;
    UInt64 unsignedInteger;
    if (auto r = std::from_chars(begin, end, unsignedInteger); r.ec == std::errc() && r.ptr == end)
        return unsignedInteger;
    double real;
    if (auto r = std::from_chars(begin, end, real); r.ec == std::errc() && r.ptr == end)
        return real;
    return std::nullopt;
}

// --- booleans

std::optional<bool> DecodeBoolean(const AEDesc& desc) {
    if (desc.descriptorType == typeTrue)
        return true;
    if (desc.descriptorType == typeFalse)
        return false;
    Size size = DataSize(desc);
    if (desc.descriptorType != typeBoolean || size < 1 || size > 4)
        return std::nullopt;
    const UInt8* bytes = DataBytes(desc);
    for (Size i = 0; i < size; ++i)
        if (bytes[i])
            return true;
    return false;
}

OSErr EncodeBoolean(bool value, DescType type, AEDesc* result) {
    if (type == typeBoolean) {
        Boolean b = value;
        return AECreateDesc(typeBoolean, &b, 1, result);
    }
    if (type == typeTrue || type == typeFalse)
        return (type == typeTrue) == value ? AECreateDesc(type, nullptr, 0, result) : errAECoercionFail;
    if (IsNumberType(type))
        return EncodeNumber(value ? 1 : 0, type, result);
    return errAECoercionFail;
}

// --- structured

OSErr Retype(const AEDesc& desc, DescType type, AEDesc* result) {
    if (OSErr err = CopyDesc(desc, result))
        return err;
    result->descriptorType = type;
    return noErr;
}

OSErr EventParametersAsRecord(const AEDesc& event, AEDesc* result) {
    if (OSErr err = MakeStructured(typeAERecord, Kind::record, result))
        return err;
    for (const auto& item : event.dataHandle->items) {
        if (OSErr err = PutKeyed(result->dataHandle->items, item.keyword, item.desc)) {
            AEDisposeDesc(result);
            return err;
        }
    }
    return noErr;
}

OSErr WrapInList(const AEDesc& desc, AEDesc* result) {
    if (OSErr err = AECreateList(nullptr, 0, false, result))
        return err;
    if (OSErr err = AEPutDesc(result, 0, &desc)) {
        AEDisposeDesc(result);
        return err;
    }
    return noErr;
}

OSErr CoerceStructured(const AEDesc& desc, DescType toType, AEDesc* result) {
    switch (KindOf(desc)) {
    case Kind::event:
        if (toType == typeAERecord)
            return EventParametersAsRecord(desc, result);
        break;
    case Kind::record:
        if (toType == typeAERecord || (desc.descriptorType == typeAERecord && !IsDataType(toType)))
            return Retype(desc, toType, result);
        break;
    case Kind::list:
        if (desc.dataHandle->items.size() == 1)
            return AECoerceDesc(&desc.dataHandle->items[0].desc, toType, result);
        return errAECoercionFail;
    case Kind::data:
        break;
    }
    if (toType == typeAEList)
        return WrapInList(desc, result);
    return errAECoercionFail;
}

OSErr CoerceData(const AEDesc& desc, DescType toType, AEDesc* result) {
    DescType from = desc.descriptorType;
    if (IsTextType(from)) {
        auto text = DecodeText(desc);
        if (!text)
            return errAECoercionFail;
        if (IsTextType(toType))
            return EncodeText(*text, toType, result);
        if (IsNumberType(toType)) {
            auto number = ParseNumber(*text);
            return number ? EncodeNumber(*number, toType, result) : errAECoercionFail;
        }
        return errAECoercionFail;
    }
    if (IsNumberType(from)) {
        auto number = DecodeNumber(desc);
        if (!number)
            return errAECoercionFail;
        if (IsNumberType(toType))
            return EncodeNumber(*number, toType, result);
        if (IsTextType(toType)) {
            std::string text = NumberText(desc, *number);
            return EncodeText(std::u16string(text.begin(), text.end()), toType, result);
        }
        if (toType == typeBoolean && (*number == 0 || *number == 1))
            return EncodeBoolean(*number == 1, toType, result);
        return errAECoercionFail;
    }
    if (IsBooleanType(from)) {
        auto value = DecodeBoolean(desc);
        return value ? EncodeBoolean(*value, toType, result) : errAECoercionFail;
    }
    if (IsFourCharType(from) && IsFourCharType(toType) && DataSize(desc) == 4)
        return AECreateDesc(toType, DataBytes(desc), 4, result);
    return errAECoercionFail;
}

OSErr CoerceBuiltIn(const AEDesc& desc, DescType toType, AEDesc* result) {
    if (IsStructured(desc) || toType == typeAEList)
        return CoerceStructured(desc, toType, result);
    if (desc.descriptorType == typeNull)
        return errAECoercionFail;
    return CoerceData(desc, toType, result);
}

}  // namespace

// Types whose data is not a record: a 'reco' is never retyped to one of them.
bool ae::IsDataType(DescType t) {
    return IsTextType(t) || IsNumberType(t) || IsBooleanType(t) || IsFourCharType(t) || t == typeNull ||
           t == typeWildCard || t == typeAEList || t == typeAppleEvent || t == typeFileURL || t == typeFSRef ||
           t == typeFSS || t == typeAlias || t == typeData || t == typeProcessSerialNumber ||
           t == typeKernelProcessID || t == typeUTF16ExternalRepresentation;
}

OSErr AECoerceDesc(const AEDesc* desc, DescType toType, AEDesc* result) {
    if (!desc || !result)
        return paramErr;
    AEDesc coerced{typeNull, nullptr};
    OSErr err;
    if (toType == typeWildCard || toType == desc->descriptorType) {
        err = CopyDesc(*desc, &coerced);
    } else {
        err = CoerceWithHandlers(*desc, toType, &coerced);
        if (err == errAECoercionFail)
            err = CoerceBuiltIn(*desc, toType, &coerced);
    }
    if (err) {
        AEDisposeDesc(&coerced);
        if (result != desc)  // a failed coercion in place leaves the descriptor as it was
            AEInitializeDescInline(result);
        return err;
    }
    if (result == desc)
        AEDisposeDesc(result);
    *result = coerced;
    return noErr;
}

OSErr AECoercePtr(DescType typeCode, const void* dataPtr, Size dataSize, DescType toType, AEDesc* result) {
    if (!result)
        return paramErr;
    AEDesc source{typeNull, nullptr};
    if (OSErr err = AECreateDesc(typeCode, dataPtr, dataSize, &source)) {
        AEInitializeDescInline(result);
        return err;
    }
    OSErr err = AECoerceDesc(&source, toType, result);
    AEDisposeDesc(&source);
    return err;
}
