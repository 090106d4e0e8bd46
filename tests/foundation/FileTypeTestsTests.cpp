// Text, script and Mach-O recognition on real files.

#include "foundation/FileTypeTests.h"
#include "foundation/FolderScanning.h"

#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFNumber.h"
#include "Foundation/NSURLResourceValues.h"

#include "FileTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

using namespace filetests;

namespace {

// Small files are built byte by byte in a temporary folder, and the recognizers of text, scripts,
// HTML and Mach-O executables are asked about them. The helpers compose the contents, the fixture
// writes them with a chosen mode, and the tests compare the verdicts with what they expect. Where
// a recognizer exists for both an FSRef and a URL, the main tables put the same file to both, so
// the two routes must agree. Modes matter as much as contents, since the execute bit decides some
// answers.
std::string Bytes(std::initializer_list<unsigned> values) {
    std::string out;
    for (unsigned v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

// Grows the string with zero bytes when the word would reach past its end, so fields can be
// written in any order and gaps read as zero. 0xFEEDFACF is stored as FE ED FA CF in big-endian
// order and as CF FA ED FE otherwise.
void PutWord(std::string* data, size_t offset, UInt32 value, bool bigEndian) {
    if (data->size() < offset + 4)
        data->resize(offset + 4, '\0');
    for (int i = 0; i < 4; ++i) {
        // The first byte (i = 0) takes the top eight bits, shift 24, in big-endian order and the
        // lowest eight, shift 0, in the other.
        int shift = bigEndian ? (3 - i) * 8 : i * 8;
        (*data)[offset + i] = static_cast<char>((value >> shift) & 0xFF);
    }
}

// A 28-byte Mach-O header of the file type, written in the given byte order.
std::string MachHeader(UInt32 fileType, bool bigEndian, UInt32 magic = 0xFEEDFACF) {
    // Bytes 8 to 11 and 16 to 27 are never written and stay zero.
    std::string header(28, '\0');
    PutWord(&header, 0, magic, bigEndian);
    PutWord(&header, 4, 0x01000007, bigEndian);  // cpu type
    PutWord(&header, 12, fileType, bigEndian);
    return header;
}

// A universal file whose slices have these file types, each at 4096 * (i + 1).
std::string FatFile(std::initializer_list<UInt32> sliceTypes, UInt32 declaredCount = 0) {
    std::string data;
    PutWord(&data, 0, 0xCAFEBABE, true);
    // A declared count of 0 means the true number of slices; another value lets the header claim
    // more entries than the table holds.
    PutWord(&data, 4, declaredCount ? declaredCount : static_cast<UInt32>(sliceTypes.size()), true);
    size_t index = 0;
    for (UInt32 type : sliceTypes) {
        // Entries are 20 bytes long after an 8-byte header: slice 1 has its entry at byte 28 and
        // its contents at 8192.
        size_t entry = 8 + 20 * index;
        UInt32 offset = static_cast<UInt32>(4096 * (index + 1));
        PutWord(&data, entry, 7, true);
        PutWord(&data, entry + 8, offset, true);
        PutWord(&data, entry + 12, 28, true);
        // Padding up to the offset makes the append below land exactly where the entry says. The
        // previous slice ends at 4096 * index + 28, so this only ever grows the data.
        data.resize(offset, '\0');
        data += MachHeader(type, false);
        ++index;
    }
    return data;
}

class FileTypeTest : public ::testing::Test {
protected:
    fs::path fFolder = testsupport::MakeTemporaryFolder("filetypes");

    // The mode is set after writing, so the process's umask cannot take bits from it.
    fs::path Make(const std::string& name, const std::string& contents, mode_t mode = 0644) {
        fs::path path = fFolder / name;
        WriteFile(path, contents);
        chmod(path.c_str(), mode);
        return path;
    }
};

}  // namespace

// Each buffer is judged in memory first, then as a file through its FSRef and its URL with
// sniffing switched on.
TEST_F(FileTypeTest, SniffingDecidesFilesWithoutTypeOrKnownName) {
    const std::string kMachO = MachHeader(2, false);
    const std::string kELF = Bytes({0x7F, 'E', 'L', 'F', 2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0x3E, 0});
    struct Case {
        const char* label;
        std::string contents;
        // Some rows set one rule against another: an escape byte spoils plain ASCII but not
        // contents with a valid two-byte UTF-8 sequence, and a byte order mark carries even the
        // control bytes 1 and 2. A sequence cut off after C3 is refused.
        bool text;
    } cases[] = {
        {"ascii", "plain words\r\n\tindented\f\n", true},
        {"ascii-escape", "colour \x1B[1m here\n", false},
        {"binary", Bytes({0, 1, 2, 3, 0xFF, 0x80}), false},
        {"utf16-le", Bytes({0xFF, 0xFE, 'h', 0, 'i', 0}), true},
        {"utf16-be", Bytes({0xFE, 0xFF, 0, 'h', 0, 'i'}), true},
        {"utf8-bom", Bytes({0xEF, 0xBB, 0xBF, 1, 2}), true},
        {"utf8-and-escape", "caf\xC3\xA9 \x1B\n", true},
        {"utf8-cut-off", "caf\xC3", false},
        {"lone-continuation", "a\x80z", false},
        {"script", "#!/usr/bin/env python3\nprint(1)\n", true},
        {"xml", "<?XML version='1.0'?><a/>", true},
        {"html", "<HTML><body>\x01</body>", true},
        {"binary-plist", std::string("bplist00") + Bytes({0xD0, 0x08}), true},
        {"photoshop", "8BPS plain letters", false},
        {"mach-o", kMachO, false},
        {"elf", kELF, false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(DataLooksLikeText(reinterpret_cast<const UInt8*>(c.contents.data()), c.contents.size()), c.text);
        // The item's content type comes before the sniff and may call
        // ASCII-looking data text; what it calls text is text, so on files
        // only the verdicts it cannot overturn are checked.
        bool textual = c.contents.find('\0') == std::string::npos;
        // The escape, cut-off, lone-continuation, Photoshop and empty rows stop here; the binary,
        // Mach-O and ELF rows contain zero bytes and go on to the file checks.
        if (!c.text && textual)
            continue;
        fs::path path = Make(c.label, c.contents);
        FSRef ref = RefFor(path);
        EXPECT_EQ(FSRefLooksLikeTextWithInfo(&ref, true), c.text);
        URLFor url(path);
        EXPECT_EQ(FileLooksLikeText(url.get(), nullptr, true), c.text);
    }
}

// Resource values of a regular file without Finder type or content type.
static NSDictionary* UntypedValues(const char* name) {
    // With no type in the dictionary, the verdict has to come from the name, the mode or the
    // contents.
    NSMutableDictionary* values = NSMutableDictionary::dictionary();
    values->setObject(NSNumber::numberWithBool(true), NSURLIsRegularFileKey);
    CFStringRef text = CFStringCreateWithUTF8(name);
    values->setObject(const_cast<NSString*>(text), NSURLNameKey);
    CFRelease(text);
    return values;
}

TEST_F(FileTypeTest, OnlyTheFirst8192BytesAreSniffed) {
    // The letters fill the sniffed length exactly, so the escape byte, which would spoil ASCII, is
    // the first byte beyond it.
    std::string data(kTextSniffLength, 'a');
    data += "\x1B binary tail";
    FSRef ref = RefFor(Make("long", data));
    EXPECT_TRUE(FSRefLooksLikeTextWithInfo(&ref, true));
}

TEST_F(FileTypeTest, WithoutSniffingOnlyExecutableScriptsPass) {
    // The three files separate the conditions: script and execute bit, script alone, execute bit
    // alone. With sniffing off only the first is text.
    FSRef script = RefFor(Make("run", "#!/bin/sh\necho hi\n", 0755));
    FSRef plainScript = RefFor(Make("notrun", "#!/bin/sh\necho hi\n", 0644));
    FSRef executable = RefFor(Make("tool", "\x01\x02", 0755));
    EXPECT_TRUE(FSRefLooksLikeTextWithInfo(&script, false));
    EXPECT_FALSE(FSRefLooksLikeTextWithInfo(&executable, false));
    URLFor notRunURL(fFolder / "notrun");
    URLFor runURL(fFolder / "run");
    EXPECT_FALSE(FileLooksLikeText(notRunURL.get(), UntypedValues("notrun"), false));
    EXPECT_TRUE(FileLooksLikeText(runURL.get(), UntypedValues("run"), false));
    // The same file and values were refused two lines up; only the sniffing argument differs.
    EXPECT_TRUE(FileLooksLikeText(notRunURL.get(), UntypedValues("notrun"), true));
    // The shebang question looks at the contents alone, so a script without the execute bit still
    // has one.
    EXPECT_TRUE(FSRefHasShebang(&plainScript));
    EXPECT_FALSE(FSRefHasShebang(&executable));
    URLFor scriptURL(fFolder / "run");
    EXPECT_TRUE(FileLooksLikeText(scriptURL.get(), nullptr, false));
    EXPECT_TRUE(URLHasShebang(scriptURL.get()));
}

TEST_F(FileTypeTest, ATextExtensionDecidesWithoutReading) {
    // Sniffing would call these bytes binary, so a positive answer can only come from the
    // extension.
    FSRef ref = RefFor(Make("notes.txt", Bytes({0, 1, 2, 3})));
    EXPECT_TRUE(FSRefLooksLikeTextWithInfo(&ref, true));
    FSRef folder = RefFor(fFolder);
    EXPECT_FALSE(FSRefLooksLikeTextWithInfo(&folder, true));
}

TEST_F(FileTypeTest, FileNamesAndFinderFiles) {
    // No files exist under these names; the name alone decides. The Finder's own files are refused
    // in either letter case.
    struct {
        const char* name;
        bool text;
    } names[] = {{"a.txt", true}, {"page.html", true}, {"data.xml", true}, {"picture.png", false},
                 {"noextension", false}, {".DS_Store", false}, {".ds_store", false}, {"ICON\r", false}};
    for (const auto& n : names) {
        SCOPED_TRACE(n.name);
        CFStringRef name = CFStringCreateWithUTF8(n.name);
        EXPECT_EQ(FileNameIsText(name), n.text);
        CFRelease(name);
    }
    EXPECT_TRUE(UTTypeIsText(CFSTR("public.plain-text")));
    EXPECT_FALSE(UTTypeIsText(CFSTR("public.png")));
    EXPECT_FALSE(UTTypeIsText(nullptr));

    // The carriage return belongs to the Finder's icon file name, so plain "Icon" is an ordinary
    // name. The null reference shows that the name is enough here.
    HFSUniStr255 icon{};
    FSGetHFSUniStrFromString(CFSTR("Icon\r"), &icon);
    HFSUniStr255 iconWithoutReturn{};
    FSGetHFSUniStrFromString(CFSTR("Icon"), &iconWithoutReturn);
    EXPECT_TRUE(IsFinderAdminFile(nullptr, &icon));
    EXPECT_FALSE(IsFinderAdminFile(nullptr, &iconWithoutReturn));
    EXPECT_TRUE(NSStringFinderAdditions::isFinderAdminDataFileName(NSSTR(".DS_Store")));
    EXPECT_FALSE(NSStringFinderAdditions::isFinderAdminDataFileName(NSSTR("Icon")));
}

TEST_F(FileTypeTest, VisibleAndHTMLFiles) {
    fs::path page = Make("page.html", "<html></html>");
    fs::path hidden = Make(".page.html", "<html></html>");
    fs::path store = Make(".DS_Store", "x");
    // Spelling out std::pair in the first element fixes the type of the list, so the others can be
    // bare braces.
    for (auto [path, visible] : {std::pair{page, true}, {hidden, false}, {store, false}}) {
        SCOPED_TRACE(path.string());
        FSRef ref = RefFor(path);
        FSCatalogInfo info{};
        HFSUniStr255 name{};
        // One call fetches the flags, Finder info, permissions and name that the questions below
        // share.
        ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo | kFSCatInfoPermissions, &info,
                                   &name, nullptr, nullptr),
                  noErr);
        EXPECT_EQ(IsVisibleRegularFile(&ref, &info, &name), visible);
        // The hidden page has the same contents and extension as the visible one, yet is not HTML
        // here: visibility is part of the question.
        EXPECT_EQ(IsHTMLFile(&ref, &info, &name), visible);
        EXPECT_EQ(IsHTMLOrXMLFile(&ref, &info, &name), visible);
        EXPECT_FALSE(IsImageFile(&ref, &info, &name));
    }
}

TEST_F(FileTypeTest, MachOExecutables) {
    struct Case {
        const char* label;
        std::string contents;
        mode_t mode;
        // True takes an execute bit, a whole header and file type 2, in a thin file or in at least
        // one slice. In the row with the count 0xFFFFFFFF the table would need about 86 GB, while
        // the file has 4124 bytes and one library slice.
        bool executable;
    } cases[] = {
        {"thin-64", MachHeader(2, false), 0755, true},
        {"thin-32", MachHeader(2, false, 0xFEEDFACE), 0755, true},
        {"thin-swapped", MachHeader(2, true), 0755, true},
        {"thin-no-execute-bit", MachHeader(2, false), 0644, false},
        {"thin-dylib", MachHeader(6, false), 0755, false},
        {"thin-cut-off", MachHeader(2, false).substr(0, 20), 0755, false},
        {"fat-with-executable", FatFile({6, 2}), 0755, true},
        {"fat-libraries-only", FatFile({6, 6}), 0755, false},
        {"fat-count-beyond-table", FatFile({6}, 0xFFFFFFFF), 0755, false},
        {"script", "#!/bin/sh\n", 0755, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::path path = Make(c.label, c.contents, c.mode);
        FSRef ref = RefFor(path);
        EXPECT_EQ(FSRefIsMachOExecutableWithInfo(&ref), c.executable);
        URLFor url(path);
        EXPECT_EQ(URLIsMachOExecutable(url.get(), nullptr), c.executable);
    }
}

TEST_F(FileTypeTest, AFIFOIsNeverReadAndNeverBlocks) {
    fs::path fifo = fFolder / "pipe";
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so a
    // recognizer that opened it that way would hang the test. Mode 0755 keeps the execute bit from
    // being the reason for a refusal.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0755), 0);
    FSRef ref = RefFor(fifo);
    EXPECT_FALSE(FSRefLooksLikeTextWithInfo(&ref, true));
    EXPECT_FALSE(FSRefLooksLikeTextWithInfo(&ref, false));
    EXPECT_FALSE(FSRefHasShebang(&ref));
    EXPECT_FALSE(FSRefIsMachOExecutableWithInfo(&ref));
    URLFor url(fifo);
    EXPECT_FALSE(FileLooksLikeText(url.get(), nullptr, true));
    EXPECT_FALSE(URLHasShebang(url.get()));
    EXPECT_FALSE(URLIsMachOExecutable(url.get(), nullptr));
}
