/*
 * Reads the editor settings that hold for a file's location and copies them into a
 * display-properties record. The entry function handles the indentation keys first, because one
 * can refer to another, then walks a table that pairs each remaining key with a record code and a
 * kind. The kind decides how the value's text is checked and which Put call stores it. A table
 * value that fails its check leaves the record's field as it was.
 */
#include "documents/EditorConfigDisplaySettings.h"

#include "CoreFoundation/CFNumber.h"
#include "documents/XQEditorConfig.h"
#include "foundation/ObjectRef.h"
#include "scripting/CAERecord.h"

#include <cctype>
#include <climits>
#include <string>

namespace {

constexpr OSType kCurlyQuotesCode = 0xD2D3D4D5;

enum class Kind { Boolean, Number, Text, WrapMode };

struct Setting {
    const char* key;
    OSType code;
    Kind kind;
};

const Setting kSettings[] = {
    {"x-typographers-quotes", kCurlyQuotesCode, Kind::Boolean},
    {"x-balance-while-typing", 'Bal ', Kind::Boolean},
    {"x-show-invisibles", 'ShIn', Kind::Boolean},
    {"x-show-spaces", 'ShSp', Kind::Boolean},
    {"x-show-tab-stops", 'TabS', Kind::Boolean},
    {"x-font-name", 'ptxf', Kind::Text},
    {"x-font-size", 'ptps', Kind::Number},
    {"x-soft-wrap-text", 'SfWr', Kind::Boolean},
    {"x-soft-wrap-mode", 'WrMd', Kind::WrapMode},
    {"x-soft-wrap-limit", 'ChWd', Kind::Number},
};

std::string Lowercased(std::string text) {
    // The cast matters: a byte above 0x7F can be negative as a char, and tolower must not be given
    // such a value.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

NSString* Lookup(const char* key, CFURLRef file) {
    // The key string is released on return. The value found is treated as borrowed: no caller here
    // releases it.
    auto name = Adopt(CFStringCreateWithUTF8(key));
    return XQEditorConfig::stringValueForKey(const_cast<NSString*>(name.Get()), const_cast<NSURL*>(file));
}

// A decimal number that fits the record's short; false otherwise.
bool NumberOf(NSString* value, SInt16* out) {
    std::string text = value ? CFStringGetUTF8(value) : std::string();
    // Six digits at most keep the sum well inside a long, so "40000" is computed exactly and then
    // refused by the SHRT_MAX check.
    if (text.empty() || text.size() > 6)
        return false;
    long number = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + (c - '0');
    }
    if (number > SHRT_MAX)
        return false;
    *out = SInt16(number);
    return true;
}

void PutSetting(const Setting& setting, NSString* value, CAERecord* record) {
    std::string text = Lowercased(CFStringGetUTF8(value));
    switch (setting.kind) {
        case Kind::Boolean:
            if (text == "true" || text == "false")
                record->PutBoolean(setting.code, text == "true", 0);
            break;
        case Kind::Number: {
            SInt16 number = 0;
            if (NumberOf(value, &number))
                record->PutSInt16(setting.code, number, 0);
            break;
        }
        case Kind::Text:
            // The value itself is stored, not its lowercased copy, so a font name keeps its case.
            if (CFStringGetLength(value) > 0)
                record->PutCFString(setting.code, value, 0);
            break;
        case Kind::WrapMode:
            if (text == "characterwidth")
                record->PutEnum(setting.code, 'WrCh', 0);
            else if (text == "pageguide")
                record->PutEnum(setting.code, 'WrPh', 0);
            else if (text == "windowwidth")
                record->PutEnum(setting.code, 'WrWn', 0);
            break;
    }
}

void PutIndentation(CFURLRef file, CAERecord* record) {
    // A style other than "space" stores false; only a missing one leaves 'AuEx' alone.
    if (NSString* style = Lookup("indent_style", file))
        record->PutBoolean('AuEx', Lowercased(CFStringGetUTF8(style)) == "space", 0);
    NSString* size = Lookup("indent_size", file);
    if (!size)
        return;
    // For "tab" without a "tab_width", size becomes null here; NumberOf reads null as empty text
    // and no width is stored.
    if (Lowercased(CFStringGetUTF8(size)) == "tab")
        size = Lookup("tab_width", file);
    SInt16 width = 0;
    if (NumberOf(size, &width) && width > 0)
        record->PutSInt16('TabW', width, 0);
}

}  // namespace

void CollectEditorConfigDisplaySettings(CFURLRef file, CAERecord* record) {
    if (!file || !record)
        return;
    XQEditorConfig::performBatchOperation([&] {
        PutIndentation(file, record);
        for (const Setting& setting : kSettings)
            if (NSString* value = Lookup(setting.key, file))
                PutSetting(setting, value, record);
    });
}
