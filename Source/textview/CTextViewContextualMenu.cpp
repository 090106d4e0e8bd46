// CTextView: the contextual menu over the text: the clipboard group, the
// folding group, the selection's document items and Open URL. The items run
// as the menu commands of the same numbers.

#include "textview/CTextView.h"

#include "HIToolbox/Menus.h"
#include "foundation/CPrefManager.h"
#include "foundation/Exception.h"
#include "textview/CClipboardManager.h"
#include "textview/TextViewCommands.h"

namespace {

// A bit flag: 24 below is this 8 plus 16, so an item that starts a new group is still an
// alternate, just not one of the item above it.
constexpr MenuItemAttributes kAlternate = 8;          // an alternate of the item before it
constexpr MenuItemAttributes kNewAlternateGroup = 24;  // an alternate starting a new group
constexpr UInt32 kNewWithSelectionCommand = 10107;
constexpr UInt32 kOpenSelectionCommand = 119;
constexpr UInt32 kOpenSelectionFits = 0x153;

// A missing preference manager reads as false, so the optional groups are left out rather than
// causing a failure.
bool Preference(CFStringRef key) {
    CPrefManager* prefs = CPrefManager::Shared();
    return prefs && prefs->GetBoolean(key);
}

// Turns a failed status into an exception, so that AddContextualMenuItems can list its steps in
// order and hand back the first failure from a single catch.
void Check(OSStatus status) {
    if (status != noErr)
        RaiseOSErr(CODE_LOCATION, OSErr(status));
}

}  // namespace

// Adds the groups from top to bottom and stops at the first error. Items added before the error
// stay in the menu, because nothing here takes them out again.
OSStatus CTextView::AddContextualMenuItems(MenuRef menu) {
    try {
        fContextSelectionWasEmpty = !HasNonEmptySelection();
        Check(AddSpellingContextMenuItems(menu));
        if (Preference(CFSTR("ContextMenuClipboard")))
            Check(AddClipboardContextMenuItems(menu));
        if (HasNonEmptySelection() && Preference(CFSTR("ContextMenuTextFolding")))
            Check(AddFoldingContextMenuItems(menu));
        Check(AddContextualMenuSeparator(menu));
        // These items need one non-empty selection. With an empty or a multiple selection, both
        // the items and the separator after them are left out.
        if (!fContextSelectionWasEmpty && !HasMultipleSelection()) {
            if (Preference(CFSTR("ContextMenuSaveNewSelection"))) {
                Check(AddContextualMenuCommand(menu, CFSTR("NEW_WITH_SELECTION"), nullptr, 0, 0,
                                               kNewWithSelectionCommand, true, nullptr));
                if (SelectionFitsLines(kOpenSelectionFits))
                    Check(AddContextualMenuCommand(menu, CFSTR("OPEN_SELECTION"), nullptr, 0, 0,
                                                   kOpenSelectionCommand, true, nullptr));
                if (fDocument)
                    Check(AddContextualMenuCommand(menu, CFSTR("SAVE_SELECTION"), nullptr, 0, 0,
                                                   kCmdSaveSelection, false, nullptr));
            }
            Check(AddContextualMenuSeparator(menu));
        }
        if (Preference(CFSTR("ContextMenuResolveURL")))
            Check(AddContextualMenuCommand(menu, CFSTR("OPEN_URL"), nullptr, 0, 0, kCmdOpenURL, true, nullptr));
    } catch (const Exception& exception) {
        return exception.GetError();
    }
    return noErr;
}

// What is offered follows from two tests: read-only text with a selection gets only the Copy pair,
// and editable text without one gets at most the Paste items.
OSStatus CTextView::AddClipboardContextMenuItems(MenuRef menu) {
    const bool modifiable = CanModifyText();
    const bool selected = HasNonEmptySelection() || HasMultipleSelection();
    CClipboardManager* clipboards = CClipboardManager::Shared();
    OSStatus status = AddContextualMenuSeparator(menu);
    // Captures status by reference and does nothing once it holds an error, so the first failure
    // survives the remaining calls and is the one returned.
    auto add = [&](CFStringRef key, MenuItemAttributes attributes, UInt8 modifiers, UInt32 command) {
        if (status == noErr)
            status = AddContextualMenuCommand(menu, key, nullptr, attributes, modifiers, command, true, nullptr);
    };
    if (modifiable && selected) {
        add(CFSTR("CUT"), kAlternate, 0, kCmdCut);
        add(CFSTR("CUT_AND_APPEND"), kAlternate, kMenuShiftModifier, kCmdCutAndAppend);
    }
    if (selected) {
        // Copy follows the Cut pair directly, so it has to start a new group; as a plain alternate
        // it would join Cut's group instead of showing as its own item.
        add(CFSTR("COPY"), kNewAlternateGroup, 0, kCmdCopy);
        add(CFSTR("COPY_AND_APPEND"), kAlternate, kMenuShiftModifier, kCmdCopyAndAppend);
    }
    if (modifiable && clipboards && !clipboards->IsClipboardEmpty()) {
        add(CFSTR("PASTE"), kNewAlternateGroup, 0, kCmdPaste);
        add(CFSTR("PASTE_SELECT"), kAlternate, kMenuOptionModifier, kCmdPasteAndSelect);
        add(CFSTR("PASTE_MATCH_INDENTATION"), kAlternate, kMenuOptionModifier, kCmdPasteMatchingIndentation);
    }
    return status == noErr ? AddContextualMenuSeparator(menu) : status;
}

// Offers Fold, Expand or both, depending on the collapsed folds that overlap the selection.
OSStatus CTextView::AddFoldingContextMenuItems(MenuRef menu) {
    SInt32 start = 0, end = 0;
    GetSelection(&start, &end);
    const CFoldList& folds = ActiveGroup()->collapsedFolds;
    SInt32 index = 0, count = 0;
    const bool any = folds.FindOverlapping(start, end, &index, &count) && count > 0;
    SInt32 foldStart = -1, foldEnd = -1;
    if (any)
        folds.GetRange(index, &foldStart, &foldEnd);
    // With 10 to 50 selected, a single fold at exactly 10 to 50 leaves nothing more to fold, so
    // only Expand is added. A fold at 20 to 30 gives both items, and no fold gives Fold alone.
    const bool exactlyOne = any && count == 1 && foldStart == start && foldEnd == end;
    OSStatus status = AddContextualMenuSeparator(menu);
    if (status == noErr && !exactlyOne)
        status = AddContextualMenuCommand(menu, CFSTR("FOLD_SELECTION"), nullptr, 0, 0, kCmdFoldSelection, true,
                                          nullptr);
    if (status == noErr && any)
        status = AddContextualMenuCommand(menu, CFSTR("EXPAND_SELECTED_FOLDS"), nullptr, 0, 0, kCmdUnfoldSelection,
                                          true, nullptr);
    return status == noErr ? AddContextualMenuSeparator(menu) : status;
}
