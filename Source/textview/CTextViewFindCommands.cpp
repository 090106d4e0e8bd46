// CTextView: Find All and the Replace All commands. The search itself, its
// settings and its results window belong to the find library above; the
// view only says which of its text the command covers.

#include "textview/CTextView.h"

#include "foundation/AppIdentity.h"
#include "textview/TextViewCommands.h"
#include "textview/TextViewFindSettings.h"

int CTextView::ObeyFindAllCommand(UInt32 command) {
    const TextViewFindSettings& find = GetTextViewFindSettings();
    if (command == kCmdFindAll) {
        if (!find.findAllInView) {
            PlayAlertSound();
            return noErr;
        }
        // One selected range limits the search to it (the contextual menu's
        // Find in Selection); otherwise the whole text is searched.
        find.findAllInView(this, CountSelectedRanges() <= 1 && HasNonEmptySelection());
        return noErr;
    }
    if (!find.replaceAllInView) {
        PlayAlertSound();
        return noErr;
    }
    const bool inSelection = command == kCmdReplaceAllInSelection || command == kCmdReplaceAllInSelectionOnly;
    find.replaceAllInView(this, inSelection, command == kCmdReplaceAll);
    return noErr;
}
