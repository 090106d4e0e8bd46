// The encoding chooser on a real window: its pop-up lists the enabled
// encodings under their names with the initial one chosen, OK gives the
// encoding chosen in the pop-up, Cancel none; an initial encoding the list
// leaves out is offered first; without a window it is a panel.
#include "HIToolbox/HIView.h"
#include "HIToolbox/Menus.h"
#include "HIToolbox/StandardControls.h"
#include "CoreFoundation/ModalAnswers.h"
#include "CoreFoundation/CFNumber.h"
#include "documents/TextEncodings.h"
#include "foundation/CPrefManager.h"
#include "foundation/ObjectRef.h"
#include "windows/CWindow.h"
#include "windows/XQChooseTextEncodingController.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using testsupport::RunMainLoopUntil;

namespace {

using Chooser = XQChooseTextEncodingController;

// A missing string becomes visible text, so a failed check can tell it from an empty title.
std::string Text(CFStringRef s) { return s ? CFStringGetUTF8(s) : std::string("<null>"); }

// Looks in the window that has the user focus, so it finds the chooser's controls only while the
// chooser is up. The result is null when no control has that id.
ControlRef ChooserControl(SInt32 id) {
    const ControlID controlID = {Chooser::kSignature, id};
    ControlRef found = nullptr;
    GetControlByID(GetUserFocusWindow(), &controlID, &found);
    return found;
}

std::string ControlTitle(SInt32 id) {
    CFStringRef title = nullptr;
    CopyControlTitleAsCFString(ChooserControl(id), &title);
    const std::string text = Text(title);
    if (title)
        CFRelease(title);
    return text;
}

// What the chooser shows while it is up.
struct Seen {
    // The question is copied, so the tests can check it after the chooser has gone.
    ModalQuestion question;
    std::string windowTitle;
    std::vector<std::string> items;
    SInt32 value = 0;
    std::string ok, cancel;
};

// Must be called from inside the responder, while the chooser still has the focus. Everything is
// copied into plain strings and numbers that stay valid afterwards.
Seen Look(const ModalQuestion& question) {
    Seen seen;
    seen.question = question;
    CFStringRef title = nullptr;
    CopyWindowTitleAsCFString(GetUserFocusWindow(), &title);
    seen.windowTitle = Text(title);
    if (title)
        CFRelease(title);
    ControlRef popup = ChooserControl(Chooser::kPopupID);
    MenuRef menu = nullptr;
    // Without a pop-up or its menu, items stays empty. Menu items are numbered from 1, so the loop
    // runs from 1 up to and including the count.
    if (popup && GetControlData(popup, 0, kControlPopupButtonMenuRefTag, sizeof menu, &menu, nullptr) == noErr)
        for (MenuItemIndex i = 1; i <= CountMenuItems(menu); ++i) {
            CFStringRef item = nullptr;
            CopyMenuItemTextAsCFString(menu, i, &item);
            seen.items.push_back(Text(item));
            if (item)
                CFRelease(item);
        }
    // Items are numbered from 1, so -1 for a missing pop-up cannot be mistaken for a choice.
    seen.value = popup ? GetControl32BitValue(popup) : -1;
    seen.ok = ControlTitle(Chooser::kOKButtonID);
    seen.cancel = ControlTitle(Chooser::kCancelButtonID);
    return seen;
}

// Keeps the list's order and skips disabled entries, so the result can be compared item by item
// with the pop-up. A null list gives no names.
std::vector<std::string> EnabledNames() {
    std::vector<std::string> names;
    const TextEncodingsList* list = GetEnabledTextEncodingsList();
    for (SInt32 i = 0; list && i < list->GetCount(); ++i)
        if (list->GetItemAt(i).isEnabled)
            names.push_back(Text(list->GetItemAt(i).displayName));
    return names;
}

class ChooseTextEncodingSheet : public ::testing::Test {
protected:
    void SetUp() override {
        // The preference manager comes first because EnableOnly and TearDown both work through it.
        ASSERT_EQ(CPrefManager::MakeShared(), noErr);
        ASSERT_EQ(parent.Create(kDocumentWindowClass, kWindowStandardDocumentAttributes, {100, 100, 500, 700}), noErr);
        parent.Show();
    }
    // Runs the chooser, the responder choosing the pop-up's item (0: none) and answering the button.
    std::optional<UInt32> Run(CWindow* window, UInt32 initial, SInt32 item, int button) {
        // An empty result means the completion was never called. That differs from a cancel, which
        // calls it with kNoTextEncoding.
        std::optional<UInt32> result;
        StModalResponder responder([&](const ModalQuestion& question) {
            // The look comes before the item is changed, so seen.value is the choice the chooser
            // opened with, whatever the test picks next.
            seen = Look(question);
            if (item > 0)
                SetControl32BitValue(ChooserControl(Chooser::kPopupID), item);
            return button;
        });
        EXPECT_EQ(Chooser::RunSheet(window, initial, [&](UInt32 chosen) { result = chosen; }), noErr);
        // The completion may come after RunSheet has returned, so the loop runs until it has
        // stored a value, for three seconds at most.
        RunMainLoopUntil([&] { return result.has_value(); }, std::chrono::seconds(3));
        return result;
    }
    void TearDown() override {
        // The preference goes before the rebuild, so the list is made afresh without it and the
        // next test does not inherit a shortened one.
        CPrefManager::Shared()->RemovePref(CFSTR("EnabledTextEncodings"));
        RebuildTextEncodingsList();
    }
    // Stores the encodings as an array of 32-bit numbers. The list follows the preference only
    // when rebuilt, so the value has to be set first.
    void EnableOnly(std::initializer_list<SInt32> encodings) {
        auto list = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
        for (SInt32 encoding : encodings) {
            auto number = Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &encoding));
            // The array's callbacks retain each number, so it survives the end of the loop step
            // that made it.
            CFArrayAppendValue(list.Get(), number.Get());
        }
        CPrefManager::Shared()->SetValue(CFSTR("EnabledTextEncodings"), list.Get());
        RebuildTextEncodingsList();
    }
    CWindow parent;
    Seen seen;
};

}  // namespace

TEST_F(ChooseTextEncodingSheet, OKGivesTheEncodingChosenInThePopupAndCancelNone) {
    const std::vector<UInt32> offered = Chooser::OfferedEncodings(kPseudoEncodingUTF8);
    // At least three encodings are needed so that item 2 and the last item are different choices.
    ASSERT_GT(offered.size(), 2u);
    // Turns the position in the vector into a menu item number: index 0 is item 1. If UTF-8 is not
    // found, this gives size + 1 and the next check fails.
    const SInt32 utf8Item = SInt32(std::find(offered.begin(), offered.end(), UInt32(kPseudoEncodingUTF8)) -
                                   offered.begin()) + 1;
    ASSERT_LE(size_t(utf8Item), offered.size()) << "UTF-8 is enabled";
    // Item 2 stands for offered[1], because items count from 1 and the vector from 0. In the
    // fourth case an encoding is picked and then cancelled, and the pick must not come through.
    const struct {
        SInt32 item;  // chosen in the pop-up; 0 leaves the initial one
        int button;   // 0 OK, 1 Cancel, -1 no answer
        UInt32 expected;
    } cases[] = {
        {0, 0, UInt32(kPseudoEncodingUTF8)},
        {2, 0, offered[1]},
        {SInt32(offered.size()), 0, offered.back()},
        {2, 1, kNoTextEncoding},
        {0, -1, kNoTextEncoding},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.item) + " " + std::to_string(c.button));
        const std::optional<UInt32> result = Run(&parent, kPseudoEncodingUTF8, c.item, c.button);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, c.expected);
        EXPECT_EQ(seen.question.kind, ModalQuestion::Kind::sheet);
        EXPECT_EQ(seen.question.buttons, (std::vector<std::string>{"OK", "Cancel"}));
        EXPECT_EQ(seen.windowTitle, "Change Text Encoding");
        EXPECT_EQ(seen.ok, "OK");
        EXPECT_EQ(seen.cancel, "Cancel");
        EXPECT_EQ(seen.items, EnabledNames()) << "the enabled encodings under their names";
        EXPECT_EQ(seen.value, utf8Item) << "the initial encoding is chosen";
    }
}

// Only two encodings enabled: one left out comes first under its own name;
// the converter's UTF-8 is the list's UTF-8 without a mark, not a second item.
TEST_F(ChooseTextEncodingSheet, AnInitialEncodingTheListLeavesOutIsOfferedFirst) {
    // The list is cut down to two known encodings, so the counts below do not depend on which ones
    // are enabled by default.
    EnableOnly({SInt32(kPseudoEncodingUTF8), SInt32(kCFStringEncodingMacRoman)});
    const std::vector<UInt32> enabled = {UInt32(kPseudoEncodingUTF8), UInt32(kCFStringEncodingMacRoman)};
    std::vector<UInt32> listed = Chooser::OfferedEncodings(kNoTextEncoding);
    // Both sides are sorted because only the members matter here, not the order in which the
    // chooser offers them.
    std::sort(listed.begin(), listed.end());
    std::vector<UInt32> sorted = enabled;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(listed, sorted);
    // ISO Latin 1 is not enabled, so it joins the two others and makes 3. The converter's UTF-8 is
    // matched to the list's own, so the count stays 2 and OK returns the list's value. Mac Roman
    // is already listed and comes back unchanged.
    const struct {
        UInt32 initial;
        size_t count;
        UInt32 okGives;
    } cases[] = {
        {kCFStringEncodingISOLatin1, 3, kCFStringEncodingISOLatin1},
        {kCFStringEncodingUTF8, 2, kPseudoEncodingUTF8},
        {kCFStringEncodingMacRoman, 2, kCFStringEncodingMacRoman},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.initial);
        const std::vector<UInt32> offered = Chooser::OfferedEncodings(c.initial);
        EXPECT_EQ(offered.size(), c.count);
        const std::optional<UInt32> result = Run(&parent, c.initial, 0, 0);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, c.okGives) << "OK without a choice keeps the document's encoding";
        EXPECT_EQ(seen.items.size(), c.count);
        // Only the ISO Latin 1 case reaches 3. Its added encoding leads the offered list and the
        // pop-up, and is chosen as item 1.
        if (c.count == 3) {
            EXPECT_EQ(offered.front(), c.initial);
            EXPECT_EQ(seen.value, 1);
            EXPECT_EQ(seen.items.front(), "Western (ISO Latin 1)");
        }
    }
}

TEST_F(ChooseTextEncodingSheet, WithoutAWindowItIsAPanelAndWithoutACompletionNothing) {
    // Button 1 is Cancel, so the completion must still be called, with kNoTextEncoding, when there
    // is no parent window.
    const std::optional<UInt32> result = Run(nullptr, kCFStringEncodingUTF8, 0, 1);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, kNoTextEncoding);
    EXPECT_NE(seen.question.kind, ModalQuestion::Kind::sheet);
    // The window and encoding are usable here, so the missing completion alone causes paramErr.
    EXPECT_EQ(Chooser::RunSheet(&parent, kCFStringEncodingUTF8, nullptr), paramErr);
}
