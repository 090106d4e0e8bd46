// AEPrintDescToString: descriptors as text in the AEBuild syntax, for logs.

#include "AppleEvents/AEBuild.h"

#include "AppleEvents/AEStorage.h"
#include "AppleEvents/AETextConversion.h"

#include <cctype>
#include <cstdio>
#include <cstring>

using namespace ae;

namespace {

std::string CodeText(FourCharCode code) {
    char chars[4] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
    // An identifier: a letter, then letters or digits, then only trailing spaces.
    size_t length = 4;
    while (length > 0 && chars[length - 1] == ' ')
        --length;
    bool identifier = length > 0 && std::isalpha(static_cast<unsigned char>(chars[0]));
    for (size_t i = 1; identifier && i < length; ++i)
        identifier = std::isalnum(static_cast<unsigned char>(chars[i]));
    if (identifier)
        return std::string(chars, length);
    std::string bytes(chars, 4);
    return "'" + UTF16ToUTF8(MacRomanToUTF16(bytes)) + "'";
}

std::string Hex(const UInt8* bytes, Size size) {
    std::string text;
    char digits[3];
    for (Size i = 0; i < size; ++i) {
        std::snprintf(digits, sizeof digits, "%02X", bytes[i]);
        text += digits;
    }
    return text;
}

std::string Quoted(const std::string& utf8) { return "\xE2\x80\x9C" + utf8 + "\xE2\x80\x9D"; }

// The descriptor's text as UTF-8, through the built-in coercions.
bool AsUTF8(const AEDesc& desc, std::string* out) {
    AEDesc utf8{typeNull, nullptr};
    if (AECoerceDesc(&desc, typeUTF8Text, &utf8) != noErr)
        return false;
    out->assign(reinterpret_cast<const char*>(DataBytes(utf8)), size_t(DataSize(utf8)));
    AEDisposeDesc(&utf8);
    return true;
}

void Print(const AEDesc& desc, std::string& out);

void PrintItems(const std::vector<Item>& items, bool keyed, const char* keyPrefix, std::string& out,
                bool& first) {
    for (const auto& item : items) {
        if (!first)
            out += ", ";
        first = false;
        if (keyed)
            out += keyPrefix + CodeText(item.keyword) + ":";
        Print(item.desc, out);
    }
}

FourCharCode AttributeCode(const AEDesc& event, AEKeyword key) {
    const Item* item = FindItem(event.dataHandle->attributes, key);
    FourCharCode code = 0;
    if (item && DataSize(item->desc) == 4)
        std::memcpy(&code, DataBytes(item->desc), 4);
    return code;
}

void PrintData(const AEDesc& desc, std::string& out) {
    DescType type = desc.descriptorType;
    std::string text;
    switch (type) {
    case typeNull:
        out += "'null'()";
        return;
    case typeSInt32: {
        SInt32 value;
        if (DataSize(desc) == 4) {
            std::memcpy(&value, DataBytes(desc), 4);
            out += std::to_string(value);
            return;
        }
        break;
    }
    case typeChar:
        if (AsUTF8(desc, &text)) {
            out += Quoted(text);
            return;
        }
        break;
    case typeEnumerated:
    case typeType:
    case typeKeyword:
        if (DataSize(desc) == 4) {
            FourCharCode code;
            std::memcpy(&code, DataBytes(desc), 4);
            out += type == typeEnumerated ? CodeText(code) : CodeText(type) + "(" + CodeText(code) + ")";
            return;
        }
        break;
    default:
        if (type != typeBoolean && AsUTF8(desc, &text)) {  // text and numbers
            out += CodeText(type) + "(" + Quoted(text) + ")";
            return;
        }
        break;
    }
    out += CodeText(type) + "(\xC2\xAB" + Hex(DataBytes(desc), DataSize(desc)) + "\xC2\xBB)";
}

void Print(const AEDesc& desc, std::string& out) {
    bool first = true;
    switch (KindOf(desc)) {
    case Kind::data:
        PrintData(desc, out);
        return;
    case Kind::list:
        out += "[";
        PrintItems(desc.dataHandle->items, false, "", out, first);
        out += "]";
        return;
    case Kind::record:
        if (desc.descriptorType != typeAERecord)
            out += CodeText(desc.descriptorType);
        out += "{";
        PrintItems(desc.dataHandle->items, true, "", out, first);
        out += "}";
        return;
    case Kind::event:
        out += CodeText(AttributeCode(desc, FourCharCodeFromText("evcl"))) + "\\" +
               CodeText(AttributeCode(desc, FourCharCodeFromText("evid"))) + "{";
        PrintItems(desc.dataHandle->items, true, "", out, first);
        PrintItems(desc.dataHandle->attributes, true, "&", out, first);
        out += "}";
        return;
    }
}

}  // namespace

std::string AEPrintDescToString(const AEDesc* desc) {
    if (!desc)
        return "(null)";
    std::string out;
    Print(*desc, out);
    return out;
}
