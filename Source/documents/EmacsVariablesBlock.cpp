// Writing Emacs variables: blocks from display properties, the coding entry,
// and comment blocks.

#include "documents/EmacsVariables.h"
#include "documents/TextEncodings.h"
#include "foundation/CPrefManager.h"
#include "foundation/ObjectRef.h"
#include "scripting/CAERecord.h"

#include <string>
#include <vector>

namespace {

// EditorConfigDisplaySettings.cpp holds its own copy of this code; the two must stay equal, since
// both name the same field of the display-properties record.
constexpr OSType kCurlyQuotesCode = 0xD2D3D4D5;

enum class Kind { Boolean, Number, Text, WrapMode };

// One row serves both directions: ApplyEmacsVariables looks up the variable and stores it under
// the code, CreateEmacsVariablesBlock reads the code and writes the variable. A new row therefore
// takes part in reading and in writing at once. The group is a single flag bit and matters only
// for writing.
struct EmacsSetting {
    UInt32 group;
    OSType code;
    const char* variable;
    Kind kind;
};

// In the order they are written.
const EmacsSetting kSettings[] = {
    {kEmacsBlockEditorOptions, kCurlyQuotesCode, "x-typographers-quotes", Kind::Boolean},
    {kEmacsBlockEditorOptions, 'AuEx', "x-auto-expand-tabs", Kind::Boolean},
    {kEmacsBlockEditorOptions, 'Bal ', "x-balance-while-typing", Kind::Boolean},
    {kEmacsBlockEditorOptions, 'SfWr', "x-soft-wrap-text", Kind::Boolean},
    {kEmacsBlockEditorOptions, 'WrMd', "x-soft-wrap-mode", Kind::WrapMode},
    {kEmacsBlockEditorOptions, 'ChWd', "x-soft-wrap-limit", Kind::Number},
    {kEmacsBlockDisplayOptions, 'Lin#', "x-show-line-numbers", Kind::Boolean},
    {kEmacsBlockDisplayOptions, 'Gttr', "x-show-gutter", Kind::Boolean},
    {kEmacsBlockDisplayOptions, 'Stat', "x-show-toolbar", Kind::Boolean},
    {kEmacsBlockDisplayOptions, 'SSta', "x-show-status-bar", Kind::Boolean},
    {kEmacsBlockDisplayOptions, 'NavB', "x-show-navigation-bar", Kind::Boolean},
    {kEmacsBlockDisplayOptions, 'PhBr', "x-show-page-guide", Kind::Boolean},
    {kEmacsBlockDisplayOptions, 'ShIn', "x-show-invisibles", Kind::Boolean},
    {kEmacsBlockDisplayOptions, 'ShSp', "x-show-spaces", Kind::Boolean},
    {kEmacsBlockFontAndTabs, 'ptxf', "x-font-name", Kind::Text},
    {kEmacsBlockFontAndTabs, 'ptps', "x-font-size", Kind::Number},
    {kEmacsBlockFontAndTabs, 'TabW', "tab-width", Kind::Number},
};

// The same names are written and read back. Reading compares them exactly, so "CharacterWidth" is
// accepted and "characterwidth" stores nothing.
struct WrapModeName {
    OSType mode;
    const char* name;
};
const WrapModeName kWrapModes[] = {{'WrCh', "CharacterWidth"}, {'WrWn', "WindowWidth"}, {'WrPh', "PageGuide"}};

constexpr AEFlags kQuiet = kAEFlagQuiet | kAEFlagCoercionQuiet;

// Copies the characters and turns null into an empty string, so callers can pass a missing string
// without a check. The copy is also what lets them pass an adopted temporary, which is released at
// the end of the expression.
std::u16string Units(CFStringRef s) { return s ? std::u16string(s->units(), static_cast<size_t>(s->length())) : u""; }

CFStringRef MakeString(const std::u16string& units) {
    return CFStringCreateWithCharacters(nullptr, units.data(), static_cast<CFIndex>(units.size()));
}

std::u16string FromUTF8(const std::string& text) { return Units(Adopt(CFStringCreateWithUTF8(text))); }

// The value of one setting as the block writes it; empty to leave it out.
std::u16string ValueFor(const EmacsSetting& setting, const CAERecord& record) {
    // Needed because the reads below supply defaults: without this check, a boolean the record
    // does not hold would be written as "false".
    if (!record.HasKey(setting.code))
        return {};
    switch (setting.kind) {
    case Kind::Boolean:
        return record.GetBoolean(setting.code, false, kQuiet) ? u"true" : u"false";
    case Kind::Number: {
        SInt16 value = record.GetSInt16(setting.code, 0, kQuiet);
        // Zero is also the default of the read, so a number that could not be read is left out in
        // the same way as a real zero.
        return value == 0 ? std::u16string() : FromUTF8(std::to_string(value));
    }
    case Kind::Text:
        return Units(Adopt(record.CopyCFString(setting.code, kQuiet)));
    case Kind::WrapMode: {
        OSType mode = record.GetEnum(setting.code, 0, kQuiet);
        // 'PhBr' is accepted as another code for the page-guide mode and written as "PageGuide",
        // like 'WrPh'.
        if (mode == 'PhBr')
            mode = 'WrPh';
        for (const auto& known : kWrapModes)
            if (known.mode == mode)
                return FromUTF8(known.name);
        return {};
    }
    }
    return {};
}

bool Included(const EmacsSetting& setting, const CAERecord& record) {
    // Soft wrap missing from the record reads as off. With 'SfWr' true, 'WrMd' 'WrWn' and 'ChWd'
    // 80, the mode is written and the limit is not.
    if (setting.code == 'WrMd')
        return record.GetBoolean('SfWr', false, kQuiet);
    if (setting.code == 'ChWd')
        return record.GetBoolean('SfWr', false, kQuiet) && record.GetEnum('WrMd', 0, kQuiet) == 'WrCh';
    return true;
}

// Leaves *out untouched when the word is neither "true" nor "false", so the result must be checked
// before the flag is used.
bool ParseBoolean(const std::u16string& value, bool* out) {
    std::u16string lower = value;
    for (auto& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char16_t>(c + 32);
    if (lower == u"true")
        *out = true;
    else if (lower == u"false")
        *out = false;
    else
        return false;
    return true;
}

bool ParseShort(const std::u16string& value, SInt16* out) {
    // Six characters are enough for "-32768", the longest value in plain form, and keep the sum at
    // 999999 or less, so it cannot overflow before the range check.
    if (value.empty() || value.size() > 6)
        return false;
    long number = 0;
    size_t i = value[0] == '-' ? 1 : 0;
    // A lone "-" has no digits and is refused here; otherwise it would pass as 0.
    if (i == value.size())
        return false;
    for (; i < value.size(); ++i) {
        if (value[i] < '0' || value[i] > '9')
            return false;
        number = number * 10 + (value[i] - '0');
    }
    if (value[0] == '-')
        number = -number;
    if (number < INT16_MIN || number > INT16_MAX)
        return false;
    *out = static_cast<SInt16>(number);
    return true;
}

// The Emacs name of the encoding.
std::u16string EmacsCodingName(TextEncoding encoding) {
    // The names given for the Unicode forms and Mac Roman are ones that EncodingForEmacsCharset
    // knows, so a written entry reads back as the same form. kTextEncodingUTF8, for instance, is
    // written "utf-8" and comes back as kPseudoEncodingUTF8.
    switch (encoding) {
    case kPseudoEncodingUTF8:
    case kTextEncodingUTF8:
        return u"utf-8";
    case kPseudoEncodingUTF8BOM:
        return u"utf-8-with-signature";
    case kPseudoEncodingUTF16BOM:
        return u"utf-16be-with-signature";
    case kPseudoEncodingUTF16:
    case kTextEncodingUTF16BE:
        return u"utf-16be";
    case kPseudoEncodingUTF16LEBOM:
        return u"utf-16le-with-signature";
    case kPseudoEncodingUTF16LE:
    case kTextEncodingUTF16LE:
        return u"utf-16le";
    case kTextEncodingMacRoman:
        return u"mac-roman";
    default: {
        // An encoding without a charset name gives an empty string, which CopyEmacsBlockWithCoding
        // takes as its signal to return null.
        std::u16string name = Units(Adopt(CopyTextEncodingCharsetName(encoding, 0)));
        for (auto& c : name)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char16_t>(c + 32);
        return name;
    }
    }
}

bool IsLineBreak(char16_t c) { return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029; }

// [start, end) of the line holding `at`.
void LineAround(const std::u16string& text, size_t at, size_t* start, size_t* end) {
    *start = at;
    // When `at` is the position of a line break, the result is the line that this break ends, not
    // the one after it. Callers going forward must pass the position after the break.
    while (*start > 0 && !IsLineBreak(text[*start - 1]))
        --*start;
    *end = at;
    while (*end < text.size() && !IsLineBreak(text[*end]))
        ++*end;
}

// The mode line of line 1 or 2: the span from the first "-*-" to the end of
// the second, and its body.
bool FindModeLine(const std::u16string& text, size_t* start, size_t* length) {
    size_t lineStart = 0;
    for (int line = 0; line < 2 && lineStart <= text.size(); ++line) {
        size_t s = 0, e = 0;
        LineAround(text, lineStart, &s, &e);
        std::u16string_view view(text.data() + s, e - s);
        // A line with only one mark leaves close at npos and is passed over. A match is at least 6
        // units long, both marks included, which the caller relies on when it cuts them off.
        size_t open = view.find(u"-*-");
        size_t close = open == std::u16string_view::npos ? open : view.find(u"-*-", open + 3);
        if (close != std::u16string_view::npos) {
            *start = s + open;
            *length = close + 3 - open;
            return true;
        }
        // A last line without a break sets a start beyond the size, which ends the loop. A break
        // at the very end gives a start equal to the size, an empty line that is still valid to
        // examine.
        lineStart = e < text.size() ? e + 1 : text.size() + 1;
    }
    return false;
}

std::u16string Trimmed(std::u16string_view v) {
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t'))
        v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t'))
        v.remove_suffix(1);
    return std::u16string(v);
}

// Only the name before the colon counts, trimmed and without regard to case: "Coding : latin-1"
// matches, "encoding: latin-1" does not.
bool IsCodingAssignment(std::u16string_view assignment) {
    size_t colon = assignment.find(u':');
    if (colon == std::u16string_view::npos)
        return false;
    std::u16string name = Trimmed(assignment.substr(0, colon));
    for (auto& c : name)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char16_t>(c + 32);
    return name == u"coding";
}

std::u16string ModeLineWithCoding(std::u16string_view body, const std::u16string& coding) {
    std::vector<std::u16string> entries;
    std::u16string trimmed = Trimmed(body);
    // A body of one word is the short form of the mode and must be spelled out once a second entry
    // joins it: " c " with utf-8 becomes "-*- mode: c; coding: utf-8 -*-".
    if (!trimmed.empty() && trimmed.find(u':') == std::u16string::npos) {
        entries.push_back(u"mode: " + trimmed);
    } else {
        std::u16string_view rest(trimmed);
        while (!rest.empty()) {
            size_t semicolon = rest.find(u';');
            std::u16string entry = Trimmed(rest.substr(0, semicolon));
            // Drops old coding entries and empty pieces between semicolons. The new coding entry
            // goes last, so "mode: c; coding: latin-1; tab-width: 4" becomes "mode: c; tab-width:
            // 4; coding: utf-8".
            if (!entry.empty() && !IsCodingAssignment(entry))
                entries.push_back(entry);
            if (semicolon == std::u16string_view::npos)
                break;
            rest.remove_prefix(semicolon + 1);
        }
    }
    entries.push_back(u"coding: " + coding);
    std::u16string out = u"-*- ";
    for (size_t i = 0; i < entries.size(); ++i)
        out += (i ? u"; " : u"") + entries[i];
    return out + u" -*-";
}

// The Local Variables block within reach: from its marker line to the end of
// its "End:" line.
bool FindLocalVariablesBlock(const std::u16string& text, size_t* start, size_t* length, std::u16string* prefix,
                             std::u16string* suffix) {
    size_t reach = text.size() > kEmacsLocalVariablesReach ? text.size() - kEmacsLocalVariablesReach : 0;
    // The last marker is the only candidate: if it lies before the reach, so does every earlier
    // one.
    size_t marker = text.rfind(u"Local Variables:");
    if (marker == std::u16string::npos || marker < reach)
        return false;
    size_t s = 0, e = 0;
    // The 16 used below is the length of "Local Variables:". The prefix keeps its spaces, as in "#
    // ", while the suffix is trimmed.
    LineAround(text, marker, &s, &e);
    *prefix = text.substr(s, marker - s);
    *suffix = Trimmed(std::u16string_view(text).substr(marker + 16, e - marker - 16));
    size_t next = e;
    while (next < text.size()) {
        size_t ls = 0, le = 0;
        // `next` stands on the break that ended the previous line, so the following line begins
        // one further on.
        LineAround(text, next + 1, &ls, &le);
        std::u16string line = Trimmed(std::u16string_view(text).substr(ls, le - ls));
        // The comment prefix and suffix are still on the line here, as in "# End:", hence a search
        // within the line rather than a comparison. The length runs to the end of this line
        // without its break. A block that has no such line counts as not found.
        if (line.find(u"End:") != std::u16string::npos) {
            *start = s;
            *length = le - s;
            return true;
        }
        if (le == next)
            break;
        next = le;
    }
    return false;
}

}  // namespace

// Only variables that are present and well formed are stored, so fields already in the record
// survive a missing or unreadable one. This is what lets the function be applied over settings
// collected earlier.
void ApplyEmacsVariables(CFStringRef text, CAERecord* record) {
    if (!text || !record)
        return;
    std::u16string units = Units(text);
    for (const auto& setting : kSettings) {
        std::u16string name = FromUTF8(setting.variable);
        ObjectRef<CFStringRef> found = Adopt(CopyEmacsVariableInCharacters(units, name));
        if (!found)
            continue;
        std::u16string value = Units(found);
        switch (setting.kind) {
        case Kind::Boolean: {
            bool flag = false;
            // A word that is no boolean must not store the initial false, so the Put depends on
            // the parse having succeeded.
            if (ParseBoolean(value, &flag))
                record->PutBoolean(setting.code, flag, 0);
            break;
        }
        case Kind::Number: {
            SInt16 number = 0;
            if (ParseShort(value, &number))
                record->PutSInt16(setting.code, number, 0);
            break;
        }
        case Kind::Text:
            if (!value.empty())
                record->PutCFString(setting.code, found, 0);
            break;
        case Kind::WrapMode:
            for (const auto& mode : kWrapModes)
                if (value == FromUTF8(mode.name))
                    record->PutEnum(setting.code, mode.mode, 0);
            break;
        }
    }
}

CFStringRef CreateEmacsVariablesBlock(UInt32 flags, const CAERecord* record, OSStatus* err) {
    OSStatus ignored = noErr;
    if (!err)
        err = &ignored;
    *err = noErr;
    if (!record) {
        *err = paramErr;
        return nullptr;
    }
    std::vector<std::u16string> entries;
    for (const auto& setting : kSettings) {
        // Flag and group are compared bit by bit, so several groups can be asked for at once; the
        // rows keep the table's order whatever the flags.
        if (!(flags & setting.group) || !Included(setting, *record))
            continue;
        std::u16string value = ValueFor(setting, *record);
        if (!value.empty())
            entries.push_back(FromUTF8(setting.variable) + u": " + value);
    }
    std::u16string block;
    // Flags 9 (at end, font and tabs) with font size 12, tab width 4 and no font name give the
    // lines "x-font-size: 12" and "tab-width: 4" between "Local Variables:" and "End:". With no
    // entries the marker and end lines are still written, as are both marks in the other form.
    if (flags & kEmacsBlockAtEnd) {
        block = u"\n\nLocal Variables:\n";
        for (const auto& entry : entries)
            block += entry + u"\n";
        block += u"End:\n";
    } else {
        block = u"-*- ";
        for (size_t i = 0; i < entries.size(); ++i)
            block += (i ? u"; " : u"") + entries[i];
        block += u" -*-\n";
    }
    CFStringRef made = MakeString(block);
    if (!made)
        *err = memFullErr;
    return made;
}

CFStringRef CopyEmacsBlockWithCoding(CFAllocatorRef /*allocator*/, CFStringRef text, TextEncoding encoding,
                                     int range[2]) {
    // Set before the first return, so the caller sees -1 and 0 also when the encoding has no name.
    if (range) {
        range[0] = -1;
        range[1] = 0;
    }
    std::u16string coding = EmacsCodingName(encoding);
    if (coding.empty())
        return nullptr;
    std::u16string units = Units(text);
    size_t start = 0, length = 0;
    // The mode line is looked for first, so when a text has both forms only the mode line is
    // rewritten and the block stays as it is.
    if (FindModeLine(units, &start, &length)) {
        if (range) {
            range[0] = static_cast<int>(start);
            range[1] = static_cast<int>(length);
        }
        // Cuts the 3 units of each mark off the span: "-*- c -*-" is 9 long and leaves the 3 units
        // " c ".
        return MakeString(ModeLineWithCoding(std::u16string_view(units).substr(start + 3, length - 6), coding));
    }
    std::u16string prefix, suffix;
    if (FindLocalVariablesBlock(units, &start, &length, &prefix, &suffix)) {
        if (range) {
            range[0] = static_cast<int>(start);
            range[1] = static_cast<int>(length);
        }
        // Puts back the space before the suffix that trimming took away: with prefix "<!-- " and
        // suffix "-->" the entry becomes "<!-- coding: utf-8 -->".
        auto wrap = [&](const std::u16string& body) {
            return prefix + body + (suffix.empty() ? u"" : u" " + suffix);
        };
        std::u16string block = wrap(u"Local Variables:") + u"\n";
        std::u16string_view rest = std::u16string_view(units).substr(start, length);
        size_t firstBreak = rest.find(u'\n');
        // Skips the old marker line, which has just been written anew.
        rest = firstBreak == std::u16string_view::npos ? std::u16string_view() : rest.substr(firstBreak + 1);
        std::u16string endLine;
        while (!rest.empty()) {
            size_t lineBreak = rest.find(u'\n');
            std::u16string_view line = rest.substr(0, lineBreak);
            rest = lineBreak == std::u16string_view::npos ? std::u16string_view() : rest.substr(lineBreak + 1);
            // The stripped body serves only to recognise the entry; the line that is kept is
            // copied whole, with its own spacing and comment marks.
            std::u16string_view body = line;
            if (!prefix.empty() && body.substr(0, prefix.size()) == prefix)
                body.remove_prefix(prefix.size());
            if (!suffix.empty() && body.size() >= suffix.size() && body.substr(body.size() - suffix.size()) == suffix)
                body.remove_suffix(suffix.size());
            std::u16string entry = Trimmed(body);
            // The end line is held back so that the new coding entry can go in above it. It gets
            // no line break because the range replaced stops before that break as well.
            if (entry == u"End:") {
                endLine = std::u16string(line);
                break;
            }
            if (!IsCodingAssignment(entry))
                block += std::u16string(line) + u"\n";
        }
        // With utf-8, the lines "# Local Variables:", "# coding: latin-1", "# mode: c", "# End:"
        // become "# Local Variables:", "# mode: c", "# coding: utf-8", "# End:".
        block += wrap(u"coding: " + coding) + u"\n" + endLine;
        return MakeString(block);
    }
    return MakeString(u"-*- coding: " + coding + u" -*-");
}

CFStringRef CommentBlockWithMarkers(CFStringRef text, CFStringRef prefix, CFStringRef suffix) {
    if (!text)
        return nullptr;
    std::u16string units = Units(text);
    std::u16string open = Units(prefix), close = Units(suffix);
    // The prefix decides the form: without one, a suffix on its own is ignored.
    if (open.empty())
        return MakeString(units);
    if (!close.empty()) {
        std::u16string out = open + u"\n" + units;
        if (units.empty() || units.back() != '\n')
            out += u"\n";
        return MakeString(out + close);
    }
    std::u16string out;
    size_t start = 0;
    // The start may equal the size: after a final break, where the loop stops without adding a
    // bare prefix, or for empty text, which yields the prefix alone. With "//", "a\nb\n" becomes
    // "//a\n//b\n".
    while (start <= units.size()) {
        size_t end = units.find(u'\n', start);
        bool last = end == std::u16string::npos;
        if (last && start == units.size() && !units.empty())
            break;  // nothing after the final line break
        out += open + units.substr(start, last ? std::u16string::npos : end - start);
        if (last)
            break;
        out += u"\n";
        start = end + 1;
    }
    return MakeString(out);
}

CFStringRef CommentBlockForLanguage(CFStringRef text, OSType language) {
    CPrefManager* prefs = CPrefManager::Shared();
    // Both stay null when there is no preference manager. A null marker reads as empty, so the
    // text then comes back as an unchanged copy.
    ObjectRef<CFStringRef> prefix, suffix;
    if (prefs) {
        OSErr err = noErr;
        prefix = Adopt(prefs->CopyStringForLanguage(language, CFSTR("CommentPrefix"), &err));
        suffix = Adopt(prefs->CopyStringForLanguage(language, CFSTR("CommentSuffix"), &err));
    }
    return CommentBlockWithMarkers(text, prefix, suffix);
}
