/*
 * Shows the find window's two pop-up menus modally and turns the chosen item into search strings
 * and options, or into a command the caller acts on. Each chooser creates a throwaway menu, has
 * its manager fill it, places it through the shared positioning helper, reads the choice back and
 * only then releases the menu. The save sheet is the reverse path: it asks for a name, either
 * through a registered asker or the built-in string-entry sheet, and stores the current strings
 * under it.
 */
#include "find/FindPopUpMenus.h"

#include "CoreFoundation/CFBundle.h"
#include "HIToolbox/HIView.h"
#include "HIToolbox/MacWindows.h"
#include "find/CFindManager.h"
#include "find/XQGrepPatternManager.h"
#include "foundation/ErrorAlerts.h"
#include "textengine/CTextStorage.h"
#include "windows/CWindow.h"
#include "windows/XQStringEntryDialogController.h"
#include "scripting/CAERecord.h"

MenuItemIndex PopUpMenuBelow(ControlRef control, MenuRef menu) {
    // The zeroed rectangles stand in when there is no control or window, which puts the menu at
    // (0, 4). Otherwise the content origin is added to the control's frame: content top 100, frame
    // y 20 and height 22 give 146.
    HIRect frame = {};
    if (control)
        HIViewGetFrame(control, &frame);  // in the content view, which holds the controls
    QDRect content = {};
    if (WindowRef window = control ? GetControlOwner(control) : nullptr)
        GetWindowBounds(window, kWindowContentRgn, &content);
    const Point where = {static_cast<short>(content.top + frame.origin.y + frame.size.height + 4),
                         static_cast<short>(content.left + frame.origin.x)};
    UInt32 selectionType = 0;
    MenuID menuID = 0;
    MenuItemIndex item = 0;
    // A dismissed menu and a failed call both come back as 0, so callers cannot tell them apart.
    if (ContextualMenuSelect(menu, where, false, 0, nullptr, nullptr, &selectionType, &menuID, &item) != noErr)
        return 0;
    return item;
}

bool ChooseRecentSearch(ControlRef popUp, ChosenRecentSearch* chosen) {
    CFindManager* manager = CFindManager::Shared();
    MenuRef menu = nullptr;
    if (!manager || CreateNewMenu(0, 0, &menu) != noErr)
        return false;
    // The handler has to be in place before the status update below, which is what makes it fill
    // the menu.
    CFindManager::InstallHistoryMenuHandler(menu);
    // Filled now: a pop-up chosen from without being shown is not opened.
    UpdateMenuItemsStatus(menu, kMenuContextPullDown);
    const MenuItemIndex item = PopUpMenuBelow(popUp, menu);
    CFStringRef search = nullptr, replacement = nullptr;
    OSType mode = 0;
    CAERecord options;
    AECreateList(nullptr, 0, true, options.Ptr());
    // Item 0 is turned into userCanceledErr so that one status test covers both a dismissal and a
    // failed lookup. The lookup takes the menu, so the menu is released only afterwards.
    const OSStatus status =
        item ? manager->GetHistoryMenuItem(menu, item, &search, &replacement, &mode, options.Ptr()) : userCanceledErr;
    ReleaseMenu(menu);
    if (status != noErr)
        return false;
    // The result is written only from here on; a false return leaves the caller's struct
    // untouched.
    chosen->search = Adopt(search);
    chosen->replacement = Adopt(replacement);
    chosen->grep = mode == 'Grep';
    chosen->caseSensitive = options.GetBoolean('Case', false, kAEFlagQuiet);
    chosen->entireWord = options.GetBoolean('Wrds', false, kAEFlagQuiet);
    return true;
}

ChosenGrepPattern ChooseGrepPattern(ControlRef popUp) {
    ChosenGrepPattern chosen;
    MenuRef menu = nullptr;
    if (CreateNewMenu(0, 0, &menu) != noErr)
        return chosen;
    XQGrepPatternManager& patterns = XQGrepPatternManager::Shared();
    if (patterns.PrepareMenu(menu, true, true) == noErr) {
        const MenuItemIndex item = PopUpMenuBelow(popUp, menu);
        if (item)
            GetMenuItemCommandID(menu, item, &chosen.command);
        CFStringRef search = nullptr, replacement = nullptr;
        // Only a pattern item has strings to extract. For another item the command alone is
        // returned.
        if (chosen.command == kChooseGrepPatternCommand &&
            patterns.ExtractPatternFromMenu(menu, item, &search, &replacement) == noErr) {
            chosen.search = search;
            chosen.replacement = replacement;
        }
    }
    // Cleanup takes the menu, so it comes before the release, and it runs even when preparing the
    // menu failed.
    patterns.CleanupPatternMenu(menu);
    ReleaseMenu(menu);
    return chosen;
}

OSStatus RunSaveAsGrepPatternSheet(CWindow* owner, SmartPtr<CTextStorage> search, SmartPtr<CTextStorage> replacement) {
    // The setup's add-grep-pattern sheet names the pattern where it is installed.
    if (GrepPatternNameAsker asker = GetGrepPatternNameAsker()) {
        const bool shown = asker(owner ? owner->GetWindowRef() : nullptr, [search, replacement](CFStringRef name) {
            if (!name || CFStringGetLength(name) == 0)
                return;
            if (OSStatus err = SaveFindStringsAsGrepPattern(name, search.Get(), replacement.Get()))
                ShowErrorAlert(err);
        });
        return shown ? noErr : OSStatus(userCanceledErr);
    }
    auto text = [](CFStringRef key) {
        // The key is also the fallback value, so an entry missing from the SearchWindow table
        // shows the English text.
        return Adopt(CFBundleCopyLocalizedString(CFBundleGetMainBundle(), key, key, CFSTR("SearchWindow")));
    };
    XQStringEntryDialogController* sheet = XQStringEntryDialogController::stringEntryDialogController(
        text(CFSTR("Save the search and replacement as the grep pattern:")), text(CFSTR("Save")), nullptr, nullptr);
    if (!sheet)
        return memFullErr;
    return sheet->runModalForCWindow(owner, [search, replacement](CFStringRef name) {
        if (!name)
            return;
        if (OSStatus err = SaveFindStringsAsGrepPattern(name, search.Get(), replacement.Get()))
            ShowErrorAlert(err);
    });
}
