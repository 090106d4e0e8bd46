/*
 * Feeds hostile bytes to ReadTextFileFromURL and checks that each read ends in text or in one of
 * the expected errors. Both tests write a file into a temporary folder and read it back through
 * ReadWith, which also checks that the returned pointer and the status agree. The random
 * generators have fixed seeds, so a failing input comes back on the next run.
 */
#include "CoreServices/TextEncodingConverter.h"
#include "DocumentsTestSupport.h"
#include "documents/TextFileReader.h"
#include "documents/TextFileWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace fs = std::filesystem;
using doctest::URL;
using doctest::WriteFile;

namespace {

OSStatus ReadWith(const fs::path& path, UInt32 encodingIn, TextFileReadInfo* info) {
    info->encodingIn = encodingIn;
    OSStatus err = noErr;
    std::unique_ptr<UniChar[]> text(ReadTextFileFromURL(URL(path), info, &err));
    // Text comes back exactly when the status is noErr: a null pointer with noErr, or text beside
    // an error, fails here whatever the caller goes on to check.
    EXPECT_EQ(text != nullptr, err == noErr);
    return err;
}

// Random bytes named as every encoding the converter has: either text or a
// refusal that says where, never anything else.
TEST(BadInput, RandomBytesInEveryEncoding) {
    fs::path folder = testsupport::MakeTemporaryFolder("bad");
    std::mt19937 random(20261219);
    std::string bytes(4096, '\0');
    for (auto& b : bytes)
        b = static_cast<char>(random() & 0xFF);
    fs::path path = folder / "noise.bin";
    WriteFile(path, bytes);
    ItemCount count = 0;
    // The first call gives the count that sizes the vector, the second fills it.
    TECCountAvailableTextEncodings(&count);
    std::vector<TextEncoding> encodings(count);
    TECGetAvailableTextEncodings(encodings.data(), count, &count);
    // A converter that listed few or no encodings would let the loop below pass having tested
    // little.
    ASSERT_GT(count, 30u);
    for (TextEncoding encoding : encodings) {
        TextFileReadInfo info;
        OSStatus err = ReadWith(path, encoding, &info);
        EXPECT_TRUE(err == noErr || err == kTextMalformedInputErr) << std::hex << encoding << " " << std::dec << err;
        if (err == kTextMalformedInputErr) {
            EXPECT_LT(info.account.firstInvalidByteOffset, static_cast<SInt64>(bytes.size())) << std::hex << encoding;
        }
    }
    TextFileReadInfo info;
    EXPECT_EQ(ReadWith(path, kDetectTextEncoding, &info), noErr);  // Mac OS Roman takes anything
}

// Compressed streams cut at every length and with flipped bytes: text or
// ioErr with the damage told, never a crash or a short text passed as whole.
TEST(BadInput, CutAndCorruptCompressedStreams) {
    fs::path folder = testsupport::MakeTemporaryFolder("cut");
    std::u16string text;
    for (int i = 0; i < 400; ++i)
        text += u"compressible line " + std::u16string(1, char16_t(u'A' + i % 26)) + u"\n";
    for (int compression = 1; compression <= 2; ++compression) {
        std::string whole;
        // The low bits of the format hold the kind and bits 16 up the compression, so the two
        // rounds pass 0x10003 and 0x20003.
        ASSERT_EQ(EncodeTextFileContents(text.data(), static_cast<long>(text.size()), 3 | (compression << 16), 0xFFFF,
                                         whole, nullptr),
                  noErr);
        fs::path path = folder / "c";
        // Cuts come one byte apart up to 8, then spread as they grow: 10, 12, 14, 16, 19 and so
        // on.
        for (size_t keep = 0; keep < whole.size(); keep += 1 + keep / 8) {
            WriteFile(path, whole.substr(0, keep));
            TextFileReadInfo info;
            OSStatus err = ReadWith(path, kDetectTextEncoding, &info);
            // A stub of four bytes or fewer may still be read as text, so only longer cuts must
            // give ioErr.
            if (keep > 4) {
                EXPECT_EQ(err, ioErr) << compression << " " << keep;
            }
            EXPECT_TRUE(err == noErr || err == ioErr);
        }
        std::mt19937 random(static_cast<unsigned>(compression));
        for (int round = 0; round < 40; ++round) {
            std::string damaged = whole;
            // The first ten bytes stay as they were. The XOR value runs from 1 to 255, never 0, so
            // the chosen byte always changes.
            damaged[10 + random() % (damaged.size() - 10)] ^= static_cast<char>(1 + random() % 255);
            WriteFile(path, damaged);
            TextFileReadInfo info;
            OSStatus err = ReadWith(path, kDetectTextEncoding, &info);
            EXPECT_TRUE(err == noErr || err == ioErr) << err;
            // A flip may go unnoticed in the status, but then the account must not report damage
            // either.
            if (err == noErr) {
                EXPECT_FALSE(info.account.compressedDataDamaged);
            }
        }
    }
}

}  // namespace
