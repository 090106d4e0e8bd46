#pragma once
// The two pop-ups beside the search field of the find windows: the recent
// searches (the find manager's history) and the saved grep patterns, each
// popped up just below its button.

#include "CoreFoundation/CFString.h"
#include "HIToolbox/HIView.h"
#include "HIToolbox/Menus.h"
#include "foundation/ObjectRef.h"
#include "foundation/SmartPtr.h"

class CTextStorage;
class CWindow;

// Pops the menu up just below the control (its frame 4 points longer, in
// screen coordinates), nothing preselected: the chosen item, or 0.
MenuItemIndex PopUpMenuBelow(ControlRef control, MenuRef menu);

// A search chosen from the recent-searches menu.
struct ChosenRecentSearch {
    ObjectRef<CFStringRef> search, replacement;
    bool grep = false, caseSensitive = false, entireWord = false;
};
// The history menu below the pop-up; false when nothing was chosen.
bool ChooseRecentSearch(ControlRef popUp, ChosenRecentSearch* chosen);

// What the saved-patterns menu gave: a pattern's strings, or the command of
// the save or manage item (0 for nothing).
struct ChosenGrepPattern {
    ObjectRef<CFStringRef> search, replacement;
    MenuCommand command = 0;
};
ChosenGrepPattern ChooseGrepPattern(ControlRef popUp);

// The saved-patterns menu's save item: a sheet on the owner asks for a name
// and saves the two fields' strings as a grep pattern under it. The storages
// are held for the sheet, since the window may close before it ends; a
// failure to save is shown in an alert.
OSStatus RunSaveAsGrepPatternSheet(CWindow* owner, SmartPtr<CTextStorage> search, SmartPtr<CTextStorage> replacement);
