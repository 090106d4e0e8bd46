#pragma once
// XQLMTextUtils: the base of a plug-in's language text utilities. It keeps
// three character sets (inline white space, word breaks, line ends) and
// skips, matches and lexes numbers over an XQLMTextIterator that walks the
// gapped text of a parameter block. A language derives its own class and
// supplies its word and string rules through the pure virtual operations;
// the derived constructor calls initBreaks once the object is complete.
//
// Offsets are UTF-16 units with the gap not counted. Operations without
// "ByIndex" move the iterator; "ByIndex" operations take an index counted
// from the iterator's position, leave the iterator and answer the new index
// through the reference. A character read outside the text is 0, which is a
// line end, so every loop stops there. Nothing fails: the sets are owned and
// released with the object; the block, callbacks and iterator are the
// caller's and must outlive it.

#include "CoreFoundation/CFCharacterSet.h"
#include "languages/XQLMTextIterator.h"
#include "foundation/ObjectRef.h"

#include <bitset>

// The kind of number a number lexer found.
enum XQLMTUNumberType : SInt32 {
    kNotANumber = 0,
    kDecimalNumber = 1,
    kOctalNumber = 2,
    kBinaryNumber = 3,
    kHexNumber = 4,
    kFloatNumber = 5,     // with a decimal point
    kExponentNumber = 6,  // with an exponent
};

// The platform's character classes: the standard table below 128, the
// Unicode properties above.
namespace xqlmchars {
bool IsSpace(UniChar c);
bool IsAlnum(UniChar c);
bool IsAlpha(UniChar c);
bool IsDigit(UniChar c);
inline bool IsLineBreak(UniChar c) { return c == '\n' || c == '\r'; }
}  // namespace xqlmchars

// Copies the units from start to end (both inclusive) into buffer, without
// the white space at either end and with every inner run of white space as
// one space; start and end move in past the white space dropped. Answers the
// units written (at most capacity), or -1 when end < start. With a read
// limit, no unit past start + readLimit - 1 is read.
SInt32 XQLMCopyCollapsedRange(const XQLMTextIterator& text, SInt32& start, SInt32& end, UniChar* buffer,
                              long capacity, long readLimit = -1);

class XQLMTextUtils {
public:
    XQLMTextUtils(const XQLMParamBlock& block, const XQLMCallbackBlock& callbacks, XQLMTextIterator& iterator);
    virtual ~XQLMTextUtils() = default;
    XQLMTextUtils(const XQLMTextUtils&) = delete;
    XQLMTextUtils& operator=(const XQLMTextUtils&) = delete;

    // --- The language's rules ------------------------------------------------
    virtual bool skipWord() = 0;
    virtual bool skipWordByIndex(SInt32& index) = 0;
    virtual bool matchWord(const char* word) = 0;
    virtual bool imatchWord(const char* word) = 0;
    virtual bool skipDelimitedStringByIndex(SInt32& index) = 0;
    // The collapsed copy of a range for the function list
    // (XQLMCopyCollapsedRange); a language may bound it further.
    virtual SInt32 copyCollapsedRangeToBuffer(SInt32& start, SInt32& end, UniChar* buffer, long capacity) {
        return XQLMCopyCollapsedRange(fIterator, start, end, buffer, capacity);
    }
    // New strings (+1, the caller's) of at most capacity units: the prefix,
    // then the collapsed copy of the range; null when end < start or the
    // capacity is not positive.
    CFStringRef createCFStringFromOffsets(SInt32& start, SInt32& end, long capacity) {
        return createCFStringFromOffsetsWithPrefix(start, end, capacity, "");
    }
    CFStringRef createCFStringFromOffsetsWithPrefix(SInt32& start, SInt32& end, long capacity, const char* prefix);
    virtual void initBreaks() = 0;

    // --- Character sets -----------------------------------------------------
    static void addCharsToSet(const char* chars, CFMutableCharacterSetRef set);
    static void removeCharsFromSet(const char* chars, CFMutableCharacterSetRef set);
    static void addCharToSet(UniChar ch, CFMutableCharacterSetRef set);
    static void removeCharFromSet(UniChar ch, CFMutableCharacterSetRef set);
    void addBreakChar(UniChar ch);
    void addBreakChars(const char* chars);
    void clearBreakChar(UniChar ch);
    void clearBreakChars(const char* chars);
    // Membership is read from a table kept beside each set (the scanners ask
    // for every character); the member operations keep both in step. After
    // changing a set through the static operations, call syncCharacterTables.
    bool isBreakChar(UniChar ch) const { return fBreakTable[ch]; }
    bool isInlineWhiteChar(UniChar ch) const { return fInlineWhiteTable[ch]; }
    bool isEOLChar(UniChar ch) const { return fEOLTable[ch]; }
    void syncCharacterTables();
    void initEOLChars();
    void initWhitespace();

    // --- Moving operations ---------------------------------------------------
    bool skipWhitespace();
    bool skipInlineWhitespace(SInt32& count, XQLMTextIterator& iterator);
    bool skipInlineWhitespace() {
        SInt32 count = 0;
        return skipInlineWhitespace(count, fIterator);
    }
    bool skipInlineWhitespace(SInt32& count) { return skipInlineWhitespace(count, fIterator); }
    bool skipInlineWhitespace(XQLMTextIterator& iterator) {
        SInt32 count = 0;
        return skipInlineWhitespace(count, iterator);
    }
    bool skipPreviousInlineWhitespace();
    bool skipToEOL(XQLMTextIterator& iterator);
    bool skipLine(XQLMTextIterator& iterator);

    // --- Index operations ----------------------------------------------------
    bool skipInlineWhitespaceByIndex(XQLMTextIterator& iterator, SInt32& index);
    void skipPreviousInlineWhitespaceByIndex(XQLMTextIterator& iterator, SInt32& index);
    bool skipLineByIndex(XQLMTextIterator& iterator, SInt32& index);
    bool skipLineWithMaxIndexByIndex(SInt32& index, SInt32 max);
    bool skipToCharByIndex(UniChar ch, SInt32& index, bool escapes);
    bool skipToCharSameLineByIndex(UniChar ch, SInt32& index);
    bool skipGroupByIndexCountingLines(XQLMTextIterator& iterator, SInt32& index, UniChar stop, SInt32& lines);
    bool skipDelimitedStringByIndex(SInt32& index, bool multiLine, bool escapes, bool escapedLineEnds);

    // --- Absolute offsets ----------------------------------------------------
    SInt32 findLineEndBeforeIndex(SInt32 index) const;
    SInt32 findLineEndAfterIndex(SInt32 index) const;
    SInt32 countLinesInRange(SInt32 start, SInt32 end, SInt32 max) const;
    SInt32 rightTrimByIndex(SInt32 start, SInt32 end) const;

    // --- Matching (the iterator stays) ---------------------------------------
    bool matchChars(const char* s) const { return MatchChars(s, false); }
    bool imatchChars(const char* s) const { return MatchChars(s, true); }

    // --- Number lexers (the iterator moves) ----------------------------------
    virtual bool skipNumber(XQLMTUNumberType& type);
    bool skipFloat(XQLMTUNumberType& type);
    bool skipHex(XQLMTUNumberType& type) { return SkipPrefixedDigits(type, 'x', kHexNumber); }
    virtual bool skipOctal(XQLMTUNumberType& type);
    bool skipBinary(XQLMTUNumberType& type) { return SkipPrefixedDigits(type, 'b', kBinaryNumber); }

protected:
    SInt32 TextLength() const { return fIterator.End(); }
    // Whether the iterator stands inside the text on a character other than 0.
    bool OnTextCharacter() const { return fIterator.InBounds() && fIterator.CurrentChar() != 0; }

    const XQLMParamBlock& fBlock;
    const XQLMCallbackBlock& fCallbacks;
    XQLMTextIterator& fIterator;
    ObjectRef<CFMutableCharacterSetRef> inlineWhiteChars;
    ObjectRef<CFMutableCharacterSetRef> breakChars;
    ObjectRef<CFMutableCharacterSetRef> eolChars;

private:
    using CharacterTable = std::bitset<65536>;
    CharacterTable fInlineWhiteTable, fBreakTable, fEOLTable;
    bool MatchChars(const char* s, bool fold) const;
    bool SkipPrefixedDigits(XQLMTUNumberType& type, char prefix, XQLMTUNumberType kind);
    void SkipDigits(bool (*isDigit)(UniChar));
};

// Whether the first line is "#!/..." naming the interpreter as a word (the
// next character white space or the end of the text) within its first 1024
// characters. A null name gives false.
bool TextHasShebangForInterpreter(const XQLMParamBlock& block, const char* name);
