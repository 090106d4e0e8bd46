// The keys of commands with the PC keyboard's meanings: Ctrl-Tab and Ctrl-Page
// keys walk the documents; every other key, and every key with the Mac
// meanings, stands for no command here.

#include "CoreServices/Events.h"
#include "HIToolbox/KeyTranslation.h"
#include "app/CMenuManager.h"
#include "app/KeyboardMeanings.h"

#include <gtest/gtest.h>

namespace {

constexpr UInt32 kNextDocument = kCommandNextDocument, kPreviousDocument = kCommandPreviousDocument;

TEST(KeyboardMeanings, CtrlTabAndTheCtrlPageKeysWalkTheDocuments) {
    const struct {
        UInt16 keyCode;
        UInt32 modifiers;
        UInt32 command;
    } cases[] = {
        {kVK_Tab, cmdKey, kNextDocument},
        {kVK_Tab, cmdKey | shiftKey, kPreviousDocument},
        {kVK_PageDown, cmdKey, kNextDocument},
        {kVK_PageUp, cmdKey, kPreviousDocument},
        {kVK_Tab, cmdKey | alphaLock, kNextDocument},  // Caps Lock is no modifier of a key
        {kVK_Tab, 0, 0},
        {kVK_Tab, controlKey, 0},
        {kVK_Tab, cmdKey | optionKey, 0},
        {kVK_PageDown, 0, 0},
        {kVK_PageDown, cmdKey | shiftKey, 0},
        {kVK_ANSI_A, cmdKey, 0},
    };
    SetPCKeyboardMeanings(true);
    for (const auto& c : cases)
        EXPECT_EQ(PCKeyboardCommandOfKey(c.keyCode, c.modifiers), c.command) << c.keyCode << "/" << c.modifiers;
    SetPCKeyboardMeanings(false);
    for (const auto& c : cases)
        EXPECT_EQ(PCKeyboardCommandOfKey(c.keyCode, c.modifiers), 0u) << c.keyCode << "/" << c.modifiers;
}

}  // namespace
