#pragma once
// Text services of the documents layer that the foundation and the scripting
// layer call: precomposed names, line-break conversion, and plain searches.

#include "CoreFoundation/CFString.h"

// The string category of the documents layer.
namespace NSStringDocumentAdditions {
// The characters (not copied) as a new string in canonical precomposed form (autoreleased).
NSString* stringByPrecomposingUnicodeCharacters(const UniChar* characters, unsigned length);
}  // namespace NSStringDocumentAdditions

// Line-break styles.
enum : int {
    kLineBreakStyleCR = 0,
    kLineBreakStyleLF = 1,
    kLineBreakStyleCRLF = 2,
    kLineBreakStyleUnicode = 3,
};

// Rewrites every line break (CR, CRLF, LF, U+2028, and U+2029 unless kept)
// in place as LF and answers the new count. The style of the first break goes
// to outLineBreakStyle (left alone when there is none); outHadLineBreak tells
// whether there was one.
UInt32 ConvertLineBreaksToInternalForm(UniChar* text, UInt32 count, bool keepParagraphSeparators,
                                       int* outLineBreakStyle, bool* outHadLineBreak);

// Finds the first line break and replaces, in place, every break of that kind
// by LF: lone CRs, CRLFs, or U+2028 (and U+2029 with alsoParagraphSeparators).
// A first break that is LF, or none, changes nothing. paramErr for a null string.
OSStatus CFStringConvertLineBreaksToInternalForm(CFMutableStringRef text, bool alsoParagraphSeparators,
                                                 int* outStyle, bool* outHadLineBreak);

// The index of the first occurrence at or after startIndex, or -1 (also for an
// empty pattern or one longer than what remains).
long SearchTextForUniChars(const UniChar* text, long textLength, long startIndex, const UniChar* pattern,
                           long patternLength, bool caseSensitive);
SInt32 SearchTextForCFString(const UniChar* text, SInt32 length, SInt32 start, CFStringRef pattern,
                             bool caseSensitive);
// The same over Mac OS Roman bytes; without case sensitivity both sides are
// folded through the byte case-folding table.
long SearchTextForBytes(const unsigned char* text, long textLength, long startIndex, const unsigned char* pattern,
                        long patternLength, bool caseSensitive);
// The table: each Mac OS Roman byte's lower-case byte.
const UInt8* MacRomanCaseFoldingTable();
