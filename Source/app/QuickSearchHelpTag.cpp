/*
 * Answers the Help Manager's requests for one item of a menu. The callback is installed on the
 * whole menu, so it first finds the command under the mouse and declines the others. The string
 * made for a supply request travels in the content record and is released when that record comes
 * back for disposal.
 */
#include "app/QuickSearchHelpTag.h"

#include "CoreFoundation/CFBundle.h"
#include "CoreServices/Resources.h"

OSStatus QuickSearchHelpTagCallback(const MenuTrackingData* tracking, HMContentRequest request,
                                    HMContentProvidedType* outProvided, HMHelpContentRec* ioContent) {
    if (!tracking || !outProvided || !ioContent)
        return paramErr;
    if (request == kHMDisposeContent) {
        HMHelpContent& first = ioContent->content[kHMMinimumContentIndex];
        // The type is checked first because the string field has a meaning only for this kind of
        // content. Setting it to null afterwards keeps a second disposal from releasing it again.
        if (first.contentType == kHMCFStringContent && first.tagCFString) {
            CFRelease(first.tagCFString);
            first.tagCFString = nullptr;
        }
        return noErr;
    }
    *outProvided = kHMContentNotProvided;
    MenuCommand command = 0;
    // Declining is not an error: the result is noErr, with "not provided" already stored above.
    if (request != kHMSupplyContent ||
        GetMenuItemCommandID(tracking->menu, tracking->itemUnderMouse, &command) != noErr ||
        command != kQuickSearchCommand)
        return noErr;
    // The key is also the default value, so a table without this entry gives the key itself as the
    // text.
    CFStringRef text = CFBundleCopyLocalizedString(CFBundleGetMainBundle(), CFSTR("QUICK_SEARCH_EMACS_TOOLTIP"),
                                                   CFSTR("QUICK_SEARCH_EMACS_TOOLTIP"), CFSTR("SearchWindow"));
    if (!text)
        return noErr;
    ioContent->version = kMacHelpVersion;
    ioContent->absHotRect = tracking->itemRect;
    ioContent->tagSide = 4;  // below the item
    ioContent->content[kHMMinimumContentIndex].contentType = kHMCFStringContent;
    ioContent->content[kHMMinimumContentIndex].tagCFString = text;
    ioContent->content[kHMMaximumContentIndex].contentType = kHMNoContent;
    *outProvided = kHMContentProvided;
    return noErr;
}

OSStatus InstallQuickSearchHelpTag() {
    MenuRef menu = GetMenuRef(kQuickSearchMenuID);
    return menu ? HMInstallMenuItemContentCallback(menu, QuickSearchHelpTagCallback) : OSStatus(resNotFound);
}
