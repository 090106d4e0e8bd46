/*
 * Builds the filter menu from the host's answers and the filter store, and turns a chosen item
 * into calls on the host. Commands come in by two ways: the menu's own event handler, and the
 * pop-up button's handler, which reads the chosen item from the control value and goes through
 * ChooseItem. Both end in HandleCommand. fMenu is the menu served at present; AttachMenu sets it,
 * so a menu must be attached before the handlers can rebuild it or ChooseItem can run an item.
 */
#include "browser/FileFilterMenuHelper.h"

#include "browser/XQRuleEditorWindowController.h"
#include "CoreFoundation/CFPreferences.h"
#include "files/FileFilterFormat.h"
#include "files/FileFilterStorage.h"
#include "foundation/ObjectRef.h"
#include "HIToolbox/StandardControls.h"
#include "windows/CView.h"

#include <string>

namespace {

const EventTypeSpec kMenuEvents[] = {
    {kEventClassMenu, kEventMenuPopulate},
    {kEventClassCommand, kEventCommandProcess},
};

// Every Menu Manager call of a build: the first error ends it.
class MenuBuild {
public:
    explicit MenuBuild(MenuRef menu) : fMenu(menu) {}
    OSStatus Status() const { return fStatus; }

    // Answers the new item's number, or 0 once a call has failed; Indent, Check and CarryID skip
    // item 0, so BuildMenu needs no test after each line. kMenuItemAttrIgnoreMeta keeps characters
    // such as the bracket in "(none)" as plain text; the Menu Manager would otherwise read it as a
    // sign to disable the item.
    MenuItemIndex Append(CFStringRef title, MenuCommand command, MenuItemAttributes attributes = 0) {
        MenuItemIndex item = 0;
        if (fStatus == noErr)
            fStatus = AppendMenuItemTextWithCFString(fMenu, title, attributes | kMenuItemAttrIgnoreMeta, command, &item);
        return fStatus == noErr ? item : 0;
    }
    void Separator() { Append(CFSTR("-"), 0, kMenuItemAttrSeparator); }
    void Indent(MenuItemIndex item, bool indent) {
        if (indent && item && fStatus == noErr)
            fStatus = SetMenuItemIndent(fMenu, item, 1);
    }
    void Check(MenuItemIndex item, bool checked) {
        if (item && checked)
            SetItemMark(fMenu, item, checkMark);
    }
    // The ID must fit 255 UTF-8 bytes plus the closing null; a longer one sets fStatus and so ends
    // the build. The null itself is not stored: an ID of 36 ASCII characters becomes a property of
    // 36 bytes, the length CopyFilterIDOfItem reads back.
    void CarryID(MenuItemIndex item, CFStringRef uniqueID) {
        if (!item || fStatus != noErr)
            return;
        char text[256] = {};
        if (!CFStringGetCString(uniqueID, text, sizeof text, kCFStringEncodingUTF8)) {
            fStatus = -4960;
            return;
        }
        fStatus = SetMenuItemProperty(fMenu, item, FileFilterMenuHelper::kPropertyCreator,
                                      FileFilterMenuHelper::kFilterIDPropertyTag, std::char_traits<char>::length(text),
                                      text);
    }

private:
    MenuRef fMenu;
    OSStatus fStatus = noErr;
};

bool Equal(CFStringRef a, CFStringRef b) { return a && b && CFEqual(a, b); }

CFStringRef CopyEllipsisTitle(CFStringRef format) {
    return CFStringCreateWithFormat(nullptr, nullptr, format, UniChar(0x2026));
}

}  // namespace

FileFilterMenuHelper::FileFilterMenuHelper(unsigned options) : fOptions(options) {}

// The handlers hold a bare pointer to this helper, so they go first; the owned menu is released
// last, after DetachMenu has taken the handler off it.
FileFilterMenuHelper::~FileFilterMenuHelper() {
    DetachMenu();
    if (fPopupHandler)
        RemoveEventHandler(fPopupHandler);  // nothing when the button has gone already
    if (fOwnedMenu)
        ReleaseMenu(fOwnedMenu);
}

OSStatus FileFilterMenuHelper::AttachPopupButton(ControlRef popup) {
    if (!popup)
        return paramErr;
    OSStatus err = noErr;
    MenuRef menu = CreateMenu(&err);
    if (!menu)
        return err;
    // CreateMenu has already moved the helper to the new menu through AttachMenu, so the old one
    // has no handler of the helper left when it is released.
    if (fOwnedMenu)
        ReleaseMenu(fOwnedMenu);
    fOwnedMenu = menu;
    if (fPopupHandler)
        RemoveEventHandler(fPopupHandler);
    fPopupHandler = nullptr;
    fPopup = popup;
    if ((err = SetControlData(popup, 0, kControlPopupButtonMenuRefTag, sizeof menu, &menu)) != noErr)
        return err;
    static const EventTypeSpec kPopupEvents[] = {{kEventClassControl, kEventControlTrack},
                                                 {kEventClassControl, kEventControlHit}};
    err = InstallControlEventHandler(popup, PopupEventHandler, std::size(kPopupEvents), kPopupEvents, this,
                                     &fPopupHandler);
    ShowCurrentInPopup();
    return err;
}

// The pop-up shows the item of the current filter.
void FileFilterMenuHelper::ShowCurrentInPopup() {
    if (!fPopup || !fMenu)
        return;
    // Maximum first: the control keeps its value within its range, and the value is the item
    // number. With the "Show" group and no filter chosen, "(none)" comes after a header, three
    // modes, the SCM item, a separator and a header, so the value becomes 8. When no item matches,
    // the old value stays.
    SetControl32BitMaximum(fPopup, CountMenuItems(fMenu));
    if (MenuItemIndex item = FindItemForFilterID(fMenu, GetCurrentFilterID()))
        SetControl32BitValue(fPopup, item);
}

OSStatus FileFilterMenuHelper::PopupEventHandler(EventHandlerCallRef, EventRef event, void* helper) {
    auto* self = static_cast<FileFilterMenuHelper*>(helper);
    if (GetEventKind(event) == kEventControlTrack) {
        // About to open: the menu as the store and the host are now.
        if (self->fMenu)
            self->BuildMenu(self->fMenu);
        // The rebuild can shift item numbers: with options 0 the first saved filter is item 3, and
        // a new one sorted ahead of it moves it to 4. The value is set again so that the button
        // opens on the right item.
        self->ShowCurrentInPopup();
        return eventNotHandledErr;  // the button tracks as usual
    }
    ControlPartCode part = kControlNoPart;
    GetEventParameter(event, kEventParamControlPart, typeControlPartCode, nullptr, sizeof part, nullptr, &part);
    // By the time of the hit the control value is the item the user picked.
    if (part == kControlMenuPart && self->fPopup)
        self->ChooseItem(MenuItemIndex(GetControl32BitValue(self->fPopup)));
    return eventNotHandledErr;
}

OSStatus FileFilterMenuHelper::AttachMenu(MenuRef menu) {
    if (!menu)
        return paramErr;
    DetachMenu();
    OSStatus err = InstallEventHandler(GetMenuEventTarget(menu), MenuEventHandler, std::size(kMenuEvents),
                                       kMenuEvents, this, &fHandler);
    if (err == noErr)
        err = BuildMenu(menu);
    if (err != noErr) {
        if (fHandler)
            RemoveEventHandler(fHandler);
        fHandler = nullptr;
        return err;
    }
    // fMenu is set last, so GetMenu() does not yet answer this menu while MenuBuilt runs; the host
    // must use the menu it is passed.
    MenuBuilt(menu, FindItemForFilterID(menu, GetCurrentFilterID()));
    fMenu = menu;
    return noErr;
}

void FileFilterMenuHelper::DetachMenu() {
    if (fHandler)
        RemoveEventHandler(fHandler);
    fHandler = nullptr;
    fMenu = nullptr;
}

MenuRef FileFilterMenuHelper::CreateMenu(OSStatus* err) {
    MenuRef menu = nullptr;
    OSStatus status = CreateNewMenu(0, 0, &menu);
    if (status == noErr)
        status = AttachMenu(menu);
    if (status != noErr && menu) {
        ReleaseMenu(menu);
        menu = nullptr;
    }
    if (err)
        *err = status;
    return menu;
}

// Starts from an empty menu each time, so items, marks and carried IDs come from the present store
// and host. The current ID is asked once and not retained, so it must stay valid until the build
// ends. After an error the items appended so far remain.
OSStatus FileFilterMenuHelper::BuildMenu(MenuRef menu) {
    if (!menu)
        return paramErr;
    DeleteMenuItems(menu, 1, CountMenuItems(menu));
    MenuBuild build(menu);
    const bool showGroup = fOptions & kOptionShowGroup;
    CFStringRef currentID = GetCurrentFilterID();
    if (showGroup) {
        build.Append(CFSTR("Show"), 0, kMenuItemAttrSectionHeader);
        const std::pair<CFStringRef, MenuCommand> modes[] = {{CFSTR("All Available"), kCommandShowAllAvailable},
                                                             {CFSTR("Text Files Only"), kCommandShowTextFilesOnly},
                                                             {CFSTR("Everything"), kCommandShowEverything}};
        // The mode is an index into modes, whose order follows the command numbers: mode 1 ticks
        // "Text Files Only", and HandleCommand gets 1 back from 11405 - 11404. Reordering one
        // without the other would tick the wrong item.
        const int mode = GetShowMode();
        for (int i = 0; i < 3; ++i) {
            MenuItemIndex item = build.Append(modes[i].first, modes[i].second);
            build.Indent(item, true);
            build.Check(item, mode == i);
        }
        // The SCM item is appended even when hidden, so the items after it have the same numbers
        // either way.
        const bool scmVisible =
            CFPreferencesGetAppBooleanValue(CFSTR("ShowSCMDataCommandIsVisible"), kCFPreferencesCurrentApplication,
                                            nullptr);
        MenuItemIndex scm =
            build.Append(CFSTR("SCM Admin Data"), kCommandShowSCMAdminData, scmVisible ? MenuItemAttributes(0) : MenuItemAttributes(kMenuItemAttrHidden));
        build.Indent(scm, true);
        build.Check(scm, GetShowSCMAdminData());
        build.Separator();
        build.Append(CFSTR("File Filters"), 0, kMenuItemAttrSectionHeader);
    }
    MenuItemIndex none = build.Append(CFSTR("(none)"), kCommandNoFilter);
    build.Indent(none, showGroup);
    build.Check(none, currentID == nullptr);
    if (fOptions & kOptionCurrentCriteria) {
        build.Separator();
        MenuItemIndex item = build.Append(kCurrentCriteriaFilterName, kCommandChooseFilter);
        build.CarryID(item, kCurrentCriteriaFilterID);
        build.Check(item, Equal(currentID, kCurrentCriteriaFilterID));
    }
    // Set by the first filter with a usable ID, which also puts in the separator; a store without
    // such filters leaves no stray line.
    bool anyFilter = false;
    if (gFileFilterStorage)
        gFileFilterStorage->EnumerateFiltersByName([&](CFDictionaryRef filter, CFIndex, bool* stop) {
            CFTypeRef uniqueID = CFDictionaryGetValue(filter, kFilterUniqueIDKey);
            CFTypeRef name = CFDictionaryGetValue(filter, kFilterNameKey);
            if (!uniqueID || CFGetTypeID(uniqueID) != CFStringGetTypeID())
                return;  // a filter without an ID cannot be chosen again; it is left out
            if (!anyFilter)
                build.Separator();
            anyFilter = true;
            CFStringRef title = name && CFGetTypeID(name) == CFStringGetTypeID() ? static_cast<CFStringRef>(name)
                                                                                : CFSTR("");
            MenuItemIndex item = build.Append(title, kCommandChooseFilter);
            build.Indent(item, showGroup);
            build.CarryID(item, static_cast<CFStringRef>(uniqueID));
            // The current ID may belong to a filter that is gone from the store; then no filter is
            // ticked, and "(none)" is not ticked either.
            build.Check(item, Equal(currentID, static_cast<CFStringRef>(uniqueID)));
            *stop = build.Status() != noErr;
        });
    // With options 12 and no saved filters the menu is "(none)", "New…", "Manage Filters…" without
    // a line; one filter adds a line above itself and one above "New…".
    const bool somethingAbove = anyFilter || (fOptions & kOptionCurrentCriteria);
    if (fOptions & kOptionNewItem) {
        if (somethingAbove)
            build.Separator();
        auto title = Adopt(CopyEllipsisTitle(CFSTR("New%C")));
        build.Append(title, kCommandNewFilter);
    }
    if (fOptions & kOptionManageItem) {
        if (!(fOptions & kOptionNewItem) && somethingAbove)
            build.Separator();
        auto title = Adopt(CopyEllipsisTitle(CFSTR("Manage Filters%C")));
        build.Append(title, kCommandManageFilters);
    }
    return build.Status();
}

// The first call asks only for the size, the second fills a buffer of that size. Items without the
// property, such as separators and "(none)", give null.
CFStringRef FileFilterMenuHelper::CopyFilterIDOfItem(MenuRef menu, MenuItemIndex item) {
    ByteCount size = 0;
    if (GetMenuItemPropertySize(menu, item, kPropertyCreator, kFilterIDPropertyTag, &size) != noErr)
        return nullptr;
    std::string text(size, '\0');
    if (GetMenuItemProperty(menu, item, kPropertyCreator, kFilterIDPropertyTag, size, &size, text.data()) != noErr)
        return nullptr;
    return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text.data()), CFIndex(size),
                                   kCFStringEncodingUTF8, false);
}

MenuItemIndex FileFilterMenuHelper::FindItemForFilterID(MenuRef menu, CFStringRef uniqueID) const {
    const UInt16 count = menu ? CountMenuItems(menu) : 0;
    for (MenuItemIndex item = 1; item <= count; ++item) {
        if (uniqueID) {
            auto carried = Adopt(CopyFilterIDOfItem(menu, item));
            if (carried && CFEqual(carried.Get(), uniqueID))
                return item;
        } else {
            MenuCommand command = 0;
            GetMenuItemCommandID(menu, item, &command);
            if (command == kCommandNoFilter)
                return item;
        }
    }
    return 0;
}

// Fills in the command as the menu would send it. Without kHICommandFromMenu, HandleCommand would
// accept kCommandChooseFilter and choose nothing, as only the item carries the ID.
OSStatus FileFilterMenuHelper::ChooseItem(MenuItemIndex item) {
    HICommand command;
    if (!fMenu || GetMenuItemCommandID(fMenu, item, &command.commandID) != noErr)
        return eventNotHandledErr;
    command.attributes = kHICommandFromMenu;
    command.menu.menuRef = fMenu;
    command.menu.menuItemIndex = item;
    return HandleCommand(command);
}

// The current criteria come from the host, other filters from the store; if the host has none to
// give, that ID is looked up in the store too. SetFilter runs before MenuItemChosen, so the host
// has been given the filter when it hears of the item.
void FileFilterMenuHelper::ChooseFilterOfItem(MenuRef menu, MenuItemIndex item) {
    auto uniqueID = Adopt(CopyFilterIDOfItem(menu, item));
    if (!uniqueID)
        return;
    if (CFEqual(uniqueID.Get(), kCurrentCriteriaFilterID)) {
        auto criteria = Adopt(CopyCurrentCriteria());
        if (criteria) {
            SetFilter(uniqueID, criteria);
            MenuItemChosen(menu, item);
            return;
        }
    }
    OSErr err = noErr;
    auto filter = Adopt(gFileFilterStorage ? gFileFilterStorage->CopyFilterForUniqueID(uniqueID, &err) : nullptr);
    if (!filter)
        return;  // deleted meanwhile: the choice is let go
    SetFilter(uniqueID, filter);
    MenuItemChosen(menu, item);
}

void FileFilterMenuHelper::CreateNewFilter() {
    if (fEditorOpen)
        return;
    // Keeps a second sheet from starting while one is open; the callback or a failed start clears
    // it. The callback keeps a bare pointer to the helper, so the helper has to live until the
    // editor ends.
    fEditorOpen = true;
    OSStatus err = XQRuleEditorWindowController::BeginSheetForFilter(
        nullptr, GetSheetWindow(), [this](CFDictionaryRef filter, bool) {
            fEditorOpen = false;
            if (!filter) {
                ShowCurrentInPopup();  // cancelled: the pop-up shows the current filter again
                return;
            }
            CFTypeRef uniqueID = CFDictionaryGetValue(filter, kFilterUniqueIDKey);
            if (!uniqueID || CFGetTypeID(uniqueID) != CFStringGetTypeID())
                return;
            // The new filter is in the store but not yet in the menu; without this rebuild
            // FindItemForFilterID below could find no item to report or to show in the pop-up.
            if (fMenu)
                BuildMenu(fMenu);
            SetFilter(static_cast<CFStringRef>(uniqueID), filter);
            if (fMenu)
                MenuItemChosen(fMenu, FindItemForFilterID(fMenu, static_cast<CFStringRef>(uniqueID)));
            ShowCurrentInPopup();
        });
    if (err != noErr)
        fEditorOpen = false;
}

// eventNotHandledErr lets the command travel on to the next handler, so commands whose option is
// off are refused rather than swallowed. A kCommandChooseFilter that did not come from a menu
// counts as handled but changes nothing.
OSStatus FileFilterMenuHelper::HandleCommand(const HICommand& command) {
    const bool fromMenu = command.attributes & kHICommandFromMenu;
    switch (command.commandID) {
        case kCommandNoFilter:
            SetFilter(nullptr, nullptr);
            if (fromMenu)
                MenuItemChosen(command.menu.menuRef, command.menu.menuItemIndex);
            return noErr;
        case kCommandChooseFilter:
            if (fromMenu)
                ChooseFilterOfItem(command.menu.menuRef, command.menu.menuItemIndex);
            return noErr;
        case kCommandNewFilter:
            if (!(fOptions & kOptionNewItem))
                return eventNotHandledErr;
            CreateNewFilter();
            return noErr;
        case kCommandShowAllAvailable:
        case kCommandShowTextFilesOnly:
        case kCommandShowEverything:
            if (!(fOptions & kOptionShowGroup))
                return eventNotHandledErr;
            SetShowMode(int(command.commandID - kCommandShowAllAvailable));
            return noErr;
        case kCommandShowSCMAdminData:
            if (!(fOptions & kOptionShowGroup))
                return eventNotHandledErr;
            SetShowSCMAdminData(!GetShowSCMAdminData());
            return noErr;
        default:
            return eventNotHandledErr;
    }
}

WindowRef FileFilterMenuHelper::GetSheetWindow() {
    // A cross-cast: the helper and CView are separate bases of the host. A host that is no CView
    // gets null.
    auto* view = dynamic_cast<CView*>(this);
    return view ? view->GetWindowRef() : nullptr;
}

OSStatus FileFilterMenuHelper::MenuEventHandler(EventHandlerCallRef, EventRef event, void* helper) {
    auto* self = static_cast<FileFilterMenuHelper*>(helper);
    if (GetEventClass(event) == kEventClassMenu && GetEventKind(event) == kEventMenuPopulate) {
        if (self->fMenu)
            self->BuildMenu(self->fMenu);
        return eventNotHandledErr;  // others may populate too
    }
    if (GetEventClass(event) == kEventClassCommand && GetEventKind(event) == kEventCommandProcess) {
        HICommand command;
        if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr,
                              &command) != noErr)
            return eventNotHandledErr;
        return self->HandleCommand(command);
    }
    return eventNotHandledErr;
}
