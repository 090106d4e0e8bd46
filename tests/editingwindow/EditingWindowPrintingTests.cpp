// Printing an editing window's document by the print event, to PDF read back
// with pdfinfo and pdftotext: the print settings the event carries (a 'pset'
// reference or a record with the settings' keys) choose the pages; options
// set explicitly are kept in the document's state, come back when the file
// opens again and no longer follow the preferences.

#include "EditingWindowTestSupport.h"

#include "CoreFoundation/CFNumber.h"
#include "PdfPages.h"
#include "PrintCore/PMPrinting.h"
#include "documents/DocumentStateStorageManager.h"
#include "scripting/CAERecord.h"
#include "textview/CPrinter.h"
#include "windows/WindowPrinting.h"

#include <regex>

using namespace ewtest;
namespace fs = std::filesystem;

namespace {

using testsupport::PdfPageCount;
using testsupport::PdfPageText;

std::string Lines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += "row " + std::to_string(i) + "\n";
    return text;
}

class EditingWindowPrinting : public EditingWindowTest {
protected:
    void SetUp() override {
        EditingWindowTest::SetUp();
        // As a script sends them: the print event's parameters are optional.
        fOptionalKeywords = {'prdt', 'pdlg'};
        prints = testsupport::MakeTemporaryFolder("ewprints");
        auto url = Adopt(CFURLCreateFromFileSystemRepresentation(
            nullptr, reinterpret_cast<const UInt8*>(prints.c_str()), CFIndex(prints.string().size()), true));
        ASSERT_EQ(PMSetPrintFolder(url), noErr);
        InstallWindowPrinting();
        for (const char* key : kPreferences)
            Preferences()->RemovePref(Key(key).Get());
        Preferences()->SetBoolean(CFSTR("PrintPageHeaders"), true);
    }
    void TearDown() override {
        for (const char* key : kPreferences)
            Preferences()->RemovePref(Key(key).Get());
        SetWindowPrinting(nullptr);
        PMSetPrintFolder(nullptr);
        EditingWindowTest::TearDown();
    }
    static CPrefManager* Preferences() { return CPrefManager::Shared(); }
    static ObjectRef<CFStringRef> Key(const char* key) { return Adopt(CFStringCreateWithUTF8(key)); }

    // The PDF the window's view wrote last.
    fs::path LastPrint(CDocument* document) {
        auto url = Adopt(fWindow->GetEditingTextView(document)->CopyLastOutputURL());
        UInt8 path[4096] = {};
        if (!url || !CFURLGetFileSystemRepresentation(url, true, path, sizeof path))
            return {};
        return fs::path(reinterpret_cast<const char*>(path));
    }
    // The document's view's options as the next job would read them.
    bool Option(CDocument* document, AEKeyword key) {
        CAETempRecord options;
        EXPECT_EQ(fWindow->GetEditingTextView(document)->GetPrintOptions(false, options.Ptr()), noErr);
        return options.GetBoolean(key, false, kAEFlagQuiet);
    }

    static constexpr const char* kPreferences[] = {"PrintPageHeaders", "PrintLineNumbers", "FramePrintingArea"};
    fs::path prints;
};

}  // namespace

TEST_F(EditingWindowPrinting, APrintEventsSettingsRecordChoosesThePagesAndItsOptionsJoinTheViews) {
    auto document = Add("long.txt", Lines(220));
    ASSERT_EQ(Serve('aevt', 'pdoc', "pdlg:'fals'()"), noErr);
    const fs::path all = LastPrint(document.Get());
    const int pages = PdfPageCount(all);
    ASSERT_GE(pages, 3);
    EXPECT_NE(PdfPageText(all, 1).find("Page 1 of"), std::string::npos) << "the view's headers";

    // print window 1 with properties {starting page:2, ending page:3, copies:2, line numbers:true}
    ASSERT_EQ(Serve('aevt', 'pdoc', "prdt:{lwfp:2, lwlp:3, lwcp:2, 'Pln#':'true'()}, pdlg:'fals'()"), noErr);
    const fs::path some = LastPrint(document.Get());
    ASSERT_NE(some, all);
    EXPECT_EQ(PdfPageCount(some), 2);
    const std::string first = PdfPageText(some, 1);
    EXPECT_NE(first.find("Page 2 of " + std::to_string(pages)), std::string::npos) << first;
    std::smatch match;
    EXPECT_TRUE(std::regex_search(first, match, std::regex("(\\d+)\\s+row (\\d+)"))) << "line numbers asked for";

    // With the print question, its answer first; the event's settings still hold.
    int questions = 0;
    StModalResponder responder([&](const ModalQuestion& question) {
        ++questions;
        EXPECT_EQ(question.title, "Print");
        return 0;
    });
    ASSERT_EQ(Serve('aevt', 'pdoc', "prdt:{lwfp:1, lwlp:1}, pdlg:'true'()"), noErr);
    EXPECT_EQ(questions, 1);
    const fs::path asked = LastPrint(document.Get());
    EXPECT_EQ(PdfPageCount(asked), 1);
    EXPECT_NE(PdfPageText(asked, 1).find("Page 1 of"), std::string::npos);

    // Settings that cannot be had are refused and nothing is printed.
    struct Case {
        const char* parameters;
        OSStatus status;
    } refused[] = {
        {"prdt:{lwfp:0}, pdlg:'fals'()", paramErr},
        {"prdt:{lwfp:3, lwlp:2}, pdlg:'fals'()", paramErr},
        {"prdt:{lwcp:\xE2\x80\x9Cmany\xE2\x80\x9D}, pdlg:'fals'()", paramErr},
    };
    for (const Case& c : refused) {
        EXPECT_EQ(Serve('aevt', 'pdoc', c.parameters), c.status) << c.parameters;
        EXPECT_EQ(LastPrint(document.Get()), asked) << c.parameters;
    }
}

TEST_F(EditingWindowPrinting, APrintSettingsReferenceNamesSettingsOfThisProgramOnly) {
    auto document = Add("ref.txt", Lines(220));
    PMPrintSettings settings = nullptr;
    ASSERT_EQ(PMCreatePrintSettings(&settings), noErr);
    ASSERT_EQ(PMSetPageRange(settings, 3, 3), noErr);
    AEDesc reference{typeNull, nullptr};
    ASSERT_EQ(PMPrintSettingsCreateDescriptor(settings, &reference), noErr);
    ASSERT_EQ(Serve('aevt', 'pdoc', "prdt:@, pdlg:'fals'()", &reference), noErr);
    const fs::path third = LastPrint(document.Get());
    EXPECT_EQ(PdfPageCount(third), 1);
    EXPECT_NE(PdfPageText(third, 1).find("Page 3 of"), std::string::npos);

    // Once released, the reference names nothing: the view's own settings
    // (those the last event gave) print.
    PMRelease(settings);
    ASSERT_EQ(Serve('aevt', 'pdoc', "prdt:@, pdlg:'fals'()", &reference), noErr);
    EXPECT_EQ(PdfPageCount(LastPrint(document.Get())), 1);
    // A number no settings ever had names nothing either.
    const UInt32 unknown = 0x7fffffff;
    AEDesc made{typeNull, nullptr};
    ASSERT_EQ(AECreateDesc(typePrintSettingsReference, &unknown, sizeof unknown, &made), noErr);
    ASSERT_EQ(Serve('aevt', 'pdoc', "prdt:@, pdlg:'fals'()", &made), noErr);
    EXPECT_EQ(PdfPageCount(LastPrint(document.Get())), 1);
    AEDisposeDesc(&made);
    AEDisposeDesc(&reference);
}

TEST_F(EditingWindowPrinting, OptionsSetExplicitlyAreKeptWithTheDocumentAndStopFollowingThePreferences) {
    if (!DocumentStateStorageManager::GetSharedManager()) {
        ASSERT_EQ(DocumentStateStorageManager::CreateSharedManager(), noErr);
    }
    DocumentStateStorageManager* store = DocumentStateStorageManager::GetSharedManager();
    auto followed = Add("followed.txt", Lines(5));
    auto kept = Add("kept.txt", Lines(5));
    // Following the preferences, nothing of the print settings is stored.
    Change(followed.Get(), u"changed\n");
    ASSERT_EQ(followed->SaveToFileRecord(nullptr), noErr);
    auto followedURL = Adopt(followed->CopyFileURL(nullptr));
    auto followedState = Adopt(store->CopyState(followedURL));
    ASSERT_TRUE(followedState);
    EXPECT_FALSE(CFDictionaryContainsKey(followedState, CFSTR("PrintPageHeaders")));

    CAETempRecord options;
    options.PutBoolean('Phdr', false, 0);
    options.PutBoolean('Pln#', true, 0);
    fWindow->GetEditingTextView(kept.Get())->SetPrintOptions(options);
    EXPECT_TRUE(kept->IsModified()) << "the settings are the document's";
    EXPECT_FALSE(kept->IsDirty()) << "the text is as it was";
    // Closed without a save, the state is kept all the same.
    auto url = Adopt(kept->CopyFileURL(nullptr));
    ASSERT_TRUE(kept->Close(kAESaveOptionAsk, nullptr));
    fWindow->DocumentClosed(kept.Get());
    kept = {};
    Settle();
    auto state = Adopt(store->CopyState(url));
    ASSERT_TRUE(state);
    EXPECT_EQ(CFDictionaryGetValue(state, CFSTR("PrintPageHeaders")), kCFBooleanFalse);
    EXPECT_EQ(CFDictionaryGetValue(state, CFSTR("PrintLineNumbers")), kCFBooleanTrue);

    // The file opens again: its settings come back and stay as they were set.
    SmartPtr<CZendrelTextDocument> reopened = CZendrelTextDocument::New();
    AEFileRecord file((NSURL*)url.Get());
    reopened->OpenFromFile(file, nullptr);
    fWindow->SetDocument(reopened.Get());
    Settle();
    EXPECT_FALSE(Option(reopened.Get(), 'Phdr'));
    EXPECT_TRUE(Option(reopened.Get(), 'Pln#'));
    Preferences()->SetBoolean(CFSTR("PrintLineNumbers"), false);
    Preferences()->SetBoolean(CFSTR("FramePrintingArea"), true);
    EXPECT_TRUE(Option(reopened.Get(), 'Pln#')) << "no longer following the preferences";
    EXPECT_FALSE(Option(reopened.Get(), 'Pfrm'));
    EXPECT_TRUE(Option(followed.Get(), 'Pfrm')) << "the other document still follows them";
    ASSERT_EQ(Serve('aevt', 'pdoc', "pdlg:'fals'()"), noErr);
    const std::string printed = PdfPageText(LastPrint(reopened.Get()), 1);
    EXPECT_EQ(printed.find("Page 1 of"), std::string::npos) << "no headers: " << printed;
    std::smatch match;
    EXPECT_TRUE(std::regex_search(printed, match, std::regex("3\\s+row 3"))) << printed;
}
