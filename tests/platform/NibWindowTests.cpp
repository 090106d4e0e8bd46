// Windows from Designer nibs with their standard controls: found by ID,
// values and titles, clicks and commands, typing into a field, and the
// statuses of nibs and windows that are not there.

#include "HIToolboxTestSupport.h"
#include "TestSupport.h"

#include "CoreFoundation/CFBundle.h"
#include "HIToolbox/HIViewExtras.h"
#include "HIToolbox/KeyTranslation.h"
#include "HIToolbox/NibFiles.h"
#include "HIToolbox/StandardControls.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <string>
#include <vector>

using namespace hitest;

namespace {

// Returns a bundle the caller must release. The path is a string literal joined from the macro and
// the folder name, its length is counted in bytes without the terminator, and the last argument
// marks it as a directory.
CFBundleRef FixtureBundle() {
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(QL_TEST_FIXTURES_DIR "/NibTest"),
        CFIndex(std::char_traits<char>::length(QL_TEST_FIXTURES_DIR "/NibTest")), true);
    CFBundleRef bundle = CFBundleCreate(nullptr, url);
    CFRelease(url);
    return bundle;
}

// Works for controls without a title only because a string is expected from them too; the copied
// string belongs to this function and is released here.
std::string Title(ControlRef control) {
    CFStringRef title = nullptr;
    CopyControlTitleAsCFString(control, &title);
    std::string text = CFStringGetUTF8(title);
    CFRelease(title);
    return text;
}

std::string TextData(ControlRef control, ResType tag) {
    CFStringRef text = nullptr;
    Size size = 0;
    // The value handed over is the string reference itself, so the buffer size is that of a
    // pointer and not the length of the text. Part 0 addresses the control as a whole.
    if (GetControlData(control, 0, tag, sizeof text, &text, &size) != noErr || !text)
        return "<none>";
    std::string result = CFStringGetUTF8(text);
    CFRelease(text);
    return result;
}

// The test dialog, made from the fixture nib.
class NibWindowTest : public ::testing::Test {
protected:
    // The order follows the dependencies: bundle, nib, window. Both the nib and the bundle are
    // given back before any test runs, so the window has to live without them.
    void SetUp() override {
        CFBundleRef bundle = FixtureBundle();
        ASSERT_NE(bundle, nullptr);
        IBNibRef nib = nullptr;
        ASSERT_EQ(CreateNibReferenceWithCFBundle(bundle, CFSTR("TestDialogs"), &nib), noErr);
        ASSERT_EQ(CreateWindowFromNib(nib, CFSTR("Dialog"), &fWindow), noErr);
        DisposeNibReference(nib);
        CFRelease(bundle);
    }
    void TearDown() override {
        // gtest runs TearDown even when a fatal check stopped SetUp before there was a window,
        // hence the check.
        if (IsValidWindowPtr(fWindow))
            ReleaseWindow(fWindow);
        // The widgets go on the next turns of the loop; later tests start clean.
        testsupport::RunMainLoopFor(std::chrono::milliseconds(20));
    }

    // Looks a control up by signature and number. A miss is recorded as a failure but does not
    // stop the test, so the caller may get null back.
    ControlRef Control(SInt32 id) const {
        const ControlID controlID = {'test', id};
        ControlRef control = nullptr;
        EXPECT_EQ(GetControlByID(fWindow, &controlID, &control), noErr) << "control " << id;
        return control;
    }
    // The centre of a control in the window's content coordinates.
    QPointF Centre(ControlRef control) const {
        // A frame is given in the coordinates of the superview. For control 14, which lies in the
        // group box 13, it has to be converted before it can serve as a click position in the
        // window.
        HIRect frame;
        HIViewGetFrame(control, &frame);
        HIViewConvertRect(&frame, HIViewGetSuperview(control), Content());
        return QPointF(frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2);
    }
    HIViewRef Content() const {
        HIViewRef content = nullptr;
        HIViewFindByID(HIViewGetRoot(fWindow), kHIViewWindowContentID, &content);
        return content;
    }
    // Clicks and keys are meant for an active window, so activation is checked here. The fatal
    // check leaves only this helper, not the test that called it.
    void Show() {
        ShowWindow(fWindow);
        ASSERT_TRUE(IsWindowActive(fWindow));
    }
    // Gives the Qt widget below the control's own one, to check that the toolkit shows what the
    // control calls report; null if no descendant has the type asked for.
    template <class W> static W* WidgetOf(ControlRef control) { return control->widget->findChild<W*>(); }

    WindowRef fWindow = nullptr;
};

TEST_F(NibWindowTest, TheWindowHasTheClassAttributesPlaceAndTitleOfTheFile) {
    WindowClass windowClass = 0;
    WindowAttributes attributes = 0;
    ASSERT_EQ(GetWindowClass(fWindow, &windowClass), noErr);
    ASSERT_EQ(GetWindowAttributes(fWindow, &attributes), noErr);
    EXPECT_EQ(windowClass, kMovableModalWindowClass);
    // Masks out the two attributes that must be set, so further ones in the window do not disturb
    // the comparison.
    EXPECT_EQ(attributes & (kWindowCloseBoxAttribute | kWindowStandardHandlerAttribute),
              kWindowCloseBoxAttribute | kWindowStandardHandlerAttribute);
    EXPECT_FALSE(attributes & kWindowResizableAttribute);
    // A window from a nib starts hidden; tests that click or type call Show first.
    EXPECT_FALSE(IsWindowVisible(fWindow));
    QDRect content;
    ASSERT_EQ(GetWindowBounds(fWindow, kWindowContentRgn, &content), noErr);
    // The order is top, left, bottom, right, so the content is 300 high and 400 wide.
    EXPECT_EQ(content, (QDRect{100, 100, 400, 500}));
    CFStringRef title = nullptr;
    ASSERT_EQ(CopyWindowTitleAsCFString(fWindow, &title), noErr);
    EXPECT_EQ(CFStringGetUTF8(title), "Find");
    CFRelease(title);
}

TEST_F(NibWindowTest, EveryControlIsFoundByItsIDAsTheViewOfItsKind) {
    // The value depends on the kind: 1 for a checked box or chosen radio button, the position of
    // the chosen button for a radio group, the item number for a popup, and the plain amount for a
    // progress bar. A text field gives its text as its title.
    struct Case {
        SInt32 id;
        OSType kind;
        const char* title;
        SInt32 value;
    } cases[] = {
        {1, kControlKindPushButton, "OK", 0},          {2, kControlKindPushButton, "Cancel", 0},
        {3, kControlKindCheckBox, "Wrap around", 1},   {4, kControlKindRadioGroup, "", 1},
        {5, kControlKindRadioButton, "Forward", 1},    {6, kControlKindRadioButton, "Backward", 0},
        {7, kControlKindEditUnicodeText, "hello", 0},  {8, kControlKindEditUnicodeText, "", 0},
        {9, kControlKindStaticText, "Search for:", 0}, {10, kControlKindPopupButton, "", 2},
        {11, kControlKindProgressBar, "", 40},         {12, kControlKindScrollBar, "", 0},
        {13, kControlKindGroupBox, "Options", 0},      {14, kControlKindCheckBox, "Inner", 0},
        {15, kControlKindSeparator, "", 0},            {16, kControlKindPushButton, "Hidden", 0},
        {17, kControlKindBevelButton, "Gear", 0},
    };
    for (const Case& c : cases) {
        // Adds the control's number to each failure message in this turn of the loop.
        SCOPED_TRACE(c.id);
        ControlRef control = Control(c.id);
        ASSERT_NE(control, nullptr);
        ControlKind kind = {};
        ASSERT_EQ(GetControlKind(control, &kind), noErr);
        EXPECT_EQ(kind.signature, kControlKindSignatureApple);
        // Compared as text, so that a mismatch prints readable four-letter codes instead of large
        // numbers.
        EXPECT_EQ(CodeText(kind.kind), CodeText(c.kind));
        EXPECT_EQ(Title(control), c.title);
        EXPECT_EQ(GetControl32BitValue(control), c.value);
        EXPECT_EQ(GetControlOwner(control), fWindow);
    }
    // Embedding follows the file; commands, visibility and enabling too.
    EXPECT_EQ(HIViewGetSuperview(Control(14)), Control(13));
    // The radio buttons are children of their group, which is what lets the group answer with a
    // value of its own.
    EXPECT_EQ(HIViewGetSuperview(Control(5)), Control(4));
    EXPECT_EQ(HIViewGetSuperview(Control(1)), Content());
    UInt32 command = 0;
    GetControlCommandID(Control(1), &command);
    EXPECT_EQ(command, kHICommandOK);
    GetControlCommandID(Control(2), &command);
    EXPECT_EQ(command, kHICommandCancel);
    // Asks for the view's own visibility setting, which can be told apart here even though the
    // whole window is still hidden.
    EXPECT_FALSE(HIViewIsLatentlyVisible(Control(16)));
    EXPECT_FALSE(IsControlEnabled(Control(16)));
    EXPECT_TRUE(HIViewIsLatentlyVisible(Control(1)));
    HIRect frame;
    // 10, 20 is relative to the group box around the control, not to the window.
    HIViewGetFrame(Control(14), &frame);
    EXPECT_TRUE(CGRectEqualToRect(frame, CGRectMake(10, 20, 100, 20)));
    Boolean flag = false;
    ASSERT_EQ(GetControlData(Control(1), 0, kControlPushButtonDefaultTag, sizeof flag, &flag, nullptr), noErr);
    EXPECT_TRUE(flag);
    ASSERT_EQ(GetControlData(Control(2), 0, kControlPushButtonCancelTag, sizeof flag, &flag, nullptr), noErr);
    EXPECT_TRUE(flag);
    // The maximum of a popup is the number of its items; for the scroll bar it is the end of the
    // range, and its view size of 20 is a separate setting.
    EXPECT_EQ(GetControl32BitMaximum(Control(10)), 3);
    EXPECT_EQ(GetControl32BitMaximum(Control(12)), 100);
    EXPECT_EQ(GetControlViewSize(Control(12)), 20);
}

TEST_F(NibWindowTest, ValuesTitlesAndTextGoBothWaysAndTheWidgetsFollow) {
    ControlRef ok = Control(1);
    // Each change below goes in through the control calls and is read back twice: from the
    // control, and from the widget that displays it.
    ASSERT_EQ(SetControlTitleWithCFString(ok, CFSTR("Find All")), noErr);
    EXPECT_EQ(Title(ok), "Find All");
    EXPECT_EQ(WidgetOf<QAbstractButton>(ok)->text(), QString("Find All"));

    ControlRef popup = Control(10);
    SetControl32BitValue(popup, 3);
    EXPECT_EQ(GetControl32BitValue(popup), 3);
    EXPECT_EQ(WidgetOf<QComboBox>(popup)->currentText(), QString("Folder"));
    // 9 lies beyond the three items and is brought down to 3 instead of being refused.
    SetControl32BitValue(popup, 9);  // kept within the items
    EXPECT_EQ(GetControl32BitValue(popup), 3);
    MenuRef menu = nullptr;
    ASSERT_EQ(GetControlData(popup, 0, kControlPopupButtonMenuRefTag, sizeof menu, &menu, nullptr), noErr);
    EXPECT_EQ(CountMenuItems(menu), 3);

    ControlRef check = Control(3);
    // The third state of a check box has to pass through to the widget as partially checked, not
    // be flattened to on or off.
    SetControl32BitValue(check, kControlCheckBoxMixedValue);
    EXPECT_EQ(WidgetOf<QCheckBox>(check)->checkState(), Qt::PartiallyChecked);
    SetControl32BitValue(check, 0);
    EXPECT_EQ(GetControl32BitValue(check), 0);

    ControlRef field = Control(7);
    EXPECT_EQ(TextData(field, kControlEditTextCFStringTag), "hello");
    // Two of the five characters take two bytes each in UTF-8, so the text is 7 bytes long, and a
    // mix-up of bytes and characters on the way would show.
    CFStringRef text = CFSTR("gr\u00FC\u00DFe");
    ASSERT_EQ(SetControlData(field, 0, kControlEditTextCFStringTag, sizeof text, &text), noErr);
    EXPECT_EQ(TextData(field, kControlEditTextCFStringTag), "gr\u00FC\u00DFe");
    EXPECT_EQ(WidgetOf<QLineEdit>(field)->text(), QString::fromUtf8("gr\u00FC\u00DFe"));
    // Start and end are offsets between characters: 1 to 3 selects the second and third character.
    const ControlEditTextSelectionRec selection = {1, 3};
    ASSERT_EQ(SetControlData(field, 0, kControlEditTextSelectionTag, sizeof selection, &selection), noErr);
    ControlEditTextSelectionRec read = {};
    ASSERT_EQ(GetControlData(field, 0, kControlEditTextSelectionTag, sizeof read, &read, nullptr), noErr);
    EXPECT_EQ(read.selStart, 1);
    EXPECT_EQ(read.selEnd, 3);
    // Two bytes cannot hold a string reference, so the size is refused as a mismatch.
    EXPECT_EQ(SetControlData(field, 0, kControlEditTextCFStringTag, 2, &text), errDataSizeMismatch);

    // The password is given out only by its own tag.
    ControlRef password = Control(8);
    CFStringRef secret = CFSTR("s3cret");
    ASSERT_EQ(SetControlData(password, 0, kControlEditTextPasswordCFStringTag, sizeof secret, &secret), noErr);
    // The plain text tag must answer with one bullet for each of the six characters, so it gives
    // away the length but not the password.
    EXPECT_EQ(TextData(password, kControlEditTextPasswordCFStringTag), "s3cret");
    EXPECT_EQ(TextData(password, kControlEditTextCFStringTag), "\u2022\u2022\u2022\u2022\u2022\u2022");
    EXPECT_EQ(Title(password), "");
    // An ordinary field does not know the password tag, so the tag depends on the kind of field
    // and not merely on there being text.
    EXPECT_EQ(GetControlData(field, 0, kControlEditTextPasswordCFStringTag, sizeof text, &text, nullptr),
              errDataNotSupported);

    ControlRef label = Control(9);
    CFStringRef caption = CFSTR("Replace with:");
    ASSERT_EQ(SetControlData(label, 0, kControlStaticTextCFStringTag, sizeof caption, &caption), noErr);
    // For static text the text and the title are one: what goes in by the tag is read back as the
    // title.
    EXPECT_EQ(Title(label), "Replace with:");
    // A tag the control does not know is reported as unsupported, even when no buffer is offered.
    EXPECT_EQ(GetControlData(ok, 0, 'zzzz', 0, nullptr, nullptr), errDataNotSupported);
}

TEST_F(NibWindowTest, ClicksHitTheControlsAndSendTheirCommands) {
    Show();
    std::vector<std::pair<UInt32, ControlRef>> commands;
    // Installed on the window and not on the controls: the commands of all controls travel up to
    // it, and one handler sees them in the order they were sent.
    StHandler handler(GetWindowEventTarget(fWindow), {{kEventClassCommand, kEventCommandProcess}},
                      [&](EventHandlerCallRef, EventRef event) {
                          // The extended form has room for the control the command came from. That
                          // member may be read only when the attributes carry
                          // kHICommandFromControl, which is checked first.
                          HICommandExtended command;
                          GetEventParameterValue(event, kEventParamDirectObject, typeHICommand, &command);
                          EXPECT_EQ(command.attributes & kHICommandFromControl, UInt32(kHICommandFromControl));
                          commands.emplace_back(command.commandID, command.source.control);
                          return OSStatus(noErr);
                      });
    // Press and release at the same place make one click and exactly one command.
    Click(fWindow, Centre(Control(1)));
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0], std::make_pair(UInt32(kHICommandOK), Control(1)));

    // The check box toggles before its command goes.
    ControlRef check = Control(3);
    {
        // -1 is not a value of a check box, so it tells a handler that never ran from one that saw
        // 0.
        SInt32 valueAtHit = -1;
        // The box starts checked. By the time this handler runs the click has already turned it to
        // 0, so a hit handler may rely on the new value. Its answer of noErr does not hold back
        // the command that follows.
        StHandler hit(GetControlEventTarget(check), {{kEventClassControl, kEventControlHit}},
                      [&](EventHandlerCallRef, EventRef) {
                          valueAtHit = GetControl32BitValue(check);
                          return OSStatus(noErr);
                      });
        Click(fWindow, Centre(check));
        EXPECT_EQ(valueAtHit, 0);
        EXPECT_EQ(GetControl32BitValue(check), 0);
    }
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[1].first, UInt32('wrap'));

    // A radio button turns its sibling off; the group sends its command.
    Click(fWindow, Centre(Control(6)));
    EXPECT_EQ(GetControl32BitValue(Control(6)), 1);
    EXPECT_EQ(GetControl32BitValue(Control(5)), 0);
    // The group's value is the position of the chosen button: Backward is the second, so the value
    // goes from 1 to 2.
    EXPECT_EQ(GetControl32BitValue(Control(4)), 2);
    ASSERT_EQ(commands.size(), 3u);
    // The source is the group and not the button that was clicked.
    EXPECT_EQ(commands[2], std::make_pair(UInt32('dirc'), Control(4)));

    // A press released outside is no click; a disabled button takes none.
    SendMouse(fWindow, QEvent::MouseButtonPress, Centre(Control(1)), Qt::LeftButton, Qt::LeftButton);
    // 5, 295 is near the lower left corner of the 300 high content, well away from the button that
    // took the press.
    SendMouse(fWindow, QEvent::MouseButtonRelease, QPointF(5, 295), Qt::LeftButton, Qt::NoButton);
    DisableControl(Control(2));
    Click(fWindow, Centre(Control(2)));
    EXPECT_EQ(commands.size(), 3u);

    // A simulated click acts as a person's would.
    ControlPartCode clicked = kControlNoPart;
    // The box goes from 0 back to 1 and its command is sent, so the count rises to 4; the part
    // that was hit comes back through the last pointer.
    ASSERT_EQ(HIViewSimulateClick(check, kControlCheckBoxPart, 0, &clicked), noErr);
    EXPECT_EQ(clicked, kControlCheckBoxPart);
    EXPECT_EQ(GetControl32BitValue(check), 1);
    EXPECT_EQ(commands.size(), 4u);
    // A click needs a part to land on, so no part at all is refused.
    EXPECT_EQ(HIViewSimulateClick(check, kControlNoPart, 0, nullptr), errInvalidPartCode);
}

TEST_F(NibWindowTest, ReturnAndEscapeClickTheDefaultAndCancelButtons) {
    Show();
    ControlRef button = nullptr;
    // Both roles come from the nib; nothing in the test has assigned them.
    ASSERT_EQ(GetWindowDefaultButton(fWindow, &button), noErr);
    EXPECT_EQ(button, Control(1));
    ASSERT_EQ(GetWindowCancelButton(fWindow, &button), noErr);
    EXPECT_EQ(button, Control(2));
    std::vector<UInt32> commands;
    StHandler handler(GetWindowEventTarget(fWindow), {{kEventClassCommand, kEventCommandProcess}},
                      [&](EventHandlerCallRef, EventRef event) {
                          HICommand command;
                          GetEventParameterValue(event, kEventParamDirectObject, typeHICommand, &command);
                          commands.push_back(command.commandID);
                          return OSStatus(noErr);
                      });
    // Return goes to the default button, while Escape and Command with a full stop both go to the
    // cancel button, so three keys give one OK and two Cancel commands.
    PlatformDeliverKey(fWindow, '\r', 0, true);
    PlatformDeliverKey(fWindow, 0x1B, 0, true);
    PlatformDeliverKey(fWindow, '.', cmdKey, true);
    EXPECT_EQ(commands, (std::vector<UInt32>{kHICommandOK, kHICommandCancel, kHICommandCancel}));

    // A disabled default button is not clicked; another one takes the role.
    DisableControl(Control(1));
    // The key finds its button disabled and nothing is sent: the count stays at 3, and no other
    // button steps in by itself.
    PlatformDeliverKey(fWindow, '\r', 0, true);
    EXPECT_EQ(commands.size(), 3u);
    ASSERT_EQ(SetWindowDefaultButton(fWindow, Control(17)), noErr);
    // Starts as true, so a call that failed to write the flag would be noticed. There is one
    // default button at a time: giving the role to control 17 takes it from control 1.
    Boolean flag = true;
    GetControlData(Control(1), 0, kControlPushButtonDefaultTag, sizeof flag, &flag, nullptr);
    EXPECT_FALSE(flag);
    // Null clears the role and leaves the window without a default button.
    ASSERT_EQ(SetWindowDefaultButton(fWindow, nullptr), noErr);
    ASSERT_EQ(GetWindowDefaultButton(fWindow, &button), noErr);
    EXPECT_EQ(button, nullptr);
}

TEST_F(NibWindowTest, FontStylesSizesAndFocusByTheControlCalls) {
    ControlRef ok = Control(1);
    // The standard size depends on the platform, so it is measured before the change and compared
    // with, not written down as a number.
    const qreal normal = WidgetOf<QAbstractButton>(ok)->font().pointSizeF();
    ControlFontStyleRec style;
    // The flags say which fields of the record count; the others need not be filled in.
    style.flags = kControlUseFontMask;
    style.font = kControlFontSmallBoldSystemFont;
    ASSERT_EQ(SetControlFontStyle(ok, &style), noErr);
    EXPECT_LT(WidgetOf<QAbstractButton>(ok)->font().pointSizeF(), normal);
    EXPECT_TRUE(WidgetOf<QAbstractButton>(ok)->font().bold());
    // A new style replaces the earlier one instead of adding to it: with only the size named, the
    // bold face from the step before must be gone.
    style.flags = kControlUseSizeMask;
    style.size = 20;
    ASSERT_EQ(SetControlFontStyle(ok, &style), noErr);
    EXPECT_EQ(WidgetOf<QAbstractButton>(ok)->font().pointSizeF(), 20);
    EXPECT_FALSE(WidgetOf<QAbstractButton>(ok)->font().bold());
    // The content view has no text to style and answers that it does not understand the request.
    EXPECT_EQ(SetControlFontStyle(Content(), &style), errMessageNotSupported);

    SizeControl(ok, 120, 30);
    HIRect frame;
    HIViewGetFrame(ok, &frame);
    // Only the size was changed; 300, 260 is still the position from the nib.
    EXPECT_TRUE(CGRectEqualToRect(frame, CGRectMake(300, 260, 120, 30)));
    // Enabling has to reach the widget in both directions, or the toolkit would go on sending
    // events to a button the control calls regard as off.
    ASSERT_EQ(HIViewSetEnabled(ok, false), noErr);
    EXPECT_FALSE(IsControlEnabled(ok));
    EXPECT_FALSE(WidgetOf<QAbstractButton>(ok)->isEnabled());
    ASSERT_EQ(HIViewSetEnabled(ok, true), noErr);
    EXPECT_TRUE(WidgetOf<QAbstractButton>(ok)->isEnabled());

    ASSERT_EQ(HIViewSetFocus(Control(7), kControlFocusNextPart, 0), noErr);
    ControlRef focus = nullptr;
    GetKeyboardFocus(fWindow, &focus);
    EXPECT_EQ(focus, Control(7));
    // A control that takes no keys refuses the focus with a status, instead of silently accepting
    // it.
    EXPECT_EQ(HIViewSetFocus(Control(9), kControlFocusNextPart, 0), errCouldntSetFocus);  // static text
}

// Blocks the characters from 0 to 9 and passes all others. The character arrives by pointer, and
// this filter only reads it.
ControlKeyFilterResult RefuseDigits(ControlRef, SInt16*, SInt16* charCode, EventModifiers*) {
    return *charCode >= '0' && *charCode <= '9' ? kControlKeyFilterBlockKey : kControlKeyFilterPassKey;
}

// The validation callback has no argument for private data, so the count has to be global, and the
// test sets it to 0 before it types.
int gValidations = 0;
void CountValidation(ControlRef) { ++gValidations; }

TEST_F(NibWindowTest, AFocusedFieldTakesTypingThroughItsFilterAndTellsOfEachChange) {
    Show();
    ControlRef field = Control(7);
    // Both callbacks are passed by the address of a variable that holds the function pointer, with
    // the size of that pointer.
    ControlKeyFilterUPP filter = RefuseDigits;
    ControlEditTextValidationUPP validation = CountValidation;
    ASSERT_EQ(SetControlData(field, 0, kControlEditTextKeyFilterTag, sizeof filter, &filter), noErr);
    ASSERT_EQ(SetControlData(field, 0, kControlEditTextValidationProcTag, sizeof validation, &validation), noErr);
    int changes = 0;
    StHandler changed(GetControlEventTarget(field), {{kEventClassTextField, kEventTextDidChange}},
                      [&](EventHandlerCallRef, EventRef) {
                          ++changes;
                          return OSStatus(noErr);
                      });
    gValidations = 0;
    // The focus is obtained the way a person would get it, by a click, and then confirmed before
    // anything is typed.
    Click(fWindow, Centre(field));
    ControlRef focus = nullptr;
    ASSERT_EQ(GetKeyboardFocus(fWindow, &focus), noErr);
    ASSERT_EQ(focus, field);
    // The a goes in, the 1 is blocked by the filter, the b goes in, and backspace removes it
    // again. That makes three changes, not four.
    const QString typed = "a1b";
    for (QChar c : typed)
        PlatformDeliverKey(fWindow, c.unicode(), 0, true);
    PlatformDeliverKey(fWindow, 0x08, 0, true);  // backspace
    // The change events may come later than the keys, so the loop runs until three have been seen,
    // for two seconds at the most.
    EXPECT_TRUE(testsupport::RunMainLoopUntil([&] { return changes >= 3; }, std::chrono::seconds(2)));
    const std::string text = TextData(field, kControlEditTextCFStringTag);
    // Only the end of the text is checked, so it does not matter whether the original text was
    // kept or replaced by the typing.
    EXPECT_EQ(text.substr(text.size() - 1), "a") << text;
    EXPECT_EQ(text.find('1'), std::string::npos);
    // The wait above accepts three or more; this is where a surplus event, such as one for the
    // blocked digit, would be found.
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(gValidations, 3);
    EXPECT_EQ(Title(field), text);

    // Keys the toolkit gives the field itself take the same way, once.
    QLineEdit* edit = WidgetOf<QLineEdit>(field);
    // Qt reports the focus only in an active window, so the field may lack it when the desktop has
    // not activated the test's window.
    ASSERT_TRUE(edit->hasFocus() || !edit->window()->isActiveWindow());
    // One key that the filter passes and one that it blocks, now given straight to the widget
    // instead of to the window.
    for (const char* key : {"z", "7"}) {
        // Qt names letter keys by their capital, so z needs the code of Z, while the text of the
        // event stays in lower case. A digit is unchanged by this.
        QKeyEvent press(QEvent::KeyPress, QChar(key[0]).toUpper().unicode(), Qt::NoModifier, key);
        QApplication::sendEvent(edit, &press);
    }
    // Exactly one z and one more change: the key must not be handled both by the widget and by the
    // control.
    EXPECT_EQ(TextData(field, kControlEditTextCFStringTag), text + "z");
    EXPECT_EQ(changes, 4);
}

// Option with an arrow or a delete key goes by word in a field, and so do
// Ctrl and those keys with the PC keyboard's meanings.
TEST_F(NibWindowTest, AFieldMovesAndDeletesByWordWithOptionAndWithThePCMeaningsCtrl) {
    Show();
    ControlRef field = Control(7);
    Click(fWindow, Centre(field));
    QLineEdit* edit = WidgetOf<QLineEdit>(field);
    // Sends the key straight to the widget and returns when it has been handled, so the results
    // can be checked at once. It carries no text, only the key and its modifiers.
    const auto press = [edit](int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(edit, &event);
    };
    edit->setText("one two three");
    // 13 is the length of the text, so the cursor stands at its end, and one deletion by word
    // takes away the last five letters but leaves the space.
    edit->setCursorPosition(13);
    press(Qt::Key_Backspace, Qt::AltModifier);
    EXPECT_EQ(edit->text().toStdString(), "one two ");
    press(Qt::Key_Left, Qt::AltModifier);
    // From the end of the remaining text, position 8, a move by word lands at the start of the
    // second word, position 4.
    EXPECT_EQ(edit->cursorPosition(), 4);
    // A setting for the whole process, so it is switched off again at the end, or later tests
    // would run with it. The checks in between are not fatal, so that last line is reached.
    SetPCKeyboardMeanings(true);
    edit->setText("one two three");
    edit->setCursorPosition(13);
    press(Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(edit->text().toStdString(), "one two ");
    press(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(edit->cursorPosition(), 4);
    SetPCKeyboardMeanings(false);
}

// Tab in a field moves the keyboard focus on to the next control that takes
// it, Shift-Tab back; neither is typed into the field.
TEST_F(NibWindowTest, TabAndShiftTabMoveTheFocusFromAFieldAndBack) {
    Show();
    ControlRef field = Control(7);
    // Focus is set directly, without a click.
    ASSERT_EQ(HIViewSetFocus(field, kControlFocusNextPart, 0), noErr);
    const std::string before = TextData(field, kControlEditTextCFStringTag);
    PlatformDeliverKey(fWindow, '\t', 0, true);
    ControlRef focus = nullptr;
    ASSERT_EQ(GetKeyboardFocus(fWindow, &focus), noErr);
    // With nothing focused, the next check would pass as well; this one makes sure the focus went
    // somewhere.
    EXPECT_NE(focus, nullptr);
    EXPECT_NE(focus, field);
    // The same key with Shift must lead back to the exact field it started from.
    PlatformDeliverKey(fWindow, '\t', shiftKey, true);
    ASSERT_EQ(GetKeyboardFocus(fWindow, &focus), noErr);
    EXPECT_EQ(focus, field);
    // Had either Tab been typed into the field, the text would be longer now.
    EXPECT_EQ(TextData(field, kControlEditTextCFStringTag), before);
}

// Keys a field does not use (Up, Down) leave it and the window as they were.
TEST_F(NibWindowTest, KeysAFieldDoesNotUseChangeNothing) {
    Show();
    ControlRef field = Control(7);
    ASSERT_EQ(HIViewSetFocus(field, kControlFocusNextPart, 0), noErr);
    const std::string before = TextData(field, kControlEditTextCFStringTag);
    for (UniChar key : {UniChar(0x1E), UniChar(0x1F)})
        PlatformDeliverKey(fWindow, key, 0, true);
    ControlRef focus = nullptr;
    // The focus has to stay where it was: an unused arrow key must not act like a Tab.
    ASSERT_EQ(GetKeyboardFocus(fWindow, &focus), noErr);
    EXPECT_EQ(focus, field);
    EXPECT_EQ(TextData(field, kControlEditTextCFStringTag), before);
}

TEST(NibFilesTest, MissingNibsAndWindowsAnswerTheirStatusesAndLeaveNothing) {
    CFBundleRef bundle = FixtureBundle();
    ASSERT_NE(bundle, nullptr);
    struct NibCase {
        CFStringRef name;
        OSStatus status;
    } nibs[] = {{CFSTR("NoSuchNib"), kIBCarbonRuntimeCantFindNibFile},
                {CFSTR("../NibTest/TestDialogs"), kIBCarbonRuntimeCantFindNibFile},
                {CFSTR(""), kIBCarbonRuntimeCantFindNibFile},
                {CFSTR(".."), kIBCarbonRuntimeCantFindNibFile}};
    for (const NibCase& c : nibs) {
        // Starts as a pointer that is not null, to show that a failed call clears its output
        // instead of leaving it as it was.
        IBNibRef nib = reinterpret_cast<IBNibRef>(1);
        EXPECT_EQ(CreateNibReferenceWithCFBundle(bundle, c.name, &nib), c.status) << CFStringGetUTF8(c.name);
        EXPECT_EQ(nib, nullptr);
    }
    IBNibRef nib = nullptr;
    ASSERT_EQ(CreateNibReferenceWithCFBundle(bundle, CFSTR("TestDialogs"), &nib), noErr);
    // Counted before the failures and compared after them, so that a window which was begun and
    // then given up would be noticed.
    const size_t windowsBefore = WindowOrder().size();
    // Two kinds of failure are told apart: a name that leads to no window, including one with a
    // path in it, and an object that is found but cannot be made into a window.
    struct WindowCase {
        CFStringRef name;
        OSStatus status;
    } windows[] = {{CFSTR("NoSuchWindow"), kIBCarbonRuntimeCantFindObject},
                   {CFSTR("../TestDialogs.nib/Dialog"), kIBCarbonRuntimeCantFindObject},
                   {CFSTR("Broken"), kIBCarbonRuntimeObjectNotOfRequestedType},
                   {CFSTR("BadClass"), kIBCarbonRuntimeObjectNotOfRequestedType}};
    for (const WindowCase& c : windows) {
        WindowRef window = reinterpret_cast<WindowRef>(1);
        EXPECT_EQ(CreateWindowFromNib(nib, c.name, &window), c.status) << CFStringGetUTF8(c.name);
        EXPECT_EQ(window, nullptr);
    }
    EXPECT_EQ(WindowOrder().size(), windowsBefore);
    WindowRef window = nullptr;
    // A missing name is a wrong argument, not an object that could not be found, and has its own
    // status.
    EXPECT_EQ(CreateWindowFromNib(nib, nullptr, &window), paramErr);
    DisposeNibReference(nib);
    EXPECT_EQ(CreateNibReference(nullptr, &nib), paramErr);
    CFRelease(bundle);
}

TEST(NibFilesTest, TheApplicationsOwnNibsAreFoundInItsResources) {
    IBNibRef nib = nullptr;
    // Takes no bundle, unlike the calls above: the nib is looked for among the resources of the
    // running program.
    ASSERT_EQ(CreateNibReference(CFSTR("BasicWindows"), &nib), noErr);
    WindowRef window = nullptr;
    ASSERT_EQ(CreateWindowFromNib(nib, CFSTR("BasicDocumentWindow"), &window), noErr);
    // The window is examined only after its nib has gone, so it must have kept everything it
    // needs.
    DisposeNibReference(nib);
    WindowClass windowClass = 0;
    GetWindowClass(window, &windowClass);
    EXPECT_EQ(windowClass, kDocumentWindowClass);
    QDRect content;
    GetWindowBounds(window, kWindowContentRgn, &content);
    // Top 80, left 60, bottom 580, right 720: 500 high and 660 wide.
    EXPECT_EQ(content, (QDRect{80, 60, 580, 720}));
    ReleaseWindow(window);
}

// Lets the widgets of the test's windows go before the next test.
struct StLoopDrainedAtEnd {
    // Declared first in a test, it is destroyed last, so the loop runs after the test's window has
    // been released and not before.
    ~StLoopDrainedAtEnd() { testsupport::RunMainLoopFor(std::chrono::milliseconds(20)); }
};

// Upright, from 10 to 25 across and from 10 to 190 down in the window. A point inside the bar is
// therefore the window point less 10 in each direction.
const HIRect kScrollBarFrame = CGRectMake(10, 10, 15, 180);

// A scroll bar at kScrollBarFrame of the window's content, shown.
void AddScrollBar(const StWindow& window, HIViewRef* bar) {
    // The fatal check leaves only this helper, so callers wrap the call in ASSERT_NO_FATAL_FAILURE
    // to stop as well.
    HIObjectRef object = nullptr;
    ASSERT_EQ(HIObjectCreate(kHIScrollBarClassID, nullptr, &object), noErr);
    *bar = reinterpret_cast<HIViewRef>(object);
    HIViewSetFrame(*bar, &kScrollBarFrame);
    HIViewAddSubview(window.content(), *bar);
    // Views made by class start out hidden and take no part in drawing or clicks until they are
    // made visible.
    HIViewSetVisible(*bar, true);
}

// The action callback gets only the control and the part, so the record of its calls has to be
// global; the test clears it before each use.
std::vector<ControlPartCode> gActions;
void NoteAction(ControlRef, ControlPartCode part) { gActions.push_back(part); }

TEST(StandardControlTest, AScrollBarCallsItsActionWhileHeldAndFollowsItsIndicator) {
    StLoopDrainedAtEnd drained;
    StWindow window(Bounds(100, 100, 300, 400));
    ShowWindow(window);
    HIViewRef bar = nullptr;
    ASSERT_NO_FATAL_FAILURE(AddScrollBar(window, &bar));
    SetControl32BitMaximum(bar, 100);
    SetControlViewSize(bar, 10);
    ASSERT_EQ(SetControlAction(bar, NoteAction), noErr);
    EXPECT_EQ(GetControlAction(bar), NoteAction);

    // Window coordinates: 13 is 3 below the top of the bar, 186 is 4 above its bottom, and 150 is
    // in the track below the indicator, which stands near the top while the value is small.
    struct Case {
        HIPoint point;
        ControlPartCode part;
    } parts[] = {{{17, 13}, kControlUpButtonPart}, {{17, 186}, kControlDownButtonPart}, {{17, 150}, kControlPageDownPart}};
    for (const Case& c : parts) {
        ControlPartCode part = kControlNoPart;
        const HIPoint local = {c.point.x - 10, c.point.y - 10};
        ASSERT_EQ(HIViewGetPartHit(bar, &local, &part), noErr);
        EXPECT_EQ(part, c.part);
        gActions.clear();
        SendMouse(window, QEvent::MouseButtonPress, QPointF(c.point.x, c.point.y), Qt::LeftButton, Qt::LeftButton);
        // The first call comes with the press itself, before the loop has run.
        ASSERT_FALSE(gActions.empty());
        EXPECT_EQ(gActions.front(), c.part);
        // The mouse button is still down, so the repeats must come from the loop alone, without
        // further mouse events.
        EXPECT_TRUE(testsupport::RunMainLoopUntil([] { return gActions.size() > 2; }, std::chrono::seconds(3)));
        SendMouse(window, QEvent::MouseButtonRelease, QPointF(c.point.x, c.point.y), Qt::LeftButton, Qt::NoButton);
        const size_t afterRelease = gActions.size();
        // Long enough for a repeat that was not stopped to show itself after the release.
        testsupport::RunMainLoopFor(std::chrono::milliseconds(150));
        EXPECT_EQ(gActions.size(), afterRelease);
    }

    // Dragging the indicator down the track moves the value with it.
    SetControl32BitValue(bar, 0);
    HIPoint indicator = {7, 40};
    ControlPartCode part = kControlNoPart;
    // Walks upwards from 40 until a point hits the indicator, since its length is not known
    // beforehand. If none does, part holds something else and the check after the loop stops the
    // test.
    for (; indicator.y > 14; --indicator.y) {
        HIViewGetPartHit(bar, &indicator, &part);
        if (part == kControlIndicatorPart)
            break;
    }
    ASSERT_EQ(part, kControlIndicatorPart);
    gActions.clear();
    // The point found is local to the bar, so 10 is added to turn it into a window position.
    SendMouse(window, QEvent::MouseButtonPress, QPointF(17, 10 + indicator.y), Qt::LeftButton, Qt::LeftButton);
    // No button changes during a move, but the left one is still held, which is what makes it a
    // drag.
    SendMouse(window, QEvent::MouseMove, QPointF(17, 100), Qt::NoButton, Qt::LeftButton);
    SendMouse(window, QEvent::MouseButtonRelease, QPointF(17, 100), Qt::LeftButton, Qt::NoButton);
    // The drag ends halfway down the bar. The exact value depends on the size of the arrows and of
    // the indicator, so only a range is checked.
    EXPECT_GT(GetControl32BitValue(bar), 20);
    EXPECT_LT(GetControl32BitValue(bar), 100);
    ASSERT_FALSE(gActions.empty());
    EXPECT_EQ(gActions.back(), kControlIndicatorPart);
    // Null takes the action away again, and the getter has to say so.
    SetControlAction(bar, nullptr);
    EXPECT_EQ(GetControlAction(bar), nullptr);
}

int gTrackPaints = 0;

// What a handler of the bar's draw event paints: a red band across the track.
OSStatus PaintTrackRed(EventHandlerCallRef call, EventRef event, void*) {
    // Counts every call, even one that paints nothing, so that a test can tell whether the bar was
    // drawn again.
    ++gTrackPaints;
    // Lets the bar draw itself first. If the band were painted before this call, the bar's own
    // drawing would cover it.
    CallNextEventHandler(call, event);
    ControlRef bar = nullptr;
    CGContextRef context = nullptr;
    GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof bar, nullptr, &bar);
    GetEventParameter(event, kEventParamCGContextRef, typeCGContextRef, nullptr, sizeof context, nullptr, &context);
    HIRect track = CGRectZero;
    // Without a context or a track there is nothing to paint, and the event is answered as not
    // handled.
    if (!context || GetScrollBarTrackBounds(bar, &track) != noErr)
        return eventNotHandledErr;
    CGContextSetRGBFillColor(context, 1, 0, 0, 1);
    // The band is 4 high and begins 20 below the top of the track, as wide as the track itself.
    CGContextFillRect(context, CGRectMake(track.origin.x, track.origin.y + 20, track.size.width, 4));
    return noErr;
}

// A scroll bar's draw handlers paint over the bar's own drawing, and know
// where its track lies between the arrows.
TEST(StandardControlTest, AScrollBarsDrawHandlersPaintOverItsTrack) {
    StLoopDrainedAtEnd drained;
    StWindow window(Bounds(100, 100, 300, 400));
    ShowWindow(window);
    HIViewRef bar = nullptr;
    ASSERT_NO_FATAL_FAILURE(AddScrollBar(window, &bar));

    // The bounds are local to the bar, so they are compared with 0 and 180 and not with positions
    // in the window.
    HIRect track = CGRectZero;
    ASSERT_EQ(GetScrollBarTrackBounds(bar, &track), noErr);
    EXPECT_GT(track.origin.y, 0) << "below the up arrow";
    EXPECT_LT(CGRectGetMaxY(track), 180) << "above the down arrow";
    EXPECT_EQ(track.size.width, 15);
    ControlPartCode part = kControlNoPart;
    // One step above the track must already be the arrow: the track begins right where the arrow
    // ends, with no gap between them.
    const HIPoint above = {7, CGFloat(track.origin.y - 1)};
    HIViewGetPartHit(bar, &above, &part);
    EXPECT_EQ(part, kControlUpButtonPart);

    const EventTypeSpec draw[] = {{kEventClassControl, kEventControlDraw}};
    ASSERT_EQ(InstallControlEventHandler(bar, NewEventHandlerUPP(PaintTrackRed), 1, draw, nullptr, nullptr), noErr);
    HIViewSetNeedsDisplay(bar, true);
    // Marking a view only asks for drawing; the handler runs when the loop does.
    testsupport::RunMainLoopFor(std::chrono::milliseconds(30));
    std::vector<UInt32> pixels;
    int width = 0, height = 0;
    ASSERT_EQ(PlatformCopyWindowPixels(window, &pixels, &width, &height), noErr);
    // Pixels are stored row by row, with red in bits 16 to 23, green in bits 8 to 15 and blue in
    // the lowest eight. The limits leave room for slight colour changes: 255, 0, 0 passes, and so
    // would 210, 40, 40.
    const auto red = [&](int x, int y) {
        const UInt32 p = pixels[size_t(y) * size_t(width) + size_t(x)];
        return ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 60 && (p & 0xFF) < 60;
    };
    // Moves from bar to window coordinates and 2 rows into the band, which covers rows 20 to 23 of
    // the track. Ten rows further down, at 32, is outside it.
    const int bandY = int(kScrollBarFrame.origin.y + track.origin.y) + 22;
    EXPECT_TRUE(red(17, bandY)) << "the band is over the bar";
    EXPECT_FALSE(red(17, bandY + 10)) << "the rest of the bar is the bar's own";

    // Marking the bar draws it again, handlers and all.
    const int paints = gTrackPaints;
    HIViewSetNeedsDisplay(bar, true);
    EXPECT_TRUE(testsupport::RunMainLoopUntil([&] { return gTrackPaints > paints; }));

    HIObjectRef button = nullptr;
    ASSERT_EQ(HIObjectCreate(kHIPushButtonClassID, nullptr, &button), noErr);
    HIViewAddSubview(window.content(), reinterpret_cast<HIViewRef>(button));
    // A view of another kind has no track, and the call says so instead of giving an empty
    // rectangle.
    EXPECT_EQ(GetScrollBarTrackBounds(reinterpret_cast<HIViewRef>(button), &track), paramErr);
}

TEST(StandardControlTest, ControlsMadeByClassHaveTheirKindAndDefaults) {
    // The same kinds as in the nib test, but made directly by class, so the kind has to come from
    // the class and not from a file.
    struct Case {
        CFStringRef classID;
        OSType kind;
    } cases[] = {{kHIPushButtonClassID, kControlKindPushButton},     {kHICheckBoxClassID, kControlKindCheckBox},
                 {kHIRadioButtonClassID, kControlKindRadioButton},   {kHIEditTextClassID, kControlKindEditUnicodeText},
                 {kHIPopupButtonClassID, kControlKindPopupButton},   {kHIScrollBarClassID, kControlKindScrollBar},
                 {kHIProgressBarClassID, kControlKindProgressBar},   {kHISeparatorClassID, kControlKindSeparator}};
    StWindow window(Bounds(100, 100, 300, 400));
    for (const Case& c : cases) {
        SCOPED_TRACE(CFStringGetUTF8(c.classID));
        HIObjectRef object = nullptr;
        ASSERT_EQ(HIObjectCreate(c.classID, nullptr, &object), noErr);
        auto* view = reinterpret_cast<HIViewRef>(object);
        // Each view is put into the window, as a real control would be, before it is asked about
        // its kind.
        ASSERT_EQ(HIViewAddSubview(window.content(), view), noErr);
        ControlKind kind = {};
        ASSERT_EQ(GetControlKind(view, &kind), noErr);
        EXPECT_EQ(CodeText(kind.kind), CodeText(c.kind));
        EXPECT_EQ(Title(view), "");
    }
    // A plain view answers as one.
    ControlKind kind = {};
    ASSERT_EQ(GetControlKind(window.content(), &kind), noErr);
    // The content view is not a control, yet the call succeeds and gives a generic kind instead of
    // an error.
    EXPECT_EQ(CodeText(kind.kind), "hivw");
}

}  // namespace
