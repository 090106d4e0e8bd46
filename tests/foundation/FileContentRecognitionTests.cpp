/*
 * Checks how gzip, bzip2 and property list files are told apart from others, using files written
 * to a fresh temporary folder and then queried by URL or by FSRef. The compressed samples come
 * from zlib and bzlib themselves, while short handmade byte strings probe the edges of each
 * signature. The declared type, the file name and the leading bytes all take part in an answer, so
 * the cases vary one against the others. Opening the compressed files as streams is covered too,
 * and the FIFO checks run on a second thread so that a blocking call is reported as a failure.
 */
#include "FileTestSupport.h"
#include "TestSupport.h"
#include "foundation/FileContentRecognition.h"
#include "foundation/FileNames.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <sys/stat.h>

using namespace filetests;

namespace {

const std::string kText = "The quick brown fox jumps over the lazy dog.\n";

// One line of kText is 45 bytes, newline included, so Repeated(100) is 4500 bytes and
// Repeated(5000) is 225000.
std::string Repeated(int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += kText;
    return text;
}

// The ASSERT macros return from this helper only; the calling test records the failure but runs
// on.
void WriteGzip(const fs::path& path, const std::string& contents) {
    gzFile file = gzopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(gzwrite(file, contents.data(), static_cast<unsigned>(contents.size())), static_cast<int>(contents.size()));
    // Closing flushes the remaining data and writes the gzip trailer, so a failure here would
    // leave an incomplete file.
    ASSERT_EQ(gzclose(file), Z_OK);
}

void WriteBzip2(const fs::path& path, const std::string& contents) {
    BZFILE* file = BZ2_bzopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // BZ2_bzwrite takes a non-const buffer although it only reads from it, hence the cast.
    ASSERT_EQ(BZ2_bzwrite(file, const_cast<char*>(contents.data()), static_cast<int>(contents.size())),
              static_cast<int>(contents.size()));
    BZ2_bzclose(file);
}

// Runs the check on another thread and fails, instead of hanging, when it
// blocks: a writer then opens each FIFO, which lets a blocked reader go on.
template <class Check> void WithoutBlocking(const std::vector<fs::path>& fifos, Check check) {
    // The task takes a copy of the check, but a lambda that captures by reference still points
    // into the caller's frame. That holds because the thread is joined before this function
    // returns.
    std::packaged_task<void()> task(check);
    auto done = task.get_future();
    std::thread runner(std::move(task));
    if (done.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        ADD_FAILURE() << "the call blocked on a FIFO";
        // One check may open several FIFOs in turn, so the release is repeated every 50 ms until
        // the whole task is done.
        while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
            for (const auto& fifo : fifos) {
                // With O_NONBLOCK, opening a FIFO for writing fails at once when nobody is
                // reading, so this thread can't get stuck as well. Closing the writer gives the
                // released reader an end of file.
                int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0)
                    close(writer);
            }
    }
    runner.join();
    // An exception thrown by the check is held in the future and is rethrown here, on the test's
    // own thread.
    done.get();
}

TEST(GzipFiles, AreRecognisedByTheirMagicAndTheirType) {
    auto folder = testsupport::MakeTemporaryFolder("gzip");
    const std::string contents = Repeated(100);
    WriteGzip(folder / "log.gz", contents);
    WriteGzip(folder / "notes.txt", contents);  // gzip bytes, but the name says plain text
    WriteGzip(folder / "archive", contents);     // no extension: the content decides
    WriteFile(folder / "fake.gz", "not compressed at all");
    WriteFile(folder / "tiny.gz", "\x1F\x8B");

    UInt32 size = 0;
    URLFor log(folder / "log.gz");
    EXPECT_TRUE(URLIsGzipFile(log, nullptr, &size));
    // The last four bytes of a gzip file hold the uncompressed length, here 100 × 45 = 4500.
    EXPECT_EQ(size, contents.size());
    URLFor notes(folder / "notes.txt");
    EXPECT_FALSE(URLIsGzipFile(notes, nullptr, nullptr));
    EXPECT_TRUE(URLIsGzipFile(notes, CFSTR("org.gnu.gnu-zip-archive"), nullptr));  // the caller knows better
    EXPECT_TRUE(URLIsGzipFile(notes, CFSTR("org.gnu.gnu-zip-tar-archive"), nullptr));
    URLFor archive(folder / "archive");
    EXPECT_TRUE(URLIsGzipFile(archive, nullptr, nullptr));
    URLFor fake(folder / "fake.gz");
    EXPECT_FALSE(URLIsGzipFile(fake, nullptr, nullptr));
    URLFor tiny(folder / "tiny.gz");
    // Two magic bytes are enough while no size is asked for; the same file is refused once the
    // caller wants one.
    EXPECT_TRUE(URLIsGzipFile(tiny, nullptr, nullptr));
    EXPECT_FALSE(URLIsGzipFile(tiny, nullptr, &size));  // no trailer to read
    URLFor missing(folder / "missing.gz");
    EXPECT_FALSE(URLIsGzipFile(missing, nullptr, nullptr));

    FSRef ref = RefFor(folder / "log.gz");
    // Reset, so that the 4500 left by the URL call can't pass for the answer of the FSRef call.
    size = 0;
    EXPECT_TRUE(FSRefIsGzipFile(&ref, &size));
    EXPECT_EQ(size, contents.size());
    FSRef notesRef = RefFor(folder / "notes.txt");
    EXPECT_FALSE(FSRefIsGzipFile(&notesRef, nullptr));
}

// A bzip2 header is "BZh" followed by a digit from 1 to 9. "BZh" alone stops too early and "BZh0"
// has a digit out of range, so both are refused in spite of their extension.
TEST(Bzip2Files, NeedTheBlockSizeDigit) {
    auto folder = testsupport::MakeTemporaryFolder("bzip2");
    WriteBzip2(folder / "data.bz2", Repeated(10));
    WriteFile(folder / "short.bz2", "BZh");
    WriteFile(folder / "zero.bz2", "BZh0rest");
    WriteFile(folder / "nine.bz2", "BZh9rest");
    UInt32 size = 0;
    URLFor data(folder / "data.bz2");
    EXPECT_TRUE(URLIsBzip2File(data, nullptr, &size));
    // The bzip2 format stores no uncompressed length, so success comes with all bits set instead
    // of a size.
    EXPECT_EQ(size, 0xFFFFFFFFu);
    for (const char* name : {"short.bz2", "zero.bz2"}) {
        URLFor url(folder / name);
        EXPECT_FALSE(URLIsBzip2File(url, nullptr, nullptr)) << name;
    }
    URLFor nine(folder / "nine.bz2");
    // Eight bytes with a good header pass although no valid stream follows: recognition doesn't
    // decompress.
    EXPECT_TRUE(URLIsBzip2File(nine, nullptr, nullptr));
    // A declared type that isn't bzip2 outweighs both the matching name and the matching bytes.
    EXPECT_FALSE(URLIsBzip2File(nine, CFSTR("public.plain-text"), nullptr));
    FSRef ref = RefFor(folder / "data.bz2");
    EXPECT_TRUE(FSRefIsBzip2File(&ref, nullptr));
}

TEST(CompressedStreams, ReadBackWhatWasWritten) {
    auto folder = testsupport::MakeTemporaryFolder("streams");
    const std::string contents = Repeated(5000);  // larger than one buffer
    WriteGzip(folder / "big.gz", contents);
    WriteBzip2(folder / "big.bz2", contents);

    OSStatus err = -1;
    FSRef gz = RefFor(folder / "big.gz");
    gzFile gzipped = GzipOpenFSRef(&gz, "rb", &err);
    ASSERT_NE(gzipped, nullptr);
    EXPECT_EQ(err, noErr);
    // Ten spare bytes let a stream that yields too much show up as a larger count; a buffer of the
    // exact size would hide it.
    std::string read(contents.size() + 10, '\0');
    EXPECT_EQ(gzread(gzipped, read.data(), static_cast<unsigned>(read.size())), static_cast<int>(contents.size()));
    read.resize(contents.size());
    EXPECT_EQ(read, contents);
    gzclose(gzipped);

    FSRef bz = RefFor(folder / "big.bz2");
    BZFILE* bzipped = Bzip2OpenFSRef(&bz, "rb", &err);
    ASSERT_NE(bzipped, nullptr);
    std::string bzRead(contents.size() + 10, '\0');
    EXPECT_EQ(BZ2_bzread(bzipped, bzRead.data(), static_cast<int>(bzRead.size())), static_cast<int>(contents.size()));
    bzRead.resize(contents.size());
    EXPECT_EQ(bzRead, contents);
    BZ2_bzclose(bzipped);

    // Writing through a handle replaces the file's contents.
    gzipped = GzipOpenFSRef(&gz, "wb", &err);
    ASSERT_NE(gzipped, nullptr);
    gzwrite(gzipped, "short", 5);
    // The trailer is written on closing, so the size can be read back only after this call. It
    // must then be 5, with nothing left of the earlier 225000 bytes.
    gzclose(gzipped);
    URLFor url(folder / "big.gz");
    UInt32 size = 0;
    EXPECT_TRUE(URLIsGzipFile(url, nullptr, &size));
    EXPECT_EQ(size, 5u);

    fs::remove(folder / "big.bz2");
    EXPECT_EQ(Bzip2OpenFSRef(&bz, "rb", &err), nullptr);
    EXPECT_EQ(err, coreFoundationUnknownErr);  // the reference no longer has a path
}

TEST(Recognition, NeverOpensAFIFOForReading) {
    auto folder = testsupport::MakeTemporaryFolder("fifo");
    ASSERT_EQ(mkfifo((folder / "pipe.gz").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((folder / "pipe.plist").c_str(), 0600), 0);
    WithoutBlocking({folder / "pipe.gz", folder / "pipe.plist"}, [&] {
        URLFor url(folder / "pipe.gz");
        // The types are passed explicitly so that they match, which leaves the kind of file as the
        // reason to refuse.
        EXPECT_FALSE(URLIsGzipFile(url, CFSTR("org.gnu.gnu-zip-archive"), nullptr));
        EXPECT_FALSE(URLIsBzip2File(url, CFSTR("public.bzip2-archive"), nullptr));
        FSRef gz = RefFor(folder / "pipe.gz"), plist = RefFor(folder / "pipe.plist");
        EXPECT_FALSE(FSRefIsXMLPropertyList(&plist));
        EXPECT_FALSE(FSRefIsBinaryPropertyList(&plist));
        // Starts as noErr, so the error below has to be set by the call itself.
        OSStatus err = noErr;
        EXPECT_EQ(GzipOpenFSRef(&gz, "rb", &err), nullptr);
        EXPECT_EQ(err, kPOSIXErrorStatusBase + EINVAL);
        EXPECT_EQ(Bzip2OpenFSRef(&gz, "rb", &err), nullptr);
        EXPECT_EQ(err, kPOSIXErrorStatusBase + EINVAL);
    });
}

// Puts a byte order mark in front and widens each character with a zero byte: '<' becomes 3C 00 in
// little endian and 00 3C in big endian. This is right for ASCII input only.
std::string UTF16(const std::string& ascii, bool bigEndian) {
    std::string bytes;
    if (bigEndian)
        bytes = "\xFE\xFF";
    else
        bytes = "\xFF\xFE";
    for (char c : ascii) {
        if (bigEndian)
            bytes += '\0';
        bytes += c;
        if (!bigEndian)
            bytes += '\0';
    }
    return bytes;
}

TEST(PropertyListRecognition, AreRecognisedInEachForm) {
    auto folder = testsupport::MakeTemporaryFolder("plists");
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist>\n<plist version=\"1.0\"><dict/></plist>\n";
    // Both answers are given for each file, so a recogniser that also accepts the other form is
    // caught. An XML declaration without a plist isn't enough, and "bplist0" is one byte short of
    // the eight-byte signature.
    struct Case {
        const char* name;
        std::string contents;
        bool isXML;
        bool isBinary;
    } cases[] = {
        {"utf8.plist", xml, true, false},
        {"utf16le.plist", UTF16(xml, false), true, false},
        {"utf16be.plist", UTF16(xml, true), true, false},
        {"html.xml", "<?xml version=\"1.0\"?><html/>", false, false},
        {"late.plist", std::string(5000, ' ') + xml, false, false},  // past the first 4096 bytes
        {"binary.plist", std::string("bplist00") + std::string(40, '\0'), false, true},
        {"old.plist", "bplist0", false, false},
        {"empty.plist", "", false, false},
    };
    for (const auto& c : cases) {
        WriteFile(folder / c.name, c.contents);
        FSRef ref = RefFor(folder / c.name);
        EXPECT_EQ(FSRefIsXMLPropertyList(&ref), c.isXML) << c.name;
        EXPECT_EQ(FSRefIsBinaryPropertyList(&ref), c.isBinary) << c.name;
        // The in-memory check gets the same bytes as the file and has to agree with the FSRef
        // form.
        EXPECT_EQ(DataIsBinaryPropertyList(c.contents.data(), c.contents.size()), c.isBinary) << c.name;
    }
    // Eight is long enough for the signature, so the null pointer itself must be what is refused.
    EXPECT_FALSE(DataIsBinaryPropertyList(nullptr, 8));
}

}  // namespace
