/*
 * Keeps the state shared by the run calculators and the helpers that work on it. StStdMessage sets
 * the block and callbacks for one message, and RunSender looks the callbacks up at each send, so a
 * send outside a message counts as refused. StStopCharacters fills the shared stop table for as
 * long as it lives.
 */
#include "languages/builtin/StdScanState.h"

#include <cctype>
#include <cwctype>

StdScanState& CurrentScanState() {
    static StdScanState state;
    return state;
}

StStdMessage::StStdMessage(XQLMParamBlock* block, const XQLMCallbackBlock* callbacks) {
    CurrentScanState().block = block;
    CurrentScanState().callbacks = callbacks;
}

// Leaves rememberedRun and rememberedRecord alone, since message 6 reads what message 4 stored.
StStdMessage::~StStdMessage() {
    CurrentScanState().block = nullptr;
    CurrentScanState().callbacks = nullptr;
    CurrentScanState().embedded = false;
}

// Needs no length check: offsets past the end read as NUL, which differs from every character of s
// before its terminator.
bool ScanText::HasASCII(SInt32 offset, const char* s, bool ignoreCase) const {
    for (; *s; ++s, ++offset) {
        UniChar c = (*this)[offset];
        UniChar want = UniChar(UInt8(*s));
        if (ignoreCase && c < 128)
            c = UniChar(std::tolower(c)), want = UniChar(std::tolower(want));
        if (c != want)
            return false;
    }
    return true;
}

bool RunSender::Send(NSString* kind, SInt32 start, SInt32 end, bool keepGoing) {
    if (fRefused)
        return false;
    // An empty run counts as sent, so callers need not test for one.
    if (end <= start)
        return true;
    const XQLMCallbackBlock* callbacks = CurrentScanState().callbacks;
    if (!callbacks || !callbacks->addRun(fLanguage, kind, start, end - start, keepGoing))
        fRefused = true;
    return !fRefused;
}

bool RunSender::SendMarker(OSType language, NSString* kind, SInt32 at) {
    if (fRefused)
        return false;
    const XQLMCallbackBlock* callbacks = CurrentScanState().callbacks;
    if (!callbacks || !callbacks->addRun(language, kind, at, 0, false))
        fRefused = true;
    return !fRefused;
}

// The state is a function-local static, so it exists when this initializer runs, whatever the
// order of static initialization.
const UInt8* const StStopCharacters::fTable = CurrentScanState().stopCharacters;

StStopCharacters::StStopCharacters(const char* characters, bool digits) {
    UInt8* table = CurrentScanState().stopCharacters;
    for (const char* c = characters; *c; ++c)
        table[UInt8(*c)] = 1;
    if (digits)
        for (char c = '0'; c <= '9'; ++c)
            table[UInt8(c)] = 1;
    table['\n'] = 1;
}

// Clears the whole table, not just its own marks, so two of these must not be alive at once.
StStopCharacters::~StStopCharacters() {
    UInt8* table = CurrentScanState().stopCharacters;
    for (int i = 0; i < 256; ++i)
        table[i] = 0;
}

bool IsScanSpace(UniChar c) { return c < 128 ? (c == ' ' || (c >= 9 && c <= 13)) : std::iswspace(wint_t(c)) != 0; }
bool IsScanLetter(UniChar c) {
    return c < 128 ? ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') : std::iswalpha(wint_t(c)) != 0;
}
bool IsScanDigit(UniChar c) { return c >= '0' && c <= '9'; }
bool IsScanAlnum(UniChar c) { return IsScanDigit(c) || IsScanLetter(c); }
bool IsScanPunct(UniChar c) { return c < 128 ? std::ispunct(c) != 0 : std::iswpunct(wint_t(c)) != 0; }
bool IsScanHexDigit(UniChar c) { return IsScanDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }
bool IsIdentifierChar(UniChar c) { return c == '_' || IsScanAlnum(c); }
