// The character of a key event, from the keyboard layout at the event's key
// code, on raw key events as the toolkit's key translation makes them.

#include "AppKit/NSEvent.h"
#include "CoreServices/Events.h"
#include "HIToolbox/KeyTranslation.h"
#include "foundation/KeyEventCharCode.h"
#include "foundation/NSEvent-ZendrelKeystrokeAdditions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class StLayout {
public:
    explicit StLayout(const char* layout) { setenv("XKB_DEFAULT_LAYOUT", layout, 1); }
    ~StLayout() { unsetenv("XKB_DEFAULT_LAYOUT"); }
};

// A raw key-down event with the parameters the toolkit's translation sets.
class StKeyEvent {
public:
    StKeyEvent(UInt16 keyCode, UInt32 modifiers, std::u16string characters) {
        CreateEvent(nullptr, kEventClassKeyboard, kEventRawKeyDown, 0, kEventAttributeUserEvent, &fEvent);
        const UInt32 code = keyCode;
        SetEventParameter(fEvent, kEventParamKeyCode, typeUInt32, sizeof code, &code);
        SetEventParameter(fEvent, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
        SetEventParameter(fEvent, kEventParamKeyUnicodes, typeUnicodeText, characters.size() * 2, characters.data());
    }
    ~StKeyEvent() { ReleaseEvent(fEvent); }
    operator EventRef() const { return fEvent; }

private:
    EventRef fEvent = nullptr;
};

struct Answer {
    bool fromLayout;
    UniChar c;
};

Answer CharCode(UInt16 keyCode, UInt32 modifiers, std::u16string characters, UInt32 options) {
    StKeyEvent event(keyCode, modifiers, std::move(characters));
    UniChar c = 0xFFFF;
    const bool fromLayout = GetKeyEventCharCode(event, options, &c);
    return {fromLayout, c};
}

}  // namespace

TEST(KeyEventCharCodeTest, TheLayoutGivesTheCharacterOfTheKeyUnderTheOptions) {
    struct Case {
        const char* layout;
        UInt16 keyCode;
        UInt32 modifiers;
        std::u16string characters;
        UInt32 options;
        bool fromLayout;
        UniChar expected;
    } cases[] = {
        {"us", kVK_ANSI_A, 0, u"a", 0, true, u'a'},
        {"us", kVK_ANSI_A, shiftKey, u"A", 0, true, u'A'},
        {"us", kVK_ANSI_A, cmdKey | shiftKey, u"A", kKeyCharAsIfCommandOnly, true, u'a'},
        {"us", kVK_ANSI_A, 0, u"a", kKeyCharUppercaseLetters, true, u'A'},
        {"us", kVK_ANSI_A, controlKey, u"\x01", 0, true, 0x01},
        {"us", kVK_ANSI_A, controlKey, u"\x01", kKeyCharIgnoreControl, true, u'a'},
        {"us", kVK_ANSI_1, shiftKey, u"!", 0, true, u'!'},
        {"us", kVK_F18, 0, u"\x10", 0, true, kFunctionKeyCharCode},  // the layout types nothing for F18
        {"us", 0x60, 0, u"\x10", 0, true, kFunctionKeyCharCode},     // F5 types 0x10 itself
        // Shift-A where the layout puts another letter at key code 0: the event's own character.
        {"fr", kVK_ANSI_A, shiftKey, u"A", 0, false, u'A'},
        {"fr", kVK_ANSI_A, shiftKey, u"Q", 0, true, u'Q'},
        {"fr", kVK_ANSI_A, 0, u"a", 0, true, u'q'},  // no modifier: no check
        // Control-A must carry the character 1.
        {"us", kVK_ANSI_A, controlKey, u"a", 0, false, u'a'},
        // A key the layout has nothing for: the event's character, as Mac OS Roman with 0x08.
        {"us", kVK_Shift, 0, u"\u00E9", kKeyCharMacRoman, false, 0x8E},
        {"us", kVK_Shift, 0, u"e", kKeyCharUppercaseLetters, false, u'E'},
    };
    for (const Case& c : cases) {
        StLayout layout(c.layout);
        const Answer answer = CharCode(c.keyCode, c.modifiers, c.characters, c.options);
        EXPECT_EQ(answer.fromLayout, c.fromLayout) << c.layout << " key " << c.keyCode << " options " << c.options;
        EXPECT_EQ(answer.c, c.expected) << c.layout << " key " << c.keyCode << " options " << c.options;
    }
}

TEST(KeyEventCharCodeTest, TheCocoaPathIgnoresEveryModifierAndNamesFunctionKeys) {
    StLayout layout("us");
    struct Case {
        UInt16 keyCode;
        UInt32 modifiers;
        UInt32 options;
        bool fromLayout;
        UniChar expected;
    } cases[] = {
        {kVK_ANSI_A, shiftKey | optionKey, kKeyCharUseCocoaEvent, true, u'a'},
        {kVK_ANSI_A, shiftKey, kKeyCharUseCocoaEvent | kKeyCharUppercaseLetters, true, u'A'},
        {kVK_ANSI_1, shiftKey, kKeyCharUseCocoaEvent, true, u'1'},
        {kVK_F1, 0, kKeyCharUseCocoaEvent, true, kFunctionKeyCharCode},
        {kVK_F18, 0, kKeyCharUseCocoaEvent, false, 0xFFFF},  // types nothing: not one character
    };
    for (const Case& c : cases) {
        const Answer carbon = CharCode(c.keyCode, c.modifiers, u"x", c.options);
        EXPECT_EQ(carbon.fromLayout, c.fromLayout) << c.keyCode;
        EXPECT_EQ(carbon.c, c.expected) << c.keyCode;
        NSEvent* cocoa = NSEvent::keyEvent(NSEventTypeKeyDown, c.keyCode, NSSTR("x"), c.modifiers);
        UniChar c2 = 0xFFFF;
        EXPECT_EQ(GetNSEventCharCode(cocoa, c.options, &c2), c.fromLayout) << c.keyCode;
        EXPECT_EQ(c2, c.expected) << c.keyCode;
    }
}

TEST(KeyEventCharCodeTest, AnEventWithoutKeyParametersIsNotTranslated) {
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassKeyboard, kEventRawKeyDown, 0, kEventAttributeUserEvent, &event);
    UniChar c = 0x1234;
    EXPECT_FALSE(GetKeyEventCharCode(event, 0, &c));
    EXPECT_EQ(c, 0x1234);
    ReleaseEvent(event);
}

TEST(KeyEventCharCodeTest, CharactersIgnoringModifiersIncludingShiftAreTheBareKeys) {
    StLayout layout("de");
    using NSEventZendrelKeystrokeAdditions::charactersIgnoringModifiersIncludingShift;
    EXPECT_TRUE(CFEqual(charactersIgnoringModifiersIncludingShift(
                            NSEvent::keyEvent(NSEventTypeKeyDown, 0x10, NSSTR("Z"), shiftKey | optionKey)),
                        CFSTR("z")));
    EXPECT_TRUE(CFEqual(charactersIgnoringModifiersIncludingShift(
                            NSEvent::keyEvent(NSEventTypeKeyDown, kVK_ANSI_1, NSSTR("!"), shiftKey)),
                        CFSTR("1")));
    EXPECT_TRUE(CFEqual(charactersIgnoringModifiersIncludingShift(
                            NSEvent::keyEvent(NSEventTypeKeyDown, kVK_Shift, NSSTR(""), shiftKey)),
                        CFSTR("")));
}

TEST(KeyEventCharCodeTest, TheLayoutDataIsTheCurrentLayoutsAndChangesWithIt) {
    const UCKeyboardLayout* uchr = nullptr;
    TISInputSourceRef us = nullptr, fr = nullptr;
    const void* kchr = &uchr;
    {
        StLayout layout("us");
        EXPECT_TRUE(GetCurrentKeyboardLayoutData(&uchr, &us, &kchr));
        EXPECT_NE(uchr, nullptr);
        EXPECT_EQ(kchr, nullptr);
    }
    {
        StLayout layout("fr");
        EXPECT_TRUE(GetCurrentKeyboardLayoutData(nullptr, &fr, nullptr));
    }
    EXPECT_NE(us, fr);
    StLayout broken("no-such-layout-here");
    EXPECT_FALSE(GetCurrentKeyboardLayoutData(&uchr, nullptr, nullptr));
    EXPECT_EQ(uchr, nullptr);
}

TEST(KeyEventCharCodeTest, MacRomanConversionsGoBothWays) {
    struct Case {
        UniChar unit;
        UInt8 byte;
    } cases[] = {{u'a', 'a'}, {0x00E9, 0x8E}, {0x20AC, 0xDB}, {0x2019, 0xD5}};
    for (const Case& c : cases) {
        EXPECT_EQ(UniCharToMacRoman(c.unit), c.byte) << int(c.unit);
        EXPECT_EQ(MacRomanToUniChar(c.byte), c.unit) << int(c.unit);
    }
    EXPECT_EQ(UniCharToMacRoman(0x4E00), 0);
}
