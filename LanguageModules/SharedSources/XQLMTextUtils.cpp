#include "SharedSources/XQLMTextUtils.h"

#include <unicode/uchar.h>

#include <cctype>
#include <cstring>
#include <vector>

namespace xqlmchars {
bool IsSpace(UniChar c) { return c < 128 ? std::isspace(c) != 0 : u_isUWhiteSpace(c) != 0; }
bool IsAlnum(UniChar c) { return c < 128 ? std::isalnum(c) != 0 : u_isalnum(c) != 0; }
bool IsAlpha(UniChar c) { return c < 128 ? std::isalpha(c) != 0 : u_isalpha(c) != 0; }
bool IsDigit(UniChar c) { return c < 128 ? std::isdigit(c) != 0 : u_isdigit(c) != 0; }
}  // namespace xqlmchars

using namespace xqlmchars;

namespace {

bool IsDecimalDigit(UniChar c) { return c < 256 && c >= '0' && c <= '9'; }
bool IsOctalDigit(UniChar c) { return c >= '0' && c <= '7'; }
bool IsHexDigit(UniChar c) { return c < 256 && std::isxdigit(c) != 0; }
bool IsBinaryDigit(UniChar c) { return c == '0' || c == '1'; }

UniChar LowerASCII(UniChar c) { return c >= 'A' && c <= 'Z' ? UniChar(c + 32) : c; }

UniChar CloserOf(UniChar opener) {
    switch (opener) {
    case '(':
        return ')';
    case '[':
        return ']';
    case '{':
        return '}';
    default:
        return opener;
    }
}

}  // namespace

XQLMTextUtils::XQLMTextUtils(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks,
                             XQLMTextIterator& iterator)
    : fBlock(block),
      fCallbacks(callbacks),
      fIterator(iterator),
      inlineWhiteChars(Adopt(CFCharacterSetCreateMutable(nullptr))),
      breakChars(Adopt(CFCharacterSetCreateMutable(nullptr))),
      eolChars(Adopt(CFCharacterSetCreateMutable(nullptr))) {
    initEOLChars();
    initWhitespace();
}

// --- Character sets ---------------------------------------------------------

void XQLMTextUtils::addCharsToSet(const char* chars, CFMutableCharacterSetRef set) {
    for (const char* c = chars; *c; ++c)
        addCharToSet(UInt8(*c), set);
}
void XQLMTextUtils::removeCharsFromSet(const char* chars, CFMutableCharacterSetRef set) {
    for (const char* c = chars; *c; ++c)
        removeCharFromSet(UInt8(*c), set);
}
void XQLMTextUtils::addCharToSet(UniChar ch, CFMutableCharacterSetRef set) {
    CFCharacterSetAddCharactersInRange(set, CFRangeMake(ch, 1));
}
void XQLMTextUtils::removeCharFromSet(UniChar ch, CFMutableCharacterSetRef set) {
    CFCharacterSetRemoveCharactersInRange(set, CFRangeMake(ch, 1));
}

void XQLMTextUtils::initEOLChars() {
    for (UniChar ch : {UniChar('\r'), UniChar('\n'), UniChar(0x0085), UniChar(0)}) {
        addCharToSet(ch, eolChars.Get());
        fEOLTable.set(ch);
    }
}
void XQLMTextUtils::initWhitespace() {
    for (UniChar ch : {UniChar(' '), UniChar('\t'), UniChar(0x0C), UniChar(0x0B)}) {
        addCharToSet(ch, inlineWhiteChars.Get());
        fInlineWhiteTable.set(ch);
    }
}

void XQLMTextUtils::addBreakChar(UniChar ch) {
    addCharToSet(ch, breakChars.Get());
    fBreakTable.set(ch);
}
void XQLMTextUtils::addBreakChars(const char* chars) {
    for (const char* c = chars; *c; ++c)
        addBreakChar(UInt8(*c));
}
void XQLMTextUtils::clearBreakChar(UniChar ch) {
    removeCharFromSet(ch, breakChars.Get());
    fBreakTable.reset(ch);
}
void XQLMTextUtils::clearBreakChars(const char* chars) {
    for (const char* c = chars; *c; ++c)
        clearBreakChar(UInt8(*c));
}

void XQLMTextUtils::syncCharacterTables() {
    for (UInt32 unit = 0; unit < 65536; ++unit) {
        fInlineWhiteTable[unit] = CFCharacterSetIsCharacterMember(inlineWhiteChars.Get(), UniChar(unit));
        fBreakTable[unit] = CFCharacterSetIsCharacterMember(breakChars.Get(), UniChar(unit));
        fEOLTable[unit] = CFCharacterSetIsCharacterMember(eolChars.Get(), UniChar(unit));
    }
}

// --- Moving operations ------------------------------------------------------

bool XQLMTextUtils::skipWhitespace() {
    if (!fIterator.InBounds())
        return false;
    while (fIterator.InBounds() && IsSpace(fIterator.CurrentChar()))
        fIterator.Advance();
    return fIterator.InBounds();
}

bool XQLMTextUtils::skipInlineWhitespace(SInt32& count, XQLMTextIterator& iterator) {
    count = 0;
    for (;;) {
        const UniChar c = iterator.CurrentChar();
        if (iterator.InBounds() && isInlineWhiteChar(c)) {
            iterator.Advance();
            count += 1;
        } else if (c == '\\' && isInlineWhiteChar(iterator.CharAt(1)) && iterator.CharAt(1) != 0) {
            iterator.SetOffset(iterator.Offset() + 2);
            count += 2;
        } else {
            return iterator.InBounds();
        }
    }
}

bool XQLMTextUtils::skipPreviousInlineWhitespace() {
    const SInt32 began = fIterator.Offset();
    while (fIterator.Offset() >= 0) {
        const UniChar c = fIterator.CurrentChar();
        const bool escapedWhite = c == '\\' && fIterator.Offset() < began && isInlineWhiteChar(fIterator.CharAt(1));
        if (!isInlineWhiteChar(c) && !escapedWhite)
            return false;
        fIterator.Retreat();
    }
    return true;
}

bool XQLMTextUtils::skipToEOL(XQLMTextIterator& iterator) {
    while (iterator.InBounds() && !isEOLChar(iterator.CurrentChar()))
        iterator.Advance();
    return iterator.InBounds();
}

bool XQLMTextUtils::skipLine(XQLMTextIterator& iterator) {
    if (!skipToEOL(iterator))
        return false;
    iterator.Advance();
    return iterator.InBounds();
}

// --- Index operations -------------------------------------------------------

bool XQLMTextUtils::skipInlineWhitespaceByIndex(XQLMTextIterator& iterator, SInt32& index) {
    const SInt32 end = iterator.End() - iterator.Offset();
    while (index < end) {
        const UniChar c = iterator.CharAt(index);
        if (isInlineWhiteChar(c) && c != 0)
            index += 1;
        else if (c == '\\' && index + 1 < end && isInlineWhiteChar(iterator.CharAt(index + 1)))
            index += 2;
        else
            return true;
    }
    return false;
}

void XQLMTextUtils::skipPreviousInlineWhitespaceByIndex(XQLMTextIterator& iterator, SInt32& index) {
    if (index < 1)
        return;
    SInt32 i = index - 1;
    auto white = [&](SInt32 at) {
        const UniChar c = iterator.CharAt(at);
        return (isInlineWhiteChar(c) && c != 0) || (c == '\\' && isInlineWhiteChar(iterator.CharAt(at + 1)));
    };
    while (i > 0 && white(i))
        --i;
    index = i;
}

bool XQLMTextUtils::skipLineByIndex(XQLMTextIterator& iterator, SInt32& index) {
    const SInt32 end = iterator.End() - iterator.Offset();
    while (index < end && !isEOLChar(iterator.CharAt(index)))
        ++index;
    if (index < end)
        ++index;
    return index < end;
}

bool XQLMTextUtils::skipLineWithMaxIndexByIndex(SInt32& index, SInt32 max) {
    SInt32 limit = TextLength() - fIterator.Offset();
    if (max < limit)
        limit = max;
    while (index < limit) {
        if (IsLineBreak(fIterator.CharAt(index)))
            return true;
        ++index;
    }
    index = limit;
    return false;
}

bool XQLMTextUtils::skipToCharByIndex(UniChar ch, SInt32& index, bool escapes) {
    const SInt32 end = TextLength() - fIterator.Offset();
    while (index < end) {
        const UniChar c = fIterator.CharAt(index);
        if (c == ch)
            return true;
        index += escapes && c == '\\' && index + 1 < end ? 2 : 1;
    }
    index = end;
    return false;
}

bool XQLMTextUtils::skipToCharSameLineByIndex(UniChar ch, SInt32& index) {
    const SInt32 end = TextLength() - fIterator.Offset();
    while (index < end) {
        const UniChar c = fIterator.CharAt(index);
        if (c == ch)
            return true;
        if (IsLineBreak(c))
            return false;
        index += c == '\\' && index + 1 < end && !IsLineBreak(fIterator.CharAt(index + 1)) ? 2 : 1;
    }
    index = end;
    return false;
}

bool XQLMTextUtils::skipGroupByIndexCountingLines(XQLMTextIterator& iterator, SInt32& index, UniChar stop,
                                                  SInt32& lines) {
    // The closers of the groups open so far, innermost last: nested groups
    // are walked with this stack, not by recursion, so any depth of
    // brackets is one loop.
    const SInt32 end = iterator.End() - iterator.Offset();
    std::vector<UniChar> closers{CloserOf(iterator.CharAt(index))};
    ++index;
    while (index < end) {
        const UniChar c = iterator.CharAt(index);
        if (c == closers.back() || c == stop) {
            if (closers.size() == 1)
                break;
            closers.pop_back();
        } else if (c == '(' || c == '[' || c == '{') {
            closers.push_back(CloserOf(c));
        } else if (c == '\\') {
            ++index;
            if (IsLineBreak(iterator.CharAt(index)))
                lines += 1;
        } else if (IsLineBreak(c)) {
            lines += 1;
        }
        ++index;
    }
    return index < end && iterator.CharAt(index) != 0;
}

bool XQLMTextUtils::skipDelimitedStringByIndex(SInt32& index, bool multiLine, bool escapes, bool escapedLineEnds) {
    const SInt32 end = TextLength() - fIterator.Offset();
    if (index >= end - 1)
        return false;
    const UniChar delimiter = fIterator.CharAt(index);
    ++index;
    while (index < end) {
        const UniChar c = fIterator.CharAt(index);
        if (c == delimiter || (!multiLine && isEOLChar(c))) {
            ++index;
            break;
        }
        if (escapes && c == '\\') {
            if (!escapedLineEnds && isEOLChar(fIterator.CharAt(index + 1))) {
                ++index;
                break;
            }
            index += 2;
            continue;
        }
        ++index;
    }
    if (index > end)
        index = end;
    return index < end;
}

// --- Absolute offsets -------------------------------------------------------

SInt32 XQLMTextUtils::findLineEndBeforeIndex(SInt32 index) const {
    if (index < 0)
        return index;
    for (SInt32 i = index < TextLength() ? index : TextLength() - 1; i >= 0; --i)
        if (IsLineBreak(fIterator.UnitAtOffset(i)))
            return i;
    return -1;
}

SInt32 XQLMTextUtils::findLineEndAfterIndex(SInt32 index) const {
    if (index >= TextLength())
        return index;
    for (SInt32 i = index < 0 ? 0 : index; i < TextLength(); ++i)
        if (IsLineBreak(fIterator.UnitAtOffset(i)))
            return i;
    return TextLength();
}

SInt32 XQLMTextUtils::countLinesInRange(SInt32 start, SInt32 end, SInt32 max) const {
    SInt32 lines = 0;
    for (SInt32 i = start; i < end && lines < max; ++i)
        if (IsLineBreak(fIterator.UnitAtOffset(i)))
            ++lines;
    return lines;
}

SInt32 XQLMTextUtils::rightTrimByIndex(SInt32 start, SInt32 end) const {
    SInt32 result = end;
    for (SInt32 i = end; i > start; --i) {
        const UniChar c = fIterator.UnitAtOffset(i);
        if (isEOLChar(c))
            result = i - 1;
        else if (!isInlineWhiteChar(c))
            break;
    }
    return result;
}

// --- Matching ---------------------------------------------------------------

bool XQLMTextUtils::MatchChars(const char* s, bool fold) const {
    for (SInt32 i = 0; s[i]; ++i) {
        if (fIterator.Offset() + i >= TextLength())
            return false;
        UniChar text = fIterator.CharAt(i);
        UniChar byte = UInt8(s[i]);
        if (IsLineBreak(text) && IsLineBreak(byte))
            continue;
        if (fold) {
            text = LowerASCII(text);
            byte = LowerASCII(byte);
        }
        if (text != byte)
            return false;
    }
    return true;
}

// --- Number lexers ----------------------------------------------------------

void XQLMTextUtils::SkipDigits(bool (*isDigit)(UniChar)) {
    while (fIterator.InBounds() && isDigit(fIterator.CurrentChar()))
        fIterator.Advance();
}

bool XQLMTextUtils::skipNumber(XQLMTUNumberType& type) {
    if (fIterator.CurrentChar() == '0') {
        switch (fIterator.CharAt(1)) {
        case 'x':
        case 'X':
            skipHex(type);
            return fIterator.InBounds();
        case 'b':
        case 'B':
            skipBinary(type);
            return fIterator.InBounds();
        case 'e':
        case 'E':
            skipFloat(type);
            return fIterator.InBounds();
        default:
            skipOctal(type);
            return fIterator.InBounds();
        }
    }
    skipFloat(type);
    return fIterator.InBounds();
}

bool XQLMTextUtils::skipFloat(XQLMTUNumberType& type) {
    type = kDecimalNumber;
    SkipDigits(IsDecimalDigit);
    if (fIterator.CurrentChar() == '.') {
        fIterator.Advance();
        type = kFloatNumber;
        SkipDigits(IsDecimalDigit);
    }
    const UniChar e = fIterator.CurrentChar();
    if (e == 'e' || e == 'E') {
        const SInt32 exponentAt = fIterator.Offset();
        fIterator.Advance();
        if (fIterator.CurrentChar() == '-' || fIterator.CurrentChar() == '+')
            fIterator.Advance();
        if (!IsDecimalDigit(fIterator.CurrentChar())) {
            fIterator.SetOffset(exponentAt);
            return true;
        }
        type = kExponentNumber;
        SkipDigits(IsDecimalDigit);
    }
    return OnTextCharacter();
}

bool XQLMTextUtils::skipOctal(XQLMTUNumberType& type) {
    if (fIterator.CurrentChar() != '0')
        return true;
    const SInt32 began = fIterator.Offset();
    SkipDigits(IsOctalDigit);
    const UniChar c = fIterator.CurrentChar();
    if (c == '.' || c == '8' || c == '9' || c == 'e' || c == 'E') {
        fIterator.Retreat();
        return skipFloat(type);
    }
    type = fIterator.Offset() - began == 1 ? kDecimalNumber : kOctalNumber;
    return OnTextCharacter();
}

bool XQLMTextUtils::SkipPrefixedDigits(XQLMTUNumberType& type, char prefix, XQLMTUNumberType kind) {
    type = kind;
    if (fIterator.CurrentChar() != '0' || LowerASCII(fIterator.CharAt(1)) != UniChar(prefix))
        return OnTextCharacter();
    const SInt32 began = fIterator.Offset();
    fIterator.SetOffset(began + 2);
    const SInt32 digitsAt = fIterator.Offset();
    SkipDigits(kind == kHexNumber ? IsHexDigit : IsBinaryDigit);
    if (fIterator.Offset() == digitsAt)
        fIterator.SetOffset(began);
    return OnTextCharacter();
}

// --- The shebang test -------------------------------------------------------

SInt32 XQLMCopyCollapsedRange(const XQLMTextIterator& text, SInt32& start, SInt32& end, UniChar* buffer,
                              long capacity, long readLimit) {
    if (end < start)
        return -1;
    while (start <= end && IsSpace(text.UnitAtOffset(start)))
        ++start;
    while (end >= start && IsSpace(text.UnitAtOffset(end)))
        --end;
    const SInt32 last = readLimit >= 0 && start + readLimit - 1 < end ? SInt32(start + readLimit - 1) : end;
    SInt32 written = 0;
    bool pendingSpace = false;
    for (SInt32 i = start; i <= last && written < capacity; ++i) {
        const UniChar c = text.UnitAtOffset(i);
        if (IsSpace(c)) {
            pendingSpace = true;
            continue;
        }
        if (pendingSpace && written < capacity - 1)
            buffer[written++] = ' ';
        pendingSpace = false;
        buffer[written++] = c;
    }
    return written;
}

CFStringRef XQLMTextUtils::createCFStringFromOffsetsWithPrefix(SInt32& start, SInt32& end, long capacity,
                                                               const char* prefix) {
    if (end < start || capacity <= 0)
        return nullptr;
    std::vector<UniChar> buffer(static_cast<size_t>(capacity));
    long used = 0;
    for (const char* p = prefix; p && *p && used < capacity; ++p)
        buffer[size_t(used++)] = UInt8(*p);
    const SInt32 copied = copyCollapsedRangeToBuffer(start, end, buffer.data() + used, capacity - used);
    return CFStringCreateWithCharacters(nullptr, buffer.data(), used + (copied > 0 ? copied : 0));
}

bool TextHasShebangForInterpreter(const XQLMParamBlock& block, const char* name) {
    if (!name)
        return false;
    XQLMTextIterator text(block);
    if (text.Compare("#!/", 3) != 0 || text.End() < 3)
        return false;
    const size_t length = std::strlen(name);
    for (SInt32 at = 3; at < text.End() && at <= 1024; ++at) {
        text.SetOffset(at);
        if (IsLineBreak(text.CurrentChar()))
            return false;
        if (text.Compare(name, length) != 0)
            continue;
        const SInt32 after = at + SInt32(length);
        if (after > text.End())
            return false;
        return after == text.End() || IsSpace(text.UnitAtOffset(after));
    }
    return false;
}
