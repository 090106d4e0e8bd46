// Composing text with an input method in a real window: the toolkit's
// input-method events (preedit and commit strings) go through the window's
// event translation to the text record, the text being composed is shown
// underlined in the storage's text, the confirmed text is one undo step, and
// the input method's questions are answered from the text.

#include "TextViewTestSupport.h"

#include "HIToolbox/TextServices.h"
#include "textengine/PEInlineInput.h"

using textviewtest::TextViewWindow;
using textviewtest::U16;

namespace {

class TextViewInlineInputTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static const OSStatus installed = InstallTextInputHandler(GetEventDispatcherTarget(), nullptr);
        ASSERT_EQ(installed, noErr);
    }

    static void Compose(TextViewWindow& w, const std::string& preedit, const std::string& commit = "",
                        int replacementStart = 0, int replacementLength = 0) {
        EXPECT_EQ(PlatformDeliverInputMethod(w.window.GetWindowRef(), U16(preedit), U16(commit), replacementStart,
                                             replacementLength),
                  noErr);
        w.Settle();
    }

    static bool Composing(TextViewWindow& w) { return w.storage->GetRecord()->views.inlineInput.inlineActive; }

    static std::string UndoTitle(TextViewWindow& w) {
        auto title = Adopt(w.storage->CopyUndoTitle(w.storage->GetNewestUndoStep(), false));
        return title ? CFStringGetUTF8(title) : std::string();
    }

    // Dark pixels just below the baseline of [start, end) of the first line:
    // the underline of composed text.
    static int UnderlinePixels(TextViewWindow& w, SInt32 start, SInt32 end) {
        PEView* pane = w.view->GetActivePEView();
        CGPoint from{}, to{};
        EXPECT_TRUE(PEOffsetToCGPoint(pane, start, &from));
        EXPECT_TRUE(PEOffsetToCGPoint(pane, end, &to));
        HIWindowFlush(w.window.GetWindowRef());
        const TextViewWindow::Image image = w.Grab();
        return image.CountDark(int(from.x) + 1, int(from.y) + 1, int(to.x) - 1, int(from.y) + 3, 128);
    }
};

}  // namespace

TEST_F(TextViewInlineInputTest, ACompositionIsShownUnderlinedAndCommittedAsOneUndoStep) {
    TextViewWindow w("ab|");
    Compose(w, "n");
    Compose(w, "ni");
    Compose(w, "nih");
    EXPECT_TRUE(Composing(w));
    EXPECT_EQ(w.Marked(), "abnih|");
    EXPECT_GT(UnderlinePixels(w, 2, 5), 5);
    Compose(w, "", "no");
    EXPECT_FALSE(Composing(w));
    EXPECT_EQ(w.Marked(), "abno|");
    EXPECT_EQ(UnderlinePixels(w, 2, 4), 0);
    EXPECT_EQ(UndoTitle(w), "Undo Typing");
    w.view->Undo();
    EXPECT_EQ(w.Marked(), "ab|");
}

TEST_F(TextViewInlineInputTest, CompositionsReplaceAndConfirmTheRightText) {
    struct Case {
        const char* name;
        const char* start;
        std::vector<std::pair<std::string, std::string>> steps;  // preedit, commit
        const char* marked;
        bool composing;
    } cases[] = {
        {"a composition over a selection replaces it", "a[bc]d", {{"x", ""}}, "ax|d", true},
        {"a partial confirmation keeps composing after it", "|", {{"kana", ""}, {"na", "ka"}}, "kana|", true},
        {"an emptied composition leaves nothing", "ab|", {{"zz", ""}, {"", ""}}, "ab|", false},
        {"a confirmation without composing inserts", "ab|", {{"", "c"}}, "abc|", false},
        {"a word of Chinese", "|", {{"n", ""}, {"ni", ""}, {"", "你"}}, "你|", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextViewWindow w(c.start);
        for (const auto& [preedit, commit] : c.steps)
            Compose(w, preedit, commit);
        EXPECT_EQ(w.Marked(), c.marked);
        EXPECT_EQ(Composing(w), c.composing);
    }
}

TEST_F(TextViewInlineInputTest, AReplacementOfConfirmedTextIsOneStepAndALockedViewRefusesIt) {
    TextViewWindow w("abc|");
    Compose(w, "", "X", -1, 1);
    EXPECT_EQ(w.Marked(), "abX|");
    w.view->Undo();
    EXPECT_EQ(w.Marked(), "ab[c]");
    w.view->SetModifiable(false);
    Compose(w, "", "Y", 0, 1);
    Compose(w, "zz");
    EXPECT_EQ(w.Marked(), "ab[c]");
    EXPECT_FALSE(Composing(w));
}

TEST_F(TextViewInlineInputTest, TheInputMethodReadsTheTextAroundTheCaret) {
    TextViewWindow w("one [two] three");
    PlatformInputMethodAnswers answers;
    ASSERT_EQ(PlatformQueryInputMethod(w.window.GetWindowRef(), &answers), noErr);
    EXPECT_TRUE(answers.enabled);
    EXPECT_EQ(answers.surroundingText, U16("one two three"));
    EXPECT_EQ(answers.anchorPosition, 4);
    EXPECT_EQ(answers.cursorPosition, 7);
    // The caret rectangle lies at the selection's start in the window.
    PEView* pane = w.view->GetActivePEView();
    CGPoint start{};
    ASSERT_TRUE(PEOffsetToCGPoint(pane, 4, &start));
    EXPECT_NEAR(answers.cursorRectangle.origin.x, start.x, 2);
    EXPECT_GT(answers.cursorRectangle.size.height, 0);
}

TEST_F(TextViewInlineInputTest, EditsAndFocusChangesEndTheComposition) {
    TextViewWindow w("ab|");
    Compose(w, "xy");
    ASSERT_TRUE(Composing(w));
    w.Keys("RIGHT");
    EXPECT_FALSE(Composing(w));
    EXPECT_EQ(w.Marked(), "abxy|");
    Compose(w, "q");
    PEFixInlineInput(w.storage->GetRecord());
    EXPECT_FALSE(Composing(w));
    EXPECT_EQ(w.Marked(), "abxyq|");
    // A record without its document takes no part.
    PEDisposeTSMDocument(w.storage->GetRecord());
    Compose(w, "zz");
    EXPECT_EQ(w.Marked(), "abxyq|");
}
