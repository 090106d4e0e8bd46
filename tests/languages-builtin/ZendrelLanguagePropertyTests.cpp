// The language display property of a document's view: a language's name,
// an Emacs mode name, and the language menu's two special names (none, and
// a guessed language); an unknown name changes nothing and is no error.

#include "BuiltInModuleHarness.h"
#include "documents/CTextDocument.h"
#include "foundation/CPrefManager.h"
#include "languages/LanguageHooks.h"
#include "languages/XQLanguageMap.h"
#include "scripting/CAERecord.h"
#include "textview/CTextWindow.h"
#include "textview/CZendrelTextView.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Tries the display names first and the Emacs mode names second. The two lookups report an unknown
// name differently, the first with 0 and the second with 'null'. The latter is turned into 0 here,
// because 'null' is also the code that "None" sets, and an unknown name must stay distinct from
// it.
OSType CodeForName(NSString* name) {
    XQLanguageMap* map = XQLanguageMap::sharedLanguageMap();
    if (const OSType code = map->languageCodeForLanguageName(name))
        return code;
    const OSType code = map->languageCodeForEmacsModeName(name);
    return code == 'null' ? 0 : code;
}
// Ignores the view and gives a fixed answer, so the "Automatic" case doesn't depend on any text.
OSType GuessPerl(CTextView*) { return 'Perl'; }

TEST(ZendrelLanguageProperty, TheLanguagePropertyNamesTheLanguage) {
    LoadBuiltInLanguages();
    InstallLanguageHooks();
    if (!CPrefManager::Shared())
        CPrefManager::MakeShared();
    // The view reaches the name lookup and the guess through these two functions, so they are
    // installed before the first property is set.
    CZendrelTextView::SetLanguageServices({CodeForName, GuessPerl});
    SmartPtr<CTextWindow> window(new CTextWindow(true, true));
    SmartPtr<CTextDocument> document = CTextDocument::New();
    window->SetDocument(document.Get());
    auto* view = dynamic_cast<CZendrelTextView*>(window->GetTextView());
    ASSERT_NE(view, nullptr);
    NSString* cName = XQLanguageMap::sharedLanguageMap()->languageName('C   ');
    ASSERT_NE(cName, nullptr);
    struct Case {
        std::string name;
        OSType code;
        bool explicitFlag;
    };
    // The rows share one view and depend on their order. The unknown name expects 'C   ' because
    // the row before set it. "Automatic" is the one row that clears the explicit flag, and the
    // last row leaves C++ for the check below.
    const Case cases[] = {
        {cName->UTF8String(), 'C   ', true},
        {"No Such Language", 'C   ', true},
        {"Automatic", 'Perl', false},
        {"None", 'null', true},
        {"c++", 'C++ ', true},  // an Emacs mode name
    };
    for (const Case& c : cases) {
        CAETempRecord record;
        record.PutCString('SoLn', c.name.c_str(), 0);
        EXPECT_EQ(view->SetDisplayProperties(&record), noErr) << c.name;
        EXPECT_EQ(view->GetTextStorage()->GetLanguageCode(), c.code) << c.name;
        EXPECT_EQ(view->GetTextStorage()->IsLanguageExplicit(), c.explicitFlag) << c.name;
    }
    CAETempRecord shown;
    view->GetDisplayProperties(&shown);
    // Reading the property gives the language's display name, although it was set by the mode name
    // "c++".
    ObjectRef<CFStringRef> name = Adopt(shown.CopyCFString('SoLn', kAEFlagQuiet));
    EXPECT_TRUE(name && CFStringCompare(name.Get(), XQLanguageMap::sharedLanguageMap()->languageName('C++ '), 0) ==
                            kCFCompareEqualTo);
    EXPECT_FALSE(shown.GetBoolean('NavB', true, 0));  // this window has no navigation bar
    EXPECT_TRUE(shown.GetBoolean('Colr', false, 0));
    window->Close(kAESaveOptionDontSave, nullptr);
    // The services are static, so they are cleared to keep these test functions from serving later
    // tests.
    CZendrelTextView::SetLanguageServices({});
}

}  // namespace
