#pragma once
// The display settings the EditorConfig files give a document's location,
// put into a display-properties record for the text view (applied over the
// saved state, under the text's Emacs variables):
//
//   "indent_style"            'AuEx' = the value is "space"
//   "indent_size"             'TabW': its number, or for "tab" the number of
//                             "tab_width" (nothing without one)
//   "x-typographers-quotes"   the curly-quotes code 0xD2D3D4D5 (boolean)
//   "x-balance-while-typing"  'Bal '      "x-show-invisibles"  'ShIn'
//   "x-show-spaces"           'ShSp'      "x-show-tab-stops"   'TabS'
//   "x-soft-wrap-text"        'SfWr'      (booleans: "true"/"false", any case)
//   "x-font-name"             'ptxf' (text)   "x-font-size" 'ptps' (number)
//   "x-soft-wrap-mode"        'WrMd': "CharacterWidth" 'WrCh', "PageGuide"
//                             'WrPh', "WindowWidth" 'WrWn' (any case)
//   "x-soft-wrap-limit"       'ChWd' (number)
//
// A key without a value, or with a value that is not of its kind, puts nothing.

#include "CoreFoundation/CFURL.h"

class CAERecord;

// Puts the settings of the file's location into the record (all lookups in
// one parse); nothing for a null URL or record.
void CollectEditorConfigDisplaySettings(CFURLRef file, CAERecord* record);
