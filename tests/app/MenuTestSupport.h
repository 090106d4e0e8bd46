#pragma once
// What the menu tests read of the bar: the shortcut an item of a command
// shows, and shortcuts written out; and the URLs the desktop was asked to
// open (RecordURL as the platform's URL opener).

#include "HIToolbox/Menus.h"
#include "app/CApplication.h"
#include "app/CMenuManager.h"
#include "app/MenuKeystrokes.h"
#include "CoreServices/LaunchServicesOpen.h"

#include <TestSupport.h>

#include <chrono>
#include <string>
#include <vector>

#include <unistd.h>

namespace apptest {

inline std::string UTF8(CFStringRef text) { return text ? CFStringGetUTF8(text) : "(null)"; }

inline std::vector<std::string>& OpenedURLs() {
    static std::vector<std::string> urls;
    return urls;
}

inline OSStatus RecordURL(CFURLRef url, LSLaunchFlags) {
    OpenedURLs().push_back(UTF8(CFURLGetString(url)));
    return noErr;
}

inline KeystrokeRecord Keystroke(SInt16 modifiers, UInt8 character, SInt16 keyCode = 0) {
    KeystrokeRecord keystroke;
    keystroke.modifiers = modifiers;
    keystroke.character = character;
    keystroke.keyCode = keyCode;
    return keystroke;
}

// The shortcut of the first item carrying the command (none: the empty one).
inline KeystrokeRecord ItemKeystroke(UInt32 command) {
    MenuRef menu = nullptr;
    MenuItemIndex item = 0;
    KeystrokeRecord keystroke;
    if (GetIndMenuItemWithCommandID(nullptr, command, 1, &menu, &item) == noErr)
        CMenuManager::GetItemKeystroke(menu, item, &keystroke);
    return keystroke;
}

// The item's text as it shows.
inline std::string ItemTitle(MenuRef menu, MenuItemIndex item) {
    CFStringRef text = nullptr;
    CopyMenuItemTextAsCFString(menu, item, &text);
    const std::string utf8 = UTF8(text);
    if (text)
        CFRelease(text);
    return utf8;
}

// The item's text, "-" for a separator.
inline std::string ItemText(MenuRef menu, MenuItemIndex item) {
    if (IsMenuItemSeparator(menu, item))
        return "-";
    return ItemTitle(menu, item);
}

// The text of the first item carrying the command; "(none)" when none does.
inline std::string CommandItemText(UInt32 command) {
    MenuRef menu = nullptr;
    MenuItemIndex item = 0;
    if (GetIndMenuItemWithCommandID(nullptr, command, 1, &menu, &item) != noErr)
        return "(none)";
    return ItemTitle(menu, item);
}

// The texts of a menu's items from the index on; with shownOnly, hidden items left out.
inline std::vector<std::string> ItemTexts(MenuRef menu, MenuItemIndex from = 1, bool shownOnly = false) {
    std::vector<std::string> texts;
    for (MenuItemIndex i = from; menu && i <= CountMenuItems(menu); ++i) {
        MenuItemAttributes attributes = 0;
        GetMenuItemAttributes(menu, i, &attributes);
        if (!shownOnly || !(attributes & kMenuItemAttrHidden))
            texts.push_back(ItemText(menu, i));
    }
    return texts;
}

// The index of the first item with the text; 0 when none.
inline MenuItemIndex IndexOfText(MenuRef menu, const std::string& text) {
    for (MenuItemIndex i = 1; menu && i <= CountMenuItems(menu); ++i)
        if (ItemText(menu, i) == text)
            return i;
    return 0;
}

// The attributes of the first item carrying the command (none: 0).
inline MenuItemAttributes CommandItemAttributes(UInt32 command) {
    MenuRef menu = nullptr;
    MenuItemIndex item = 0;
    MenuItemAttributes attributes = 0;
    if (GetIndMenuItemWithCommandID(nullptr, command, 1, &menu, &item) == noErr)
        GetMenuItemAttributes(menu, item, &attributes);
    return attributes;
}

// The real application object in this process, served under a name of the
// test's own, its launch completed, the desktop's URL opener recorded.
inline void StartTestApplication(SmartPtr<CApplication>& application, const std::string& name) {
    const std::string identifier = "org.quillet.test." + name + "." + std::to_string(getpid());
    auto server = Adopt(CFStringCreateWithCString(nullptr, identifier.c_str(), kCFStringEncodingUTF8));
    CApplication::SetEventServerIdentifier(server);
    CreateApplication(application);
    if (!application)
        return;
    CMenuManager::Get()->SetModalState(true, false);
    PlatformSetURLOpener(RecordURL);
    OpenedURLs().clear();
}

// Its end: what the launch queued runs first, then its windows close.
inline void StopTestApplication(SmartPtr<CApplication>& application, std::chrono::milliseconds settle) {
    PlatformSetURLOpener(nullptr);
    testsupport::RunMainLoopFor(settle);
    if (application)
        application->CloseAllWindows();
    application = SmartPtr<CApplication>();
    CApplication::SetEventServerIdentifier(nullptr);
}

}  // namespace apptest
