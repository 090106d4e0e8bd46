// Printing a text view in a real window to PDF through the window's print
// commands, read back with pdfinfo and pdftotext: the page count, the header
// with the job name and "Page n of m", line numbers, form feeds ending pages,
// the selection printed alone, and the settings following the preferences
// until they are set.

#include "TextViewTestSupport.h"

#include "Graphics/NSFont.h"
#include "PdfPages.h"
#include "PrintCore/PMPrinting.h"
#include "CoreFoundation/ModalAnswers.h"
#include "scripting/CAERecord.h"
#include "textview/CPrinter.h"
#include "textview/CTextPagePrinter.h"
#include "windows/WindowPrinting.h"

#include <filesystem>
#include <regex>

namespace fs = std::filesystem;
using textviewtest::Prefs;
using textviewtest::TextViewWindow;

namespace {

using testsupport::PdfPageCount;
using testsupport::PdfPageText;

// "1 line 0\n2 line 1\n..." numbered from 1.
std::string Lines(int count, int from = 0) {
    // Lines(2, 5) gives "text 6\ntext 7\n": from counts from zero, the printed numbers from one.
    // The final line feed leaves an empty line after the last one, which is numbered too when
    // printed.
    std::string text;
    for (int i = from; i < from + count; ++i)
        text += "text " + std::to_string(i + 1) + "\n";
    return text;
}

// Gives each test its own folder for PDF files and installs the window print commands. Print sends
// a command to the window and returns the path of the file written, which the tests then open to
// count pages and search their text.
class TextViewPrintingTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = testsupport::MakeTemporaryFolder("prints");
        folderURL = Adopt(CFURLCreateFromFileSystemRepresentation(
            nullptr, reinterpret_cast<const UInt8*>(folder.c_str()), CFIndex(folder.string().size()), true));
        // A failed ASSERT in SetUp keeps the test body from running, so nothing is printed to a
        // folder the test didn't choose.
        ASSERT_EQ(PMSetPrintFolder(folderURL), noErr);
        InstallWindowPrinting();
    }
    void TearDown() override {
        // Both settings belong to the process rather than to the fixture and would otherwise still
        // apply in the next test.
        SetWindowPrinting(nullptr);
        PMSetPrintFolder(nullptr);
    }

    // Prints through the window's command ('prnt' or 115 for the selection);
    // the PDF written.
    fs::path Print(TextViewWindow& w, UInt32 command, const char* title) {
        // The title must be set before the command runs: it becomes the job name in the page
        // header and the name of the PDF file, so a window titled "Asked" gives Asked.pdf.
        SetWindowTitleWithCFString(w.window.GetWindowRef(),
                                   Adopt(CFStringCreateWithCString(nullptr, title, kCFStringEncodingUTF8)));
        int result = 0;
        EXPECT_TRUE(w.window.ObeyCommand(command, &result));
        auto url = Adopt(w.view->CopyLastOutputURL());
        EXPECT_TRUE(url);
        // Zero-filled, so that without a URL the function returns an empty path after reporting
        // the failure.
        UInt8 path[4096] = {};
        if (url)
            CFURLGetFileSystemRepresentation(url, true, path, sizeof path);
        return fs::path(reinterpret_cast<const char*>(path));
    }

    // Fixes the options a test relies on. After this call the view no longer takes the page header
    // setting from the preferences.
    static void SetOptions(TextViewWindow& w, bool headers, bool lineNumbers) {
        CAETempRecord options;
        options.PutBoolean('Phdr', headers, 0);
        options.PutBoolean('Pln#', lineNumbers, 0);
        options.PutBoolean('Pfrm', false, 0);
        options.PutEnum('Pstp', 'PrnD', 0);
        w.view->SetPrintOptions(options);
    }

    fs::path folder;
    ObjectRef<CFURLRef> folderURL;
};

}  // namespace

TEST_F(TextViewPrintingTest, AMultiPageDocumentPrintsWithHeadersAndLineNumbers) {
    TextViewWindow w(Lines(150) + "|");
    SetOptions(w, true, true);
    const fs::path pdf = Print(w, 'prnt', "Long Report");
    const int pages = PdfPageCount(pdf);
    // Fatal, because the checks below read page 2.
    ASSERT_GE(pages, 2);
    const std::string second = PdfPageText(pdf, 2);
    EXPECT_NE(second.find("Long Report"), std::string::npos) << second;
    EXPECT_NE(second.find("Page 2 of " + std::to_string(pages)), std::string::npos) << second;
    // Each printed line carries its number before its text.
    std::smatch match;
    ASSERT_TRUE(std::regex_search(second, match, std::regex("(\\d+)\\s+text (\\d+)"))) << second;
    // Lines numbers its text from 1, so the line number printed in front must equal the number in
    // the text.
    EXPECT_EQ(match[1], match[2]);
    // A number above 1 on page 2 shows that the count runs on from page 1 instead of starting
    // again.
    EXPECT_GT(std::stoi(match[1]), 1);
    // The last page ends with the last line and the empty line after it.
    const std::string last = PdfPageText(pdf, pages);
    EXPECT_NE(last.find("text 150"), std::string::npos);
    EXPECT_NE(last.find("151"), std::string::npos);
}

TEST_F(TextViewPrintingTest, PagesBreakAtFormFeedsAndWhenFull) {
    struct Case {
        const char* name;
        std::string text;
        int pages;
        const char* topOfPage2;  // the first line of page 2 ("" for none)
    } cases[] = {
        {"a form feed ends page 1", "text 1\ntext 2\ntext 3\f\ntext 4\n", 2, "text 4"},
        {"a form feed and a line feed are one break", "text 1\ftext 2", 2, "text 2"},
        {"a short document is one page", "text 1\ntext 2", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextViewWindow w(c.text + "|");
        // Headers are on because the checks look for "Page 1 of n".
        SetOptions(w, true, false);
        const fs::path pdf = Print(w, 'prnt', c.name);
        ASSERT_EQ(PdfPageCount(pdf), c.pages);
        EXPECT_NE(PdfPageText(pdf, 1).find("Page 1 of " + std::to_string(c.pages)), std::string::npos);
        if (c.pages > 1) {
            const std::string second = PdfPageText(pdf, 2);
            EXPECT_NE(second.find(c.topOfPage2), std::string::npos) << second;
            // In the first case "text 3" stands before the form feed and has to stay on page 1.
            EXPECT_EQ(second.find("text 3"), std::string::npos) << second;
        }
    }
}

TEST_F(TextViewPrintingTest, TheSelectionPrintsAlone) {
    // Selected lines print whole: the range starting inside "text 3" still prints all of that
    // line. A range that ends just after a line feed covers no character of the next line, so that
    // line is left out.
    struct Case {
        const char* name;
        std::string marked;
        std::vector<std::string> printed;
        std::vector<std::string> absent;
    } cases[] = {
        {"whole lines of the selection", "text 1\ntext 2\nte[xt 3\ntext 4]\ntext 5\n", {"text 3", "text 4"},
         {"text 2", "text 5"}},
        {"a selection ending at a line start leaves that line out", "text 1\n[text 2\n]text 3\n", {"text 2"},
         {"text 1", "text 3"}},
        {"an empty selection prints the whole text", "text 1\ntext 2|\n", {"text 1", "text 2"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextViewWindow w(c.marked);
        SetOptions(w, false, true);
        const std::string text = PdfPageText(Print(w, 115, c.name), 1);
        for (const std::string& line : c.printed)
            EXPECT_NE(text.find(line), std::string::npos) << text;
        for (const std::string& line : c.absent)
            EXPECT_EQ(text.find(line), std::string::npos) << text;
    }
    // The lines keep their numbers in the document.
    TextViewWindow w("text 1\ntext 2\n[text 3]\n");
    SetOptions(w, false, true);
    const std::string text = PdfPageText(Print(w, 115, "numbers"), 1);
    // The selected line prints as number 3, its place in the document, and not as number 1 of the
    // printout.
    EXPECT_TRUE(std::regex_search(text, std::regex("3\\s+text 3"))) << text;
}

TEST_F(TextViewPrintingTest, SettingsFollowThePreferencesUntilSet) {
    Prefs prefs{{"PrintPageHeaders", 1}, {"PrintLineNumbers", 0}};
    TextViewWindow w("text 1|", prefs);
    CAETempRecord options;
    ASSERT_EQ(w.view->GetPrintOptions(false, options.Ptr()), noErr);
    // The fallback passed to the getter is the opposite of what is expected, here and below, so an
    // option missing from the record fails the check.
    EXPECT_TRUE(options.GetBoolean('Phdr', false, kAEFlagQuiet));
    EXPECT_EQ(options.GetEnum('Pstp', 0, kAEFlagQuiet), OSType('asmo'));
    CPrefManager::Shared()->SetShort(CFSTR("PrintPageHeaders"), 0);
    CAETempRecord followed;
    w.view->GetPrintOptions(false, followed.Ptr());
    EXPECT_FALSE(followed.GetBoolean('Phdr', true, kAEFlagQuiet));
    // From here the view has options of its own: headers stay on although the preference is 0.
    SetOptions(w, true, false);
    CPrefManager::Shared()->SetShort(CFSTR("PrintPageHeaders"), 0);
    CAETempRecord kept;
    w.view->GetPrintOptions(false, kept.Ptr());
    EXPECT_TRUE(kept.GetBoolean('Phdr', false, kAEFlagQuiet));
    // Asked for all of them, every option is named.
    CAETempRecord all;
    w.view->GetPrintOptions(true, all.Ptr());
    for (AEKeyword key : {'Pfrm', 'Phdr', 'Pln#', 'Pgut', 'Ppth', 'Pclr', 'Pstp'})
        EXPECT_TRUE(all.HasKey(key)) << key;
}

TEST_F(TextViewPrintingTest, ThePrintQuestionCancelledPrintsNothing) {
    TextViewWindow w("text 1|");
    SetWindowTitleWithCFString(w.window.GetWindowRef(), CFSTR("Asked"));
    // The responder captures this by reference, so changing it later changes the reply: 1 cancels
    // the question and 0 prints.
    int answer = 1;
    StModalResponder responder([&](const ModalQuestion& question) {
        EXPECT_EQ(question.title, "Print");
        return answer;
    });
    const AEDesc none = {typeNull, nullptr};
    CAETempRecord parameters;
    EXPECT_EQ(w.view->Print(true, none, parameters), userCanceledErr);
    EXPECT_FALSE(fs::exists(folder / "Asked.pdf"));
    // The print session has to be closed after a cancelled job as well as after a finished one.
    EXPECT_FALSE(w.view->IsSessionOpen());
    answer = 0;
    EXPECT_EQ(w.view->Print(true, none, parameters), noErr);
    EXPECT_TRUE(fs::exists(folder / "Asked.pdf"));
    EXPECT_FALSE(w.view->IsSessionOpen());
}

TEST_F(TextViewPrintingTest, APageRangePrintsThosePagesWithTheWholeJobsCount) {
    TextViewWindow w(Lines(200) + "|");
    SetOptions(w, true, false);
    const fs::path all = Print(w, 'prnt', "all pages");
    const int pages = PdfPageCount(all);
    // The range 2 to 3 used below needs at least three pages.
    ASSERT_GE(pages, 3);
    ASSERT_EQ(w.view->SetPageRange(2, 3), noErr);
    const fs::path some = Print(w, 'prnt', "some pages");
    EXPECT_EQ(PdfPageCount(some), 2);
    EXPECT_NE(PdfPageText(some, 1).find("Page 2 of " + std::to_string(pages)), std::string::npos);
    // An end past the last page is cut to the last page. With 5 pages, 2 to 999 prints pages 2 to
    // 5, which is 4, or pages - 1.
    ASSERT_EQ(w.view->SetPageRange(2, 999), noErr);
    EXPECT_EQ(PdfPageCount(Print(w, 'prnt', "beyond the end")), pages - 1);
}

TEST_F(TextViewPrintingTest, AFileThatCannotBeWrittenToItsEndIsReported) {
    // 400 lines make a PDF larger than the 2048 bytes allowed below, so writing fails partway.
    TextViewWindow w(Lines(400) + "|");
    SetOptions(w, true, true);
    SetWindowTitleWithCFString(w.window.GetWindowRef(), CFSTR("Full"));
    const AEDesc none = {typeNull, nullptr};
    // Declared outside the block so that the result can be checked after the limit has been
    // lifted.
    OSStatus status = noErr;
    {
        testsupport::StFileSizeLimit limit(2048);
        ASSERT_TRUE(limit.IsApplied());
        status = w.view->Print(false, none, CAETempRecord());
    }
    EXPECT_EQ(status, kPMGeneralError);
    EXPECT_FALSE(w.view->IsSessionOpen());
    // Printing again once the file can grow succeeds.
    EXPECT_EQ(w.view->Print(false, none, CAETempRecord()), noErr);
}

TEST_F(TextViewPrintingTest, ASoftWrappedViewPrintsWrappedLinesWithTheirNumbers) {
    // Sixty words make about 410 characters, enough to wrap over several lines.
    std::string longLine;
    for (int i = 0; i < 60; ++i)
        longLine += "word" + std::to_string(i) + " ";
    struct Case {
        const char* name;
        int hardNumbers;
        const char* shortLine;  // the second hard line, with its number
        bool continuationMark;
    } cases[] = {
        {"hard line numbers", 1, "2\\s+short", true},
        {"display line numbers", 0, "[3-9]\\s+short", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextViewWindow w(longLine + "\nshort\n|", {{"UseHardLineNumbersInSoftWrappedViews", c.hardNumbers}});
        CTextView::WrapInfo wrap;
        wrap.softWrap = true;
        wrap.style = 'WrWn';
        w.view->SetWrapInfo(wrap);
        SetOptions(w, false, true);
        const std::string text = PdfPageText(Print(w, 'prnt', c.name), 1);
        EXPECT_TRUE(std::regex_search(text, std::regex(c.shortLine))) << text;
        // Finding the last word shows that the long line was wrapped and not cut off.
        EXPECT_NE(text.find("word59"), std::string::npos) << text;
        // The ellipsis marks continued pieces of a line and is expected only with hard numbers,
        // where those pieces have no number of their own.
        EXPECT_EQ(text.find("\u2026") != std::string::npos, c.continuationMark) << text;
    }
}

TEST_F(TextViewPrintingTest, AListPrinterWithoutAListHasNothingToPrint) {
    CListPrinter printer;
    // With no list attached, the job ends with an error and leaves no session open.
    EXPECT_EQ(printer.RunPrintJob(nullptr, nullptr), errAENoSuchObject);
    EXPECT_FALSE(printer.IsSessionOpen());
    EXPECT_EQ(printer.GetSheetWindow(), nullptr);
}

TEST(TextPagePrinting, LineHeightAndDigitWidthOfAFont) {
    NSFont* font = NSFont::userFixedPitchFontOfSize(12);
    ASSERT_TRUE(font);
    const CGFloat single = LineHeightForPrinting(font, 1);
    EXPECT_GT(single, 10);
    // A spacing of 0.5 is raised to 1 and so gives the same height as single spacing.
    EXPECT_NEAR(LineHeightForPrinting(font, 0.5), single, 0.01);  // spacing is at least 1
    EXPECT_GT(LineHeightForPrinting(font, 2), single);
    const CGFloat digit = GetMaxDigitAdvance(font);
    // The digit width is a whole number, so rounding it changes nothing.
    EXPECT_EQ(digit, std::round(digit));
    EXPECT_GT(digit, 0);
}
