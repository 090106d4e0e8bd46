/*
 * Converts text to and from backslash escapes and protects it for use in grep patterns, grep
 * replacements and shell words. Grep protection takes two passes: the first puts backslashes
 * before the special characters, the second runs CFStringCreateByEscaping to turn unprintable ones
 * into hex escapes. Four shared character sets steer this and the containment tests, and
 * InitTextUtilCharacterSets must build them first. Functions with Create in their names hand the
 * caller a reference to release; the wrappers at the end autorelease their results or answer an
 * existing string.
 */
#include "foundation/StringEscaping.h"

#include "foundation/NSCharacterSetAdditions.h"
#include "foundation/ObjectRef.h"

#include <new>
#include <string>

// Null until InitTextUtilCharacterSets has run and again after ReleaseTextUtilCharacterSets, so
// code that uses them has to allow for null.
ObjectRef<CFCharacterSetRef> GrepSearchCharacterSet;
ObjectRef<CFCharacterSetRef> GrepReplaceCharacterSet;
ObjectRef<CFCharacterSetRef> WildcardCharacterSet;
ObjectRef<CFCharacterSetRef> HexEscapeCharacterSet;

namespace {


// These lists lack the carriage return, line feed, tab and form feed that the matching grep sets
// hold, because CFStringCreateStringByEscapingSpecialGrepChars puts the character itself after the
// backslash, not a letter.
constexpr std::u16string_view kGrepSearchSpecials = u"\\[].?*+^${}()|";
constexpr std::u16string_view kGrepReplaceSpecials = u"\\&";
constexpr std::u16string_view kShellSpecials = u"\\ <>()[]{}&|'\"`*?$;!\t\n#~%=";

std::u16string_view View(CFStringRef string) { return string->view(); }

// Hands the reference of a Create function to the autorelease pool; null passes through, so a
// failed creation shows as nil.
NSString* Autoreleased(CFStringRef string) {
    return string ? const_cast<NSString*>(static_cast<const NSString*>(CFAutorelease(string))) : nullptr;
}

CFStringRef NewString(std::u16string units) { return new NSString(std::move(units)); }

int HexDigitValue(UniChar c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Two hexadecimal digits at `at`.
bool ReadTwoHexDigits(std::u16string_view text, size_t at, UniChar* value) {
    // Adding to the position, rather than subtracting from the size, keeps the test right for
    // texts shorter than two characters.
    if (at + 1 >= text.size())
        return false;
    int high = HexDigitValue(text[at]), low = HexDigitValue(text[at + 1]);
    if (high < 0 || low < 0)
        return false;
    *value = static_cast<UniChar>(high * 16 + low);
    return true;
}

// "{" one to four hexadecimal digits "}" at `at`; `length` counts all of it.
bool ReadBracedHexDigits(std::u16string_view text, size_t at, UniChar* value, size_t* length) {
    if (at >= text.size() || text[at] != '{')
        return false;
    unsigned result = 0;
    size_t digits = 0;
    // The limit of 4 allows a fifth round, which has to find the closing brace after four digits;
    // a fifth digit ends the loop with false. The value therefore stays within 16 bits. "{41}"
    // gives 0x41 and length 4, while "{1F600}" is refused.
    for (size_t i = at + 1; i < text.size() && digits <= 4; ++i, ++digits) {
        if (text[i] == '}') {
            if (digits == 0)
                return false;
            *value = static_cast<UniChar>(result);
            *length = digits + 2;
            return true;
        }
        int digit = HexDigitValue(text[i]);
        if (digit < 0)
            return false;
        result = result * 16 + static_cast<unsigned>(digit);
    }
    return false;
}

// The characters that one backslash escape at text[at] (a backslash with at
// least one character after it) stands for; answers how many it consumed,
// 1 when the backslash stays as it is.
size_t UnescapeOne(std::u16string_view text, size_t at, bool keepEscapedBackslash, std::u16string* out) {
    const UniChar next = text[at + 1];
    UniChar value = 0;
    size_t length = 0;
    switch (next) {
    case 't':
        *out += u'\t';
        return 2;
    // Both letters give a line feed, so a carriage return that CFStringCreateByEscaping wrote as
    // \r comes back as a line feed.
    case 'n':
    case 'r':
        *out += u'\n';
        return 2;
    case 'f':
        *out += u'\f';
        return 2;
    case 'x':
    case 'X':
        // "\x41" gives A and consumes 4. In "\x{41}" the brace is no digit, so the braced form is
        // tried next and consumes 2 + 4; a capital X has no braced form.
        if (ReadTwoHexDigits(text, at + 2, &value)) {
            *out += value;
            return 4;
        }
        if (next == 'x' && ReadBracedHexDigits(text, at + 2, &value, &length)) {
            *out += value;
            return 2 + length;
        }
        // A malformed escape is no error: the backslash is copied, and the caller goes on with the
        // letter after it as ordinary text.
        break;
    case '\\':
        if (!keepEscapedBackslash) {
            *out += u'\\';
            return 2;
        }
        if (ReadTwoHexDigits(text, at + 2, &value)) {
            *out += value;
            return 4;
        }
        break;
    default:
        break;
    }
    *out += u'\\';
    return 1;
}

void AppendHexEscape(UniChar c, std::u16string* out) {
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    *out += u"\\x{";
    // Characters below 256 get two digits and the rest four, the highest first: 0x85 becomes
    // \x{85} and 0x2028 becomes \x{2028}. ReadBracedHexDigits accepts both lengths.
    for (int shift = c < 256 ? 4 : 12; shift >= 0; shift -= 4)
        *out += kDigits[(c >> shift) & 0xF];
    *out += u'}';
}

// The letter of "\t" "\n" "\f" "\r" for those four characters, else 0.
UniChar ControlEscapeLetter(UniChar c) {
    // The letter is meant to follow a backslash. Using 0 for "none" lets callers test the result
    // directly, as no escape letter is 0.
    switch (c) {
    case '\t':
        return 't';
    case '\n':
        return 'n';
    case '\f':
        return 'f';
    case '\r':
        return 'r';
    default:
        return 0;
    }
}

bool IsShellSpecial(UniChar c) { return kShellSpecials.find(c) != std::u16string_view::npos; }

// Writes the shell-escaped form of one character.
void AppendShellEscaped(UniChar c, bool special, std::u16string* out) {
    // Tested before the special flag, so a line feed is quoted whatever the caller's set says
    // about it.
    if (c == '\n') {
        *out += u"'\n'";  // a backslash before a line feed would remove it
        return;
    }
    if (special)
        *out += u'\\';
    *out += c;
}

// The caller owns the set; the string it is made from is released on return.
CFCharacterSetRef MakeSetWithCharacters(std::u16string_view characters) {
    auto string = Adopt(CFStringCreateWithCharacters(kCFAllocatorDefault, characters.data(),
                                                     static_cast<CFIndex>(characters.size())));
    if (!string)
        return nullptr;
    return CFCharacterSetCreateWithCharactersInString(kCFAllocatorDefault, string);
}

CFCharacterSetRef MakeHexEscapeSet() {
    auto set = Adopt(CFCharacterSetCreateMutable(kCFAllocatorDefault));
    if (!set)
        return nullptr;
    for (CFCharacterSetPredefinedSet predefined : {kCFCharacterSetWhitespaceAndNewline, kCFCharacterSetControl,
                                                   kCFCharacterSetNewline, kCFCharacterSetIllegal})
        CFCharacterSetUnion(set, CFCharacterSetGetPredefined(predefined));
    // Adds 0x80 to 0x8F explicitly, whether or not the predefined sets hold them.
    CFCharacterSetAddCharactersInRange(set, CFRangeMake(0x80, 16));
    // The whitespace set brought the space in, so this has to follow the unions; otherwise
    // ordinary spaces would be written as \x{20}.
    CFCharacterSetRemoveCharactersInRange(set, CFRangeMake(' ', 1));
    return CFCharacterSetCreateCopy(kCFAllocatorDefault, set);
}

}  // namespace

// ---------------------------------------------------------------------------
// The sets.

OSStatus InitTextUtilCharacterSets() {
    // A set that exists is kept, so calling again is harmless, and after a failure a new call
    // builds just what is still lacking.
    if (!HexEscapeCharacterSet && !(HexEscapeCharacterSet = Adopt(MakeHexEscapeSet())))
        return coreFoundationUnknownErr;
    if (!GrepSearchCharacterSet &&
        !(GrepSearchCharacterSet = Adopt(MakeSetWithCharacters(u"\r\n\t\f\\[].?*+^${}()|"))))
        return coreFoundationUnknownErr;
    if (!GrepReplaceCharacterSet && !(GrepReplaceCharacterSet = Adopt(MakeSetWithCharacters(u"\r\n\t\f\\&"))))
        return coreFoundationUnknownErr;
    if (!WildcardCharacterSet && !(WildcardCharacterSet = Adopt(MakeSetWithCharacters(u"?#*"))))
        return coreFoundationUnknownErr;
    return noErr;
}

void ReleaseTextUtilCharacterSets() {
    for (ObjectRef<CFCharacterSetRef>* set :
         {&HexEscapeCharacterSet, &GrepSearchCharacterSet, &GrepReplaceCharacterSet, &WildcardCharacterSet})
        set->Reset();
}

// ---------------------------------------------------------------------------
// Backslash escapes.

CFStringRef CFStringCreateByUnescaping(CFAllocatorRef alloc, CFStringRef text, bool keepEscapedBackslash) {
    if (!text)
        return nullptr;
    const std::u16string_view in = View(text);
    try {
        std::u16string out;
        out.reserve(in.size());
        for (size_t i = 0; i < in.size();) {
            // A backslash at the very end has nothing to escape and is copied as it is. The test
            // also guarantees the next character that UnescapeOne reads without checking.
            if (in[i] == '\\' && i + 1 < in.size()) {
                // Scanning resumes behind the consumed escape, so what it produced is not read
                // again: with keepEscapedBackslash off, two backslashes and an n give one
                // backslash and an n, not a line feed.
                i += UnescapeOne(in, i, keepEscapedBackslash, &out);
            } else {
                out += in[i];
                ++i;
            }
        }
        return NewString(std::move(out));
    } catch (const std::bad_alloc&) {
        // When memory runs out the caller gets the text unchanged instead of null.
        return CFStringCreateCopy(alloc, text);
    }
}

CFStringRef CFStringCreateByEscaping(CFAllocatorRef alloc, CFStringRef text, bool keepBackslashes) {
    if (!text)
        return nullptr;
    const std::u16string_view in = View(text);
    try {
        std::u16string out;
        out.reserve(in.size());
        for (UniChar c : in) {
            // The order of the tests matters: tab and line feed are also in the hex set, and would
            // come out as \x{09} and \x{0A} if that were asked first.
            if (UniChar letter = ControlEscapeLetter(c)) {
                out += u'\\';
                out += letter;
            } else if (c == '\\') {
                // A text that already holds escapes needs its backslashes kept, or "\." would
                // become "\\." and mean a literal backslash followed by any character.
                out += keepBackslashes ? u"\\" : u"\\\\";
            } else if (HexEscapeCharacterSet && HexEscapeCharacterSet->characterIsMember(c)) {
                AppendHexEscape(c, &out);
            } else {
                out += c;
            }
        }
        return NewString(std::move(out));
    } catch (const std::bad_alloc&) {
        return CFStringCreateCopy(alloc, text);
    }
}

CFStringRef CFStringCreateByEscapingGrepCharacters(CFStringRef text, bool forSearchPattern, OSStatus* err) {
    OSStatus ignored;
    OSStatus& status = err ? *err : ignored;
    status = noErr;
    if (!text) {
        status = paramErr;
        return nullptr;
    }
    CFCharacterSetRef specials = forSearchPattern ? GrepSearchCharacterSet : GrepReplaceCharacterSet;
    // Before the sets are built this fails with an error rather than returning text that looks
    // protected but is not.
    if (!specials) {
        status = coreFoundationUnknownErr;
        return nullptr;
    }
    std::u16string protectedText;
    try {
        for (UniChar c : View(text)) {
            if (specials->characterIsMember(c)) {
                // Control characters take their letter, so a real tab becomes a backslash and t;
                // the others follow the backslash unchanged, as in "a.b" to "a\.b".
                UniChar letter = ControlEscapeLetter(c);
                protectedText += u'\\';
                protectedText += letter ? letter : c;
            } else {
                protectedText += c;
            }
        }
    } catch (const std::bad_alloc&) {
        status = coreFoundationUnknownErr;
        return nullptr;
    }
    auto intermediate = Adopt(NewString(std::move(protectedText)));
    // True keeps the backslashes just added from being doubled. This pass has to come second:
    // \x{85} holds a backslash and braces, which the search specials would escape again. "a.b"
    // followed by 0x85 ends as "a\.b\x{85}".
    CFStringRef result = CFStringCreateByEscaping(kCFAllocatorDefault, intermediate, true);
    if (!result)
        status = coreFoundationUnknownErr;
    return result;
}

// Reads the text in pairs after a backslash, so "a\.b" holds no unescaped dot, but two backslashes
// and a dot do. A backslash itself is not reported even when the set contains it, and a null set
// answers false.
bool CFStringContainsUnescapedMember(CFStringRef text, CFCharacterSetRef set) {
    if (!text || !set)
        return false;
    const std::u16string_view in = View(text);
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '\\')
            ++i;  // the backslash and the character it escapes
        else if (set->characterIsMember(in[i]))
            return true;
    }
    return false;
}

// Works from the constant lists, so it does not depend on InitTextUtilCharacterSets. Control
// characters are copied raw.
CFMutableStringRef CFStringCreateStringByEscapingSpecialGrepChars(CFAllocatorRef, CFStringRef string,
                                                                  bool forSearchPattern) {
    if (!string)
        return nullptr;
    const std::u16string_view specials = forSearchPattern ? kGrepSearchSpecials : kGrepReplaceSpecials;
    std::u16string out;
    out.reserve(static_cast<size_t>(string->length()));
    for (UniChar c : View(string)) {
        if (specials.find(c) != std::u16string_view::npos)
            out += u'\\';
        out += c;
    }
    return new NSMutableString(std::move(out));
}

// ---------------------------------------------------------------------------
// Shell words.

std::u16string_view ShellSpecialCharacterList() { return kShellSpecials; }

bool CFStringContainsShellSpecialChars(CFStringRef string) {
    if (!string)
        return false;
    for (UniChar c : View(string)) {
        if (IsShellSpecial(c))
            return true;
    }
    return false;
}

CFStringRef CFStringCreateStringByEscapingSpecialShellChars(CFAllocatorRef alloc, CFStringRef string) {
    if (!string)
        return nullptr;
    // Most of the work is spared for a plain word, yet the caller still receives a reference of
    // its own to release.
    if (!CFStringContainsShellSpecialChars(string))
        return CFStringCreateCopy(alloc, string);
    std::u16string out;
    for (UniChar c : View(string))
        AppendShellEscaped(c, IsShellSpecial(c), &out);
    return NewString(std::move(out));
}

CFStringRef CFStringCreateShellQuotedWord(CFAllocatorRef, CFStringRef string) {
    if (!string)
        return nullptr;
    // Nothing is special to the shell inside single quotes except the quote itself, which cannot
    // be escaped there. It closes the quotes, adds an escaped quote and opens them again: it's
    // becomes 'it'\''s'. An empty string gives '', which still counts as a word.
    std::u16string out = u"'";
    for (UniChar c : View(string)) {
        if (c == '\'')
            out += u"'\\''";
        else
            out += c;
    }
    out += u'\'';
    return NewString(std::move(out));
}

// ---------------------------------------------------------------------------
// The string category.

namespace NSStringTextUtils {

// Answers false for every text while the sets are not built, since the test treats a null set as
// having no members.
bool containsSpecialGrepCharacters(const NSString* self, bool forSearchPattern) {
    return CFStringContainsUnescapedMember(self, forSearchPattern ? GrepSearchCharacterSet : GrepReplaceCharacterSet);
}

bool containsWildcardCharacters(const NSString* self) {
    return CFStringContainsUnescapedMember(self, WildcardCharacterSet);
}

NSString* stringByReplacingBackslashEscapes(const NSString* self, bool keepEscapedBackslash) {
    return Autoreleased(CFStringCreateByUnescaping(kCFAllocatorDefault, self, keepEscapedBackslash));
}

NSString* stringByAddingBackslashEscapes(const NSString* self, bool keepBackslash) {
    return Autoreleased(CFStringCreateByEscaping(kCFAllocatorDefault, self, keepBackslash));
}

// The error code is dropped, so nil is the one sign of failure, be it a null text or sets not yet
// built.
NSString* stringByEscapingSpecialGrepCharacters(const NSString* self, bool forSearchPattern) {
    OSStatus err = noErr;
    return Autoreleased(CFStringCreateByEscapingGrepCharacters(self, forSearchPattern, &err));
}

NSString* stringByEscapingShellSpecialCharacters(const NSString* self) {
    if (!self)
        return nullptr;
    // The set comes from NSCharacterSetAdditions, not from the IsShellSpecial test that
    // CFStringCreateStringByEscapingSpecialShellChars uses.
    const NSCharacterSet* specials = NSCharacterSetAdditions::shellSpecialCharacters();
    std::u16string out;
    out.reserve(static_cast<size_t>(self->length()));
    for (UniChar c : View(self))
        AppendShellEscaped(c, specials->characterIsMember(c), &out);
    return NSStringWithU16(std::move(out));
}

NSString* stringByEscapingLikeWildcardCharacters(NSString* self) {
    if (!self)
        return nullptr;
    // Built once, on first use, and made immortal because the static pointer is shared by later
    // calls and is not released.
    static NSCharacterSet* likeWildcards = [] {
        NSCharacterSet* set = const_cast<NSCharacterSet*>(MakeSetWithCharacters(u"*?"));
        set->makeImmortal();
        return set;
    }();
    // Without a wildcard the receiver itself is returned, not a copy.
    if (self->rangeOfCharacterFromSet(likeWildcards).location == NSNotFound)
        return self;
    // Neither replacement adds a character the other looks for, so their order does not matter:
    // "a*b?" becomes "a\*b\?". Backslashes already in the text are left alone.
    return self->stringByReplacingOccurrencesOfString(NSSTR("*"), NSSTR("\\*"))
        ->stringByReplacingOccurrencesOfString(NSSTR("?"), NSSTR("\\?"));
}

NSString* stringByReplacingCharactersFromSet(NSString* self, const NSCharacterSet* set, const NSString* replacement) {
    if (!self || !set)
        return self;
    NSRange found = self->rangeOfCharacterFromSet(set);
    if (found.location == NSNotFound)
        return self;
    // A null replacement deletes the characters found.
    const NSString* with = replacement ? replacement : NSSTR("");
    NSMutableString* result = NSMutableString::stringWithString(self);
    // One pass from left to right: the same result as searching again from
    // the start, since the replacement holds no member, and it always ends.
    while (found.location != NSNotFound) {
        result->replaceCharactersInRange(found, with);
        // In "a/b/c" with "--" for the slash, the first hit at 1 gives "a--b/c"; the search
        // resumes at 3 over the 3 characters left. The length is read again each time because the
        // replacement can change it.
        const NSUInteger resume = found.location + static_cast<NSUInteger>(with->length());
        found = result->rangeOfCharacterFromSet(set, 0,
                                                NSMakeRange(resume, static_cast<NSUInteger>(result->length()) - resume));
    }
    return result;
}

}  // namespace NSStringTextUtils
