/*
 * Attaches help content callbacks to views, windows and menus by storing the function pointer as a
 * property of the target. A request empties the outputs, fetches the callback through the matching
 * getter and calls it to supply content; a disposal fetches it again and calls it with the dispose
 * request. The callback that supplied content therefore has to stay installed until that content
 * has been disposed of. Having no callback is not an error: requests then answer
 * kHMContentNotProvided with noErr. The tag delay is a single value shared by all targets.
 */
#include "HIToolbox/HelpTags.h"

namespace {

// Views and windows can share one tag because their properties are kept on different objects;
// menus use a tag of their own.
constexpr OSType kHelpCreator = 'HMgr';
constexpr OSType kHelpCallbackTag = 'ccbk';
constexpr OSType kMenuHelpCallbackTag = 'mcbk';

Duration gTagDelay = 500;

// Asks the content callback installed on a control or window (none: nothing
// provided) to supply or to dispose of help content.
template <class Target, class Callback>
OSStatus SupplyContent(Target target, OSStatus (*getCallback)(Target, Callback*), Point globalMouse,
                       HMContentProvidedType* outProvided, HMHelpContentRec* outContent) {
    *outProvided = kHMContentNotProvided;
    *outContent = HMHelpContentRec();
    Callback callback = nullptr;
    // The outputs were reset above, so a failing getter or a missing callback leaves the caller
    // with empty content rather than stale data.
    if (OSStatus status = getCallback(target, &callback))
        return status;
    if (!callback)
        return noErr;
    return callback(target, globalMouse, kHMSupplyContent, outProvided, outContent);
}

template <class Target, class Callback>
OSStatus DisposeContent(Target target, OSStatus (*getCallback)(Target, Callback*), HMHelpContentRec* content) {
    Callback callback = nullptr;
    if (OSStatus status = getCallback(target, &callback))
        return status;
    if (!callback)
        return noErr;
    // The callback's signature demands this output, but its value is not used when disposing. The
    // zero point passed below is likewise a filler, as no mouse position applies.
    HMContentProvidedType provided = kHMContentNotProvided;
    return callback(target, Point{0, 0}, kHMDisposeContent, &provided, content);
}

}  // namespace

OSStatus HMInstallControlContentCallback(ControlRef control, HMControlContentUPP callback) {
    if (!control)
        return paramErr;
    if (!callback) {
        // The result is dropped on purpose of the contract: removing a callback that was not
        // installed succeeds.
        RemoveControlProperty(control, kHelpCreator, kHelpCallbackTag);
        return noErr;
    }
    // What is stored is the pointer's own bytes, hence the address of the parameter and its size.
    return SetControlProperty(control, kHelpCreator, kHelpCallbackTag, sizeof callback, &callback);
}

OSStatus HMGetControlContentCallback(ControlRef control, HMControlContentUPP* outCallback) {
    if (!control || !outCallback)
        return paramErr;
    *outCallback = nullptr;
    ByteCount size = 0;
    const OSStatus status =
        GetControlProperty(control, kHelpCreator, kHelpCallbackTag, sizeof *outCallback, &size, outCallback);
    // A missing property means no callback: the caller gets null with noErr, and SupplyContent
    // relies on that to tell absence from failure.
    return status == errControlPropertyNotFound ? OSStatus(noErr) : status;
}

OSStatus HMRequestControlHelpContent(ControlRef control, Point globalMouse, HMContentProvidedType* outProvided,
                                     HMHelpContentRec* outContent) {
    if (!control || !outProvided || !outContent)
        return paramErr;
    return SupplyContent(control, HMGetControlContentCallback, globalMouse, outProvided, outContent);
}

OSStatus HMDisposeControlHelpContent(ControlRef control, HMHelpContentRec* content) {
    if (!control || !content)
        return paramErr;
    return DisposeContent(control, HMGetControlContentCallback, content);
}

OSStatus HMInstallWindowContentCallback(WindowRef window, HMWindowContentUPP callback) {
    if (!window)
        return errInvalidWindowRef;
    if (!callback) {
        const OSStatus status = RemoveWindowProperty(window, kHelpCreator, kHelpCallbackTag);
        // Only the not-found status is turned into success; other window errors reach the caller.
        return status == errWindowPropertyNotFound ? OSStatus(noErr) : status;
    }
    return SetWindowProperty(window, kHelpCreator, kHelpCallbackTag, sizeof callback, &callback);
}

OSStatus HMGetWindowContentCallback(WindowRef window, HMWindowContentUPP* outCallback) {
    if (!window)
        return errInvalidWindowRef;
    if (!outCallback)
        return paramErr;
    *outCallback = nullptr;
    ByteCount size = 0;
    HMWindowContentUPP callback = nullptr;
    const OSStatus status =
        GetWindowProperty(window, kHelpCreator, kHelpCallbackTag, sizeof callback, &size, &callback);
    if (status == errWindowPropertyNotFound)
        return noErr;
    // The pointer is read into a local and handed over only if the stored size matches, so a
    // property of another size is never passed on as a callable pointer.
    if (status == noErr && size == sizeof callback)
        *outCallback = callback;
    return status;
}

OSStatus HMRequestWindowHelpContent(WindowRef window, Point globalMouse, HMContentProvidedType* outProvided,
                                    HMHelpContentRec* outContent) {
    if (!outProvided || !outContent)
        return paramErr;
    // The window is not checked here: for a null one the getter returns errInvalidWindowRef, and
    // SupplyContent passes it on after resetting the outputs.
    return SupplyContent(window, HMGetWindowContentCallback, globalMouse, outProvided, outContent);
}

OSStatus HMDisposeWindowHelpContent(WindowRef window, HMHelpContentRec* content) {
    if (!content)
        return paramErr;
    return DisposeContent(window, HMGetWindowContentCallback, content);
}

OSStatus HMInstallMenuItemContentCallback(MenuRef menu, HMMenuItemContentUPP callback) {
    if (!menu)
        return paramErr;
    if (!callback) {
        // Item numbers start at 1, so item 0 is used as the place for a property of the menu as a
        // whole. One callback thus serves all of its items.
        RemoveMenuItemProperty(menu, 0, kHelpCreator, kMenuHelpCallbackTag);
        return noErr;
    }
    return SetMenuItemProperty(menu, 0, kHelpCreator, kMenuHelpCallbackTag, sizeof callback, &callback);
}

OSStatus HMGetMenuItemContentCallback(MenuRef menu, HMMenuItemContentUPP* outCallback) {
    if (!menu || !outCallback)
        return paramErr;
    *outCallback = nullptr;
    ByteCount size = 0;
    const OSStatus status =
        GetMenuItemProperty(menu, 0, kHelpCreator, kMenuHelpCallbackTag, sizeof *outCallback, &size, outCallback);
    if (status == menuItemPropertyNotFoundErr)
        return noErr;
    // A size mismatch clears the pointer, since the property was read straight into the caller's
    // variable.
    if (status == noErr && size != sizeof *outCallback)
        *outCallback = nullptr;
    return status;
}

namespace {

// Describes one item as both selected and under the mouse. The virtual top and bottom come from
// the item's rectangle, not from the extent of the whole menu.
MenuTrackingData TrackingDataOf(MenuRef menu, MenuItemIndex item, const QDRect& itemRect) {
    MenuTrackingData data;
    data.menu = menu;
    data.itemSelected = item;
    data.itemUnderMouse = item;
    data.itemRect = itemRect;
    data.virtualMenuTop = itemRect.top;
    data.virtualMenuBottom = itemRect.bottom;
    return data;
}

}  // namespace

OSStatus HMRequestMenuItemHelpContent(MenuRef menu, MenuItemIndex item, const QDRect& itemRect,
                                      HMContentProvidedType* outProvided, HMHelpContentRec* outContent) {
    if (!menu || !outProvided || !outContent)
        return paramErr;
    *outProvided = kHMContentNotProvided;
    *outContent = HMHelpContentRec();
    // In a menu of five items, 1 to 5 pass while 0 and 6 are rejected, with the outputs already
    // emptied.
    if (item < 1 || item > CountMenuItems(menu))
        return menuItemNotFoundErr;
    HMMenuItemContentUPP callback = nullptr;
    if (OSStatus status = HMGetMenuItemContentCallback(menu, &callback))
        return status;
    if (!callback)
        return noErr;
    // The tracking data lives on this stack frame, so a callback must not keep the pointer.
    const MenuTrackingData data = TrackingDataOf(menu, item, itemRect);
    return callback(&data, kHMSupplyContent, outProvided, outContent);
}

OSStatus HMDisposeMenuItemHelpContent(MenuRef menu, MenuItemIndex item, HMHelpContentRec* content) {
    if (!menu || !content)
        return paramErr;
    HMMenuItemContentUPP callback = nullptr;
    // The status is not looked at: on failure the callback stays null and there is nothing to
    // call. The item number is not range-checked either, so content can still be disposed of after
    // the menu has lost that item.
    HMGetMenuItemContentCallback(menu, &callback);
    if (!callback)
        return noErr;
    // No item rectangle is passed to a disposal, so the content's hot rectangle takes its place.
    const MenuTrackingData data = TrackingDataOf(menu, item, content->absHotRect);
    HMContentProvidedType provided = kHMContentNotProvided;
    return callback(&data, kHMDisposeContent, &provided, content);
}

CFStringRef HMCopyTagText(const HMHelpContentRec& content) {
    // An empty string counts as no text, so an empty first slot falls through to the second. The
    // result is a copy and outlives the disposal of the content.
    for (const HMHelpContent& slot : content.content)
        if (slot.contentType == kHMCFStringContent && slot.tagCFString && CFStringGetLength(slot.tagCFString) > 0)
            return CFStringCreateCopy(nullptr, slot.tagCFString);
    return nullptr;
}

OSStatus HMSetTagDelay(Duration delay) {
    // Zero is accepted; a negative delay is refused and the previous one stays in force.
    if (delay < 0)
        return paramErr;
    gTagDelay = delay;
    return noErr;
}

OSStatus HMGetTagDelay(Duration* outDelay) {
    if (!outDelay)
        return paramErr;
    *outDelay = gTagDelay;
    return noErr;
}
