/*
 * Checks how a text encoding is read from, written to and removed from a file's extended
 * attribute, and what saving a document leaves there. The helpers set and fetch the raw value
 * through the system's xattr calls, so the functions under test are measured against the stored
 * bytes and not only against each other. Reading takes a URL, while writing and removing take an
 * FSRef to the same file.
 */
#include "DocumentsTestSupport.h"
#include "CoreFoundation/ModalAnswers.h"
#include "documents/CZendrelTextDocument.h"
#include "documents/TextEncodingAttribute.h"
#include "documents/TextEncodings.h"

#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <cerrno>
#include <string>

namespace fs = std::filesystem;
using doctest::URL;
using doctest::WriteFile;

namespace {

// The value is a charset name, a semicolon and the encoding in decimal: 0x0500 is stored as
// "windows-1252;1280".
constexpr const char* kAttribute = "user.com.apple.TextEncoding";

std::string AttributeOf(const fs::path& path) {
    char value[256];
    ssize_t size = lgetxattr(path.c_str(), kAttribute, value, sizeof value);
    return size < 0 ? std::string("<none>") : std::string(value, size_t(size));
}

// Flags of 0 create the attribute or replace it, so a test can set it repeatedly. A failed ASSERT
// leaves only this helper, not the calling test.
void SetAttribute(const fs::path& path, const std::string& value) {
    ASSERT_EQ(setxattr(path.c_str(), kAttribute, value.data(), value.size(), 0), 0);
}

FSRef RefOf(const fs::path& path) {
    FSRef ref;
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
    return ref;
}

// Each test gets a new folder and a newly written file, which the check for a missing attribute
// relies on.
class TextEncodingAttribute : public ::testing::Test {
protected:
    void SetUp() override {
        fFolder = testsupport::MakeTemporaryFolder("xattr");
        fFile = fFolder / "file.txt";
        WriteFile(fFile, "text\n");
    }
    fs::path fFolder;
    fs::path fFile;
};

}  // namespace

TEST_F(TextEncodingAttribute, ValuesReadByNameThenByNumber) {
    // A status of noErr does not mean that an encoding was found: "utf-8" alone succeeds and gives
    // kNoTextEncoding. An empty name passes the choice to the number, so ";1280" gives 1280.
    struct Case {
        const char* value;
        OSStatus status;
        TextEncoding encoding;
    } cases[] = {
        {"utf-8;134217984", noErr, kTextEncodingUTF8},
        {"utf-8;999", noErr, kTextEncodingUTF8},                     // the name wins
        {"no-such-charset;134217984", noErr, kTextEncodingUTF8},    // the number helps
        {"no-such-charset;1280abc", noErr, 1280},                    // leading digits only
        {"no-such-charset;x1280", noErr, kNoTextEncoding},
        {";1280", noErr, 1280},
        {"utf-8", noErr, kNoTextEncoding},                           // one part only
        {"u", noErr, kNoTextEncoding},                               // too short
        {"caf\xC3\xA9;1280", -4960, kNoTextEncoding},                // not ASCII
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        SetAttribute(fFile, c.value);
        // No row expects 0, so a read that left the result untouched would fail, the refused
        // non-ASCII value included.
        TextEncoding found = 0;
        EXPECT_EQ(ReadTextEncodingAttribute((NSURL*)(CFURLRef)URL(fFile), &found), c.status);
        EXPECT_EQ(found, c.encoding);
    }
}

TEST_F(TextEncodingAttribute, MissingAttributesBadArgumentsAndLinks) {
    TextEncoding found = 0;
    // System errors come back as errno plus 100000; ENODATA is 61 on Linux, which makes 100061.
    EXPECT_EQ(ReadTextEncodingAttribute((NSURL*)(CFURLRef)URL(fFile), &found), ENODATA + 100000);
    EXPECT_EQ(found, kNoTextEncoding);
    EXPECT_EQ(ReadTextEncodingAttribute(nullptr, &found), paramErr);

    // A link is read itself, never its target.
    SetAttribute(fFile, "utf-8;134217984");
    fs::path link = fFolder / "link.txt";
    fs::create_symlink(fFile, link);
    found = 0;
    // The target holds a valid UTF-8 value, so following the link would return noErr here.
    EXPECT_NE(ReadTextEncodingAttribute((NSURL*)(CFURLRef)URL(link), &found), noErr);
    EXPECT_EQ(found, kNoTextEncoding);

    FSRef ref = RefOf(fFile);
    EXPECT_EQ(WriteTextEncodingAttribute(nullptr, kTextEncodingUTF8), paramErr);
    EXPECT_EQ(WriteTextEncodingAttribute(&ref, kNoTextEncoding), paramErr);
    EXPECT_EQ(AttributeOf(fFile), "utf-8;134217984");  // left alone
    EXPECT_EQ(RemoveTextEncodingAttribute(nullptr), paramErr);
    EXPECT_EQ(RemoveTextEncodingAttribute(&ref), noErr);
    EXPECT_EQ(RemoveTextEncodingAttribute(&ref), ENODATA + 100000);
}

TEST_F(TextEncodingAttribute, WrittenValuesReadBack) {
    FSRef ref = RefOf(fFile);
    // 0 is a real encoding, distinct from kNoTextEncoding, and has to survive the round trip.
    for (TextEncoding encoding : {TextEncoding(kTextEncodingUTF8), TextEncoding(0x0500), TextEncoding(0)}) {
        SCOPED_TRACE(encoding);
        ASSERT_EQ(WriteTextEncodingAttribute(&ref, encoding), noErr);
        std::string value = AttributeOf(fFile);
        // Compares the decimal part alone: in "macintosh;0" the semicolon is at 9, so the text
        // from 10 on is "0".
        EXPECT_EQ(value.substr(value.find(';') + 1), std::to_string(encoding));
        TextEncoding found = kNoTextEncoding;
        ASSERT_EQ(ReadTextEncodingAttribute((NSURL*)(CFURLRef)URL(fFile), &found), noErr);
        EXPECT_EQ(found, encoding);
    }
    EXPECT_EQ(AttributeOf(fFile), "macintosh;0");
}

// What a save leaves in the attribute, by the form the document is written in
// (the temporary folder's volume keeps attributes, so the smart rule writes them).
TEST_F(TextEncodingAttribute, ASaveSetsOrRemovesTheAttributeByTheFormWritten) {
    struct Case {
        const char* label;
        UInt32 encoding;
        std::string expected;
    } cases[] = {
        {"UTF-8", kPseudoEncodingUTF8, "utf-8;134217984"},
        {"UTF-16 LE", kPseudoEncodingUTF16LE, "<none>"},
        {"UTF-8 with BOM", kPseudoEncodingUTF8BOM, "<none>"},
        {"Windows Latin 1", 0x0500, "windows-1252;1280"},
        {"UTF-16 BE with BOM", kPseudoEncodingUTF16BOM, "<none>"},
    };
    // Each case opens what the one before wrote: UTF-16 without a byte-order mark reads as 8-bit text with
    // NUL characters, whose save asks about the line breaks first.
    StModalResponder keepLineBreaks([](const ModalQuestion& question) { return question.defaultButton; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SetAttribute(fFile, "stale;1");
        SmartPtr<CZendrelTextDocument> document = CZendrelTextDocument::New();
        AEFileRecord file((NSURL*)(CFURLRef)URL(fFile));
        document->OpenFromFile(file, nullptr);
        document->SetTextEncoding(c.encoding, true);
        ASSERT_EQ(document->SaveToFileRecord(nullptr), noErr);
        std::string value = AttributeOf(fFile);
        // For this form only the number is compared, which leaves the charset name open.
        if (c.encoding == kPseudoEncodingUTF16LE)
            EXPECT_EQ(value.substr(value.find(';') + 1), std::to_string(kTextEncodingUTF16LE));
        else
            EXPECT_EQ(value, c.expected);
        document->Close(0, nullptr);
    }
}
