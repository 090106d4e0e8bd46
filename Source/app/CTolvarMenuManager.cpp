/*
 * Adds the application's own commands, palettes and menus to the base menu manager. HandleCommand
 * and UpdateCommandStatus try the same groups in the same order: front document script commands,
 * markup commands, then a switch, with CMenuManager taking what is left. Many commands act on the
 * focused text view of the front command window, looked up anew for each call. The manager also
 * listens to the preferences: a change of encodings only marks two menus for refilling when they
 * next open, while changes to hidden commands and menus are applied at once.
 */
#include "app/CTolvarMenuManager.h"

#include "app/HiddenMenuItems.h"
#include "compare/DiffDialog.h"
#include "compare/CompareCommands.h"

#include "CoreFoundation/CFBundle.h"
#include "documents/DocumentTextView.h"
#include "app/ApplicationMain.h"
#include "app/CApplication.h"
#include "app/DocumentWindows.h"
#include "app/MenuBarResource.h"
#include "app/SupportFolders.h"
#include "browser/FileFilterMenuHelper.h"
#include "browser/XQRuleEditorWindowController.h"
#include "compare/ReferenceLookup.h"
#include "documents/CTextDocument.h"
#include "documents/MAEDocManager.h"
#include "editingwindow/CTolvarEditingWindow.h"
#include "editingwindow/FrontDocumentScriptCommands.h"
#include "find/XQGrepPatternManager.h"
#include "markuptools/MarkupCommands.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/CPrefManager.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "projects/NewProjectCommand.h"
#include "scripting/AEUtilities.h"
#include "scripting/CAEDesc.h"
#include "scripting/CAEObjectSpecifier.h"
#include "remote/FTPBrowserController.h"
#include "remote/FTPConnectionSheetController.h"
#include "remote/RemoteDocuments.h"
#include "textview/CClipboardManager.h"
#include "textview/CTextView.h"
#include "transforms/HexDumpDialogController.h"
#include "windows/CWindow.h"
#include "prefs/window/XQSetupWindowController.h"

#include <filesystem>
#include <system_error>

// The setup window's commands: its bookmarks editor (the application menu's
// Setup… and the bookmark menus' edit item).
enum : UInt32 { kSetupCommand = 11150, kShowBookmarksSetupCommand = 11603 };

namespace {

// kOpenFromServerCommand and kServerCommandLast are the ends of a range, as are kMarkupFirst and
// kMarkupLast: 10102 is treated as a server command although it has no name here.
enum : UInt32 {
    kSaveAllDocumentsCommand = 107,
    kOpenFileByNameCommand = 119,
    kFindInNextFileCommand = 11154,
    kOpenFromServerCommand = 10101,
    kServerCommandLast = 10103,
    kSaveToServerCommand = 11325,
    kNewWithSelectionCommand = 10107,
    kNewWithClipboardCommand = 10108,
    kFindDifferencesCommand = 10113,
    kNewProjectCommand = 10110,
    kFindSymbolCommand = 10116,
    kPreviousErrorCommand = 10118,
    kNextErrorCommand = 10119,
    kCompareCommand = 10124,
    kReopenUsingEncodingCommand = 10127,
    kHexDumpFileCommand = 11329,
    kSecondEncodingsCommand = 20015,
    kMarkupFirst = 22000,
    kMarkupLast = 22999,
    kMarkupPaletteCommand = 22003,
};
enum : SInt16 {
    kTextMenuID = 145,
    kEncodingsMenuID = 148,
    kSecondEncodingsMenuID = 221,
};
// The low three bytes are zero so that the letters can be combined with it: kPilcrowKey | 'Ftr' is
// 0xA6000000 | 0x467472, which gives 0xA6467472.
constexpr OSType kPilcrowKey = 0xA6000000;  // the Mac Roman pilcrow before a palette's three letters

// The encoding variants the second encodings menu leaves out: UTF-8 with a
// byte-order mark, UTF-16 big-endian without, little-endian with and without.
constexpr UInt32 kSecondMenuHidden[] = {'utf8', '16nb', '61tu', '61nb', 0xFFFF};

// True while the menus are only searched for a key equivalent. Callers then skip work that shows
// only in an open menu, such as retitling items or refilling a menu.
bool KeyMatchingOnly(UInt32 menuContext) { return (menuContext & kMenuContextKeyMatching) != 0; }

// Null when there is no front command window or its focus is not a CTextView, so callers must
// expect null.
CTextView* TargetTextView() {
    CWindow* front = GetFrontCommandWindow();
    return front ? dynamic_cast<CTextView*>(front->GetFocusTextView()) : nullptr;
}

bool ClipboardHasText() {
    CClipboardManager* clipboards = CClipboardManager::Shared();
    return clipboards && !clipboards->IsClipboardEmpty();
}

// A new untitled document in front holding the text in the language (none:
// the new document's own); the new document command's status.
OSStatus NewDocumentWithText(CMenuManager& manager, CFStringRef text, OSType language) {
    OSStatus status = noErr;
    // This takes the whole command path, so a menu script of the new document command may step in.
    // A command that was not handled but left status 0 is reported as errAEEventNotHandled, so
    // that callers do not take it for success.
    if (!manager.ExecuteCommand(kCommandNewDocument, &status, nullptr) || status != noErr)
        return status ? status : OSStatus(errAEEventNotHandled);
    // The front window is looked up only now, after the command, because the text belongs in the
    // document it has just made.
    CWindow* front = GetFrontCommandWindow();
    CTextView* view = front ? dynamic_cast<CTextView*>(front->GetFocusTextView()) : nullptr;
    if (!view || !text)
        return errAENoSuchObject;
    // Both 0 and kNoLanguage mean that no language is known, and the new document then keeps the
    // one it came with.
    if (language && language != CClipboardManager::kNoLanguage && view->GetTextStorage())
        view->GetTextStorage()->SetLanguage(language, true);
    // The length counts UTF-16 units, not characters: a character outside the basic plane takes
    // two, and both are copied.
    std::u16string units(size_t(CFStringGetLength(text)), u'\0');
    CFStringGetCharacters(text, CFRangeMake(0, CFIndex(units.size())), reinterpret_cast<UniChar*>(units.data()));
    return view->InsertChars(reinterpret_cast<const UniChar*>(units.data()), SInt32(units.size()), nullptr, false);
}

OSStatus NewDocumentWithSelection(CMenuManager& manager) {
    CTextView* source = TargetTextView();
    if (!source)
        return errAENoSuchObject;
    OSErr err = noErr;
    // Text and language are taken before the new document is made, since afterwards the front
    // window may be the new document's and the selection is no longer the target.
    auto text = Adopt(source->CopySelectedText(&err));
    if (!text)
        return err ? err : OSStatus(errAENoSuchObject);
    const OSType language = source->GetTextStorage() ? source->GetTextStorage()->GetLanguageCode() : 0;
    return NewDocumentWithText(manager, text, language);
}

OSStatus NewDocumentWithClipboard(CMenuManager& manager) {
    CClipboardManager* clipboards = CClipboardManager::Shared();
    if (!clipboards)
        return errAENoSuchObject;
    // The index is read once so that text and language come from the same clipboard, even if the
    // current one changes while the new document is made.
    const SInt16 current = clipboards->GetCurrentIndex();
    auto text = Adopt(CFStringCreateCopy(nullptr, clipboards->GetText(current)));
    return NewDocumentWithText(manager, text, clipboards->GetLanguage(current));
}

// When the list has no such string the item keeps the title it has.
void SetItemTextFromList(CMenuManager& manager, const HICommand& command, SInt16 list, SInt16 item) {
    if (auto text = Adopt(CFStringCreateFromStringListResource(nullptr, list, item)))
        manager.SetCommandText(command, text);
}

// Null means the command is not one of these, and HandleCommand then reports it as not handled.
CFStringRef NameOfUnavailableCommand(UInt32 command) {
    switch (command) {
    case kPreviousErrorCommand:
    case kNextErrorCommand:
        return CFSTR("Browsing errors");
    default:
        return nullptr;
    }
}

// The saved grep patterns opened as a document to edit; the list is written
// first when it has never been saved.
OSStatus OpenGrepPatternsForEditing() {
    XQGrepPatternManager& patterns = XQGrepPatternManager::Shared();
    if (patterns.File().empty())
        return fnfErr;
    std::error_code error;
    // Only a missing file is written, so an existing list is opened as it stands. If writing
    // fails, its status is returned and nothing is opened.
    if (!std::filesystem::exists(patterns.File(), error))
        if (OSStatus status = patterns.SavePatterns())
            return status;
    return SendLaunchEventToSelf({patterns.File().string()});
}

// The editing window that takes new text documents, when there is one,
// becomes the place the new document is made at ('insh'): the window's own
// insertion makes it there, current and with its text view focused. Other
// windows are left to the document placement.
OSStatus PutNewDocumentsWindowAsLocation(AppleEvent* event) {
    MAEDocManager* documents = MAEDocManager::Get();
    CWindow* shared = documents ? FindSharedWindow(*documents, CApplication::GetDefaultDocumentClass(), false) : nullptr;
    CAEObjectSpecifier window;
    // The cast also fails for a null window. In each of these cases the event stays as it was and
    // the answer is noErr, so it is still sent, only without a location.
    if (!dynamic_cast<CTolvarEditingWindow*>(shared) || !shared->MakeKeySpecifier(window, nullptr, 0, nullptr, nullptr))
        return noErr;
    return AEPutParamDesc(event, keyAEInsertHere, window.Ptr());
}

}  // namespace

// The preference manager may not exist yet at this point; AppendBuiltInMenuRecords and
// MenuWillOpen try again.
CTolvarMenuManager::CTolvarMenuManager() { StartListeningToPreferences(); }

CTolvarMenuManager::~CTolvarMenuManager() = default;

CTolvarMenuManager& CTolvarMenuManager::Shared() {
    static CTolvarMenuManager manager;
    return manager;
}

// The shared manager is a static object and outlives its time in place. Uninstalling only passes
// null, which brings the built-in manager back.
void CTolvarMenuManager::Install(bool install) { CMenuManager::Set(install ? &Shared() : nullptr); }

// May be called any number of times: the HasBroadcaster test keeps the manager from being added as
// a listener twice.
void CTolvarMenuManager::StartListeningToPreferences() {
    if (CPrefManager* preferences = CPrefManager::Shared(); preferences && !HasBroadcaster(preferences))
        preferences->AddListener(this);
}

void CTolvarMenuManager::ListenToMessage(CFStringRef message, TObject*, void* param) {
    // param is read as a PrefChangeParam only once the message is known to be kMsgPrefChanged; for
    // other messages its type is not known.
    if (!message || !CFEqual(message, kMsgPrefChanged) || !param)
        return;
    const auto* change = static_cast<const PrefChangeParam*>(param);
    // Both menus are only marked here, and MenuWillOpen fills them when the user next opens them.
    if (change->key && CFEqual(change->key, CFSTR("EnabledTextEncodings")))
        fRebuildEncodingsMenu = fRebuildSecondEncodingsMenu = true;
    else if (change->key && CFEqual(change->key, CFSTR("HiddenCommands")))
        ApplyHiddenCommands();
    else if (change->key && CFEqual(change->key, CFSTR("HiddenMenus")))
        ApplyHiddenMenus();
}

// Covers 10101 to 10103 and 11325, and only while "HideFTPMenuCommands" is on. Without a
// preference manager nothing is withheld.
bool CTolvarMenuManager::IsCommandWithheld(UInt32 command) const {
    const bool serverCommand =
        (command >= kOpenFromServerCommand && command <= kServerCommandLast) || command == kSaveToServerCommand;
    CPrefManager* preferences = CPrefManager::Shared();
    return serverCommand && preferences && preferences->GetBoolean(CFSTR("HideFTPMenuCommands"));
}

// True means the command was dealt with, even when *status holds an error; false lets
// ExecuteCommand go on to SendCommandEvent. The script and markup groups are tested before the
// base class, so the window's own commands do not see them.
bool CTolvarMenuManager::HandleCommand(UInt32 command, OSStatus* status, CWindow* target) {
    if (IsFrontDocumentScriptCommand(command)) {
        *status = HandleScriptCommand(TargetTextView(), command);
        return true;
    }
    if (IsMarkupCommand(command)) {
        *status = HandleMarkupCommand(TargetTextView(), command);
        return true;
    }
    // Markup numbers that IsMarkupCommand does not know get a notice and count as handled, 22999
    // for example. 22003 is let through because it has a palette record
    // (AppendBuiltInMenuRecords), which SendCommandEvent needs to see.
    if (command >= kMarkupFirst && command <= kMarkupLast && command != kMarkupPaletteCommand) {
        ShowCommandNotAvailable(CFSTR("Markup commands"));
        *status = noErr;
        return true;
    }
    // The window has its turn in here, so the cases below are reached only for commands that
    // neither it nor the base table took.
    if (CMenuManager::HandleCommand(command, status, target))
        return true;
    switch (command) {
    // Waits for the reply, so *status can carry the outcome of the saving and not just of the
    // sending.
    case kSaveAllDocumentsCommand:
        *status = AESendToSelf(kAECoreSuite, 'save', kAEWaitReply, nullptr,
                               "'----':obj {form:indx, want:type(docu), seld:abso('all '), from:'null'()}");
        return true;
    // Sent without waiting for a reply, unlike the save above: *status tells only how the sending
    // went.
    case kOpenFileByNameCommand:
        *status = AESendToSelf(kCoreEventClass, kAEOpenDocuments, kAENoReply, nullptr,
                               "'----':obj {form:prop, want:type(prop), seld:type('OFBN'), from:'null'()}");
        return true;
    case kFindInNextFileCommand:
        // Runs 412 as a command in its own right, with its menu script and its fallback event; the
        // result and status are those of 412.
        return ExecuteCommand(412, status, target);
    case kOpenFromServerCommand:
        // The server named in the connection panel, then its browser.
        *status = FTPConnectionSheetController::RunConnectionSheet(nullptr, nullptr, [](CFURLRef url) {
            if (url)
                FTPBrowserController::RunFTPBrowser(url);
        });
        return true;
    case kSaveToServerCommand: {
        CTextView* view = TargetTextView();
        CTextDocument* document = view ? view->GetDocument() : nullptr;
        // Without a document the command counts as not handled and goes on to the fallback.
        // UpdateCommandStatus enables the item on the same condition, so change the two together.
        if (!document)
            return false;
        *status = SaveDocumentToServer(document, false, view->GetWindowRef());
        return true;
    }
    case FileFilterMenuHelper::kCommandNewFilter:
        // No filter pop-up took it: a new filter in the rule editor, as a
        // sheet on the front window (a panel without one); it is stored on Save.
        *status = XQRuleEditorWindowController::BeginSheetForFilter(
            nullptr, target ? target->GetWindowRef() : nullptr, [](CFDictionaryRef, bool) {});
        return true;
    case kManageGrepPatternsCommand:
        // The patterns' editor of the setup window.
        XQSetupWindowController::sharedSetupWindowController()->selectPatternsEditor();
        *status = XQSetupWindowController::sharedSetupWindowController()->isPatternsEditorSelected()
                      ? OSStatus(noErr)
                      : OpenGrepPatternsForEditing();  // no editor: the list as a document
        return true;
    case FileFilterMenuHelper::kCommandManageFilters:
        XQSetupWindowController::sharedSetupWindowController()->selectFiltersEditor();
        *status = noErr;
        return true;
    case kSetupCommand:
    case kShowBookmarksSetupCommand:
        XQSetupWindowController::sharedSetupWindowController()->selectBookmarksEditor();
        *status = noErr;
        return true;
    case kFindSymbolCommand:
        LookUpReference(nullptr, false);
        *status = noErr;
        return true;
    case kNewWithSelectionCommand:
        *status = NewDocumentWithSelection(*this);
        return true;
    case kNewWithClipboardCommand:
        *status = NewDocumentWithClipboard(*this);
        return true;
    case kHexDumpFileCommand:
        *status = RunHexDumpFileDialog();
        return true;
    case kCompareCommand:
        CompareFrontDocuments();
        *status = noErr;
        return true;
    case kFindDifferencesCommand:
        ShowCompareDialog();
        *status = noErr;
        return true;
    default:
        if (CFStringRef name = NameOfUnavailableCommand(command)) {
            ShowCommandNotAvailable(name);
            *status = noErr;
            return true;
        }
        return false;
    }
}

OSStatus CTolvarMenuManager::UpdateCommandStatus(const HICommand& command, UInt32 menuContext) {
    // Sets the item and ends the matter with noErr. Cases that return answer(...) bypass the base
    // class rules, while those that return CMenuManager::UpdateCommandStatus leave it to add its
    // own.
    const auto answer = [&](bool enable) {
        EnableCommand(command, enable);
        return OSStatus(noErr);
    };
    const UInt32 c = command.commandID;
    if (bool enabled = false; UpdateScriptCommandStatus(c, TargetTextView(), &enabled) == noErr)
        return answer(enabled);
    if (bool enabled = false; UpdateMarkupCommandStatus(c, TargetTextView(), &enabled) == noErr)
        return answer(enabled);
    switch (c) {
    // These are enabled whatever is in front: none of them looks at a window, a selection or a
    // document here.
    case kCommandFind:
    case 600:
    case kOpenFromServerCommand:
    case kNewProjectCommand:
    case 10111:
    case kFindDifferencesCommand:
    case 10126:
    case 10128:
    case 10509:
    case 10510:
    case 11153:
    case kFindInNextFileCommand:
    case kHexDumpFileCommand:
    case FileFilterMenuHelper::kCommandNewFilter:
    case 11344:
    case 11625:
    case kCommandNewDocument:
        return answer(true);
    // The item is enabled first and the base class runs afterwards, so its rules may still change
    // that, and its status is the one returned.
    case kOpenFileByNameCommand:
        EnableCommand(command, true);
        if (!KeyMatchingOnly(menuContext))
            SetItemTextFromList(*this, command, 201, 9);
        return CMenuManager::UpdateCommandStatus(command, menuContext);
    case kNewWithSelectionCommand: {
        CTextView* view = TargetTextView();
        // One selection that is not empty is required; an insertion point or several selections at
        // once disable the item.
        return answer(view && view->HasNonEmptySelection() && !view->HasMultipleSelection());
    }
    case kSaveToServerCommand: {
        CTextView* view = TargetTextView();
        return answer(view && view->GetDocument());
    }
    case kNewWithClipboardCommand:
        return answer(ClipboardHasText());
    case kFindSymbolCommand:
        if (!KeyMatchingOnly(menuContext))
            SetItemTextFromList(*this, command, 2015, 3);
        return answer(true);
    case kPreviousErrorCommand:
    case kNextErrorCommand: {
        if (!KeyMatchingOnly(menuContext)) {
            // The key serves as the title too, when the bundle yields no text for it.
            CFStringRef key = c == kPreviousErrorCommand ? CFSTR("Previous Error") : CFSTR("Next Error");
            auto text = Adopt(CFBundleCopyLocalizedString(CFBundleGetMainBundle(), key, CFSTR(""), nullptr));
            SetCommandText(command, text && CFStringGetLength(text) ? text.Get() : key);
        }
        EnableCommand(command, false);  // no results to browse in this version
        return CMenuManager::UpdateCommandStatus(command, menuContext);
    }
    case kCompareCommand:
        return answer(CanCompareFrontDocuments());
    case kManageGrepPatternsCommand:
    case FileFilterMenuHelper::kCommandManageFilters:
    case kSetupCommand:
    case kShowBookmarksSetupCommand:
        return answer(IsSupportDataFolderAvailable());
    // Only the title is set here, from string 13 of list 2000 for 11357 and string 10 for 11399;
    // whether the item is enabled is left to the base class.
    case 11357:
    case 11399:
        if (!KeyMatchingOnly(menuContext))
            SetItemTextFromList(*this, command, 2000, c == 11357 ? 13 : 10);
        return CMenuManager::UpdateCommandStatus(command, menuContext);
    default:
        return CMenuManager::UpdateCommandStatus(command, menuContext);
    }
}

// The answer decides whether the event is sent. An exception on the way is logged and turned into
// *status with the answer false, so it does not reach the caller.
bool CTolvarMenuManager::HandleDocumentCommand(const CommandEventEntry& entry, OSStatus* status, AppleEvent* event) {
    *status = noErr;
    try {
        switch (entry.command) {
        // noErr also covers the case where no location was added, so the new document is still
        // made, placed by the usual rules.
        case 600:
        case 11626:
        case kCommandNewDocument:
            *status = PutNewDocumentsWindowAsLocation(event);
            return *status == noErr;
        case kNewProjectCommand:
            *status = PrepareNewProjectEvent(event);
            return *status == noErr;
        default:
            return CMenuManager::HandleDocumentCommand(entry, status, event);
        }
    } catch (const Exception& e) {
        e.Log(false);
        *status = e.GetError();
        return false;
    }
}

OSStatus CTolvarMenuManager::RebuildEncodingsMenu(MenuRef menu, MenuCommand command, const UInt32* hide, bool* flag) {
    *flag = CTextDocument::BuildTextEncodingsMenu(menu, 0, command, 0, hide) == noErr;
    return eventNotHandledErr;
}

OSStatus CTolvarMenuManager::MenuWillOpen(MenuRef menu, UInt32 menuContext) {
    StartListeningToPreferences();
    switch (GetMenuID(menu)) {
    case kEncodingsMenuID:
        // During key matching the flag is left alone, so a pending refill waits until the menu is
        // really opened.
        if (!KeyMatchingOnly(menuContext) && fRebuildEncodingsMenu)
            RebuildEncodingsMenu(menu, kReopenUsingEncodingCommand, nullptr, &fRebuildEncodingsMenu);
        return eventNotHandledErr;
    case kSecondEncodingsMenuID:
        if (!KeyMatchingOnly(menuContext) && fRebuildSecondEncodingsMenu)
            RebuildEncodingsMenu(menu, kSecondEncodingsCommand, kSecondMenuHidden, &fRebuildSecondEncodingsMenu);
        return eventNotHandledErr;
    default:
        return CMenuManager::MenuWillOpen(menu, menuContext);
    }
}

void CTolvarMenuManager::AppendBuiltInMenuRecords() {
    // A bar being built: from now on the hidden items follow their preferences.
    StartListeningToPreferences();
    CMenuManager::AppendBuiltInMenuRecords();
    // The last field is alwaysEnabled: of these five palettes only the one of 10502 asks for it.
    AppendBuiltInMenuRecord({10502, 'Asci', true});
    AppendBuiltInMenuRecord({22003, kPilcrowKey | 'Ftr', false});
    AppendBuiltInMenuRecord({11606, kPilcrowKey | 'Fcn', false});
    AppendBuiltInMenuRecord({11607, kPilcrowKey | 'Jmp', false});
    AppendBuiltInMenuRecord({11608, kPilcrowKey | 'Mkr', false});
}

// The two encodings menus are listed because MenuWillOpen refills them. A menu given a case there
// needs an entry here too, since this is what marks a menu as filled on opening.
bool CTolvarMenuManager::IsDynamicMenu(SInt16 menuID) const {
    return menuID == kTextMenuID || menuID == kEncodingsMenuID || menuID == kSecondEncodingsMenuID ||
           CMenuManager::IsDynamicMenu(menuID);
}
