// The application's text view, as the text window makes it for a document:
// which status-bar and navigation-bar items it shows by the preferences and
// the document, and its document-level display property.

#include "TextViewTestSupport.h"

#include "documents/CTextDocument.h"
#include "scripting/CAERecord.h"
#include "textview/CTextWindow.h"
#include "textview/CZendrelTextView.h"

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

