/*
 * Checks that a reader gives the same bytes and positions whether a file is stored plain or
 * compressed. One long text is encoded in three ways, written out and opened again, and the same
 * run of reads and seeks is made on each. Positions and sizes refer to the unpacked contents
 * throughout.
 */
#include "DocumentsTestSupport.h"
#include "documents/FileContentsReader.h"
#include "documents/TextFileWriter.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using doctest::WriteFile;

namespace {

// The same contents plain, gzip and bzip2: reads, rewinds and seeks from the
// end behave alike.
TEST(FileContentsReader, PlainAndCompressedReadAndSeekAlike) {
    fs::path folder = testsupport::MakeTemporaryFolder("reader");
    std::u16string text;
    // Each line has 7 characters, all of them ASCII, so plain gets 210000 bytes and the narrowing
    // below loses nothing.
    for (int i = 0; i < 30000; ++i)
        text += u"line " + std::u16string(1, char16_t(u'a' + i % 26)) + u"\n";
    std::string plain;
    for (char16_t c : text)
        plain.push_back(static_cast<char>(c));
    for (int compression = 0; compression <= 2; ++compression) {
        SCOPED_TRACE(compression);
        std::string bytes;
        // The compression goes into the bits from 16 up: 2 becomes 0x20000.
        ASSERT_EQ(EncodeTextFileContents(text.data(), static_cast<long>(text.size()), 3 | (compression << 16), 0xFFFF,
                                         bytes, nullptr),
                  noErr);
        fs::path path = folder / ("f" + std::to_string(compression));
        WriteFile(path, bytes);

        FileContentsReader reader;
        ASSERT_EQ(reader.Open(path.string()), noErr);
        EXPECT_EQ(reader.GetCompression(), compression);
        EXPECT_EQ(reader.GetTotalSize(), static_cast<SInt64>(plain.size()));
        std::string head(10, '\0');
        size_t got = 0;
        EXPECT_EQ(reader.Read(head.data(), head.size(), &got), noErr);
        EXPECT_EQ(head, plain.substr(0, 10));

        EXPECT_EQ(reader.Seek(-3000, SEEK_END), noErr);
        std::string tail(4000, '\0');
        // Asking for 4000 bytes where 3000 remain gives eofErr, yet the 3000 are delivered and
        // counted.
        EXPECT_EQ(reader.Read(tail.data(), tail.size(), &got), eofErr);
        EXPECT_EQ(got, 3000u);
        EXPECT_EQ(tail.substr(0, got), plain.substr(plain.size() - 3000));

        // The read before ended at the end of the contents, so the reader has to go back before it
        // can read everything.
        EXPECT_EQ(reader.Seek(0, SEEK_SET), noErr);
        ContentBytes all;
        EXPECT_EQ(reader.ReadToEnd(all, 1 << 30), noErr);
        EXPECT_EQ(all.View(), plain);
        EXPECT_FALSE(reader.IsDamaged());

        // Exactly at the limit is fine; one byte more is too large.
        EXPECT_EQ(reader.Seek(0, SEEK_SET), noErr);
        all = ContentBytes{};
        EXPECT_EQ(reader.ReadToEnd(all, plain.size()), noErr);
        EXPECT_EQ(reader.Seek(0, SEEK_SET), noErr);
        all = ContentBytes{};
        EXPECT_EQ(reader.ReadToEnd(all, plain.size() - 1), memFullErr);
    }
    FileContentsReader closed;
    size_t got = 0;
    char byte;
    // A reader that was not opened refuses to read or seek and says so with paramErr.
    EXPECT_EQ(closed.Read(&byte, 1, &got), paramErr);
    EXPECT_EQ(closed.Seek(0, SEEK_SET), paramErr);
}

}  // namespace
