/*
 * Finds a named variable in a text's Emacs mode line or Local Variables block, and turns the
 * "coding" variable into a text encoding. The search works on views into the caller's characters
 * and copies nothing until a public function makes a string of the result, so the text must stay
 * alive and unchanged during the call. The string forms only wrap the UTF-16 forms. The coding
 * functions run the same search and then map the name found, trying a table of Emacs names before
 * the IANA lookup.
 */
#include "documents/EmacsVariables.h"

#include "documents/TextEncodings.h"
#include "foundation/ObjectRef.h"

#include <algorithm>
#include <optional>
#include <string>

namespace {

using View = std::u16string_view;

constexpr View kModeMark = u"-*-";
constexpr View kLocalVariables = u"Local Variables:";
constexpr View kEnd = u"End:";

// Folds ASCII letters only, which is enough for the variable names and marks compared here; other
// characters must match exactly.
char16_t Lower(char16_t c) { return (c >= 'A' && c <= 'Z') ? static_cast<char16_t>(c + 32) : c; }

bool EqualIgnoringCase(View a, View b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
               return Lower(x) == Lower(y);
           });
}

bool IsSpace(char16_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

View Trim(View v) {
    while (!v.empty() && IsSpace(v.front()))
        v.remove_prefix(1);
    while (!v.empty() && IsSpace(v.back()))
        v.remove_suffix(1);
    return v;
}

bool IsLineBreak(char16_t c) { return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029; }

// The line starting at `start` (without its break) and the start of the next.
View LineAt(View text, size_t start, size_t* next) {
    // CR LF counts as one break: for "ab\r\ncd" from 0 the line is "ab" and the next start is 4.
    // On the last line the next start is the text's size, which ends the callers' loops.
    size_t end = start;
    while (end < text.size() && !IsLineBreak(text[end]))
        ++end;
    *next = end;
    if (end < text.size())
        *next = (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? end + 2 : end + 1;
    return text.substr(start, end - start);
}

// "name: value" -> value when the name matches.
std::optional<View> ValueOfAssignment(View assignment, View name) {
    // The first colon separates name and value, so a value may hold colons itself. An assignment
    // with nothing after the colon gives an empty value, which still counts as found.
    size_t colon = assignment.find(u':');
    if (colon == View::npos)
        return std::nullopt;
    if (!EqualIgnoringCase(Trim(assignment.substr(0, colon)), name))
        return std::nullopt;
    View value = Trim(assignment.substr(colon + 1));
    // A quoted value keeps what is inside the quotes.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return value;
}

std::optional<View> ValueInModeLine(View line, View name) {
    size_t open = line.find(kModeMark);
    if (open == View::npos)
        return std::nullopt;
    // The search resumes after the whole first mark, so the two marks cannot share characters:
    // "-*-*-" is no mode line.
    size_t close = line.find(kModeMark, open + kModeMark.size());
    if (close == View::npos)
        return std::nullopt;
    View body = Trim(line.substr(open + kModeMark.size(), close - open - kModeMark.size()));
    if (body.find(u':') == View::npos) {
        if (EqualIgnoringCase(name, u"mode") && !body.empty())
            return body;
        return std::nullopt;
    }
    while (!body.empty()) {
        size_t semicolon = body.find(u';');
        // Without a semicolon the position is npos, and substr then takes all that is left. The
        // first assignment with the name wins.
        View assignment = body.substr(0, semicolon);
        if (auto value = ValueOfAssignment(assignment, name))
            return value;
        if (semicolon == View::npos)
            break;
        body.remove_prefix(semicolon + 1);
    }
    return std::nullopt;
}

std::optional<View> ValueInLocalVariablesBlock(View text, View name) {
    // The size is compared before subtracting because size_t would wrap for a short text. A text
    // of 5000 units is searched from 2000, one of 200 from 0.
    size_t reachStart = text.size() > kEmacsLocalVariablesReach ? text.size() - kEmacsLocalVariablesReach : 0;
    View tail = text.substr(reachStart);
    // The last marker in reach is the one used, so an earlier mention of the phrase does not hide
    // the real block.
    size_t found = tail.rfind(kLocalVariables);
    if (found == View::npos)
        return std::nullopt;
    // The text before the marker on its line is the prefix of every line of
    // the block, the text after it the suffix.
    size_t lineStart = found;
    while (lineStart > 0 && !IsLineBreak(tail[lineStart - 1]))
        --lineStart;
    View prefix = tail.substr(lineStart, found - lineStart);
    size_t next = 0;
    View markerLine = LineAt(tail, lineStart, &next);
    View suffix = Trim(markerLine.substr(found - lineStart + kLocalVariables.size()));
    while (next < tail.size()) {
        View line = LineAt(tail, next, &next);
        if (!prefix.empty() && line.substr(0, prefix.size()) == prefix)
            line.remove_prefix(prefix.size());
        line = Trim(line);
        if (!suffix.empty() && line.size() >= suffix.size() && line.substr(line.size() - suffix.size()) == suffix)
            line = Trim(line.substr(0, line.size() - suffix.size()));
        if (EqualIgnoringCase(line, kEnd))
            break;
        if (auto value = ValueOfAssignment(line, name))
            return value;
    }
    return std::nullopt;
}

// Each place is asked for this one variable: a mode line that lacks it does not stop the search,
// so some variables can come from the mode line and others from the block.
std::optional<View> FindVariable(View text, View name) {
    size_t next = 0;
    View first = LineAt(text, 0, &next);
    if (auto value = ValueInModeLine(first, name))
        return value;
    if (next < text.size()) {
        View second = LineAt(text, next, &next);
        if (auto value = ValueInModeLine(second, name))
            return value;
    }
    return ValueInLocalVariablesBlock(text, name);
}

View ViewOf(CFStringRef string) {
    // The view borrows the string's own storage and is valid only as long as the string is.
    return string ? View(reinterpret_cast<const char16_t*>(string->units()), static_cast<size_t>(string->length()))
                  : View();
}

std::u16string Lowered(View v) {
    std::u16string out(v);
    for (auto& c : out)
        c = Lower(c);
    return out;
}

TextEncoding EncodingForEmacsCharset(View value) {
    std::u16string name = Lowered(Trim(value));
    // At most one line-ending suffix is removed, and never the whole name: "UTF-8-Unix" becomes
    // "utf-8", while "-unix" alone stays.
    for (View ending : {View(u"-unix"), View(u"-dos"), View(u"-mac")}) {
        if (name.size() > ending.size() && View(name).substr(name.size() - ending.size()) == ending) {
            name.resize(name.size() - ending.size());
            break;
        }
    }
    struct EmacsName {
        View name;
        TextEncoding encoding;
    };
    static const EmacsName kEmacsNames[] = {
        {u"utf-8-with-signature", kPseudoEncodingUTF8BOM},
        {u"utf-8", kPseudoEncodingUTF8},
        {u"utf-8-auto", kPseudoEncodingUTF8},
        {u"mule-utf-8", kPseudoEncodingUTF8},
        {u"utf-16", kPseudoEncodingUTF16BOM},
        {u"utf-16be-with-signature", kPseudoEncodingUTF16BOM},
        {u"utf-16le-with-signature", kPseudoEncodingUTF16LEBOM},
        {u"utf-16be", kPseudoEncodingUTF16},
        {u"utf-16le", kPseudoEncodingUTF16LE},
        {u"mac-roman", kTextEncodingMacRoman},
        {u"latin-1", kTextEncodingISOLatin1},
        {u"iso-latin-1", kTextEncodingISOLatin1},
    };
    for (const auto& entry : kEmacsNames)
        if (name == entry.name)
            return entry.encoding;
    auto charset = Adopt(CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(name.data()),
                                                      static_cast<CFIndex>(name.size())));
    return TextEncodingFromIANACharsetName(charset, 0);
}

}  // namespace

CFStringRef CopyEmacsVariableInCharacters(std::u16string_view text, std::u16string_view name) {
    auto value = FindVariable(text, name);
    if (!value)
        return nullptr;
    // A variable that is present but empty gives an empty string; null is kept for one that was
    // not found.
    return CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(value->data()),
                                        static_cast<CFIndex>(value->size()));
}

CFStringRef CopyEmacsVariable(CFStringRef text, CFStringRef name) {
    if (!text || !name)
        return nullptr;
    return CopyEmacsVariableInCharacters(ViewOf(text), ViewOf(name));
}

bool FindEmacsCodingVariableInCharacters(std::u16string_view text, TextEncoding* outEncoding) {
    // Set before the search so that each failing path leaves kNoTextEncoding behind. With a null
    // outEncoding the answer is false even when the variable exists.
    if (outEncoding)
        *outEncoding = kNoTextEncoding;
    auto value = FindVariable(text, u"coding");
    if (!value || !outEncoding)
        return false;
    *outEncoding = EncodingForEmacsCharset(*value);
    return *outEncoding != kNoTextEncoding;
}

bool FindEmacsCodingVariable(CFStringRef text, TextEncoding* outEncoding) {
    if (!text) {
        if (outEncoding)
            *outEncoding = kNoTextEncoding;
        return false;
    }
    return FindEmacsCodingVariableInCharacters(ViewOf(text), outEncoding);
}
