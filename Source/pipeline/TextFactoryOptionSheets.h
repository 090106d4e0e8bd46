#pragma once
// Option sheets of text-factory actions and sources, on the text-transform
// dialog base: each reads the option dictionary when it opens and, on OK,
// writes its keys back into the same mutable dictionary and calls the
// callback (may be null); Cancel writes nothing and calls nothing.
//
// Line endings (nib "FactoryLineEndings"; pop-up 10: CR, LF, CRLF):
//   "LineEndType" "CR  ", "LF  " or "CRLF"; anything else shows as CR.
// Folder-scan options (nib "FactoryFolderScanOptions"): check boxes 10
// "SearchRecursive" (true), 11 "SearchInvisibles", 12 "SkipShielded"
// (false), pop-up 13 text files only / all files ("TextFilesOnly", true),
// check box 14 "EnableFileFilter" (false), pop-up 15 do not save / save and
// check box 16 ask ("SaveMode": "no  " for do not save, else "ask " with
// the box, else "yes "; "no  " by default). A file filter is chosen
// elsewhere: a "FilterDictionary" without terms ("FilterTerms") is removed
// on OK.
//
// Unix filter (nib "FactoryUnixFilter"): field 10 the script's path (OK
// only while it names a file), field 11 "Arguments" (""), check box 12
// "UseUTF8ForIO" (true). On OK "ScriptFile" becomes a file-reference record
// for the path; when none can be made nothing is written and the callback
// is not called.
//
// Main thread.

#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFString.h"

class CWindow;

// The dialogs' own forms (+1 each), as the sheets read and write them.
CFMutableDictionaryRef CreateLineEndingsDialogSettings(CFDictionaryRef options);
CFMutableDictionaryRef CreateLineEndingsOptions(CFDictionaryRef settings, CFDictionaryRef options);
CFMutableDictionaryRef CreateFolderScanDialogSettings(CFDictionaryRef options);
CFMutableDictionaryRef CreateFolderScanOptions(CFDictionaryRef settings, CFDictionaryRef options);

CFMutableDictionaryRef CreateUnixFilterDialogSettings(CFDictionaryRef options);
// Null when no file-reference record can be made for the path.
CFMutableDictionaryRef CreateUnixFilterOptions(CFDictionaryRef settings, CFDictionaryRef options);
OSStatus RunUnixFilterSheet(CWindow* window, CFMutableDictionaryRef options, void (*callback)(void*), void* userData);

OSStatus RunLineEndingsSheet(CWindow* window, CFMutableDictionaryRef options, void (*callback)(void*), void* userData);
OSStatus RunFolderScanOptionsSheet(CWindow* window, CFMutableDictionaryRef options, void (*callback)(void*),
                                   void* userData);
