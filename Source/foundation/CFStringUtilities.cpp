/*
 * Converts strings to and from other forms (codes, descriptors, C buffers, rectangle and colour
 * text, files) and derives shortened or tidied copies. The functions keep no state between calls;
 * related ones funnel into one worker, so a rule is changed in one place. Descriptor and record
 * readers end in CFStringCreateWithUnicodeTextDesc, name splitting rests on
 * CFStringFindExtensionSeparator, and the rectangle and colour parsers share SplitFunctionForm.
 * Intermediate objects are mostly held through Adopt, which releases them on return, while created
 * results pass to the caller.
 */
#include "foundation/CFStringUtilities.h"

#include "foundation/FileUtilities.h"

#include "CoreServices/Folders.h"
#include "CoreServices/TextUtils.h"
#include "Posix/AtomicFileReplacement.h"
#include "Posix/DescriptorIO.h"
#include "Posix/StFileDescriptor.h"
#include "Foundation/NSString.h"
#include "foundation/DocumentTextServices.h"
#include "foundation/NSString-XQExtensions.h"
#include "foundation/ObjectRef.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {


// An error of 0 would give the base value and not noErr, so callers test for success before they
// convert.
OSStatus POSIXStatus(int error) { return kPOSIXErrorStatusBase + error; }

template <class T> void SetIfGiven(T* out, T value) {
    if (out)
        *out = value;
}

CFStringRef EmptyString() { return CFStringCreateWithCharacters(kCFAllocatorDefault, nullptr, 0); }

// A null string reads as empty. The view borrows the string's storage, so it must not outlive the
// string or a change to it.
std::u16string_view Units(CFStringRef string) { return string ? string->view() : std::u16string_view(); }

// ---------------------------------------------------------------------------
// "name(a,b,c)" text forms.

// The parts between `prefix` and the closing ")", split at ","; false when the
// text does not have that shape.
bool SplitFunctionForm(CFStringRef string, std::u16string_view prefix, std::vector<std::u16string>* parts) {
    std::u16string_view text = Units(string);
    // The extra unit is the closing ")", so it cannot overlap the prefix: with "rect(" the
    // shortest text accepted is "rect()", which gives one empty part.
    if (text.size() < prefix.size() + 1 || text.substr(0, prefix.size()) != prefix || text.back() != ')')
        return false;
    // For "rect(1,2,3,4)", 13 units with a prefix of 5, this is the 7 units "1,2,3,4".
    std::u16string_view inner = text.substr(prefix.size(), text.size() - prefix.size() - 1);
    parts->clear();
    size_t start = 0;
    // Each comma ends a part and the rest forms the last one, so n commas give n + 1 parts. Empty
    // parts are kept, which lets callers check the shape by counting.
    for (;;) {
        size_t comma = inner.find(u',', start);
        parts->emplace_back(inner.substr(start, comma == std::u16string_view::npos ? inner.size() - start
                                                                                    : comma - start));
        if (comma == std::u16string_view::npos)
            break;
        start = comma + 1;
    }
    return true;
}

SInt32 IntValueOf(const std::u16string& part) {
    // This string lives on the stack, so nothing may keep a reference to it after the call.
    NSString piece(part);
    SInt32 value = CFStringGetIntValue(&piece);
    return value;
}

// ---------------------------------------------------------------------------
// Writing files.

OSStatus WriteAll(int fd, const std::string& bytes) {
    const int error = WriteFully(fd, bytes.data(), bytes.size());
    return error == 0 ? noErr : POSIXStatus(error);
}

// Writes, flushes and closes; answers the first failure.
OSStatus WriteFlushAndClose(StFileDescriptor& file, const std::string& bytes) {
    OSStatus err = WriteAll(file.Get(), bytes);
    // The flush makes the system report errors that a buffered write can still hide. It is skipped
    // after a failed write, and errno is read before Close can change it.
    if (err == noErr && ::fsync(file.Get()) != 0)
        err = POSIXStatus(errno);
    // Closing happens even after a failure, so the descriptor is not left open; its own error
    // counts only when nothing failed earlier.
    const int closeError = file.Close();
    OSStatus closed = closeError == 0 ? OSStatus(noErr) : POSIXStatus(closeError);
    return err != noErr ? err : closed;
}

std::string UTF8Bytes(CFStringRef string) { return CFStringGetUTF8(string); }

}  // namespace

// ---------------------------------------------------------------------------
// Four-character codes

bool CFStringGetOSType(CFStringRef string, OSType* outType) {
    if (!string || !outType)
        return false;
    *outType = 0;
    if (string->length() != 4)
        return false;
    UInt8 bytes[4] = {};
    CFIndex used = 0;
    CFIndex converted =
        CFStringGetBytes(string, CFRangeMake(0, 4), kCFStringEncodingMacRoman, 0, false, bytes, 4, &used);
    // The first count is of characters converted, the second of bytes written. Requiring 4 of both
    // rejects a string with a character Mac OS Roman lacks, leaving *outType at 0. "TEXT" gives
    // the bytes 54 45 58 54 (hex) and so the code 0x54455854.
    if (converted != 4 || used != 4)
        return false;
    *outType = (OSType(bytes[0]) << 24) | (OSType(bytes[1]) << 16) | (OSType(bytes[2]) << 8) | OSType(bytes[3]);
    return true;
}

bool CFStringGetDescType(CFStringRef string, DescType* outType) { return CFStringGetOSType(string, outType); }

CFStringRef CFStringCreateWithOSType(CFAllocatorRef alloc, OSType type) {
    // Shifting takes the most significant byte first whatever the machine's byte order, so
    // CFStringGetOSType turns the text back into the same code.
    const UInt8 bytes[4] = {static_cast<UInt8>(type >> 24), static_cast<UInt8>(type >> 16),
                            static_cast<UInt8>(type >> 8), static_cast<UInt8>(type)};
    return CFStringCreateWithBytes(alloc, bytes, 4, kCFStringEncodingMacRoman, false);
}

CFStringRef CFStringCreateWithDescType(CFAllocatorRef alloc, DescType type) {
    return CFStringCreateWithOSType(alloc, type);
}

CFStringRef CFStringCreateWithSInt32(CFAllocatorRef alloc, SInt32 value) {
    return CFStringCreateWithFormat(alloc, nullptr, CFSTR("%d"), value);
}

NSString* NSStringFourCharCode::initWithFourCharCode(NSString* self, UInt32 code) {
    if (!self)
        return nullptr;
    // Adopt takes over the created string and releases it once self has been filled from it.
    self->initWithString(Adopt(CFStringCreateWithOSType(kCFAllocatorDefault, code)));
    return self;
}

NSString* NSStringFourCharCode::stringWithFourCharCode(UInt32 code) {
    // The autorelease pool takes over the creation reference, so a caller that keeps the string
    // must retain it.
    return NSStringFromCFString(static_cast<CFStringRef>(CFAutorelease(CFStringCreateWithOSType(nullptr, code))));
}

UInt32 NSStringFourCharCode::fourCharCode(const NSString* self) {
    if (!self)
        return 0;
    UInt8 bytes[4] = {};
    CFIndex used = 0;
    // The range is cut to the string's length and neither count is checked, unlike in
    // CFStringGetOSType. Short text leaves the low bytes at 0: "AB" gives 0x41420000.
    CFStringGetBytes(self, CFRangeMake(0, std::min<CFIndex>(4, self->length())), kCFStringEncodingMacRoman, 0, false,
                     bytes, 4, &used);
    return (UInt32(bytes[0]) << 24) | (UInt32(bytes[1]) << 16) | (UInt32(bytes[2]) << 8) | UInt32(bytes[3]);
}

// ---------------------------------------------------------------------------
// File names

CFIndex CFStringFindExtensionSeparator(CFStringRef string) {
    std::u16string_view text = Units(string);
    size_t dot = text.rfind(u'.');
    if (dot == std::u16string_view::npos)
        return -1;
    // A separator or blank after the dot means that the dot belongs to a folder or to running
    // text. "archive.tar.gz" gives 11, while "a.b/c" and "v1.2 notes" give -1. A dot at the very
    // end passes and leaves an empty extension.
    for (size_t i = dot + 1; i < text.size(); ++i) {
        UniChar c = text[i];
        if (c == '/' || c == ':' || c == ' ' || c == '\t' || c == '\r' || c == '\n')
            return -1;
    }
    return static_cast<CFIndex>(dot);
}

CFStringRef CFStringCopyBaseName(CFStringRef string) {
    CFIndex dot = CFStringFindExtensionSeparator(string);
    // A null string has no dot either, so it ends here and the substring call below gets a real
    // string. ".profile" has its dot at 0 and gives an empty base name.
    if (dot < 0)
        return string ? CFStringCreateCopy(kCFAllocatorDefault, string) : EmptyString();
    return CFStringCreateWithSubstring(kCFAllocatorDefault, string, CFRangeMake(0, dot));
}

CFStringRef CFStringCopyPathExtension(CFStringRef string) {
    CFIndex dot = CFStringFindExtensionSeparator(string);
    if (dot < 0)
        return EmptyString();
    // The dot itself is left out: "photo.jpg" has its dot at 5 and length 9, so the range starts
    // at 6 and holds 9 - 5 - 1 = 3 units.
    return CFStringCreateWithSubstring(kCFAllocatorDefault, string,
                                       CFRangeMake(dot + 1, CFStringGetLength(string) - dot - 1));
}

CFStringRef CFStringCopyFilenameExtension(const FSRef& ref) {
    HFSUniStr255 name;
    // kFSCatInfoNone asks for no catalog fields, so the name is the one thing fetched.
    if (FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, &name, nullptr, nullptr) != noErr)
        return nullptr;
    // The name carries its own length and is not read as zero-terminated text.
    auto text = Adopt(CFStringCreateWithCharacters(kCFAllocatorDefault, name.unicode, name.length));
    return CFStringCopyPathExtension(text);
}

CFStringRef CFStringCreateByAbbreviatingWithTildeInPath(CFAllocatorRef, CFStringRef path) {
    if (!path)
        return EmptyString();
    // The pool collects the temporary objects made while converting the path. The result is copied
    // before the pool goes away at the closing brace, so the caller's string outlives it.
    NSAutoreleasePool pool;
    return CFStringCreateCopy(kCFAllocatorDefault, path->stringByAbbreviatingWithTildeInPath());
}

CFStringRef CFStringCreateByExpandingTildeInPath(CFAllocatorRef, CFStringRef path) {
    if (!path)
        return EmptyString();
    // As above, the copy is made while the pool still keeps the expanded path alive.
    NSAutoreleasePool pool;
    return CFStringCreateCopy(kCFAllocatorDefault, path->stringByExpandingTildeInPath());
}

char* CFStringAllocateBufferAndCopyFileSystemPathToCString(CFStringRef path) {
    CFIndex size = CFStringGetMaximumSizeOfFileSystemRepresentation(path) + 1;
    // calloc zeroes the whole buffer, and the conversion is told of one byte less than there is.
    // The text is therefore terminated even when the path fills the maximum size or nothing is
    // written.
    auto* buffer = static_cast<char*>(std::calloc(static_cast<size_t>(size), 1));
    if (!buffer)
        return nullptr;
    if (path)
        CFStringGetFileSystemRepresentation(path, buffer, size - 1);
    return buffer;
}

// ---------------------------------------------------------------------------
// Truncation

void CFStringTruncate(CFMutableStringRef string, CFIndex maxLength) {
    if (!string || maxLength < 0)
        return;
    CFIndex length = string->length();
    if (length <= maxLength)
        return;
    const UniChar mark = kTruncationMark;
    // The mark comes on top of the units kept. With 100 units and a maximum of 64, the 36 units
    // from index 32 are replaced, leaving 32 units, the mark and 32 units, 65 in all. An odd
    // maximum keeps one unit more at the end than at the start.
    string->replaceCharacters(maxLength / 2, length - maxLength, std::u16string_view(&mark, 1));
}

CFStringRef CFStringCopyTruncated(CFAllocatorRef alloc, CFStringRef string, CFIndex maxLength, bool* truncated) {
    SetIfGiven(truncated, false);
    if (!string)
        return nullptr;
    // No copy is made here, so if the caller passed a mutable string, later changes to it show in
    // the result as well.
    if (string->length() <= maxLength)
        return static_cast<CFStringRef>(CFRetain(string));
    // The cut is made in a mutable working copy, released on return; the caller gets an immutable
    // copy of it.
    auto copy = Adopt(CFStringCreateMutableCopy(alloc, 0, string));
    CFStringTruncate(copy, maxLength);
    SetIfGiven(truncated, true);
    return CFStringCreateCopy(alloc, copy);
}

void CFStringTruncateForMenu(CFMutableStringRef string) { CFStringTruncate(string, kMenuTitleMaxLength); }

CFStringRef CFStringCopyTruncatedForMenu(CFAllocatorRef, NSString* text, bool* truncated) {
    SetIfGiven(truncated, false);
    if (!text)
        return EmptyString();
    NSAutoreleasePool pool;
    NSString* shortened = XQExtensions::stringByTruncatingLengthForMenu(text);
    // Truncation is recognised by a changed length, so a shortening that kept the length would not
    // be reported.
    SetIfGiven(truncated, shortened->length() != text->length());
    return CFStringCreateCopy(kCFAllocatorDefault, shortened);
}

CFStringRef CFStringCopyTruncatedPathForMenu(CFAllocatorRef, bool abbreviateTilde, NSString* path, const void*,
                                             bool* truncated) {
    SetIfGiven(truncated, false);
    if (!path)
        return EmptyString();
    NSAutoreleasePool pool;
    NSString* shown = abbreviateTilde ? path->stringByAbbreviatingWithTildeInPath() : path;
    NSString* shortened = XQExtensions::stringByTruncatingPathForMenu(shown);
    // The comparison is with the path as passed in, not with the "~" form, so abbreviating alone
    // can set the flag. With the home folder /Users/me, "/Users/me/Notes" becomes "~/Notes", 15
    // units against 7.
    SetIfGiven(truncated, shortened->length() != path->length());
    return CFStringCreateCopy(kCFAllocatorDefault, shortened);
}

// ---------------------------------------------------------------------------
// Case and white space

CFMutableStringRef CFStringCreateLowercaseString(CFAllocatorRef alloc, CFStringRef string) {
    CFMutableStringRef copy = CFStringCreateMutableCopy(alloc, 0, string);
    // A null locale asks for case mapping that does not follow any language's special rules.
    CFStringLowercase(copy, nullptr);
    return copy;
}

CFMutableStringRef CFStringCreateUppercaseString(CFAllocatorRef alloc, CFStringRef string) {
    // The 0 sets no length limit on the copy, which matters because upper-casing can lengthen
    // text, as when a sharp s becomes "SS".
    CFMutableStringRef copy = CFStringCreateMutableCopy(alloc, 0, string);
    CFStringUppercase(copy, nullptr);
    return copy;
}

void CFStringCompressWhitespaceRuns(CFMutableStringRef string) {
    if (!string)
        return;
    // Trimming comes first so that no run is left at either end to become a stray space. It also
    // changes the storage, so the view below must be taken after it.
    CFStringTrimWhitespace(string);
    CFCharacterSetRef spaces = CFCharacterSetGetPredefined(kCFCharacterSetWhitespaceAndNewline);
    std::u16string_view text = string->view();
    std::u16string out;
    // Each step writes at most as many units as it reads, so this one reservation is enough.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (!CFCharacterSetIsCharacterMember(spaces, text[i])) {
            out.push_back(text[i++]);
            continue;
        }
        // Finds the end of the run that starts at i. "a", two tabs, "b", LF, "c", tab, "d" comes
        // out as "a b c", tab, "d": the pair and the lone LF become spaces, while the lone tab
        // stays.
        size_t end = i;
        while (end < text.size() && CFCharacterSetIsCharacterMember(spaces, text[end]))
            ++end;
        bool single = end - i == 1;
        if (!single || text[i] == '\r' || text[i] == '\n')
            out.push_back(' ');
        else
            out.push_back(text[i]);
        i = end;
    }
    // The view still reads the old storage during the loop, so the new text goes in only now.
    // Writing to the storage bypasses the string's editing methods, hence the storageChanged call
    // after it.
    string->storage() = std::move(out);
    string->storageChanged();
}

// ---------------------------------------------------------------------------
// Unicode-text descriptors

CFStringRef CFStringCreateWithUnicodeTextDesc(CFAllocatorRef alloc, const AEDesc* desc, bool convertLineBreaks,
                                              int* outLineBreakStyle, OSErr* outErr) {
    SetIfGiven(outErr, OSErr{noErr});
    // Set before any check, so the style is defined on every return, including failures and empty
    // text.
    if (outLineBreakStyle)
        *outLineBreakStyle = kLineBreakStyleLF;
    // Converting needs somewhere to report the style, so asking for it without an output is
    // refused.
    if (!desc || (convertLineBreaks && !outLineBreakStyle)) {
        SetIfGiven(outErr, OSErr{paramErr});
        return nullptr;
    }
    AEDesc text;
    AEInitializeDesc(&text);
    OSErr err = AECoerceDesc(desc, typeUnicodeText, &text);
    // A descriptor that already has the wanted type may be refused by the coercion with paramErr;
    // a plain duplicate then serves. Either way text is a separate descriptor, which each return
    // below must dispose of first.
    if (err == paramErr && desc->descriptorType == typeUnicodeText)
        err = AEDuplicateDesc(desc, &text);
    if (err != noErr) {
        SetIfGiven(outErr, err);
        return nullptr;
    }
    Size size = AEGetDescDataSize(&text);
    // UTF-16 units take two bytes each, so an odd size cannot be whole text.
    if (size % 2) {
        AEDisposeDesc(&text);
        SetIfGiven(outErr, OSErr{paramErr});
        return nullptr;
    }
    // Empty text counts as success: the result is an empty string, and outErr keeps noErr.
    if (size == 0) {
        AEDisposeDesc(&text);
        return EmptyString();
    }
    // The conversion counts in 32 bits.
    if (convertLineBreaks && static_cast<uint64_t>(size / 2) > UINT32_MAX) {
        AEDisposeDesc(&text);
        SetIfGiven(outErr, OSErr{memFullErr});
        return nullptr;
    }
    std::u16string units;
    // A failed allocation is turned into a status here, so that the descriptor is released and the
    // caller sees memFullErr instead of an exception.
    try {
        units.resize(static_cast<size_t>(size / 2));
    } catch (const std::bad_alloc&) {
        AEDisposeDesc(&text);
        SetIfGiven(outErr, OSErr{memFullErr});
        return nullptr;
    }
    err = AEGetDescData(&text, units.data(), size);
    // Disposed of before the error test, so success and failure both release it; the units are
    // already in our own buffer.
    AEDisposeDesc(&text);
    if (err != noErr) {
        SetIfGiven(outErr, err);
        return nullptr;
    }
    // The conversion works in the buffer and answers the resulting number of units, to which the
    // string is then resized. The size check above keeps the cast to 32 bits from losing anything.
    if (convertLineBreaks)
        units.resize(ConvertLineBreaksToInternalForm(units.data(), static_cast<UInt32>(units.size()), false,
                                                     outLineBreakStyle, nullptr));
    (void)alloc;
    // The string takes over the units and belongs to the caller; it is made with new, not through
    // alloc.
    return new NSString(std::move(units));
}

CFStringRef CFStringCreateWithAEDesc(CFAllocatorRef alloc, const AEDesc* desc, OSErr* outErr) {
    // The null style output is accepted because no conversion is asked for.
    return CFStringCreateWithUnicodeTextDesc(alloc, desc, false, nullptr, outErr);
}

CFStringRef CFStringCreateWithAEDescConvertingLineBreaks(CFAllocatorRef alloc, const AEDesc* desc,
                                                         int* outLineBreakStyle, OSErr* outErr) {
    return CFStringCreateWithUnicodeTextDesc(alloc, desc, true, outLineBreakStyle, outErr);
}

namespace {

CFStringRef CreateWithRecordParameter(CFAllocatorRef alloc, const AERecord* record, AEKeyword key,
                                      bool convertLineBreaks, int* outLineBreakStyle, OSErr* outErr) {
    // Shared by both record readers. outLineBreakStyle is written only once the parameter has been
    // fetched, so it stays untouched when the record is null or the key cannot be read.
    SetIfGiven(outErr, OSErr{noErr});
    if (!record) {
        SetIfGiven(outErr, OSErr{paramErr});
        return nullptr;
    }
    AEDesc parameter;
    AEInitializeDesc(&parameter);
    // Asking for Unicode text lets the parameter be coerced while it is fetched; a missing key
    // comes back as an error.
    OSErr err = AEGetParamDesc(record, key, typeUnicodeText, &parameter);
    if (err != noErr) {
        SetIfGiven(outErr, err);
        return nullptr;
    }
    CFStringRef string =
        CFStringCreateWithUnicodeTextDesc(alloc, &parameter, convertLineBreaks, outLineBreakStyle, outErr);
    // The string has its own copy of the units, so the parameter can go. outErr was already filled
    // in by the call above.
    AEDisposeDesc(&parameter);
    return string;
}

}  // namespace

CFStringRef CFStringCreateWithAERecord(CFAllocatorRef alloc, const AERecord* record, AEKeyword key, OSErr* outErr) {
    return CreateWithRecordParameter(alloc, record, key, false, nullptr, outErr);
}

CFStringRef CFStringCreateWithAERecordConvertingLineBreaks(CFAllocatorRef alloc, const AERecord* record,
                                                           AEKeyword key, int* outLineBreakStyle, OSErr* outErr) {
    return CreateWithRecordParameter(alloc, record, key, true, outLineBreakStyle, outErr);
}

OSErr AECreateDescWithCFString(CFStringRef string, AEDesc* outDesc) {
    if (!string || !outDesc)
        return paramErr;
    // The size is in bytes, two for each unit, with no terminator: "Hi" makes 4 bytes.
    return AECreateDesc(typeUnicodeText, string->units(), static_cast<Size>(string->length() * 2), outDesc);
}

// ---------------------------------------------------------------------------
// String-list resources

CFStringRef CFStringCreateFromStringListResource(CFAllocatorRef, SInt16 listID, SInt16 index) {
    Str255 item;
    GetIndString(item, listID, index);
    // A Pascal string keeps its length in byte 0 and its characters from byte 1 on.
    CFStringRef string =
        CFStringCreateWithBytes(kCFAllocatorDefault, item + 1, item[0], kCFStringEncodingMacRoman, false);
    return string ? string : EmptyString();
}

CFStringRef CFStringCreateWithFormatFromStringListResource(CFAllocatorRef alloc, CFDictionaryRef formatOptions,
                                                           SInt16 listID, SInt16 index, ...) {
    // The list item itself is the format, so the arguments must match the placeholders in the
    // resource text, which the compiler cannot check.
    auto format = Adopt(CFStringCreateFromStringListResource(alloc, listID, index));
    va_list arguments;
    va_start(arguments, index);
    CFStringRef string = CFStringCreateWithFormatAndArguments(alloc, formatOptions, format, arguments);
    va_end(arguments);
    return string;
}

// ---------------------------------------------------------------------------
// Rectangles and colours

CFStringRef CFStringCreateWithRect(CFAllocatorRef alloc, QDRect rect) {
    // The order top, left, bottom, right is the one CFStringGetRect reads back, so the two must
    // change together.
    return CFStringCreateWithFormat(alloc, nullptr, CFSTR("rect(%hd,%hd,%hd,%hd)"), rect.top, rect.left, rect.bottom,
                                    rect.right);
}

bool CFStringGetRect(CFStringRef string, QDRect* outRect) {
    std::vector<std::u16string> parts;
    // The output is written only after the shape and the count have passed, so a false result
    // leaves *outRect as it was.
    if (!outRect || !SplitFunctionForm(string, u"rect(", &parts) || parts.size() != 4)
        return false;
    outRect->top = static_cast<SInt16>(IntValueOf(parts[0]));
    outRect->left = static_cast<SInt16>(IntValueOf(parts[1]));
    outRect->bottom = static_cast<SInt16>(IntValueOf(parts[2]));
    outRect->right = static_cast<SInt16>(IntValueOf(parts[3]));
    return true;
}

CFStringRef CFStringCreateWithRGBColor(CFAllocatorRef alloc, const RGBColor* color) {
    if (!color)
        return nullptr;
    // Components are printed unsigned, so full intensity reads 65535 and not -1.
    return CFStringCreateWithFormat(alloc, nullptr, CFSTR("rgb(%hu,%hu,%hu)"), color->red, color->green,
                                    color->blue);
}

bool CFStringGetRGBColor(CFStringRef string, RGBColor* outColor) {
    std::vector<std::u16string> parts;
    if (!outColor || !SplitFunctionForm(string, u"rgb(", &parts) || parts.size() != 3)
        return false;
    // The 32-bit value between text and component holds the whole range from 0 to 65535, so what
    // CFStringCreateWithRGBColor writes comes back unchanged.
    outColor->red = static_cast<UInt16>(IntValueOf(parts[0]));
    outColor->green = static_cast<UInt16>(IntValueOf(parts[1]));
    outColor->blue = static_cast<UInt16>(IntValueOf(parts[2]));
    return true;
}

// ---------------------------------------------------------------------------
// C buffers, comparison, dates, menus

char* CFStringAllocateBufferAndCopyToCString(CFStringRef string, CFStringEncoding encoding) {
    if (!string)
        return nullptr;
    // A negative answer is raised to 0, so the allocation still has room for the terminator.
    CFIndex maximum = std::max<CFIndex>(CFStringGetMaximumSizeForEncoding(string->length(), encoding), 0);
    auto* buffer = static_cast<char*>(std::malloc(static_cast<size_t>(maximum) + 1));
    if (!buffer)
        return nullptr;
    // Starts at 0 so that a conversion which writes nothing yields an empty C string. The count
    // cannot pass maximum, so the terminator always falls inside the extra byte.
    CFIndex used = 0;
    CFStringGetBytes(string, CFRangeMake(0, string->length()), encoding, 0, false, reinterpret_cast<UInt8*>(buffer),
                     maximum, &used);
    buffer[used] = '\0';
    return buffer;
}

bool CFStringHasPrefixCaseInsensitive(CFStringRef string, CFStringRef prefix) {
    CFIndex prefixLength = CFStringGetLength(prefix);
    if (prefixLength == 0)
        return true;
    if (CFStringGetLength(string) < prefixLength)
        return false;
    // The anchored search tries only the start of the string; without a match the location is
    // kCFNotFound, which is not 0.
    CFRange found = CFStringFind(string, prefix, kCFCompareCaseInsensitive | kCFCompareAnchored);
    return found.location == 0;
}

CFStringRef CFStringCreateDateString(CFAllocatorRef alloc, CFAbsoluteTime time, CFDateFormatterStyle dateStyle,
                                     CFDateFormatterStyle timeStyle) {
    // The locale and the formatter are released on every return; only the finished text goes to
    // the caller.
    auto locale = Adopt(CFLocaleCopyCurrent());
    if (!locale)
        return nullptr;
    auto formatter = Adopt(CFDateFormatterCreate(alloc, locale, dateStyle, timeStyle));
    if (!formatter)
        return nullptr;
    return CFDateFormatterCreateStringWithAbsoluteTime(alloc, formatter, time);
}

void StripMenuSortingCharacters(CFMutableStringRef string, bool allowingSeparators) {
    if (!string)
        return;
    CFIndex originalLength = string->length();
    // A bare prefix such as "01)" is left alone, since removing it would leave an empty title.
    if (originalLength < 4)
        return;
    std::u16string_view text = string->view();
    // The ")" must be the third unit and the first one found, so "01)Open" loses its prefix while
    // "1))x" stays. The view must not be used after the replacement, which changes the storage
    // under it.
    if (text[0] != ')' && text[1] != ')' && text[2] == ')')
        string->replaceCharacters(0, 3, {});
    // The length tested is the one before the prefix went: "01)-***" had 7 units and becomes "-",
    // although only "-***" is left by now. A plain "-***" has 4 and stays.
    if (allowingSeparators && originalLength > 4 && CFStringHasSuffix(string, CFSTR("-***"))) {
        string->replaceCharacters(0, string->length(), u"-");
    }
}

CFMutableStringRef CFStringCreateCopyWithoutSortingCharacters(CFAllocatorRef alloc, CFStringRef string,
                                                              bool allowingSeparators) {
    CFMutableStringRef copy = CFStringCreateMutableCopy(alloc, 0, string);
    StripMenuSortingCharacters(copy, allowingSeparators);
    return copy;
}

// ---------------------------------------------------------------------------
// Files

OSStatus CFStringWriteToFSRef(CFStringRef string, const FSRef* file) {
    if (!string || !file)
        return paramErr;
    // A path that does not fit makes FSRefMakePath fail, and the function returns before anything
    // is written.
    UInt8 pathBuffer[4096];
    OSStatus err = FSRefMakePath(file, pathBuffer, sizeof pathBuffer);
    if (err != noErr)
        return err;
    const std::string path(reinterpret_cast<const char*>(pathBuffer));
    const std::string bytes = UTF8Bytes(string);
    const int error = ReplaceFileAtomically(path, bytes.data(), bytes.size());
    return error == 0 ? noErr : POSIXStatus(error);
}

OSStatus CFStringWriteToTemporaryFile(CFStringRef string, CFStringRef name, FSRef* outFile) {
    if (!string)
        return paramErr;
    // A new private file of our own (numbered on collision), written in place so
    // that the reference handed back still names it.
    FSRef file;
    OSStatus err = CreateTemporaryFile(name ? name : CFSTR(".zendrel_temp_file"), true, &file);
    if (err != noErr)
        return err;
    // The path comes from the reference and not from the name asked for, because a collision may
    // have given the file another name.
    const std::string path = _FSRefGetPath(&file);
    // The file already exists and is new, so neither creating nor truncating is asked for.
    // O_NOFOLLOW refuses a symbolic link in its place, and O_CLOEXEC keeps the descriptor out of
    // programs started by exec.
    StFileDescriptor fd(::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.IsOpen()) {
        // Saved before unlink, which can overwrite errno.
        err = POSIXStatus(errno);
        ::unlink(path.c_str());
        return err;
    }
    err = WriteFlushAndClose(fd, UTF8Bytes(string));
    // The descriptor is closed by now even on failure; removing the file leaves no partial text
    // behind.
    if (err != noErr) {
        ::unlink(path.c_str());
        return err;
    }
    // Set only after a complete write, so on failure the caller's reference is unchanged.
    if (outFile)
        *outFile = file;
    return noErr;
}
