// The widget toolkit on a real window: a pane's clicks, cursors, help tags
// and focus chain over recording widgets; toolbox controls wrapped in
// widgets, clicked by the toolkit's own mouse and by the pane; pop-up menus;
// static text drawn and read back from the window's pixels.

#include "WidgetTestSupport.h"

#include "windows/widgets/CTextWidget.h"

using namespace widgettest;

namespace {

// The first byte of a Pascal string is its length and the characters follow without a terminator,
// so the length has to be passed on.
std::string Pascal(const Str255 text) { return std::string(reinterpret_cast<const char*>(text + 1), text[0]); }

// Null becomes a readable word, so a missing string fails a comparison instead of crashing it. The
// caller keeps its reference to the string.
std::string Text(CFStringRef string) {
    if (!string)
        return "(none)";
    char buffer[256];
    CFStringGetCString(string, buffer, sizeof buffer, kCFStringEncodingUTF8);
    return buffer;
}

class WidgetPaneTest : public WidgetWindowTest {};

}  // namespace

TEST_F(WidgetPaneTest, ClicksGoToTheTopWidgetCursorsComeFromTheFirstAndDisabledOnesStillHaveHelp) {
    auto pane = MakePane();
    // Rectangles run top, left, bottom, right. The first two widgets share v 50 to 80 and h 50 to
    // 120, so {60, 60} lies in both, {30, 30} only in the first and {100, 140} only in the second.
    auto* below = new Recorder(pane.get(), "below", Rect(20, 20, 80, 120), &log);
    auto* above = new Recorder(pane.get(), "above", Rect(50, 50, 110, 150), &log);
    auto* off = new Recorder(pane.get(), "off", Rect(200, 20, 240, 120), &log);
    below->cursor = NSCursor::IBeamCursor();
    above->cursor = NSCursor::resizeLeftRightCursor();
    off->Disable();
    off->SetHelpStrings(2004, 1, 2004, 0);

    struct Case {
        float v, h;
        const char* clicked;  // nullptr: not taken
        NSCursor* cursor;
    } cases[] = {
        {60, 60, "above:click", NSCursor::IBeamCursor()},  // overlap: clicks on top, cursor from the first
        {30, 30, "below:click", NSCursor::IBeamCursor()},
        {100, 140, "above:click", NSCursor::resizeLeftRightCursor()},
        {210, 30, nullptr, NSCursor::arrowCursor()},  // disabled: no click, no cursor, the pane's arrow
        {500, 30, nullptr, nullptr},                    // outside the pane
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.v) + "," + std::to_string(c.h));
        log.clear();
        // FloatPoint takes v first, while the fixture's Click takes h first.
        const FloatPoint at{c.v, c.h};
        EXPECT_EQ(pane->Click(&at, 0, 0), c.clicked != nullptr);
        // The whole log is compared, so a click in the overlap must not reach the lower widget as
        // well.
        EXPECT_EQ(log, c.clicked ? std::vector<std::string>{c.clicked} : std::vector<std::string>{});
        // Compared by pointer: the pane has to hand back the very cursor object the widget
        // returned, and null outside its frame.
        EXPECT_EQ(pane->CopyCursorAt(at, 0), c.cursor);
    }

    // A click through the toolkit reaches the pane through its host view.
    log.clear();
    // The helper runs the main loop past the release, so the log is complete when it returns.
    Click(30, 30);
    EXPECT_EQ(log, std::vector<std::string>{"below:click"});

    CFStringRef help = nullptr, extended = nullptr;
    Rect area;
    EXPECT_TRUE(pane->GetHelpTagContent(FloatPoint{210, 30}, &help, &extended, &area, nullptr));
    EXPECT_EQ(Text(help), "Note:");
    EXPECT_EQ(extended, nullptr) << "index 0 gives no text";
    EXPECT_EQ(area, Rect(200, 20, 240, 120));
    // The pane hands over a reference with the text, and the test has to give it back.
    if (help)
        CFRelease(help);
    EXPECT_FALSE(pane->GetHelpTagContent(FloatPoint{30, 30}, &help, &extended, &area, nullptr));

    // Moving to the same place or sizing to the same size invalidates nothing.
    host->invalidated.clear();
    // The widget already has its corner at 20, 20 and is 100 wide and 60 high, so both calls
    // repeat what is there.
    below->MoveTo(20, 20);
    below->SetSize(100, 60);
    EXPECT_TRUE(host->invalidated.empty());
    below->MoveTo(30, 25);
    // The old place comes first, then the new one. MoveTo takes h before v: 30, 25 gives left 30
    // and top 25, and with the size kept, right 130 and bottom 85.
    EXPECT_EQ(host->invalidated, (std::vector<Rect>{Rect(20, 20, 80, 120), Rect(25, 30, 85, 130)}));

    // The pane deletes its widgets with itself.
    log.clear();
    // The host still points to the pane until TearDown, so nothing after this may run the main
    // loop or draw.
    pane.reset();
    EXPECT_EQ(log, (std::vector<std::string>{"below:deleted", "above:deleted", "off:deleted"}));
}

TEST_F(WidgetPaneTest, TheFocusChainSkipsHiddenAndDisabledWidgetsAndEndsWithoutWrapping) {
    // Key 13 ends editing only in the pane made with the flag; 3 and 27 end it without the flag; a
    // plain letter goes to the widget.
    struct Case {
        bool returnEndsEditing;
        UniChar key;
        bool endsEditing;
    } cases[] = {
        {false, 13, false}, {true, 13, true}, {false, 3, true}, {false, 27, true}, {false, 'x', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + (c.returnEndsEditing ? " returnEnds" : ""));
        auto pane = MakePane(c.returnEndsEditing);
        std::vector<Recorder*> widgets;
        for (const char* name : {"a", "hidden", "disabled", "b"}) {
            auto* widget = new Recorder(pane.get(), name, Rect(10, 10, 30, 30), &log);
            // The order of adding is the order of the chain, so the focus has to pass over two
            // widgets to get from "a" to "b".
            pane->GetEditGroup().AddWidget(widget);
            widgets.push_back(widget);
        }
        widgets[1]->Hide();
        widgets[2]->Disable();
        EXPECT_FALSE(pane->HandleKey(c.key, 0, 0, 0)) << "no focus: not handled";
        log.clear();
        EXPECT_TRUE(pane->FocusFirst());
        EXPECT_EQ(pane->GetEditGroup().GetFocus(), widgets[0]);
        EXPECT_TRUE(pane->FocusNext());
        EXPECT_EQ(pane->GetEditGroup().GetFocus(), widgets[3]);
        EXPECT_EQ(log, (std::vector<std::string>{"a:take-focus", "a:lose-focus", "b:take-focus"}));
        log.clear();
        EXPECT_TRUE(pane->HandleKey(c.key, 0, 0, 0));
        // A key that ends editing is still reported as handled, but the widget sees only the loss
        // of focus, not the key.
        EXPECT_EQ(pane->HasFocus(), !c.endsEditing);
        EXPECT_EQ(log, c.endsEditing ? std::vector<std::string>{"b:lose-focus"}
                                     : std::vector<std::string>{std::string("b:key ") + char(c.key)});
        if (pane->HasFocus()) {
            EXPECT_FALSE(pane->FocusNext()) << "past the last one the focus goes";
            EXPECT_FALSE(pane->HasFocus());
        }
        // The reset comes before the clear, because the four widgets log their deletion and those
        // entries would spill into the next case.
        pane.reset();
        log.clear();
    }
}

TEST_F(WidgetPaneTest, AControlWidgetFollowsItsWidgetAndItsHitsRunTheCommandOnce) {
    auto pane = MakePane();
    pane->Activate();
    ControlRef box = MakeControl(kHICheckBoxClassID, Rect(40, 40, 60, 200), CFSTR("Wrap lines"));
    ASSERT_NE(box, nullptr);
    auto* widget = new CControlWidget(pane.get(), box);
    CountingCommand command;
    widget->SetCommand(&command);
    EXPECT_FALSE(widget->IsVisible()) << "a hidden control makes a hidden widget";
    EXPECT_EQ(widget->GetFrameRect(), Rect(40, 40, 60, 200));
    widget->Show();
    EXPECT_TRUE(IsControlVisible(box));
    Redraw();
    EXPECT_TRUE(Pixels(window.GetWindowRef()).AnyDark(Rect(42, 40, 58, 200))) << "the check box draws itself";

    // The toolkit's click reaches the control itself: it toggles and hits once.
    Click(48, 50);
    // The point is h 48, v 50, the same spot as {50, 48} below. The first click takes the box from
    // 0 to 1, the second back to 0, with one run of the command each.
    EXPECT_EQ(widget->GetValue(), 1);
    EXPECT_EQ(command.runs, 1);
    // The pane's click (the embedding code's road) does the same.
    const FloatPoint at{50, 48};
    EXPECT_TRUE(pane->Click(&at, 0, 0));
    EXPECT_EQ(widget->GetValue(), 0);
    EXPECT_EQ(command.runs, 2);
    // At h 300 the point is right of the control's edge at 200 but still inside the pane, so it is
    // the lack of a widget that leaves the click untaken.
    const FloatPoint outside{50, 300};
    EXPECT_FALSE(pane->Click(&outside, 0, 0));

    // Disabled: neither road clicks it.
    widget->Disable();
    EXPECT_FALSE(IsControlEnabled(box));
    Click(48, 50);
    EXPECT_FALSE(pane->Click(&at, 0, 0));
    EXPECT_EQ(command.runs, 2);
    widget->Enable();

    // Help indexes move with the control's state; index 0 stays 0.
    widget->SetHelpStrings(2004, 10, 2004, 0);
    struct Case {
        SInt32 value;
        bool inactive;
        const char* help;
    } cases[] = {
        {0, false, "%ld Error"}, {1, false, "%ld Warning"}, {2, false, "%ld Warnings"}, {1, true, "%ld Errors"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.help);
        // A check box that toggles needs only 0 and 1; the raised maximum brings the third case's
        // value of 2 into range.
        SetControl32BitMaximum(box, 2);
        SetControl32BitValue(box, c.value);
        // Value 1 occurs both active and inactive with different texts, so the help index depends
        // on the activity as well as on the value.
        if (c.inactive)
            widget->Deactivate();
        Str255 help, extended;
        Rect area;
        EXPECT_TRUE(widget->GetHelpTagStrings(FloatPoint{50, 50}, help, extended, &area, nullptr));
        EXPECT_EQ(Pascal(help), c.help);
        EXPECT_EQ(extended[0], 0);
        // Undoes the deactivation, so each case starts from an active widget.
        widget->Activate();
    }

    // Moving keeps the control's bounds in step, rounded outward.
    widget->MoveTo(20.5f, 100.25f);
    QDRect bounds;
    GetControlBounds(box, &bounds);
    // The widget is 160 by 20, so it now spans 100.25 to 120.25 down and 20.5 to 180.5 across. Top
    // and left round down to 100 and 20, bottom and right round up to 121 and 181.
    EXPECT_EQ(bounds, (QDRect{100, 20, 121, 181}));
}

TEST_F(WidgetPaneTest, TypingIntoAnEditTextWidgetHitsIt) {
    auto pane = MakePane();
    pane->Activate();
    auto* field = new CControlWidget(pane.get(), MakeControl(kHIEditTextClassID, Rect(20, 20, 42, 220), nullptr));
    field->Show();
    CountingCommand command;
    field->SetCommand(&command);
    // Focus moves through the edit group, so FocusFirst could not find the field without this.
    pane->GetEditGroup().AddWidget(field);
    ASSERT_TRUE(pane->FocusFirst());
    ControlRef focused = nullptr;
    GetKeyboardFocus(window.GetWindowRef(), &focused);
    EXPECT_EQ(focused, field->GetControl()) << "the widget's focus is the control's keyboard focus";
    for (UniChar c : {u'o', u'k'})
        EXPECT_TRUE(pane->HandleKey(c, 0, 0, 0));
    CFStringRef typed = nullptr;
    CopyControlTitleAsCFString(field->GetControl(), &typed);
    EXPECT_EQ(Text(typed), "ok");
    if (typed)
        CFRelease(typed);
    // One run for each of the two characters typed.
    EXPECT_EQ(command.runs, 2);
    // Escape ends editing, and the control loses the keyboard focus.
    EXPECT_TRUE(pane->HandleKey(27, 0, 0, 0));
    GetKeyboardFocus(window.GetWindowRef(), &focused);
    EXPECT_EQ(focused, nullptr);
}

TEST_F(WidgetPaneTest, APopupWidgetsItemsAndValueStayInRange) {
    auto pane = MakePane();
    ControlRef popup = MakeControl(kHIPopupButtonClassID, Rect(20, 20, 42, 200), nullptr);
    MenuRef menu = nullptr;
    ASSERT_EQ(CreateNewMenu(0, 0, &menu), noErr);
    for (CFStringRef item : {CFSTR("Unix"), CFSTR("Mac"), CFSTR("Windows")})
        AppendMenuItemTextWithCFString(menu, item, 0, 0, nullptr);
    SetControlData(popup, 0, kControlPopupButtonMenuRefTag, sizeof menu, &menu);
    // Gives up the test's own reference; the items read from here on depend on the control keeping
    // the menu.
    ReleaseMenu(menu);
    SetControl32BitMaximum(popup, 3);
    auto* widget = new CPopupMenuWidget(pane.get(), popup);
    ASSERT_EQ(widget->CountItems(), 3);
    // Values are item numbers counted from 1. The cases build on each other: 4 and -1 are refused
    // and leave the 2 set by the first case, so their order matters.
    struct Case {
        SInt16 set;
        SInt16 value;
        const char* text;
    } cases[] = {{2, 2, "Mac"}, {4, 2, "Mac"}, {-1, 2, "Mac"}, {3, 3, "Windows"}};
    for (const Case& c : cases) {
        widget->SetValue(c.set);
        EXPECT_EQ(widget->GetValue(), c.value) << c.set;
        Str255 text;
        widget->GetItemText(text);
        EXPECT_EQ(Pascal(text), c.text);
    }
    // The leading byte is the length, 6. The escape ends at the L because that is no hex digit; a
    // title starting with A to F would be swallowed into it.
    const unsigned char legacy[] = "\x06Legacy";
    // Inserting after item 0 puts the new item in front, making four; deleting item 4 then drops
    // "Windows", which leaves "Legacy", "Unix" and "Mac".
    widget->InsertItem(legacy, 0);
    widget->DeleteItem(4);
    ASSERT_EQ(widget->CountItems(), 3);
    widget->SetValue(1);
    Str255 text;
    widget->GetItemText(text);
    EXPECT_EQ(Pascal(text), "Legacy");
}

TEST_F(WidgetPaneTest, StaticTextDrawsCentredInItsColourAndGreyWhenDisabled) {
    auto pane = MakePane();
    pane->Activate();
    auto* label = new CStaticTextWidget(pane.get(), CFSTR("Hello widgets"), Rect(100, 20, 140, 250), kThemeSystemFont);
    label->SetColour({0xFFFF, 0, 0});
    EXPECT_FALSE(label->IsClickable());
    // The bounds reach 2 beyond the frame on each side, 100 to 98 and 250 to 252 for instance.
    EXPECT_EQ(label->GetBounds(), Rect(98, 18, 142, 252));
    Redraw();
    // Measures how far red stands above the mean of green and blue: pure red gives 255, while
    // white, black and any grey give 0.
    auto reddest = [&](const Pixels& p, Rect r) {
        int best = 0;
        for (int y = int(r.top); y < int(r.bottom); ++y)
            for (int x = int(r.left); x < int(r.right); ++x) {
                const Rgb c = p.At(x, y);
                best = std::max(best, c.r - (c.g + c.b) / 2);
            }
        return best;
    };
    // A copy taken at this moment, so it has to follow Redraw, and each later check needs a fresh
    // one.
    const Pixels drawn(window.GetWindowRef());
    EXPECT_GT(reddest(drawn, Rect(108, 20, 132, 250)), 150) << "red text about the middle";
    // Pure red adds up to 255, under AnyDark's limit of 300, so red text would count here. The
    // frame's middle is at 120, and text set at the top would show in this band.
    EXPECT_FALSE(drawn.AnyDark(Rect(100, 20, 106, 250))) << "nothing in the top band";
    label->Disable();
    Redraw();
    EXPECT_LT(reddest(Pixels(window.GetWindowRef()), Rect(100, 20, 140, 250)), 40) << "grey when disabled";
    // Hiding invalidates the text in the window's view manager; a hidden label draws nothing.
    label->Hide();
    Redraw();
    // The host paints white before the pane draws, so dark pixels here could not be left over from
    // the earlier label.
    EXPECT_FALSE(Pixels(window.GetWindowRef()).AnyDark(Rect(100, 20, 140, 250)));
}
