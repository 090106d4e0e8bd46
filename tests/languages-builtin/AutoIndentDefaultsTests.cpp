// Return in a text view under the factory defaults: the new line keeps the
// indentation of the line before it, in plain text and in a C document.

#include "BuiltInModuleHarness.h"
#include "CoreFoundation/CFPreferences.h"
#include "Foundation/NSUserDefaults.h"
#include "documents/CTextDocument.h"
#include "foundation/CPrefManager.h"
#include "languages/LanguageHooks.h"
#include "prefs/XQPreferenceModule.h"
#include "textview/CTextWindow.h"
#include "textview/CZendrelTextView.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct IndentCase {
    const char* name;
    OSType language;
    std::string before;  // the caret at its end
    std::string after;
};
void PrintTo(const IndentCase& c, std::ostream* out) { *out << c.name; }

class FactoryAutoIndent : public ::testing::TestWithParam<IndentCase> {
protected:
    void SetUp() override {
        LoadBuiltInLanguages();
        InstallLanguageHooks();
        CPrefManager::DisposeShared();
        NSUserDefaults::resetStandardUserDefaults();
        // Only the factory value counts: nothing stored, the editor's defaults registered as at launch.
        CFPreferencesSetAppValue(CFSTR("EditorAutoIndent"), nullptr, kCFPreferencesCurrentApplication);
        XQPreferenceModule::registerDefaults(XQPreferenceModule::moduleDefaults(NSSTR("XQEditorPreferences")));
        ASSERT_EQ(CPrefManager::MakeShared(), noErr);
    }
    void TearDown() override {
        CPrefManager::DisposeShared();
        NSUserDefaults::resetStandardUserDefaults();
        CPrefManager::MakeShared();
    }
};

TEST_P(FactoryAutoIndent, ReturnKeepsTheIndentation) {
    const IndentCase& c = GetParam();
    SmartPtr<CTextWindow> window(new CTextWindow(true, true));
    SmartPtr<CTextDocument> document = CTextDocument::New();
    window->SetDocument(document.Get());
    CTextView* view = window->GetTextView();
    ASSERT_NE(view, nullptr);
    CTextStorage* storage = view->GetTextStorage();
    storage->SetLanguage(c.language, true);
    ASSERT_EQ(storage->GetLanguageCode(), c.language);
    const std::u16string before = U16(c.before);
    ObjectRef<CFStringRef> text = Adopt(CFStringCreateWithCharacters(
        nullptr, reinterpret_cast<const UniChar*>(before.data()), CFIndex(before.size())));
    storage->SetText(text.Get());
    view->SetSelection(SInt32(before.size()), SInt32(before.size()), -1, false, true);

    view->InsertLineBreak(false);

    OSStatus err = noErr;
    ObjectRef<CFStringRef> result = Adopt(storage->CopyText(&err));
    ASSERT_TRUE(result);
    EXPECT_EQ(CFStringGetUTF8(result.Get()), c.after);
    window->Close(kAESaveOptionDontSave, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, FactoryAutoIndent,
    ::testing::Values(IndentCase{"PlainTextSpaces", 'null', "notes\n    item", "notes\n    item\n    "},
                      IndentCase{"PlainTextTab", 'null', "\titem", "\titem\n\t"},
                      IndentCase{"C", 'C   ', "int f(void) {\n    return 0;", "int f(void) {\n    return 0;\n    "}),
    [](const ::testing::TestParamInfo<IndentCase>& info) { return std::string(info.param.name); });

}  // namespace
