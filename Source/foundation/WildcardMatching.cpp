/*
 * Wildcard matching by one template walk, Match, which serves both UTF-16 units and single bytes
 * and reads the pattern one token at a time through TokenAt and TokenMatches. The CFString and HFS
 * name entry points first bring their arguments into NUL-terminated form, cutting them to 255
 * units where a copy is needed, and then call the UniChar function. The NSString helper and the
 * set functions all go through CFStringMatchesWildcard, so they share its cut and its answer of
 * false for null. Nothing here keeps state between calls.
 */
#include "foundation/WildcardMatching.h"

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFSet.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// Equals the capacity of HFSUniStr255, so a whole name fits; NameBuffer adds one unit for the
// terminator.
constexpr CFIndex kMaxMatchedUnits = 255;

enum class TokenKind { end, star, anyOne, digit, literal };

// One step of the pattern. The length is what the walk adds to the pattern pointer after a match,
// so it must never reach beyond the terminating NUL.
struct Token {
    TokenKind kind;
    unsigned literal;  // for TokenKind::literal
    size_t length;     // pattern characters it takes
};

// Character traits of the two string forms.
unsigned CodePoint(UniChar c) { return c; }
// Goes through unsigned char because plain char may be signed: a byte of 0xE9 must become 233, not
// a huge value that fails every range test.
unsigned CodePoint(char c) { return static_cast<unsigned char>(c); }
unsigned DigitLimit(UniChar) { return 255; }
unsigned DigitLimit(char) { return 127; }

// The limit is tested first because isdigit is only defined for values that fit an unsigned char
// (and EOF); a larger UTF-16 unit must not reach it.
template <class Char> bool IsDigit(Char c) {
    unsigned value = CodePoint(c);
    return value <= DigitLimit(c) && isdigit(static_cast<int>(value));
}

// toupper for what the C library can take (0..255); anything above stays.
unsigned Upper(unsigned c) { return c <= 255 ? static_cast<unsigned>(toupper(static_cast<int>(c))) : c; }

// Reads pattern[1] only after a backslash, so it never looks past the NUL. For example "\*" gives
// the literal "*" with length 2, while "*" alone gives a star with length 1.
template <class Char> Token TokenAt(const Char* pattern) {
    switch (pattern[0]) {
    case 0:
        return {TokenKind::end, 0, 0};
    case '*':
        return {TokenKind::star, 0, 1};
    case '?':
        return {TokenKind::anyOne, 0, 1};
    case '#':
        return {TokenKind::digit, 0, 1};
    case '\\':
        // A backslash just before the NUL takes length 1; with 2 the walk would step over the
        // terminator.
        if (pattern[1] == 0)
            return {TokenKind::literal, '\\', 1};
        return {TokenKind::literal, CodePoint(pattern[1]), 2};
    default:
        return {TokenKind::literal, CodePoint(pattern[0]), 1};
    }
}

// The end and star kinds give false here, since Match deals with both before a character is
// compared.
template <class Char> bool TokenMatches(const Token& token, Char c, bool caseSensitive) {
    switch (token.kind) {
    case TokenKind::anyOne:
        return true;
    case TokenKind::digit:
        return IsDigit(c);
    case TokenKind::literal:
        return caseSensitive ? token.literal == CodePoint(c) : Upper(token.literal) == Upper(CodePoint(c));
    default:
        return false;
    }
}

// Every token but "*" takes exactly one character, so on a mismatch only the
// last star needs to take one more: the classic linear-backtracking walk,
// with the same answers as trying every split but never exponential time.
template <class Char> bool Match(const Char* pattern, const Char* text, bool caseSensitive) {
    if (!pattern || !text)
        return false;
    // These two pointers are the whole backtracking state. With pattern "a*bc" and text "abbc" the
    // star first takes nothing, "b" matches and "c" fails on the second "b"; the star then takes
    // one "b" and "bc" matches the rest.
    const Char* afterStar = nullptr;  // the pattern just after the last star
    const Char* starText = nullptr;   // where that star's run ends in the text
    for (;;) {
        Token token = TokenAt(pattern);
        if (token.kind == TokenKind::star) {
            // A run of stars means the same as one star, so it is skipped whole; a star at the
            // pattern's end accepts whatever text is left.
            while (*pattern == '*')
                ++pattern;
            if (*pattern == 0)
                return true;
            // A later star replaces the earlier one. The earlier one already has its shortest run,
            // and lengthening it could not allow anything the later star does not.
            afterStar = pattern;
            starText = text;
            continue;
        }
        // When the pattern is used up but text remains, control falls through to the retry below,
        // so "*b" still matches "bab".
        if (token.kind == TokenKind::end) {
            if (*text == 0)
                return true;
        } else if (*text != 0 && TokenMatches(token, *text, caseSensitive)) {
            pattern += token.length;
            ++text;
            continue;
        }
        // Without a star to lengthen, or with its run already at the end of the text, no other
        // split is left to try.
        if (!afterStar || *starText == 0)
            return false;
        text = ++starText;
        pattern = afterStar;
    }
}

// The first 255 units of the string, NUL-terminated.
struct NameBuffer {
    // Zero-filled and one unit longer than the most that is copied, so the text is terminated even
    // when all 255 units are used.
    UniChar units[kMaxMatchedUnits + 1] = {};
    explicit NameBuffer(CFStringRef string) {
        CFIndex count = std::min(CFStringGetLength(string), kMaxMatchedUnits);
        CFStringGetCharacters(string, CFRangeMake(0, count), units);
    }
    explicit NameBuffer(const HFSUniStr255& name) {
        // The length field is 16 bits wide and could claim more than the array holds, hence the
        // limit on the copy.
        std::copy_n(name.unicode, std::min<size_t>(name.length, kMaxMatchedUnits), units);
    }
};

// The length test comes first because it keeps the index inside the 255-unit array. A full name of
// 255 units has no room for a NUL and has to be copied.
bool TerminatedInPlace(const HFSUniStr255& name) {
    return name.length < kMaxMatchedUnits && name.unicode[name.length] == 0;
}

}  // namespace

bool MatchWildcardUniChars(const UniChar* pattern, const UniChar* text, bool caseSensitive) {
    return Match(pattern, text, caseSensitive);
}

bool MatchWildcardBytes(const char* pattern, const char* text, bool caseSensitive) {
    return Match(pattern, text, caseSensitive);
}

bool CFStringMatchesWildcard(CFStringRef pattern, CFStringRef text, bool caseSensitive) {
    if (!pattern || !text)
        return false;
    NameBuffer patternUnits(pattern), textUnits(text);
    return MatchWildcardUniChars(patternUnits.units, textUnits.units, caseSensitive);
}

bool CStringMatchesWildcard(const char* pattern, const char* text, bool caseSensitive) {
    return MatchWildcardBytes(pattern, text, caseSensitive);
}

bool PStringMatchesWildcard(const HFSUniStr255* pattern, const HFSUniStr255* text, bool caseSensitive) {
    if (!pattern || !text)
        return false;
    // Short names that already carry their NUL are matched where they are; if either lacks it,
    // both are copied.
    if (TerminatedInPlace(*pattern) && TerminatedInPlace(*text))
        return MatchWildcardUniChars(pattern->unicode, text->unicode, caseSensitive);
    NameBuffer patternUnits(*pattern), textUnits(*text);
    return MatchWildcardUniChars(patternUnits.units, textUnits.units, caseSensitive);
}

namespace NSStringTextUtils {

// The receiver is the text, so the arguments change places: the matcher takes the pattern first.
bool matchesNamePattern(const NSString* self, const NSString* pattern, bool caseSensitive) {
    return CFStringMatchesWildcard(pattern, self, caseSensitive);
}

NSString* stringWithInterposedWildcards(const NSString* self) {
    if (!self)
        return nullptr;
    NSString* name = self->stringByTrimmingCharactersInSet(NSCharacterSet::whitespaceAndNewlineCharacterSet());
    // Starting with a star lets the name match anywhere in the text and also keeps back() below
    // valid when nothing is left after trimming.
    std::u16string pattern = u"*";
    for (UniChar c : name->view()) {
        // Match would stop at a NUL anyway, so the rest of the name is dropped here.
        if (c == 0)
            break;
        pattern += c;
        if (c != '.')
            pattern += u'*';
    }
    // The loop puts no star after a dot, so a name ending in one gets it here: "foo." becomes
    // "*f*o*o*.*".
    if (pattern.back() == '.')
        pattern += u'*';
    return NSStringWithU16(std::move(pattern));
}

}  // namespace NSStringTextUtils

namespace {

// Calls visit for the string members until it returns false; a null set visits nothing, so callers
// answer false or an empty array.
template <class Visit> void ForEachString(const NSSet* set, Visit visit) {
    if (!set)
        return;
    for (id member : *set) {
        if (NSString* string = NSDynamicCast<NSString>(member)) {
            if (!visit(string))
                return;
        }
    }
}

}  // namespace

namespace ZendrelWildcardMatching {

bool containsMatchForWildcardPattern(const NSSet* self, const NSString* pattern, bool caseSensitive) {
    bool found = false;
    ForEachString(self, [&](NSString* element) {
        // Overwritten for each element, which is sound because the walk stops at the first true.
        found = CFStringMatchesWildcard(pattern, element, caseSensitive);
        return !found;
    });
    return found;
}

NSArray* matchesForWildcardPattern(const NSSet* self, const NSString* pattern, bool caseSensitive) {
    NSMutableArray* matches = NSMutableArray::array();
    ForEachString(self, [&](NSString* element) {
        if (CFStringMatchesWildcard(pattern, element, caseSensitive))
            matches->addObject(element);
        return true;
    });
    return NSArray::arrayWithArray(matches);
}

bool containsMatchForString(const NSSet* self, const NSString* string, bool caseSensitive) {
    bool found = false;
    ForEachString(self, [&](NSString* element) {
        // Here the element is the pattern and the argument is the text, the reverse of
        // containsMatchForWildcardPattern.
        found = CFStringMatchesWildcard(element, string, caseSensitive);
        return !found;
    });
    return found;
}

NSArray* matchesForString(const NSSet* self, const NSString* string, bool caseSensitive) {
    NSMutableArray* matches = NSMutableArray::array();
    ForEachString(self, [&](NSString* element) {
        if (CFStringMatchesWildcard(element, string, caseSensitive))
            matches->addObject(element);
        return true;
    });
    return NSArray::arrayWithArray(matches);
}

}  // namespace ZendrelWildcardMatching
