// Change Case over UTF-16 text, through the platform's locale-aware case
// mappings; words, sentences and lines are found here.

#include "transforms/ChangeCase.h"

#include "CoreFoundation/CFCharacterSet.h"
#include "CoreFoundation/CFLocale.h"
#include "foundation/Exception.h"
#include "scripting/CAERecord.h"
#include "textengine/WordCharacters.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace {

enum class Mapping { upper, lower, capitalize };

std::u16string MappedByLocale(std::u16string_view text, Mapping mapping, CFLocaleRef locale) {
    if (text.empty())
        return {};
    auto string = Adopt(CFStringCreateMutable(nullptr, 0));
    if (!string)
        RaiseOSErr(CODE_LOCATION, memFullErr);
    CFStringAppendCharacters(string.Get(), reinterpret_cast<const UniChar*>(text.data()), CFIndex(text.size()));
    switch (mapping) {
    case Mapping::upper: CFStringUppercase(string.Get(), locale); break;
    case Mapping::lower: CFStringLowercase(string.Get(), locale); break;
    case Mapping::capitalize: CFStringCapitalize(string.Get(), locale); break;
    }
    return CFStringGetU16(string.Get());
}

// Whether the locale maps ASCII letters as plain ASCII does: all but the
// Turkic languages (dotted and dotless i) and Lithuanian (i before accents).
bool MapsASCIIPlainly(CFLocaleRef locale) {
    const std::string id = CFStringGetUTF8(locale ? CFLocaleGetIdentifier(locale) : CFSTR(""));
    const std::string language = id.substr(0, id.find_first_of("_-@"));
    return language != "tr" && language != "az" && language != "lt";
}

bool IsASCIIBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// Upper or lower case. ASCII is mapped here; a stretch holding anything else
// goes to the locale's mapping from the blank before it to the blank after
// it, so that the rules that look at neighbouring letters (a final sigma, an
// i before an accent) see what they would see in the whole text.
std::u16string MappedUpperOrLower(std::u16string_view text, Mapping mapping) {
    auto locale = Adopt(CFLocaleCopyCurrent());
    if (!MapsASCIIPlainly(locale.Get()))
        return MappedByLocale(text, mapping, locale.Get());
    const char16_t from = mapping == Mapping::upper ? u'a' : u'A';
    const char16_t shift = mapping == Mapping::upper ? char16_t(u'a' - u'A') : char16_t(u'A' - u'a');
    std::u16string out(text.size(), u'\0');
    size_t written = 0, at = 0;
    while (at < text.size()) {
        // A run of ASCII in one tight loop.
        size_t run = at;
        while (run < text.size() && text[run] < 0x80)
            ++run;
        const char16_t* source = text.data() + at;
        char16_t* target = out.data() + written;
        for (size_t i = 0, count = run - at; i < count; ++i) {
            const char16_t c = source[i];
            target[i] = char16_t(c - from) < 26 ? char16_t(c - shift) : c;
        }
        written += run - at;
        at = run;
        if (at == text.size())
            break;
        // Back to the last blank written, forward to the next blank.
        size_t start = at;
        while (start > 0 && !IsASCIIBlank(text[start - 1]))
            --start;
        size_t end = at;
        while (end < text.size() && !IsASCIIBlank(text[end]))
            ++end;
        written -= at - start;
        const std::u16string mapped = MappedByLocale(text.substr(start, end - start), mapping, locale.Get());
        if (written + mapped.size() + (text.size() - end) > out.size())
            out.resize(written + mapped.size() + (text.size() - end));
        std::copy(mapped.begin(), mapped.end(), out.begin() + long(written));
        written += mapped.size();
        at = end;
    }
    out.resize(written);
    return out;
}

std::u16string Mapped(std::u16string_view text, Mapping mapping) {
    if (mapping != Mapping::capitalize)
        return MappedUpperOrLower(text, mapping);
    auto locale = Adopt(CFLocaleCopyCurrent());
    return MappedByLocale(text, mapping, locale.Get());
}

// The units of the character at index (a surrogate pair counts two).
size_t CharacterLength(std::u16string_view text, size_t index) {
    const bool pair = index + 1 < text.size() && text[index] >= 0xD800 && text[index] <= 0xDBFF &&
                      text[index + 1] >= 0xDC00 && text[index + 1] <= 0xDFFF;
    return pair ? 2 : 1;
}

bool IsApostrophe(char16_t c) { return c == u'\'' || c == u'\u2019'; }

// A word: a run of word characters, an apostrophe between two of them
// included ("don't" is one word).
size_t WordEnd(std::u16string_view text, size_t start) {
    size_t end = start;
    while (end < text.size()) {
        if (IsWordCharacter(text[end]))
            ++end;
        else if (IsApostrophe(text[end]) && end + 1 < text.size() && IsWordCharacter(text[end + 1]))
            end += 2;
        else
            break;
    }
    return end;
}

std::u16string CapitalizeWords(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        if (!IsWordCharacter(text[at])) {
            out.push_back(text[at++]);
            continue;
        }
        const size_t end = WordEnd(text, at);
        out += Mapped(text.substr(at, end - at), Mapping::capitalize);
        at = end;
    }
    return out;
}

// In each line the first word character upper case, the rest of the line
// lower case; what comes before that character stays as it is.
std::u16string CapitalizeLines(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (const TextLine& line : SplitTextLines(text)) {
        const std::u16string_view units = text.substr(line.start, line.length);
        size_t first = 0;
        while (first < units.size() && !IsWordCharacter(units[first]))
            ++first;
        if (first == units.size()) {
            out += units;
        } else {
            out += units.substr(0, first);
            const size_t length = CharacterLength(units, first);
            out += Mapped(units.substr(first, length), Mapping::upper);
            out += Mapped(units.substr(first + length), Mapping::lower);
        }
        if (line.hasLineFeed)
            out.push_back(u'\n');
    }
    return out;
}

bool IsSentenceTerminator(char16_t c) { return c == u'!' || c == u'?' || c == u':' || c == u'.'; }

// All lower case, then in each run that a terminator ends the first
// character that is neither white space nor a terminator upper case.
std::u16string CapitalizeSentences(std::u16string_view text) {
    std::u16string out = Mapped(text, Mapping::lower);
    CFCharacterSetRef blanks = CFCharacterSetGetPredefined(kCFCharacterSetWhitespaceAndNewline);
    size_t from = 0;
    while (from < out.size()) {
        size_t stop = from;
        while (stop < out.size() && !IsSentenceTerminator(out[stop]))
            ++stop;
        if (stop == out.size())
            break;
        size_t letter = from;
        while (letter < stop && (CFCharacterSetIsCharacterMember(blanks, out[letter]) || IsSentenceTerminator(out[letter])))
            ++letter;
        if (letter < stop) {
            const size_t length = CharacterLength(out, letter);
            const std::u16string upper = Mapped(std::u16string_view(out).substr(letter, length), Mapping::upper);
            out.replace(letter, length, upper);
            stop += upper.size() - length;
        }
        from = stop + 1;
    }
    return out;
}

std::u16string ChangeCase(std::u16string_view text, OSType action) {
    switch (action) {
    case kCaseUpper: return Mapped(text, Mapping::upper);
    case kCaseLower: return Mapped(text, Mapping::lower);
    case kCaseCapitalizeWords: return CapitalizeWords(text);
    case kCaseCapitalizeSentences: return CapitalizeSentences(text);
    case kCaseCapitalizeLines: return CapitalizeLines(text);
    case kCaseOldSentences:
    case kCaseOldWords: RaiseOSErr(CODE_LOCATION, errAEEventNotHandled);
    default: RaiseOSErr(CODE_LOCATION, paramErr);
    }
}

}  // namespace

CFMutableStringRef CreateStringByChangingCase(const UniChar* chars, long length, OSType action, OSErr* err) {
    CFMutableStringRef result = nullptr;
    *err = RunTextCommand([&] {
        // The string takes the changed units over (no copy).
        result = new NSMutableString(
            ChangeCase(std::u16string_view(reinterpret_cast<const char16_t*>(chars), size_t(length)), action));
    });
    return result;
}

OSErr HandleChangeCaseEvent(const AppleEvent& event, AppleEvent& reply, CAEText* target) {
    return RunTextCommand([&] {
        const bool replyWanted = TextCommandReplyWanted(event);
        const TextCommandText text = TextCommandText::Read(event, target, TextCommandText::StringLineBreaks::kept);
        const OSType action = CAERecord::Over(event).GetEnum(keyCaseAction, typeNull, kAEFlagQuiet);
        const std::u16string result = ChangeCase(text.Characters(), action);
        text.Answer(reply, replyWanted, CFSTR("Change Case"), result, true);
    });
}
