#pragma once
// Colour schemes: dictionaries of colour texts by run kind (and by the text
// view's other colour keys), kept in files with the extension "xqColorScheme".
// Older schemes used other keys ("Color:Comment", "CommentsColor", ...) and
// rgb() texts; they are converted when read.

#include "CoreFoundation/CFDictionary.h"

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
