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

namespace {

OSType CodeForName(NSString* name) {
    return CFStringCompare(name, CFSTR("Lang A"), 0) == kCFCompareEqualTo ? OSType('LngA') : 0;
}
OSType Guess(CTextView*) { return 'Gues'; }
NSString* NameOf(OSType code) { return code == 'LngA' ? NSSTR("Lang A") : nullptr; }

}  // namespace

// The language property names the language; the two special names of the
// language menu ask for none and for a guessed one; an unknown name changes
// nothing and is no error. A window without a navigation bar shows none.
TEST(ZendrelTextView, TheLanguagePropertyNamesTheLanguage) {
    if (!CPrefManager::Shared())
        CPrefManager::MakeShared();
    CZendrelTextView::SetLanguageServices({CodeForName, Guess});
    CPrefManager::SetLanguageNameProvider(NameOf);
    SmartPtr<CTextWindow> window(new CTextWindow(true, true));
    SmartPtr<CTextDocument> document = CTextDocument::New();
    window->SetDocument(document.Get());
    auto* view = dynamic_cast<CZendrelTextView*>(window->GetTextView());
    ASSERT_NE(view, nullptr);
    struct Case {
        const char* name;
        OSType code;
        bool explicitFlag, modified;
    };
    const Case cases[] = {
        {"Lang A", 'LngA', true, true},
        {"Unknown", 'LngA', true, false},
        {"Automatic", 'Gues', false, true},
        {"None", 'null', true, true},
    };
    for (const Case& c : cases) {
        document->SetModified(false);
        CAETempRecord record;
        record.PutCString('SoLn', c.name, 0);
        EXPECT_EQ(view->SetDisplayProperties(&record), noErr) << c.name;
        EXPECT_EQ(view->GetTextStorage()->GetLanguageCode(), c.code) << c.name;
        EXPECT_EQ(view->GetTextStorage()->IsLanguageExplicit(), c.explicitFlag) << c.name;
        EXPECT_EQ(document->IsModified(), c.modified) << c.name;
    }
    CAETempRecord record;
    record.PutCString('SoLn', "Lang A", 0);
    ASSERT_EQ(view->SetDisplayProperties(&record), noErr);
    CAETempRecord shown;
    view->GetDisplayProperties(&shown);
    ObjectRef<CFStringRef> name = Adopt(shown.CopyCFString('SoLn', kAEFlagQuiet));
    EXPECT_EQ(name ? CFStringGetUTF8(name.Get()) : "(none)", "Lang A");
    EXPECT_FALSE(shown.GetBoolean('NavB', true, 0));
    document->SetModified(false);
    window->Close(kAESaveOptionDontSave, nullptr);
    CPrefManager::SetLanguageNameProvider(nullptr);
    CZendrelTextView::SetLanguageServices({});
}
