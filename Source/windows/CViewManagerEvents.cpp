// Mouse, key, contextual-menu and help-tag dispatch to the views of a window.

#include "AppKit/NSCursor.h"
#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFString.h"
#include "HIToolbox/HIViewExtras.h"
#include "controls/DropStatusReport.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "scripting/AEUtilities.h"
#include "scripting/CAEObjectSpecifier.h"
#include "windows/CViewManager.h"
#include "windows/CWindow.h"

#include <cmath>

namespace {

#define kContextualMenuStrings CFSTR("ContextualMenuCommands")

// Lets HandleMouseDown recognise a press on a scroll bar, which must not move the focus. Parts 20
// to 23, both ends included, and the indicator count.
bool IsScrollBarPart(ControlPartCode part) {
    return (part >= 20 && part <= 23) || part == kControlIndicatorPart;
}

// Saves and restores a field for the length of a dispatch.
template <class T> class StSave {
public:
    // The old value is copied in the initialiser list, before the body overwrites the field.
    // Nested guards on one field therefore unwind correctly, each putting back what it found.
    StSave(T& field, T value) : fField(field), fSaved(field) { fField = value; }
    // Runs on early returns and exceptions too, so no exit path of a dispatch has to reset the
    // field itself.
    ~StSave() { fField = fSaved; }
    StSave(const StSave&) = delete;
    StSave& operator=(const StSave&) = delete;

private:
    // Held by reference, so the field must outlive the guard.
    T& fField;
    T fSaved;
};

// The title of a contextual item: the key looked up in the table, itself by default.
CFStringRef CopyItemTitle(CFStringRef key, CFStringRef table) {
    // The key is also passed as the default value, so an untranslated item shows its key. The
    // caller owns the result; both callers here wrap it in Adopt.
    return CFBundleCopyLocalizedString(CFBundleGetMainBundle(), key, key, table ? table : kContextualMenuStrings);
}

}  // namespace

OSStatus ReadKeyEvent(EventRef event,
                      const std::function<OSStatus(UniChar character, UInt32 keyCode, UInt32 modifiers, double when)>&
                          block) {
    // An empty std::function tests false here; calling it would throw.
    if (!event || !block)
        return paramErr;
    UInt32 keyCode = 0, modifiers = 0;
    if (OSStatus status =
            GetEventParameter(event, kEventParamKeyCode, typeUInt32, nullptr, sizeof keyCode, nullptr, &keyCode))
        return status;
    if (OSStatus status = GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers,
                                            nullptr, &modifiers))
        return status;
    // Room for a single UTF-16 unit. A character above U+FFFF takes two units, so the block can't
    // receive it whole.
    UniChar character = 0;
    if (OSStatus status = GetEventParameter(event, kEventParamKeyUnicodes, typeUnicodeText, nullptr,
                                            sizeof character, nullptr, &character))
        return status;
    return block(character, keyCode, modifiers, GetEventTime(event));
}

void GetMousePositionInView(HIViewRef view, Point* out) {
    HIPoint where = {};
    HIGetMousePosition(kHICoordSpaceView, view, &where);
    *out = CGPointToQDPoint(where);
}

// Descends one level per pass: the first sibling hit in list order becomes the answer, and its
// children are the next list. There is no backtracking, so a later sibling under the same point is
// not considered, even if it has a deeper child there. Null when no root is hit.
CView* CViewManager::FindViewAt(FloatPoint where) const {
    CView* found = nullptr;
    for (CView* list = fFirstRoot; list;) {
        CView* hit = nullptr;
        for (CView* view = list; view; view = view->fNextSibling)
            if (view->HitTest(where)) {
                hit = view;
                break;
            }
        // No child is hit, so the parent found in the previous pass stands.
        if (!hit)
            break;
        found = hit;
        list = hit->fFirstChild;
    }
    return found;
}

// ---------------------------------------------------------------------------
// Mouse

bool CViewManager::HandleMouseDown(EventRef event, FloatPoint where, UInt32 modifiers, double when) {
    StSave<EventRef> saveEvent(fCurrentEvent, event);
    StSave<bool> saveHandling(fInMouseHandling, true);
    CView* view = FindViewAt(where);
    bool handled = false;
    // In an active window this returns at once with handled false. In an inactive one it either
    // drags or selects the window and sets handled, so the loop below runs only for clicks in an
    // active window.
    const OSStatus dragStatus = HandleClickThrough(event, where, modifiers, when, false, &handled);
    // A refused drop and a cancelled drag are ordinary outcomes and are not reported to the user.
    if (dragStatus != noErr && dragStatus != dragNotAcceptedErr && dragStatus != userCanceledErr)
        ReportDropStatus(dragStatus);
    if (handled)
        return true;
    while (view) {
        CFocus* focus = view;
        // The only member of the focus chain has neither neighbour, so it is recognised by being
        // fFirstFocus.
        const bool inChain = focus->fPrevious || focus->fNext || fFirstFocus == focus;
        if (inChain && focus != fCurrentFocus) {
            ControlRef control = nullptr;
            // The focus is moved before the view sees the click, except over a scroll bar:
            // scrolling one view leaves the typing focus in another.
            const ControlPartCode part =
                FindControl(where.ToQDPoint(), fWindow->GetWindowRef(), &control);
            if (!(control && IsScrollBarPart(part)))
                SetFocus(view, true);
        }
        if (view->MouseDown(&where, modifiers, when))
            return true;
        // A false answer ends the search with the click unhandled; a true one lets it go on to the
        // views behind.
        if (!view->DrawsOwnBackground())
            return false;
        // A transparent view: a later sibling under the point, else the parent.
        CView* next = nullptr;
        // Only later siblings are tried, then the parent, so the walk goes forward or up and comes
        // to an end. With A and B under parent P, all under the point, and each declining, the
        // order is A, B, P, then P's later siblings.
        for (CView* sibling = view->fNextSibling; sibling; sibling = sibling->fNextSibling)
            if (sibling->HitTest(where)) {
                next = sibling;
                break;
            }
        view = next ? next : view->fParent;
    }
    return false;
}

// The status and handled are separate answers: a drag that started can set handled and still
// return an error. With fromClickActivation true, the active check and the selecting are both
// skipped, and handled becomes true only if a drag started.
OSStatus CViewManager::HandleClickThrough(EventRef, FloatPoint where, UInt32 modifiers, double,
                                          bool fromClickActivation, bool* handled) {
    *handled = false;
    // Called from HandleMouseDown this saves and restores true; called on its own it sets the flag
    // and clears it again.
    StSave<bool> saveHandling(fInMouseHandling, true);
    if (!fromClickActivation && fWindow->IsActive())
        return noErr;
    // A click on a drag source drags without activating the window; only the
    // first source under the point is tried.
    OSStatus status = noErr;
    // When StartDrag answers false the click is treated as if there were no source, though any
    // status it stored is still returned at the end.
    if (CDragger* source = FindDragSourceAt(where.ToQDPoint()))
        if (source->StartDrag(where, EventModifiers(modifiers), &status)) {
            *handled = true;
            return status;
        }
    if (!fromClickActivation) {
        // An ordinary click that reached an inactive window only selects it,
        // told to a script recorder as a script would say it.
        RecordWindowSelection(fWindow);
        fWindow->Select();
        *handled = true;
    }
    return status;
}

// The window's 'misc'/'slct' for a recorder (sent, never executed).
void RecordWindowSelection(CWindow* window) {
    // Recording is a side effect of the click: an Exception stops here, so the caller still goes
    // on to select the window.
    try {
        CAEObjectSpecifier specifier;
        if (window->MakeSpecifier(specifier, 0, nullptr, nullptr))
            AESendToSelf('misc', 'slct', kAEDontExecute, nullptr, "'----':@", specifier.Ptr());
    } catch (const Exception& exception) {
        exception.Log(true);
    }
}

// ---------------------------------------------------------------------------
// Contextual menus

void CViewManager::HandleContextualClick(EventRef event, FloatPoint where, UInt32 modifiers, double when) {
    StSave<EventRef> saveEvent(fCurrentEvent, event);
    StSave<bool> saveHandling(fInMouseHandling, true);
    CView* view = FindViewAt(where);
    if (!view)
        return;
    // GetContextualView answers this view during the click and the menu, and the earlier value
    // afterwards.
    StSave<CView*> saveView(fContextualView, view);
    {
        // The inner scope restores the flag before the menu opens, so it covers the MouseDown call
        // alone. That call's result is ignored; CanStartDragAt decides whether a menu appears.
        StSave<bool> saveFlag(view->fInContextualClick, true);
        view->MouseDown(&where, modifiers, when);
    }
    if (!view->CanStartDragAt(where))
        return;
    RunContextualMenu(view, where);
}

// fMenuDispatch and fSubmenus exist only while this runs. The AddContextual methods take a null
// fMenuDispatch as the sign that no menu is being built and answer paramErr.
void CViewManager::RunContextualMenu(CView* view, FloatPoint where) {
    // Starts as a null descriptor so that the disposal at the end is valid even if creating the
    // menu fails first.
    AEDesc selection = {typeNull, nullptr};
    MenuRef menu = nullptr;
    // Numbering restarts for each menu: the first submenu gets 20001, the next 20002, and none
    // collides with the main menu's 20000.
    fNextSubmenuID = kFirstContextualSubmenuID;
    fMenuDispatch = new std::vector<CMMDispatchInfo>;
    fSubmenus = new std::vector<MenuRef>;
    try {
        if (OSStatus status = CreateNewMenu(kContextualMenuID,
                                            kMenuAttrCondenseSeparators | kMenuAttrDoNotUseUserCommandKeys, &menu))
            RaiseOSErr(CODE_LOCATION, status);
        if (OSErr err = view->CopySelectionDesc(&selection))
            RaiseOSErr(CODE_LOCATION, err);
        if (OSStatus status = view->AddContextualMenuItems(menu))
            RaiseOSErr(CODE_LOCATION, status);
        // A menu without items is still offered when there is a selection, because the system can
        // add its own items for the selected data. With neither, nothing is shown.
        if (CountMenuItems(menu) > 0 || selection.descriptorType != typeNull) {
            // Fractions are dropped before the conversion: (10.7, 20.3) is converted as (10, 20).
            const CGPoint global = ConvertContentPointToScreen(
                fWindow->GetWindowRef(), CGPointMake(std::trunc(where.h), std::trunc(where.v)));
            UInt32 selectionType = kCMNothingSelected;
            MenuID menuID = 0;
            MenuItemIndex item = 0;
            const OSStatus status = ContextualMenuSelect(menu, CGPointToQDPoint(global), false, kCMHelpItemRemoveHelp,
                                                         nullptr, &selection, &selectionType, &menuID, &item);
            if (status != noErr && status != userCanceledErr)
                RaiseOSErr(CODE_LOCATION, status);
            if (status == noErr && selectionType == kCMMenuItemSelected)
                DispatchContextualChoice(view, &selection, menuID, item);
        }
    } catch (Exception& e) {
        // Errors from building the menu and from the chosen command both end here; control then
        // falls through to the cleanup below.
        e.Display();
    }
    // Called whether an item was chosen, the menu was cancelled or an Exception was caught.
    view->ContextualMenuClosed();
    delete fMenuDispatch;
    fMenuDispatch = nullptr;
    if (menu)
        ReleaseMenu(menu);
    delete fSubmenus;  // the submenus live on in their parent items until the menu goes
    fSubmenus = nullptr;
    AEDisposeDesc(&selection);
}

void CViewManager::DispatchContextualChoice(CView* view, const AEDesc* selection, MenuID menuID, MenuItemIndex item) {
    for (const CMMDispatchInfo& info : *fMenuDispatch) {
        // Both numbers must match, since item indexes repeat between menus: item 2 of menu 20000
        // is not item 2 of 20001. A choice with no entry does nothing.
        if (info.menuID != menuID || info.item != item)
            continue;
        // Application commands go through the normal command handling; the others go straight to
        // the view, together with the selection.
        if (info.isApplicationCommand) {
            HICommand command;
            command.attributes = kHICommandFromMenu;
            command.commandID = info.command;
            if (OSStatus status = ProcessHICommand(&command))
                RaiseOSErr(CODE_LOCATION, status);
        } else if (OSStatus status = view->HandleContextualMenuCommand(selection, kCMMenuItemSelected, info.command)) {
            RaiseOSErr(CODE_LOCATION, status);
        }
        return;
    }
}

OSStatus CViewManager::AddContextualMenuCommand(MenuRef menu, CFStringRef key, CFStringRef table,
                                                MenuItemAttributes attributes, UInt8 modifiers, UInt32 command,
                                                bool isApplicationCommand, MenuItemIndex* outItem) {
    if (!fMenuDispatch || !menu || !key)
        return paramErr;
    auto title = Adopt(CopyItemTitle(key, table));
    if (!title)
        return coreFoundationUnknownErr;
    MenuItemIndex item = 0;
    // A view command gets command ID 0 in the menu itself and is found again only through
    // fMenuDispatch.
    OSStatus status =
        AppendMenuItemTextWithCFString(menu, title, attributes, isApplicationCommand ? command : 0, &item);
    if (status != noErr)
        return status;
    // Recorded as soon as the item exists, so it can be dispatched even if setting its modifiers
    // fails.
    fMenuDispatch->push_back({GetMenuID(menu), item, command, isApplicationCommand});
    status = SetMenuItemModifiers(menu, item, modifiers);
    if (status == noErr && outItem)
        *outItem = item;
    return status;
}

// Registers an item that the caller has already put into a menu by other means; menuID and item
// must be the values the menu selection will report.
OSStatus CViewManager::AddContextualMenuDispatch(MenuID menuID, MenuItemIndex item, UInt32 command,
                                                 bool isApplicationCommand) {
    if (!fMenuDispatch)
        return paramErr;
    fMenuDispatch->push_back({menuID, item, command, isApplicationCommand});
    return noErr;
}

OSStatus CViewManager::AddContextualMenuSeparator(MenuRef menu) {
    if (!fMenuDispatch || !menu)
        return paramErr;
    return AppendMenuItemTextWithCFString(menu, CFSTR(""), kMenuItemAttrSeparator, 0, nullptr);
}

OSStatus CViewManager::AddContextualSubmenu(MenuRef menu, CFStringRef key, CFStringRef table, MenuRef* outSubmenu) {
    if (!fMenuDispatch || !menu || !key)
        return paramErr;
    MenuRef submenu = nullptr;
    // The number is used up even if creating the menu fails.
    if (OSStatus status = CreateNewMenu(fNextSubmenuID++, 0, &submenu))
        return status;
    fSubmenus->push_back(submenu);
    auto title = Adopt(CopyItemTitle(key, table));
    if (!title) {
        ReleaseMenu(submenu);
        return coreFoundationUnknownErr;
    }
    MenuItemIndex item = 0;
    OSStatus status = AppendMenuItemTextWithCFString(menu, title, kMenuItemAttrIgnoreMeta, 0, &item);
    if (status == noErr)
        status = SetMenuItemHierarchicalMenu(menu, item, submenu);
    ReleaseMenu(submenu);  // the parent item keeps it
    // The caller gets a borrowed reference, to fill the submenu with; it must not release it.
    if (status == noErr && outSubmenu)
        *outSubmenu = submenu;
    return status;
}

// ---------------------------------------------------------------------------
// Keys and help tags

bool CViewManager::HandleKeyDown(EventRef event) {
    StSave<EventRef> saveEvent(fCurrentEvent, event);
    // The block below uses fCurrentFocus without a check, so a focus must exist first.
    if (!EnsureFocus())
        return false;
    const OSStatus status = ReadKeyEvent(event, [this, event](UniChar character, UInt32 keyCode, UInt32 modifiers,
                                                              double when) -> OSStatus {
        char charCode = 0;
        const bool hasCode = GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, sizeof charCode,
                                               nullptr, &charCode) == noErr;
        bool movesFocus = false;
        // A false answer from FilterKey means the key goes no further. The cast through UInt8
        // prevents sign extension: code 0x8E arrives as 0x008E, not 0xFF8E. Without a Mac
        // character code the filter is skipped.
        if (hasCode && !fCurrentFocus->FilterKey(UniChar(UInt8(charCode)), modifiers, &movesFocus)) {
            // Shift reverses the direction.
            if (movesFocus)
                AdvanceFocus(!(modifiers & shiftKey));
            return noErr;
        }
        CView* view = GetFocusView();
        // The current focus need not yield a view; the key then counts as not handled.
        return view && view->HandleKeyDown(character, keyCode, modifiers, when) ? OSStatus(noErr) : OSStatus(eventNotHandledErr);
    });
    return status != eventNotHandledErr;
}

NSCursor* CViewManager::CopyCursorAt(FloatPoint where, UInt32 modifiers) {
    if (CView* view = FindViewAt(where))
        return view->CopyCursorAt(where, modifiers);
    // Retained so that the caller owns a reference here as it does for a view's cursor.
    return static_cast<NSCursor*>(NSCursor::arrowCursor()->retain());
}

CView* CViewManager::FindHelpTagView(FloatPoint where) {
    CView* deepest = FindViewAt(where);
    auto hasContent = [&where](CView* view) {
        CFStringRef main = nullptr, extended = nullptr;
        Rect area;
        short placement = 0;
        const bool has = view->GetHelpTagContent(where, &main, &extended, &area, &placement);
        // Adopted after the call has filled the pointers, so both strings are released when the
        // lambda returns.
        auto heldMain = Adopt(main), heldExtended = Adopt(extended);  // only whether there is content counts
        return has;
    };
    // The deepest view wins if it has content or if it stops the search; null is returned where no
    // view is.
    if (!deepest || hasContent(deepest) || !deepest->DrawsOwnBackground())
        return deepest;
    // Climbs until an ancestor has content, or one without content answers false to
    // DrawsOwnBackground. If none has any, the deepest view is the answer although it has no
    // content itself.
    for (CView* ancestor = deepest->fParent; ancestor; ancestor = ancestor->fParent) {
        if (hasContent(ancestor))
            return ancestor;
        if (!ancestor->DrawsOwnBackground())
            break;
    }
    return deepest;
}
