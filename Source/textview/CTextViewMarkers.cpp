// CZendrelTextView: markers (named ranges the text storage keeps with the
// document) and Find & Mark, which marks every match of a grep pattern. The
// search itself belongs to the grep engine, reached through the document's
// 'Q*lt'/'F&Mk' event; a pattern is only ever compiled and matched.

#include "textview/CZendrelTextView.h"

#include "documents/CTextDocument.h"
#include "foundation/CPrefManager.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/Exception.h"
#include "scripting/AEUtilities.h"
#include "scripting/CAEObjectSpecifier.h"
#include "scripting/CAERecord.h"
#include "CoreFoundation/CFCharacterSet.h"
#include "HIToolbox/Menus.h"
#include "CoreFoundation/CFBundle.h"
#include "textview/TextCommandController.h"
#include "textview/TextViewCommands.h"
#include "textview/TextViewFindSettings.h"
#include "windows/XQStringEntryDialogController.h"

namespace {

constexpr SInt32 kMarkerWordMode = 1;  // the word at or around the selection

// The Find & Mark patterns are written by AskForFindAndMarkPatterns and read back by FindAndMark.
// The two ClearMarkers keys double as dialog field keys in ShowClearMarkersDialog and are read in
// ClearMarkersAsSaved, so both ends must go on using the same constant.
CFStringRef const kSearchForKey = CFSTR("FindAndMark_SearchFor");
CFStringRef const kMarkWithKey = CFSTR("FindAndMark_MarkWith");
CFStringRef const kClearOldMarkersKey = CFSTR("FindAndMark_ClearOldMarkers");
CFStringRef const kClearNameContainsKey = CFSTR("ClearMarkers_NameContains");
CFStringRef const kClearInSelectionKey = CFSTR("ClearMarkers_InSelection");

// Null and zero length count as the same thing, so a pattern that was never saved and one saved as
// blank both make FindAndMark ask.
bool IsEmpty(CFStringRef text) { return !text || CFStringGetLength(text) == 0; }

// The caller owns the result and wraps it in Adopt. Null comes back when there is no preference
// manager, which the callers handle through IsEmpty or by offering no default.
CFStringRef CopySavedString(CFStringRef key) {
    CPrefManager* prefs = CPrefManager::Shared();
    return prefs ? prefs->CopyString(key, nullptr) : nullptr;
}

// These ids tie the items added in AddContextualMenuItems to HandleContextualMenuCommand. There,
// any other id goes on to ChooseDefinitionItem, so a definition item must not use either of these
// values.
constexpr UInt32 kContextSetMarkerAsking = 50001;
constexpr UInt32 kContextSetMarkerFromSelection = 50002;
CFStringRef const kContextualTitles = CFSTR("ContextualMenuCommands");

bool BooleanPreference(CFStringRef key) {
    CPrefManager* prefs = CPrefManager::Shared();
    return prefs && prefs->GetBoolean(key);
}

}  // namespace

// Builds the menu from the top down and stops at the first status other than noErr, leaving the
// items already added in place. A missing word or a multiple selection is not an error: it ends
// the menu early with noErr.
OSStatus CZendrelTextView::AddContextualMenuItems(MenuRef menu) {
    if (OSStatus status = CTextView::AddContextualMenuItems(menu))
        return status;
    CTextDocument* document = GetDocument();
    if (BooleanPreference(CFSTR("ContextMenuMarkers")) && document && document->IsUnlocked()) {
        if (OSStatus status = AddContextualMenuCommand(menu, CFSTR("SET_MARKER_PROMPT"), kContextualTitles, 24, 0,
                                                       kContextSetMarkerAsking, false, nullptr))
            return status;
        // Without a selected stretch SetMarker would ask for a name anyway, so the item that marks
        // at once is offered only when there is one.
        if (HasNonEmptySelection())
            if (OSStatus status = AddContextualMenuCommand(menu, CFSTR("SET_MARKER"), kContextualTitles, 8,
                                                           kMenuOptionModifier, kContextSetMarkerFromSelection, false,
                                                           nullptr))
                return status;
    }
    // What follows works from one start and end. With several ranges selected the menu ends here,
    // with the marker items above still in it.
    if (CountSelectedRanges() > 1)
        return noErr;
    SInt32 start = 0, end = 0;
    GetSelection(&start, &end);
    OSStatus wordErr = noErr;
    // No word at the selection also leaves out the text searching and reference items below, not
    // just the definitions.
    auto word = Adopt(GetTextStorage()->CopyWordText(0, start, end, nullptr, nullptr, &wordErr));
    if (!word || wordErr != noErr)
        return noErr;
    if (OSStatus status = AddDefinitionItems(menu, word.Get(), start))
        return status;
    if (HasNonEmptySelection() && BooleanPreference(CFSTR("ContextMenuTextSearching")))
        if (OSStatus status = AddTextSearchingItems(menu))
            return status;
    // Asked before the separator is added, so the menu does not end in a separator with nothing
    // under it.
    if (!HasReferenceLookup())
        return noErr;
    if (OSStatus status = AddContextualMenuSeparator(menu))
        return status;
    return AddContextualMenuCommand(menu, CFSTR("FIND_IN_REFERENCE"), kContextualTitles, 0, 0,
                                    kCmdFindInReferenceDirect, true, nullptr);
}

// Adds six fixed commands, then up to two whose titles quote the current search and replacement
// strings. Those two are left out, without an error, when there is no search string to quote.
OSStatus CZendrelTextView::AddTextSearchingItems(MenuRef menu) {
    struct SearchItem {
        CFStringRef key;
        MenuItemAttributes attributes;
        UInt8 modifiers;
        UInt32 command;
    };
    // The rows come in pairs, a plain item and then its Shift partner, and are appended in this
    // order. A new row should not split a pair.
    const SearchItem items[] = {
        {CFSTR("FIND_NEXT_SELECTED"), 24, 0, 404},      {CFSTR("FIND_PREV_SELECTED"), 8, kMenuShiftModifier, 405},
        {CFSTR("USE_SEL_FIND_LITERAL"), 24, 0, 406},    {CFSTR("USE_SEL_FIND_GREP"), 8, kMenuShiftModifier, 419},
        {CFSTR("USE_SEL_REPLACE_LITERAL"), 24, 0, 407}, {CFSTR("USE_SEL_REPLACE_GREP"), 8, kMenuShiftModifier, 420},
    };
    if (OSStatus status = AddContextualMenuSeparator(menu))
        return status;
    for (const SearchItem& item : items)
        if (OSStatus status = AddContextualMenuCommand(menu, item.key, kContextualTitles, item.attributes,
                                                       item.modifiers, item.command, true, nullptr))
            return status;
    const TextViewFindSettings& find = GetTextViewFindSettings();
    CFStringRef searchCopy = nullptr, replacementCopy = nullptr;
    // The hook may be unset, so it is tested before it is called. If it is unset or reports
    // failure, the six commands above stand alone.
    if (!find.copySearchStrings || !find.copySearchStrings(&searchCopy, &replacementCopy))
        return noErr;
    // Both copies are adopted before either is examined, so the return for an empty search string
    // releases the replacement as well.
    auto search = Adopt(searchCopy);
    auto replacement = Adopt(replacementCopy);
    if (!search || CFStringGetLength(search.Get()) == 0)
        return noErr;
    auto findTitle = Adopt(CopyFormattedContextualTitle(CFSTR("FIND_IN_SELECTION"), search.Get(), nullptr));
    if (OSStatus status = AddContextualMenuCommand(menu, findTitle.Get(), kContextualTitles, 256, 0, 434, true, nullptr))
        return status;
    // Replacing with nothing removes the matches, so a null or empty replacement gets the delete
    // title. The command stays 435 either way; only the wording differs.
    const bool deletes = !replacement || CFStringGetLength(replacement.Get()) == 0;
    auto replaceTitle = Adopt(deletes ? CopyFormattedContextualTitle(CFSTR("DELETE_IN_SELECTION"), search.Get(), nullptr)
                                      : CopyFormattedContextualTitle(CFSTR("REPLACE_IN_SELECTION"), search.Get(),
                                                                     replacement.Get()));
    return AddContextualMenuCommand(menu, replaceTitle.Get(), kContextualTitles, 256, 0, 435, true, nullptr);
}

// The key is also passed as the fallback value, so a title absent from the table shows as its key.
// The caller owns the returned string.
CFStringRef CZendrelTextView::CopyFormattedContextualTitle(CFStringRef key, CFStringRef first, CFStringRef second) {
    auto format = Adopt(CFBundleCopyLocalizedString(CFBundleGetMainBundle(), key, key, kContextualTitles));
    if (!format)
        return nullptr;
    // The number of arguments must fit the localized format: a format with two placeholders needs
    // the second string, and a null one selects the call with a single argument.
    return second ? CFStringCreateWithFormat(nullptr, nullptr, format.Get(), first, second)
                  : CFStringCreateWithFormat(nullptr, nullptr, format.Get(), first);
}

OSStatus CZendrelTextView::HandleContextualMenuCommand(const AEDesc* selection, UInt32 selectionType,
                                                       UInt32 command) {
    // The base class sees every command first, and an error from it ends the handling. Its noErr
    // does not say that it knew the command, so the ids are still compared below.
    if (OSStatus status = CTextView::HandleContextualMenuCommand(selection, selectionType, command))
        return status;
    if (command == kContextSetMarkerAsking || command == kContextSetMarkerFromSelection)
        SetMarker(command == kContextSetMarkerFromSelection);
    else
        return ChooseDefinitionItem(command);
    return noErr;
}

// Marks the selection at once, or asks for a name first. The second way is also taken when
// fromSelection is true but the selection is empty, for example start and end both 10. Exceptions
// from either way become a status for the alert at the end.
void CZendrelTextView::SetMarker(bool fromSelection) {
    OSStatus status = noErr;
    try {
        SInt32 start = 0, end = 0;
        GetSelection(&start, &end);
        OSStatus wordErr = noErr;
        auto name = Adopt(GetTextStorage()->CopyWordText(kMarkerWordMode, start, end, nullptr, nullptr, &wordErr));
        // An empty string stands in when no word is found, so AddMarker and the dialog still get a
        // string. If the name is null even after this, the allocation failed, hence memFullErr.
        if (!name)
            name = Adopt(CFStringCreateWithCharacters(nullptr, nullptr, 0));
        if (!name)
            RaiseOSErr(CODE_LOCATION, memFullErr);
        if (fromSelection && start != end) {
            status = GetTextStorage()->AddMarker(start, end, name.Get(), true);
            if (status == noErr)
                MarkDocumentDirty();
        } else {
            AskForMarkerName(start, end, name.Get());
        }
    } catch (const Exception& exception) {
        status = exception.GetError();
    }
    ShowErrorAlert(status);
}

// The range is captured by value, so the marker goes where the selection was when the dialog was
// opened, not where it is when the name is entered. A failure to run the dialog is raised and ends
// in the catch of SetMarker.
void CZendrelTextView::AskForMarkerName(SInt32 start, SInt32 end, CFStringRef defaultName) {
    auto* dialog =
        XQStringEntryDialogController::stringEntryDialogController(CFSTR("Marker name:"), CFSTR("Set Marker"), defaultName,
                                                                   nullptr);
    const OSStatus status = dialog->runModalForCWindow(CView::GetWindow(), [this, start, end](CFStringRef entered) {
        // The callback holds a bare pointer to the view, so IsLiveView must pass before any member
        // is used. An empty name adds nothing.
        if (IsEmpty(entered) || !IsLiveView(this))
            return;
        const OSStatus added = GetTextStorage()->AddMarker(start, end, entered, true);
        if (added == noErr)
            MarkDocumentDirty();
        // The result of AddMarker does not reach SetMarker through the dialog's status, so the
        // callback reports it itself.
        ShowErrorAlert(added);
    });
    if (status != noErr)
        RaiseOSErr(CODE_LOCATION, status);
}

OSStatus CZendrelTextView::ShowClearMarkersDialog() {
    const std::vector<TextCommandController::Field> fields = {
        {10, kClearNameContainsKey, false, false, CFSTR("")},
        {11, kClearInSelectionKey, true, false, nullptr},
    };
    // The callback receives no values: ClearMarkersAsSaved reads them from the preferences. It
    // captures the storage instead of this view and looks up a live view when it runs; if none is
    // found, or it is of another class, nothing is cleared.
    const OSStatus status = TextCommandController::Run(
        CFSTR("ClearMarkers"), fields, CView::GetWindow(), [kept = SmartPtr<CTextStorage>(GetTextStorage())] {
            if (auto* view = dynamic_cast<CZendrelTextView*>(FindLiveViewOfStorage(kept.Get())))
                view->ClearMarkersAsSaved();
        });
    ShowErrorAlert(status);
    return status;
}

// The markers whose names hold the saved text (any case; none saved: every
// marker), only those inside the selection when that was asked for.
void CZendrelTextView::ClearMarkersAsSaved() {
    CPrefManager* prefs = CPrefManager::Shared();
    auto part = Adopt(prefs ? prefs->CopyString(kClearNameContainsKey, nullptr) : nullptr);
    const bool inSelection = BooleanPreference(kClearInSelectionKey);
    SInt32 selectionStart = 0, selectionEnd = 0;
    GetSelection(&selectionStart, &selectionEnd);
    CTextStorage* storage = GetTextStorage();
    bool removed = false;
    // Counting down keeps the indexes still to be visited valid: with four markers, removing 3 and
    // then 2 does not move 0 or 1.
    for (SInt32 index = storage->CountMarkers() - 1; index >= 0; --index) {
        SInt32 start = 0, end = 0;
        CFStringRef name = nullptr;
        if (!storage->GetMarker(index, &start, &end, &name))
            continue;
        // A marker must lie wholly inside, edges included. For a selection of 10 to 50, a marker
        // at 10 to 50 goes and one at 5 to 20 stays.
        if (inSelection && (start < selectionStart || end > selectionEnd))
            continue;
        // A marker without a name cannot contain the text, so it is kept when a text is given and
        // removed when none is.
        if (!IsEmpty(part.Get()) && (!name || CFStringFind(name, part.Get(), kCFCompareCaseInsensitive).location ==
                                                  kCFNotFound))
            continue;
        // RemoveMarker stands on the left so that it runs for each match. With removed first, the
        // || would skip the call after the first success.
        removed = storage->RemoveMarker(index) == noErr || removed;
    }
    if (removed) {
        // Purging waits until the loop is over, because the loop addresses markers by index.
        storage->PurgeDeletedMarkers();
        MarkDocumentDirty();
    }
}

void CZendrelTextView::ClearAllMarkers() {
    CTextStorage* storage = GetTextStorage();
    // The document is marked dirty only if there were markers and clearing them worked, so an
    // unmarked document stays as it was.
    if (storage->CountMarkers() > 0 && storage->ClearMarkers() == noErr)
        MarkDocumentDirty();
}

// Runs with the saved patterns, or asks when told to or when either pattern is missing. The result
// is noErr in every case: exceptions are logged here and do not reach the caller.
OSStatus CZendrelTextView::FindAndMark(bool showDialog) {
    try {
        auto search = Adopt(CopySavedString(kSearchForKey));
        auto markWith = Adopt(CopySavedString(kMarkWithKey));
        if (showDialog || IsEmpty(search.Get()) || IsEmpty(markWith.Get())) {
            AskForFindAndMarkPatterns();
            return noErr;
        }
        CPrefManager* prefs = CPrefManager::Shared();
        SendFindAndMarkEvent(search.Get(), markWith.Get(), prefs && prefs->GetBoolean(kClearOldMarkersKey));
    } catch (const Exception& exception) {
        exception.Log(false);
    }
    return noErr;
}

// The document specifier is the direct object of the event, while the patterns and the flag travel
// in a separate record under 'FMKo'. Both callers catch what is raised here.
void CZendrelTextView::SendFindAndMarkEvent(CFStringRef search, CFStringRef markWith, bool clearOld) {
    CAEObjectSpecifier specifier;
    MakeDocumentSpecifier(specifier);
    CAETempRecord options;
    // This direct object belongs to the options record and holds the search pattern; it is
    // distinct from the event's own '----', which names the document.
    options.PutCFString(keyDirectObject, search, 0);
    options.PutCFString('Repl', markWith, 0);
    options.PutBoolean('ClMk', clearOld, 0);
    // With kAENoReply the error covers only the sending. Whether the pattern compiled or matched
    // anything is not known here.
    if (OSErr err = AESendToSelf('Q*lt', 'F&Mk', kAENoReply, nullptr, "'----':@, 'FMKo':@", specifier.Ptr(),
                                 options.Ptr()))
        RaiseOSErr(CODE_LOCATION, err);
}

// The search pattern, then the mark-name pattern, each in a sheet with the
// saved one as its default; both given, they are saved and the search runs.
void CZendrelTextView::AskForFindAndMarkPatterns() {
    auto savedSearch = Adopt(CopySavedString(kSearchForKey));
    auto* askSearch = XQStringEntryDialogController::stringEntryDialogController(
        CFSTR("Find & Mark: the grep pattern to find"), CFSTR("Next"), savedSearch.Get(), nullptr);
    const OSStatus status = askSearch->runModalForCWindow(CView::GetWindow(), [this](CFStringRef entered) {
        if (IsEmpty(entered) || !IsLiveView(this))
            return;
        // The second callback captures this copy, so the pattern does not depend on how long the
        // first dialog keeps its own string.
        auto search = Adopt(CFStringCreateCopy(nullptr, entered));
        auto savedName = Adopt(CopySavedString(kMarkWithKey));
        auto* askName = XQStringEntryDialogController::stringEntryDialogController(
            CFSTR("Find & Mark: name each marker (\\1 ... the pattern's groups)"), CFSTR("Mark"), savedName.Get(),
            nullptr);
        askName->runModalForCWindow(CView::GetWindow(), [this, search](CFStringRef name) {
            if (IsEmpty(name) || !IsLiveView(this))
                return;
            CPrefManager* prefs = CPrefManager::Shared();
            // Saving waits for both answers, so giving up at the second sheet leaves the earlier
            // pair intact. Without a preference manager nothing is saved, but the search still
            // runs, with old markers kept.
            if (prefs) {
                prefs->SetCFString(kSearchForKey, search.Get());
                prefs->SetCFString(kMarkWithKey, name);
            }
            // Caught inside the callback, so that no exception passes into the dialog code that
            // calls it.
            try {
                SendFindAndMarkEvent(search.Get(), name, prefs && prefs->GetBoolean(kClearOldMarkersKey));
            } catch (const Exception& exception) {
                exception.Log(false);
            }
        });
    });
    if (status != noErr)
        RaiseOSErr(CODE_LOCATION, status);
}

// Takes an index into the storage, not a menu position; ChooseMarkerPopupItem translates between
// them. If the storage has no such marker, the selection is left alone.
void CZendrelTextView::GoToMarker(SInt32 index) {
    SInt32 start = 0, end = 0;
    CFStringRef name = nullptr;
    if (GetTextStorage()->GetMarker(index, &start, &end, &name))
        SetSelection(start, end, -1, true, true);
}

// --- The navigation bar's marker pop-up -------------------------------------------------

namespace {

// These are positions in the menu, counted from 1, so the order must match the fixed items of the
// menu. UpdateMarkerPopup enables items by them and ChooseMarkerPopupItem dispatches on them.
enum : MenuItemIndex {
    kPopupSetMarkerAsking = 1,
    kPopupSetMarkerFromSelection,
    kPopupClearMarkers,
    kPopupClearAllMarkers,
    kPopupFindAndMark,
    kPopupFindAndMarkAgain,
};

void EnableItem(MenuRef menu, MenuItemIndex item, bool enabled) {
    enabled ? EnableMenuItem(menu, item) : DisableMenuItem(menu, item);
}

// The name without its leading white space, and how much of it there was.
CFStringRef CopyUnindentedName(CFStringRef name, UInt32* indent) {
    // A Get function: the set is not owned here and must not be released.
    CFCharacterSetRef space = CFCharacterSetGetPredefined(kCFCharacterSetWhitespace);
    const CFIndex length = CFStringGetLength(name);
    CFIndex skipped = 0;
    // The length test comes first, so a name of nothing but blanks stops at its end and gives an
    // empty title. A name of two spaces and "Setup" gives "Setup" with an indent of 2; a tab
    // counts as one, like a space.
    while (skipped < length && CFCharacterSetIsCharacterMember(space, CFStringGetCharacterAtIndex(name, skipped)))
        ++skipped;
    *indent = UInt32(skipped);
    return CFStringCreateWithSubstring(nullptr, name, CFRangeMake(skipped, length - skipped));
}

}  // namespace

// Expects a menu holding only its fixed items. Marker items from an earlier call are not removed
// here and would be counted as fixed ones.
OSStatus CZendrelTextView::UpdateMarkerPopup(MenuRef menu) {
    CTextStorage* storage = GetTextStorage();
    const bool modifiable = CanModifyText();
    EnableItem(menu, kPopupSetMarkerAsking, modifiable);
    EnableItem(menu, kPopupSetMarkerFromSelection, modifiable);
    EnableItem(menu, kPopupClearMarkers, modifiable && storage->CountMarkers() > 0);
    EnableItem(menu, kPopupClearAllMarkers, modifiable && storage->CountMarkers() > 0);
    EnableItem(menu, kPopupFindAndMark, modifiable && storage->GetTextLength() > 0);
    // Reset before the early return, so that with no markers ChooseMarkerPopupItem finds 0 here
    // and ignores any item beyond the fixed ones.
    fFirstMarkerItem = 0;
    fMarkerPopupIndexes.clear();
    // Purged before the loop records indexes, since a later purge could renumber the markers.
    storage->PurgeDeletedMarkers();
    if (storage->CountMarkers() == 0)
        return noErr;
    const UInt16 fixedItems = CountMenuItems(menu);
    if (fixedItems > 0) {
        AppendMenuItemTextWithCFString(menu, CFSTR(""), kMenuItemAttrSeparator, 0, nullptr);
        // The separator takes the position after the fixed items and the markers start one further
        // on: with six fixed items it is item 7 and the first marker is item 8.
        fFirstMarkerItem = MenuItemIndex(fixedItems + 2);
    } else {
        fFirstMarkerItem = 1;
    }
    for (SInt32 index = 0; index < storage->CountMarkers(); ++index) {
        SInt32 start = 0, end = 0;
        CFStringRef name = nullptr;
        if (!storage->GetMarker(index, &start, &end, &name) || !name || CFStringGetLength(name) == 0)
            continue;
        UInt32 indent = 0;
        auto title = Adopt(CopyUnindentedName(name, &indent));
        MenuItemIndex item = 0;
        if (!title || AppendMenuItemTextWithCFString(menu, title.Get(), 0, 0, &item) != noErr)
            continue;
        // A name such as "-" is a name, never a separator line.
        ChangeMenuItemAttributes(menu, item, 0, kMenuItemAttrSeparator);
        SetMenuItemIndent(menu, item, indent);
        // Recorded only once the item is in the menu, which keeps this list in step with the
        // items. If marker 1 of 0, 1 and 2 has no name, the list holds 0 and 2.
        fMarkerPopupIndexes.push_back(index);
    }
    return noErr;
}

// Relies on the state left by the last UpdateMarkerPopup, so the pop-up must be updated again
// after markers change and before a choice is made.
void CZendrelTextView::ChooseMarkerPopupItem(MenuItemIndex item) {
    switch (item) {
    case 0: return;
    case kPopupSetMarkerAsking: SetMarker(false); return;
    case kPopupSetMarkerFromSelection: SetMarker(true); return;
    case kPopupClearMarkers: ShowClearMarkersDialog(); return;
    case kPopupClearAllMarkers: ClearAllMarkers(); return;
    case kPopupFindAndMark: FindAndMark(true); return;
    // Reuses the saved patterns without asking, unless one of them is missing.
    case kPopupFindAndMarkAgain: FindAndMark(false); return;
    default: break;
    }
    // Markers without a name have no item: the item's own marker is taken,
    // not the one at its position among all markers.
    if (fFirstMarkerItem == 0 || item < fFirstMarkerItem)
        return;
    // The test above keeps this subtraction from going below zero. With the first marker at item 8
    // and a list of 0 and 2, item 9 gives position 1 and so marker 2.
    const size_t position = size_t(item - fFirstMarkerItem);
    // An item past the last marker is ignored.
    if (position < fMarkerPopupIndexes.size())
        GoToMarker(fMarkerPopupIndexes[position]);
}
