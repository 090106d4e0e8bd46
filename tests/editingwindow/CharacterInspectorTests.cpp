// The character inspector on a real editing window: the five forms of a
// selection in the document's encodings (an astral character among them),
// the escaped form, the cut at 32 units, the two value transformers; and the
// synthetic text window the scripting text commands run on.

#include "BarsTestSupport.h"
#include "EditingWindowTestSupport.h"

#include "documents/TextEncodings.h"
#include "editingwindow/CSyntheticTextWindow.h"
#include "editingwindow/XQCharacterInspectorPanelController.h"
#include "editingwindow/XQDocumentNavigationWindowController.h"
#include "textengine/CTextStorage.h"

namespace {

using ewtest::EditingWindowTest;
using ewtest::UTF8;

// Selects text in real documents and compares what the inspector then shows with forms written out
// by hand; the two value transformers and the synthetic window are checked on their own. The
// languages are loaded before the base class sets up, the inspector is made after it, and TearDown
// undoes this in reverse, so the inspector is gone before the base class cleans up. A test changes
// the selection, lets the main loop run and then reads all five forms as one string.
class CharacterInspectorTest : public EditingWindowTest {
protected:
    void SetUp() override {
        barstest::LoadLanguages();
        EditingWindowTest::SetUp();
        inspector = new XQCharacterInspectorPanelController;
        inspector->showWindow(nullptr);
    }
    void TearDown() override {
        inspector->close();
        inspector->release();
        EditingWindowTest::TearDown();
    }
    // The five forms, separated by "|".
    std::string Forms() {
        return UTF8(inspector->characters()) + "|" + UTF8(inspector->hexCharacters()) + "|" +
               UTF8(inspector->decimalCharacters()) + "|" + UTF8(inspector->unicodeCharacters()) + "|" +
               UTF8(inspector->escapedCharacters());
    }
    XQCharacterInspectorPanelController* inspector = nullptr;
};

}  // namespace

TEST_F(CharacterInspectorTest, TheFiveFormsOfASelectionFollowTheDocumentsEncoding) {
    // The forms are the characters, their bytes in hexadecimal and in decimal, their UTF-16 units
    // and the escaped text. An accented e is C3 A9, or 195 169, in UTF-8 but 8E, or 142, in Mac
    // Roman, while its unit stays 00E9. The decimal form of two-byte units takes the low byte
    // first: the bytes 41 00 give 0065, and 00 41 give 0x4100, which is 16640.
    struct Case {
        const char* file;
        const char* text;  // the whole text is selected
        UInt32 encoding;
        const char* forms;
    } cases[] = {
        {"ab.txt", "AB", kPseudoEncodingUTF8, "AB|41 42|65 66|0041 0042|AB"},
        {"acute.txt", "\xC3\xA9", kPseudoEncodingUTF8, "\xC3\xA9|C3 A9|195 169|00E9|\xC3\xA9"},
        {"roman.txt", "\xC3\xA9", kTextEncodingMacRoman, "\xC3\xA9|8E|142|00E9|\xC3\xA9"},
        {"le.txt", "A", kPseudoEncodingUTF16LE, "A|4100|0065|0041|A"},
        {"be.txt", "A", kPseudoEncodingUTF16, "A|0041|16640|0041|A"},
        // An astral character: four UTF-8 bytes, two UTF-16 units.
        {"face.txt", "x\xF0\x9F\x98\x80", kPseudoEncodingUTF8,
         "x\xF0\x9F\x98\x80|78 F0 9F 98 80|120 240 159 152 128|0078 D83D DE00|x\xF0\x9F\x98\x80"},
        {"tab.txt", "\t\\", kPseudoEncodingUTF8, "\t\\|09 5C|09 92|0009 005C|\\t\\\\"},
    };
    for (const Case& c : cases) {
        SmartPtr<CZendrelTextDocument> document = Add(c.file, c.text);
        // The encoding is changed after the file was read, so the text stays the same and only the
        // byte forms differ.
        document->SetTextEncoding(c.encoding, false);
        CTextView* view = ActiveTextViewOfDocument(document.Get());
        ASSERT_NE(view, nullptr);
        view->SetSelection(0, document->GetTextStorage()->GetTextLength(), -1, false, true);
        // The inspector is not told of the selection here; it picks it up while the main loop
        // runs.
        Settle();
        EXPECT_EQ(Forms(), c.forms) << c.file;
    }
    // With nothing to inspect all five forms are empty, which leaves just the four separators.
    inspector->updateCharacters(nullptr);
    EXPECT_EQ(Forms(), "||||");
}

TEST_F(CharacterInspectorTest, ASelectionOfFortyCharactersShowsThirtyTwo) {
    SmartPtr<CZendrelTextDocument> document = Add("long.txt", std::string(40, 'z'));
    CTextView* view = ActiveTextViewOfDocument(document.Get());
    // All 40 characters are selected; only what the inspector shows stops at 32.
    view->SetSelection(0, 40, -1, false, true);
    Settle();
    EXPECT_EQ(UTF8(inspector->characters()), std::string(32, 'z'));
}

TEST(CharacterTransformers, DecimalAndHexadecimalCodeLists) {
    // The transformers are looked up by name below, so both names have to be registered first.
    XQCharToDecimalValueTransformer::registerTransformerName();
    XQCharToHexValueTransformer::registerTransformerName();
    NSValueTransformer* decimal = NSValueTransformer::valueTransformerForName(NSSTR("XQCharToDecimalValueTransformer"));
    NSValueTransformer* hex = NSValueTransformer::valueTransformerForName(NSSTR("XQCharToHexValueTransformer"));
    ASSERT_TRUE(decimal && hex);
    struct Case {
        NSString* text;
        const char* decimal;
        const char* hex;
    } cases[] = {
        {NSSTR("AB"), "6566", "0x4142"},
        {NSSTR("ABCDEFGHI"), "6566676869707172 73", "0x4142434445464748 49"},
        {NSSTR(""), "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UTF8(static_cast<NSString*>(decimal->transformedValue(c.text))), c.decimal);
        EXPECT_EQ(UTF8(static_cast<NSString*>(hex->transformedValue(c.text))), c.hex);
    }
    EXPECT_FALSE(decimal->classAllowsReverseTransformation());
}

TEST_F(CharacterInspectorTest, TheSyntheticWindowHasItsOwnViewAndNoDocument) {
    // The document is open in an editing window, so the null expected from GetTextViewForDocument
    // below shows that the synthetic window does not answer for another window's document.
    SmartPtr<CZendrelTextDocument> document = Add("any.txt", "text\n");
    SmartPtr<CSyntheticTextWindow> window(new CSyntheticTextWindow);
    ASSERT_NE(window->GetTextView(), nullptr);
    ASSERT_NE(window->GetTextStorage(), nullptr);
    EXPECT_EQ(window->GetTextStorage()->GetDocument(), nullptr);
    EXPECT_NE(window->GetFocusTextView(), nullptr);
    EXPECT_EQ(window->GetTextViewForDocument(document.Get()), nullptr);
    EXPECT_FALSE(window->IsVisible());

    // A command edits the synthetic text through its view.
    const UniChar added[] = {'a', 'b'};
    CTextView* view = window->GetTextView();
    // The insertion works although the window is not visible and its text belongs to no document.
    EXPECT_EQ(view->InsertChars(added, 2, CFSTR("Typing"), true), noErr);
    auto text = Adopt(window->GetTextStorage()->CopyText(nullptr));
    EXPECT_EQ(UTF8(text), "ab");

    // Releasing the window deletes the view first.
    EXPECT_EQ(window->GetViewManager()->GetFirstRoot(), static_cast<CView*>(view));
    // Dropping the reference here makes the teardown part of the test; view must not be used after
    // this.
    window = SmartPtr<CSyntheticTextWindow>();
}
