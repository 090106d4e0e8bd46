/*
 * Splits JSON text into tokens on demand: each nextToken call skips white space, chooses a reader
 * by the first unit and returns the token just pushed into the history. The readers find where a
 * token ends, and Push records it and moves the position there, so a test that fails before Push
 * leaves the position untouched for the next reader. Words that are neither numbers nor literals
 * end up in readIdentifier. Line breaks are added up in passing, both between tokens and inside
 * strings.
 */
#include "JavaScript/JSONTokenizer.h"

#include "JavaScript/JSCharacters.h"

#include <cstring>

using namespace jschars;

namespace {

bool EndsIdentifier(UniChar c) {
    switch (c) {
    case ' ': case '\t': case '\r': case '\n': case '"': case ',': case ':': case '[': case ']': case '{': case '}':
        return true;
    default:
        return IsControl(c);
    }
}

bool MayFollowNumber(UniChar c) {
    switch (c) {
    case ' ': case '\t': case '\r': case '\n': case ',': case ':': case ']': case '}':
        return true;
    default:
        return false;
    }
}

}  // namespace

JSONTokenizer::JSONTokenizer(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks)
    : JSONTokenizer(block, callbacks, 0, SInt32(block.textLength)) {}

// The text is opened from 0 even when reading starts later, so token offsets are offsets into the
// whole text. A negative start or end counts as 0.
JSONTokenizer::JSONTokenizer(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks, SInt32 start,
                             SInt32 end)
    : fText(block, 0, end < 0 ? 0 : end),
      fCallbacks(callbacks),
      fEnd(fText.End()),
      fPosition(start < 0 ? 0 : start) {
    fHistory.Push(JSToken(kJSTokenBOF, fPosition, 0));
}

void JSONTokenizer::Push(JSTokenType type, SInt32 start, SInt32 end) {
    fHistory.Push(JSToken(type, start, end - start));
    fPosition = end;
}

const JSToken& JSONTokenizer::nextToken() {
    for (;;) {
        while (fPosition < fEnd && IsWhite(Char(fPosition))) {
            if (IsLineBreak(Char(fPosition)))
                ++fLineBreaks;
            ++fPosition;
        }
        // A zero unit ends the text just as fEnd does. The position stays on it, so further calls
        // give the end token again.
        if (fPosition >= fEnd || Char(fPosition) == 0) {
            Push(kJSTokenEOF, fPosition < fEnd ? fPosition : fEnd, fPosition < fEnd ? fPosition : fEnd);
            return fHistory[1];
        }
        const UniChar c = Char(fPosition);
        switch (c) {
        case '"': readString(); return fHistory[1];
        case ',': Push(kJSTokenComma, fPosition, fPosition + 1); return fHistory[1];
        case ':': Push(kJSTokenColon, fPosition, fPosition + 1); return fHistory[1];
        case '[': Push(kJSTokenBracketOpen, fPosition, fPosition + 1); return fHistory[1];
        case ']': Push(kJSTokenBracketClose, fPosition, fPosition + 1); return fHistory[1];
        case '{': Push(kJSTokenBraceOpen, fPosition, fPosition + 1); return fHistory[1];
        case '}': Push(kJSTokenBraceClose, fPosition, fPosition + 1); return fHistory[1];
        default: break;
        }
        // A malformed number becomes one identifier rather than a number and a rest: "12ab" is a
        // single token of four units.
        if (c == '-' || IsASCIIDigit(c)) {
            SInt32 end = 0;
            if (isNumber(end))
                Push(kJSTokenNumber, fPosition, end);
            else
                readIdentifier();
            return fHistory[1];
        }
        if (c == 'f' || c == 't' || c == 'n') {
            const char* word = c == 'f' ? "false" : c == 't' ? "true" : "null";
            if (IsLiteral(word)) {
                Push(c == 'n' ? kJSTokenNull : kJSTokenBoolean, fPosition, fPosition + SInt32(std::strlen(word)));
                return fHistory[1];
            }
        }
        // Control characters left over after the white space loop are skipped without a token.
        // They also end an identifier, so one inside a word splits it in two.
        if (IsControl(c)) {
            ++fPosition;
            continue;
        }
        readIdentifier();
        return fHistory[1];
    }
}

void JSONTokenizer::readString() {
    const SInt32 start = fPosition;
    SInt32 at = fPosition + 1;
    SInt64 breaks = 0;
    while (at < fEnd) {
        const UniChar c = Char(at);
        // The escaped unit is skipped together with its backslash, so \" does not close the
        // string. A line break there has to be counted here, as the loop never sees it.
        if (c == '\\') {
            if (IsLineBreak(Char(at + 1)))
                ++breaks;
            at += 2;
            continue;
        }
        ++at;
        if (c == '"')
            break;
        if (IsLineBreak(c))
            ++breaks;
    }
    // A backslash as the last unit carries at one past the end. An unclosed string runs to the end
    // of the text.
    if (at > fEnd)
        at = fEnd;
    fLineBreaks += breaks;
    // The search for ":" uses its own offset and counts no line breaks, because nextToken passes
    // the same white space again. For "a" : 1 the key token covers only the three units of "a".
    SInt32 look = at;
    while (look < fEnd && IsWhite(Char(look)))
        ++look;
    Push(look < fEnd && Char(look) == ':' ? kJSTokenKey : kJSTokenString, start, at);
}

bool JSONTokenizer::isNumber(SInt32& end) const {
    SInt32 at = fPosition;
    if (Char(at) == '-')
        ++at;
    if (!IsASCIIDigit(Char(at)))
        return false;
    while (IsASCIIDigit(Char(at)))
        ++at;
    if (Char(at) == '.') {
        ++at;
        if (!IsASCIIDigit(Char(at)))
            return false;
        while (IsASCIIDigit(Char(at)))
            ++at;
    }
    if (Char(at) == 'e' || Char(at) == 'E') {
        ++at;
        if (Char(at) == '+' || Char(at) == '-')
            ++at;
        if (!IsASCIIDigit(Char(at)))
            return false;
        while (IsASCIIDigit(Char(at)))
            ++at;
    }
    // A number running into other text is refused as a whole. In 1[ the bracket may not follow a
    // number, so the 1 becomes an identifier that stops before the bracket.
    if (at < fEnd && !MayFollowNumber(Char(at)))
        return false;
    end = at;
    return true;
}

bool JSONTokenizer::IsLiteral(const char* word) const {
    const SInt32 length = SInt32(std::strlen(word));
    if (fPosition + length > fEnd)
        return false;
    for (SInt32 i = 0; i < length; ++i)
        if (Char(fPosition + i) != UInt8(word[i]))
            return false;
    // The unit after the word is checked so that "nullable" is read as one identifier and not as
    // null with a rest.
    return fPosition + length >= fEnd || !IsWordChar(Char(fPosition + length));
}

void JSONTokenizer::readIdentifier() {
    // The first unit is taken untested, so every identifier has at least one unit and the
    // tokenizer always moves on.
    SInt32 at = fPosition + 1;
    while (at < fEnd && !EndsIdentifier(Char(at)))
        ++at;
    Push(kJSTokenIdentifier, fPosition, at);
}
