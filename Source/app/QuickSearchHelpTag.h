#pragma once
// The help tag of the search menu (1133): its Quick Find item (command 509)
// tells that with Emacs key bindings Control-S and Control-R search as you
// type (the text "QUICK_SEARCH_EMACS_TOOLTIP" of the "SearchWindow" table);
// other items have none. Main thread.

#include "HIToolbox/HelpTags.h"

enum : SInt16 { kQuickSearchMenuID = 1133 };
enum : UInt32 { kQuickSearchCommand = 509 };

// The content callback (supply: the tag for command 509; dispose: its string released).
OSStatus QuickSearchHelpTagCallback(const MenuTrackingData* tracking, HMContentRequest request,
                                    HMContentProvidedType* outProvided, HMHelpContentRec* ioContent);
// Installs it on menu 1133 when the bar has one; resNotFound otherwise.
OSStatus InstallQuickSearchHelpTag();
