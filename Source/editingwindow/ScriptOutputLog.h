#pragma once
// ScriptOutputLog: the writer of a script's output (pipeline/ScriptOutput.h)
// that the application installs. The settings choose the destination:
//   - "UnixScriptOutputWindow" (also when the settings have no window type):
//     the shared log "Unix Script Output.log";
//   - "PerFileLogWindow": the script's own log, "<name>.log" in the folder
//     "Unix Script Output" (the name made safe: no "/", NUL or leading ".",
//     so the log stays in its folder);
//   - anything else, or no script name: a new untitled window (the output
//     window, ModuleOutputWindow.h).
// Logs lie in the "Quillet" folder of the application's logs folder (made
// owner-only when missing) and open as ordinary documents in an editing
// window, or in the window that already shows them. The output is appended
// as one undoable change ("Unix Script Log"), after a separator when the
// preference "UseSeparatorsInUnixScriptOutput" is on, and the insertion point
// goes to its first character. With "ScriptOutputPrefs_ClearBeforeWriting" in
// the settings the log holds only this output; with the preference
// "ScriptOutputPrefs_SaveAfterWriting" on it is saved (a failed save is not
// reported). A log that cannot be made sends the output to a new window.
//
// Failure: the status of making the document, the window or the insertion.
// Main thread only.

#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"

#include <string>

// logsFolder: the application's logs folder (empty: every output goes to a new window).
OSStatus WriteScriptOutputToLog(CFStringRef text, CFURLRef script, CFStringRef name, CFDictionaryRef settings,
                                const std::string& logsFolder);
// The log file the settings choose ("" for a new window).
std::string ScriptOutputLogPath(CFStringRef name, CFDictionaryRef settings, const std::string& logsFolder);
