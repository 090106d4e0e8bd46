// The progress scope over whatever display the maker gives it, and without
// a maker at all.

#include "foundation/StProgressController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Spells out null, so that the journal shows a missing name or title apart from an empty one.
std::string Text(NSString* text) { return text ? CFStringGetUTF8(text) : "<nil>"; }

// Writes down every call; doProgress answers `cancelled`.
class RecordingDisplay : public ProgressDisplay {
public:
    // Static because the scope creates the display through a plain function pointer, and because
    // the journal must outlive the display that wrote to it.
    static inline std::vector<std::string> calls;
    static inline bool cancelled = false;

    void setProgressTitle(NSString* title) override { calls.push_back("title " + Text(title)); }
    void setProgressSubtitle(NSString* subtitle) override { calls.push_back("subtitle " + Text(subtitle)); }
    bool doProgress(long position) override {
        calls.push_back("progress " + std::to_string(position));
        return cancelled;
    }
    void allowCancellation(bool allow) override { calls.push_back(allow ? "cancel on" : "cancel off"); }
    void setCancelButtonToStopString() override { calls.push_back("stop"); }
    void resetProgress(long count, long initialPosition) override {
        calls.push_back("reset " + std::to_string(count) + " " + std::to_string(initialPosition));
    }
    void endProgress() override { calls.push_back("end"); }

    // Matches ProgressDisplayMaker. The new display starts with one reference, which belongs to
    // the caller.
    static ProgressDisplay* Make(NSString* nibName, long count) {
        // This name plays a window that cannot be made. It returns before the journal entry, so
        // the calls stay empty.
        if (nibName && nibName->isEqualToString(NSSTR("NoSuchWindow")))
            return nullptr;
        calls.push_back("made " + Text(nibName) + " " + std::to_string(count));
        return new RecordingDisplay;
    }
};

class ProgressScopeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The journal and the answer are shared by all tests of the fixture, so each test starts
        // by resetting them.
        RecordingDisplay::calls.clear();
        RecordingDisplay::cancelled = false;
        // The maker is global state; the one found here is put back in TearDown.
        fPrevious = SetProgressDisplayMaker(&RecordingDisplay::Make);
    }
    void TearDown() override { SetProgressDisplayMaker(fPrevious); }

    ProgressDisplayMaker fPrevious = nullptr;
};

TEST_F(ProgressScopeTest, AnOwnedDisplayIsMadeDrivenAndEnded) {
    {
        StProgressController scope(CFSTR("Reading"), 10);
        ASSERT_NE(scope.GetController(), nullptr);
        EXPECT_TRUE(scope.OwnsProgress());
        scope.SetSubtitle(CFSTR("first"));
        // Must leave no trace: the expected journal goes from "subtitle first" straight to
        // "progress 3".
        scope.SetSubtitleIfNotNull(nullptr);
        EXPECT_FALSE(scope.DoProgress(3));
        // From here on the display reports a cancel, which DoProgress has to pass on to its
        // caller.
        RecordingDisplay::cancelled = true;
        EXPECT_TRUE(scope.DoProgress(4));
        scope.Reset(5, 1);
        scope.AllowCancellation(false);
        scope.SetCancelButtonToStop();
    }
    // Compared after the inner block, because "end" is written when the scope is destroyed.
    EXPECT_EQ(RecordingDisplay::calls,
              (std::vector<std::string>{"made <nil> 10", "title Reading", "subtitle first", "progress 3", "progress 4",
                                        "reset 5 1", "cancel off", "stop", "end"}));
}

TEST_F(ProgressScopeTest, EachConstructorAsksForItsWindowAndTitle) {
    { StProgressController scope(ProgressNib{NSSTR("ProgressDialogWithResults")}, 0); }
    { StProgressController scope(static_cast<CFStringRef>(nullptr), 2); }
    { StProgressController scope(205, 77, 1); }
    // A null title leads to no title call at all. In the third case the last argument, 1, arrives
    // as the count and the title is a ready sentence, though the caller passed none.
    EXPECT_EQ(RecordingDisplay::calls,
              (std::vector<std::string>{"made ProgressDialogWithResults 0", "end", "made <nil> 2", "end",
                                        "made <nil> 1", "title The operation could not be completed.", "end"}));
}

TEST_F(ProgressScopeTest, AWrappingScopeLeavesTheDisplayToItsMaker) {
    // Calling Make directly leaves the display's first reference with the test, which gives it up
    // at the end.
    ProgressDisplay* display = RecordingDisplay::Make(nullptr, 5);
    {
        StProgressController wrap(display);
        EXPECT_FALSE(wrap.OwnsProgress());
        EXPECT_EQ(wrap.GetController(), display);
        // One reference is the test's and one is the scope's, held for as long as the scope lives.
        EXPECT_EQ(display->retainCount(), 2);
        wrap.DoProgress(1);
    }
    EXPECT_EQ(display->retainCount(), 1);
    // There is no "end" here: a wrapping scope drops its reference but does not close the display.
    EXPECT_EQ(RecordingDisplay::calls, (std::vector<std::string>{"made <nil> 5", "progress 1"}));
    display->release();
}

TEST_F(ProgressScopeTest, WithoutADisplayEveryCallDoesNothing) {
    // Shared by the two ways to have no display: a maker that returns null, and no maker.
    auto exercise = [](StProgressController& scope) {
        EXPECT_EQ(scope.GetController(), nullptr);
        EXPECT_FALSE(scope.DoProgress(3));
        scope.SetTitle(NSSTR("ignored"));
        scope.SetSubtitle(CFSTR("ignored"));
        scope.Reset(5, 1);
        scope.AllowCancellation(true);
        scope.SetCancelButtonToStop();
    };
    {
        StProgressController scope(ProgressNib{NSSTR("NoSuchWindow")}, 10);
        exercise(scope);
    }
    // TearDown replaces the maker again, so later tests do not feel this.
    SetProgressDisplayMaker(nullptr);
    {
        StProgressController scope(CFSTR("No maker"), 10);
        // Ownership follows from the constructor used, not from whether a display could be made.
        EXPECT_TRUE(scope.OwnsProgress());
        exercise(scope);
    }
    EXPECT_TRUE(RecordingDisplay::calls.empty());
}

}  // namespace
