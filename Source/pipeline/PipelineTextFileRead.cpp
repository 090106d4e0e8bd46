#include "pipeline/PipelineTextFileRead.h"

#include "CoreServices/FileErrors.h"
#include "CoreServices/TextEncodingConverter.h"
#include "Posix/StFileDescriptor.h"
#include "documents/CompressedTextBounds.h"
#include "documents/DocumentStateStorageManager.h"
#include "documents/StoredDocumentValues.h"
#include "documents/TextEncodings.h"
#include "documents/TextFileReader.h"
#include "foundation/CPrefManager.h"
#include "foundation/DocumentTextServices.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

bool PathOfURL(CFURLRef url, std::string* path) {
    char buffer[PATH_MAX];
    if (!url || !CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(buffer), sizeof buffer))
        return false;
    *path = buffer;
    return true;
}

// The file's bytes, read whole (one byte more than its size is asked for,
// so that a file that grew is noticed).
struct FreeBytes {
    void operator()(char* bytes) const { std::free(bytes); }
};

struct FileBytes {
    std::unique_ptr<char, FreeBytes> data;  // from malloc: a read fills it, nothing needs zeroing first
    size_t size = 0;
    FileReadStamp stamp;
    std::string_view View() const { return {data.get(), size}; }
};

OSStatus ReadAll(int descriptor, char* buffer, size_t capacity, size_t* got) {
    *got = 0;
    while (*got < capacity) {
        const ssize_t n = ::pread(descriptor, buffer + *got, capacity - *got, static_cast<off_t>(*got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return OSStatusFromErrno(errno);
        }
        if (n == 0)
            break;
        *got += static_cast<size_t>(n);
    }
    return noErr;
}

OSStatus StatusOfFileTooLarge(PipelineFileText* out) {
    out->message = Adopt(CFStringCreateWithUTF8(
        "The file holds more text than a multi-file search or replace reads (2 GB, or what memory holds); it was "
        "left out."));
    return kTextFileTooLargeErr;
}

OSStatus StatusOfChangeWhileRead(PipelineFileText* out) {
    out->message = Adopt(CFStringCreateWithUTF8(
        "The file changed while it was being read; it was left out and left as it is."));
    return kFileChangedWhileReadErr;
}

// One read of the whole regular file; a file whose size or date changed
// meanwhile is read once more before it counts as changing.
OSStatus ReadFileBytes(const std::string& path, FileBytes* bytes, PipelineFileText* out) {
    StFileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file.IsOpen())
        return OSStatusFromErrno(errno);
    for (int attempt = 0; attempt < 2; ++attempt) {
        struct stat before{};
        if (::fstat(file.Get(), &before) != 0)
            return OSStatusFromErrno(errno);
        if (!S_ISREG(before.st_mode))
            return OSStatusFromErrno(EINVAL);
        if (before.st_size > kPipelineMaximumFileBytes)
            return StatusOfFileTooLarge(out);
        const size_t capacity = static_cast<size_t>(before.st_size) + 1;
        // A file too large for memory is left out alone; the run goes on.
        bytes->data.reset(static_cast<char*>(std::malloc(capacity)));
        if (!bytes->data)
            return StatusOfFileTooLarge(out);
        if (OSStatus err = ReadAll(file.Get(), bytes->data.get(), capacity, &bytes->size))
            return err;
        struct stat after{};
        if (::fstat(file.Get(), &after) != 0)
            return OSStatusFromErrno(errno);
        const FileReadStamp stamp = FileReadStamp::Of(before);
        if (stamp.Matches(after) && bytes->size == static_cast<size_t>(before.st_size)) {
            bytes->stamp = stamp;
            return noErr;
        }
    }
    return StatusOfChangeWhileRead(out);
}

bool StartsWith(std::string_view bytes, std::string_view prefix) {
    return bytes.size() >= prefix.size() && std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

// Contents the documents' reader must decide: UTF-16 marks, a property
// list, gzip or bzip2 data.
bool NeedsWholeChain(std::string_view bytes) {
    return StartsWith(bytes, "\xFE\xFF") || StartsWith(bytes, "\xFF\xFE") || StartsWith(bytes, "bplist00") ||
           StartsWith(bytes, "\x1F\x8B") || StartsWith(bytes, "BZh");
}

bool HasManualEncoding(CFURLRef url) {
    DocumentStateStorageManager* manager = DocumentStateStorageManager::GetSharedManager();
    ObjectRef<CFDictionaryRef> state = Adopt(manager ? manager->CopyState(url) : nullptr);
    UInt32 encoding = kNoTextEncoding;
    return state && GetStoredUInt32(state, CFSTR("ManualTextEncoding"), &encoding) && encoding != kNoTextEncoding;
}

// The encoding plain ASCII is written in unless the file says otherwise
// ("WriteTextEncodingValue", UTF-8 when unset; never a UTF-16 form).
UInt32 DefaultEncodingForASCII() {
    CPrefManager* prefs = CPrefManager::Shared();
    if (!prefs || !prefs->HasPref(CFSTR("WriteTextEncodingValue")))
        return kPseudoEncodingUTF8;
    const UInt32 encoding = prefs->GetUInt32(CFSTR("WriteTextEncodingValue"));
    const TextEncoding converter = EncodingFormOf(encoding).converterEncoding;
    if (converter == kTextEncodingUTF16BE || converter == kTextEncodingUTF16LE ||
        converter == kTextEncodingUnicodeDefault)
        return kPseudoEncodingUTF8;
    return encoding;
}

// Every break made LF; the style of the first one. The bytes (UTF-8) tell
// first, at the speed of the C library's searches, whether there is any
// break besides LF: a CR, or U+2028 or U+2029 (E2 80 A8, E2 80 A9).
void NormaliseLineBreaks(std::string_view bytes, bool ascii, PipelineFileText* text) {
    const bool carriageReturn = std::memchr(bytes.data(), '\r', bytes.size()) != nullptr;
    const bool separator = !ascii && (::memmem(bytes.data(), bytes.size(), "\xE2\x80\xA8", 3) ||
                                      ::memmem(bytes.data(), bytes.size(), "\xE2\x80\xA9", 3));
    int style = kLineBreakStyleLF;
    bool hadBreak = std::memchr(bytes.data(), '\n', bytes.size()) != nullptr;
    if (carriageReturn || separator)
        text->length = ConvertLineBreaksToInternalForm(text->units.get(), static_cast<UInt32>(text->length), false,
                                                       &style, &hadBreak);
    text->foundLineBreak = hadBreak;
    text->lineBreakStyle = hadBreak ? style : kLineBreakStyleLF;
}

// UTF-8 (or plain ASCII) decoded straight from the bytes (true, *err the
// outcome); false when the bytes must go through the whole chain instead.
bool DecodeUTF8Directly(CFURLRef url, const FileBytes& bytes, PipelineFileText* out, OSStatus* err) {
    *err = noErr;
    std::string_view body = bytes.View();
    const bool mark = StartsWith(body, "\xEF\xBB\xBF");
    if (mark)
        body.remove_prefix(3);
    const bool ascii = !mark && IsPlainASCII(body);
    UInt32 asciiEncoding = kPseudoEncodingUTF8;
    if (ascii) {
        asciiEncoding = DefaultEncodingForASCII();
        if (!ReadsASCIIAsItself(asciiEncoding))
            return false;
    }
    if (HasManualEncoding(url))
        return false;
    TextUnitBlock units(static_cast<UniChar*>(std::malloc(std::max<size_t>(body.size(), 1) * sizeof(UniChar))));
    if (!units) {
        *err = StatusOfFileTooLarge(out);
        return true;
    }
    const size_t count = TECDecodeUTF8Into(body.data(), body.size(), units.get());
    if (count == static_cast<size_t>(-1))
        return false;
    out->units = std::move(units);
    out->length = count;
    if (ascii) {
        DescribeTextFileForm(EncodingFormOf(asciiEncoding).converterEncoding, false, &out->kind, &out->encoding);
        out->provisionalEncoding = true;
    } else {
        DescribeTextFileForm(kTextEncodingUTF8, mark, &out->kind, &out->encoding);
    }
    out->stamp = bytes.stamp;
    NormaliseLineBreaks(body, ascii, out);
    return true;
}

// Compressed contents may grow to the bound past which a document asks
// first; a batch run asks nobody and leaves such a file out.
bool DeclineLargeExpansion(CFURLRef, SInt64, SInt64) { return false; }

OSStatus ReadThroughWholeChain(CFURLRef url, const std::string& path, PipelineFileText* out) {
    struct stat before{};
    if (::stat(path.c_str(), &before) != 0)
        return OSStatusFromErrno(errno);
    TextFileReadInfo info;
    info.skipOpenDocuments = true;
    info.confirmLargeExpansion = DeclineLargeExpansion;
    size_t capacity = 0;
    OSStatus err = noErr;
    TextUnitBlock units = ReadTextFileBlockFromURLWithDefaults(url, &info, 0, &capacity, &err);
    if (err != noErr || !units) {
        if (info.account.inflationStop != InflationStop::none)
            return StatusOfFileTooLarge(out);
        out->message = Adopt(CopyTextFileReadRefusal(url, info));
        return err != noErr ? err : OSStatus(ioErr);
    }
    const FileReadStamp stamp = FileReadStamp::Of(before);
    if (!stamp.MatchesFileAt(path.c_str()))
        return StatusOfChangeWhileRead(out);
    out->units = std::move(units);
    out->length = info.length;
    out->kind = info.fileKind;
    out->encoding = info.encodingFound;
    out->foundLineBreak = info.foundLineBreak;
    out->lineBreakStyle = info.lineBreakStyle;
    out->stamp = stamp;
    return noErr;
}

// A string over a text block it owns (the platform's strings copy a block
// they are given; this one refers to it and frees it when it goes).
class AdoptedTextString : public NSString {
public:
    AdoptedTextString(TextUnitBlock units, size_t length)
        : NSString(units.get(), static_cast<CFIndex>(length), true), fUnits(std::move(units)) {}

private:
    TextUnitBlock fUnits;
};

}  // namespace

CFStringRef CreateStringAdoptingText(TextUnitBlock units, size_t length) {
    if (!units)
        return nullptr;
    return new (std::nothrow) AdoptedTextString(std::move(units), length);
}

FileReadStamp FileReadStamp::Of(const struct stat& info) {
    FileReadStamp stamp;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = static_cast<SInt64>(info.st_size);
    stamp.modified = info.st_mtim;
    return stamp;
}

bool FileReadStamp::Matches(const struct stat& info) const {
    return info.st_dev == device && info.st_ino == inode && static_cast<SInt64>(info.st_size) == size &&
           info.st_mtim.tv_sec == modified.tv_sec && info.st_mtim.tv_nsec == modified.tv_nsec;
}

bool FileReadStamp::MatchesFileAt(const char* path) const {
    struct stat info{};
    return IsSet() && path && ::stat(path, &info) == 0 && Matches(info);
}

OSStatus ReadTextFileForPipeline(CFURLRef url, PipelineFileText* out) {
    if (!url || !out)
        return paramErr;
    *out = PipelineFileText{};
    std::string path;
    if (!PathOfURL(url, &path))
        return fnfErr;
    FileBytes bytes;
    if (OSStatus err = ReadFileBytes(path, &bytes, out))
        return err;
    OSStatus err = noErr;
    if (!NeedsWholeChain(bytes.View()) && DecodeUTF8Directly(url, bytes, out, &err))
        return err;
    bytes = FileBytes{};
    *out = PipelineFileText{};
    return ReadThroughWholeChain(url, path, out);
}

OSStatus ResolveProvisionalEncoding(CFURLRef url, const FileReadStamp& stamp, UInt32* encoding, SInt32* kind) {
    std::string path;
    if (!PathOfURL(url, &path))
        return fnfErr;
    if (!stamp.MatchesFileAt(path.c_str()))
        return kFileChangedSinceReadErr;
    PipelineFileText text;
    if (OSStatus err = ReadThroughWholeChain(url, path, &text))
        return err;
    if (!text.stamp.IsSet() || text.stamp.size != stamp.size || !stamp.MatchesFileAt(path.c_str()))
        return kFileChangedSinceReadErr;
    // The text was read as ASCII; an encoding that reads those bytes as
    // other characters would write a different file.
    if (!ReadsASCIIAsItself(text.encoding))
        return kProvisionalEncodingDiffersErr;
    *encoding = text.encoding;
    *kind = text.kind;
    return noErr;
}
