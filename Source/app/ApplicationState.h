#pragma once
// The saved application state: which documents and windows were open, so
// that the next launch reopens them. One property-list dictionary (binary),
// written as "Saved Application State.appstate" in the support folder under
// a name of this machine ("Saved Application State-<machine id>.appstate";
// the plain name of older versions is still read):
//
//   "com.orvane.DocumentType"          "ApplicationState"
//   "com.orvane.DocumentFormatVersion" 2
//   "DisplayConfiguration"             the displays' arrangement
//   "OpenDocuments"                    identifier -> {"com.orvane.DocumentType": class name,
//                                                     "Location": file reference record, "-unsaved-",
//                                                     or a remote document's URL (no password)}
//   "OpenWindows"                      [{"WindowName", "WindowType", "SavedPosition",
//                                        "IsFullScreen", "Documents": [identifiers]}], front first
//   "UntitledWindowsState"             {}
//   "ApplicationBuildNumber"           the build number
//
// Restoring reopens each window's documents in its order, back window first,
// so that the front window ends in front; stored positions are used only on
// the same arrangement of displays. Untitled documents come back from their
// recovery copies, which the launch reopens itself. Remote documents are asked
// for by a 'GURL' event to the program itself while the preference
// "ReopenDocumentsOnRemoteVolumes" is on, after a caution alert when
// "PromptToReopenRemoteDocuments" is on too (an alert that cannot be shown
// restores no window). Search-results windows are not made again: their
// documents that no other window reopened open together in one new window
// after all the others. A file that cannot be read
// as a state is kept aside (".damaged" appended) and the launch goes on
// without it. Main thread only.

#include "CoreFoundation/CFDictionary.h"

// The two files a state is kept in: the one saved at quit and every minute,
// and the one a sleep writes (with unsaved documents kept as recovery copies),
// "Sleep State.appstate", which a launch restores first.
enum ApplicationStateFile { kSavedStateFile, kSleepStateFile };

// Builds the state from the open documents and windows (+1), or null with *err.
CFDictionaryRef BuildApplicationState(OSStatus* err);
// Builds and writes the state; the build's or the write's status (nothing
// is changed on disk when the build fails).
OSStatus SaveApplicationState(ApplicationStateFile file = kSavedStateFile);
// Removes the saved states (both files, both names); 0 also when there was none.
OSStatus DeleteSavedApplicationState();
OSStatus DeleteApplicationStateFile(ApplicationStateFile file);
// Reopens the saved state's windows and documents; fnfErr without one; the
// first failure otherwise (the rest is still reopened where it can be).
OSStatus RestoreSavedApplicationState(ApplicationStateFile file = kSavedStateFile);
// The same for a dictionary: paramErr for one of another type or a newer
// format; kStateMalformedErr for malformed entries.
OSStatus RestoreApplicationState(CFDictionaryRef state);

// A window kind without a registered name.
constexpr OSStatus kStateUnknownWindowKindErr = 13207;
