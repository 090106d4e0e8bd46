#pragma once
// The keyboard's meanings, as "UseMacKeyboardMeanings" chooses: off (the
// default), keys mean what a PC keyboard's keys mean, on, what a Mac's mean.
// The keys of the text are translated where key events are made
// (HIToolbox/KeyTranslation.h); the keys of commands are here: with the PC
// meanings, Ctrl-Tab and Ctrl-Page Down show the next document, Ctrl-Shift-Tab
// and Ctrl-Page Up the previous one, where no menu item has the key, and the
// close shortcuts trade places while a document is in front, so that Ctrl-W
// closes the document (CMenuManager::UpdateCloseShortcuts). Main thread.

#include "CoreFoundation/CFBase.h"

// Sets the key translation by the preference (Mac meanings without a store).
void ApplyKeyboardMeaningsPreference();

// The command that the key (Mac key code and modifier bits) stands for with
// the PC meanings on; 0 for other keys, and for every key with them off.
UInt32 PCKeyboardCommandOfKey(UInt16 keyCode, UInt32 modifiers);
