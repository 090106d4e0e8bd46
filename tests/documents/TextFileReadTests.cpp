#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFPropertyList.h"
#include "DocumentsTestSupport.h"
#include "documents/DeclaredEncodingGuess.h"
#include "documents/TextEncodings.h"
#include "documents/TextFileReader.h"
#include "documents/TextFileWriter.h"
#include "foundation/Digests.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <zlib.h>

#include <memory>
#include <random>
#include <string>

namespace fs = std::filesystem;
using doctest::ReadFile;
using doctest::U16;
using doctest::URL;
using doctest::WriteFile;

namespace {

struct ReadResult {
    OSStatus status = noErr;
    std::u16string text;
    TextFileReadInfo info;
};

class TextFileRead : public ::testing::Test {
protected:
    void SetUp() override { fFolder = testsupport::MakeTemporaryFolder("read"); }

    fs::path Make(const std::string& name, const std::string& bytes) {
        fs::path path = fFolder / name;
        WriteFile(path, bytes);
        return path;
    }

    static ReadResult Read(const fs::path& path, UInt32 encodingIn = kDetectTextEncoding,
                           TextEncodingGuessCallback guess = nullptr) {
        ReadResult result;
        result.info.encodingIn = encodingIn;
        result.info.guessCallback = guess;
        URL url(path);
        std::unique_ptr<UniChar[]> text(ReadTextFileFromURL(url, &result.info, &result.status));
        if (text)
            result.text.assign(text.get(), result.info.length);
        return result;
    }

    static std::string Gzip(const std::string& bytes, size_t keep = std::string::npos, int level = 9) {
        const std::string out = doctest::Gzip(bytes, level);
        return keep == std::string::npos ? out : out.substr(0, keep);
    }

    fs::path fFolder;
};

TEST_F(TextFileRead, ByteOrderMarksChooseTheFormAndAreKept) {
    const std::u16string text = U16("h\xC3\xA9llo\n\xE2\x82\xAC");
    struct Case {
        const char* bytes;
        size_t length;
        SInt32 kind;
        UInt32 encoding;
    } cases[] = {
        {"\xEF\xBB\xBFh\xC3\xA9llo\n\xE2\x82\xAC", 13, kTextFileKindUTF8WithBOM, 'utf8'},
        {"\xFE\xFF\x00h\x00\xE9\x00l\x00l\x00o\x00\n\x20\xAC", 16, kTextFileKindUTF16BEWithBOM, 'ut16'},
        {"\xFF\xFEh\x00\xE9\x00l\x00l\x00o\x00\n\x00\xAC\x20", 16, kTextFileKindUTF16LEWithBOM, '61tu'},
    };
    for (const auto& c : cases) {
        fs::path path = Make("bom.txt", std::string(c.bytes, c.length));
        ReadResult r = Read(path);
        ASSERT_EQ(r.status, noErr);
        EXPECT_EQ(r.text, text);
        EXPECT_EQ(r.info.fileKind, c.kind);
        EXPECT_EQ(r.info.encodingFound, c.encoding);
        EXPECT_EQ(r.info.account.encodingSource, kEncodingFromByteOrderMark);
        SInt32 kind = 0;
        EXPECT_EQ(ClassifyTextFileStart(URL(path), &kind), noErr);
        EXPECT_EQ(kind, c.kind);
    }
}

TEST_F(TextFileRead, CompressedFilesReadThroughAndKeepTheirCompression) {
    const std::string plain = "line one\nline two \xC3\xA9\n";
    fs::path gz = Make("a.txt.gz", Gzip(plain));
    ReadResult r = Read(gz);
    ASSERT_EQ(r.status, noErr);
    EXPECT_EQ(r.text, U16(plain));
    EXPECT_EQ(r.info.fileKind, kTextFileKindUTF8 | (1 << 16));

    std::string bz;
    std::u16string units = U16("\xEF\xBB\xBF" "bzipped\n");
    ASSERT_EQ(EncodeTextFileContents(units.data() + 1, static_cast<long>(units.size() - 1),
                                     kTextFileKindUTF8WithBOM | (2 << 16), 0xFFFF, bz, nullptr),
              noErr);
    fs::path bzPath = Make("b.txt.bz2", bz);
    r = Read(bzPath);
    ASSERT_EQ(r.status, noErr);
    EXPECT_EQ(r.text, u"bzipped\n");
    EXPECT_EQ(r.info.fileKind, kTextFileKindUTF8WithBOM | (2 << 16));
    SInt32 kind = 0;
    EXPECT_EQ(ClassifyTextFileStart(URL(bzPath), &kind), noErr);
    EXPECT_EQ(kind, kTextFileKindUTF8WithBOM | 0x20000);

    // Two gzip members read as one text, as gzip -d does.
    r = Read(Make("two.gz", Gzip("first\n") + Gzip("second\n")));
    EXPECT_EQ(r.text, u"first\nsecond\n");
}

TEST_F(TextFileRead, DamagedCompressedDataIsRefusedWithAnAccount) {
    std::string big;
    for (int i = 0; i < 20000; ++i)
        big += "line " + std::to_string(i) + "\n";
    std::string whole = Gzip(big);
    for (size_t keep : {whole.size() - 4, whole.size() / 2, size_t(2)}) {
        ReadResult r = Read(Make("cut.gz", whole.substr(0, keep)));
        EXPECT_EQ(r.status, ioErr) << keep;
        EXPECT_TRUE(r.info.account.compressedDataDamaged);
        EXPECT_TRUE(r.text.empty());
    }
    std::string corrupt = whole;
    corrupt[corrupt.size() / 2] ^= 0x55;
    corrupt[corrupt.size() / 2 + 1] ^= 0x55;
    ReadResult r = Read(Make("corrupt.gz", corrupt));
    EXPECT_EQ(r.status, ioErr);
    EXPECT_TRUE(r.info.account.compressedDataDamaged);
    // A bzip2 header and nothing else.
    r = Read(Make("cut.bz2", "BZh91AY&SY"));
    EXPECT_EQ(r.status, ioErr);
}

TEST_F(TextFileRead, BinaryPropertyListsReadAsTheirXMLText) {
    CFStringRef key = CFSTR("Name");
    CFStringRef value = CFSTR("Caf\u00E9");
    CFDictionaryRef dictionary = CFDictionaryCreate(nullptr, reinterpret_cast<const void**>(&key),
                                                    reinterpret_cast<const void**>(&value), 1,
                                                    &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFDataRef binary = CFPropertyListCreateData(nullptr, dictionary, kCFPropertyListBinaryFormat_v1_0, 0, nullptr);
    CFRelease(dictionary);
    ASSERT_NE(binary, nullptr);
    std::string bytes(reinterpret_cast<const char*>(CFDataGetBytePtr(binary)), CFDataGetLength(binary));
    CFRelease(binary);
    fs::path path = Make("info.plist", bytes);
    ReadResult r = Read(path);
    ASSERT_EQ(r.status, noErr);
    EXPECT_EQ(r.info.fileKind, kTextFileKindBinaryPropertyList);
    EXPECT_EQ(r.info.encodingFound, UInt32('08nb'));
    EXPECT_NE(r.text.find(u"<plist"), std::u16string::npos);
    EXPECT_NE(r.text.find(u"<string>Caf\u00E9</string>"), std::u16string::npos);
    // Written back in its kind, it is the same binary list.
    fs::path out = fFolder / "out.plist";
    ASSERT_EQ(WriteTextToURL(r.text.data(), static_cast<long>(r.text.size()), r.info.fileKind, URL(out), 0xFFFF), noErr);
    EXPECT_EQ(ReadFile(out), bytes);
}

TEST_F(TextFileRead, BinaryPropertyListsTooLargeWhenReadOpenAsTheirBytes) {
    // A billion copies of one string in a couple of hundred bytes: not expanded
    // to XML, the file opens as text of its own bytes.
    const std::string bytes = testsupport::SharedReferenceBinaryPropertyList(30, 2);
    ReadResult r = Read(Make("shared.plist", bytes));
    ASSERT_EQ(r.status, noErr);
    EXPECT_NE(r.info.fileKind, kTextFileKindBinaryPropertyList);
    EXPECT_LE(r.text.size(), bytes.size());
    EXPECT_EQ(r.text.find(u"<plist"), std::u16string::npos);
    // A string shared a hundred times still reads as the XML of the list.
    r = Read(Make("repeated.plist", testsupport::SharedReferenceBinaryPropertyList(1, 100)));
    ASSERT_EQ(r.status, noErr);
    EXPECT_EQ(r.info.fileKind, kTextFileKindBinaryPropertyList);
    size_t copies = 0;
    for (size_t at = r.text.find(u"<string>x</string>"); at != std::u16string::npos;
         at = r.text.find(u"<string>x</string>", at + 1))
        ++copies;
    EXPECT_EQ(copies, 100u);
}

TEST_F(TextFileRead, InvalidUTF8IsToldAndTheBytesStillOpen) {
    const std::string bytes = "caf\xC3\xA9 and \xE9t\xE9\n";
    ReadResult r = Read(Make("latin.txt", bytes));
    ASSERT_EQ(r.status, noErr);
    EXPECT_EQ(r.info.account.firstInvalidByteOffset, 10);
    EXPECT_EQ(r.info.account.refusedEncoding, UInt32('08nb'));
    EXPECT_EQ(r.info.account.encodingSource, kEncodingFromMacRoman);
    EXPECT_EQ(r.info.fileKind, kTextFileKindMacRoman);
    EXPECT_EQ(r.text.size(), bytes.size());  // every byte a character

    // Named explicitly, UTF-8 refuses the file and says where.
    r = Read(Make("latin.txt", bytes), 'utf8');
    EXPECT_EQ(r.status, kTextMalformedInputErr);
    EXPECT_EQ(r.info.account.firstInvalidByteOffset, 10);
    EXPECT_TRUE(r.text.empty());
    // A named encoding that cannot be converted is a refusal of its own.
    r = Read(Make("latin.txt", bytes), 0x7777);
    EXPECT_EQ(r.status, kTextUnsupportedEncodingErr);
}

// A file of megabytes is counted in pieces: a CR LF across a piece's edge
// is one break, a CR at an edge before another CR is a break of its own,
// and the counts and the text are as one pass would make them.
TEST_F(TextFileRead, BreaksAcrossThePiecesOfALargeFileAreCountedOnce) {
    constexpr size_t kPiece = size_t(1) << 20;
    std::string bytes(3 * kPiece + 100, 'x');
    for (size_t i = 40; i < bytes.size(); i += 97)
        bytes[i] = '\n';
    bytes[kPiece - 1] = '\r';  // CR | LF
    bytes[kPiece] = '\n';
    bytes[2 * kPiece - 2] = '\r';  // CR CR | LF
    bytes[2 * kPiece - 1] = '\r';
    bytes[2 * kPiece] = '\n';
    bytes[3 * kPiece - 1] = '\r';  // CR | x
    bytes[3 * kPiece + 5] = '\0';
    std::u16string expected;
    UInt32 lf = 0, cr = 0, crlf = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && bytes[i + 1] == '\n') {
            ++crlf;
            ++i;
        } else if (bytes[i] == '\r') {
            ++cr;
        } else if (bytes[i] == '\n') {
            ++lf;
        } else {
            expected += char16_t(bytes[i]);
            continue;
        }
        expected += u'\n';
    }
    ReadResult r = Read(Make("large-breaks.txt", bytes));
    ASSERT_EQ(r.status, noErr);
    EXPECT_EQ(r.info.account.lfBreaks, lf);
    EXPECT_EQ(r.info.account.crBreaks, cr);
    EXPECT_EQ(r.info.account.crlfBreaks, crlf);
    EXPECT_EQ(r.info.account.nulCharacters, 1u);
    EXPECT_EQ(crlf, 2u);
    EXPECT_EQ(cr, 2u);
    EXPECT_TRUE(r.text == expected);
}

TEST_F(TextFileRead, AccountTellsLineBreaksAndNULs) {
    ReadResult r = Read(Make("mixed.txt", std::string("a\r\nb\rc\nd\r\ne\0f", 13)));
    ASSERT_EQ(r.status, noErr);
    EXPECT_EQ(r.text, std::u16string(u"a\nb\nc\nd\ne\0f", 11));
    EXPECT_EQ(r.info.lineBreakStyle, 2);  // the first break
    EXPECT_TRUE(r.info.foundLineBreak);
    EXPECT_EQ(r.info.account.crlfBreaks, 2u);
    EXPECT_EQ(r.info.account.crBreaks, 1u);
    EXPECT_EQ(r.info.account.lfBreaks, 1u);
    EXPECT_TRUE(r.info.account.mixedLineBreaks);
    EXPECT_EQ(r.info.account.nulCharacters, 1u);

    r = Read(Make("seps.txt", "one\xE2\x80\xA8two\xE2\x80\xA8"));
    EXPECT_EQ(r.text, u"one\ntwo\n");
    EXPECT_EQ(r.info.lineBreakStyle, 3);
    EXPECT_FALSE(r.info.account.mixedLineBreaks);

    r = Read(Make("none.txt", "no breaks"));
    EXPECT_FALSE(r.info.foundLineBreak);
    EXPECT_EQ(r.info.lineBreakStyle, 1);
}

// Runs of NULs and breaks passed over in blocks are all counted, wherever a
// run starts or ends against a block or a piece of the count.
TEST_F(TextFileRead, RunsOfNULsAreCountedBesideTheBreaks) {
    using namespace std::string_literals;
    struct Case {
        const char* name;
        size_t bytes;
        std::string alphabet;  // what the runs are made of
    } cases[] = {
        {"nuls only", (size_t(1) << 20) * 3 + 5, "\0"s},
        {"nuls and feeds", 40000, "\0\0\0\na"s},
        {"feeds and returns", 5000, "\na\r"s},
        {"nuls, feeds and returns", (size_t(1) << 20) + 333, "\0\0\0\na\r\0"s},
    };
    std::mt19937 random(11);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string& alphabet = c.alphabet;
        std::string bytes;
        while (bytes.size() < c.bytes)
            bytes.append(1 + random() % 40, alphabet[random() % alphabet.size()]);
        bytes.resize(c.bytes);
        UInt32 nul = 0, lf = 0, cr = 0, crlf = 0;
        for (size_t i = 0; i < bytes.size(); ++i) {
            nul += bytes[i] == '\0';
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                ++crlf;
                ++i;
            } else {
                lf += bytes[i] == '\n';
                cr += bytes[i] == '\r';
            }
        }
        ReadResult r = Read(Make("runs.bin", bytes));
        ASSERT_EQ(r.status, noErr);
        EXPECT_EQ(r.info.account.nulCharacters, nul);
        EXPECT_EQ(r.info.account.lfBreaks, lf);
        EXPECT_EQ(r.info.account.crBreaks, cr);
        EXPECT_EQ(r.info.account.crlfBreaks, crlf);
        EXPECT_EQ(r.info.length, bytes.size() - crlf);
    }
}

TEST_F(TextFileRead, NonTextAndUnreadableFiles) {
    std::string binary;
    for (int i = 0; i < 4096; ++i)
        binary.push_back(static_cast<char>((i * 131) & 0xFF));
    fs::path path = Make("blob.bin", binary);
    ReadResult r = Read(path);
    ASSERT_EQ(r.status, noErr);
    EXPECT_EQ(r.info.fileKind, kTextFileKindMacRoman);
    EXPECT_GT(r.info.account.nulCharacters, 0u);
    EXPECT_TRUE(r.info.account.mixedLineBreaks);
    EXPECT_EQ(r.info.account.bytesRead, 4096);

    EXPECT_EQ(Read(fFolder / "missing.txt").status, fnfErr);
    EXPECT_NE(Read(fFolder).status, noErr);  // a folder
    fs::path fifo = fFolder / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_NE(Read(fifo).status, noErr);  // refused without blocking
    OSStatus err = noErr;
    EXPECT_EQ(ReadTextFileFromURL(nullptr, nullptr, &err), nullptr);
    EXPECT_EQ(err, paramErr);

    r = Read(Make("empty.txt", ""));
    EXPECT_EQ(r.status, noErr);
    EXPECT_EQ(r.info.length, 0u);
}

TEST_F(TextFileRead, FiftyMegabyteLine) {
    std::string line(50 * 1024 * 1024, 'x');
    line[1000] = '\xC3';
    line[1001] = '\xA9';
    ReadResult r = Read(Make("long.txt", line));
    ASSERT_EQ(r.status, noErr);
    EXPECT_EQ(r.info.length, line.size() - 1);
    EXPECT_EQ(r.info.encodingFound, UInt32('08nb'));
    EXPECT_FALSE(r.info.foundLineBreak);
}

TEST_F(TextFileRead, DeclaredCharsetsThroughTheGuess) {
    // HTML meta charset, in a markup file only.
    std::string html = "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">"
                       "</head><body>\xC0\xC1</body></html>";
    ReadResult r = Read(Make("page.html", html), kDetectTextEncoding, GuessDeclaredEncodingCallback);
    ASSERT_EQ(r.status, noErr);
    EXPECT_EQ(r.info.encodingFound, 0x0502u);
    EXPECT_EQ(r.info.account.encodingSource, kEncodingFromGuess);
    EXPECT_NE(r.text.find(u"\u0410\u0411"), std::u16string::npos);
    r = Read(Make("page.txt", html), kDetectTextEncoding, GuessDeclaredEncodingCallback);
    EXPECT_EQ(r.info.encodingFound, 0u);  // not markup: Mac OS Roman

    // A meta charset naming UTF-16 is not believed.
    std::string utf16 = "<meta charset=\"utf-16\"><p>\xE9</p>";
    r = Read(Make("u.html", utf16), kDetectTextEncoding, GuessDeclaredEncodingCallback);
    EXPECT_EQ(r.info.encodingFound, 0u);
    EXPECT_EQ(r.info.account.encodingSource, kEncodingFromMacRoman);

    // XML declaration.
    r = Read(Make("doc.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?><a>\xB1</a>"), kDetectTextEncoding,
             GuessDeclaredEncodingCallback);
    EXPECT_EQ(r.info.encodingFound, 0x0202u);
    EXPECT_NE(r.text.find(u"\u0105"), std::u16string::npos);

    // CSS @charset, only when white space follows the keyword.
    r = Read(Make("s.css", "@charset \"ISO-8859-1\";\nbody { content: \"\xE9\"; }"), kDetectTextEncoding,
             GuessDeclaredEncodingCallback);
    EXPECT_EQ(r.info.encodingFound, 0x0201u);
    EXPECT_EQ(FindCSSDeclaredEncoding(u"@charset\"ISO-8859-1\";"), 0xFFFFu);
    EXPECT_EQ(FindCSSDeclaredEncoding(u"@CHARSET  \"koi8-r\" ;"), 0x0A02u);
}

TEST_F(TextFileRead, EmacsCodingNearTheEndOfALargeFile) {
    std::string filler;
    while (filler.size() < 100 * 1024)
        filler += "some filler text \xE9\n";
    const std::string block = "\n/* Local Variables: */\n/* coding: iso-latin-1-unix */\n/* End: */\n";
    ReadResult r = Read(Make("end.c", filler + block), kDetectTextEncoding, GuessDeclaredEncodingCallback);
    ASSERT_EQ(r.status, noErr);
    EXPECT_EQ(r.info.encodingFound, 0x0201u);
    EXPECT_EQ(r.info.account.encodingSource, kEncodingFromGuess);

    // 4 KB before the end it is out of reach.
    std::string tail(4096, 'z');
    r = Read(Make("early.c", filler + block + tail), kDetectTextEncoding, GuessDeclaredEncodingCallback);
    EXPECT_EQ(r.info.encodingFound, 0u);

    // A mode line on the first line, through gzip.
    r = Read(Make("mode.c.gz", Gzip("/* -*- mode: c; coding: koi8-r -*- */\n\xC1\xC2\n")), kDetectTextEncoding,
             GuessDeclaredEncodingCallback);
    EXPECT_EQ(r.info.encodingFound, 0x0A02u);
    EXPECT_EQ(r.info.fileKind, kTextFileKindOtherEncoding | (1 << 16));
}

TEST_F(TextFileRead, AttributeAndEditorConfigCharsets) {
    fs::path path = Make("attr.txt", "\xE9t\xE9\n");
    ASSERT_EQ(setxattr(path.c_str(), "user.com.apple.TextEncoding", "windows-1252;1280", 17, 0), 0);
    ReadResult r = Read(path);
    EXPECT_EQ(r.info.encodingFound, 0x0500u);
    EXPECT_EQ(r.info.account.encodingSource, kEncodingFromAttribute);

    fs::path folder = fFolder / "ec";
    fs::create_directory(folder);
    WriteFile(folder / ".editorconfig", "root = true\n[*.txt]\ncharset = latin1\n");
    r = Read(Make("ec/x.txt", "\xE9t\xE9\n"));
    EXPECT_EQ(r.info.encodingFound, 0x0201u);
    EXPECT_EQ(r.info.account.encodingSource, kEncodingFromEditorConfig);
    // Valid UTF-8 comes first.
    r = Read(Make("ec/y.txt", "\xC3\xA9t\xC3\xA9\n"));
    EXPECT_EQ(r.info.encodingFound, UInt32('08nb'));
}

// The block a text storage takes over holds what the program's own read gives,
// for every form read above, with the room asked for after the text.
TEST_F(TextFileRead, TheStorageBlockHoldsTheSameTextAndAccount) {
    struct Case {
        const char* name;
        std::string bytes;
        UInt32 encodingIn;
    } cases[] = {
        {"utf8.txt", "h\xC3\xA9llo\r\nw\xE2\x82\xACrld\n", kDetectTextEncoding},
        {"bom8.txt", "\xEF\xBB\xBFh\xC3\xA9llo\n", kDetectTextEncoding},
        {"be.txt", std::string("\xFE\xFF\x00h\x00\xE9\x00\r\x20\xAC", 10), kDetectTextEncoding},
        {"le.txt", std::string("\xFF\xFEh\x00\xE9\x00\n\x00\xAC\x20", 10), kDetectTextEncoding},
        {"ascii.txt", "plain\rascii\n", kDetectTextEncoding},
        {"roman.txt", "caf\x8E\n\xA5", kDetectTextEncoding},
        {"cp1252.txt", "caf\xE9 \x80\n", 0x0500},
        {"named-le.txt", std::string("a\x00\n\x00", 4), kPseudoEncodingUTF16LE},
        {"nul.txt", std::string("a\0b\n", 4), kDetectTextEncoding},
        {"empty.txt", "", kDetectTextEncoding},
        {"text.txt.gz", Gzip("gzip \xC3\xA9\r\n"), kDetectTextEncoding},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path path = Make(c.name, c.bytes);
        TextFileReadInfo expected;
        expected.encodingIn = c.encodingIn;
        expected.recordLineBreakForms = true;
        OSStatus expectedStatus = noErr;
        std::unique_ptr<UniChar[]> text(ReadTextFileFromURLWithDefaults(URL(path), &expected, &expectedStatus));
        ASSERT_TRUE(text);

        TextFileReadInfo info;
        info.encodingIn = c.encodingIn;
        info.recordLineBreakForms = true;
        OSStatus status = ioErr;
        size_t capacity = 0;
        TextUnitBlock block = ReadTextFileBlockFromURLWithDefaults(URL(path), &info, 100, &capacity, &status);
        ASSERT_EQ(status, noErr);
        ASSERT_TRUE(block);
        EXPECT_EQ(std::u16string(block.get(), info.length), std::u16string(text.get(), expected.length));
        EXPECT_GE(capacity, info.length + 100);
        EXPECT_EQ(info.fileKind, expected.fileKind);
        EXPECT_EQ(info.encodingFound, expected.encodingFound);
        EXPECT_EQ(info.lineBreakStyle, expected.lineBreakStyle);
        EXPECT_EQ(info.foundLineBreak, expected.foundLineBreak);
        EXPECT_EQ(info.account.crBreaks, expected.account.crBreaks);
        EXPECT_EQ(info.account.crlfBreaks, expected.account.crlfBreaks);
        EXPECT_EQ(info.account.lfBreaks, expected.account.lfBreaks);
        EXPECT_EQ(info.account.nulCharacters, expected.account.nulCharacters);
        EXPECT_EQ(info.account.encodingSource, expected.account.encodingSource);
        EXPECT_EQ(info.lineBreakForms.size(), expected.lineBreakForms.size());
    }
    // Failures are the same too.
    fs::path bad = Make("bad.txt", "caf\xE9");
    TextFileReadInfo info;
    info.encodingIn = kPseudoEncodingUTF8;
    OSStatus status = noErr;
    EXPECT_FALSE(ReadTextFileBlockFromURLWithDefaults(URL(bad), &info, 0, nullptr, &status));
    EXPECT_EQ(status, kTextMalformedInputErr);
    EXPECT_FALSE(ReadTextFileBlockFromURLWithDefaults(URL(fFolder / "missing.txt"), &info, 0, nullptr, &status));
    EXPECT_EQ(status, fnfErr);
}

// The digest taken while reading is the SHA-1 of the file's own bytes,
// compressed or not, hashed as it is read or on a worker meanwhile (large
// files), also when a late byte that is not UTF-8 makes the whole file be
// read again; and it tells the file it was taken of.
TEST_F(TextFileRead, TheDigestTakenWhileReadingIsTheFilesSHA1) {
    std::string large;
    while (large.size() < 5 * 1024 * 1024)
        large += "a line of text, with \xC3\xA9 in it\n";
    const std::pair<const char*, std::string> files[] = {
        {"small.txt", "one\ntwo\n"},
        {"empty.txt", ""},
        {"large.txt", large},
        {"large.txt.gz", Gzip(large)},
        {"large-latin1.txt", large + "caf\xE9\n"},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        fs::path path = Make(name, bytes);
        char expected[48];
        CopySHA1HexString(bytes.data(), CC_LONG(bytes.size()), expected, sizeof expected);
        ReadResult r = Read(path);
        ASSERT_EQ(r.status, noErr);
        EXPECT_EQ(r.info.fileDigest.sha1, expected);
        struct stat now {};
        ASSERT_EQ(stat(path.c_str(), &now), 0);
        EXPECT_TRUE(r.info.fileDigest.Describes(now));
        // Once the file is changed it is no longer the one read.
        WriteFile(path, bytes + "more");
        ASSERT_EQ(stat(path.c_str(), &now), 0);
        EXPECT_FALSE(r.info.fileDigest.Describes(now));
    }
}

// A reader that stopped short of the end, or jumped over bytes, has no digest;
// one that read again from the start after a jump has.
TEST_F(TextFileRead, ADigestNeedsEveryByteRead) {
    std::string bytes(5 << 20, 'x');
    fs::path path = Make("partial.txt", bytes);
    char expected[48];
    CopySHA1HexString(bytes.data(), CC_LONG(bytes.size()), expected, sizeof expected);
    FileContentsReader reader;
    ASSERT_EQ(reader.Open(path.string()), noErr);
    std::string part(1000, '\0');
    size_t got = 0;
    ASSERT_EQ(reader.Read(part.data(), part.size(), &got), noErr);
    EXPECT_EQ(reader.GetDigest().sha1, "");
    ASSERT_EQ(reader.Seek(-100, SEEK_END), noErr);
    ContentBytes rest;
    ASSERT_EQ(reader.ReadToEnd(rest, bytes.size()), noErr);
    EXPECT_EQ(reader.GetDigest().sha1, "");  // the middle was never read
    ASSERT_EQ(reader.Seek(0, SEEK_SET), noErr);
    rest = ContentBytes{};
    ASSERT_EQ(reader.ReadToEnd(rest, bytes.size()), noErr);
    EXPECT_EQ(reader.GetDigest().sha1, expected);
}

}  // namespace

// Text decoded as it is read, a megabyte at a time, is the text of the whole
// file decoded at once, wherever a sequence, a CRLF or a surrogate pair falls
// against the chunks' ends; bytes that turn out not to be UTF-8 late in the
// file are read again whole and told where they went wrong.
TEST_F(TextFileRead, DecodingInChunksEqualsDecodingTheWhole) {
    constexpr size_t kChunk = size_t(1) << 20;
    const char* const kTokens[] = {"word", " ", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\r\n", "\r", "\n", "\t"};
    std::mt19937 random(15);
    auto randomBytes = [&](size_t size) {
        std::string bytes;
        while (bytes.size() < size)
            bytes += kTokens[random() % std::size(kTokens)];
        return bytes;
    };
    // The model: the whole decoded at once, then every break made LF.
    auto model = [](std::string_view bytes) {
        std::u16string units;
        EXPECT_EQ(TECConvertBytesToUnicode(kTextEncodingUTF8, bytes.data(), bytes.size(), units, nullptr), noErr);
        std::u16string text;
        for (size_t i = 0; i < units.size(); ++i) {
            if (units[i] == u'\r' && i + 1 < units.size() && units[i + 1] == u'\n')
                continue;
            text += units[i] == u'\r' ? u'\n' : units[i];
        }
        return text;
    };
    int n = 0;
    const char* const kStraddling[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\r\n"};
    for (const char* straddling : kStraddling)
        for (size_t before = 1; before <= 3; ++before)
            for (bool mark : {false, true}) {
                if (mark && before != 1)
                    continue;  // a mark once is enough
                std::string bytes = mark ? "\xEF\xBB\xBF" : "";
                bytes += randomBytes(kChunk - before - bytes.size());
                bytes.resize(kChunk - before);  // may cut a token: make it whole ASCII again
                for (size_t i = bytes.size(); i-- > 0 && static_cast<unsigned char>(bytes[i]) >= 0x80;)
                    bytes[i] = 'x';
                bytes += straddling;
                bytes += randomBytes(5000 + random() % 1000);
                const std::string name = "chunked" + std::to_string(n++) + ".txt";
                SCOPED_TRACE(name);
                const std::u16string expected = model(std::string_view(bytes).substr(mark ? 3 : 0));
                for (const std::string& file : {bytes, Gzip(bytes, std::string::npos, 1)}) {
                    ReadResult r = Read(Make(name, file));
                    ASSERT_EQ(r.status, noErr);
                    ASSERT_EQ(r.text.size(), expected.size());
                    EXPECT_TRUE(r.text == expected);
                    EXPECT_EQ(r.info.fileKind & kTextFileKindMask, mark ? kTextFileKindUTF8WithBOM : kTextFileKindUTF8);
                    EXPECT_EQ(r.info.account.encodingSource, mark ? kEncodingFromByteOrderMark : kEncodingFromUTF8Test);
                    EXPECT_EQ(r.info.account.bytesRead, SInt64(bytes.size()));
                    char sha1[48];
                    CopySHA1HexString(file.data(), CC_LONG(file.size()), sha1, sizeof sha1);
                    EXPECT_EQ(r.info.fileDigest.sha1, sha1);
                }
            }
    // Not UTF-8 past the first chunk: read again whole, as Mac OS Roman.
    std::string latin = randomBytes(kChunk + 5000);
    const size_t bad = latin.size();
    latin += "caf\xE9\n";
    ReadResult r = Read(Make("late-latin.txt", latin));
    ASSERT_EQ(r.status, noErr);
    EXPECT_EQ(r.info.account.firstInvalidByteOffset, SInt64(bad + 3));
    EXPECT_EQ(r.info.account.encodingSource, kEncodingFromMacRoman);
    EXPECT_EQ(r.info.account.bytesRead, SInt64(latin.size()));
    // A sequence cut short at the very end is not UTF-8 either.
    std::string cut = randomBytes(kChunk + 10) + "\xE2\x82";
    r = Read(Make("cut.txt", cut));
    ASSERT_EQ(r.status, noErr);
    EXPECT_EQ(r.info.account.firstInvalidByteOffset, SInt64(cut.size() - 2));
    EXPECT_EQ(r.info.account.encodingSource, kEncodingFromMacRoman);
}

// The block keeps no more room than asked for, even when the size a gzip
// file's last bytes suggest is larger than its text (here junk after the
// stream, which is ignored, reads as a size of 4096).
TEST_F(TextFileRead, TheBlockKeepsOnlyTheRoomAskedFor) {
    fs::path path = Make("junk.txt.gz", Gzip("hello\n") + std::string("\x00\x10\x00\x00", 4));
    TextFileReadInfo info;
    OSStatus status = ioErr;
    size_t capacity = 0;
    TextUnitBlock block = ReadTextFileBlockFromURLWithDefaults(URL(path), &info, 100, &capacity, &status);
    ASSERT_EQ(status, noErr);
    ASSERT_TRUE(block);
    EXPECT_EQ(std::u16string(block.get(), info.length), u"hello\n");
    EXPECT_EQ(capacity, info.length + 100);
}
