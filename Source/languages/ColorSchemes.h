#pragma once
// Colour schemes: dictionaries of colour texts by run kind (and by the text
// view's other colour keys), kept in files with the extension "xqColorScheme".
// Older schemes used other keys ("Color:Comment", "CommentsColor", ...) and
// rgb() texts; they are converted when read.

#include "CoreFoundation/CFDictionary.h"
#include "AppKit/NSMenu.h"

// The scheme with old keys converted (autoreleased), or nil for no scheme.
// Two-part keys ("Color:Comment") go through the fixed table of old keys,
// then through the resource "PreferenceKeysMap_v1.plist"; rgb() texts under
// them become hsla() texts. Keys of three ":"-separated parts, keys that begin
// with "UseCustomHighlightColor" and per-language keys (holding "Color_") are
// dropped; single-word old keys are renamed; other keys stay. *changed (when
// given) tells whether any key was converted or dropped.
NSDictionary* MigrateColorSchemeKeys(const NSDictionary* scheme, bool* changed);

// The same conversion, by the name the preference store uses for it.
inline NSDictionary* ConvertColorSchemeDictionary(const NSDictionary* oldScheme, bool* changed) {
    return MigrateColorSchemeKeys(oldScheme, changed);
}

// --- Scheme files -------------------------------------------------------------
// A scheme reference is {"name": file name without extension, "path": full
// path}. The user's schemes live in the support folder "Color Schemes", the
// factory ones in the application's resource folder "Color Schemes".

// The references of the "xqColorScheme" files directly in the folder (hidden
// files skipped), sorted by name in Finder order; empty for a missing folder.
NSArray* ListColorSchemesInFolder(NSURL* folder);
NSArray* LoadColorSchemesFromSupportFolder();
NSArray* ListBuiltInColorSchemes();
// Appends an item a reference, titled with its "name", the reference its
// represented object; with an action each item is enabled and sends it to
// the menu's delegate. A separator goes first when the menu had items.
void AddColorSchemesToMenu(NSArray* references, NSMenu* menu, NSControlAction action);

// The scheme a reference names (an "xqcolors" name stands for the same name
// with "xqColorScheme"): the user's file of that name when there is one
// (even a broken one: nil), else the factory one; migrated, completed when
// asked. With writeBack, a user's file that changed is rewritten. nil for no
// reference, path or file. The folders default to the two above.
NSDictionary* LoadColorScheme(NSDictionary* reference, bool complete, bool writeBack);
NSDictionary* LoadColorSchemeFromFolders(NSDictionary* reference, bool complete, bool writeBack, NSURL* userFolder,
                                         NSURL* builtInFolder);

// The scheme with every colour it lacks taken from the factory dark scheme
// (a background of relative luminance below 0.65) or light one, for the run
// kinds of those schemes and of extraRunKinds (the loaded languages'), and a
// difference colour derived from its background (light) or foreground
// (dark). *changed tells whether anything was added.
NSDictionary* CompleteColorScheme(NSDictionary* scheme, bool* changed, NSArray* extraRunKinds = nullptr);

// The scheme as preference defaults: each key as its colour key.
NSDictionary* ColorSchemeDefaults(NSDictionary* scheme);
// The defaults of a language's own scheme (its "SelectedColorScheme_<name>"),
// keys with the language suffix; nil for none.
NSDictionary* LanguageSchemeDefaults(OSType language);
// Registers them; false (nothing registered) for a language without a scheme.
bool RegisterLanguageSchemeDefaults(OSType language);
// Removes the user's values of the language scheme's keys and registers ""
// for each, before another scheme is applied to the language.
void ClearLanguageSchemeSettings(OSType language);
// The global scheme ("SelectedColorScheme") as preference defaults, with
// "UseCustomHighlightColor" from its highlight colours; completed on the
// second pass of start-up. False when no scheme loads.
bool RegisterGlobalColorSchemeDefaults(bool completed);
