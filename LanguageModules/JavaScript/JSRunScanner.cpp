/*
 * Splits a stretch of script into runs for the host with two offsets: fPosition is the character
 * being looked at, fPending the start of code not yet reported. When a string, comment, regular
 * expression or number is recognised, the code between the two goes out first and the literal
 * second, so runs arrive in text order without gaps. Once addRun answers false, emit() drops
 * whatever follows and the loop in scan() ends.
 */
#include "JavaScript/JSRunScanner.h"

#include "JavaScript/JSCharacters.h"
#include "JavaScript/JSRunKinds.h"

using namespace jschars;
using namespace runkinds;

JSRunScanner::JSRunScanner(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks)
    : fCallbacks(callbacks),
      fText(block),
      fRunLanguage(block.data.calculateRuns.runLanguage),
      fEnd(fText.End()),
      fPosition(block.data.calculateRuns.start),
      fPending(block.data.calculateRuns.start) {}

void JSRunScanner::emit(NSString* kind, SInt32 start, SInt32 end) {
    // Two literals side by side leave fPending equal to fPosition, so the code run between them is
    // empty and dropped here. A refusal of the pending code also holds back the literal that
    // follows it.
    if (end <= start || !fContinue)
        return;
    fContinue = fCallbacks.addRun(fRunLanguage, kind, start, end - start, false);
}

void JSRunScanner::emitPendingCode() {
    emit(kCode, fPending, fPosition);
    fPending = fPosition;
}

OSErr JSRunScanner::scan() {
    if (fPosition < 0 || fPosition >= fEnd || At(fPosition) == 0)
        return noErr;
    while (fContinue && fPosition < fEnd) {
        const UniChar c = At(fPosition);
        if (c == 0)
            break;
        if (c == '"' || c == '\'')
            scanString(c);
        else if (c == '/' && At(fPosition + 1) == '*')
            scanBlockComment();
        else if (c == '/' && At(fPosition + 1) == '/')
            scanLineComment();
        else if (c == '/')
            scanSlash();
        else if (IsASCIIDigit(c)) {
            scanDigit();
            continue;  // it leaves fPosition after what it read
        }
        ++fPosition;
    }
    if (fContinue) {
        if (fPosition > fEnd)
            fPosition = fEnd;
        emitPendingCode();
    }
    return noErr;
}

void JSRunScanner::scanString(UniChar quote) {
    emitPendingCode();
    const SInt32 start = fPosition;
    SInt32 at = fPosition + 1;
    if (At(at) != quote) {
        while (at < fEnd) {
            const UniChar c = At(at);
            if (c == 0) {
                at = at - 1;  // the text ends here: nothing more belongs to the string
                break;
            }
            if (c == '\\') {
                // The escaped character is passed unread, so \" does not close the string. The
                // step may go beyond fEnd, hence the clamp after the loop.
                at += 2;
                continue;
            }
            if (c == quote || IsLineBreak(c))
                break;
            ++at;
        }
        if (at >= fEnd)
            at = fEnd - 1;
    }
    emit(quote == '"' ? kDoubleString : kSingleString, start, at + 1);
    fPosition = at;
    fPending = at + 1;
}

void JSRunScanner::scanBlockComment() {
    emitPendingCode();
    const SInt32 start = fPosition;
    SInt32 at = fPosition + 2;
    while (at < fEnd && !(At(at) == '*' && At(at + 1) == '/'))
        ++at;
    at = at < fEnd ? at + 1 : fEnd - 1;
    emit(kBlockComment, start, at + 1);
    fPosition = at;
    fPending = at + 1;
}

void JSRunScanner::scanLineComment() {
    emitPendingCode();
    const SInt32 start = fPosition;
    SInt32 at = fPosition + 2;
    while (at < fEnd && !IsLineBreak(At(at)))
        ++at;
    if (at >= fEnd)
        at = fEnd - 1;
    emit(kLineComment, start, at + 1);
    fPosition = at;
    fPending = at + 1;
}

bool JSRunScanner::RegExpMayFollow() const {
    // The look back may go before the offset the pass started at, since the character that decides
    // can lie there.
    SInt32 at = fPosition - 1;
    while (at >= 0 && IsWhite(At(at)))
        --at;
    if (at < 0)
        return false;
    switch (At(at)) {
    case '!': case '&': case '(': case ',': case '.': case ':': case ';': case '=': case '?': case '{': case '[':
        return true;
    default:
        return false;
    }
}

void JSRunScanner::scanSlash() {
    if (!RegExpMayFollow())
        return;
    SInt32 at = fPosition + 1;
    for (; at < fEnd; ++at) {
        const UniChar c = At(at);
        if (c == '\\') {
            ++at;
            continue;
        }
        if (c == '/' || IsLineBreak(c) || c == 0)
            break;
    }
    // Nothing has been reported or moved up to here, so a slash without a partner on its line
    // stays code and scan() steps over it alone.
    if (at >= fEnd || At(at) != '/')
        return;
    emitPendingCode();
    emit(kJsXQLMRegExp, fPosition, at + 1);
    fPosition = at;
    fPending = at + 1;
}

SInt32 JSRunScanner::WordEnd(SInt32 from) const {
    while (from < fEnd && (At(from) == '_' || IsAlnum(At(from))))
        ++from;
    return from;
}

SInt32 JSRunScanner::NumberEnd(SInt32 from) const {
    SInt32 at = from;
    if (At(at) == '0' && (At(at + 1) == 'x' || At(at + 1) == 'X') && IsHexDigit(At(at + 2))) {
        at += 2;
        while (IsHexDigit(At(at)))
            ++at;
        return at;
    }
    if (At(at) == '0') {
        ++at;
        while (At(at) >= '0' && At(at) <= '7')
            ++at;
        // "017" ends here as octal, while "089" and "0.5" go back to the first digit and are read
        // as decimals.
        if (At(at) != '8' && At(at) != '9' && At(at) != '.')
            return at;
        at = from;  // read as a decimal number after all
    }
    while (IsASCIIDigit(At(at)))
        ++at;
    if (At(at) == '.') {
        ++at;
        while (IsASCIIDigit(At(at)))
            ++at;
    }
    if (At(at) == 'e' || At(at) == 'E') {
        SInt32 exponent = at + 1;
        if (At(exponent) == '+' || At(exponent) == '-')
            ++exponent;
        // The exponent counts only with a digit in it. In "1e+" the number ends before the "e",
        // and scanDigit() then leaves "1e" in the code.
        if (IsASCIIDigit(At(exponent))) {
            while (IsASCIIDigit(At(exponent)))
                ++exponent;
            at = exponent;
        }
    }
    return at;
}

void JSRunScanner::scanDigit() {
    const UniChar before = At(fPosition - 1);
    // A digit inside a name, as in "a1", is no number; the rest of the word is skipped and stays
    // pending code.
    if (fPosition > 0 && (before == '_' || IsAlpha(before))) {
        fPosition = WordEnd(fPosition);
        return;
    }
    const SInt32 end = NumberEnd(fPosition);
    const UniChar after = At(end);
    // In "12px" the number ends at 2 but a letter follows, so fPosition moves to 4 and no number
    // run is made.
    if (end < fEnd && (after == '_' || IsAlpha(after))) {
        fPosition = WordEnd(end);
        return;
    }
    emitPendingCode();
    emit(kNumber, fPosition, end);
    fPosition = end;
    fPending = end;
}
