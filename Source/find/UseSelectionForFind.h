#pragma once
// The use-selection commands: the selected text of a text view becomes the
// find manager's search string (406, 419) or replacement string (407, 420)
// and enters the search history in that role. 419 and 420 take the text as
// a grep pattern as it stands (backslashes kept, other invisibles escaped)
// and switch to grep; 406 and 407 escape it for the current mode, so that
// it matches (or inserts) exactly the selected characters. Only a search
// string is exported to the find pasteboard.

#include "CoreFoundation/CFBase.h"

class CTextView;

enum : UInt32 {
    kUseSelectionForFindCommand = 406,
    kUseSelectionForReplaceCommand = 407,
    kUseSelectionForFindAsPatternCommand = 419,
    kUseSelectionForReplaceAsPatternCommand = 420,
};

bool IsUseSelectionCommand(UInt32 command);
// paramErr for another command or a null view; memFullErr when the text
// cannot be copied; else the find manager's answer.
OSStatus UseSelectionForFind(CTextView* view, UInt32 command);
