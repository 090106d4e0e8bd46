/*
 * Reads, writes and removes the extended attribute that records a text file's encoding. Reading
 * prefers the character-set name and falls back on the number; writing stores both, so either half
 * can identify the encoding later. After a save, the file's kind and encoding are mapped to one of
 * three outcomes, which are set, remove or leave alone, and the matching function is called.
 */
#include "documents/TextEncodingAttribute.h"

#include "CoreServices/FileErrors.h"
#include "documents/TextEncodings.h"
#include "documents/TextFileReader.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/ExtendedAttributes.h"
#include "foundation/ObjectRef.h"

#include <string>

// A const at namespace scope would be local to its source file; the extern declaration in the
// header gives it external linkage.
const CFStringRef kTextEncodingAttributeName = CFSTR("com.apple.TextEncoding");

namespace {


// The loop variable is unsigned because plain char may be signed, and bytes above 0x7F would then
// be negative and pass the test.
bool IsASCII(const std::string& text) {
    for (unsigned char c : text)
        if (c > 0x7F)
            return false;
    return true;
}

// The number the leading decimal digits spell; false without a digit.
bool LeadingNumber(const std::string& text, UInt32* out) {
    UInt64 value = 0;
    size_t digits = 0;
    // Stops at the first character that is no digit, so "256abc" gives 256 and "abc" gives
    // nothing. Testing the limit after each digit refuses 4294967296 and also keeps the 64-bit
    // total from overflowing on a long run of digits.
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + UInt64(c - '0');
        if (value > 0xFFFFFFFFull)
            return false;
        ++digits;
    }
    if (digits == 0)
        return false;
    *out = UInt32(value);
    return true;
}

ObjectRef<CFURLRef> URLOfFSRef(const FSRef* file) { return Adopt(CFURLCreateFromFSRef(nullptr, file)); }

// The converter encoding written for a kind and encoding; false when the
// attribute is to be removed, and *leaveAlone when it is to stay as it is.
bool AttributeEncodingFor(UInt32 kind, UInt32 encoding, TextEncoding* out, bool* leaveAlone) {
    *leaveAlone = false;
    // The kind decides first; the encoding is looked at only for kinds not listed here. The mask
    // removes the bits that do not tell the kind.
    switch (SInt32(kind & kTextFileKindMask)) {
        case kTextFileKindMacRoman:
            *out = kTextEncodingMacRoman;
            return true;
        case kTextFileKindUTF16BE:
            *out = kTextEncodingUTF16BE;
            return true;
        case kTextFileKindUTF16LE:
            *out = kTextEncodingUTF16LE;
            return true;
        case kTextFileKindUTF8:
        case kTextFileKindBinaryPropertyList:
            *out = kTextEncodingUTF8;
            return true;
        case kTextFileKindUTF16BEWithBOM:
        case kTextFileKindUTF16LEWithBOM:
        case kTextFileKindUTF8WithBOM:
            // False with *leaveAlone still false tells the caller to remove the attribute, so a
            // value from an earlier save does not outlive the change of form.
            return false;
        default:
            break;
    }
    switch (encoding) {
        case kNoTextEncoding:
            *leaveAlone = true;
            return false;
        case kPseudoEncodingUTF8:
            *out = kTextEncodingUTF8;
            return true;
        case kPseudoEncodingUTF16:
            *out = kTextEncodingUTF16BE;
            return true;
        case kPseudoEncodingUTF16LE:
            *out = kTextEncodingUTF16LE;
            return true;
        case kPseudoEncodingUTF16BOM:
        case kPseudoEncodingUTF16LEBOM:
        case kPseudoEncodingUTF8BOM:
            return false;
        // Whatever is not one of the special values above is taken as a converter encoding already
        // and recorded unchanged.
        default:
            *out = TextEncoding(encoding);
            return true;
    }
}

}  // namespace

OSStatus ReadTextEncodingAttribute(NSURL* url, TextEncoding* out) {
    // Set before the arguments are checked, so with a non-null out the caller finds "no encoding"
    // after every failure too.
    if (out)
        *out = kNoTextEncoding;
    if (!url || !out)
        return paramErr;
    if (!url->isFileURL())
        return fnfErr;
    OSStatus err = noErr;
    ObjectRef<CFDataRef> value =
        Adopt(CFURLCopyExtendedAttribute((CFURLRef)url, false, kTextEncodingAttributeName, &err));
    // A missing value counts as a failure even if the call left err at 0; otherwise the caller
    // would take it for a successful read.
    if (!value)
        return err ? err : OSStatus(coreFoundationUnknownErr);
    if (CFDataGetLength(value) < 2)
        return noErr;
    std::string text(reinterpret_cast<const char*>(CFDataGetBytePtr(value)), size_t(CFDataGetLength(value)));
    if (!IsASCII(text))
        return coreFoundationUnknownErr;
    // "utf-8;134217984" splits into the name "utf-8" and the number text "134217984". Without a
    // semicolon the result is noErr with no encoding found.
    size_t semicolon = text.find(';');
    if (semicolon == std::string::npos)
        return noErr;
    std::string name = text.substr(0, semicolon);
    std::string number = text.substr(semicolon + 1);
    if (!name.empty()) {
        ObjectRef<CFStringRef> charset = Adopt(CFStringCreateWithUTF8(name));
        TextEncoding found = kNoTextEncoding;
        if (charset && TextEncodingFromName(charset, &found))
            *out = found;
    }
    UInt32 parsed = 0;
    // The number counts only when the name gave nothing, so ";134217984" or an unknown name still
    // yields 134217984, while a recognised name wins over a number that disagrees.
    if (*out == kNoTextEncoding && LeadingNumber(number, &parsed))
        *out = parsed;
    return noErr;
}

OSStatus WriteTextEncodingAttribute(const FSRef* file, TextEncoding encoding) {
    if (!file || encoding == kNoTextEncoding)
        return paramErr;
    ObjectRef<CFStringRef> name = Adopt(CopyTextEncodingCharsetName(encoding, 1));
    if (!name)
        return coreFoundationUnknownErr;
    ObjectRef<CFStringRef> value =
        Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@;%lu"), (CFStringRef)name, (unsigned long)encoding));
    if (!value)
        return coreFoundationUnknownErr;
    ObjectRef<CFURLRef> url = URLOfFSRef(file);
    if (!url)
        return fnfErr;
    // Written as ASCII because the reader rejects a value holding any byte above 0x7F.
    return CFURLSetExtendedAttributeString(url, kTextEncodingAttributeName, value, kCFStringEncodingASCII);
}

OSStatus RemoveTextEncodingAttribute(const FSRef* file) {
    if (!file)
        return paramErr;
    ObjectRef<CFURLRef> url = URLOfFSRef(file);
    if (!url)
        return fnfErr;
    return CFURLRemoveExtendedAttribute(url, kTextEncodingAttributeName);
}

void UpdateTextEncodingAttributeAfterWrite(const FSRef* file, UInt32 kind, UInt32 encoding) {
    if (!file || !ShouldWriteExtendedAttributes(file))
        return;
    TextEncoding written = kNoTextEncoding;
    bool leaveAlone = false;
    // The statuses are dropped on purpose: removal commonly fails just because no attribute was
    // there, and the file's contents are already written by now.
    if (AttributeEncodingFor(kind, encoding, &written, &leaveAlone))
        WriteTextEncodingAttribute(file, written);
    else if (!leaveAlone)
        RemoveTextEncodingAttribute(file);
}
