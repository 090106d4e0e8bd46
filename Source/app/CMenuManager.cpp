/*
 * Builds the menu bar from the menu definitions and answers the toolkit's command and menu events
 * for it. A command to run goes first to a menu script, then to the window, then to the
 * application's own switch, and at last out as a command event. A command's status is asked for in
 * turn from the manager's own rules, the window manager and the front window. fCurrentCommand
 * tells the handlers which menu item was chosen, and fModalDepth holds back most commands while
 * something modal is up. BuildMenuBar has to run before the steps that look menus up by ID find
 * anything.
 */
#include "app/CMenuManager.h"
#include "browser/XQOpenPanelDelegate.h"
#include "app/XQAboutWindowController.h"

#include "AppKit/OpenPanel.h"
#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFNumber.h"
#include "HIToolbox/KeyTranslation.h"
#include "HIToolbox/MacWindows.h"
#include "HIToolbox/Processes.h"
#include "HIToolbox/WindowCollapse.h"
#include "CoreFoundation/ModalAnswers.h"
#include "app/ApplicationMain.h"
#include "app/KeyboardMeanings.h"
#include "app/PanelCommands.h"
#include "app/MenuBarResource.h"
#include "app/MenuScripts.h"
#include "app/ScriptsMenu.h"
#include "app/StationeryHierFolderTree.h"
#include "app/SupportFolders.h"
#include "foundation/AppIdentity.h"
#include "documents/MAEDocManager.h"
#include "documents/CDocument.h"
#include "app/CApplication.h"
#include "documents/RecentItems.h"
#include "find/CFindWindow.h"
#include "find/CFindMultipleWindow.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/CPrefManager.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/Exception.h"
#include "CoreFoundation/NSLog.h"
#include "foundation/ObjectRef.h"
#include "prefs/window/XQPreferencesWindowController.h"
#include "scripting/AEObjectModelCodes.h"
#include "scripting/AEUtilities.h"
#include "windows/CWindow.h"
#include "windows/CWindowManager.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

namespace {

// When null, Get falls back to the built-in manager.
CMenuManager* gReplacement = nullptr;
// Stays set once the handler is installed, so building the bar again does not install a second one
// and run commands twice.
EventHandlerRef gApplicationHandler = nullptr;

bool ComesFromMenuItem(const HICommand& command) {
    // The menu part of the command has meaning only when the attribute says it came from a menu.
    // Item indexes start at 1, so 0 means no particular item.
    return (command.attributes & kHICommandFromMenu) && command.menu.menuRef && command.menu.menuItemIndex > 0;
}

bool HasAttribute(CWindow* window, WindowAttributes attribute) {
    WindowAttributes attributes = 0;
    return window && window->GetWindowRef() && GetWindowAttributes(window->GetWindowRef(), &attributes) == noErr &&
           (attributes & attribute);
}

// The visible windows with a collapse box, front to back.
std::vector<WindowRef> CollapsibleWindows() {
    // The list is complete before the caller collapses anything, so collapsing a window cannot
    // disturb the walk through the visible ones.
    std::vector<WindowRef> windows;
    for (WindowRef w = GetFrontWindowOfClass(kDocumentWindowClass, true); w;
         w = GetNextWindowOfClass(w, kDocumentWindowClass, true)) {
        WindowAttributes attributes = 0;
        if (GetWindowAttributes(w, &attributes) == noErr && (attributes & kWindowCollapseBoxAttribute))
            windows.push_back(w);
    }
    return windows;
}

// A command as four characters, "." for each byte that is not printable.
std::string CommandCharacters(UInt32 command) {
    std::string text;
    // Takes the highest byte first, so 'quit' prints as "quit" and the number 1 as "....". The
    // cast to UInt8 below keeps bytes above 127 from reaching isprint as negative values, which it
    // does not allow.
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = char((command >> shift) & 0xFF);
        text += std::isprint(UInt8(c)) ? c : '.';
    }
    return text;
}

bool LogsMenuEvents() {
    CPrefManager* prefs = CPrefManager::Shared();
    return prefs && prefs->GetBoolean(CFSTR("LogMenuEvents"));
}

void LogCommandEvent(const char* what, UInt32 command) {
    if (LogsMenuEvents())
        std::fprintf(stderr, "Handling %-34s for Command '%s' = %12lu at time: %.2lf\n", what,
                     CommandCharacters(command).c_str(), static_cast<unsigned long>(command), CFAbsoluteTimeGetCurrent());
}

// Restores the manager's current command when the command is done.
class StCurrentCommand {
public:
    // The old values are copied before the new ones go in. Since they live on the stack, a command
    // run from inside another one gets its own record, and the outer command finds its own again
    // afterwards, also when an exception ends the inner one.
    StCurrentCommand(HICommand& current, UInt32& context, const HICommand& command, UInt32 menuContext)
        : fCurrent(current), fContext(context), fSaved(current), fSavedContext(context) {
        current = command;
        context = menuContext;
    }
    ~StCurrentCommand() {
        fCurrent = fSaved;
        fContext = fSavedContext;
    }
    StCurrentCommand(const StCurrentCommand&) = delete;
    StCurrentCommand& operator=(const StCurrentCommand&) = delete;

private:
    HICommand& fCurrent;
    UInt32& fContext;
    HICommand fSaved;
    UInt32 fSavedContext;
};

// The commands that are never hidden, whatever the preference says.
bool IsNeverHidden(UInt32 command) {
    static const std::set<UInt32> kNeverHidden = {
        1,      2,      3,      'pref', 11150,  'hide', 'hido', 'shal', 'quit', 600,    'new ', 'open',
        'clos', 'save', 'svas', 'rvrt', 'undo', 'redo', 'cut ', 'copy', 'past', 'clea', 'sall', 401,
        402,    403,    406,    407,    408,    409,    410,    414,    'mini', 'mina', 'bfrt'};
    return kNeverHidden.count(command) != 0;
}

}  // namespace

CWindow* GetFrontCommandWindow() {
    // The window with the keyboard focus wins over the frontmost document window. A focus window
    // that has no CWindow is passed over, and the result is null when neither gives one.
    if (WindowRef focus = GetUserFocusWindow())
        if (CWindow* window = GetCWindowFromWindowRef(focus))
            return window;
    return GetCWindowFromWindowRef(GetFrontWindowOfClass(kDocumentWindowClass, true));
}

// The commands of a preference's array: numbers, and strings of exactly four
// characters as four-character codes; anything else, and 0, is left out.
std::set<UInt32> CreateCommandSetFromPreference(CFStringRef key) {
    std::set<UInt32> commands;
    CPrefManager* prefs = CPrefManager::Shared();
    OSStatus err = noErr;
    auto array = Adopt(prefs ? prefs->CopyArray(key, &err) : nullptr);
    for (CFIndex i = 0; array && i < CFArrayGetCount(array); ++i) {
        CFTypeRef value = CFArrayGetValueAtIndex(array, i);
        SInt32 number = 0;
        // A number that does not fit in 32 bits makes CFNumberGetValue fail; it then also fails
        // the string test and is left out. Negative numbers are kept as their unsigned bit
        // pattern.
        if (value && CFGetTypeID(value) == CFNumberGetTypeID() &&
            CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &number))
            commands.insert(UInt32(number));
        else if (OSType code = 0; value && CFGetTypeID(value) == CFStringGetTypeID() &&
                                  CFStringGetLength(static_cast<CFStringRef>(value)) == 4 &&
                                  CFStringGetOSType(static_cast<CFStringRef>(value), &code))
            commands.insert(code);
    }
    // 0 stands for "no command" throughout the manager, so it must not count as a command even if
    // the preference lists it.
    commands.erase(0);
    return commands;
}

namespace {

// The end of Save As: a file chosen, the object is saved there.
void SaveAsCompletion(int answer, const AEFileRecord* file, const AERecord* options, void* context) {
    auto* object = static_cast<MAEOpenableObject*>(context);
    if (answer != kAEAnswerSave || !file || !object)
        return;
    // This runs as a callback of the save panel, so a failure is shown here rather than thrown
    // through the panel's code.
    try {
        object->SendSaveEvent(*file, options);
    } catch (Exception& e) {
        e.Display();
    }
}

// Asks where to save the window's document (the window itself when it shows
// none) and saves it there.
OSStatus SaveFrontObjectAs(CWindow* window) {
    CDocument* shown = window->GetCurrentDocument();  // +1
    // The smart pointer takes its own reference first; only then is the one from
    // GetCurrentDocument given back. In the other order the document could go away in between.
    SmartPtr<CDocument> held(shown);
    if (shown)
        TObjectRelease(shown);
    MAEOpenableObject* target = shown ? static_cast<MAEOpenableObject*>(shown) : window;
    return target->RunSavePanel(SaveAsCompletion, target);
}

// A save refused for want of rights says so in words and offers Save As;
// other failures are shown as they are.
void ReportSaveFailure(Exception& e, CWindow* window) {
    if (!IsSaveAccessFailure(e.GetError()) || !window) {
        e.Display();
        return;
    }
    ModalQuestion question;
    question.kind = ModalQuestion::Kind::alert;
    question.caution = true;
    // An exception that carries its own error text is quoted in those words; otherwise the text is
    // made from the error number. The fixed sentence below covers the case where neither gives a
    // string.
    auto message =
        Adopt(e.HasErrorParam(keyErrorString) ? e.CopyErrorString() : CreateErrorDescriptionString(e.GetError()));
    question.title = message ? CFStringGetUTF8(message) : std::string("The document could not be saved.");
    question.buttons = {"Save As\u2026", "Cancel"};
    question.defaultButton = 0;
    question.cancelButton = 1;
    // The answer is the index of the button, so 0 is "Save As…". Cancel leaves the document
    // unsaved and shows nothing more.
    if (AskModalQuestion(question) == 0)
        ShowErrorAlert(SaveFrontObjectAs(window));
}

// Closes the document the window shows, asking first when it is changed; a
// cancelled question closes nothing and is no error.
OSStatus CloseShownDocument(CWindow* window) {
    CDocument* shown = window->GetCurrentDocument();  // +1
    if (!shown)
        return noErr;
    SmartPtr<CDocument> held(shown);
    TObjectRelease(shown);
    try {
        held->CloseAfterEvent(kAESaveOptionAsk, nullptr);
        return noErr;
    } catch (const Exception& e) {
        return e.GetError() == userCanceledErr ? OSStatus(noErr) : OSStatus(e.GetError());
    }
}

// A menu of the resources, as 'BMnu' describes it (submenus are attached
// once every menu is made); the user's hidden commands are hidden.
MenuRef NewMenuFromDefinition(const MenuDefinition& definition, const CMenuManager& manager) {
    MenuRef menu = nullptr;
    if (CreateNewMenu(definition.menuID, 0, &menu) != noErr)
        return nullptr;
    auto title = Adopt(CFStringCreateWithCString(nullptr, definition.title.c_str(), kCFStringEncodingUTF8));
    SetMenuTitleWithCFString(menu, title);
    for (const MenuItemDefinition& item : definition.items) {
        MenuItemIndex index = 0;
        // The format mark bit is taken out here, so it reaches neither the append nor the
        // attribute change below.
        MenuItemAttributes attributes = item.attributes & ~kMenuItemAttrFormatMark;
        if (manager.IsCommandSuppressed(item.command))
            attributes |= kMenuItemAttrHidden;
        // Only the separator bit goes in with the append. The text, key and remaining attributes
        // are set afterwards through the index the append returns, so every definition gets one
        // item, hidden or not. AttachSubmenus depends on that one-to-one order.
        AppendMenuItemTextWithCFString(menu, CFSTR("x"), attributes & kMenuItemAttrSeparator, 0, &index);
        auto text = Adopt(CFStringCreateWithCString(nullptr, item.text.c_str(), kCFStringEncodingUTF8));
        SetMenuItemTextWithCFString(menu, index, text);
        if (item.indent)
            SetMenuItemIndent(menu, index, item.indent);
        // An item has either a glyph or a character as its key; the glyph wins when the definition
        // has both.
        if (item.glyph)
            SetMenuItemKeyGlyph(menu, index, item.glyph);
        else if (item.character)
            SetMenuItemCommandKey(menu, index, false, item.character);
        SetMenuItemModifiers(menu, index, item.modifiers);
        if (attributes)
            ChangeMenuItemAttributes(menu, index, attributes, 0);
        if (item.command)
            SetMenuItemCommandID(menu, index, item.command);
    }
    // Hidden items can leave separators next to each other or at the ends of the menu; with this
    // attribute the toolkit draws no doubled ones.
    ChangeMenuAttributes(menu, kMenuAttrCondenseSeparators, 0);
    return menu;
}

void AttachSubmenus(const MenuBarDefinition& bar) {
    for (const auto& [id, definition] : bar.menus) {
        // GetMenuRef finds only menus that are installed, so this has to run after every menu has
        // gone through InstallMenu. A debug menu that was skipped gives null and is passed over.
        // Definitions count from 0 and menu items from 1, so items[0] is item 1.
        MenuRef menu = GetMenuRef(id);
        for (size_t i = 0; menu && i < definition.items.size(); ++i)
            if (MenuRef submenu = definition.items[i].submenu ? GetMenuRef(definition.items[i].submenu) : nullptr)
                SetMenuItemHierarchicalMenu(menu, MenuItemIndex(i + 1), submenu);
    }
}

// The folder the Open panel starts in: the front document's, when the
// preference says so and it has a file; otherwise where it was last.
std::string OpenPanelStartFolder(CWindow* window) {
    CPrefManager* prefs = CPrefManager::Shared();
    CDocument* document = window ? window->GetCurrentDocument() : nullptr;
    if (!prefs || !prefs->GetBoolean(CFSTR("OpenPanelShowsFrontDocumentDirectory")) || !document)
        return std::string();
    SmartPtr<CDocument> kept(document);
    TObjectRelease(document);
    OSErr err = noErr;
    // A document without a file, or a path too long for the buffer, gives the empty string, as if
    // no folder were wanted. Otherwise the file name is cut off: "/Work/Notes/a.txt" gives
    // "/Work/Notes".
    auto url = Adopt(kept->HasFile() ? kept->CopyFileURL(&err) : nullptr);
    char path[4096] = {};
    if (!url || !CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof path))
        return std::string();
    return std::filesystem::path(path).parent_path().string();
}

// The files chosen in the Open panel are opened as the Finder would have
// them opened (an open event to the application); a cancelled panel does nothing.
OSStatus RunOpenPanelAndOpen(CWindow* window) {
    // The dialog's accessory options travel with the open request.
    ReportOpenFailure(OSErr(RunOpenDialog(OpenPanelStartFolder(window))), std::string());
    // A failure has already been reported by the call above. Returning it as well would make
    // HandleCommandProcessEvent show it a second time.
    return noErr;
}

}  // namespace

// --- Life -----------------------------------------------------------------------------------

// The bar it built stays for the process (the toolkit may be gone by now).
CMenuManager::~CMenuManager() {
    // A replacement that ends while it is in use hands over to the built-in manager, so Get does
    // not return a pointer to a dead object.
    if (gReplacement == this)
        Set(nullptr);
}

CMenuManager* CMenuManager::Get() {
    // The built-in manager is made at the first call, and it stays in place behind a replacement.
    static CMenuManager builtIn;
    return gReplacement ? gReplacement : &builtIn;
}

void CMenuManager::Set(CMenuManager* manager) {
    // Has to be asked before the change, because Get gives the new manager afterwards. The window
    // command status is moved along only when it was the old manager; if something else had been
    // set there, it stays.
    const bool wasWindowStatus = GetWindowCommandStatus() == Get();
    gReplacement = manager;
    if (wasWindowStatus)
        SetWindowCommandStatus(Get());
}

// --- Building -------------------------------------------------------------------------------

bool CMenuManager::BuildMenuBar() {
    // The bar can be built more than once, so the old menus go first and the modal depth starts
    // again at 0. SetModalState near the end relies on that 0.
    RemoveMenus();
    fModalDepth = 0;
    fBuiltInMenuRecords.clear();
    AppendBuiltInMenuRecords();
    if (!fMenuScriptsFolderLocated)
        LocateMenuScriptsFolder();
    const MenuBarDefinition& bar = GetMenuBarDefinition();
    if (bar.order.empty())
        return false;
    // The preference is read before the loop, because NewMenuFromDefinition asks the manager for
    // each item whether its command is to be hidden.
    ReadHiddenCommands();
    if (!gApplicationHandler) {
        static const EventTypeSpec kTypes[] = {{kEventClassCommand, kEventCommandProcess},
                                               {kEventClassCommand, kEventCommandUpdateStatus},
                                               {kEventClassMenu, kEventMenuBeginTracking},
                                               {kEventClassMenu, kEventMenuEndTracking}};
        InstallApplicationEventHandler(MenuManagerEventHandler, GetEventTypeCount(kTypes), kTypes, nullptr,
                                       &gApplicationHandler);
    }
    for (SInt16 id : bar.order) {
        auto found = bar.menus.find(id);
        // The debug menu is left out even when the order lists it, and so is an ID that has no
        // definition.
        if (id == kDebugMenuID || found == bar.menus.end())
            continue;
        MenuRef menu = NewMenuFromDefinition(found->second, *this);
        if (!menu)
            continue;
        // The window list starts right behind the separator added here. With 6 items in the
        // definition the separator becomes item 7, and the window manager is told to start at 8.
        if (id == kWindowMenuID) {
            AppendMenuItemTextWithCFString(menu, CFSTR(""), kMenuItemAttrSeparator, 0, nullptr);
            if (CWindowManager* windows = CWindowManager::Get())
                windows->SetWindowMenu(menu, MenuItemIndex(CountMenuItems(menu) + 1));
        }
        if (id == kApplicationMenuID)
            AppendMenuItemTextWithCFString(menu, CFSTR(""), kMenuItemAttrSeparator, 0, nullptr);
        InstallMenu(menu, id);
        // InsertMenu keeps its own reference to the menu, so the one from CreateNewMenu is given
        // back here.
        ReleaseMenu(menu);
    }
    AttachSubmenus(bar);
    CreateRecentItems(&CApplication::GetDocumentClassName);
    fModalFlag = false;
    SetUpHelpMenu();
    // Takes the depth from 0 to 1, so a new bar starts with its menus disabled although fModalFlag
    // is false. A later ExitModalState brings the depth back to 0 and enables them.
    SetModalState(false, false);
    SetUpCloseShortcutSwap();
    return true;
}

void CMenuManager::LocateMenuScriptsFolder() {
    // Set before the search, so a folder that was not found is not looked for again when the bar
    // is rebuilt. The path is then empty, and that turns menu scripts off in
    // ExecuteWithMenuScript.
    fMenuScriptsFolderLocated = true;
    FSRef folder;
    fMenuScriptsFolder = FindSupportSubfolderFromStringList(kUserDomain, kSupportFolderNamesList,
                                                            kMenuScriptsFolderName, true, &folder) == noErr
                             ? _FSRefGetPath(&folder)
                             : std::string();
}

bool CMenuManager::IsDynamicMenu(SInt16 id) const {
    // The menus that also get the populate event, because their contents or keys are brought up to
    // date just before use.
    return id == 136 || id == 137 || id == 149 || id == kFileMenuID || id == kWindowMenuID;
}

bool CMenuManager::IsCommandHidden(UInt32 command) const {
    // The fixed list wins over the preference: a command on it stays visible even when
    // HiddenCommands names it. 0, an item without a command, is not hidden either.
    return command && !IsNeverHidden(command) && fHiddenCommands.count(command) != 0;
}

bool CMenuManager::IsCommandHideable(UInt32 command) { return command && !IsNeverHidden(command); }

void CMenuManager::ReadHiddenCommands() { fHiddenCommands = CreateCommandSetFromPreference(CFSTR("HiddenCommands")); }

bool CMenuManager::IsMenuNeverHidden(SInt16 menuID) {
    return menuID == kApplicationMenuID || menuID == kFileMenuID || menuID == kNeverHiddenMenuID ||
           menuID == kWindowMenuID || menuID == kHMHelpMenuID || menuID == kKeyEquivalentsMenuID;
}

void CMenuManager::InstallMenu(MenuRef menu, SInt16 id) {
    // This menu goes into the bar so that its key equivalents are found, but the hidden attribute
    // keeps it from being drawn. It is listed with the submenus, so it does not shift the
    // positions that SetModalState uses for the bar's menus.
    if (id == kKeyEquivalentsMenuID) {
        fSubmenus.push_back(id);
        ChangeMenuAttributes(menu, kMenuAttrHidden, 0);
        InsertMenu(menu, 0);
    } else if (id > 1127) {
        fMenuBarMenus.push_back(id);
        InsertMenu(menu, 0);
    } else {
        fSubmenus.push_back(id);
        InsertMenu(menu, kInsertHierarchicalMenu);
    }
    // The menu's handler goes with the menu.
    static const EventTypeSpec kEnable[] = {{kEventClassMenu, kEventMenuEnableItems}};
    static const EventTypeSpec kPopulate[] = {{kEventClassMenu, kEventMenuPopulate}};
    EventHandlerRef handler = nullptr;
    // Every installed menu gets the enable event; the populate event is added to the same handler
    // for the dynamic ones only.
    if (InstallEventHandler(GetMenuEventTarget(menu), MenuManagerEventHandler, 1, kEnable, nullptr, &handler) ==
            noErr &&
        IsDynamicMenu(id))
        AddEventTypesToHandler(handler, 1, kPopulate);
}

void CMenuManager::RemoveMenus() {
    // The window manager holds this menu and a position in it, so it must let go before the menu
    // is deleted. It is left alone when it works with some other menu.
    if (CWindowManager* windows = CWindowManager::Get(); windows && GetMenuRef(kWindowMenuID) == windows->GetWindowMenu())
        windows->SetWindowMenu(nullptr, 0);
    for (SInt16 id : fMenuBarMenus)
        DeleteMenu(id);
    for (SInt16 id : fSubmenus)
        DeleteMenu(id);
    fMenuBarMenus.clear();
    fSubmenus.clear();
}

// --- Events ---------------------------------------------------------------------------------

OSStatus CMenuManager::MenuManagerEventHandler(EventHandlerCallRef, EventRef event, void*) {
    // The manager is looked up at each event instead of being bound at installation, so handlers
    // installed earlier serve a manager put in later with Set.
    CMenuManager* manager = Get();
    try {
        const UInt32 kind = GetEventKind(event);
        if (GetEventClass(event) == kEventClassCommand)
            return kind == kEventCommandProcess ? manager->HandleCommandProcessEvent(event)
                                                : manager->HandleCommandUpdateStatusEvent(event);
        switch (kind) {
        case kEventMenuEnableItems:
            return manager->HandleEnableItemsEvent(event);
        case kEventMenuPopulate:
            return manager->HandleMenuPopulateEvent(event);
        case kEventMenuBeginTracking:
        case kEventMenuEndTracking: {
            MenuRef menu = nullptr;
            GetEventParameter(event, kEventParamDirectObject, typeMenuRef, nullptr, sizeof menu, nullptr, &menu);
            // Submenus send tracking events too, so the flag changes only when the menu is the
            // root menu itself. AcquireRootMenu returns a reference that has to be released. The
            // event is then passed on, since this only watches.
            MenuRef rootMenu = AcquireRootMenu();
            if (menu == rootMenu)
                manager->fMenuBarTracking = kind == kEventMenuBeginTracking;
            ReleaseMenu(rootMenu);
            return eventNotHandledErr;
        }
        default:
            return eventNotHandledErr;
        }
    } catch (...) {
        // An exception must not run through the toolkit that called this handler. The event counts
        // as handled, so nothing further is tried with it.
        return noErr;
    }
}

OSStatus CMenuManager::HandleWindowCommandEvent(EventHandlerCallRef, EventRef event, void*) {
    // Takes only commands sent by a window's control, the ones HandleCommandProcessEvent turns
    // away, so a command runs by one route. The control's own window becomes the target, even when
    // another window is in front.
    HICommandExtended command;
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr,
                          &command) != noErr ||
        !(command.attributes & kHICommandFromWindow))
        return eventNotHandledErr;
    CWindow* target = command.source.window ? GetCWindowFromWindowRef(command.source.window) : nullptr;
    OSStatus status = noErr;
    return Get()->ExecuteCommand(command.commandID, &status, target) ? status : OSStatus(eventNotHandledErr);
}

bool CMenuManager::RunsWhileModal(UInt32 command) const {
    // The end points count: 22 and 38 run while modal, 39 does not.
    return command == 4 || (command >= 22 && command <= 38) || command == 40 || command == 41 || command == 44;
}

OSStatus CMenuManager::HandleCommandProcessEvent(EventRef event) {
    HICommand command;
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr,
                          &command) != noErr ||
        command.commandID == 0 || (command.attributes & kHICommandFromWindow))
        return eventNotHandledErr;
    if (fModalDepth != 0 && !RunsWhileModal(command.commandID))
        return eventNotHandledErr;
    UInt32 context = 0;
    // The context is optional here: when the event has none, the failed call leaves it at 0.
    GetEventParameter(event, kEventParamMenuContext, typeUInt32, nullptr, sizeof context, nullptr, &context);
    LogCommandEvent("kEventCommandProcess", command.commandID);
    OSStatus status = noErr;
    bool handled = false;
    {
        // The inner block ends before the error is shown, so fCurrentCommand is already back to
        // its old value if the alert lets other commands run.
        StCurrentCommand current(fCurrentCommand, fCurrentMenuContext, command, context);
        handled = ExecuteCommand(command.commandID, &status, nullptr);
    }
    ShowErrorAlert(status);
    // A command that ran and failed still counts as handled, because its error has just been
    // shown. Only a command nobody took is passed on.
    return handled ? OSStatus(noErr) : OSStatus(eventNotHandledErr);
}

namespace {

// A PC key of a command that no menu item has: the command, when it is
// enabled; a disabled command's key does nothing, as a disabled item's does.
OSStatus RunPCKeyboardCommand(CMenuManager* manager, EventRef event) {
    UInt32 keyCode = 0, modifiers = 0;
    GetEventParameter(event, kEventParamKeyCode, typeUInt32, nullptr, sizeof keyCode, nullptr, &keyCode);
    GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr, &modifiers);
    HICommand command;
    command.commandID = PCKeyboardCommandOfKey(UInt16(keyCode), modifiers);
    if (!command.commandID)
        return eventNotHandledErr;
    // No menu opens for such a key, so nothing else would have brought the command's state up to
    // date. The answer ends up in fEnabled, where IsCommandEnabled finds it for a command without
    // a menu item.
    manager->UpdateCommandStatus(command, kMenuContextKeyMatching);
    if (!manager->IsCommandEnabled(command.commandID))
        return noErr;
    OSStatus status = noErr;
    manager->ExecuteCommand(command.commandID, &status, nullptr);
    ShowErrorAlert(status);
    return noErr;
}

}  // namespace

OSStatus CMenuManager::HandleKeyEquivalentEvent(EventHandlerCallRef, EventRef event, void*) {
    MenuRef menu = nullptr;
    MenuItemIndex item = 0;
    CMenuManager* manager = Get();
    // While something modal is up the key is left to the others, and no menu command is started
    // from it.
    if (manager->GetModalStateCount() > 0)
        return eventNotHandledErr;
    // A held PC key walks on through the documents; menu keys do not repeat.
    if (GetEventKind(event) == kEventRawKeyRepeat)
        return RunPCKeyboardCommand(manager, event);
    // A key finds the close shortcuts where the File menu would show them.
    manager->UpdateCloseShortcuts();
    // The first pass only asks whether some menu item has this key; if none has, the key may still
    // have a PC meaning. The second pass is the real match, so a difference between the two points
    // to an item that may not be used now.
    if (!IsMenuKeyEvent(nullptr, event, kMenuEventQueryOnly, &menu, &item))
        return RunPCKeyboardCommand(manager, event);
    // A disabled item's key does nothing (and goes no further).
    if (!IsMenuKeyEvent(nullptr, event, 0, &menu, &item))
        return noErr;
    HICommand command;
    command.attributes = kHICommandFromMenu;
    GetMenuItemCommandID(menu, item, &command.commandID);
    command.menu.menuRef = menu;
    command.menu.menuItemIndex = item;
    // The command is sent as an event and not run directly, so it starts at the keyboard focus and
    // reaches HandleCommandProcessEvent only if nobody on the way takes it, just as a chosen menu
    // item would.
    EventRef process = nullptr;
    CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, 0, 0, &process);
    SetEventParameter(process, kEventParamDirectObject, typeHICommand, sizeof command, &command);
    const UInt32 context = kMenuContextKeyMatching;
    SetEventParameter(process, kEventParamMenuContext, typeUInt32, sizeof context, &context);
    // The command may rebuild the bar and delete this menu; the extra reference keeps it valid
    // until the event is done.
    RetainMenu(menu);
    SendEventToEventTarget(process, GetUserFocusEventTarget());
    ReleaseMenu(menu);
    ReleaseEvent(process);
    return noErr;
}

// --- Commands -------------------------------------------------------------------------------

bool CMenuManager::ExecuteCommand(UInt32 command, OSStatus* status, CWindow* target) {
    // The return value tells whether the command was taken, and *status how it went; a command can
    // be taken and still fail. A caller with no interest in the status may pass null.
    OSStatus ignored = noErr;
    if (!status)
        status = &ignored;
    *status = noErr;
    if (command == 0)
        return false;
    bool handled = false;
    // True means the script route has settled the matter, with the answer in handled. False means
    // no script applies, and the command runs in the usual way.
    if (ExecuteWithMenuScript(command, status, target, &handled))
        return handled;
    return RunCommand(command, status, target);
}

bool CMenuManager::RunCommand(UInt32 command, OSStatus* status, CWindow* target) {
    // The command event goes out only when neither the window nor the application's own switch
    // took the command.
    return HandleCommand(command, status, target) || SendCommandEvent(command, status, target);
}

namespace {

// The menu title and item text a menu script of the command is named by;
// false when no item carries the command. The application menu goes by the
// product name.
bool CopyMenuScriptNames(UInt32 command, ObjectRef<CFStringRef>* title, ObjectRef<CFStringRef>* text,
                         OSStatus* status) {
    MenuRef menu = nullptr;
    MenuItemIndex item = 0;
    // False and a failed status mean different things to the caller: false is "no item, so no
    // script", while true with an error in *status is a lookup that failed on an item that exists.
    // The first item with the command decides the names.
    if (GetIndMenuItemWithCommandID(nullptr, command, 1, &menu, &item) != noErr)
        return false;
    CFStringRef copied = nullptr;
    if ((*status = CopyMenuTitleAsCFString(menu, &copied)) != noErr)
        return true;
    *title = Adopt(copied);
    // The application menu's title is the single character U+F8FF, the Apple logo, which would be
    // no usable name for a script.
    if (CFStringGetLength(*title) == 1 && CFStringGetCharacterAtIndex(*title, 0) == 0xF8FF)
        *title = Adopt(CopyApplicationName());
    // This command takes its name from a string list instead of the item. If the list has no such
    // string, the text stays empty and the item's own text is read below.
    if (command == 20005)
        *text = Adopt(CFStringCreateFromStringListResource(nullptr, 2000, 23));
    if (!*text) {
        copied = nullptr;
        if ((*status = CopyMenuItemTextAsCFString(menu, item, &copied)) != noErr)
            return true;
        *text = Adopt(copied);
    }
    // The name of the quit command also comes from a string list when it has one; otherwise the
    // item text read above stays.
    if (command == kHICommandQuit)
        if (auto quit = Adopt(CFStringCreateFromStringListResource(nullptr, 201, 8)))
            *text = quit;
    return true;
}

// The script's error shown in its own words, when it gave them: true then.
bool ShowScriptError(const MenuScriptReply& reply) {
    // False means nothing was shown, so the caller still has to report the error itself.
    if (!reply.message || CFStringGetLength(reply.message) == 0)
        return false;
    ShowErrorAlertWithMessage(reply.errorNumber ? reply.errorNumber : OSStatus(errOSAScriptError),
                              (NSString*)reply.message.Get());
    return true;
}

}  // namespace

bool CMenuManager::ExecuteWithMenuScript(UInt32 command, OSStatus* status, CWindow* target, bool* handled) {
    // True ends the command here, with *handled and *status as its answer; false lets the normal
    // command run. A script is found by the menu title and item text together. It may offer
    // "menuselect", which runs before the command, and "postmenuselect", which runs after it;
    // without the first, the script as a whole takes the command's place.
    if (fMenuScriptsFolder.empty())
        return false;
    ObjectRef<CFStringRef> title, text;
    if (!CopyMenuScriptNames(command, &title, &text, status))
        return false;
    *handled = false;
    // The names could not be read, so the command stops here: it is reported as not handled, with
    // the error left in *status.
    if (*status != noErr)
        return true;
    auto name = Adopt(CreateMenuScriptName(title, text));
    const std::string script = FindMenuScript(fMenuScriptsFolder, name);
    if (script.empty())
        return false;
    const void* values[] = {title.Get(), text.Get()};
    auto parameters = Adopt(CFArrayCreate(nullptr, values, 2, &kCFTypeArrayCallBacks));
    *handled = true;
    const MenuScriptReply reply = RunMenuScriptHandler(script, "menuselect", parameters);
    // A true result means the script has done the work. With a false one the normal command runs,
    // and "postmenuselect" follows only if that command succeeded.
    if (reply.status == noErr) {
        if (reply.result)
            return true;  // the script took the command over
        RunCommand(command, status, target);
        if (*status != noErr)
            return true;
        const MenuScriptReply after = RunMenuScriptHandler(script, "postmenuselect", parameters);
        // An error the script explained has been shown already and is cleared, so it does not come
        // up twice. errAEEventNotHandled only says that the script has no "postmenuselect" and
        // leaves the command's success as it is.
        if (after.status == errOSAScriptError && ShowScriptError(after))
            *status = noErr;
        else if (after.status != errAEEventNotHandled)
            *status = after.status;
        return true;
    }
    if (reply.status == errOSAScriptError) {
        *status = ShowScriptError(reply) ? OSStatus(noErr) : OSStatus(errOSAScriptError);
        return true;
    }
    if (reply.status == errAEEventNotHandled) {
        // No "menuselect": the script runs instead of the command.
        const MenuScriptReply run = RunMenuScriptHandler(script, nullptr, parameters);
        *status = run.status;
        // A message from the script is shown here and the status cleared, so that the caller does
        // not add a second alert. Cancelling is not shown here, and its status goes back
        // unchanged.
        if (run.message && CFStringGetLength(run.message) > 0 && run.status != errAEWaitCanceled &&
            run.status != userCanceledErr) {
            ShowErrorAlertWithMessage(run.errorNumber ? run.errorNumber : run.status, (NSString*)run.message.Get());
            *status = noErr;
        }
        return true;
    }
    *status = reply.status;
    return true;
}

bool CMenuManager::HandleCommand(UInt32 command, OSStatus* status, CWindow* target) {
    if (command == 0)
        return false;
    // A given target wins over the window in front. The window is held while the command runs,
    // since the command may close it; one whose retain count is 0 is used without being held.
    CWindow* window = target ? target : GetFrontCommandWindow();
    SmartPtr<CWindow> held(window && window->GetRetainCount() > 0 ? window : nullptr);
    if (window) {
        try {
            int result = noErr;
            // The window has the first say on each command, so the switch below sees only what the
            // window declined or what came without a window.
            if (window->ObeyCommand(command, &result)) {
                *status = result;
                return true;
            }
        } catch (const Exception& e) {
            NSLog(NSSTR("Exception unexpectedly thrown from CWindow::ProcessMenuCommand."));
            e.LogAlways();
            *status = e.GetError();
            // A window that threw may have done part of the work, so the command counts as handled
            // and is not tried again elsewhere; the error goes back in *status.
            return true;
        }
    }
    switch (command) {
    case kCommandAboutBox:
        XQAboutWindowController::showAboutBox();
        return true;
    case kCommandPreferences:
        XQPreferencesWindowController::showPreferencesWindow();
        return true;
    // Quitting goes as an Apple event to the application itself, with the saving option 'ask ',
    // and does not wait for a reply.
    case kHICommandQuit:
        *status = AESendToSelf(kCoreEventClass, kAEQuitApplication, kAENoReply, nullptr, "savo:enum('ask ')");
        return true;
    case kHICommandAppHelp:
    case kCommandHelpPage:
    case kCommandUserManual:
    case kCommandTutorial:
    case kCommandServiceAndSupport:
        return HandleHelpCommand(command);
    case kCommandOpenScriptsFolder:
        if (CHierFolderTree* scripts = GetScriptMenuFolderTree())
            ShowErrorAlert(scripts->OpenFolder());
        return true;
    case kCommandOpenStationeryFolder:
        ShowErrorAlert(GetStationeryTree()->OpenFolder());
        return true;
    case kCommandFolderMenuItem:
        // The item is known only from fCurrentCommand, so this needs a command that came through
        // HandleCommandProcessEvent. The stationery menu is asked only when the first call does
        // not know the item.
        return OpenFolderMenuItem(fCurrentCommand.menu.menuRef, fCurrentCommand.menu.menuItemIndex,
                                  GetCurrentKeyModifiers(), status) ||
               OpenStationeryMenuItem(fCurrentCommand.menu.menuRef, fCurrentCommand.menu.menuItemIndex,
                                      GetCurrentKeyModifiers(), status);
    case kCommandOpen:
        *status = RunOpenPanelAndOpen(window);
        return true;
    case kRecentItemCommand:
        // Without a real menu item there is no telling which recent file is meant, so the command
        // is declined.
        if (!gRecentItems || !ComesFromMenuItem(fCurrentCommand))
            return false;
        *status = gRecentItems->OpenMenuItem(fCurrentCommand.menu.menuRef, fCurrentCommand.menu.menuItemIndex);
        return true;
    case kClearRecentItemsCommand:
        if (!gRecentItems)
            return false;
        gRecentItems->ClearAll();
        return true;
    case kCommandFind:
        // A find window already on screen is just brought forward; Open is called only when it is
        // closed, and Select is skipped when opening fails.
        if (CFindWindow* find = GetFindWindow(); find && (find->IsOpened() || find->Open(nullptr)))
            find->Select();
        return true;
    case kCommandFindMultiple: {
        CFindMultipleWindow* find = CFindMultipleWindow::ShowWithSources(nullptr);  // +1
        if (find && (find->IsOpened() || find->Open(nullptr)))
            find->Select();
        if (find)
            TObjectRelease(find);
        return true;
    }
    case kCommandSave: {
        // Saved in place, or through the Save panel when it has no file yet.
        CDocument* document = window ? window->GetCurrentDocument() : nullptr;
        // A window without a document takes the command and does nothing. Without a window it is
        // declined, and other handlers may have it.
        if (!document)
            return window != nullptr;
        SmartPtr<CDocument> kept(document);
        TObjectRelease(document);
        try {
            *status = kept->Save(nullptr, nullptr) ? noErr : OSStatus(errAEEventNotHandled);
        } catch (Exception& e) {
            // The user has seen the failure here and may have saved elsewhere, so the status is
            // cleared to keep it from being shown again.
            ReportSaveFailure(e, window);
            *status = noErr;
        }
        return true;
    }
    case kCommandSaveAs:
        if (!window)
            return false;
        *status = SaveFrontObjectAs(window);
        return true;
    case kCommandCloseDocument:
        // A window of several documents closes only the one it shows.
        if (window && window->CountDocumentsOfClass(typeWildCard) > 1) {
            *status = CloseShownDocument(window);
            return true;
        }
        // With 2 documents in the window only the shown one is closed above. With 1 or none the
        // whole window is closed below, as for the plain close command.
        [[fallthrough]];
    case kHICommandClose: {
        // As the close box: the window asks about its documents first.
        if (!window || !window->GetWindowRef())
            return false;
        // A close event runs the window's own handling, which may ask about changes or refuse.
        // Calling a dispose function directly would skip that.
        EventRef close = nullptr;
        *status = CreateEvent(nullptr, kEventClassWindow, kEventWindowClose, 0, kEventAttributeUserEvent, &close);
        if (*status == noErr) {
            WindowRef ref = window->GetWindowRef();
            SetEventParameter(close, kEventParamDirectObject, typeWindowRef, sizeof ref, &ref);
            *status = SendEventToEventTarget(close, GetWindowEventTarget(ref));
            ReleaseEvent(close);
        }
        // A close event that nobody took is no error to show to the user.
        if (*status == eventNotHandledErr)
            *status = noErr;
        return true;
    }
    case kCommandMinimize:
        if (window && window->GetWindowRef())
            *status = CollapseWindow(window->GetWindowRef(), true);
        return true;
    case kCommandMinimizeAll:
        if (!window) {
            *status = paramErr;
            return true;
        }
        for (WindowRef each : CollapsibleWindows())
            CollapseWindow(each, true);
        return true;
    case kCommandBringAllToFront: {
        ProcessSerialNumber self;
        GetCurrentProcess(&self);
        *status = SetFrontProcess(&self);
        // The error is shown here and then cleared, because the caller would show whatever is left
        // in *status.
        ShowErrorAlert(*status);
        *status = noErr;
        return true;
    }
    case kCommandToggleFontPanel:
    case kCommandToggleSpellingPanel:
        TogglePanel(command);
        return true;
    case kCommandTogglePalettes:
    case kCommandSelectWindowMenuItem: {
        CWindowManager* windows = CWindowManager::Get();
        // The window manager needs the chosen menu item to tell which window is meant, so it gets
        // the menu part of fCurrentCommand; its answer decides whether the command was handled.
        return windows && windows->ObeyCommand(fCurrentCommand.attributes, command, fCurrentCommand.menu.menuRef,
                                               fCurrentCommand.menu.menuItemIndex, status);
    }
    default:
        return command >= 22 && command <= 38 && HandleHelpCommand(command);
    }
}

// --- Status ---------------------------------------------------------------------------------

OSStatus CMenuManager::HandleEnableItemsEvent(EventRef event) {
    // While modal the menus keep the state SetModalState gave them, and no item is touched here.
    if (fModalDepth != 0)
        return eventNotHandledErr;
    MenuRef menu = nullptr;
    if (GetEventParameter(event, kEventParamDirectObject, typeMenuRef, nullptr, sizeof menu, nullptr, &menu) != noErr ||
        !menu)
        return eventNotHandledErr;
    UInt32 context = 0;
    GetEventParameter(event, kEventParamMenuContext, typeUInt32, nullptr, sizeof context, nullptr, &context);
    if (LogsMenuEvents())
        std::fprintf(stderr, "CMenuManager::HandleEnableItemsEvent\n\tMenuRef: 0x%lX\n\tkEventParamMenuContext: 0x%lX\n",
                     static_cast<unsigned long>(reinterpret_cast<uintptr_t>(menu)),
                     static_cast<unsigned long>(context));
    const bool keyMatching = context & kMenuContextKeyMatching;
    for (MenuItemIndex i = 1; i <= CountMenuItems(menu); ++i) {
        MenuCommand command = 0;
        if (GetMenuItemCommandID(menu, i, &command) != noErr || command == 0)
            continue;
        // Items with a command start out disabled, and the status request that follows turns on
        // the ones somebody vouches for; a command nobody answers for stays disabled. Items
        // without a command were skipped above and keep their state. Marks are not cleared for a
        // mere key search, since the status code does not set them again then.
        DisableMenuItem(menu, i);
        if (!keyMatching)
            SetItemMark(menu, i, noMark);
    }
    return HandleMenuOpening(menu, context);
}

// Not handled is the answer that lets the toolkit go on and send a status request for each command
// in the menu.
OSStatus CMenuManager::HandleMenuOpening(MenuRef, UInt32) { return eventNotHandledErr; }

OSStatus CMenuManager::HandleMenuPopulateEvent(EventRef event) {
    // Filling a menu can itself cause another populate event; fPopulating keeps that one from
    // starting the work again. Nothing is filled while keys are being assigned either.
    if (fPopulating || fKeyAssignment)
        return eventNotHandledErr;
    MenuRef menu = nullptr;
    UInt32 context = 0;
    if (GetEventParameter(event, kEventParamDirectObject, typeMenuRef, nullptr, sizeof menu, nullptr, &menu) != noErr ||
        !menu ||
        GetEventParameter(event, kEventParamMenuContext, typeUInt32, nullptr, sizeof context, nullptr, &context) !=
            noErr)
        return eventNotHandledErr;
    // The flag covers just the call below, which is where the contents change.
    fPopulating = true;
    const OSStatus status = MenuWillOpen(menu, context);
    fPopulating = false;
    return status;
}

OSStatus CMenuManager::MenuWillOpen(MenuRef menu, UInt32 context) {
    // Refilling the recent items is skipped when the toolkit is only looking for a key. The File
    // menu's close shortcuts are updated in both cases, because a key search has to find them
    // where they would be shown.
    if (GetMenuID(menu) == kRecentItemsMenuID && gRecentItems && !(context & kMenuContextKeyMatching))
        ShowErrorAlert(gRecentItems->PopulateRecentMenu(menu));
    if (GetMenuID(menu) == kWindowMenuID)
        if (CWindowManager* windows = CWindowManager::Get())
            windows->UpdateWindowMenu();
    if (GetMenuID(menu) == kFileMenuID)
        UpdateCloseShortcuts();
    return eventNotHandledErr;
}

// --- Close shortcuts ------------------------------------------------------------------------

void CMenuManager::SetUpCloseShortcutSwap() {
    fCloseShortcutsSwapped = false;
    fCloseSwapPossible = false;
    MenuRef file = GetMenuRef(kFileMenuID);
    if (!file)
        return;
    // The order matters: slots 0 and 1 close windows, slots 2 and 3 close documents, and kPartner
    // in UpdateCloseShortcuts pairs them by these positions.
    static const UInt32 kCloseCommands[4] = {kHICommandClose, kCommandCloseAllWindows, kCommandCloseDocument,
                                             kCommandCloseAllDocuments};
    for (CloseItem& item : fCloseItems)
        item = CloseItem();
    // The last item is not looked at.
    for (MenuItemIndex i = 1; i + 1 <= CountMenuItems(file); ++i) {
        if (i == CountMenuItems(file))
            break;
        MenuCommand command = 0;
        GetMenuItemCommandID(file, i, &command);
        // The first item that carries a command is kept, and later ones with the same command are
        // ignored. Index 0 means not found yet.
        for (int n = 0; n < 4; ++n)
            if (command == kCloseCommands[n] && !fCloseItems[n].index)
                fCloseItems[n].index = i;
    }
    // Unless all four items were found there is nothing to trade, and UpdateCloseShortcuts leaves
    // the menu alone. It uses the indexes without checking them again, so this test is what
    // protects it.
    fCloseSwapPossible = std::all_of(std::begin(fCloseItems), std::end(fCloseItems),
                                     [](const CloseItem& item) { return item.index != 0; });
    RecordCloseShortcuts();
}

void CMenuManager::RecordCloseShortcuts() {
    MenuRef file = GetMenuRef(kFileMenuID);
    if (!fCloseSwapPossible || !file)
        return;
    // Must run while the items have their own keys and not the traded ones, for the recorded keys
    // are what UpdateCloseShortcuts puts back later.
    for (CloseItem& item : fCloseItems)
        GetItemKeystroke(file, item.index, &item.shortcut);
}

void CMenuManager::EndKeyTableUpdate() {
    // The keys now in the menu are taken as the plain, untraded ones, so the flag is cleared
    // before they are recorded. Only after that may UpdateCloseShortcuts work again.
    fCloseShortcutsSwapped = false;
    RecordCloseShortcuts();
    fKeyTableUpdating = false;
}

void CMenuManager::UpdateCloseShortcuts() {
    MenuRef file = GetMenuRef(kFileMenuID);
    if (fKeyTableUpdating || !fCloseSwapPossible || !file)
        return;
    CPrefManager* prefs = CPrefManager::Shared();
    CWindow* front = GetFrontCommandWindow();
    // With the PC keyboard's meanings Ctrl-W closes the document, as a PC user expects.
    const bool swapping = PCKeyboardMeaningsOn() || (prefs && prefs->GetBoolean(CFSTR("AutoSwapCloseShortcuts")));
    const bool wanted = swapping && front && front->HasDocument();
    // This is called for key presses and menu openings alike, so it stops here when the keys are
    // already where they belong.
    if (wanted == fCloseShortcutsSwapped)
        return;
    // 'clos' <-> 125 and 105 <-> 122 (items 0 <-> 2 and 1 <-> 3).
    static const int kPartner[4] = {2, 3, 0, 1};
    // Keys come from the recorded set and not from the menu, so trading back and forth cannot mix
    // them up. If Close has Command-W and Close Document has Shift-Command-W, then with a document
    // in front n = 0 takes slot 2's key and n = 2 takes slot 0's; without one, each gets its own
    // again.
    for (int n = 0; n < 4; ++n)
        ApplyKeystrokeToMenuItem(file, fCloseItems[n].index, fCloseItems[wanted ? kPartner[n] : n].shortcut, true);
    fCloseShortcutsSwapped = wanted;
}

void CMenuManager::AddFolderTree(CHierFolderTree* tree) {
    if (tree)
        fFolderTrees.push_back(tree);
}

void CMenuManager::RemoveFolderTree(CHierFolderTree* tree) {
    auto found = std::find(fFolderTrees.begin(), fFolderTrees.end(), tree);
    // Removing a tree that is not in the list does nothing.
    if (found != fFolderTrees.end())
        fFolderTrees.erase(found);
}

OSStatus CMenuManager::HandleCommandUpdateStatusEvent(EventRef event) {
    HICommand command;
    UInt32 context = 0;
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr,
                          &command) != noErr ||
        GetEventParameter(event, kEventParamMenuContext, typeUInt32, nullptr, sizeof context, nullptr, &context) !=
            noErr)
        return eventNotHandledErr;
    if (fModalDepth != 0) {
        // While modal, the commands listed first are turned off outright, and choosing a window
        // from the menu still gets its usual status. For the rest the event is passed on, so this
        // manager changes nothing about them.
        switch (command.commandID) {
        case 1:
        case 39:
        case 11150:
        case 'frnt':
        case kCommandMinimizeAll:
        case kCommandMinimize:
        case kCommandPreferences:
        case kHICommandQuit:
        case 'rotb':
        case 'rotw':
            EnableCommand(command, false);
            return noErr;
        case kCommandSelectWindowMenuItem:
            return UpdateCommandStatus(command, context);
        default:
            return eventNotHandledErr;
        }
    }
    if (command.commandID == 0)
        return eventNotHandledErr;
    LogCommandEvent("kEventCommandUpdateStatus", command.commandID);
    const OSStatus status = UpdateCommandStatus(command, context);
    // Comes after the usual status so that it can override it: a record marked alwaysEnabled is
    // turned on even if the rules above said no. The check mark follows the palette's visibility
    // and is left alone during a key search.
    if (const BuiltInMenuRecord* record = FindBuiltInMenuRecord(command.commandID)) {
        if (record->alwaysEnabled)
            EnableCommand(command, true);
        if (!(context & kMenuContextKeyMatching))
            SetCommandMark(command, IsPaletteVisible(record->paletteKey) ? checkMark : noMark);
    }
    return status;
}

OSStatus CMenuManager::UpdateCommandStatus(const HICommand& command, UInt32 menuContext) {
    // eventNotHandledErr means "no opinion" and passes the question on; any other result, an error
    // included, is final.
    const OSStatus own = UpdateOwnCommandStatus(command, menuContext);
    return own != eventNotHandledErr ? own : UpdateByGeneralRule(command, menuContext);
}

OSStatus CMenuManager::UpdateOwnCommandStatus(const HICommand& command, UInt32 menuContext) {
    CWindow* front = GetFrontCommandWindow();
    // Sets the state and returns noErr, which keeps UpdateCommandStatus from asking the general
    // rule as well.
    const auto answer = [&](bool enable) {
        EnableCommand(command, enable);
        return OSStatus(noErr);
    };
    switch (command.commandID) {
    case kCommandAboutBox:
    case kCommandNewDocument:
    case kCommandOpen:
    case kCommandFind:
    case kCommandFindMultiple:
    case kCommandPreferences:
    case kHICommandQuit:
    case kHICommandAppHelp:
    case kCommandHelpPage:
    case kCommandUserManual:
    case kCommandServiceAndSupport:
    case kCommandTutorial:
    case kCommandOpenScriptsFolder:
    case kCommandOpenStationeryFolder:
    case kCommandFolderMenuItem:
        return answer(true);
    case kRecentItemCommand:
    case kClearRecentItemsCommand:
        return answer(gRecentItems != nullptr);
    case kCommandCloseAllWindows:
        return answer(GetFrontWindowOfClass(kDocumentWindowClass, true) != nullptr);
    case kCommandCloseAllDocuments:
        return answer(MAEDocManager::Get() && MAEDocManager::Get()->CountDocuments('docu') > 0);
    case kCommandCloseDocument:
        return answer(front && front->HasDocument());
    case kHICommandClose:
        if (!front)
            return eventNotHandledErr;
        // A front window without a close box is not enabled here, so the item stays as
        // HandleEnableItemsEvent left it. noErr still ends the question, so no later rule can turn
        // it on.
        if (HasAttribute(front, kWindowCloseBoxAttribute))
            EnableCommand(command, true);
        return noErr;
    case kCommandToggleFontPanel:
    case kCommandToggleSpellingPanel:
        EnableCommand(command, true);
        // The wording matters only when the menu is about to be seen, so it is not made anew for a
        // key search.
        if (!(menuContext & kMenuContextKeyMatching))
            if (ObjectRef<CFStringRef> text = CopyPanelCommandText(command.commandID); text.IsValid())
                SetCommandText(command, text.Get());
        return noErr;
    case kCommandMinimizeAll:
        return answer(!CollapsibleWindows().empty());
    case kCommandMinimize:
        return answer(HasAttribute(front, kWindowCollapseBoxAttribute));
    case kCommandBringAllToFront:
        return answer(front != nullptr);
    default:
        return eventNotHandledErr;
    }
}

OSStatus CMenuManager::UpdateByGeneralRule(const HICommand& command, UInt32 menuContext) {
    CWindow* front = GetFrontCommandWindow();
    bool canBeActive = true;
    if (front && front->GetWindowRef()) {
        WindowClass windowClass = kDocumentWindowClass;
        // A modal window or an alert in front, or a window whose class cannot be read, makes this
        // false. With no front window it stays true. The window manager gets it as part of the
        // question.
        canBeActive = GetWindowClass(front->GetWindowRef(), &windowClass) == noErr &&
                      windowClass != kModalWindowClass && windowClass != kMovableModalWindowClass &&
                      windowClass != kAlertWindowClass && windowClass != kMovableAlertWindowClass;
    }
    if (CWindowManager* windows = CWindowManager::Get()) {
        const OSStatus status = windows->GetCommandStatus(command, menuContext, canBeActive);
        if (status != eventNotHandledErr)
            return status;
    }
    // 22 and the whole range from 600 to 699 are enabled without asking the front window, and so
    // also work when there is none.
    if (command.commandID == 22 || (command.commandID >= 600 && command.commandID <= 699)) {
        EnableCommand(command, true);
        return noErr;
    }
    if (!front)
        return eventNotHandledErr;
    // The front window wants the extended form of the command, so the fields are copied over one
    // at a time.
    HICommandExtended extended;
    extended.attributes = command.attributes;
    extended.commandID = command.commandID;
    extended.source.menu.menuRef = command.menu.menuRef;
    extended.source.menu.menuItemIndex = command.menu.menuItemIndex;
    return front->GetCommandStatus(&extended, menuContext);
}

void CMenuManager::EnableCommand(const HICommand& command, bool enable) {
    // The state is recorded in both branches, because IsCommandEnabled falls back on this table
    // when a command has no menu item. A command from a menu changes just that item; any other is
    // set by its ID.
    fEnabled[command.commandID] = enable;
    if (!ComesFromMenuItem(command)) {
        EnableCommandID(command.commandID, enable);
        return;
    }
    if (enable)
        EnableMenuItem(command.menu.menuRef, command.menu.menuItemIndex);
    else
        DisableMenuItem(command.menu.menuRef, command.menu.menuItemIndex);
}

void CMenuManager::EnableCommandID(UInt32 command, bool enable) {
    fEnabled[command] = enable;
    if (enable)
        EnableMenuCommand(nullptr, command);
    else
        DisableMenuCommand(nullptr, command);
}

OSStatus CMenuManager::SetCommandText(const HICommand& command, CFStringRef text) {
    if (!text)
        return paramErr;
    // The copy in the table is what GetCommandText hands out, so a caller may change or release
    // its own string afterwards.
    fTexts[command.commandID] = Adopt(CFStringCreateCopy(nullptr, text));
    if (ComesFromMenuItem(command))
        return SetMenuItemTextWithCFString(command.menu.menuRef, command.menu.menuItemIndex, text);
    MenuRef menu = nullptr;
    MenuItemIndex item = 0;
    const OSStatus found = GetIndMenuItemWithCommandID(nullptr, command.commandID, 1, &menu, &item);
    // Commands without an item keep their text here alone.
    return found == noErr ? SetMenuItemTextWithCFString(menu, item, text) : OSStatus(noErr);
}

void CMenuManager::SetCommandMark(const HICommand& command, UniChar mark) {
    if (ComesFromMenuItem(command)) {
        SetItemMark(command.menu.menuRef, command.menu.menuItemIndex, CharParameter(mark));
        return;
    }
    // The same command can stand in more than one menu, so the search counts up from 1 until no
    // further item is found, and each one gets the mark.
    for (UInt32 index = 1;; ++index) {
        MenuRef menu = nullptr;
        MenuItemIndex item = 0;
        if (GetIndMenuItemWithCommandID(nullptr, command.commandID, index, &menu, &item) != noErr)
            return;
        SetItemMark(menu, item, CharParameter(mark));
    }
}

bool CMenuManager::IsCommandEnabled(UInt32 command) const {
    MenuRef menu = nullptr;
    MenuItemIndex item = 0;
    // The item in the menu is asked first, since it shows the state in force. The table is used
    // only for commands without an item, and a command never set there counts as disabled.
    if (GetIndMenuItemWithCommandID(nullptr, command, 1, &menu, &item) == noErr)
        return IsMenuItemEnabled(menu, item);
    auto found = fEnabled.find(command);
    return found != fEnabled.end() && found->second;
}

CFStringRef CMenuManager::GetCommandText(UInt32 command) const {
    // Knows only texts given to SetCommandText; null does not mean that the menu item has no text.
    // The string is not the caller's, and setting the command's text again replaces it.
    auto found = fTexts.find(command);
    return found == fTexts.end() ? nullptr : found->second.Get();
}

// --- Modal state ----------------------------------------------------------------------------

void CMenuManager::SetModalState(bool leaving, bool partial) {
    // Modal states nest, and only the outermost pair changes the menus. Enter, enter, leave, leave
    // takes the depth through 1, 2, 1, 0, and the menus change at the first and the last step.
    // Leaving at depth 0 is ignored, so the depth cannot go below 0.
    if (leaving) {
        if (fModalDepth <= 0 || --fModalDepth != 0)
            return;
    } else if (fModalDepth++ != 0) {
        return;
    }
    const auto each = [&](const std::vector<SInt16>& ids, bool inBar) {
        for (size_t i = 0; i < ids.size(); ++i) {
            MenuRef menu = GetMenuRef(ids[i]);
            if (!menu)
                continue;
            // With partial set, the first and third menus of the bar stay usable on entry. The
            // choice goes by position in fMenuBarMenus, so it depends on the order in which
            // BuildMenuBar installs the menus.
            const bool keptOn = !leaving && partial && inBar && (i == 0 || i == 2);
            // Item 0 stands for the menu as a whole, so the single items keep their own states
            // underneath.
            if (leaving || keptOn)
                EnableMenuItem(menu, 0);
            else
                DisableMenuItem(menu, 0);
        }
    };
    each(fMenuBarMenus, true);
    each(fSubmenus, false);
    DrawMenuBar();
    // These two are set by command as well, since a menu that stays on would otherwise still offer
    // them. That also puts their state into fEnabled.
    EnableCommandID(kHICommandQuit, leaving);
    EnableCommandID(kCommandPreferences, leaving);
}

void CMenuManager::EnterModalState() {
    // Each call needs one ExitModalState to match it. A missing one leaves the depth above 0, and
    // the menus stay disabled.
    fModalFlag = true;
    SetModalState(false, false);
}

void CMenuManager::ExitModalState() {
    fModalFlag = false;
    SetModalState(true, false);
}
