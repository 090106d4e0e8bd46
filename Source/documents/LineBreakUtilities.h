#pragma once
// Line breaks between the internal form (LF only) and the styles files use,
// and the backward text searches. The forward searches and the conversions to
// the internal form live in foundation/DocumentTextServices.h.

#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFString.h"
#include "foundation/DocumentTextServices.h"

#include <string>
#include <string_view>
#include <vector>

// The text with every LF replaced by the style's break (CR, LF, CRLF, U+2028).
std::u16string TextWithLineBreakStyle(std::u16string_view text, int style);

// The form one line break had in a file; ofStyle marks a break that has none
// of its own (one an edit made) and is written in the document's style.
enum class LineBreakForm : UInt8 { cr, lf, crlf, lineSeparator, paragraphSeparator, ofStyle };
// The form of the break at the start of units (CR, CRLF, LF, U+2028, U+2029)
// and the units it takes; 0 units when none starts there.
size_t LineBreakFormAt(std::u16string_view units, LineBreakForm* form);
// The text with its n-th LF written in forms[firstForm + n]; the LFs past the
// list and those of the form ofStyle in the style's break.
std::u16string TextWithLineBreakForms(std::u16string_view text, const std::vector<LineBreakForm>& forms, int style,
                                      size_t firstForm = 0);

// The LF text with the style's breaks as a new CFData of UTF-16 units (host
// order); *outLength is the number of units. Null with paramErr for a missing text
// or a style outside 0-3, memFullErr without memory.
CFDataRef ConvertLineBreaksToData(const UniChar* text, UInt32 length, int style, UInt32* outLength, OSStatus* err);
CFDataRef EncodeTextWithLineBreaks(const UniChar* text, UInt32 length, int style, UInt32* outLength, OSStatus* err);

// Every LF in place becomes the style's break (LF: unchanged); paramErr for a null
// string or an unknown style.
OSStatus CFStringConvertLineBreaksFromInternalForm(CFMutableStringRef text, int style);

// The category of NSString on line breaks (results autoreleased).
namespace NSStringLineBreaks {
// Every CR, CRLF, U+2028 and U+2029 as LF.
NSString* stringByConvertingLineBreaksToInternalForm(NSString* self);
NSString* stringByConvertingInternalFormToLineBreaks(NSString* self, int style);
}  // namespace NSStringLineBreaks

// Bytes in one line-break style (0 CR, 1 LF, 2 CRLF): the data's style is that
// of its first break (LF without one); a copy is converted only when the
// styles differ. Null with paramErr for missing data or another style, memFullErr.
CFDataRef CreateDataWithLineBreakStyle(CFDataRef data, int style, OSErr* err);

// The start of the last occurrence that ends at or before endIndex; -1 when
// there is none (also for an empty pattern).
long SearchTextBackwardForUniChars(const UniChar* text, long endIndex, const UniChar* pattern, long patternLength,
                                   bool caseSensitive);
SInt32 SearchTextBackwardForCFString(const UniChar* text, SInt32 from, CFStringRef pattern, CFOptionFlags flags);
