// The application's text view, as the text window makes it for a document:
// which status-bar and navigation-bar items it shows by the preferences and
// the document, and its document-level display property.

#include "TextViewTestSupport.h"

#include "documents/CTextDocument.h"
#include "foundation/BroadcastMessages.h"
#include "scripting/AEFileRecord.h"
#include "scripting/CAERecord.h"
#include "textview/CTextWindow.h"
#include "textview/CZendrelTextView.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace textviewtest;

TEST(ZendrelTextView, ItemsFollowTheirPreferencesExceptWhereTheDocumentRulesThemOut) {
    if (!CPrefManager::Shared())
        CPrefManager::MakeShared();
    const Prefs prefs = {{"TextStatusBarShowCursorPosition", 1},
                         {"TextStatusBarShowDocumentDate", 1},
                         {"NavbarShowCounterpartButton", 1},
                         {"TextStatusBarShowTextEncodingMenu", 1},
                         {"TextStatusBarShowLanguageMenu", 0}};
    SetPrefs(prefs);
    SmartPtr<CTextWindow> window(new CTextWindow(true, true));
    SmartPtr<CTextDocument> document = CTextDocument::New();
    window->SetDocument(document.Get());
    auto* view = dynamic_cast<CZendrelTextView*>(window->GetTextView());
    ASSERT_NE(view, nullptr);
    struct Row {
        OSType item;
        bool withFile, scratch;
    };
    const Row rows[] = {
        {'Curs', true, true},  {'DDat', true, false}, {'CntP', true, false},
        {'TxtE', true, false}, {'ShLn', false, false}, {'Shel', false, false}, {'Zzzz', false, false},
    };
    for (const Row& row : rows) {
        document->SetScratch(false);
        EXPECT_EQ(view->IsItemShown(row.item), row.withFile) << row.item;
        document->SetScratch(true);  // a scratch document counts as one without a file
        EXPECT_EQ(view->IsItemShown(row.item), row.scratch) << row.item;
    }
    CAETempRecord record;
    view->GetDisplayProperties(&record);
    EXPECT_TRUE(record.GetBoolean('Colr', false, 0));
    window->Close(kAESaveOptionDontSave, nullptr);
    ClearPrefs(prefs);
}


// The print job's name: the file's name, its path from home with 'Ppth', the
// document's name without a file.
TEST(ZendrelTextView, ThePrintJobIsNamedAfterTheDocument) {
    const std::filesystem::path home = std::getenv("HOME") ? std::getenv("HOME") : "/tmp";
    const std::filesystem::path folder = home / "quillet-print-name";
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / "notes.txt";
    std::ofstream(path) << "text\n";
    ObjectRef<CFURLRef> url = Adopt(CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(path.c_str()), CFIndex(path.string().size()), false));
    SmartPtr<CTextDocument> document = CTextDocument::New();
    AEFileRecord file(const_cast<NSURL*>(url.Get()));
    document->OpenFromFile(file, nullptr);
    ASSERT_TRUE(document->HasFile());
    SmartPtr<CTextDocument> untitled = CTextDocument::New();  // outlives the window's views
    TextViewWindow w("|");
    // The title asks the window for its properties, which holds it for a moment:
    // a reference of the test's own keeps this window (made on the stack) alive.
    TObjectRetain(&w.window);
    auto* view = new CZendrelTextView(&w.window, document->GetTextStorage(), document.Get(), true, true);
    view->SetFrame(Rect(0, 0, 300, 300));
    view->InitPEView();
    w.window.GetViewManager()->AddView(view, nullptr, nullptr, true);
    auto title = [&](bool fullPath, bool windowTitleOnly) {
        CAETempRecord options;
        options.PutBoolean('Ppth', fullPath, 0);
        ObjectRef<CFStringRef> name = Adopt(view->CopyPrintTitle(*options.Ptr(), windowTitleOnly));
        return name ? CFStringGetUTF8(name.Get()) : std::string("(none)");
    };
    EXPECT_EQ(title(false, false), "notes.txt");
    EXPECT_EQ(title(true, false), "~/quillet-print-name/notes.txt");
    EXPECT_EQ(title(true, true), "notes.txt");  // the window's title only: never the path
    std::filesystem::remove_all(folder);

    auto* other = new CZendrelTextView(&w.window, untitled->GetTextStorage(), untitled.Get(), true, false);
    other->SetFrame(Rect(0, 0, 50, 50));
    other->InitPEView();
    w.window.GetViewManager()->AddView(other, nullptr, nullptr, true);
    CAETempRecord none;
    ObjectRef<CFStringRef> name = Adopt(other->CopyPrintTitle(*none.Ptr(), false));
    ObjectRef<CFStringRef> display = Adopt(untitled->CopyDisplayName());
    ASSERT_TRUE(name && display);
    EXPECT_EQ(CFStringGetUTF8(name.Get()), CFStringGetUTF8(display.Get()));
}

// A changed tab width is applied to the view; opening the document sets
// spelling as you type from its language's preference until the document's
// state has chosen.
TEST(ZendrelTextView, PreferenceChangesAndTheFirstOpenDecideItsSettings) {
    TextViewWindow w("|abc", {{"EditorDefaultTabWidth", 4}, {"EditorCheckSpellingAsYouType", 1}}, {100, 100, 400, 500},
                     TextViewWindow::Kind::kZendrelTextView);
    CPrefManager::Shared()->SetShort(CFSTR("EditorDefaultTabWidth"), 7);  // heard as "PrefChanged"
    EXPECT_EQ(w.view->GetTabWidth(), 7);
    CPrefManager::Shared()->SetShort(CFSTR("EditorDefaultTabWidth"), 4);

    w.view->ListenToMessage(kMsgDocumentOpenComplete, nullptr, nullptr);
    EXPECT_TRUE(w.view->GetCheckSpellingAsYouType());
    w.view->SetCheckSpellingAsYouType(false);
    w.view->ListenToMessage(kMsgDocumentSaved, nullptr, nullptr);  // decided once: a save changes nothing
    EXPECT_FALSE(w.view->GetCheckSpellingAsYouType());
}
