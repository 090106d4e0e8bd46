// The Emacs key interpreter of the application object, fed real key presses
// on a document window (Control is the Meta key here): a numeric argument
// repeats a command, a prefix followed by an unbound key sounds and types
// nothing, an unbound key at the top level types normally, and every step
// is broadcast. Also the font-smoothing thresholds following preferences
// changed on disk at the next activation, a key-down waiting in the queue,
// and the Quick Find item's help tag.

#include "HIToolbox/CarbonEventQueue.h"
#include "HIToolbox/KeyModifiers.h"
#include "HIToolbox/KeyPressSimulation.h"
#include "app/CApplication.h"
#include "app/CMenuManager.h"
#include "app/QuickSearchHelpTag.h"
#include "editingwindow/CTolvarEditingWindow.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CListener.h"
#include "foundation/CPrefManager.h"
#include "textengine/PETextEngineSettings.h"
#include "textview/CTextView.h"

#include "MenuTestSupport.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

using apptest::UTF8;

// Drives a running application with simulated key presses and checks the caret, the text and the
// interpreter's state after them. Heard stores each broadcast state and counts smoothing changes,
// while the EmacsKeys fixture switches the emulation preference on, opens an untitled window and
// fills it with a known line. Tests then go through Press, which posts keys to the front window
// and runs the main loop, so state is read only after that loop has run. Later tests reuse the
// fixture's application but call the smoothing, event queue and help tag functions directly.
class Heard : public CListener {
public:
    void ListenToMessage(CFStringRef message, TObject*, void* param) override {
        if (message && CFEqual(message, kMsgApplicationDidChangeEmacsState) && param)
            states.push_back(*static_cast<const CApplication::EmacsState*>(param));
        if (message && CFEqual(message, kMsgPEAntiAliasingChanged))
            ++smoothingChanges;
    }
    std::vector<CApplication::EmacsState> states;
    int smoothingChanges = 0;
};

class EmacsKeys : public ::testing::Test {
protected:
    void SetUp() override {
        apptest::StartTestApplication(fApplication, "emacskeys");
        ASSERT_TRUE(fApplication);
        CPrefManager::Shared()->SetBoolean(CFSTR("EmulateEmacsKeyBindings"), true);
        fApplication->NewUntitledDocument(nullptr);
        // The window may not be in front as soon as the document is made, so the loop runs until
        // it is. The cast gives null for no window or another kind, and the check after it catches
        // a wait that ended without one.
        RunMainLoopUntil([] { return dynamic_cast<CTolvarEditingWindow*>(GetFrontCommandWindow()) != nullptr; });
        auto* window = dynamic_cast<CTolvarEditingWindow*>(GetFrontCommandWindow());
        ASSERT_TRUE(window);
        window->Select();
        fView = window->GetTextView();
        ASSERT_TRUE(fView);
        // Twenty-six letters and a newline put the end of the first line at offset 26, which the
        // caret checks count on.
        const std::u16string text = u"abcdefghijklmnopqrstuvwxyz\n";
        fView->GetTextStorage()->ReplaceRange(0, 0, reinterpret_cast<const UniChar*>(text.data()),
                                              SInt32(text.size()));
        fView->SetSelection(0, 0, 0, false, false);
        RunMainLoopFor(std::chrono::milliseconds(100));  // the activation resets the Emacs state
        // Listening starts only after the activation has settled, so its reset is not among the
        // recorded states.
        fApplication->AddListener(&fHeard);
    }
    // Runs even when SetUp stopped at a failed assertion, hence the null check. The listener must
    // be detached here because fHeard, declared last, is destroyed before fApplication.
    void TearDown() override {
        if (fApplication)
            fApplication->RemoveListener(&fHeard);
        CPrefManager::Shared()->RemovePref(CFSTR("EmulateEmacsKeyBindings"));
        apptest::StopTestApplication(fApplication, std::chrono::milliseconds(300));
    }
    void Press(const std::u16string& keys, UInt32 modifiers) {
        // A failed assertion leaves only Press, not the test that called it.
        for (char16_t key : keys)
            ASSERT_EQ(HIWindowSimulateKeyPress(GetFrontCommandWindow()->GetWindowRef(), key, modifiers), noErr);
        RunMainLoopFor(std::chrono::milliseconds(60));
    }
    SInt32 Caret() {
        // Offsets start at -1, so a selection that was never filled in can't pass for a caret at
        // 0.
        SInt32 start = -1, end = -1;
        fView->GetSelection(&start, &end);
        return start;
    }
    std::string Text() {
        OSStatus err = noErr;
        return UTF8(Adopt(fView->GetTextStorage()->CopyText(&err)).Get());
    }
    SmartPtr<CApplication> fApplication;
    CTextView* fView = nullptr;
    Heard fHeard;
};

TEST_F(EmacsKeys, ANumericArgumentRepeatsTheNextCommand) {
    Press(u"e", controlKey);  // to the end of the line
    EXPECT_EQ(Caret(), 26);
    EXPECT_EQ(fApplication->GetEmacsState().lastCommand, 6);
    Press(u"a", controlKey);  // to its start
    EXPECT_EQ(Caret(), 0);
    Press(u"u", controlKey);  // the numeric argument
    EXPECT_TRUE(fApplication->GetEmacsState().typingArgument);
    Press(u"12", 0);
    EXPECT_EQ(fApplication->GetEmacsState().count, 12);
    EXPECT_EQ(Text().substr(0, 3), "abc") << "digits of the argument are not typed";
    Press(u"o", controlKey);  // opens a line, twelve times
    // The twelve newlines go in at offset 0 and push "a" to offset 12, so thirteen characters show
    // both the exact count and the untouched text. The caret stays in front of them.
    EXPECT_EQ(Text().substr(0, 13), std::string(12, '\n') + "a");
    EXPECT_EQ(Caret(), 0);
    // The command uses up the argument: a count left at 12 would repeat the next command too.
    EXPECT_EQ(fApplication->GetEmacsState().count, 0);
    EXPECT_EQ(fApplication->GetEmacsState().lastCommand, 14);
    // Calling back() on an empty vector is undefined, so the test stops here if nothing was
    // broadcast.
    ASSERT_FALSE(fHeard.states.empty());
    EXPECT_EQ(fHeard.states.back().table, CEmacsKeys::kRootMap);
    EXPECT_EQ(fHeard.states.back().lastCommand, 14);
}

TEST_F(EmacsKeys, APrefixWithAnUnboundKeyTypesNothingAndAnUnboundKeyTypesNormally) {
    Press(u"x", controlKey);
    EXPECT_EQ(fApplication->GetEmacsState().table, CEmacsKeys::kRootMap + 1);
    EXPECT_EQ(fHeard.states.back().table, CEmacsKeys::kRootMap + 1);
    Press(u"q", 0);  // not bound after Control-X: the sound, back to the top
    EXPECT_EQ(fApplication->GetEmacsState().table, CEmacsKeys::kRootMap);
    EXPECT_EQ(Text().substr(0, 2), "ab");
    Press(u"q", 0);  // not bound at the top: typed
    EXPECT_EQ(Text().substr(0, 2), "qa");
    // Leaves 6 as a marker. Control-O would replace it with 14, so finding 6 again below shows
    // that the interpreter did not run it.
    Press(u"e", controlKey);
    EXPECT_EQ(fApplication->GetEmacsState().lastCommand, 6);
    // Off, the interpreter leaves every key alone.
    CPrefManager::Shared()->SetBoolean(CFSTR("EmulateEmacsKeyBindings"), false);
    Press(u"o", controlKey);
    EXPECT_EQ(fApplication->GetEmacsState().lastCommand, 6);
    const std::string text = Text();
    // The one newline is the one SetUp inserted.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << "no line was opened";
}

// Control-F, -B, -N and -P move the caret as the arrows do; with Shift held
// they extend the selection from where it was.
TEST_F(EmacsKeys, ControlFBNAndPMoveAsTheArrowsAndExtendWithShift) {
    // Goes in ahead of the alphabet. "two" starts at offset 4, so moving down from column 1 lands
    // on 5, and from column 2 on 6.
    const std::u16string lines = u"one\ntwo\n";
    fView->GetTextStorage()->ReplaceRange(0, 0, reinterpret_cast<const UniChar*>(lines.data()), SInt32(lines.size()));
    fView->SetSelection(0, 0, 0, false, false);
    auto selection = [&] {
        SInt32 start = -1, end = -1;
        fView->GetSelection(&start, &end);
        return std::make_pair(start, end);
    };
    // Each step starts from the selection the one before it left, so their order matters. The
    // shifted steps keep 1 as the anchor: F gives 1 to 2, N moves the far end to 6, B to 5, and P
    // brings it back to 1, an empty selection.
    const struct {
        char16_t key;
        std::pair<SInt32, SInt32> selection;
    } steps[] = {
        {u'f', {1, 1}}, {u'f', {2, 2}}, {u'b', {1, 1}}, {u'n', {5, 5}}, {u'p', {1, 1}},
        {u'F', {1, 2}}, {u'N', {1, 6}}, {u'B', {1, 5}}, {u'P', {1, 1}}, {u'N', {1, 5}},
    };
    for (const auto& step : steps) {
        // The modifier is controlKey throughout; only the capital letter marks a step as shifted.
        Press(std::u16string(1, step.key), controlKey);
        EXPECT_EQ(selection(), step.selection) << "after Control-" << char(step.key);
    }
    EXPECT_EQ(Text().substr(0, 8), "one\ntwo\n") << "nothing typed";
}

TEST_F(EmacsKeys, SmoothingThresholdsFollowThePreferencesAtTheNextActivation) {
    PETextEngineSettings settings;
    fApplication->CheckFontSmoothingThresholds();
    // Taken after a first check, so a change that check itself may announce is not counted.
    const int before = fHeard.smoothingChanges;
    CPrefManager::Shared()->SetShort(CFSTR("FontSmoothingThreshold"), 12);
    CPrefManager::Shared()->SetShort(CFSTR("FixedWidthFontSmoothingThreshold"), 9);
    fApplication->ActivationChanged(1e9, true);
    PEGetTextEngineSettings(&settings);
    EXPECT_EQ(settings.proportionalSmoothingThreshold, 12);
    EXPECT_EQ(settings.fixedWidthSmoothingThreshold, 9);
    // Two preferences changed, yet one message covers both.
    EXPECT_EQ(fHeard.smoothingChanges, before + 1);
    // The limit itself is still unsmoothed: with 9 set for fixed-width fonts, size 9 is not
    // smoothed and size 10 is. The proportional limit of 12 would have refused 10 as well.
    EXPECT_FALSE(PEShouldAntialiasFont(9, true));
    EXPECT_TRUE(PEShouldAntialiasFont(10, true));
    // Unchanged preferences: nothing is told.
    fApplication->ActivationChanged(2e9, true);
    EXPECT_EQ(fHeard.smoothingChanges, before + 1);
    CPrefManager::Shared()->RemovePref(CFSTR("FontSmoothingThreshold"));
    CPrefManager::Shared()->RemovePref(CFSTR("FixedWidthFontSmoothingThreshold"));
    // Applies the removal at once, without an activation; with no preference set the threshold
    // reads -1.
    fApplication->CheckFontSmoothingThresholds();
    PEGetTextEngineSettings(&settings);
    EXPECT_EQ(settings.proportionalSmoothingThreshold, -1);
}

TEST_F(EmacsKeys, AKeyDownWaitingInTheQueueIsSeenUnlessItIsTheOneAsked) {
    EXPECT_FALSE(IsKeyDownPending(nullptr));
    EventRef key = nullptr;
    // A key repeat counts as a key-down here. The main loop must not run until the event is
    // removed, or it could be dispatched first.
    ASSERT_EQ(CreateEvent(nullptr, kEventClassKeyboard, kEventRawKeyRepeat, 0, 0, &key), noErr);
    ASSERT_EQ(PostEventToQueue(GetMainEventQueue(), key, kEventPriorityStandard), noErr);
    EXPECT_TRUE(IsKeyDownPending(nullptr));
    EXPECT_FALSE(IsKeyDownPending(key));
    // Removing the event drops the queue's own reference; the one from CreateEvent is still held
    // and is released next.
    RemoveEventFromQueue(GetMainEventQueue(), key);
    ReleaseEvent(key);
    EXPECT_FALSE(IsKeyDownPending(nullptr));
}

TEST_F(EmacsKeys, TheQuickFindItemsHelpTagTellsOfTheEmacsKeys) {
    MenuRef menu = nullptr;
    ASSERT_EQ(CreateNewMenu(kQuickSearchMenuID, 0, &menu), noErr);
    AppendMenuItemTextWithCFString(menu, CFSTR("Quick Find"), 0, kQuickSearchCommand, nullptr);
    AppendMenuItemTextWithCFString(menu, CFSTR("Other"), 0, 510, nullptr);
    ASSERT_EQ(HMInstallMenuItemContentCallback(menu, QuickSearchHelpTagCallback), noErr);
    // QDRect lists top, left, bottom, right, so the left edge checked below is 20.
    const QDRect place = {10, 20, 30, 200};
    for (MenuItemIndex item : {MenuItemIndex(1), MenuItemIndex(2)}) {
        HMContentProvidedType provided = kHMContentNotProvided;
        HMHelpContentRec content;
        ASSERT_EQ(HMRequestMenuItemHelpContent(menu, item, place, &provided, &content), noErr);
        EXPECT_EQ(provided == kHMContentProvided, item == 1);
        // The second item has another command and gets no tag, so its content record was never
        // filled in and must not be read.
        if (provided != kHMContentProvided)
            continue;
        EXPECT_EQ(content.version, kMacHelpVersion);
        EXPECT_EQ(content.absHotRect.left, 20);
        EXPECT_EQ(content.tagSide, 4);
        EXPECT_EQ(content.content[1].contentType, kHMNoContent);
        EXPECT_NE(UTF8(Adopt(HMCopyTagText(content)).Get()).find("Control-S"), std::string::npos);
        // Disposal clears the tag string, so the text has to be read before it.
        HMDisposeMenuItemHelpContent(menu, item, &content);
        EXPECT_EQ(content.content[0].tagCFString, nullptr);
    }
    ReleaseMenu(menu);
}

}  // namespace
