// Toolkit input arriving as Carbon events: mouse, wheel and keys, with Mac
// key codes and modifiers, routed to views, windows and the focus.

#include "HIToolboxTestSupport.h"

#include "HIToolbox/KeyTranslation.h"

#include <gtest/gtest.h>

using namespace hitest;

namespace {

// Makes a plain view and puts it into the parent at a frame given in the parent's coordinates. It
// has to be made visible explicitly, as a new view starts hidden and would get no mouse events.
HIViewRef NewView(HIViewRef parent, HIRect frame) {
    HIObjectRef object = nullptr;
    HIObjectCreate(kHIViewClassID, nullptr, &object);
    auto* view = static_cast<HIViewRef>(object);
    HIViewSetFrame(view, &frame);
    HIViewAddSubview(parent, view);
    HIViewSetVisible(view, true);
    return view;
}

// What a handler saw of one event.
struct Seen {
    // The event class and kind number as EventName writes them, such as "mous/5" for a plain move.
    std::string name;
    // Measured in screen coordinates.
    HIPoint global{};
    // Measured from the top left of the whole window, title bar included.
    HIPoint inWindow{};
    UInt32 modifiers = 0;
    UInt16 button = 0;
    UInt32 clicks = 0;
};

// Copies the parameters out while the handler runs, so the tests can check them after the event is
// gone. The values fill Seen in the order of its fields; a field moved there has to move here too.
Seen Record(EventRef e) {
    return {EventName(e),
            Parameter<HIPoint>(e, kEventParamMouseLocation, typeHIPoint),
            Parameter<HIPoint>(e, kEventParamWindowMouseLocation, typeHIPoint),
            Parameter<UInt32>(e, kEventParamKeyModifiers, typeUInt32),
            Parameter<UInt16>(e, kEventParamMouseButton, typeMouseButton),
            Parameter<UInt32>(e, kEventParamClickCount, typeUInt32)};
}

// The mouse kinds the tests listen for. In the names checked below, down is 1, up is 2, moved is 5
// and dragged is 6.
const std::vector<EventTypeSpec> kMouseTypes = {{kEventClassMouse, kEventMouseDown},
                                                {kEventClassMouse, kEventMouseUp},
                                                {kEventClassMouse, kEventMouseMoved},
                                                {kEventClassMouse, kEventMouseDragged},
                                                {kEventClassMouse, kEventMouseWheelMoved}};

// Opens a window for each test and shows it before the test sends input into it.
struct InputTest : ::testing::Test {
    // The bounds are top, left, bottom, right: the content starts at x 200, y 100 on the screen
    // and is 400 wide and 200 high. Expected screen positions below are these offsets plus the
    // position in the content.
    StWindow window{Bounds(100, 200, 300, 600)};
    void SetUp() override { ShowWindow(window); }
};

using MouseInputTest = InputTest;
using KeyInputTest = InputTest;

}  // namespace

TEST_F(MouseInputTest, PressesMovesAndReleasesArriveWithLocationsButtonsAndModifiers) {
    std::vector<Seen> seen;
    StHandler handler(GetControlEventTarget(window.content()), kMouseTypes, [&](EventHandlerCallRef, EventRef e) {
        seen.push_back(Record(e));
        return noErr;
    });
    // The last argument is the set of buttons held. None are held here, so the move arrives as
    // moved; the same toolkit event with the left button held arrives as dragged.
    SendMouse(window, QEvent::MouseMove, QPointF(5, 6), Qt::NoButton, Qt::NoButton);
    // Toolkit Control stands for Command, so this press must carry cmdKey and shiftKey.
    SendMouse(window, QEvent::MouseButtonPress, QPointF(10, 20), Qt::LeftButton, Qt::LeftButton,
              Qt::ControlModifier | Qt::ShiftModifier);
    SendMouse(window, QEvent::MouseMove, QPointF(12, 25), Qt::NoButton, Qt::LeftButton);
    // Alt becomes Option and Meta becomes Control, the counterpart of the mapping used for the
    // press.
    SendMouse(window, QEvent::MouseButtonRelease, QPointF(12, 25), Qt::LeftButton, Qt::NoButton,
              Qt::AltModifier | Qt::MetaModifier);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].name, "mous/5");
    EXPECT_EQ(seen[1].name, "mous/1");
    EXPECT_EQ(seen[2].name, "mous/6");
    EXPECT_EQ(seen[3].name, "mous/2");
    // 200 + 10 across, and 100 + 20 down.
    EXPECT_EQ(seen[1].global.x, 210);
    EXPECT_EQ(seen[1].global.y, 120);
    // The window has no side border, so x stays 10, while y is the content's 20 plus 22 for the
    // title bar.
    EXPECT_EQ(seen[1].inWindow.x, 10);
    EXPECT_EQ(seen[1].inWindow.y, 42);  // below the title bar
    EXPECT_EQ(seen[1].modifiers, UInt32(cmdKey | shiftKey));
    EXPECT_EQ(seen[3].modifiers, UInt32(optionKey | controlKey));
    EXPECT_EQ(seen[1].button, 1);
    EXPECT_EQ(seen[1].clicks, 1u);

    // The position is remembered from the last event, the release at 12, 25, so the global x is
    // 200 + 12.
    HIPoint mouse;
    HIGetMousePosition(kHICoordSpace72DPIGlobal, nullptr, &mouse);
    EXPECT_EQ(mouse.x, 212);
    // View coordinates start at the content's own corner, so the title bar is not added here.
    HIGetMousePosition(kHICoordSpaceView, window.content(), &mouse);
    EXPECT_EQ(mouse.y, 25);
    // The modifiers also come from the last event, the release, and not from the earlier press.
    EXPECT_EQ(GetCurrentEventKeyModifiers(), UInt32(optionKey | controlKey));
    EXPECT_EQ(GetCurrentEventButtonState(), 0u);
}

TEST_F(MouseInputTest, ADoubleClickCountsTwoAndTheRightButtonIsTwo) {
    std::vector<Seen> seen;
    StHandler handler(GetControlEventTarget(window.content()), kMouseTypes, [&](EventHandlerCallRef, EventRef e) {
        seen.push_back(Record(e));
        return noErr;
    });
    // Accounts for the first two entries of the log, a press and a release, so the double click
    // starts at index 2.
    Click(window, QPointF(30, 30));
    // The toolkit has a separate event type for the second press; it arrives as an ordinary
    // mouse-down with a click count of 2. The pointer may move a little between the presses, here
    // by one point.
    SendMouse(window, QEvent::MouseButtonDblClick, QPointF(31, 30), Qt::LeftButton, Qt::LeftButton);
    SendMouse(window, QEvent::MouseButtonRelease, QPointF(31, 30), Qt::LeftButton, Qt::NoButton);
    SendMouse(window, QEvent::MouseButtonPress, QPointF(80, 80), Qt::RightButton, Qt::RightButton);
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[2].name, "mous/1");
    EXPECT_EQ(seen[2].clicks, 2u);
    // The release repeats the count of the press it ends.
    EXPECT_EQ(seen[3].clicks, 2u);
    EXPECT_EQ(seen[4].button, 2);
    // A press of another button starts counting again at one.
    EXPECT_EQ(seen[4].clicks, 1u);
    // Ends the press, so no held button or captured mouse is carried over into the next test.
    SendMouse(window, QEvent::MouseButtonRelease, QPointF(80, 80), Qt::RightButton, Qt::NoButton);
}

TEST_F(MouseInputTest, APressGoesToTheDeepestViewWhichKeepsTheMouseUntilRelease) {
    // Covers 50 to 90 both ways within the content.
    HIViewRef view = NewView(window.content(), CGRectMake(50, 50, 40, 40));
    std::vector<std::string> onView;
    std::vector<std::string> onContent;
    StHandler viewHandler(GetControlEventTarget(view), kMouseTypes, [&](EventHandlerCallRef, EventRef e) {
        onView.push_back(EventName(e));
        return eventNotHandledErr;  // passes up to the content view
    });
    StHandler contentHandler(GetControlEventTarget(window.content()), kMouseTypes,
                             [&](EventHandlerCallRef, EventRef e) {
                                 onContent.push_back(EventName(e));
                                 return noErr;
                             });
    // The view's top left corner counts as inside it. Its handler declines the event, so the
    // content view sees it too.
    SendMouse(window, QEvent::MouseButtonPress, QPointF(50, 50), Qt::LeftButton, Qt::LeftButton);
    // Well outside the view, but the press was there, so the drag and the release still go to it
    // first.
    SendMouse(window, QEvent::MouseMove, QPointF(150, 150), Qt::NoButton, Qt::LeftButton);
    SendMouse(window, QEvent::MouseButtonRelease, QPointF(150, 150), Qt::LeftButton, Qt::NoButton);
    // With the button up the mouse is free again: this move goes to the view under the pointer,
    // the content, and is missing from the view's log.
    SendMouse(window, QEvent::MouseMove, QPointF(160, 150), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(onView, (std::vector<std::string>{"mous/1", "mous/6", "mous/2"}));
    EXPECT_EQ(onContent, (std::vector<std::string>{"mous/1", "mous/6", "mous/2", "mous/5"}));
}

TEST_F(MouseInputTest, AClickIntoAnInactiveWindowAsksHowToActivate) {
    // Showing a second window takes the active state from the fixture's window. It lies below and
    // to the right, so it does not cover the point that is clicked.
    StWindow front(Bounds(400, 400, 500, 500));
    ShowWindow(front);
    ASSERT_FALSE(IsWindowHilited(window));
    // The handler refers to this variable, so changing it later changes the answer to the second
    // click.
    ClickActivationResult answer = kActivateAndIgnoreClick;
    int asked = 0;
    StHandler ask(GetWindowEventTarget(window), {{kEventClassWindow, kEventWindowGetClickActivation}},
                  [&](EventHandlerCallRef, EventRef e) {
                      ++asked;
                      EXPECT_EQ(Parameter<WindowPartCode>(e, kEventParamWindowPartCode, typeWindowPartCode), inContent);
                      // The answer travels back as a parameter written into the event; the noErr
                      // returned just says that the question was answered.
                      SetEventParameterValue(e, kEventParamClickActivation, typeClickActivationResult, answer);
                      return noErr;
                  });
    int downs = 0;
    StHandler content(GetControlEventTarget(window.content()), kMouseTypes, [&](EventHandlerCallRef, EventRef e) {
        // Counts presses alone, as the list of types also delivers releases and moves.
        downs += GetEventKind(e) == kEventMouseDown;
        return noErr;
    });
    // The question comes before the press is delivered, and the answer makes the click activate
    // the window and then vanish.
    Click(window, QPointF(10, 10));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(downs, 0);  // only activated
    EXPECT_TRUE(IsWindowHilited(window));

    // Makes the window inactive again; a click into an active one would not ask.
    SelectWindow(front);
    // The opposite answer: the press reaches the content, and the window stays in the background.
    answer = kDoNotActivateAndHandleClick;
    Click(window, QPointF(10, 10));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(downs, 1);
    EXPECT_FALSE(IsWindowHilited(window));
}

TEST_F(MouseInputTest, TheWheelSendsOneEventAnAxisWithLineDeltas) {
    std::vector<std::pair<UInt16, SInt32>> wheels;
    StHandler handler(GetControlEventTarget(window.content()), kMouseTypes, [&](EventHandlerCallRef, EventRef e) {
        wheels.push_back({Parameter<UInt16>(e, kEventParamMouseWheelAxis, typeMouseWheelAxis),
                          Parameter<SInt32>(e, kEventParamMouseWheelDelta, typeSInt32)});
        return noErr;
    });
    // The angle delta is 30 across and -240 down, where a wheel notch is 120. Down gives -240 /
    // 120 = -2 lines; across is a quarter of a notch, but must still give one line and not round
    // away to nothing. The position is given both in the content, 20, 20, and on the screen, 220,
    // 120.
    QWheelEvent wheel(QPointF(20, 20), QPointF(220, 120), QPoint(), QPoint(30, -240), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(window.widget(), &wheel);
    // One toolkit event becomes two Carbon events, axis 0 across before axis 1 down.
    EXPECT_EQ(wheels, (std::vector<std::pair<UInt16, SInt32>>{{0, 1}, {1, -2}}));
}

TEST_F(KeyInputTest, KeysArriveWithMacKeyCodesCharactersAndModifiers) {
    // One toolkit key and what must arrive for it. Mac codes name the physical key, so an
    // exclamation mark comes as the key of the digit 1 with Shift. The keypad flag picks another
    // code for 5 and Enter but adds no Mac modifier. With Control the toolkit text is empty, so
    // the character has to be derived from the letter.
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        UInt32 keyCode;
        // A single unit; arrows, function keys and the like have control characters of their own,
        // such as 0x1C for the left arrow.
        char16_t character;
        UInt32 macModifiers;
    } cases[] = {
        {Qt::Key_A, Qt::NoModifier, "a", 0x00, u'a', 0},
        {Qt::Key_A, Qt::ShiftModifier, "A", 0x00, u'A', shiftKey},
        {Qt::Key_A, Qt::ControlModifier, "\x01", 0x00, u'a', cmdKey},  // Command leaves the letter
        {Qt::Key_A, Qt::MetaModifier, "", 0x00, 0x01, controlKey},     // Control makes a control character
        {Qt::Key_Z, Qt::AltModifier, "z", 0x06, u'z', optionKey},
        {Qt::Key_Exclam, Qt::ShiftModifier, "!", 0x12, u'!', shiftKey},
        {Qt::Key_5, Qt::KeypadModifier, "5", 0x57, u'5', 0},
        {Qt::Key_Return, Qt::NoModifier, "\r", 0x24, 0x0D, 0},
        {Qt::Key_Enter, Qt::KeypadModifier, "\r", 0x4C, 0x03, 0},
        {Qt::Key_Backspace, Qt::NoModifier, "\b", 0x33, 0x08, 0},
        {Qt::Key_Delete, Qt::NoModifier, "", 0x75, 0x7F, 0},
        {Qt::Key_Escape, Qt::NoModifier, "\x1b", 0x35, 0x1B, 0},
        {Qt::Key_Tab, Qt::NoModifier, "\t", 0x30, 0x09, 0},
        {Qt::Key_Left, Qt::NoModifier, "", 0x7B, 0x1C, 0},
        {Qt::Key_Up, Qt::ShiftModifier, "", 0x7E, 0x1E, shiftKey},
        {Qt::Key_PageDown, Qt::NoModifier, "", 0x79, 0x0C, 0},
        {Qt::Key_F5, Qt::NoModifier, "", 0x60, 0x10, 0},
        {Qt::Key_Space, Qt::NoModifier, " ", 0x31, u' ', 0},
    };
    // Holds all characters of the event and not just the first, so extra ones would be noticed.
    struct Key {
        UInt32 kind, keyCode, modifiers;
        std::u16string characters;
    };
    std::vector<Key> keys;
    // Listens on the window: keys go to the focus and pass up to here.
    StHandler handler(GetWindowEventTarget(window),
                      {{kEventClassKeyboard, kEventRawKeyDown}, {kEventClassKeyboard, kEventRawKeyUp}},
                      [&](EventHandlerCallRef, EventRef e) {
                          // Has room for more than the expected one unit. The size comes back in
                          // bytes and is halved to count units.
                          char16_t buffer[8] = {};
                          ByteCount size = 0;
                          GetEventParameter(e, kEventParamKeyUnicodes, typeUnicodeText, nullptr, sizeof buffer, &size,
                                            buffer);
                          keys.push_back({GetEventKind(e), Parameter<UInt32>(e, kEventParamKeyCode, typeUInt32),
                                          Parameter<UInt32>(e, kEventParamKeyModifiers, typeUInt32),
                                          std::u16string(buffer, size / 2)});
                          return noErr;
                      });
    for (const Case& c : cases) {
        // Starts each case with an empty log, so exactly one press and one release must follow.
        keys.clear();
        SendKey(window, QEvent::KeyPress, c.key, c.modifiers, c.text);
        SendKey(window, QEvent::KeyRelease, c.key, c.modifiers, c.text);
        // Stops the test here if the count is wrong, as the checks below index both entries. The
        // toolkit key is printed to tell which row failed.
        ASSERT_EQ(keys.size(), 2u) << c.key;
        EXPECT_EQ(keys[0].kind, UInt32(kEventRawKeyDown));
        EXPECT_EQ(keys[1].kind, UInt32(kEventRawKeyUp));
        EXPECT_EQ(keys[0].keyCode, c.keyCode) << c.key;
        EXPECT_EQ(keys[0].modifiers, c.macModifiers) << c.key;
        EXPECT_EQ(keys[0].characters, std::u16string(1, c.character)) << c.key;
    }
}

TEST_F(KeyInputTest, AKeyNoHandlerTakesBecomesTextInputCarryingTheRawEvent) {
    HIViewRef focus = NewView(window.content(), CGRectMake(0, 0, 10, 10));
    // A plain view refuses the focus until it has this feature, so it has to be set before
    // SetKeyboardFocus.
    HIViewChangeFeatures(focus, kControlSupportsFocus, 0);
    ASSERT_EQ(SetKeyboardFocus(window, focus, kControlFocusNextPart), noErr);
    std::u16string text;
    UInt32 rawKeyCode = 0;
    std::string rawName;
    // Nothing listens for the raw key at this point, so the press goes unhandled and must come
    // back to the focused view as text.
    StHandler handler(GetControlEventTarget(focus), {{kEventClassTextInput, kEventTextInputUnicodeForKeyEvent}},
                      [&](EventHandlerCallRef, EventRef e) {
                          char16_t buffer[8] = {};
                          ByteCount size = 0;
                          GetEventParameter(e, kEventParamTextInputSendText, typeUnicodeText, nullptr, sizeof buffer,
                                            &size, buffer);
                          text.assign(buffer, size / 2);
                          // The raw event is borrowed from the text event: it is read within this
                          // handler and not released.
                          auto raw = Parameter<EventRef>(e, kEventParamTextInputSendKeyboardEvent, typeEventRef);
                          rawName = EventName(raw);
                          rawKeyCode = Parameter<UInt32>(raw, kEventParamKeyCode, typeUInt32);
                          return noErr;
                      });
    SendKey(window, QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, "q");
    EXPECT_EQ(text, u"q");
    // The raw press inside the text event keeps its own class, kind and key code, here 0x0C for Q.
    EXPECT_EQ(rawName, "keyb/1");
    EXPECT_EQ(rawKeyCode, 0x0Cu);

    // A repeat is a repeat, without a release in between.
    text.clear();
    std::vector<UInt32> raw;
    // Watches the raw events and declines them, so that a repeat can still turn into text.
    StHandler rawHandler(GetWindowEventTarget(window),
                         {{kEventClassKeyboard, kEventRawKeyRepeat}, {kEventClassKeyboard, kEventRawKeyUp}},
                         [&](EventHandlerCallRef, EventRef e) {
                             raw.push_back(GetEventKind(e));
                             return eventNotHandledErr;
                         });
    // For a held key the toolkit sends pairs of release and press, with the last argument marking
    // them as repeats. The marked release must be dropped and the marked press become a raw
    // repeat.
    SendKey(window, QEvent::KeyRelease, Qt::Key_Q, Qt::NoModifier, "q", true);
    SendKey(window, QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, "q", true);
    // Not marked as a repeat, so this one is the real release and arrives as key-up.
    SendKey(window, QEvent::KeyRelease, Qt::Key_Q, Qt::NoModifier, "q");
    EXPECT_EQ(raw, (std::vector<UInt32>{kEventRawKeyRepeat, kEventRawKeyUp}));
    // The text was cleared before, so this q comes from the repeat.
    EXPECT_EQ(text, u"q");
}

TEST_F(KeyInputTest, ModifierKeysAloneSendModifiersChanged) {
    std::vector<UInt32> modifiers;
    // Sits on the application target, which the event reaches because nothing below takes it.
    StHandler handler(GetApplicationEventTarget(), {{kEventClassKeyboard, kEventRawKeyModifiersChanged}},
                      [&](EventHandlerCallRef, EventRef e) {
                          modifiers.push_back(Parameter<UInt32>(e, kEventParamKeyModifiers, typeUInt32));
                          return noErr;
                      });
    // The toolkit gives the modifiers as they were before the key changed, so the key's own
    // modifier has to be added on a press and taken away on a release. Pressing Shift with none
    // held gives Shift, and Alt then gives Shift and Option.
    SendKey(window, QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
    SendKey(window, QEvent::KeyPress, Qt::Key_Alt, Qt::ShiftModifier);
    // Shift and Alt are still reported as held; taking Shift away leaves Option, and the last
    // release leaves 0.
    SendKey(window, QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier | Qt::AltModifier);
    SendKey(window, QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
    EXPECT_EQ(modifiers, (std::vector<UInt32>{shiftKey, shiftKey | optionKey, optionKey, 0}));
}

TEST(KeyTranslationTest, TheTableMapsCommandToCtrlAndControlToMeta) {
    // The same mapping is checked in three forms: a set of modifiers, the modifier that a key
    // stands for, and the key's code. They have to agree, or a press of Ctrl would report one
    // modifier and a letter typed with it another.
    EXPECT_EQ(MacModifiersFromQt(Qt::ControlModifier), UInt32(cmdKey));
    EXPECT_EQ(MacModifiersFromQt(Qt::MetaModifier), UInt32(controlKey));
    EXPECT_EQ(MacModifierOfQtKey(Qt::Key_Control), UInt32(cmdKey));
    EXPECT_EQ(MacModifierOfQtKey(Qt::Key_Meta), UInt32(controlKey));
    EXPECT_EQ(MacKeyCodeFromQtKey(Qt::Key_Control, false), kVK_Command);
    EXPECT_EQ(MacKeyCodeFromQtKey(Qt::Key_Meta, false), kVK_Control);
    // A key without a Mac counterpart gets the explicit no-key value and not code 0, which is the
    // letter A.
    EXPECT_EQ(MacKeyCodeFromQtKey(Qt::Key_unknown, false), kVK_None);
}

TEST(KeyTranslationTest, PCStrokesBecomeTheMacStrokesOfTheirMeanings) {
    // Pairs a PC stroke with the Mac stroke that does the same. Command here is the PC's Ctrl, as
    // the modifiers are already translated. Shift is carried over, since it just extends the
    // selection, while any other modifier next to Ctrl leaves the stroke as it is.
    const struct {
        KeyStroke pc;
        KeyStroke mac;
    } cases[] = {
        {{kVK_LeftArrow, cmdKey}, {kVK_LeftArrow, optionKey}},                         // word left
        {{kVK_RightArrow, cmdKey | shiftKey}, {kVK_RightArrow, optionKey | shiftKey}},  // select a word right
        {{kVK_Delete, cmdKey}, {kVK_Delete, optionKey}},                               // delete a word back
        {{kVK_ForwardDelete, cmdKey}, {kVK_ForwardDelete, optionKey}},                 // and forward
        {{kVK_Home, cmdKey}, {kVK_UpArrow, cmdKey}},                                   // the text's start
        {{kVK_End, cmdKey | shiftKey}, {kVK_DownArrow, cmdKey | shiftKey}},            // select to its end
        // Strokes that mean the same on both keep what they are.
        {{kVK_Home, 0}, {kVK_Home, 0}},
        {{kVK_End, shiftKey}, {kVK_End, shiftKey}},
        {{kVK_LeftArrow, optionKey}, {kVK_LeftArrow, optionKey}},
        {{kVK_LeftArrow, controlKey}, {kVK_LeftArrow, controlKey}},
        {{kVK_LeftArrow, cmdKey | optionKey}, {kVK_LeftArrow, cmdKey | optionKey}},
        {{kVK_UpArrow, cmdKey}, {kVK_UpArrow, cmdKey}},
        {{kVK_ANSI_A, cmdKey}, {kVK_ANSI_A, cmdKey}},
    };
    for (const auto& c : cases) {
        const KeyStroke meant = MacStrokeOfPCStroke(c.pc);
        // Prints the PC stroke, so a failure tells which row it came from.
        EXPECT_EQ(meant.keyCode, c.mac.keyCode) << c.pc.keyCode << "/" << c.pc.modifiers;
        EXPECT_EQ(meant.modifiers, c.mac.modifiers) << c.pc.keyCode << "/" << c.pc.modifiers;
    }
}

// With the PC keyboard's meanings on, a toolkit key arrives as the Mac
// stroke of its meaning, with that stroke's character; off, as it is.
TEST_F(KeyInputTest, WithThePCMeaningsCtrlArrowsArriveAsTheStrokesOfTheirMeanings) {
    struct Key {
        UInt32 keyCode, modifiers;
        char16_t character;
    };
    std::vector<Key> keys;
    StHandler handler(GetWindowEventTarget(window), {{kEventClassKeyboard, kEventRawKeyDown}},
                      [&](EventHandlerCallRef, EventRef e) {
                          // Room for one unit is enough, as the strokes sent here carry one
                          // character each.
                          char16_t character = 0;
                          GetEventParameter(e, kEventParamKeyUnicodes, typeUnicodeText, nullptr, sizeof character,
                                            nullptr, &character);
                          keys.push_back({Parameter<UInt32>(e, kEventParamKeyCode, typeUInt32),
                                          Parameter<UInt32>(e, kEventParamKeyModifiers, typeUInt32), character});
                          return noErr;
                      });
    // Turns the setting on for a scope. It belongs to the whole process, so the destructor puts it
    // back off however the block is left; otherwise later key tests would see translated strokes.
    struct StMeanings {
        StMeanings() { SetPCKeyboardMeanings(true); }
        ~StMeanings() { SetPCKeyboardMeanings(false); }
    };
    {
        StMeanings on;
        EXPECT_TRUE(PCKeyboardMeaningsOn());
        // Ctrl with an arrow moves by word on a PC, which is Option with the arrow on a Mac.
        SendKey(window, QEvent::KeyPress, Qt::Key_Right, Qt::ControlModifier);
        // Ctrl-Home goes to the start of the text, on a Mac Command with the up arrow; Shift stays
        // to select.
        SendKey(window, QEvent::KeyPress, Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
        SendKey(window, QEvent::KeyPress, Qt::Key_Backspace, Qt::ControlModifier, "\b");
        // Without Ctrl there is nothing to translate, so Home must come through unchanged.
        SendKey(window, QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
    }
    EXPECT_FALSE(PCKeyboardMeaningsOn());
    // The same stroke as the first, now with the setting off: it must arrive as Command with the
    // arrow.
    SendKey(window, QEvent::KeyPress, Qt::Key_Right, Qt::ControlModifier);
    ASSERT_EQ(keys.size(), 5u);
    EXPECT_EQ(keys[0].keyCode, UInt32(kVK_RightArrow));
    EXPECT_EQ(keys[0].modifiers, UInt32(optionKey));
    EXPECT_EQ(keys[0].character, 0x1D);
    EXPECT_EQ(keys[1].keyCode, UInt32(kVK_UpArrow));
    EXPECT_EQ(keys[1].modifiers, UInt32(cmdKey | shiftKey));
    // This is the up arrow's character, not Home's, so the character has to be made from the
    // translated stroke.
    EXPECT_EQ(keys[1].character, 0x1E);
    EXPECT_EQ(keys[2].keyCode, UInt32(kVK_Delete));
    EXPECT_EQ(keys[2].modifiers, UInt32(optionKey));
    // The toolkit's Backspace is the Mac key named Delete; its character stays the same with
    // Option.
    EXPECT_EQ(keys[2].character, 0x08);
    EXPECT_EQ(keys[3].keyCode, UInt32(kVK_Home));  // its meaning is the text view's mode (HomeAndEndKeys)
    EXPECT_EQ(keys[3].modifiers, 0u);
    EXPECT_EQ(keys[4].keyCode, UInt32(kVK_RightArrow));
    EXPECT_EQ(keys[4].modifiers, UInt32(cmdKey));
}

TEST_F(MouseInputTest, ATrackingLoopReadsTheReleaseFromTheQueueWhileTheLoopRuns) {
    // Gathers what the press handler and the timer find out. It is one struct because the timer
    // callback is a plain function that gets a single pointer. The status starts at -1, so a
    // handler that never ran fails the noErr check.
    struct Tracking {
        WindowRef window = nullptr;
        OSStatus status = -1;
        std::string received;
        HIPoint where{};
        int timersFired = 0;
    } tracking;
    tracking.window = window;
    EventLoopTimerRef timer = nullptr;
    // Stands for a control that tracks the mouse: it does not return from the press until it has
    // read the release itself.
    StHandler onDown(GetControlEventTarget(window.content()), {{kEventClassMouse, kEventMouseDown}},
                     [&](EventHandlerCallRef, EventRef) {
                         // The release comes from the toolkit while this handler waits for it.
                         InstallEventLoopTimer(
                             GetMainEventLoop(), 0.02, 0,
                             [](EventLoopTimerRef, void* data) {
                                 auto* t = static_cast<Tracking*>(data);
                                 ++t->timersFired;
                                 // Runs inside the wait below, so the toolkit delivers the release
                                 // while the press is still being handled. It has to go into the
                                 // event queue, where the waiting call can find it.
                                 SendMouse(t->window, QEvent::MouseButtonRelease, QPointF(70, 80), Qt::LeftButton,
                                           Qt::NoButton);
                             },
                             &tracking, &timer);
                         const EventTypeSpec up[] = {{kEventClassMouse, kEventMouseUp}};
                         EventRef event = nullptr;
                         // The wait runs the main loop, which is what lets the timer fire. Pulling
                         // the event hands over a reference, released below; five seconds keep a
                         // lost release from hanging the test.
                         tracking.status = ReceiveNextEvent(1, up, 5.0, true, &event);
                         // Stays null if the wait timed out, and the checks after the press then
                         // report the failure.
                         if (event) {
                             tracking.received = EventName(event);
                             tracking.where = Parameter<HIPoint>(event, kEventParamWindowMouseLocation, typeHIPoint);
                             ReleaseEvent(event);
                         }
                         return noErr;
                     });
    int upsDispatched = 0;
    // Would be called if the release were also dispatched in the usual way, besides being read by
    // the tracking loop.
    StHandler onUp(GetControlEventTarget(window.content()), {{kEventClassMouse, kEventMouseUp}},
                   [&](EventHandlerCallRef, EventRef) {
                       ++upsDispatched;
                       return noErr;
                   });
    // Returns after the whole tracking loop has finished, as the press is delivered directly and
    // its handler waits. The results can therefore be checked at once.
    SendMouse(window, QEvent::MouseButtonPress, QPointF(10, 10), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(tracking.status, noErr);
    EXPECT_EQ(tracking.timersFired, 1);
    EXPECT_EQ(tracking.received, "mous/2");
    EXPECT_EQ(tracking.where.x, 70);
    // 80 in the content plus 22 for the title bar.
    EXPECT_EQ(tracking.where.y, 102);
    EXPECT_EQ(upsDispatched, 0);  // the loop took it
    RemoveEventLoopTimer(timer);
}
