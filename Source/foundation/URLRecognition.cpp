/*
 * Finds web addresses and e-mail addresses in running text. The finders work on NUL-terminated
 * UTF-16 and answer a pointer into the caller's text plus a length, or null when nothing is found.
 * Each looks for a telling mark (a colon, a "w", an "@"), tests the characters around it, and on
 * failure goes on from a later position. The scheme and web host finders share FindURLEnd for the
 * far end and TrimmedLength for closing punctuation. Accepted schemes are remembered in one
 * process-wide set guarded by a lock.
 */
#include "foundation/URLRecognition.h"

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFCharacterSet.h"
#include "CoreFoundation/CFSet.h"
#include "CoreServices/URLSchemeHandlers.h"
#include "foundation/ObjectRef.h"

#include <cctype>
#include <cstring>
#include <mutex>

namespace {

// --- Character classes -------------------------------------------------------
// ASCII as the C library classes it; beyond it by the Unicode tables.

bool IsLetter(UniChar c) {
    // The C classification functions are defined only for unsigned char values and EOF, so larger
    // units must not reach them.
    if (c < 128)
        return std::isalpha(c) != 0;
    return CFCharacterSetIsCharacterMember(CFCharacterSetGetPredefined(kCFCharacterSetLetter), c);
}

bool IsDigit(UniChar c) {
    if (c < 128)
        return std::isdigit(c) != 0;
    return CFCharacterSetIsCharacterMember(CFCharacterSetGetPredefined(kCFCharacterSetDecimalDigit), c);
}

bool IsSpace(UniChar c) {
    if (c < 128)
        return std::isspace(c) != 0;
    return CFCharacterSetIsCharacterMember(CFCharacterSetGetPredefined(kCFCharacterSetWhitespaceAndNewline), c);
}

bool IsLetterOrDigit(UniChar c) { return IsLetter(c) || IsDigit(c); }

bool IsAnyOf(UniChar c, const char* characters) {
    // strchr also finds the terminating NUL, so a zero unit is refused first; otherwise scans
    // using this test would run past the end of the text.
    return c != 0 && c < 128 && std::strchr(characters, static_cast<char>(c)) != nullptr;
}

bool IsSchemeCharacter(UniChar c) { return IsLetterOrDigit(c) || IsAnyOf(c, "+-."); }

// "%" is missing here because FindURLEnd handles it with its two digits. Quotes and angle brackets
// are missing too, so they end a URL.
bool IsURLCharacter(UniChar c) {
    return IsLetterOrDigit(c) || IsAnyOf(c, "$-_.+") || IsAnyOf(c, "!*(),") || IsAnyOf(c, ";/?:@&=") ||
           IsAnyOf(c, "#{}|\\^~[]");
}

bool IsDelimiterOnly(UniChar c) { return IsAnyOf(c, ";/?:@&="); }

bool IsLocalPartCharacter(UniChar c) { return IsLetterOrDigit(c) || IsAnyOf(c, ".-_+"); }

bool IsDomainCharacter(UniChar c) { return IsLetterOrDigit(c) || IsAnyOf(c, "-._"); }

// The enclosing test looks at the low 8 bits only, and a zero byte counts.
bool IsEnclosingByte(UniChar c) {
    const unsigned char low = static_cast<unsigned char>(c & 0xFF);
    return low == 0 || std::strchr("([<'\"", low) != nullptr;
}

bool IsHexDigit(UniChar c) { return c < 128 && std::isxdigit(c) != 0; }

bool IsLineBreak(UniChar c) { return c == '\r' || c == '\n'; }

UniChar Lower(UniChar c) { return c < 128 ? static_cast<UniChar>(std::tolower(c)) : c; }

// --- Known schemes -----------------------------------------------------------

std::once_flag gSchemesOnce;
// Guards the contents of the set, while the once flag covers its creation. It is not recursive, so
// a function that takes it must not be called with it held.
std::mutex gSchemesLock;
CFMutableSetRef gKnownSchemes = nullptr;

// The caller must hold gSchemesLock while it uses the result, because AddKnownScheme may change
// the set from another thread.
CFMutableSetRef KnownSchemes() {
    std::call_once(gSchemesOnce, [] {
        // These callbacks compare strings by CFEqual, so case matters: "HTTP" does not match the
        // entry "http" and is judged by the further tests in AcceptsScheme.
        gKnownSchemes = CFSetCreateMutable(nullptr, 0, &kCFTypeSetCallBacks);
        const CFStringRef names[] = {CFSTR("ftp"),   CFSTR("vnc"),    CFSTR("http"),   CFSTR("nntp"),
                                     CFSTR("news"),  CFSTR("wais"),   CFSTR("ldap"),   CFSTR("imap"),
                                     CFSTR("file"),  CFSTR("rdar"),   CFSTR("https"),  CFSTR("sftp"),
                                     CFSTR("mailto"), CFSTR("gopher"), CFSTR("telnet"), CFSTR("message"),
                                     CFSTR("prospero")};
        for (CFStringRef name : names)
            CFSetAddValue(gKnownSchemes, name);
    });
    return gKnownSchemes;
}

void AddKnownScheme(CFStringRef scheme) {
    std::lock_guard lock(gSchemesLock);
    CFSetAddValue(KnownSchemes(), scheme);
}

bool HasHandler(CFStringRef scheme) {
    auto handlers = Adopt(LSCopyAllHandlersForURLScheme(scheme));
    return handlers && CFArrayGetCount(handlers) > 0;
}

// Decides whether the characters before a colon name a scheme, trying the cheap tests before the
// system's handler list. Acceptance is remembered, refusal is not, so a refused word is looked up
// again each time it appears. The lock is free during that lookup; two threads adding the same
// scheme do no harm, since a set keeps one entry.
bool AcceptsScheme(const UniChar* start, const UniChar* colon) {
    const CFIndex length = colon - start;
    auto scheme = Adopt(CFStringCreateWithCharacters(nullptr, start, length));
    if (!scheme)
        return false;
    bool accepted = IsKnownURLScheme(scheme);
    // Any name starting with "x-" passes without a handler, provided something follows the hyphen:
    // "x-a" does, "x-" does not.
    if (!accepted && length >= 3 && (start[0] == 'x' || start[0] == 'X') && start[1] == '-') {
        accepted = true;
        AddKnownScheme(scheme);
    } else if (!accepted && HasHandler(scheme)) {
        accepted = true;
        AddKnownScheme(scheme);
    }
    return accepted;
}

const UniChar* FindUnit(const UniChar* p, UniChar unit) {
    for (; *p; ++p)
        if (*p == unit)
            return p;
    return nullptr;
}

// A final "," goes, and a final "." when a NUL or a space follows it.
int TrimmedLength(const UniChar* start, const UniChar* end, bool colonToo) {
    int length = static_cast<int>(end - start);
    // An empty range has no last character, and end[-1] would lie before its start.
    if (length <= 0)
        return length;
    const UniChar last = end[-1];
    if (last == ',' || (colonToo && last == ':') || (last == '.' && (*end == 0 || *end == ' ')))
        --length;
    return length;
}

}  // namespace

bool IsKnownURLScheme(CFStringRef scheme) {
    if (!scheme)
        return false;
    std::lock_guard lock(gSchemesLock);
    return CFSetContainsValue(KnownSchemes(), scheme);
}

// Answers the position just after the URL, at the latest the terminating NUL. An enclosed URL may
// run over a line break, and the break and indentation then lie inside the range.
const UniChar* FindURLEnd(const UniChar* start, bool enclosed) {
    int parentheses = 0, brackets = 0;
    // The line break passed over inside an enclosed URL, until another
    // accepted character allows the next one.
    const UniChar* passedBreak = nullptr;
    const UniChar* p = start;
    while (true) {
        const UniChar c = *p;
        if (c == 0)
            return p;
        if (c == '%') {
            // p[2] is read only when p[1] is a digit and therefore not the NUL. A "%" without two
            // digits still belongs to the URL but ends it.
            if (!IsHexDigit(p[1]) || !IsHexDigit(p[2]))
                return p + 1;
            p += 3;
            continue;
        }
        if (IsLineBreak(c)) {
            if (!enclosed)
                return p;
            if (passedBreak)
                return passedBreak;
            // Remembered so that a URL which does not continue ends here, without the skipped
            // white space.
            passedBreak = p;
            while (*p && IsSpace(*p))
                ++p;
            // Nothing of the URL on the next line: it ends at the break.
            if (!*p || (*p != '%' && !IsURLCharacter(*p)) || (*p == ')' && parentheses == 0) ||
                (*p == ']' && brackets == 0))
                return passedBreak;
            continue;
        }
        if (c == '(' || c == '[') {
            ++(c == '(' ? parentheses : brackets);
        } else if (c == ')' || c == ']') {
            int& count = c == ')' ? parentheses : brackets;
            if (count == 0)
                return p;
            --count;
        } else if (!IsURLCharacter(c)) {
            return p;
        }
        passedBreak = nullptr;
        ++p;
    }
}

const UniChar* FindSchemeURLInText(const UniChar* text, int* outLength) {
    if (!text)
        return nullptr;
    const UniChar* searchStart = text;
    while (true) {
        const UniChar* colon = FindUnit(searchStart, ':');
        if (!colon)
            return nullptr;
        const UniChar* schemeStart = colon;
        // Never steps back before searchStart, so text already passed over is not used again.
        while (schemeStart > searchStart && IsSchemeCharacter(schemeStart[-1]))
            --schemeStart;
        // The cheap tests come first, because AcceptsScheme may query the system and add to the
        // set. "12:30" is refused by its leading digit alone.
        if (schemeStart == colon || IsDigit(*schemeStart) || !AcceptsScheme(schemeStart, colon)) {
            searchStart = colon + 1;
            continue;
        }
        const bool enclosed = schemeStart > text && IsEnclosingByte(schemeStart[-1]);
        const UniChar* end = FindURLEnd(colon + 1, enclosed);
        bool onlyDelimiters = true;
        for (const UniChar* p = colon; p < end && onlyDelimiters; ++p)
            onlyDelimiters = IsDelimiterOnly(*p);
        if (end == colon + 1 || onlyDelimiters) {
            searchStart = end;
            continue;
        }
        const int length = TrimmedLength(schemeStart, end, false);
        if (length > colon - schemeStart) {
            if (outLength)
                *outLength = length;
            return schemeStart;
        }
        searchStart = end;
    }
}

// Finds addresses written without a scheme, starting with "www" or "web." in any case. The result
// starts at the "w", and no scheme is added.
const UniChar* FindWebHostInText(const UniChar* text, int* outLength) {
    if (!text)
        return nullptr;
    const UniChar* p = text;
    while (*p) {
        if (*p != 'w' && *p != 'W') {
            ++p;
            continue;
        }
        if (p > text) {
            const unsigned char before = static_cast<unsigned char>(p[-1] & 0xFF);
            if (std::isalnum(before) || before == '-' || before == '.') {
                ++p;
                continue;
            }
        }
        // Each comparison runs only if the one before it matched, so the look-ahead stops at the
        // NUL.
        const bool threeWs = Lower(p[1]) == 'w' && Lower(p[2]) == 'w';
        const bool web = Lower(p[1]) == 'e' && Lower(p[2]) == 'b' && p[3] == '.';
        if (!threeWs && !web) {
            ++p;
            continue;
        }
        const UniChar* end = FindURLEnd(p + 3, false);
        const long length = end - p;
        if (length > (p[3] == '.' ? 4 : 3)) {
            if (outLength)
                *outLength = TrimmedLength(p, end, true);
            return p;
        }
        p += 3;
    }
    return nullptr;
}

namespace {

// The end of an address literal "[n.n.n.n]" at open, or null with *resume
// set to where the search goes on.
const UniChar* AddressLiteralEnd(const UniChar* open, const UniChar** resume) {
    int dots = 0;
    const UniChar* p = open + 1;
    while (true) {
        if (IsAnyOf(*p, "0123456789")) {
            ++p;
        } else if (*p == '.') {
            // A fourth dot cannot belong to the literal. The search then resumes at that dot,
            // which lies behind the "@" and so keeps the caller moving forward.
            if (++dots > 3)
                break;
            ++p;
        } else if (*p == ']') {
            if (dots == 3)
                return p + 1;
            *resume = p + 1;
            return nullptr;
        } else {
            break;
        }
    }
    *resume = p;
    return nullptr;
}

}  // namespace

const UniChar* FindEmailAddressInText(const UniChar* text, int* outLength) {
    if (!text)
        return nullptr;
    const UniChar* searchStart = text;
    while (true) {
        const UniChar* at = FindUnit(searchStart, '@');
        if (!at)
            return nullptr;
        if (at == searchStart || !IsLetterOrDigit(at[-1])) {
            searchStart = at + 1;
            continue;
        }
        const UniChar* local = at;
        while (local > searchStart && IsLocalPartCharacter(local[-1]))
            --local;
        if (local > searchStart)  // stopped at another character: its punctuation goes
            while (local < at && IsAnyOf(*local, "-._"))
                ++local;
        if (local == at) {
            searchStart = at + 1;
            continue;
        }
        const UniChar* domain = at + 1;
        const UniChar* end = nullptr;
        if (*domain == '[') {
            const UniChar* resume = nullptr;
            end = AddressLiteralEnd(domain, &resume);
            if (!end) {
                searchStart = resume;
                continue;
            }
        } else if (IsLetterOrDigit(*domain)) {
            end = domain;
            while (IsDomainCharacter(*end))
                ++end;
            // Punctuation at the end belongs to the sentence. The first domain character is a
            // letter or digit, so at least that one remains.
            while (end > domain && !IsLetterOrDigit(end[-1]))
                --end;
        } else {
            searchStart = at + 1;
            continue;
        }
        if (outLength)
            *outLength = static_cast<int>(end - local);
        return local;
    }
}

// Orders candidates by where they start, with equal starts comparing as 0. Both must point into
// the same text, since pointers into different arrays have no defined order.
int CompareURLCandidates(const URLCandidate* a, const URLCandidate* b) {
    if (a->start < b->start)
        return -1;
    return a->start > b->start ? 1 : 0;
}
