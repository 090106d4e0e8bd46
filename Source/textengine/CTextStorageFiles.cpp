// A text storage and files: loading a text file, and the text handed to a
// preview.

#include "textengine/CTextStorage.h"

#include "AppleEvents/AEDataModel.h"
#include "CoreFoundation/CFURL.h"
#include "CoreServices/FileErrors.h"
#include "foundation/ObjectRef.h"
#include "textengine/PreviewFilter.h"
#include "textengine/TextStorageFiles.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {

// Null until SetTextStorageFileReader is called. It is atomic, so a load on one thread can read it
// while another installs a reader.
std::atomic<TextStorageFileReader> gFileReader{nullptr};


void SetStatus(OSErr* err, OSStatus value) {
    if (err)
        *err = static_cast<OSErr>(value);
}

// Converts in two passes: the first, with no buffer, only counts the bytes and the second fills
// them. One UTF-16 unit can need more than one byte: "é" has length 1 but needed becomes 2. A unit
// that cannot be converted, such as a lone surrogate, becomes '?' rather than ending the
// conversion early.
std::string UTF8Of(CFStringRef text) {
    const CFIndex length = CFStringGetLength(text);
    CFIndex needed = 0;
    CFStringGetBytes(text, CFRangeMake(0, length), kCFStringEncodingUTF8, '?', false, nullptr, 0, &needed);
    std::string bytes(static_cast<size_t>(needed), '\0');
    CFStringGetBytes(text, CFRangeMake(0, length), kCFStringEncodingUTF8, '?', false,
                     reinterpret_cast<UInt8*>(bytes.data()), needed, &needed);
    bytes.resize(static_cast<size_t>(needed));
    return bytes;
}

// A compiled or plain AppleScript, which has nothing to run it here.
bool IsAppleScriptFile(CFURLRef url) {
    ObjectRef<CFStringRef> extension = Adopt(CFURLCopyPathExtension(url));
    if (!extension)
        return false;
    return CFStringCompare(extension, CFSTR("scpt"), kCFCompareCaseInsensitive) == kCFCompareEqualTo ||
           CFStringCompare(extension, CFSTR("applescript"), kCFCompareCaseInsensitive) == kCFCompareEqualTo;
}

// The text through the filter program at the URL.
CFStringRef CopyFilteredText(CFStringRef text, CFURLRef filter, OSErr* err) {
    char path[PATH_MAX];
    if (!CFURLGetFileSystemRepresentation(filter, true, reinterpret_cast<UInt8*>(path), sizeof path)) {
        SetStatus(err, paramErr);
        return nullptr;
    }
    struct stat info {};
    // Existence is tested before the script type, so a missing .scpt file gives fnfErr, not
    // errAEEventNotHandled.
    if (::stat(path, &info) != 0) {
        SetStatus(err, fnfErr);
        return nullptr;
    }
    if (IsAppleScriptFile(filter)) {
        SetStatus(err, errAEEventNotHandled);
        return nullptr;
    }
    std::string output;
    const OSStatus status = RunPreviewFilter(path, UTF8Of(text), &output);
    // On failure, whatever the filter had already written to output is dropped.
    if (status != noErr) {
        SetStatus(err, status);
        return nullptr;
    }
    // Empty output yields an empty string, not null, so it counts as success.
    CFStringRef result = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(output.data()),
                                                 static_cast<CFIndex>(output.size()), kCFStringEncodingUTF8, false);
    SetStatus(err, result ? noErr : coreFoundationUnknownErr);
    return result;
}

}  // namespace

void SetTextStorageFileReader(TextStorageFileReader reader) { gFileReader = reader; }

OSErr CTextStorage::LoadFromFSRef(const FSRef* file) {
    if (!file)
        return paramErr;
    // Read once into a local, so the pointer tested is the one called even if another reader is
    // installed meanwhile.
    const TextStorageFileReader reader = gFileReader;
    if (!reader)
        return unimpErr;
    // Both are unsigned, while AdoptText takes SInt32, so they are checked before the casts. A
    // length of 10 with a capacity of 8 gives memFullErr.
    UniCharCount length = 0, capacity = 0;
    OSStatus err = noErr;
    UniChar* text = reader(file, &length, &capacity, &err);
    // A null result with noErr becomes ioErr, so a load without text never reports success.
    if (!text)
        return err != noErr ? err : OSStatus(ioErr);
    // The reader's text already has LF line breaks.
    const OSErr result = capacity > static_cast<UniCharCount>(INT32_MAX - 1024) || capacity < length
                             ? OSErr(memFullErr)
                             : AdoptText(text, static_cast<SInt32>(length), static_cast<SInt32>(capacity));
    // AdoptText owns the block only once it succeeds; after a refused size or a failed adoption it
    // is still ours to free.
    if (result != noErr)
        std::free(text);
    return result;
}

CFStringRef CTextStorage::CopyPreviewText(CTextStorage* storage, CFTypeRef, CFURLRef filter, OSErr* err) {
    SetStatus(err, noErr);
    if (!storage) {
        SetStatus(err, paramErr);
        return nullptr;
    }
    OSStatus status = noErr;
    ObjectRef<CFStringRef> text = Adopt(storage->CopyText(&status));
    if (!text) {
        SetStatus(err, status != noErr ? status : OSStatus(memFullErr));
        return nullptr;
    }
    // The local reference is released on return, so the extra retain gives the caller its own.
    if (!filter)
        return static_cast<CFStringRef>(CFRetain(text));
    return CopyFilteredText(text, filter, err);
}
