#pragma once
// Hex Dump File (the application's command 11329) and Hex Dump Front
// Document (the editing window's 11330, with the saved settings at once
// 11331). One dialog class serves both: the nib "HexDumpFile" asks for the
// file (a path field that takes a typed path, "~/..." or a file URL, and a
// Choose button), "HexDumpWindow" for the encoding the document's text is
// converted into; both ask for the bytes a row (8, 16 ... 64), a blank line
// between groups of rows, and full stops for control and 8-bit bytes. The
// settings are the seven "HexDump_" preferences; the dump starts after the
// dialog has gone, on a later turn of the main loop, under its own
// cancellable progress sheet, and opens the listing in a new window.
//
// Main thread. The dialog forms show their errors with the error alert (a
// cancel shows nothing).

#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFURL.h"

class CTextView;

// The seven settings from the preferences (+1); "HexDump_LastFileDumped"
// (a file URL) only when one is stored.
CFDictionaryRef CreateHexDumpSettingsFromPrefs();
void SaveHexDumpSettings(CFDictionaryRef settings);

OSStatus RunHexDumpFileDialog();
OSStatus RunHexDumpFrontDocumentDialog(CTextView* view);
// The status of the dump, for the window's command handling.
OSStatus HexDumpFrontDocumentWithSavedSettings(CTextView* view);

// The file of a typed location: an absolute path, a path starting "~", or a
// file URL; null (+1) for anything else.
CFURLRef CreateHexDumpLocation(CFStringRef typed);
