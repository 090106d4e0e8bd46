// The add-grep-pattern sheet: OK reads "Add" for a new name and "Replace" while
// the typed or chosen name is a saved pattern's; OK answers the name, Cancel
// nothing; a second sheet is not started while one is up.

#include "TestSupport.h"

#include "AppKit/NSWindow.h"
#include "HIToolbox/HIViewExtras.h"
#include "HIToolbox/Menus.h"
#include "find/XQGrepPatternManager.h"
#include "foundation/CPrefManager.h"
#include "prefs/window/AddGrepPatternController.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// A null string becomes readable text, so a missing title shows up as a failed comparison and does
// not crash the test.
std::string UTF8(CFStringRef text) { return text ? CFStringGetUTF8(text) : std::string("(null)"); }

// The release is scheduled before the press is delivered, since a control may track the mouse
// inside the press until the button comes up. The loop then runs 60 ms, past the release at 30 ms,
// for a press that returns at once. The closure keeps copies of the window and point, not the
// view, which the click may take away.
void Click(NSView* view) {
    const NSPoint where = view->convertPointToView(NSMakePoint(view->bounds().size.width / 2, view->bounds().size.height / 2), nullptr);
    const HIPoint point = {where.x, where.y};
    WindowRef ref = view->window()->windowRef();
    testsupport::Later(0.03, [ref, point] { PlatformDeliverMouse(ref, kPlatformMouseRelease, point, 1, 0); });
    PlatformDeliverMouse(ref, kPlatformMousePress, point, 1, 0);
    testsupport::RunMainLoopFor(std::chrono::milliseconds(60));
}

// Keys go to the window, not to the view, so the field must already have the keyboard focus; the
// view serves just to find its window.
void Type(NSView* view, const std::u16string& keys) {
    for (char16_t key : keys)
        PlatformDeliverKey(view->window()->windowRef(), key, 0, true);
    testsupport::RunMainLoopFor(std::chrono::milliseconds(20));
}

TEST(AddGrepPatternSheet, TheOKTitleFollowsTheNameAndOKAnswersIt) {
    if (!CPrefManager::Shared()) {
        ASSERT_EQ(CPrefManager::MakeShared(), noErr);
    }
    XQGrepPatternManager& patterns = XQGrepPatternManager::Shared();
    // Added only when absent, so patterns already saved do not gain a duplicate.
    if (patterns.IndexOfPatternWithName(CFSTR("Tabs")) == XQGrepPatternManager::kNotFound)
        patterns.AddPattern(CFSTR("Tabs"), CFSTR("\\t"), CFSTR("    "));
    std::optional<std::string> answered;
    // Three outcomes stay apart: no value means the callback has not run, "(none)" means it got a
    // null name, and other text is the name itself.
    ASSERT_TRUE(RunAddGrepPatternSheet(nullptr, [&](CFStringRef name) { answered = name ? UTF8(name) : "(none)"; }));
    AddGrepPatternController* sheet = AddGrepPatternController::running();
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(RunAddGrepPatternSheet(nullptr, [](CFStringRef) {})) << "one at a time";
    EXPECT_EQ(UTF8(sheet->okButton()->title()), "Add") << "an empty name";
    // "Tab" is just the beginning of the saved name "Tabs" and must not count as a match. The "s"
    // completes it, and the backspace breaks it again.
    Type(sheet->patternField(), u"Tab");
    EXPECT_EQ(UTF8(sheet->okButton()->title()), "Add");
    Type(sheet->patternField(), u"s");
    EXPECT_EQ(UTF8(sheet->okButton()->title()), "Replace");
    Type(sheet->patternField(), u"\b");
    EXPECT_EQ(UTF8(sheet->okButton()->title()), "Add");
    // A saved pattern chosen from the pop-up.
    {
        // Stands in for the user's choice in the pop-up: it looks for the item titled "Tabs",
        // counting from 1 as menus do, and hands back its menu ID and index. Returning false means
        // nothing was chosen.
        ContextualMenuChooser previous = SetContextualMenuChooser([](MenuRef menu, Point, MenuID* id, MenuItemIndex* item) {
            for (UInt16 i = 1; i <= CountMenuItems(menu); ++i) {
                CFStringRef text = nullptr;
                CopyMenuItemTextAsCFString(menu, i, &text);
                const bool found = UTF8(text) == "Tabs";
                if (text)
                    CFRelease(text);
                if (found) {
                    *id = GetMenuID(menu);
                    *item = i;
                    return true;
                }
            }
            return false;
        });
        Click(sheet->grepPatternsButton());
        SetContextualMenuChooser(previous);
    }
    EXPECT_EQ(UTF8(sheet->patternField()->stringValue()), "Tabs");
    EXPECT_EQ(UTF8(sheet->okButton()->title()), "Replace");
    Click(sheet->okButton());
    EXPECT_EQ(answered, std::optional<std::string>("Tabs"));
    // The sheet must be gone by the time the click returns, or the next one would be refused as a
    // second sheet.
    EXPECT_EQ(AddGrepPatternController::running(), nullptr);

    answered.reset();
    ASSERT_TRUE(RunAddGrepPatternSheet(nullptr, [&](CFStringRef name) { answered = name ? UTF8(name) : "(none)"; }));
    Click(AddGrepPatternController::running()->cancelButton());
    EXPECT_EQ(answered, std::optional<std::string>("(none)"));
}

}  // namespace
