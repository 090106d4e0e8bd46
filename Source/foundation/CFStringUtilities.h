#pragma once
// Free functions over CoreFoundation strings that the whole program shares:
// four-character codes, file-name extensions, truncation for menus, tildes,
// case copies, white-space compression, Unicode-text descriptors, string
// lists, rectangle and colour text forms, C buffers, dates, menu sorting
// prefixes and writing a string into a file.
//
// Functions whose names hold Create or Copy answer objects the caller
// releases; functions that answer a C buffer answer malloc memory the caller
// frees.

#include "AppleEvents/AEDataModel.h"
#include "CoreFoundation/CFDateFormatter.h"
#include "CoreFoundation/CFString.h"
#include "CoreServices/Files.h"
#include "HIToolbox/HIGeometry.h"
#include "HIToolbox/QuickDrawColor.h"

// The truncation mark (U+2026) and the menu-title limit.
constexpr UniChar kTruncationMark = 0x2026;
constexpr CFIndex kMenuTitleMaxLength = 64;

// ---------------------------------------------------------------------------
// Four-character codes: four Mac OS Roman characters, most significant first.

// False without a string or output; otherwise *outType is set to 0 first and
// the string must be four characters that make exactly four Mac OS Roman bytes.
bool CFStringGetOSType(CFStringRef string, OSType* outType);
bool CFStringGetDescType(CFStringRef string, DescType* outType);
CFStringRef CFStringCreateWithOSType(CFAllocatorRef alloc, OSType type);
CFStringRef CFStringCreateWithDescType(CFAllocatorRef alloc, DescType type);
// Decimal text.
CFStringRef CFStringCreateWithSInt32(CFAllocatorRef alloc, SInt32 value);

// The Cocoa side of the codes (the NSString category "FourCharCode").
namespace NSStringFourCharCode {
// Fills a freshly allocated string (`new NSString()`) with the code's text.
NSString* initWithFourCharCode(NSString* self, UInt32 code);
NSString* stringWithFourCharCode(UInt32 code);  // autoreleased
// The first four characters as Mac OS Roman bytes, most significant first;
// the conversion stops at the first character without a Mac OS Roman form
// (the bytes not written are 0). 0 for nil.
UInt32 fourCharCode(const NSString* self);
}  // namespace NSStringFourCharCode

// ---------------------------------------------------------------------------
// File names.

// The index of the extension's dot, or -1: the last "." unless a "/", ":",
// space, tab, CR or LF follows it. A dot at index 0 counts.
CFIndex CFStringFindExtensionSeparator(CFStringRef string);
// The characters before the extension's dot (a copy of the whole when none).
CFStringRef CFStringCopyBaseName(CFStringRef string);
// The characters after the dot ("" when none).
CFStringRef CFStringCopyPathExtension(CFStringRef string);
// The extension of the item's name as the file system has it; null when the
// name cannot be read.
CFStringRef CFStringCopyFilenameExtension(const FSRef& ref);
// The home folder written as "~" (and back); "" for a null path.
CFStringRef CFStringCreateByAbbreviatingWithTildeInPath(CFAllocatorRef alloc, CFStringRef path);
CFStringRef CFStringCreateByExpandingTildeInPath(CFAllocatorRef alloc, CFStringRef path);
// A malloc buffer with the file-system representation, one byte larger than
// its maximum size, the last byte 0; null when out of memory.
char* CFStringAllocateBufferAndCopyFileSystemPathToCString(CFStringRef path);

// ---------------------------------------------------------------------------
// Truncation in the middle (both ends stay).

// Longer than maxLength: {maxLength / 2, length - maxLength} becomes the mark.
void CFStringTruncate(CFMutableStringRef string, CFIndex maxLength);
// A truncated copy (*truncated true), or the string itself retained.
CFStringRef CFStringCopyTruncated(CFAllocatorRef alloc, CFStringRef string, CFIndex maxLength, bool* truncated);
void CFStringTruncateForMenu(CFMutableStringRef string);
// stringByTruncatingLengthForMenu of the text ("" for nil); the first
// argument is not used.
CFStringRef CFStringCopyTruncatedForMenu(CFAllocatorRef unused, NSString* text, bool* truncated);
// stringByTruncatingPathForMenu of the path, first abbreviated with "~" when
// asked; *truncated tells whether the length differs from the path's. The
// first and fourth arguments are not used.
CFStringRef CFStringCopyTruncatedPathForMenu(CFAllocatorRef unused, bool abbreviateTilde, NSString* path,
                                             const void* unused2, bool* truncated);

// ---------------------------------------------------------------------------
// Case and white space.

CFMutableStringRef CFStringCreateLowercaseString(CFAllocatorRef alloc, CFStringRef string);
CFMutableStringRef CFStringCreateUppercaseString(CFAllocatorRef alloc, CFStringRef string);
// Trims both ends, then turns every run of two or more white-space or
// line-break characters into one space, and a single one into a space only
// when it is CR or LF.
void CFStringCompressWhitespaceRuns(CFMutableStringRef string);

// ---------------------------------------------------------------------------
// Unicode-text ('utxt') descriptors. Line-break styles: CR 0, LF 1, CRLF 2,
// Unicode separators 3.

CFStringRef CFStringCreateWithUnicodeTextDesc(CFAllocatorRef alloc, const AEDesc* desc, bool convertLineBreaks,
                                              int* outLineBreakStyle, OSErr* outErr);
CFStringRef CFStringCreateWithAEDesc(CFAllocatorRef alloc, const AEDesc* desc, OSErr* outErr);
CFStringRef CFStringCreateWithAEDescConvertingLineBreaks(CFAllocatorRef alloc, const AEDesc* desc,
                                                         int* outLineBreakStyle, OSErr* outErr);
CFStringRef CFStringCreateWithAERecord(CFAllocatorRef alloc, const AERecord* record, AEKeyword key, OSErr* outErr);
CFStringRef CFStringCreateWithAERecordConvertingLineBreaks(CFAllocatorRef alloc, const AERecord* record,
                                                           AEKeyword key, int* outLineBreakStyle, OSErr* outErr);
OSErr AECreateDescWithCFString(CFStringRef string, AEDesc* outDesc);

// ---------------------------------------------------------------------------
// String-list resources ("" when the list or item is missing; the allocator
// is not used). Items are read through GetIndString (CoreServices/TextUtils.h).

CFStringRef CFStringCreateFromStringListResource(CFAllocatorRef alloc, SInt16 listID, SInt16 index);
CFStringRef CFStringCreateWithFormatFromStringListResource(CFAllocatorRef alloc, CFDictionaryRef formatOptions,
                                                           SInt16 listID, SInt16 index, ...);

// ---------------------------------------------------------------------------
// Rectangles "rect(top,left,bottom,right)" and colours "rgb(red,green,blue)".

CFStringRef CFStringCreateWithRect(CFAllocatorRef alloc, QDRect rect);
bool CFStringGetRect(CFStringRef string, QDRect* outRect);
CFStringRef CFStringCreateWithRGBColor(CFAllocatorRef alloc, const RGBColor* color);
bool CFStringGetRGBColor(CFStringRef string, RGBColor* outColor);

// ---------------------------------------------------------------------------
// C buffers, comparison, dates, menus.

// A malloc buffer with the string in the encoding (up to the first character
// it cannot hold) and a terminating 0, one byte larger than the encoding's
// maximum size for the string; null for a null string or when out of memory.
char* CFStringAllocateBufferAndCopyToCString(CFStringRef string, CFStringEncoding encoding);
// True for an empty prefix; otherwise the string begins with it, case aside.
bool CFStringHasPrefixCaseInsensitive(CFStringRef string, CFStringRef prefix);
// The time for the current locale in the styles; null when no formatter can be made.
CFStringRef CFStringCreateDateString(CFAllocatorRef alloc, CFAbsoluteTime time, CFDateFormatterStyle dateStyle,
                                     CFDateFormatterStyle timeStyle);
// A menu title without its sorting prefix ("01)Open" -> "Open"); with
// separators allowed, a title of more than four characters that ends in "-***"
// becomes "-".
CFMutableStringRef CFStringCreateCopyWithoutSortingCharacters(CFAllocatorRef alloc, CFStringRef string,
                                                              bool allowingSeparators);
// The rule itself, in place (shared with the NSMutableString category).
void StripMenuSortingCharacters(CFMutableStringRef string, bool allowingSeparators);

// ---------------------------------------------------------------------------
// Files. Statuses: the OS status of a failure, or errno + kPOSIXErrorStatusBase.

// Writes the string as UTF-8 into the file. The file is replaced atomically
// (a temporary file beside it, flushed, renamed over it, with its permissions),
// so the old text survives a failed write. The reference names the old file
// afterwards; make a new one from the path to reach the new file.
OSStatus CFStringWriteToFSRef(CFStringRef string, const FSRef* file);
// Writes the string into a new file of the user's private temporary folder,
// named `name` (".zendrel_temp_file" when null) or, when that is taken, the
// name with "-1", "-2", ... added; *outFile refers to it. paramErr for a name
// that is not one plain file name.
OSStatus CFStringWriteToTemporaryFile(CFStringRef string, CFStringRef name, FSRef* outFile);
