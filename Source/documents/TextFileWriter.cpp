/*
 * Converts UTF-16 text to the bytes of a file and puts them in place of the old one. The
 * whole-text route builds the bytes in memory with EncodeTextFileContents, then hands them to an
 * StAtomicFileReplacement, either through WriteBytes or, in stages, through StPendingTextFileSave.
 * WriteTextChunksToURL reads its text twice instead, checking on the first pass and streaming on
 * the second, and falls back to the whole-text route for formats that cannot be cut up. FormFor
 * picks encoding and mark for both routes, so they agree. Around the replacement errors are errno
 * values; StatusOfErrno turns them into the status returned.
 */
#include "documents/TextFileWriter.h"
#include "documents/RecentSaveFolders.h"

#include "CoreFoundation/CFPropertyList.h"
#include "CoreServices/FileErrors.h"
#include "CoreServices/Folders.h"
#include "Posix/AtomicFileReplacement.h"
#include "documents/FileContentsReader.h"
#include "documents/TextEncodings.h"
#include "documents/TextFileReader.h"
#include "foundation/CPrefManager.h"
#include "foundation/ObjectRef.h"

#include <bzlib.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>

namespace {


// The key is tested before it is read, so a stored 0, which is the value of MacRoman, counts as a
// choice and not as a missing preference.
UInt32 DefaultWriteEncoding() {
    CPrefManager* prefs = CPrefManager::Shared();
    if (!prefs || !prefs->HasPref(CFSTR("WriteTextEncodingValue")))
        return kPseudoEncodingUTF8;
    return prefs->GetUInt32(CFSTR("WriteTextEncodingValue"));
}

// The converter encoding and mark the format and encoding ask for.
EncodingForm FormFor(UInt32 format, TextEncoding encoding, bool* propertyList) {
    *propertyList = false;
    // The mask drops the compression bits, so a kind picks the same case with or without
    // compression. The kinds listed here fix the encoding themselves and ignore the argument.
    switch (static_cast<SInt32>(format & kTextFileKindMask)) {
    case kTextFileKindMacRoman:
        return {kTextEncodingMacRoman, false};
    case kTextFileKindUTF16BE:
        return {kTextEncodingUTF16BE, false};
    case kTextFileKindUTF16LE:
        return {kTextEncodingUTF16LE, false};
    case kTextFileKindUTF8:
        return {kTextEncodingUTF8, false};
    case kTextFileKindUTF16BEWithBOM:
        return {kTextEncodingUTF16BE, true};
    case kTextFileKindUTF16LEWithBOM:
        return {kTextEncodingUTF16LE, true};
    case kTextFileKindUTF8WithBOM:
        return {kTextEncodingUTF8, true};
    // The text is taken as XML: it becomes UTF-8 first, and the flag tells the caller to run
    // BinaryPropertyListFromXML on the result. A byte-order mark has no place in the binary form.
    case kTextFileKindBinaryPropertyList:
        *propertyList = true;
        return {kTextEncodingUTF8, false};
    default:
        // Neither the kind nor necessarily the caller has chosen here; kNoTextEncoding brings in
        // the preference. EncodingFormOf then splits the value into a converter encoding and a
        // mark.
        return EncodingFormOf(encoding == kNoTextEncoding ? DefaultWriteEncoding() : encoding);
    }
}

// Parses the text into a property list and serializes that again as binary. Text that does not
// parse gives coreFoundationUnknownErr, and out is assigned only at the very end, so a failure
// leaves it alone.
OSStatus BinaryPropertyListFromXML(const std::string& xml, std::string& out) {
    ObjectRef<CFDataRef> data =
        Adopt(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(xml.data()), static_cast<CFIndex>(xml.size())));
    if (!data)
        return memFullErr;
    ObjectRef<CFPropertyListRef> list =
        Adopt(CFPropertyListCreateWithData(nullptr, data, kCFPropertyListImmutable, nullptr, nullptr));
    if (!list)
        return coreFoundationUnknownErr;
    ObjectRef<CFDataRef> binary = Adopt(CFPropertyListCreateData(nullptr, list, kCFPropertyListBinaryFormat_v1_0, 0, nullptr));
    if (!binary)
        return coreFoundationUnknownErr;
    out.assign(reinterpret_cast<const char*>(CFDataGetBytePtr(binary)), static_cast<size_t>(CFDataGetLength(binary)));
    return noErr;
}

// gzip with a fixed header (no name, no time), so the same text always gives
// the same bytes.
OSStatus Gzip(const std::string& in, std::string& out) {
    z_stream stream{};
    // 15 is the largest window (32 KB); the added 16 makes zlib write a gzip header and trailer
    // instead of its own. StreamedFileBytes::begin must use the same values.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return memFullErr;
    // Room for the worst case, because deflate is called just once: with Z_FINISH it must reach
    // Z_STREAM_END in that call, and anything else is reported as ioErr.
    out.resize(deflateBound(&stream, static_cast<uLong>(in.size())) + 32);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    stream.avail_in = static_cast<uInt>(in.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    int result = deflate(&stream, Z_FINISH);
    size_t produced = stream.total_out;
    // Ended before the result is tested, so the error return below frees zlib's state too.
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        return ioErr;
    out.resize(produced);
    return noErr;
}

OSStatus Bzip2(const std::string& in, std::string& out) {
    // The documented worst case: 1% larger plus 600 bytes.
    unsigned int size = static_cast<unsigned int>(in.size() + in.size() / 100 + 601);
    // For 1000 bytes of input this is 1000 + 10 + 601 = 1611. The variable goes in as the room
    // available and comes back as the length used, which the last resize cuts the string to.
    out.resize(size);
    int result = BZ2_bzBuffToBuffCompress(out.data(), &size, const_cast<char*>(in.data()),
                                          static_cast<unsigned int>(in.size()), 9, 0, 0);
    if (result == BZ_MEM_ERROR)
        return memFullErr;
    if (result != BZ_OK)
        return ioErr;
    out.resize(size);
    return noErr;
}

// An empty string stands for a null URL as well as for one without a file path that fits; callers
// test for it and return paramErr.
std::string PathOfURL(CFURLRef url) {
    char path[PATH_MAX];
    if (!url || !CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof path))
        return {};
    return path;
}

OSErr StatusOfErrno(int error) { return static_cast<OSErr>(OSStatusFromErrno(error)); }

// The end of a save: the replacement committed when nothing failed before
// (error 0) and the saved file noted; else the first failure's status.
OSErr CommitSave(StAtomicFileReplacement& replacement, int error) {
    if (error == 0)
        error = replacement.commit();
    if (error != 0)
        return StatusOfErrno(error);
    NoteSavedFile(replacement.targetPath());
    return noErr;
}

// An error from begin or write skips the later steps and goes to CommitSave, which then does not
// commit; the replacement is destroyed with the old file still in place.
OSErr WriteBytes(const std::string& path, const std::string& bytes) {
    if (path.empty())
        return paramErr;
    StAtomicFileReplacement replacement(path);
    replacement.rewriteInPlaceWhereNeeded(Folders::TemporaryItemsFolder());
    int error = replacement.begin();
    if (error == 0)
        error = replacement.write(bytes.data(), bytes.size());
    return CommitSave(replacement, error);
}

// Called before the conversion, so the record tells the encoding and mark even when the conversion
// then fails. The -1 clears an index left from an earlier use.
void FillRecord(TextFileConversionRecord* record, const EncodingForm& form, int compression) {
    if (!record)
        return;
    record->converterEncoding = form.converterEncoding;
    record->byteOrderMark = form.byteOrderMark;
    record->compression = compression;
    record->unmappableCharacterIndex = -1;
}

// The check of every chunk; the index of a character that does not convert
// counts from the start of the whole text.
OSStatus CheckChunks(TextFileChunks& text, TextEncoding converterEncoding, TextFileConversionRecord* record) {
    text.Restart();
    std::u16string_view chunk;
    size_t offset = 0;
    while (text.Next(&chunk)) {
        size_t bad = 0;
        OSStatus status = TECCheckUnicodeToBytes(converterEncoding, chunk.data(), chunk.size(), &bad);
        // With a first chunk of 1000 units and a bad character at 20 in the second, offset is 1000
        // and the index 1020. The clamp keeps the value within SInt32, since the total length is
        // tested only after the loop.
        if (status == kTECUnmappableElementErr && record)
            record->unmappableCharacterIndex = static_cast<SInt32>(std::min<size_t>(offset + bad, INT32_MAX));
        if (status != noErr)
            return status;
        offset += chunk.size();
    }
    // The same length limit as in ArgumentsValid, applied to the sum of the chunks.
    return offset <= size_t(INT32_MAX) ? OSStatus(noErr) : OSStatus(paramErr);
}

std::u16string GatherChunks(TextFileChunks& text) {
    std::u16string whole;
    // CheckChunks has already read to the end; without the restart nothing would be gathered. Each
    // chunk is copied at once because it is valid only until the next call of Next.
    text.Restart();
    std::u16string_view chunk;
    while (text.Next(&chunk))
        whole.append(chunk);
    return whole;
}

// Where streamed bytes go: the replacement's file, through gzip when asked.
class StreamedFileBytes {
public:
    // Call begin once, then put as often as needed, then finish once. The file is borrowed and
    // must outlive this object; without gzip, begin and finish do nothing and put writes straight
    // through.
    StreamedFileBytes(StAtomicFileReplacement& file, bool gzip) : fFile(file), fGzip(gzip) {}
    // The flag is set only after deflateInit2 succeeded, so an early return of the writer frees
    // zlib's state and a stream that was never set up is not ended.
    ~StreamedFileBytes() {
        if (fDeflating)
            deflateEnd(&fStream);
    }
    // A copy would share zlib's state and end it a second time.
    StreamedFileBytes(const StreamedFileBytes&) = delete;
    StreamedFileBytes& operator=(const StreamedFileBytes&) = delete;

    // 0 or errno (memory: ENOMEM).
    int begin() {
        if (!fGzip)
            return 0;
        // The same header and settings as Gzip above, so that the bytes are the same.
        if (deflateInit2(&fStream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            return ENOMEM;
        // Set before the resize, which can throw: the destructor then still ends the stream.
        fDeflating = true;
        fOut.resize(kOutBytes);
        return 0;
    }
    int put(std::string_view bytes) {
        return fGzip ? deflateSome(bytes, Z_NO_FLUSH) : fFile.write(bytes.data(), bytes.size());
    }
    // Pushes out what deflate still holds back, and the gzip trailer. Without this call the
    // compressed file would be cut short.
    int finish() { return fGzip ? deflateSome({}, Z_FINISH) : 0; }

private:
    static constexpr size_t kOutBytes = size_t(1) << 18;

    // Feeds one piece of input to deflate and writes the output a buffer at a time. If 600 KB come
    // out, the passes write 256, 256 and 88 KB; the room left in the third shows that nothing is
    // pending. With Z_FINISH the loop also goes on until Z_STREAM_END.
    int deflateSome(std::string_view bytes, int flush) {
        fStream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
        // The cast loses nothing because PutInSteps passes at most kLargestZlibInput bytes. finish
        // passes an empty view, whose null pointer zlib accepts with a count of 0.
        fStream.avail_in = static_cast<uInt>(bytes.size());
        int result = Z_OK;
        do {
            fStream.next_out = reinterpret_cast<Bytef*>(fOut.data());
            fStream.avail_out = static_cast<uInt>(fOut.size());
            result = deflate(&fStream, flush);
            // Z_BUF_ERROR is no failure here: after a pass that filled the buffer exactly, the
            // next may find nothing to do. It then produces 0 bytes and the loop ends.
            if (result == Z_STREAM_ERROR)
                return EIO;
            const size_t produced = fOut.size() - fStream.avail_out;
            if (int error = fFile.write(fOut.data(), produced))
                return error;
        } while (fStream.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
        return 0;
    }

    StAtomicFileReplacement& fFile;
    bool fGzip;
    bool fDeflating = false;
    // Zeroed, because deflateInit2 reads the allocator fields, and null there selects zlib's own
    // allocator.
    z_stream fStream{};
    std::string fOut;
};

// Chunks bigger than this go to zlib in steps its counters can hold.
constexpr size_t kLargestZlibInput = size_t(1) << 30;

// A string of 2.5 GB goes out as pieces of 1, 1 and 0.5 GB, substr clipping the last one. An empty
// string makes no call of put.
int PutInSteps(StreamedFileBytes& out, const std::string& bytes) {
    for (size_t start = 0; start < bytes.size(); start += kLargestZlibInput)
        if (int error = out.put(std::string_view(bytes).substr(start, kLargestZlibInput)))
            return error;
    return 0;
}

OSErr WriteStreamed(TextFileChunks& text, const EncodingForm& form, bool gzip, const std::string& path) {
    StAtomicFileReplacement replacement(path);
    replacement.rewriteInPlaceWhereNeeded(Folders::TemporaryItemsFolder());
    if (int error = replacement.begin())
        return StatusOfErrno(error);
    StreamedFileBytes out(replacement, gzip);
    int error = out.begin();
    // The mark goes through out rather than straight to the file, so with gzip it lies inside the
    // compressed data, just as EncodeTextFileContents places it.
    if (error == 0 && form.byteOrderMark)
        error = out.put(ByteOrderMarkFor(form.converterEncoding));
    // The second pass: CheckChunks has left the text at its end.
    text.Restart();
    std::u16string_view chunk;
    std::string bytes;
    while (error == 0 && text.Next(&chunk)) {
        size_t bad = 0;
        OSStatus status = TECConvertUnicodeToBytes(form.converterEncoding, chunk.data(), chunk.size(), bytes, &bad);
        if (status != noErr)
            return static_cast<OSErr>(status);  // the replacement is abandoned
        error = PutInSteps(out, bytes);
    }
    // Must come before the commit, or the file would be renamed into place without its last
    // compressed bytes.
    if (error == 0)
        error = out.finish();
    return CommitSave(replacement, error);
}

// A null text is accepted only with length 0. The upper limit lets an index into the text fit the
// record's SInt32.
bool ArgumentsValid(const UniChar* text, long length) { return length >= 0 && (text || length == 0) && length <= INT32_MAX; }

}  // namespace

// Works in a fixed order: convert, then make the property list or prepend the mark, then compress,
// so that the compressed data holds the complete file. outBytes is cleared first, so refused
// arguments do not leave old bytes in it.
OSStatus EncodeTextFileContents(const UniChar* text, long length, UInt32 format, TextEncoding encoding,
                                std::string& outBytes, TextFileConversionRecord* record) {
    outBytes.clear();
    if (!ArgumentsValid(text, length))
        return paramErr;
    // For kind | 1 << 16 this gives 1. The test below relies on bzip2 having the highest code in
    // use; a higher one added later is refused until the test is widened.
    int compression = static_cast<int>((format >> kTextFileCompressionShift) & 0xFF);
    if (compression > kFileCompressionBzip2)
        return paramErr;
    bool propertyList = false;
    EncodingForm form = FormFor(format, encoding, &propertyList);
    FillRecord(record, form, compression);
    try {
        std::string body;
        size_t bad = 0;
        OSStatus status = TECConvertUnicodeToBytes(form.converterEncoding, text, static_cast<size_t>(length), body, &bad);
        if (status != noErr) {
            // ArgumentsValid has limited the length, so the index fits. Other failures leave it at
            // -1.
            if (record && status == kTECUnmappableElementErr)
                record->unmappableCharacterIndex = static_cast<SInt32>(bad);
            return status;
        }
        if (propertyList) {
            std::string binary;
            status = BinaryPropertyListFromXML(body, binary);
            if (status != noErr)
                return status;
            body.swap(binary);
        } else if (form.byteOrderMark) {
            body.insert(0, ByteOrderMarkFor(form.converterEncoding));
        }
        if (compression == kFileCompressionGzip)
            status = Gzip(body, outBytes);
        else if (compression == kFileCompressionBzip2)
            status = Bzip2(body, outBytes);
        else
            outBytes.swap(body);
        return status;
    } catch (const std::bad_alloc&) {
        // Drops a partly built result, so running out of memory gives an empty string and a status
        // instead of an exception.
        outBytes.clear();
        return memFullErr;
    }
}

OSErr WriteTextChunksToURL(TextFileChunks& text, UInt32 format, CFURLRef url, TextEncoding encoding,
                           TextFileConversionRecord* record) {
    const std::string path = PathOfURL(url);
    if (path.empty())
        return paramErr;
    const int compression = static_cast<int>((format >> kTextFileCompressionShift) & 0xFF);
    if (compression > kFileCompressionBzip2)
        return paramErr;
    bool propertyList = false;
    const EncodingForm form = FormFor(format, encoding, &propertyList);
    FillRecord(record, form, compression);
    try {
        // The whole text is checked before the file is touched, so an unmappable character near
        // the end costs no half-written temporary file.
        if (OSStatus status = CheckChunks(text, form.converterEncoding, record))
            return static_cast<OSErr>(status);
        // These cases need the text in one piece: a property list is parsed as a whole, Bzip2
        // compresses a single buffer, and an encoding not converted character by character could
        // give other bytes when the text is cut into chunks.
        if (propertyList || compression == kFileCompressionBzip2 ||
            !TECConvertsCharacterByCharacter(form.converterEncoding)) {
            const std::u16string whole = GatherChunks(text);
            // The length fits because CheckChunks refused longer texts. The record is already
            // filled, so WriteTextToURL need not report into it.
            return WriteTextToURL(whole.data(), long(whole.size()), format, url, encoding);
        }
        return WriteStreamed(text, form, compression == kFileCompressionGzip, path);
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
}

OSErr WriteTextToURL(const UniChar* text, long length, UInt32 format, CFURLRef url, TextEncoding encoding) {
    std::string path = PathOfURL(url);
    if (path.empty())
        return paramErr;
    std::string bytes;
    // Encoding is complete before WriteBytes opens anything, so a conversion failure leaves the
    // disk untouched.
    OSStatus status = EncodeTextFileContents(text, length, format, encoding, bytes, nullptr);
    if (status != noErr)
        return static_cast<OSErr>(status);
    return WriteBytes(path, bytes);
}

// Differs from WriteTextToURL only in where the path comes from: an FSRef, which can only name a
// file that exists.
OSErr WriteTextToFile(const UniChar* text, long length, UInt32 format, const FSRef* file, TextEncoding encoding) {
    if (!file)
        return paramErr;
    char path[PATH_MAX];
    OSStatus status = FSRefMakePath(file, reinterpret_cast<UInt8*>(path), sizeof path);
    if (status != noErr)
        return static_cast<OSErr>(status);
    std::string bytes;
    status = EncodeTextFileContents(text, length, format, encoding, bytes, nullptr);
    if (status != noErr)
        return static_cast<OSErr>(status);
    return WriteBytes(path, bytes);
}

// Runs the converter's check alone. noErr therefore speaks for the characters, not for whether the
// text parses as a property list or compresses.
OSErr CheckTextFileConversion(const UniChar* text, long length, UInt32 format, const FSRef* /*file*/,
                              TextEncoding encoding, TextFileConversionRecord* record) {
    if (!ArgumentsValid(text, length))
        return paramErr;
    bool propertyList = false;
    EncodingForm form = FormFor(format, encoding, &propertyList);
    if (record) {
        record->converterEncoding = form.converterEncoding;
        record->byteOrderMark = form.byteOrderMark;
        record->compression = static_cast<int>((format >> kTextFileCompressionShift) & 0xFF);
        record->unmappableCharacterIndex = -1;
    }
    size_t bad = 0;
    OSStatus status = TECCheckUnicodeToBytes(form.converterEncoding, text, static_cast<size_t>(length), &bad);
    if (status == kTECUnmappableElementErr && record)
        record->unmappableCharacterIndex = static_cast<SInt32>(bad);
    return static_cast<OSErr>(status);
}

// Defined here and not in the header, where StAtomicFileReplacement is only declared: the
// unique_ptr needs the complete type to destroy it.
StPendingTextFileSave::StPendingTextFileSave() = default;

StPendingTextFileSave::~StPendingTextFileSave() { Discard(); }

OSErr StPendingTextFileSave::Write(const UniChar* text, long length, UInt32 format, CFURLRef url,
                                   TextEncoding encoding) {
    // A second Write drops a save still pending from the first.
    Discard();
    fPath = PathOfURL(url);
    if (fPath.empty())
        return paramErr;
    std::string bytes;
    if (OSStatus status = EncodeTextFileContents(text, length, format, encoding, bytes, nullptr))
        return static_cast<OSErr>(status);
    // Kept on the heap as a member because it must live on until Commit or Discard, across several
    // calls.
    fReplacement = std::make_unique<StAtomicFileReplacement>(fPath);
    fReplacement->rewriteInPlaceWhereNeeded(Folders::TemporaryItemsFolder());
    int error = fReplacement->begin();
    if (error == 0)
        error = fReplacement->write(bytes.data(), bytes.size());
    // After a failed Write nothing is pending, so MakeDurable and Commit answer paramErr.
    if (error != 0)
        Discard();
    return error ? StatusOfErrno(error) : OSErr(noErr);
}

OSErr StPendingTextFileSave::MakeDurable() {
    if (!fReplacement)
        return paramErr;
    if (int error = fReplacement->makeDurable()) {
        Discard();
        return StatusOfErrno(error);
    }
    return noErr;
}

// Checks only that a Write is pending; calling MakeDurable first is up to the caller.
OSErr StPendingTextFileSave::Commit(const std::function<int()>& beforeRename) {
    if (!fReplacement)
        return paramErr;
    const int error = fReplacement->renameOverTarget(beforeRename);
    // Copied now, since the replacement that holds the path is destroyed on the next line. That
    // happens after a failure or a veto as well, so another try needs a new Write.
    const std::string target = fReplacement->targetPath();
    fReplacement.reset();
    if (error != 0)
        return StatusOfErrno(error);
    NoteSavedFile(target);
    return noErr;
}

// Does nothing when no save is pending, so it may be repeated, and the destructor can call it
// after a Commit.
void StPendingTextFileSave::Discard() {
    if (fReplacement)
        fReplacement->discard();
    fReplacement.reset();
}

void SyncFolderOfSavedFile(const std::string& path) { SyncFolderOfFile(path); }
