/*
 * Passes the choice between PC and Mac key meanings on to the key translation, and looks up the
 * document-switching keys in a small table that answers only while the PC meanings are on.
 */
#include "app/KeyboardMeanings.h"

#include "CoreServices/Events.h"
#include "HIToolbox/KeyTranslation.h"
#include "app/CMenuManager.h"
#include "foundation/CPrefManager.h"

namespace {

constexpr struct {
    KeyStroke key;
    UInt32 command;
} kPCCommandKeys[] = {
    {{kVK_Tab, cmdKey}, kCommandNextDocument},
    {{kVK_Tab, cmdKey | shiftKey}, kCommandPreviousDocument},
    {{kVK_PageDown, cmdKey}, kCommandNextDocument},
    {{kVK_PageUp, cmdKey}, kCommandPreviousDocument},
};

}  // namespace

void ApplyKeyboardMeaningsPreference() {
    CPrefManager* preferences = CPrefManager::Shared();
    SetPCKeyboardMeanings(preferences && !preferences->GetBoolean(CFSTR("UseMacKeyboardMeanings")));
}

UInt32 PCKeyboardCommandOfKey(UInt16 keyCode, UInt32 modifiers) {
    if (!PCKeyboardMeaningsOn())
        return 0;
    // Other bits, such as Caps Lock, are dropped so that they cannot spoil the match; Option and
    // Control stay in and prevent it.
    const KeyStroke pressed = {keyCode, modifiers & (cmdKey | shiftKey | optionKey | controlKey)};
    for (const auto& entry : kPCCommandKeys)
        if (entry.key == pressed)
            return entry.command;
    return 0;
}
