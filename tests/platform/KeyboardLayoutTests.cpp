// Keyboard layouts: toolkit keys at their positions become Mac key codes, and
// UCKeyTranslate types what the session's XKB layout types at a Mac key code.

#include "HIToolboxTestSupport.h"

#include "CoreServices/Events.h"
#include "HIToolbox/KeyTranslation.h"
#include "HIToolbox/KeyboardLayouts.h"

#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace hitest;

namespace {

// The session's layout for the life of the guard.
class StLayout {
public:
    // The final 1 makes setenv replace a value that is already set, so the guard wins over the
    // environment the tests were started in.
    explicit StLayout(const char* layout) { setenv("XKB_DEFAULT_LAYOUT", layout, 1); }
    // Unsets the variable instead of putting an older value back. Keep one guard alive at a time:
    // an inner guard would leave the outer one without its layout.
    ~StLayout() { unsetenv("XKB_DEFAULT_LAYOUT"); }
};

// Asks for the current source on each call, so the result follows whichever StLayout is alive. The
// returned pointer is borrowed from the source's data; the caller frees nothing. Null means there
// is no source for the layout, or the source has no layout data.
const UCKeyboardLayout* CurrentLayout() {
    TISInputSourceRef source = TISCopyCurrentKeyboardLayoutInputSource();
    if (!source)
        return nullptr;
    // A Get call hands out a borrowed reference, so only the source from the Copy call is released
    // below.
    auto data = CFDataRef(TISGetInputSourceProperty(source, kTISPropertyUnicodeKeyLayoutData));
    CFRelease(source);  // sources live for the process
    return data ? reinterpret_cast<const UCKeyboardLayout*>(CFDataGetBytePtr(data)) : nullptr;
}

// Runs one key through UCKeyTranslate and returns the UTF-16 units it produced. Without a
// deadKeyState the call starts from a fresh zero state that is thrown away, so only tests that
// pass their own state can follow an accent from one key to the next.
std::u16string Typed(UInt16 keyCode, UInt32 modifiers, UInt16 action = kUCKeyActionDisplay,
                     UInt32* deadKeyState = nullptr, OptionBits options = 0) {
    UInt32 ownState = 0;
    UniChar buffer[16];
    UniCharCount length = 99;
    // UCKeyTranslate wants the Carbon modifier bits shifted down by 8: shiftKey is 0x0200, which
    // arrives here as 0x02.
    const OSStatus status = UCKeyTranslate(CurrentLayout(), keyCode, action, (modifiers >> 8) & 0xFF, LMGetKbdType(),
                                           options, deadKeyState ? deadKeyState : &ownState, 16, &length, buffer);
    // EXPECT and not ASSERT, because gtest's fatal checks can only be used in functions that
    // return void.
    EXPECT_EQ(status, noErr);
    return std::u16string(reinterpret_cast<const char16_t*>(buffer), length);
}

}  // namespace

// Each row is translated under its own layout with the display action. The us, fr and de rows
// together show that the key code names a position: the A position types "a" under us but "q"
// under fr.
TEST(KeyboardLayoutTest, KeysTypeWhatTheLayoutPutsAtTheirPosition) {
    struct Case {
        const char* layout;
        UInt16 keyCode;
        UInt32 modifiers;
        // An empty string means the key translates without error but types nothing, as F18 and
        // Shift do.
        std::u16string typed;
    } cases[] = {
        {"us", kVK_ANSI_A, 0, u"a"},
        {"us", kVK_ANSI_A, shiftKey, u"A"},
        {"us", kVK_ANSI_A, alphaLock, u"A"},
        {"us", kVK_ANSI_A, controlKey, u"\x01"},
        {"us", kVK_ANSI_A, cmdKey, u"a"},
        {"us", kVK_ANSI_A, cmdKey | shiftKey, u"A"},
        {"us", kVK_ANSI_1, shiftKey, u"!"},
        {"us", 0x53, 0, u"1"},  // the keypad types digits
        {"fr", kVK_ANSI_A, 0, u"q"},
        {"fr", kVK_ANSI_1, 0, u"&"},
        {"fr", kVK_ANSI_1, shiftKey, u"1"},
        {"de", 0x10, 0, u"z"},  // the US Y key
        {"de", 0x0C, optionKey, u"@"},  // Option is the third level (AltGr)
        {"us", kVK_Return, 0, u"\r"},
        {"us", kVK_LeftArrow, 0, u"\x1c"},
        {"us", 0x60, 0, u"\x10"},  // F5
        {"us", kVK_F18, 0, u""},
        {"us", kVK_Shift, shiftKey, u""},
    };
    for (const Case& c : cases) {
        // Built inside the loop so that one row's layout is gone before the next row sets its own.
        StLayout layout(c.layout);
        // Ends the test before Typed would pass a null layout on to UCKeyTranslate.
        ASSERT_NE(CurrentLayout(), nullptr) << c.layout;
        EXPECT_EQ(Typed(c.keyCode, c.modifiers), c.typed) << c.layout << " key " << c.keyCode;
    }
}

// Follows an accent through several key-down calls that share one state variable: the accent key
// fills the state, and the next key uses it up.
TEST(KeyboardLayoutTest, ADeadKeyWaitsForTheNextKeyAndCombinesWithIt) {
    StLayout layout("de");
    const UInt16 circumflex = 0x32;  // the key left of 1
    UInt32 state = 0;
    // The accent alone types nothing; the nonzero state is the only trace that it was pressed.
    EXPECT_EQ(Typed(circumflex, 0, kUCKeyActionDown, &state), u"");
    EXPECT_NE(state, 0u);
    EXPECT_EQ(Typed(0x0E, 0, kUCKeyActionDown, &state), u"\u00EA");  // e
    EXPECT_EQ(state, 0u);

    // Arms the accent again, since the previous key cleared the state. The output was already
    // checked above.
    Typed(circumflex, 0, kUCKeyActionDown, &state);
    // When no combined character exists, both come out in order, so one key press can yield two
    // units.
    EXPECT_EQ(Typed(0x07, 0, kUCKeyActionDown, &state), u"^x");  // no x with a circumflex
    Typed(circumflex, 0, kUCKeyActionDown, &state);
    // Space turns the waiting accent into a plain one and adds no blank of its own: the result is
    // one unit, not two.
    EXPECT_EQ(Typed(kVK_Space, 0, kUCKeyActionDown, &state), u"^");

    // Display and no-dead-keys translation show the accent and keep no state.
    state = 0;
    EXPECT_EQ(Typed(circumflex, 0, kUCKeyActionDisplay, &state), u"^");
    EXPECT_EQ(Typed(circumflex, 0, kUCKeyActionDown, &state, kUCKeyTranslateNoDeadKeysMask), u"^");
    EXPECT_EQ(state, 0u);
}

TEST(KeyboardLayoutTest, TranslationReportsBadArgumentsAndShortBuffers) {
    StLayout layout("us");
    UInt32 state = 0;
    UniChar buffer[4];
    UniCharCount length = 7;
    // A missing layout is an argument error, while data that is present but not a layout gets its
    // own code in the next check.
    EXPECT_EQ(UCKeyTranslate(nullptr, 0, kUCKeyActionDown, 0, 0, 0, &state, 4, &length, buffer), paramErr);
    const UInt32 bogus[4] = {};
    EXPECT_EQ(UCKeyTranslate(reinterpret_cast<const UCKeyboardLayout*>(bogus), 0, kUCKeyActionDown, 0, 0, 0, &state, 4,
                             &length, buffer),
              kUCKeyLayoutBadErr);
    // Key code 0 types "a" under us, so one unit is needed and a capacity of 0 cannot hold it.
    EXPECT_EQ(UCKeyTranslate(CurrentLayout(), 0, kUCKeyActionDown, 0, 0, 0, &state, 0, &length, buffer),
              kUCOutputBufferTooSmall);
    // Releasing a key succeeds but types nothing, and length must read 0 whatever the calls before
    // left in it.
    EXPECT_EQ(UCKeyTranslate(CurrentLayout(), 0, kUCKeyActionUp, 0, 0, 0, &state, 4, &length, buffer), noErr);
    EXPECT_EQ(length, 0u);
}

TEST(KeyboardLayoutTest, EachLayoutIsOneInputSourceNamedByItsRules) {
    TISInputSourceRef us, usAgain, fr;
    {
        StLayout layout("us");
        // These references are used after the guard has ended, so a source has to outlast the
        // layout setting it was made from.
        us = TISCopyCurrentKeyboardLayoutInputSource();
        usAgain = TISCopyCurrentKeyboardLayoutInputSource();
    }
    {
        StLayout layout("fr");
        fr = TISCopyCurrentKeyboardLayoutInputSource();
    }
    ASSERT_TRUE(us && fr);
    EXPECT_EQ(us, usAgain);
    EXPECT_NE(us, fr);
    // The ID lists the XKB names in the order rules, model, layout, variant, options. Only the
    // layout was chosen, so the last two fields are empty and the text ends in two slashes.
    EXPECT_TRUE(CFEqual(TISGetInputSourceProperty(fr, kTISPropertyInputSourceID), CFSTR("xkb:evdev/pc105/fr//")));
    EXPECT_EQ(TISGetInputSourceProperty(fr, CFSTR("NoSuchProperty")), nullptr);
    {
        // An unknown layout gives no source at all instead of falling back to another one, so
        // there is nothing to release.
        StLayout layout("no-such-layout-here");
        EXPECT_EQ(TISCopyCurrentKeyboardLayoutInputSource(), nullptr);
    }
    // us and usAgain are the same object, but each Copy call gave a reference of its own and each
    // needs its release.
    CFRelease(us);
    CFRelease(usAgain);
    CFRelease(fr);
}

TEST(KeyboardLayoutTest, ToolkitKeysWithAScanCodeGetTheKeyCodeOfTheirPosition) {
    StWindow window(Bounds(100, 100, 200, 300));
    ShowWindow(window);
    std::vector<UInt32> codes;
    // Records the key code of each raw key-down that reaches the window. Returning noErr marks the
    // event as handled.
    StHandler handler(GetWindowEventTarget(window), {{kEventClassKeyboard, kEventRawKeyDown}},
                      [&](EventHandlerCallRef, EventRef e) {
                          codes.push_back(Parameter<UInt32>(e, kEventParamKeyCode, typeUInt32));
                          return noErr;
                      });
    struct Case {
        int key;
        quint32 scanCode;  // XKB key code: evdev + 8
        QString text;
        UInt32 keyCode;
    } cases[] = {
        {Qt::Key_Q, 30 + 8, "q", kVK_ANSI_A},  // French: q at the A position
        {Qt::Key_Y, 44 + 8, "y", kVK_ANSI_Z},  // German: y at the Z position
        {Qt::Key_F20, 190 + 8, "", kVK_F20},
        {Qt::Key_Q, 0, "q", 0x0C},  // no scan code: the key as labelled
    };
    for (const Case& c : cases) {
        codes.clear();
        // The scan code is the only native value filled in; the native virtual key and modifiers
        // are 0, so the key code has to come from the scan code or the Qt key.
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier, c.scanCode, 0, 0, c.text);
        // sendEvent delivers before it returns, so codes can be checked at once without running an
        // event loop.
        QApplication::sendEvent(window.widget(), &press);
        ASSERT_EQ(codes.size(), 1u) << c.key;
        EXPECT_EQ(codes[0], c.keyCode) << c.key;
    }
    // XKB codes start 8 above evdev, so 3 lies below the first evdev key; 508 is evdev 500, which
    // has no Mac key.
    EXPECT_EQ(MacKeyCodeFromXkbKeycode(3), kVK_None);
    EXPECT_EQ(MacKeyCodeFromXkbKeycode(8 + 500), kVK_None);
}

namespace {

// An X server of its own on a display it picks, ended with the test.
class StXServer {
public:
    // With -displayfd 1 the server picks a free display and writes its number to standard output
    // once it is ready. If it does not start or stays silent, display remains empty.
    StXServer() {
        server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                              QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!server.waitForStarted(3000))
            return;
        QByteArray number;
        // The number may arrive in pieces, so reading goes on until the newline. A wait that fails
        // or passes five seconds ends the loop too.
        while (!number.contains('\n') && server.waitForReadyRead(5000))
            number += server.readAllStandardOutput();
        if (number.trimmed().size() > 0)
            display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    }
    ~StXServer() {
        server.terminate();  // lets the server remove its socket and lock
        if (!server.waitForFinished(3000)) {
            server.kill();
            server.waitForFinished(3000);
        }
    }
    QProcess server;
    // Check this before use: an empty string means no server is ready. An output of "5" and a
    // newline becomes ":5".
    QString display;
};

}  // namespace

TEST(KeyboardLayoutTest, OnX11TheLayoutIsTheServers) {
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        GTEST_SKIP() << "no Xvfb";
    StXServer x;  // a new server has the US layout
    ASSERT_FALSE(x.display.isEmpty());
    // The environment says fr while the server has us, so the A position tells which one was used:
    // "a" from the server, "q" from the rule names.
    StLayout rules("fr");
    const QByteArray display = x.display.toUtf8();
    TISUseKeyboardOfX11Display(display.constData());
    EXPECT_EQ(Typed(kVK_ANSI_A, 0), u"a");  // the server's keymap, not the rule names
    TISInputSourceRef server = TISCopyCurrentKeyboardLayoutInputSource();
    ASSERT_NE(server, nullptr);
    EXPECT_TRUE(CFStringHasPrefix(CFStringRef(TISGetInputSourceProperty(server, kTISPropertyInputSourceID)),
                                  CFSTR("x11:")));
    CFRelease(server);

    TISUseKeyboardOfX11Display(":999");  // no such server: the rule names
    EXPECT_EQ(Typed(kVK_ANSI_A, 0), u"q");
    TISUseKeyboardOfX11Display(nullptr);
}
