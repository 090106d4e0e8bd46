// What a file declares of its encoding (an HTML meta charset, a CSS @charset
// rule, an Emacs coding variable on the first line or in a Local Variables
// block) decides how every reader of the program opens it: the document, the
// reader with the program's defaults and a text storage loading the file; and
// the document's save then records that encoding with the file.

#include "DocumentsTestSupport.h"
#include "documents/CZendrelTextDocument.h"
#include "documents/TextFileReader.h"

#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <memory>
#include <string>

namespace fs = std::filesystem;
using doctest::ReadFile;
using doctest::URL;
using doctest::WriteFile;

namespace {

std::string EncodingAttributeOf(const fs::path& path) {
    char value[256];
    ssize_t size = lgetxattr(path.c_str(), "user.com.apple.TextEncoding", value, sizeof value);
    return size < 0 ? std::string("<none>") : std::string(value, size_t(size));
}

// Copies the storage's text into a string that can be compared. CopyText hands over a reference,
// released here once the UTF-16 units are copied out.
std::u16string TextOf(CTextStorage* storage) {
    OSStatus err = noErr;
    CFStringRef text = storage->CopyText(&err);
    std::u16string units(size_t(CFStringGetLength(text)), u'\0');
    CFStringGetCharacters(text, CFRangeMake(0, CFIndex(units.size())), reinterpret_cast<UniChar*>(units.data()));
    CFRelease(text);
    return units;
}

// Cyrillic "ab" in KOI8-R and in Windows Cyrillic; any 8-bit fallback reads them as other letters.
const std::string kKOI8 = "\xC1\xC2";
// The same two letters as kKOI8 in other bytes: a reader that picks the wrong one of the two
// encodings gets text without kCyrillic in it.
const std::string kWindowsCyrillic = "\xE0\xE1";
const std::u16string kCyrillic = u"\u0430\u0431";
constexpr UInt32 kKOI8R = 0x0A02;
constexpr UInt32 kWindowsCyrillicEncoding = 0x0502;

// One file to write and the encoding it must be opened in. The bytes are raw file contents, not
// UTF-8, and the name gives the extension the file is written with.
struct DeclarationCase {
    const char* label;
    const char* name;
    std::string bytes;
    UInt32 encoding;
};

// Pushes what follows it at least 40 KB into the file. Each line is 15 bytes, so the loop stops
// after 2731 lines, at 40965 bytes. The lines carry KOI8-R letters too, so the filler is no plain
// ASCII.
std::string Filler() {
    std::string filler;
    while (filler.size() < 40 * 1024)
        filler += "filler line " + kKOI8 + "\n";
    return filler;
}

// In the last case the declaration stands at the end, behind the filler, while the first Cyrillic
// letters open the file: a reader that looked for declarations only near the start would miss it.
std::vector<DeclarationCase> DeclarationCases() {
    return {
        {"HTML meta charset", "page.html",
         "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\"></head>\n"
         "<body>" + kWindowsCyrillic + "</body></html>\n",
         kWindowsCyrillicEncoding},
        {"CSS @charset", "style.css", "@charset \"koi8-r\";\nbody { content: \"" + kKOI8 + "\"; }\n", kKOI8R},
        {"Emacs first line", "mode.c", "/* -*- mode: c; coding: koi8-r -*- */\n" + kKOI8 + "\n", kKOI8R},
        {"Emacs Local Variables block", "block.c",
         kKOI8 + "\n" + Filler() + "/* Local Variables: */\n/* coding: koi8-r */\n/* End: */\n", kKOI8R},
    };
}

class DeclaredEncodingDocuments : public ::testing::Test {
protected:
    void SetUp() override {
        fFolder = testsupport::MakeTemporaryFolder("declared");
        // Comes before any test body, since the first test has a storage load the file by itself
        // through LoadFromFSRef.
        InstallTextStorageFileReader();
    }
    fs::path fFolder;
};

}  // namespace

TEST_F(DeclaredEncodingDocuments, EveryReaderOpensTheFileInTheEncodingItDeclares) {
    for (const DeclarationCase& c : DeclarationCases()) {
        SCOPED_TRACE(c.label);
        fs::path path = fFolder / c.name;
        WriteFile(path, c.bytes);

        SmartPtr<CZendrelTextDocument> document = CZendrelTextDocument::New();
        AEFileRecord file((NSURL*)(CFURLRef)URL(path));
        document->OpenFromFile(file, nullptr);
        EXPECT_EQ(document->GetTextEncoding(), c.encoding);
        // An encoding taken from a declaration inside the file is accounted for as a guess.
        EXPECT_EQ(document->GetReadAccount().encodingSource, kEncodingFromGuess);
        // The document's text becomes the reference that the two other ways of reading are
        // compared with below.
        const std::u16string text = TextOf(document->GetTextStorage());
        EXPECT_NE(text.find(kCyrillic), std::u16string::npos);

        UniCharCount length = 0;
        bool borrowed = false;
        TextEncoding encoding = 0;
        OSStatus err = noErr;
        std::unique_ptr<UniChar[]> read(
            ReadTextFileFromURLWithDefaults(URL(path), &length, &borrowed, &encoding, &err));
        ASSERT_EQ(err, noErr);
        EXPECT_EQ(encoding, c.encoding);
        // The length given back bounds the comparison, so no terminator is relied on.
        EXPECT_EQ(std::u16string(read.get(), length), text);

        // A storage of its own, with no document behind it, must come to the same text.
        SmartPtr<CTextStorage> storage = CTextStorage::Create(nullptr);
        FSRef ref;
        ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
        ASSERT_EQ(storage->LoadFromFSRef(&ref), noErr);
        EXPECT_EQ(TextOf(storage.Get()), text);
        document->Close(0, nullptr);
    }
}

TEST_F(DeclaredEncodingDocuments, ASaveWritesTheDeclaredEncodingAndRecordsIt) {
    for (const DeclarationCase& c : DeclarationCases()) {
        SCOPED_TRACE(c.label);
        fs::path path = fFolder / c.name;
        WriteFile(path, c.bytes);
        SmartPtr<CZendrelTextDocument> document = CZendrelTextDocument::New();
        AEFileRecord file((NSURL*)(CFURLRef)URL(path));
        document->OpenFromFile(file, nullptr);
        CTextStorage* storage = document->GetTextStorage();
        SInt32 end = storage->GetTextLength();
        // Start and end are equal, so nothing is replaced and the two letters are appended after
        // the file's last character.
        ASSERT_EQ(storage->ReplaceRange(end, end, reinterpret_cast<const UniChar*>(kCyrillic.data()),
                                        SInt32(kCyrillic.size())),
                  noErr);
        document->SetDirty(true);
        ASSERT_EQ(document->SaveToFileRecord(nullptr), noErr);

        const std::string added = c.encoding == kKOI8R ? kKOI8 : kWindowsCyrillic;
        // Comparing the whole file shows that the old bytes, declaration included, come through
        // opening and saving unchanged, and that the new letters are written as two bytes in the
        // declared encoding, not as UTF-8.
        EXPECT_EQ(ReadFile(path), c.bytes + added);
        std::string attribute = EncodingAttributeOf(path);
        EXPECT_EQ(attribute.substr(attribute.find(';') + 1), std::to_string(c.encoding)) << attribute;
        document->Close(0, nullptr);
    }
}
