// A text view follows its storage, its document and the preferences:
// preference changes reach the view's settings, a reload keeps or collapses
// the selection, and text changes defer the scroll-bar update.

#include "TextViewTestSupport.h"

#include "foundation/BroadcastMessages.h"

using namespace textviewtest;

namespace {

// Builds a text view over a marked string, changes a preference or the text storage, and reads the
// effect back from the view. In marked strings | is the caret and [ ] a selected range, so one
// Marked() comparison covers both text and selection. A reload takes three steps in order: the
// will-reload message carrying the new text, the replacement of the text, then the did-reload
// message.
TEST(TextViewMessages, PreferenceChangesReachTheView) {
    TextViewWindow w("|abc");
    EXPECT_FALSE(w.view->ShowsLineNumbers());
    CPrefManager::Shared()->SetBoolean(CFSTR("EditingWindowShowLineNumbers"), true);
    EXPECT_TRUE(w.view->ShowsLineNumbers());
    EXPECT_EQ(w.view->GetTextAreaRect(0).left, 46);
    CPrefManager::Shared()->SetBoolean(CFSTR("EditingWindowShowLineNumbers"), false);
    EXPECT_EQ(w.view->GetTextAreaRect(0).left, 0);
    CPrefManager::Shared()->SetBoolean(CFSTR("EditingWindowShowPageGuide"), true);
    EXPECT_TRUE(w.view->GetShowPageGuide());
    CPrefManager::Shared()->SetBoolean(CFSTR("EditorAutoIndent"), true);
    w.SetStorageText(u"  ab");
    w.view->SetSelection(4, 4, -1, false, true);
    // Return copies the two leading spaces of "  ab" to the new line, so the caret lands at column
    // 2.
    w.Keys("RET");
    EXPECT_EQ(w.Marked(), "  ab\n  |");
    // A null value removes the key, so the settings don't leak into later tests.
    for (CFStringRef key : {CFSTR("EditingWindowShowLineNumbers"), CFSTR("EditingWindowShowPageGuide"),
                            CFSTR("EditorAutoIndent")})
        CFPreferencesSetAppValue(key, nullptr, kCFPreferencesCurrentApplication);
}

TEST(TextViewMessages, AReloadOfAnotherLengthPutsTheCaretAtTheLineStart) {
    TextViewWindow w("one\ntw[o]\nthree");
    // The text grows from 13 to 22 characters, so the range 6 to 7 is dropped for a caret at 4,
    // where its line starts.
    CFStringRef longer = CFSTR("one\ntwo\nthree and more");
    w.storage->BroadcastMessageWithPointer(kMsgTextDocumentWillReload, nullptr, const_cast<NSString*>(longer));
    w.storage->SetText(longer);
    w.storage->BroadcastMessageWithPointer(kMsgTextDocumentDidReload, nullptr, nullptr);
    EXPECT_EQ(w.Marked(), "one\n|two\nthree and more");
}

TEST(TextViewMessages, AReloadOfTheSameLengthKeepsTheSelection) {
    TextViewWindow w("one\ntw[o]\nthree");
    CFStringRef same = CFSTR("ONE\nTWO\nTHREE");
    w.storage->BroadcastMessageWithPointer(kMsgTextDocumentWillReload, nullptr, const_cast<NSString*>(same));
    w.storage->SetText(same);
    w.storage->BroadcastMessageWithPointer(kMsgTextDocumentDidReload, nullptr, nullptr);
    EXPECT_EQ(w.Marked(), "ONE\nTW[O]\nTHREE");
}

TEST(TextViewMessages, TextChangesDeferTheScrollBarUpdate) {
    TextViewWindow w("|");
    std::u16string lines(300, u'\n');
    w.SetStorageText(lines);
    EXPECT_TRUE(w.view->IsLayoutTimerPending());
    ControlRef bar = w.view->GetPaneScrollBar(0);
    // The new maximum arrives only once the main loop runs the pending timer.
    EXPECT_TRUE(testsupport::RunMainLoopUntil([&] { return GetControl32BitMaximum(bar) > 200; },
                                              std::chrono::seconds(3)));
    EXPECT_FALSE(w.view->IsLayoutTimerPending());
}

}  // namespace
