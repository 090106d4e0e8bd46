// Print sessions: a document goes into a PDF file in the print folder, and a
// file that cannot be written to its end is reported, not answered with noErr.

#include "CoreFoundation/CFURL.h"
#include "PrintCore/PMPrinting.h"

#include <PdfPages.h>
#include <TestSupport.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

using testsupport::StFileSizeLimit;

class PrintSession : public testing::Test {
protected:
    void SetUp() override {
        fFolder = testsupport::MakeTemporaryFolder("print");
        const std::string path = fFolder.string();
        CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                               static_cast<CFIndex>(path.size()), true);
        ASSERT_EQ(PMSetPrintFolder(url), noErr);
        CFRelease(url);
        ASSERT_EQ(PMCreateSession(&fSession), noErr);
        ASSERT_EQ(PMCreatePageFormat(&fFormat), noErr);
        ASSERT_EQ(PMCreatePrintSettings(&fSettings), noErr);
    }
    void TearDown() override {
        PMRelease(fSettings);
        PMRelease(fFormat);
        PMRelease(fSession);
        PMSetPrintFolder(nullptr);
    }

    // Prints `pages` pages, each with a filled rectangle, as a printing loop
    // does: pages until one fails, then the end of the document. The first error.
    OSStatus Print(int pages) {
        if (OSStatus status = PMSessionBeginCGDocumentNoDialog(fSession, fSettings, fFormat))
            return status;
        OSStatus status = noErr;
        for (int page = 0; page < pages && status == noErr; ++page) {
            status = PMSessionBeginPageNoDialog(fSession, fFormat, nullptr);
            if (status != noErr)
                break;
            CGContextRef context = nullptr;
            EXPECT_EQ(PMSessionGetCGGraphicsContext(fSession, &context), noErr);
            CGContextSetRGBFillColor(context, 0, 0, 0, 1);
            CGContextFillRect(context, CGRectMake(72, 72 + page, 100, 20));
            status = PMSessionEndPageNoDialog(fSession);
        }
        const OSStatus ended = PMSessionEndDocumentNoDialog(fSession);
        return status != noErr ? status : ended;
    }

    std::string Output() const {
        std::ifstream in(fFolder / "Untitled.pdf", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    fs::path fFolder;
    PMPrintSession fSession = nullptr;
    PMPageFormat fFormat = nullptr;
    PMPrintSettings fSettings = nullptr;
};

TEST_F(PrintSession, ADocumentIsAWholePDF) {
    ASSERT_EQ(Print(2), noErr);
    EXPECT_EQ(PMSessionError(fSession), noErr);
    const std::string pdf = Output();
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    EXPECT_NE(pdf.find("%%EOF", pdf.size() - 8), std::string::npos);
}

TEST_F(PrintSession, AFileThatCannotGrowIsAnError) {
    // A short document fails only when its buffered end is written by the
    // close; a long one fails on the way.
    for (int pages : {1, 200}) {
        SCOPED_TRACE(pages);
        fs::remove(fFolder / "Untitled.pdf");
        OSStatus status = noErr;
        {
            StFileSizeLimit limit(512);
            ASSERT_TRUE(limit.IsApplied());
            status = Print(pages);
        }
        EXPECT_EQ(status, kPMGeneralError);
        EXPECT_EQ(PMSessionError(fSession), kPMGeneralError);
        EXPECT_EQ(PMSessionEndDocumentNoDialog(fSession), kPMOutOfScope);  // the document was ended
        EXPECT_LE(fs::file_size(fFolder / "Untitled.pdf"), 512u);
    }
    // The session prints again once the file can grow.
    fs::remove(fFolder / "Untitled.pdf");
    EXPECT_EQ(Print(1), noErr);
}

std::string PathOf(CFURLRef url) {
    UInt8 path[4096];
    return url && CFURLGetFileSystemRepresentation(url, true, path, sizeof path) ? reinterpret_cast<char*>(path)
                                                                               : std::string();
}

// A user without a documents folder can print: the first print makes it.
TEST_F(PrintSession, TheMissingDocumentsFolderIsMadeByTheFirstPrint) {
    const fs::path home = testsupport::MakeTemporaryFolder("home");
    testsupport::StEnvironmentVariable homeVariable("HOME", home.c_str());
    testsupport::StEnvironmentVariable userDirs("XDG_CONFIG_HOME", (home / ".config").c_str());
    testsupport::StEnvironmentVariable named("QUILLET_PRINT_FOLDER", nullptr);
    PMSetPrintFolder(nullptr);

    EXPECT_TRUE(PMPrinterIsAvailable());
    CFURLRef folder = PMCopyPrintFolder();
    EXPECT_EQ(PathOf(folder), (home / "Documents").string());
    if (folder)
        CFRelease(folder);
    EXPECT_FALSE(fs::exists(home / "Documents"));

    ASSERT_EQ(Print(1), noErr);
    EXPECT_EQ(testsupport::PdfPageCount(home / "Documents" / "Untitled.pdf"), 1);
}

// A print folder named by the environment is never made.
TEST_F(PrintSession, AMissingNamedFolderIsNoPrinter) {
    const fs::path missing = fFolder / "missing";
    testsupport::StEnvironmentVariable named("QUILLET_PRINT_FOLDER", missing.c_str());
    PMSetPrintFolder(nullptr);
    EXPECT_FALSE(PMPrinterIsAvailable());
    EXPECT_EQ(PMSessionBeginCGDocumentNoDialog(fSession, fSettings, fFormat), kPMNoDefaultPrinter);
    EXPECT_FALSE(fs::exists(missing));
}

}  // namespace
