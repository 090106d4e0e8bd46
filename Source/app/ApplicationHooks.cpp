/*
 * Connects lower layers such as text views, documents, find and scripting to the application by
 * handing them function pointers, lambdas and small groups of both. InstallApplicationHooks sets
 * them and RemoveApplicationHooks clears them with null, an empty group or a Remove call. The
 * adapters between them look up the managers they need when called, not when installed, and many
 * answer a missing manager with null, false, an error or a beep. Little state is kept here: the
 * window command handler's reference and the status of the one text input installation. Errors are
 * mostly shown, logged or turned into a status inside the adapter.
 */
#include "app/MenuShortcutsPreferences.h"
#include "app/SupportFolders.h"
#include "prefs/window/XQSetupWindowController.h"
#include "prefs/window/AddGrepPatternController.h"
#include "find/XQGrepPatternManager.h"
#include "app/ApplicationHooks.h"

#include "CoreServices/LaunchServicesOpen.h"
#include "documents/DocumentConfirmations.h"

#include "AppleEvents/AESend.h"
#include "app/CApplication.h"
#include "documents/CAEText.h"
#include "scripting/TAEServerEvent.h"
#include "app/CMenuManager.h"
#include "app/CTolvarMenuManager.h"
#include "app/MenuKeystrokes.h"
#include "app/DocumentWindows.h"
#include "app/FileServiceHooks.h"
#include "app/ReferenceWindowQuickFind.h"
#include "app/ScrollerTickPanes.h"
#include "app/SupportFolders.h"
#include "app/TextFactoryCommands.h"
#include "app/ZendrelApplicationController.h"
#include "compare/ASCIITransliteration.h"
#include "compare/CompareCommands.h"
#include "compare/DiffWindow.h"
#include "compare/ReferenceLookup.h"
#include "languages/builtin/DocumentationLookup.h"
#include "languages/builtin/PerlReferenceWindow.h"
#include "transforms/TextCommandSenders.h"
#include "transforms/LineCommandDialogs.h"
#include "transforms/ZapGremlins.h"
#include "documents/CDocument.h"
#include "documents/DocumentWindowPlacement.h"
#include "documents/MAEDocManager.h"
#include "documents/TextFileReader.h"
#include "browser/CBrowserWindow.h"
#include "browser/MBrowserEditorBars.h"
#include "editingwindow/CBrowserEditorBars.h"
#include "editingwindow/CLanguageNameStatusBarItem.h"
#include "editingwindow/CSyntheticTextWindow.h"
#include "editingwindow/CTolvarEditingWindow.h"
#include "editingwindow/FileInfoPanelController.h"
#include "editingwindow/NavigationBarItems.h"
#include "editingwindow/StatusItemActions.h"
#include "editingwindow/TextOptionsNavBarItem.h"
#include "editingwindow/TextOptionsPanelController.h"
#include "editingwindow/ZendrelTextOptionsSheetController.h"
#include "find/CFindManager.h"
#include "find/CFindWindow.h"
#include "editingwindow/ScriptOutputLog.h"
#include "find/FindAndMark.h"
#include "find/MultiFileSearch.h"
#include "files/FileFilterFormat.h"
#include "files/FileFilterStorage.h"
#include "pipeline/MultiFileSearchChain.h"
#include "find/TextSearchEvents.h"
#include "find/WordPatternSearch.h"
#include "foundation/CColorPanel.h"
#include "foundation/AppIdentity.h"
#include "foundation/CPrefManager.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/Exception.h"
#include "foundation/ProgressDisplay.h"
#include "foundation/ScrollerTickMarks.h"
#include "languages/LanguageHooks.h"
#include "languages/XQLanguageMap.h"
#include "pipeline/ScriptOutput.h"
#include "pipeline/ShellCommand.h"
#include "find/XTResultsList.h"
#include "languages/builtin/CTagManager.h"
#include "languages/builtin/StdLanguageModuleEntry.h"
#include "textengine/TextStorageFiles.h"
#include "textengine/TextStorageFindAndMark.h"
#include "textview/CClipboardManager.h"
#include "textengine/PEInlineInput.h"
#include "textview/CTextView.h"
#include "textview/CPrinter.h"
#include "textview/CZendrelTextView.h"
#include "textview/TextViewFindSettings.h"
#include "transforms/NewTextDocument.h"
#include "scripting/AEValueAccess.h"
#include "scripting/CAEDesc.h"
#include "windows/AEWindowRange.h"
#include "windows/ModalSessionHooks.h"
#include "windows/WindowCommandStatus.h"
#include "windows/WindowPrinting.h"
#include "windows/XQProgressController.h"

#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Set while the application-wide command handler is installed, null otherwise;
// InstallWindowCommands and RemoveWindowCommands both decide by it.
EventHandlerRef gWindowCommandHandler = nullptr;


// The status object is set on each call, but the event handler goes in only once. A second
// registration would overwrite the stored reference, and the first handler could then no longer be
// removed.
void InstallWindowCommands() {
    // The menu manager is fetched now and its pointer stays with the window layer until
    // RemoveWindowCommands sets it to null, so the manager must not go away before that.
    SetWindowCommandStatus(CMenuManager::Get());
    if (gWindowCommandHandler)
        return;
    static const EventTypeSpec kCommands[] = {{kEventClassCommand, kEventCommandProcess}};
    InstallApplicationEventHandler(CMenuManager::HandleWindowCommandEvent, GetEventTypeCount(kCommands), kCommands,
                                   nullptr, &gWindowCommandHandler);
}

void RemoveWindowCommands() {
    SetWindowCommandStatus(nullptr);
    if (gWindowCommandHandler)
        RemoveEventHandler(gWindowCommandHandler);
    // Back to null, so that a second removal does nothing and a later install registers the
    // handler again.
    gWindowCommandHandler = nullptr;
}

// Modal dialogs and progress windows put the menus into their modal state;
// when the last one ends, the clipboard is checked against the system's again.
void InstallModalSessionHooks() {
    // The three callbacks are filled in first and handed over as one set; RemoveApplicationHooks
    // replaces the whole set with an empty one.
    ModalSessionHooks hooks;
    // The first argument of SetModalState is false as a session begins and true as it ends;
    // partial is passed on only at the beginning.
    hooks.began = [](bool partial) { CMenuManager::Get()->SetModalState(false, partial); };
    hooks.ended = [] {
        CMenuManager::Get()->SetModalState(true, false);
        // The menus are given back first, whether or not a clipboard manager exists; without one
        // only the marker step is left out.
        if (CClipboardManager* clipboards = CClipboardManager::Shared())
            clipboards->SetVerifyMarker();
    };
    // Without an application there is nobody to ask, so noErr lets the caller go on as if
    // interaction had been granted. Otherwise the request waits without a time limit.
    hooks.interactWithUser = [](bool askActiveNow) -> OSErr {
        CApplication* application = CApplication::Get();
        return application ? application->InteractWithUser(kNoTimeOut, askActiveNow) : OSErr(noErr);
    };
    SetModalSessionHooks(std::move(hooks));
}

// Any count above zero means modal, so nested sessions still read as modal until the last one is
// taken off the count. The colour panel asks through this.
bool MenusInModalState() { return CMenuManager::Get()->GetModalStateCount() > 0; }

// A window of its own for a document of an editing window, shown.
CWindow* MakeDocumentWindow(CDocument* document) {
    // Null means that no window was made, either for want of a document manager or because opening
    // threw. The exception is shown here and goes no further, so a caller has only the null to
    // test and need not report it again.
    MAEDocManager* manager = MAEDocManager::Get();
    if (!manager)
        return nullptr;
    try {
        return OpenWindowForDocument(*manager, document, true, true).Get();
    } catch (Exception& e) {
        e.Display();
        return nullptr;
    }
}

// A browser's document in the shared editing window (when new documents
// prefer it) or in a new one.
CWindow* OpenBrowserDocumentInTextWindow(CDocument* document) {
    MAEDocManager* manager = MAEDocManager::Get();
    if (!manager)
        return nullptr;
    // The shared window is looked for by the document's class, so only a window found for that
    // class is reused. SetDocument then puts the browser's document into it; when none is found,
    // MakeDocumentWindow opens a new one and its null result is passed on.
    if (CWindow* shared = FindSharedWindow(*manager, document->GetClass(), false)) {
        shared->SetDocument(document);
        return shared;
    }
    return MakeDocumentWindow(document);
}

// The shortcut the menus show for the command (+1), or null without one.
CFStringRef CopyCommandKeystrokeText(UInt32 command) {
    MenuRef menu = nullptr;
    MenuItemIndex item = 0;
    // Index 1 asks for the first item with this command, and the null menu starts the search at
    // the root menu. If several items share the command, only the first one's keystroke is
    // considered.
    if (GetIndMenuItemWithCommandID(nullptr, command, 1, &menu, &item) != noErr)
        return nullptr;
    KeystrokeRecord keystroke;
    CMenuManager::GetItemKeystroke(menu, item, &keystroke);
    // An item can exist without a keystroke worth showing; that case ends in null just as a
    // missing item does, so callers need a single test.
    if (!CMenuManager::IsUsableMenuKeystroke(keystroke))
        return nullptr;
    // Detach gives up the wrapper's ownership without releasing the string, which is what makes
    // the result the caller's to release.
    return KeystrokeDisplayString(keystroke).Detach();
}

// The folder of the document's file shown by the desktop's file manager.
void RevealDocumentFile(CTextView*, const char* path, HIPoint) {
    // A document without a file has nothing to reveal, so this returns quietly and shows no alert.
    if (!path || !*path)
        return;
    // Only the parent folder is opened, and the file itself is not selected: "/home/ann/notes.txt"
    // opens "/home/ann". The true passed to the URL call below marks the path as a folder.
    const std::string folder = std::filesystem::path(path).parent_path().string();
    auto url = Adopt(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(folder.c_str()),
                                                             CFIndex(folder.size()), true));
    // A URL that could not be made is reported as fnfErr; otherwise the status of the open call
    // goes to the alert function as it is.
    ShowErrorAlert(url ? LSOpenCFURLRef(url, nullptr) : OSStatus(fnfErr));
}

void InstallEditingWindowPresenters() {
    SetDocumentFileRevealer(RevealDocumentFile);
    // The URL stays null for a document without a path, and the panel is still shown, with the
    // view as its only source.
    SetDocumentInfoPresenter([](CTextView* view, const char* path, HIPoint where, UInt32 tabPreference) {
        ObjectRef<CFURLRef> url;
        if (path && *path)
            url = Adopt(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path),
                                                                CFIndex(strlen(path)), false));
        auto* controller = new FileInfoPanelController;
        controller->showPanelForFile(url.Get(), where, view, tabPreference);
        // This drops the reference that new gave. A panel that stays open after the call has to be
        // kept alive by a reference held elsewhere; the same holds for the text options panel
        // below.
        controller->release();
    });
    SetTextOptionsPresenter([](CTextView* view, HIPoint where) {
        auto* controller = new TextOptionsPanelController;
        controller->showPanelForTextView(view, where);
        controller->release();
    });
}

void RemoveEditingWindowPresenters() {
    SetDocumentFileRevealer(nullptr);
    SetDocumentInfoPresenter(nullptr);
    SetTextOptionsPresenter(nullptr);
}

// A language named as the language menu names it, or by its Emacs mode.
OSType LanguageCodeForName(NSString* name) {
    // The display name is tried first, and a nonzero code ends the search. The Emacs mode lookup
    // can answer with the code 'null', which is turned into 0 here, so callers have one value for
    // an unknown language.
    XQLanguageMap* map = XQLanguageMap::sharedLanguageMap();
    if (const OSType code = map->languageCodeForLanguageName(name))
        return code;
    const OSType code = map->languageCodeForEmacsModeName(name);
    return code == 'null' ? 0 : code;
}

// Next and Previous Occurrence leave their string as the literal search string.
void UseLiteralSearchFromTextView(CFStringRef text, bool wholeWords, bool caseSensitive) {
    CFindManager* find = CFindManager::Shared();
    if (!find || !text)
        return;
    // Both options are overwritten in the shared find settings before the strings are set, and
    // they stay changed even if setting the strings fails. The history gets the text only after
    // success, so a string that was refused is not offered again.
    find->SetBooleanOption('Wrds', wholeWords);
    find->SetBooleanOption('Case', caseSensitive);
    if (OSErr err = find->SetSearchStrings(text, nullptr, kSearchModeLiteral, true))
        LogErrorAtLocation(CODE_LOCATION, err);
    else
        find->AddToSearchHistory(text, nullptr, kSearchModeLiteral);
}

void FindAllFromTextView(CTextView* view, bool selectionOnly) {
    if (CFindManager* find = CFindManager::Shared())
        find->FindAllInView(view, selectionOnly);
    else
        PlayAlertSound();
}

void ReplaceAllFromTextView(CTextView* view, bool selectionOnly, bool startAtTop) {
    if (CFindManager* find = CFindManager::Shared())
        find->ReplaceAllInView(view, selectionOnly, startAtTop);
    else
        PlayAlertSound();
}

bool CopySearchStringsForTextView(CFStringRef* search, CFStringRef* replacement) {
    CFindManager* find = CFindManager::Shared();
    OSType mode = 0;
    // With no find manager the test stops at once: the result is false and neither output is
    // written, so callers must not read them then. The search mode is fetched only because the
    // call requires it, and is dropped.
    return find && find->CopySearchStrings(search, replacement, &mode) == noErr;
}

CFArrayRef FindDefinitionsForTextView(CFURLRef document, OSType language, CFStringRef word, OSErr* err) {
    return CTagManager::GetShared()->FindDefinitions(document, language, word, false, err);
}

// Every definition of the word in a results window.
CFStringRef CopyPydocOutput(CFStringRef word) { return RunPydoc(nullptr, word); }

// Find in Reference and the documentation schemes, over the reference windows.
void InstallReferenceLookup() {
    // The group is filled by position, so the order of these five functions must match the order
    // of the members where the group is declared. Swapping two lookups of the same signature would
    // still compile.
    SetDocumentationServices({LookUpPerlDocumentation, LookUpPythonDocumentation, LookUpRubyDocumentation,
                              CopyPydocOutput, GetReferenceWindowLanguage});
    CZendrelTextView::SetReferenceLookup(LookUpReference);
    InstallReferenceWindowQuickFind();
    // The changed-on-disk sheet's "compare" answer, and the window that shows comparisons.
    CDocument::SetDiskFileComparer(CompareWithDiskFile);
    DiffWindow::InstallPresenter();
}

// The definitions are turned into result rows first; an error there returns before any window
// appears. For the word "open" the window's title reads: Definitions of “open”.
OSErr ShowAllDefinitions(CFArrayRef definitions, CFStringRef word) {
    XTResultsList list;
    if (OSErr err = CTagManager::AddDefinitionsToResultsList(definitions, &list))
        return err;
    auto title = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("Definitions of “%@”"), word));
    return list.ShowResultsWindow(kResultsFlat | kResultsOneLineRows, title.Get(), nullptr);
}

// A command's output in a new untitled text document, named title when given.
SmartPtr<CDocument> MakeTextDocumentWithText(CFStringRef text, CFStringRef title, OSErr* err) {
    CApplication* application = CApplication::Get();
    CAETempDesc made;
    *err = application ? OSErr(application->NewUntitledDocumentWithText(text, made.Ptr())) : OSErr(errAEEventNotHandled);
    // On failure there is no descriptor to resolve, so an empty pointer is returned and *err tells
    // why. Without an application that is errAEEventNotHandled.
    if (*err)
        return {};
    // The event handler answers with an object descriptor, not a pointer, so it is resolved back
    // to the object. If that yields nothing, or something other than a CDocument, the cast gives
    // null and *err becomes errAENoSuchObject even though the creation itself reported success.
    SmartPtr<CDocument> document(dynamic_cast<CDocument*>(AEResolveToValue(*made.Ptr(), kAEFlagQuiet).Get()));
    if (!document)
        *err = errAENoSuchObject;
    else if (title)
        document->SetUntitledName(title);
    return document;
}

// A script's output goes to the window or log its settings choose; its
// environment names the front document's language.
void InstallScriptServices() {
    SetScriptOutputWriter([](CFStringRef text, CFURLRef script, CFStringRef name, CFDictionaryRef settings) {
        NSURL* logs = ApplicationLogsFolderURL(true);
        char folder[PATH_MAX] = {};
        // The folder counts only if its path fits the buffer. If it is missing or too long, the
        // writer is still called, with an empty folder string in its place.
        const bool hasLogs = logs && CFURLGetFileSystemRepresentation(CFURLRef(logs), true,
                                                                      reinterpret_cast<UInt8*>(folder), sizeof folder);
        return WriteScriptOutputToLog(text, script, name, settings, hasLogs ? folder : "");
    });
    SetShellLanguageNamer([](OSType language, std::string* name, std::string* mode) {
        XQLanguageMap* map = XQLanguageMap::sharedLanguageMap();
        NSString* display = map ? map->languageName(language) : nullptr;
        // False leaves both output strings untouched. A language that has a display name but no
        // Emacs mode still succeeds, with an empty mode.
        if (!display)
            return false;
        *name = CFStringGetUTF8(CFStringRef(display));
        NSString* emacs = map->languageEmacsModeName(language);
        *mode = emacs ? CFStringGetUTF8(CFStringRef(emacs)) : std::string();
        return true;
    });
}

// A finished Replace All told as a desktop notification, shown while the
// program is in front too.
void NotifyFindCompleted(CFStringRef title, CFStringRef message) {
    constexpr UInt32 kPresentInForeground = 1;
    ZendrelApplicationController::sharedController()->notifyWithTitle(title, message, title, nullptr, 1, false,
                                                                      nullptr, kPresentInForeground);
}

// The filter record a find request names: the unsaved filter handed in, or a stored one.
OSStatus LookUpFileFilterRecord(CFStringRef uniqueID, CFDictionaryRef unsavedFilter, AERecord* out) {
    // An unsaved filter wins over the identifier, which is not looked at in that case.
    if (unsavedFilter)
        return FileFilterRecordFromDictionary(unsavedFilter, out);
    OSErr err = noErr;
    // The lookup can fail without setting an error, and a missing storage leaves err at noErr.
    // Both cases become fnfErr, so a failure is never returned as success and out is not mistaken
    // for a filled record.
    if (!gFileFilterStorage || !gFileFilterStorage->GetFilterRecordForUniqueID(uniqueID, out, &err))
        return err ? err : OSStatus(fnfErr);
    return noErr;
}

}  // namespace

void InstallApplicationHooks() {
    // Only events of class 'Q*lt' reach the application. Others, and those that arrive while there
    // is no application, are answered as not handled.
    CAEText::SetTextCommandHandler([](CAEText* text, TAEServerEvent& event) {
        CApplication* application = CApplication::Get();
        return application && event.GetEventClass() == 'Q*lt' ? application->HandleTextCommandEvent(text, event)
                                                               : int(kAEValueStatusNotHandled);
    });
    SetASCIIEquivalentProvider([](UniChar c, UniChar* out, unsigned capacity) {
        return TransliterateCharacter(c, out, capacity, nullptr);
    });
    SetNewTextDocumentMaker(MakeTextDocumentWithText);
    InstallTextCommandSenders();
    InstallFileServiceHooks();
    CTolvarMenuManager::Install(true);
    InstallMenuShortcutsServices(true);
    XQSetupEditor::setSupportFolderTest(IsSupportDataFolderAvailable);
    SetGrepPatternNameAsker(RunAddGrepPatternSheet);
    InstallEditingWindowPresenters();
    InstallScriptServices();
    SetFindKeystrokeProvider(CopyCommandKeystrokeText);
    SetFindNotifier(NotifyFindCompleted);
    InstallLanguageHooks();
    InstallBuiltInLanguageModule();
    XQProgressController::installAsProgressDisplayMaker();
    InstallTextStorageFileReader();
    InstallDocumentWindowPlacement();
    SetDocumentWindowMaker(MakeDocumentWindow);
    InstallBrowserEditorBars();
    SetBrowserDocumentWindowOpener(OpenBrowserDocumentInTextWindow);
    // Unlike the callbacks set around it, this asks for the menu manager during the installation
    // itself; CTolvarMenuManager::Install has already run by then.
    InstallWindowCommands();
    InstallWindowPrinting();
    // Input methods reach the text records through the event dispatcher, once for the process.
    static const OSStatus textInput = InstallTextInputHandler(GetEventDispatcherTarget(), nullptr);
    // The static keeps the status of the first attempt. A later install does not try again, but it
    // logs the same failure once more. No handler reference is kept, so RemoveApplicationHooks
    // leaves this handler in place.
    if (textInput != noErr)
        LogErrorAtLocation(CODE_LOCATION, textInput);
    SetWindowRangeSearch([](TAEServerEvent& event, CAEList& sources) { return DoMultiFileSearchEvent(event, sources); });
    InstallMultiFileSearchChain();
    InstallTextFactoryHooks();
    SetFileFilterRecordLookup(LookUpFileFilterRecord);
    SetTextStorageFindAndMark(FindAndMarkInTextStorage);
    InstallTextSearchEvents();
    CTextView::SetWordPatternSearch(SearchWordPattern);
    InstallScrollerTickPaneReader();
    // The test reads the menu manager's modal count, and the session hooks set next report to the
    // same manager.
    CColorPanel::SetModalStateTest(MenusInModalState);
    InstallModalSessionHooks();
    CZendrelTextView::SetLineCommandObeyer(ObeyLineCommand);
    CZendrelTextView::SetLanguageServices({LanguageCodeForName, GuessLanguageForView});
    // Filled by position, like the other service groups here: find all and replace all are
    // separate members, and a new member has to be added at the matching place.
    SetTextViewFindSettings({UseLiteralSearchFromTextView, FindAllFromTextView, ReplaceAllFromTextView,
                             CopySearchStringsForTextView});
    // The tag manager supplies the menu titles and locations directly, while finding goes through
    // the adapter that fixes one argument and showing through the one that builds the results
    // window.
    CZendrelTextView::SetDefinitionServices({FindDefinitionsForTextView, CTagManager::CopyDefinitionMenuTitles,
                                             CTagManager::GetDefinitionLocation, ShowAllDefinitions});
    InstallReferenceLookup();
    // The status bar's line and column item opens the Go To Line panel.
    SetGoToLinePresenter([](CTextView* view, HIPoint where) { view->ShowGoToLinePanel(where); });
    CTextView::SetTextOptionsSheetPresenter(ShowTextOptionsSheet);
    CTextView::SetSyntheticTextWindowMaker(CSyntheticTextWindow::Make);
    // Help pages are shown by the desktop (xdg-open through Launch Services).
    SetHelpPageOpener([](CFURLRef page) { return LSOpenCFURLRef(page, nullptr); });
}

// Groups are cleared with {} and single services with null. The calls do not mirror the
// installation line by line: a service put in by an Install function may be cleared through its
// setter, so a hook added above needs its counterpart chosen by what it sets, not by its name.
void RemoveApplicationHooks() {
    SetNewTextDocumentMaker(nullptr);
    InstallMenuShortcutsServices(false);
    SetGrepPatternNameAsker(nullptr);
    RemoveFileServiceHooks();
    RemoveEditingWindowPresenters();
    SetScriptOutputWriter(nullptr);
    SetShellLanguageNamer(nullptr);
    SetFindKeystrokeProvider(nullptr);
    SetFindNotifier(nullptr);
    XQLanguageMap::SetBuiltInLanguageEntry(nullptr);
    CPrefManager::SetLanguageNameProvider(nullptr);
    CPrefManager::SetMigrationHook(nullptr);
    SetProgressDisplayMaker(nullptr);
    SetTextStorageFileReader(nullptr);
    SetDocumentWindowPlacement({});
    SetDocumentWindowMaker(nullptr);
    SetBrowserEditorBarsMaker(nullptr);
    SetReferenceQuickFindMaker(nullptr);
    CZendrelTextView::SetReferenceLookup(nullptr);
    CDocument::SetDiskFileComparer(nullptr);
    SetDiffWindowPresenter(nullptr);
    SetDocumentationServices({});
    SetBrowserDocumentWindowOpener(nullptr);
    // This needs its own function rather than a null setter, because an event handler has to be
    // unregistered as well as the status object cleared.
    RemoveWindowCommands();
    SetWindowPrinting(nullptr);
    SetWindowRangeSearch(nullptr);
    InstallMultiFileSearchChain(false);
    InstallTextFactoryHooks(false);
    SetFileFilterRecordLookup(nullptr);
    SetTextStorageFindAndMark(nullptr);
    RemoveTextSearchEvents();
    CTextView::SetWordPatternSearch(nullptr);
    SetScrollerTickPaneReader(nullptr);
    CColorPanel::SetModalStateTest(nullptr);
    SetModalSessionHooks({});
    CZendrelTextView::SetLanguageServices({});
    SetTextViewFindSettings({});
    CZendrelTextView::SetDefinitionServices({});
    SetGoToLinePresenter(nullptr);
    CTextView::SetTextOptionsSheetPresenter(nullptr);
    CTextView::SetSyntheticTextWindowMaker(nullptr);
    SetHelpPageOpener(nullptr);
    CTolvarMenuManager::Install(false);
}
