#pragma once
// The Text menu's line commands with their option dialogs: Sort Lines
// (23300, again 23310), Number Lines (23305, 23313), Prefix/Suffix Lines
// (23306, 23314), Process Duplicate Lines (23307, 23315) and Process Lines
// Containing (23308, 23316). A dialog starts from the command's preferences
// and stores the confirmed choices back; then, like the "again" form (which
// uses the stored choices at once), it sends the command's event to the
// application (LineCommandSenders.h), whose handler does the work under its
// progress sheet as one undo step. Cancel changes nothing.
//
// Main thread. Errors are shown with the application's error alert (a
// cancel shows nothing) and answered.

#include "CoreFoundation/CFDictionary.h"
#include "transforms/LineNumbers.h"
#include "transforms/LinesContaining.h"
#include "transforms/ProcessDuplicateLines.h"
#include "transforms/SortLines.h"

#include <functional>

class CTextView;
class CWindow;

// The command's menu entry: noErr, or the status that was shown.
// ObeysLineCommand: whether the command number is one of the ten.
bool ObeysLineCommand(UInt32 command);
OSStatus ObeyLineCommand(CTextView* view, UInt32 command);

// The settings in the dialogs' external keys, from the preferences (+1).
CFDictionaryRef CreateSortLinesSettingsFromPrefs();
CFDictionaryRef CreateProcessDuplicatesSettingsFromPrefs();
CFDictionaryRef CreateLinesContainingSettingsFromPrefs();
CFDictionaryRef CreateNumberLinesSettingsFromPrefs();
CFDictionaryRef CreatePrefixSuffixSettingsFromPrefs();

// The options a settings dictionary gives (its strings are not retained).
SortLinesOptions SortLinesOptionsFromSettings(CFDictionaryRef settings);
DuplicateLinesOptions DuplicateLinesOptionsFromSettings(CFDictionaryRef settings);
LinesContainingOptions LinesContainingOptionsFromSettings(CFDictionaryRef settings);
LineNumberOptions LineNumberOptionsFromSettings(CFDictionaryRef settings);

// The events of the menu commands (raise on failure).
void SendSortLinesEvent(CTextView* view, const SortLinesOptions& options);
void SendProcessDuplicatesEvent(CTextView* view, const DuplicateLinesOptions& options);
void SendLinesContainingEvent(CTextView* view, CFStringRef searchString, const LinesContainingOptions& options);
void SendLineNumbersEvent(CTextView* view, const LineNumberOptions& options);
// mode 1 adds, anything else removes; nothing is sent when both strings are empty.
void SendPrefixSuffixEvent(SInt16 mode, CTextView* view, CFStringRef prefix, CFStringRef suffix);

// A history preference: the entry first, its other copies gone, trimmed to
// "PrefixLines_PrefixLinesHistoryLimit" (0 empties it, a negative limit keeps all).
void AddToPrefixSuffixHistory(CFStringRef historyKey, CFStringRef entry);

// The dialogs as sheets editing a stored set of options (not interactive):
// on OK, done gets the edited settings; on Cancel nothing happens.
using LineCommandOptionsDone = std::function<void(CFDictionaryRef settings)>;
enum class LineCommandDialog { sortLines, processDuplicates, linesContaining, numberLines, prefixSuffix };
OSStatus RunLineCommandOptionsSheet(LineCommandDialog dialog, CWindow* parent, CFDictionaryRef settings,
                                    LineCommandOptionsDone done);
