#pragma once
// ScriptOutput: where the captured output of a script goes. Every run
// carries an output-settings dictionary, read from the preferences of the
// same keys (MakeScriptOutputSettings) or returned by the run options
// dialog; the writer the editing layer installs puts the text into the
// window or log the settings choose. Without a writer nothing is shown and
// WriteScriptOutput answers unimpErr.
//
// Main thread only.

#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"

#include <functional>

// The keys of the settings, and the preferences of the same names.
extern const CFStringRef kRunScriptLastScriptFileKey;   // CFURL, the script's file
extern const CFStringRef kScriptOutputWindowTypeKey;    // one of the three names below
extern const CFStringRef kScriptOutputClearBeforeWritingKey;  // CFBoolean
extern const CFStringRef kScriptOutputSaveAfterWritingKey;    // CFBoolean
// The window types: one log for every script, a new untitled window each
// time, one log per script.
extern const CFStringRef kScriptOutputSharedLogWindow;  // "UnixScriptOutputWindow"
extern const CFStringRef kScriptOutputUntitledWindow;   // "UntitledWindow"
extern const CFStringRef kScriptOutputPerFileLogWindow; // "PerFileLogWindow"

// Whether the settings have the switch on (false for null settings or another value).
bool ScriptOutputSettingIsOn(CFDictionaryRef settings, CFStringRef key);
// The settings from the preferences (+1): the script's URL when given, the
// window type when the preference is set, the two switches always.
CFDictionaryRef MakeScriptOutputSettings(CFURLRef script);
// Keeps the dialog's choices (window type, the two switches) as the preferences.
void StoreScriptOutputSettings(CFDictionaryRef settings);

// The script's name is null for output that belongs to no script (a
// filter's error output).
using ScriptOutputWriter =
    std::function<OSStatus(CFStringRef text, CFURLRef script, CFStringRef name, CFDictionaryRef settings)>;
void SetScriptOutputWriter(ScriptOutputWriter writer);
OSStatus WriteScriptOutput(CFStringRef text, CFURLRef script, CFStringRef name, CFDictionaryRef settings);
