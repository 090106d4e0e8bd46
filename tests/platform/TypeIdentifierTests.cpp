/*
 * Checks how uniform type identifiers are given to extensions, MIME types and real items on disk,
 * and how the identifiers conform to one another. The helpers wrap C strings in owned CFStrings,
 * call the service and consume the owned result, so expectations compare ordinary text. The tests
 * start with conformance, go on to lookups by tag, and then compare extensions outside the table
 * with Qt's MIME database. The last one fills a temporary folder with files, a folder, a link and
 * a fifo, and asks for their types by path and, for one file, through an FSRef.
 */
#include "CoreServices/LaunchServices.h"
#include "CoreServices/UTType.h"
#include "TestSupport.h"

#include <QMimeDatabase>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Takes over a +1 string and answers its text ("<null>" for none).
std::string Take(CFStringRef string) {
    if (!string)
        return "<null>";
    // The text has to be copied out first, since the release may destroy the string.
    std::string text = CFStringGetUTF8(string);
    CFRelease(string);
    return text;
}

CFStringRef Make(const char* text) { return CFStringCreateWithUTF8(text); }

// Both strings are made and released in here, so a caller may pass the c_str() of a temporary,
// which lives until the end of the calling expression.
bool Conforms(const char* type, const char* to) {
    CFStringRef a = Make(type);
    CFStringRef b = Make(to);
    bool answer = UTTypeConformsTo(a, b);
    CFRelease(a);
    CFRelease(b);
    return answer;
}

// The filter is borrowed and not released, so constants such as kUTTypeText can be passed; null
// means no filter.
std::string ForExtension(const char* extension, CFStringRef conformingTo = nullptr) {
    CFStringRef tag = Make(extension);
    std::string type = Take(UTTypeCreatePreferredIdentifierForTag(kUTTagClassFilenameExtension, tag, conformingTo));
    CFRelease(tag);
    return type;
}

std::string ForMimeType(const char* mime) {
    CFStringRef tag = Make(mime);
    std::string type = Take(UTTypeCreatePreferredIdentifierForTag(kUTTagClassMIMEType, tag, nullptr));
    CFRelease(tag);
    return type;
}

// Each row is one directed question: public.file-url conforms to public.url, but not the other way
// round. A type conforms to itself and to distant ancestors as well as near ones, and letter case
// is ignored. An undeclared name such as com.example.unknown conforms to nothing here, while a
// dyn. name still counts as public.data.
TEST(TypeIdentifiers, ConformThroughTheTable) {
    const struct {
        const char* type;
        const char* to;
        bool conforms;
    } cases[] = {
        {"public.plain-text", "public.text", true},
        {"public.plain-text", "public.data", true},
        {"public.plain-text", "public.item", true},
        {"public.plain-text", "public.content", true},
        {"public.utf8-plain-text", "public.plain-text", true},
        {"public.html", "public.text", true},
        {"public.html", "public.plain-text", false},
        {"public.xml", "public.text", true},
        {"public.xhtml", "public.xml", true},
        {"com.apple.property-list", "public.data", true},
        {"com.apple.property-list", "public.text", false},
        {"com.apple.xml-property-list", "public.xml", true},
        {"com.apple.xml-property-list", "com.apple.property-list", true},
        {"com.apple.xcode.configsettings", "public.plain-text", true},
        {"public.comma-separated-values-text", "public.delimited-values-text", true},
        {"public.c-source", "public.source-code", true},
        {"public.shell-script", "public.plain-text", true},
        {"public.png", "public.image", true},
        {"public.image", "public.text", false},
        {"org.gnu.gnu-zip-tar-archive", "org.gnu.gnu-zip-archive", true},
        {"org.gnu.gnu-zip-archive", "public.archive", true},
        {"public.bzip2-archive", "public.data", true},
        {"public.bzip2-archive", "org.gnu.gnu-zip-archive", false},
        {"public.file-url", "public.url", true},
        {"public.url", "public.file-url", false},
        {"public.folder", "public.directory", true},
        {"public.folder", "public.data", false},
        {"PUBLIC.HTML", "Public.Text", true},
        {"dyn.filename-extension.zzq", "public.data", true},
        {"dyn.filename-extension.zzq", "public.text", false},
        {"com.example.unknown", "public.data", false},
        {"public.text", "public.text", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Conforms(c.type, c.to), c.conforms) << c.type << " -> " << c.to;
    // A null type is answered with false.
    EXPECT_FALSE(UTTypeConformsTo(nullptr, kUTTypeData));
    EXPECT_TRUE(UTTypeEqual(CFSTR("public.HTML"), kUTTypeHTML));
    EXPECT_TRUE(UTTypeIsDeclared(kUTTypeBzip2Archive));
    EXPECT_FALSE(UTTypeIsDeclared(CFSTR("com.example.unknown")));
}

// Extensions are matched without regard to case, and several may share a type: HTML and htm both
// give public.html. The second half covers unknown tags, filters, MIME types and the way back from
// a type to its tag.
TEST(TypeIdentifiers, NameTheTypesOfExtensionsAndMimeTypes) {
    const struct {
        const char* extension;
        const char* type;
    } extensions[] = {
        {"txt", "public.plain-text"},      {"HTML", "public.html"},      {"htm", "public.html"},
        {"xml", "public.xml"},             {"plist", "com.apple.property-list"},
        {"xcconfig", "com.apple.xcode.configsettings"},
        {"gz", "org.gnu.gnu-zip-archive"}, {"tgz", "org.gnu.gnu-zip-tar-archive"},
        {"bz2", "public.bzip2-archive"},   {"png", "public.png"},        {"c", "public.c-source"},
        {"csv", "public.comma-separated-values-text"},
    };
    for (const auto& c : extensions)
        EXPECT_EQ(ForExtension(c.extension), c.type) << c.extension;

    // An unknown extension is spelled into a dynamic identifier, with a character such as '!'
    // (0x21) written as an underscore and its hex code: "zz!q" becomes "zz_21q".
    std::string unknown = ForExtension("zz!q");
    EXPECT_EQ(unknown, "dyn.filename-extension.zz_21q");
    EXPECT_TRUE(Conforms(unknown.c_str(), "public.data"));
    EXPECT_EQ(ForExtension("h", kUTTypeSourceCode), "public.c-header");
    // The filter rules out public.png, which is not text, so a dynamic type is made instead.
    EXPECT_TRUE(ForExtension("png", kUTTypeText).starts_with("dyn."));

    EXPECT_EQ(ForMimeType("text/html"), "public.html");
    EXPECT_EQ(ForMimeType("application/x-gzip"), "org.gnu.gnu-zip-archive");
    // A text/ subtype nobody declared still counts as plain text.
    EXPECT_EQ(ForMimeType("text/x-something-new"), "public.plain-text");
    EXPECT_EQ(Take(UTTypeCopyPreferredTagWithClass(kUTTypeHTML, kUTTagClassFilenameExtension)), "html");
    EXPECT_EQ(Take(UTTypeCopyPreferredTagWithClass(kUTTypeGNUZipArchive, kUTTagClassMIMEType)), "application/gzip");
    // A type without a tag of the asked class gives null, which Take turns into "<null>".
    EXPECT_EQ(Take(UTTypeCopyPreferredTagWithClass(kUTTypeURL, kUTTagClassFilenameExtension)), "<null>");
    EXPECT_EQ(UTTypeCreatePreferredIdentifierForTag(kUTTagClassFilenameExtension, nullptr, nullptr), nullptr);

    // The array comes from a Create function, so the test owns it and releases it.
    CFArrayRef all = UTTypeCreateAllIdentifiersForTag(kUTTagClassFilenameExtension, CFSTR("gz"), nullptr);
    EXPECT_EQ(CFArrayGetCount(all), 1);
    CFRelease(all);
}

TEST(TypeIdentifiers, FallBackOnTheSharedMimeDatabase) {
    // Extensions the table lacks but the database knows as text are plain text.
    QMimeDatabase database;
    for (const char* extension : {"tex", "rs", "patch"}) {
        // MatchExtension looks at the name alone, so no file called x.tex has to exist.
        QMimeType mime = database.mimeTypeForFile(QStringLiteral("x.") + QLatin1String(extension),
                                                  QMimeDatabase::MatchExtension);
        // The installed database decides what is text; an extension it does not derive from
        // text/plain proves nothing and is passed over.
        if (!mime.inherits(QStringLiteral("text/plain")))
            continue;
        std::string type = ForExtension(extension);
        EXPECT_TRUE(Conforms(type.c_str(), "public.plain-text")) << extension << " " << type;
    }
}

TEST(TypeIdentifiers, NameTheContentTypesOfItems) {
    // The canonical path has no links in it, so the only link involved is the one made below.
    fs::path folder = fs::canonical(testsupport::MakeTemporaryFolder("uti"));
    std::ofstream(folder / "notes.txt") << "hello";
    std::ofstream(folder / "page.HTML") << "<html></html>";
    // This file and the next two have no extension, so only their contents can tell text from
    // data.
    std::ofstream(folder / "script") << "#!/bin/sh\necho hi\n";
    std::ofstream(folder / "plain") << "just some words\n";
    // The length is given because the bytes start with a NUL, at which operator<< would stop and
    // write nothing.
    std::ofstream(folder / "binary").write("\x00\x01\x02\xFF\xFE\x00\x10", 7);
    fs::create_directory(folder / "sub");
    fs::create_symlink(folder / "sub", folder / "link");
    // Opening a fifo for reading normally blocks until a writer comes, so its type has to be found
    // without reading it.
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);

    const struct {
        const char* name;
        const char* type;
    } cases[] = {
        {"notes.txt", "public.plain-text"}, {"page.HTML", "public.html"}, {"sub", "public.folder"},
        {"link", "public.symlink"},         {"fifo", "public.item"},      {"binary", "public.data"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Take(_UTTypeCreateIdentifierForItemAtPath((folder / c.name).string())), c.type) << c.name;
    // Only conformance is asked for, so a more exact type such as public.shell-script passes too.
    EXPECT_TRUE(Conforms(Take(_UTTypeCreateIdentifierForItemAtPath((folder / "script").string())).c_str(),
                         "public.plain-text"));
    EXPECT_TRUE(Conforms(Take(_UTTypeCreateIdentifierForItemAtPath((folder / "plain").string())).c_str(),
                         "public.plain-text"));
    // The root is reported as a volume, not as a folder.
    EXPECT_EQ(Take(_UTTypeCreateIdentifierForItemAtPath("/")), "public.volume");
    EXPECT_EQ(_UTTypeCreateIdentifierForItemAtPath((folder / "missing").string()), nullptr);

    FSRef ref;
    ASSERT_EQ(_FSPathMakeRef((folder / "page.HTML").string(), kFSPathMakeRefDefaultOptions, &ref, nullptr), noErr);
    CFTypeRef value = nullptr;
    ASSERT_EQ(LSCopyItemAttribute(&ref, kLSRolesAll, kLSItemContentType, &value), noErr);
    // The attribute is handed over with a reference of its own, which Take releases.
    EXPECT_EQ(Take(static_cast<CFStringRef>(value)), "public.html");
    // The variable still holds the pointer from the call before, so the null check below shows
    // that a failing call clears it.
    EXPECT_EQ(LSCopyItemAttribute(&ref, kLSRolesAll, CFSTR("LSItemDisplayName"), &value), kLSAttributeNotFoundErr);
    EXPECT_EQ(value, nullptr);
    EXPECT_EQ(LSCopyItemAttribute(nullptr, kLSRolesAll, kLSItemContentType, &value), paramErr);
}

}  // namespace
