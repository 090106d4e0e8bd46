/*
 * Runs an editor application from construction to exit: it sets up shared services, registers
 * window and document kinds, receives Apple events and runs the event loop. Construction makes the
 * object reachable through a global pointer, Initialize builds the managers and starts the event
 * server, Run turns the loop until a quit or a signal ends it, and Finalize takes things down
 * again. The first event completes the launch and queues the restoration of saved windows and
 * recovery files. Flags such as restoring, sleeping, quitByEvent and quitLoop tie these stages
 * together: they decide whether a quit is held back, whether windows close, and whether the state
 * timer may write.
 */
#include "app/CApplication.h"
#include "browser/CDiskBrowserWindow.h"
#include "browser/OFBNController.h"
#include "files/TarArchiveReader.h"
#include "files/FileFilterStorage.h"
#include "app/XQEmacsStatePanelController.h"

#include "AppKit/ProgressPanel.h"
#include "Runtime/PlatformRuntime.h"
#include "AppleEvents/AETransport.h"
#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFURL.h"
#include "CoreServices/Files.h"
#include "CoreFoundation/NSException.h"
#include "Foundation/NSNotification.h"
#include "Dispatch/Dispatch.h"
#include "HIToolbox/ThemeCursor.h"
#include "CoreFoundation/ModalAnswers.h"
#include "HIToolbox/ApplicationActivation.h"
#include "HIToolbox/CarbonEventLoop.h"
#include "HIToolbox/Drag.h"
#include "CoreServices/Events.h"
#include "HIToolbox/MacWindows.h"
#include "app/CMenuManager.h"
#include "app/EncodingHints.h"
#include "app/KeystrokeStorageManager.h"
#include "app/HiddenMenuItems.h"
#include "app/QuickSearchHelpTag.h"
#include "app/ScriptsMenu.h"
#include "app/StationeryHierFolderTree.h"
#include "app/SupportPrograms.h"
#include "foundation/FileContentRecognition.h"
#include "app/MenuKeyTable.h"
#include "app/InstallableItems.h"
#include "app/LaunchFiles.h"
#include "app/RequestedPlace.h"
#include "app/StartupRegistrations.h"
#include "app/ScriptPalettes.h"
#include "app/TextFiltersMenu.h"
#include "app/SupportFolders.h"
#include "Posix/TerminationSignals.h"
#include "app/ApplicationHooks.h"
#include "app/ApplicationState.h"
#include "app/UncaughtExceptions.h"
#include "app/XQSWSoftwareUpdateDelegate.h"
#include "documents/AutoSaveRecovery.h"
#include "files/XQAuthHelper.h"
#include "documents/AutoSaveReopen.h"
#include "documents/RecentSaveFolders.h"
#include "pipeline/TemporaryFileRegistry.h"
#include "documents/CDocument.h"
#include "documents/CZendrelTextDocument.h"
#include "documents/DocumentStateStorageManager.h"
#include "documents/MAEDocManager.h"
#include "documents/TextEncodings.h"
#include "documents/WindowAndDocumentURLs.h"
#include "documents/XQEditorConfig.h"
#include "app/KeyboardMeanings.h"
#include "foundation/StFlag.h"
#include "foundation/AppIdentity.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/CPrefManager.h"
#include "foundation/DebugLog.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/Exception.h"
#include "foundation/FileTypeTests.h"
#include "foundation/ObjectRef.h"
#include "foundation/StringEscaping.h"
#include "foundation/XQEmptyStringFromNilValueTransformer.h"
#include "prefs/XQPreferenceModule.h"
#include "prefs/window/PreferencePanes.h"
#include "remote/CRemoteTextDocument.h"
#include "remote/RemoteDocuments.h"
#include "pipeline/AttachmentScripts.h"
#include "foundation/NSURL-Extensions.h"
#include "projects/CProjectDocument.h"
#include "editingwindow/CTolvarEditingWindow.h"
#include "languages/ColorSchemes.h"
#include "editingwindow/NavigationPalettes.h"
#include "projects/CProjectWindow.h"
#include "scripting/AEAccessor.h"
#include "scripting/AEObjectModelCodes.h"
#include "scripting/AEResolveState.h"
#include "scripting/AEUtilities.h"
#include "scripting/AEValueAccess.h"
#include "scripting/CAERecord.h"
#include "scripting/ProcessUtilities.h"
#include "scripting/TAEServerEvent.h"
#include "textengine/WordCharacters.h"
#include "compare/CTolvarFindManager.h"
#include "find/SavedSourcesManager.h"
#include "find/CFindManager.h"
#include "find/XQGrepPatternManager.h"
#include "remote/XQFTPBookmarkManager.h"
#include "textview/CClipboardManager.h"
#include "windows/AEWindowRange.h"
#include "windows/CWindow.h"
#include "windows/CWindowListFloater.h"
#include "windows/CWindowManager.h"
#include "windows/WindowClassNames.h"
#include "windows/XQBoolFromNumberTransformer.h"
#include "windows/XQSaveColorSetController.h"

#include <csignal>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Set by the constructor and cleared by the destructor. The free functions and callbacks here
// reach the application through it and check for null, since they may run when no application
// exists.
CApplication* gApplication = nullptr;
// When this is null, StartEventServer uses the main bundle's identifier. It is read once there, so
// it has to be set before Initialize to have any effect.
ObjectRef<CFStringRef> gServerIdentifier;
// Raised before each use, so the first name made from it carries the number 1. Kinds listed in
// kDocumentKinds have their own counters in untitledCounters.
UInt16 gUnnamedUntitledCounter = 0;

// Stands for any event class, event ID or document class, depending on the call it is passed to.
constexpr AEEventClass kWildcard = '****';
constexpr AEEventID kAEReopenApplicationEvent = 'rapp';
constexpr DescType kClassDocument = 'docu';
constexpr UInt32 kSaveStateTimer = 'SvSt';
constexpr SInt16 kOpenStrings = 213;  // 29-31: the many-files question
constexpr SInt16 kManyFilesMessage = 29;
constexpr SInt16 kManyFilesExplanation = 30;
constexpr SInt16 kManyFilesOpenButton = 31;
constexpr SInt16 kUntitledNameStrings = 201;  // 2, 3: unnamed kinds; 3, 4: named kinds
constexpr rlim_t kWantedOpenFiles = 8192;
constexpr SInt32 kLongestInteraction = 0x7FFFFFFF;  // kNoTimeOut
constexpr AEValueKind kKindObjectList = 18;

// Document kinds with names, and whether each is editable.
struct DocumentKind {
    OSType code;
    // Serves two purposes: it is the class name handed to callers and the key into the localized
    // "UntitledDocumentNames" table. Changing it means changing the table too.
    CFStringRef name;
    bool editable;
};
const DocumentKind kDocumentKinds[] = {
    {'GrpD', CFSTR("Project"), true},         {'QTID', CFSTR("QuickTimeImporter"), false},
    {'ShlD', CFSTR("ShellWorksheet"), true},  {'TEDx', CFSTR("TextTransform"), true},
    {'TxtD', CFSTR("Text"), true},
};

// Returns a pointer into the constant table, so the result stays valid and must not be freed. Null
// means a code without a name, which callers treat as an ordinary case.
const DocumentKind* FindDocumentKind(OSType code) {
    for (const DocumentKind& kind : kDocumentKinds)
        if (kind.code == code)
            return &kind;
    return nullptr;
}

// The window kinds of the program, by name and code (Mac Roman codes: 0xA6 ¶, 0xA4 §, 0xAA ™).
struct WindowKind {
    const char* name;
    OSType code;
};
const WindowKind kWindowKinds[] = {
    {"SearchResultsWindow", 'SRsl'},  {"ProjectWindow", 'GrpW'},        {"DiskBrowserWindow", 'DskB'},
    {"PerlReferenceWindow", 0xA6526566}, {"SourceControlFormWindow", 'SCMf'}, {"WebKitPreviewWindow", 'WebK'},
    {"TextFactoryWindow", 'TxEW'},    {"ResultsWindow", 'RslW'},        {"FTPBrowser", 'FTPw'},
    {"TextWindow", 'TxtW'},           {"TaskStatusWindow", 'MPtW'},     {"PreferencesWindow", 'PrfW'},
    {"QuickTimeImage", 'QTIW'},       {"DiffWindow", 'DifW'},           {"FindWindow", 'FndW'},
    {"MultiFileFindWindow", 'FnMW'},  {"OpenFileByNameWindow", 'OFBW'}, {"CharacterInspector", 'Asci'},
    {"ClippingsFloater", 'Glst'},     {"EmacsStateFloater", 'Emax'},    {"FunctionsPalette", 0xA646636E},
    {"JumpPointsPalette", 0xA64A6D70}, {"MarkersPalette", 0xA64D6B72},  {"ScriptsListFloater", 0xA46C7374},
    {"TextFiltersPalette", 0xA6467472}, {"WindowListFloater", 'Wlst'},  {"HTMLMainPalette", 0xAA4D616E},
    {"HTMLFontPalette", 0xAA466E74},  {"HTMLUtilitiesPalette", 0xAA55746C}, {"HTMLCSSPalette", 0xAA435353},
    {"EntitiesPalette", 0xAA456E74},  {"CSSSelectorPalette", 0xAA435365},
};

// The bases of the position preference keys of palettes and utility windows
// (Mac Roman codes: 0xA6 ¶, 0xA4 §, 0xAA ™).
const WindowKind kPaletteKeyBases[] = {
    {"CharacterInspector", 'Asci'},   {"EmacsStatus", 'Emax'},          {"Find", 'FNDW'},
    {"MultiFileFind", 'FNMW'},        {"ClippingsPalette", 'Glst'},     {"MPTaskStatusWindow", 'MPtW'},
    {"OpenFileByName", 'OFBN'},       {"ScratchpadWindow", 'SCRW'},     {"ScriptsPalette", 'TFLt'},
    {"ScriptsPalette", 0xA46C7374},   {"ScriptsPalette", 0xA6536370},   {"UnixWorksheetWindow", 'UnxW'},
    {"WindowsPalette", 'Wlst'},       {"PlugInsPalette", 'Xlst'},       {"FunctionsPalette", 0xA646636E},
    {"UnixFiltersPalette", 0xA6467472}, {"JumpPointsPalette", 0xA64A6D70}, {"MarkersPalette", 0xA64D6B72},
    {"CSSToolsPalette", 0xAA435353},  {"CSSSelectorPalette", 0xAA435365}, {"WebColorPalette", 0xAA436C72},
    {"EntitiesPalette", 0xAA456E74},  {"HTMLFontPalette", 0xAA466E74},  {"HTMLToolsPalette", 0xAA4D616E},
    {"HTMLUtilitiesPalette", 0xAA55746C},
};

// The code's four characters as a string (Mac Roman), +1.
CFStringRef CreateCodeString(OSType code) {
    // Shifting puts the high byte first whatever the processor's byte order: 'TxtD' is 0x54787444,
    // so the bytes come out as T, x, t, D.
    const char bytes[4] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
    // Mac Roman gives a character to bytes above 0x7F, which some window codes begin with; read as
    // UTF-8, such a code could fail to convert. The final false says that the bytes carry no byte
    // order mark.
    return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(bytes), 4, kCFStringEncodingMacRoman,
                                   false);
}

// A text document, reading its file in the encoding the open request named, if any.
SmartPtr<CDocument> MakeTextDocument() {
    SmartPtr<CZendrelTextDocument> document = CZendrelTextDocument::New();
    // The encoding is the one OpenFile puts in force around its OpenDocument call. This factory
    // takes no arguments from the request, so the application object carries the value across.
    if (CApplication* application = CApplication::Get(); application && document)
        document->SetRequestedReadEncoding(application->GetOpeningReadEncoding());
    return SmartPtr<CDocument>(document.Get());
}

// Turns a status code into an exception, so a step wrapped in it stops the calling method at the
// first failure.
void RaiseOnError(OSStatus err) {
    if (err)
        RaiseOSErr(CODE_LOCATION, err);
}

// Raises the soft limit towards 8192 without passing the hard one. A soft limit of 256 with a hard
// limit of 4096 becomes 4096; with a hard limit of 20000 it becomes 8192; a soft limit of 10240 is
// left as it is. A failure is ignored and the launch goes on with the old limit.
void RaiseOpenFilesLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= kWantedOpenFiles)
        return;
    limit.rlim_cur = limit.rlim_max < kWantedOpenFiles ? limit.rlim_max : kWantedOpenFiles;
    setrlimit(RLIMIT_NOFILE, &limit);
}

// The event's parameter as a boolean; the default when it is missing or not one.
bool BooleanParam(const AppleEvent& event, AEKeyword key, bool fallback) {
    Boolean value = fallback;
    if (AEGetParamPtr(&event, key, typeBoolean, nullptr, &value, sizeof value, nullptr) != noErr)
        return fallback;
    return value;
}

// The 'Dcls' document-type name of an open event as a class, 0 when absent.
OSType DocumentClassNamedByEvent(TAEServerEvent* event) {
    MAEDocManager* manager = MAEDocManager::Get();
    if (!event || !manager)
        return 0;
    // The error is not passed on: a missing name and an unreadable one both give 0, and OpenFile
    // then judges the file by its contents.
    OSErr err = noErr;
    auto name = Adopt(CFStringCreateWithAERecord(nullptr, &event->GetEvent(), 'Dcls', &err));
    if (!name)
        return 0;
    return manager->GetClassCodeForDocumentType(name);
}

// What URLs naming windows are resolved against: the window manager's windows.
class ApplicationWindowLookup : public OpenWindowLookup {
public:
    SmartPtr<AEValue> GetWindowByID(UInt32 id, OSType windowClass) override {
        MAEWindowManager* manager = MAEWindowManager::Get();
        if (!manager)
            return {};
        return SmartPtr<AEValue>(manager->GetWindowByID(id, windowClass).Get());
    }
    // Gives null for a value that is not a window, so callers must check the result.
    CWindow* AsWindow(AEValue* value) override { return dynamic_cast<CWindow*>(value); }
    CDocument* GetCurrentDocument(CWindow* window) override {
        // The window hands back a counted reference, which is dropped below. The caller therefore
        // gets a borrowed pointer, good for as long as the window keeps the document.
        CDocument* document = window ? window->GetCurrentDocument() : nullptr;
        // The window keeps its own reference.
        if (document)
            TObjectRelease(document);
        return document;
    }
};

// The documents of the windows, front to back.
std::vector<SmartPtr<CDocument>> DocumentsInWindowOrder() {
    std::vector<SmartPtr<CDocument>> documents;
    MAEWindowManager* manager = MAEWindowManager::Get();
    if (!manager)
        return documents;
    // Window and document positions are counted from 1, as in Apple events, hence the loops that
    // start at 1 and include the count itself.
    const long windows = manager->CountWindows('cwin');
    for (long index = 1; index <= windows; ++index) {
        SmartPtr<CWindow> window = manager->GetNthWindow(index, 'cwin');
        if (!window)
            continue;
        // The wildcard counts documents of whatever class; the cast in the loop then passes over
        // values that are not a CDocument.
        const long count = window->CountDocumentsOfClass(kWildcard);
        for (long n = 1; n <= count; ++n)
            if (auto* document = dynamic_cast<CDocument*>(window->GetDocument(kWildcard, n).Get()))
                documents.emplace_back(document);
    }
    return documents;
}

// Registered by address in Initialize and unregistered in Finalize. It lives at namespace scope so
// that the address stays valid for that whole time.
ApplicationWindowLookup gWindowLookup;

// Looks the application up at the time of the call, so a call made after the application has gone
// yields null instead of using a stale pointer. A name that is returned belongs to the caller.
CFStringRef CopyUntitledNameForDocumentManager(OSType docClass) {
    CApplication* application = CApplication::Get();
    return application ? application->CopyUntitledDocumentName(docClass) : nullptr;
}

// The menu bar, its shortcuts and hidden items as the user set them, shown
// on every document window; it stays off until the launch completes.
void BuildMenus() {
    // Without a menu bar there is nothing to add to, so the remaining steps are skipped; no error
    // is raised and the launch carries on.
    if (!CMenuManager::Get()->BuildMenuBar())
        return;
    CMenuManager::Get()->AppendHelpMenuItems();
    InstallScriptsMenu();
    InstallTextFiltersMenu();
    InstallStationeryMenu();
    UpdateKeyBindingsFromDefaults();
    ApplyHiddenCommands();
    ApplyHiddenMenus();
    InstallQuickSearchHelpTag();
    ShowMenuBarInDocumentWindows(true);
}

// The seconds between saves of a changed state: "AutoSaveAppStateInterval", a minute by default.
double SaveStateInterval() {
    // A stored 0, an unset value and a missing preference manager all give 60. The result is read
    // when the timer is made, so a changed preference takes effect with the next launch.
    CPrefManager* prefs = CPrefManager::Shared();
    const UInt32 seconds = prefs ? prefs->GetUInt32(CFSTR("AutoSaveAppStateInterval")) : 0;
    return seconds ? double(seconds) : 60;
}

// Raises errAEEventFailed with the message made of the format and the reason.
[[noreturn]] void RefuseToOpen(CFStringRef format, CFStringRef reason) {
    // The format must take exactly one object argument (%@), which is the reason.
    auto message = Adopt(CFStringCreateWithFormat(nullptr, nullptr, format, reason));
    RaiseOSErrWithMessage(CODE_LOCATION, errAEEventFailed, message);
}

bool IsRegularFile(const FSRef* ref) {
    // stat follows symbolic links, so a link to an ordinary file passes. A path that cannot be
    // examined counts as not regular.
    struct stat info {};
    return stat(_FSRefGetPath(ref).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The document hook ends here. It just sets the flag; the writing waits for TimerFired, so many
// changes close together cost one save.
void NoteStateChanged() {
    if (CApplication* application = CApplication::Get())
        application->SetStateDirty(true);
}

void RunDocumentDidOpenScript(CDocument* document) {
    // The error is dropped on purpose: the document is open by now, and a failing script cannot
    // undo that.
    OSStatus err = noErr;
    RunAttachmentScript(document, CFSTR("documentDidOpen"), nullptr, &err, nullptr);
}

}  // namespace

// --- Life -----------------------------------------------------------------------------------

CApplication::CApplication() {
    // Set before the other steps, so that code they call can already find the application.
    gApplication = this;
    CWindow::SetDisplayChangeBroadcaster(this);
    // The CFType callbacks retain keys and values and compare keys by content. That is why
    // CopyUntitledDocumentName can look a counter up with a freshly made key string.
    untitledCounters = Adopt(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                       &kCFTypeDictionaryValueCallBacks));
    emacsKeys.SetStatus(emacsKeys.LoadDefaultBindings());
    const EventTypeSpec types[] = {{kEventClassApplication, kEventAppActivated},
                                   {kEventClassApplication, kEventAppDeactivated},
                                   {kEventClassKeyboard, kEventRawKeyDown},
                                   {kEventClassKeyboard, kEventRawKeyRepeat}};
    InstallApplicationEventHandler(NewEventHandlerUPP(ApplicationEventHandler), GetEventTypeCount(types), types, this,
                                   &applicationEventHandler);
    // Keys are registered with two handlers. Carbon asks the one installed last first, so menu key
    // equivalents are tried before ApplicationEventHandler gets the key.
    const EventTypeSpec keys[] = {{kEventClassKeyboard, kEventRawKeyDown}, {kEventClassKeyboard, kEventRawKeyRepeat}};
    InstallApplicationEventHandler(NewEventHandlerUPP(CMenuManager::HandleKeyEquivalentEvent),
                                   GetEventTypeCount(keys), keys, nullptr, &keyEquivalentHandler);
    StartApplicationActivationEvents();
    // Asked directly here because no activation event may have arrived yet; from then on
    // ActivationChanged keeps the flag current.
    inBackground = !PlatformApplicationIsActive();
    // The keys are sampled once, while the program starts. Shift skips the saved state, Option
    // sets noStartupItems, and Shift, Control and Command together discard recovery files. Since
    // that combination contains Shift, it skips the saved state as well.
    const UInt32 modifiers = GetCurrentKeyModifiers();
    bypassRestoration = (modifiers & shiftKey) != 0;
    noStartupItems = (modifiers & optionKey) != 0;
    discardRecovery = (modifiers & (shiftKey | controlKey | cmdKey)) == (shiftKey | controlKey | cmdKey);
}

CApplication::~CApplication() {
    // If a newer application has registered itself in the meantime, the globals belong to it and
    // must be left alone. CreateApplication can bring this about, because the new object is built
    // before the old one is let go.
    if (gApplication == this) {
        CWindow::SetDisplayChangeBroadcaster(nullptr);
        gApplication = nullptr;
    }
}

CApplication* CApplication::Get() { return gApplication; }

// Has no effect on a server that is already running, because StartEventServer reads the value just
// once.
void CApplication::SetEventServerIdentifier(CFStringRef identifier) { gServerIdentifier = identifier; }

void CreateApplication(SmartPtr<CApplication>& out) {
    // The new object is fully built before out changes, so if the constructor raises, out keeps
    // what it had.
    SmartPtr<CApplication> application(new CApplication);
    out = application;
}

// --- Start-up -------------------------------------------------------------------------------

// A filters document that could not be read was kept aside and the saved
// filters start empty: the user hears of it once the event loop runs.
static void TellOfDamagedFileFilters() {
    // No storage, or no file kept aside, means that nothing went wrong and there is nothing to
    // tell.
    if (!gFileFilterStorage || gFileFilterStorage->KeptAsideDocument().empty())
        return;
    const OSErr reason = gFileFilterStorage->KeptAsideReason();
    auto message = Adopt(CFStringCreateWithFormat(
        nullptr, nullptr,
        CFSTR("The saved file filters could not be read. The damaged file was kept as \"%s\"; the list of filters "
              "starts empty."),
        gFileFilterStorage->KeptAsideDocument().c_str()));
    // Detaching hands ownership of the text to the queued block, which releases it after the
    // alert. Left in the smart pointer, the text would be released when this function returns,
    // before the block runs.
    CFStringRef text = message.Detach();
    dispatch_async(dispatch_get_main_queue(), [reason, text] {
        ShowErrorAlertWithMessage(reason, const_cast<NSString*>(static_cast<const NSString*>(text)));
        CFRelease(text);
    });
}

// The order matters: preferences come before the managers, the managers before the kinds
// registered with them, and the event server near the end, so that an incoming event finds its
// handler and accessor in place. A step that raises abandons the rest of the start-up.
void CApplication::Initialize() {
    RaiseOpenFilesLimit();
    InitErrorMessageCache();
    XQPreferenceModule::registerApplicationDefaults();
    // Modules have to be registered before the next call, which goes through the registered ones
    // to collect their defaults.
    RegisterPreferenceModules();
    XQPreferenceModule::registerDefaultsForAllModules();
    InstallApplicationHooks();
    InitSupportFolders();
    XQGrepPatternManager::StartLoadingShared();  // read while the launch goes on
    XQFTPBookmarkManager::sharedBookmarkManager();  // its list is read in the background
    FileFilterStorage::Initialize();  // a missing document is not the user's concern at start-up
    TellOfDamagedFileFilters();
    RegisterApplicationHelpBook();
    // In place before the shared manager is made and removed after it is disposed of, so the
    // manager has a provider for the whole of its life.
    CPrefManager::SetSupportItemURLProvider(SupportFolderItemURL);
    // Raises on failure, because the very next line uses the shared manager without a check.
    RaiseOnError(CPrefManager::MakeShared());
    // From here on ListenToMessage hears preference changes. The keyboard preference is applied
    // once by hand below, since no change message announces its starting value.
    CPrefManager::Shared()->AddListener(this);
    ApplyKeyboardMeaningsPreference();
    XQEditorConfig::initEditorConfig();
    XQEmptyStringFromNilValueTransformer::initialize();
    ErrorAlertServices alertServices;
    // Called before an alert. It relies on the stored activation flag and allows the longest wait,
    // and it does not pass a refusal on.
    alertServices.interactWithUser = [] {
        if (CApplication* application = CApplication::Get())
            application->InteractWithUser(kLongestInteraction, false);
    };
    alertServices.copyToClipboard = &CClipboardManager::PutTextOnShared;
    SetErrorAlertServices(alertServices);
    RegisterViewClasses();

    MAEApplication::Initialize();
    clipboards = std::make_unique<CClipboardManager>();
    // RegisterKinds uses this pointer without a check, so the window manager must exist before
    // that call.
    windowManager = std::make_unique<CWindowManager>();
    // Windows being added or removed are reported to ListenToMessage, which marks the saved state
    // as out of date.
    windowManager->AddListener(this);
    // An instance that exists already is used and left to its owner; findManager is set just when
    // this object made the instance itself.
    if (!CFindManager::Shared())
        findManager = std::make_unique<CTolvarFindManager>();
    if (!SavedSourcesManager::GetInstance()) {
        // Losing the saved search sets is logged and does not stop the launch.
        if (OSStatus err = SavedSourcesManager::CreateInstance())
            SystemLog("The saved search sets could not be read (error " + std::to_string(err) + ").");
        // Records that the instance was made here, so that ReleaseSavedSources does not destroy
        // one belonging to somebody else.
        ownsSavedSources = SavedSourcesManager::GetInstance() != nullptr;
    }
    SetOpenWindowLookup(&gWindowLookup);
    SetDocumentWindowOrder(DocumentsInWindowOrder);
    DocumentApplicationHooks documentHooks;
    documentHooks.copyUntitledDocumentName = CopyUntitledNameForDocumentManager;
    documentHooks.noteSavedStateChanged = NoteStateChanged;
    documentHooks.documentDidOpen = RunDocumentDidOpenScript;
    SetDocumentApplicationHooks(documentHooks);
    if (!DocumentStateStorageManager::GetSharedManager())
        DocumentStateStorageManager::CreateSharedManager();
    // Creation reports no status, so looking for the manager again is how a failure is noticed.
    if (!DocumentStateStorageManager::GetSharedManager())
        RaiseOSErr(CODE_LOCATION, memFullErr);
    RegisterKinds();
    BuildMenus();

    RaiseOnError(InitTextUtilCharacterSets());
    IgnoreBrokenPipes();
    IgnoreFileSizeLimitSignal();
    if (!InitWordCharacterSets())
        RaiseOSErr(CODE_LOCATION, coreFoundationUnknownErr);
    InstallScriptingHooks();
    InstallUncaughtExceptionHandler();
    InitSharedPanels();
    InstallSoftwareUpdateDelegate();

    GetEnabledTextEncodingsList();
    // The returned token must be kept: a block observer stays registered until it is removed with
    // that token, which Finalize does.
    encodingsObserver = NSNotificationCenter::defaultCenter()->addObserverForName(
        const_cast<NSString*>(static_cast<const NSString*>(CFSTR("EncodingsListChanged"))), nullptr,
        [](NSNotification*) { RebuildTextEncodingsList(); });
    StartEventServer();
    InstallTerminationSignalHandler([](int signalNumber) {
        if (CApplication* application = CApplication::Get())
            application->TerminateOnSignal(signalNumber);
    });
}

void CApplication::InstallScriptingHooks() {
    RaiseOnError(AEInstallCoercionsOnce(AEGetSendIdleProc(), AEGetSendFilterProc()));
    // Wildcards for both class and ID bring the events to this one object, where HandleEvent and
    // HandleOpenEvent sort them. Finalize removes the handler with the same pair.
    InstallHandler(kWildcard, kWildcard, 0);
    accessor = std::make_unique<AEAccessor>(kWildcard, kWildcard);
    // Read again on activation, so the setting can be changed without a restart.
    accessor->ReadDebugPreference();
}

void CApplication::RegisterKinds() {
    for (const WindowKind& kind : kWindowKinds)
        RegisterWindowClass(Adopt(CFStringCreateWithCString(nullptr, kind.name, kCFStringEncodingUTF8)), kind.code);
    // Several codes may share one base: 'TFLt', 0xA46C7374 and 0xA6536370 are all stored under
    // "ScriptsPalette". The base name is part of a stored preference key, so renaming one loses
    // the positions saved under the old name.
    for (const WindowKind& palette : kPaletteKeyBases)
        RegisterWindowPrefKeyBase(palette.code,
                                  Adopt(CFStringCreateWithCString(nullptr, palette.name, kCFStringEncodingUTF8)));
    // Each document type names the window class that shows it, and a factory. Local and remote
    // text share 'TxtW', so both appear in the same kind of editing window, whose own factory is
    // registered below.
    windowManager->RegisterDocumentType('TxtD', 'TxtW', true, MakeTextDocument);
    windowManager->RegisterDocumentType('GrpD', 'GrpW', false, NewProjectDocument);
    windowManager->RegisterDocumentType(kRemoteTextDocumentClass, 'TxtW', true, MakeRemoteTextDocument);
    SetAutoSaveRemoteDocumentMaker(MakeRecoveredRemoteDocument);  // a recovered remote file keeps its server
    windowManager->RegisterWindowClass('GrpW', &CProjectWindow::New, 'TxtD');
    // Text documents open in editing windows, several in one.
    windowManager->RegisterWindowClass('TxtW', &CTolvarEditingWindow::New, 'TxtD');
    windowManager->RegisterWindowClass('Emax', CreateEmacsStateFloater, 0);
    // The navigation panels and the character inspector.
    RegisterPaletteWindowFactories(windowManager.get());
    RegisterScriptPaletteFactories(windowManager.get());
    windowManager->RegisterWindowClass('Wlst', CreateWindowListFloater, 0);
    windowManager->RegisterWindowClass('OFBW', CreateOpenFileByNameWindow, 0);
    SetColorSchemeListLoader(LoadColorSchemesFromSupportFolder);
    XQBoolFromNumberTransformer::initialize();
}

void CApplication::StartEventServer() {
    CFStringRef identifier =
        gServerIdentifier ? gServerIdentifier.Get() : CFBundleGetIdentifier(CFBundleGetMainBundle());
    RaiseOnError(AEStartEventServer(identifier, kQuilletCreatorCode));
    // Reached only when the server has started, because the line above raises otherwise. Finalize
    // uses the flag to stop nothing but a running server.
    serving = true;
}

// --- Tear-down ------------------------------------------------------------------------------

void CApplication::Finalize() {
    // The timer goes first, so that no state save can fire while the parts it would describe are
    // being taken down.
    stateTimer.reset();
    RemoveScriptsMenu();
    RemoveTextFiltersMenu();
    DisposeStationery();
    KeystrokeStorageManager::Forget();
    RemoveTerminationSignalHandler();
    if (serving)
        AEStopEventServer();
    serving = false;
    if (encodingsObserver)
        NSNotificationCenter::defaultCenter()->removeObserver(encodingsObserver);
    encodingsObserver = nullptr;
    if (applicationEventHandler)
        RemoveEventHandler(applicationEventHandler);
    applicationEventHandler = nullptr;
    if (keyEquivalentHandler)
        RemoveEventHandler(keyEquivalentHandler);
    keyEquivalentHandler = nullptr;
    // Events still held are let go here, while the machinery they belong to is still present.
    pendingQuit = SmartPtr<TAEServerEvent>();
    countedOpenEvent = SmartPtr<TAEServerEvent>();
    // No event may reach the object once it is gone.
    AERemoveEventHandler(kWildcard, kWildcard, AEValue::GetEventHandlerProc(), false);
    // Clears the registration just when it points here, so that another application object
    // registered since then is not removed.
    if (AEValue::GetApplication(0).Get() == this)
        AEValue::SetApplication(nullptr);
    accessor.reset();
    // These hooks lead into the window manager and the application, so they are taken out before
    // the window manager is destroyed below.
    SetOpenWindowLookup(nullptr);
    SetDocumentWindowOrder({});
    SetDocumentApplicationHooks({});
    // Taken down in the reverse of the order in which Initialize made them: windows first, then
    // the clipboards.
    windowManager.reset();
    clipboards.reset();
    FileFilterStorage::Terminate();
    // Run has usually done this already; the ownership flag is then false and the call does
    // nothing. It matters when Finalize is reached without Run having finished.
    ReleaseSavedSources();
    XQGrepPatternManager::SaveSharedPendingChanges();  // a change made just before quitting is kept
    XQFTPBookmarkManager::finalize();
    RemoveApplicationHooks();
    DeleteRegisteredTemporaryFiles();  // the copies scripts ran from
    // Empty services replace the callbacks, so an error reported from now on no longer reaches the
    // clipboard manager destroyed above.
    SetErrorAlertServices(ErrorAlertServices());
    XQEditorConfig::shutdownEditorConfig();
    DisposeTextEncodingsList();
    // Pending preference users above must be finished by now: nothing after this line may read a
    // preference through the shared manager.
    CPrefManager::DisposeShared();
    CPrefManager::SetSupportItemURLProvider(nullptr);
    ReleaseSupportFolders();
    MAEApplication::Finalize();
}

// --- Display changes ------------------------------------------------------------------------

void CApplication::DisplayWillReconfigure(UInt32, const CGDirectDisplayID*, NSString* displayListString) {
    if (!displayListString)
        return;
    // The block captures its variables by reference, so this relies on the call running it before
    // it returns.
    PerformWithScreenUpdatesDisabled([&] {
        BroadcastMessageWithCFObject(kMsgApplicationScreenConfigurationWillChange, this, displayListString);
    });
}

void CApplication::DisplayDidReconfigure(bool desktopShapeChanged, UInt32, const CGDirectDisplayID*,
                                         NSString* displayListString) {
    // Narrower than the message sent beforehand: the earlier one goes out for every
    // reconfiguration with a display list, this one just when the desktop's shape changed. A
    // listener must therefore not count on a "did" following each "will".
    if (!displayListString || !desktopShapeChanged)
        return;
    PerformWithScreenUpdatesDisabled([&] {
        BroadcastMessageWithCFObject(kMsgApplicationDesktopShapeDidChange, this, displayListString);
    });
}

// --- Kinds ----------------------------------------------------------------------------------

void CApplication::RegisterWindowClass(CFStringRef name, OSType code) { RegisterWindowClassName(name, code); }

CFStringRef CApplication::LookUpWindowClassName(OSType windowClass) const {
    // The leading :: picks the free function of the same name. Without it the method would call
    // itself without end. The sibling methods below do the same.
    return ::LookUpWindowClassName(windowClass);
}

OSType CApplication::LookUpWindowClassCode(CFStringRef name) const { return ::LookUpWindowClassCode(name); }

CFStringRef CApplication::GetWindowPrefKeyBase(OSType windowKind) const { return ::GetWindowPrefKeyBase(windowKind); }

CFStringRef CApplication::GetDocumentClassName(OSType docClass) {
    // The returned string is a constant that the caller must not release. Null sends
    // CopyUntitledDocumentName to its general counter.
    const DocumentKind* kind = FindDocumentKind(docClass);
    return kind ? kind->name : nullptr;
}

// A code that is not in the table counts as not editable.
bool CApplication::IsEditableDocumentClass(OSType docClass) {
    const DocumentKind* kind = FindDocumentKind(docClass);
    return kind && kind->editable;
}

// Tries a name with a counter of its own kind first, and falls back to the general counter when
// the kind has no name or its text comes out empty. The caller owns the result.
CFStringRef CApplication::CopyUntitledDocumentName(OSType docClass) {
    if (CFStringRef kindName = GetDocumentClassName(docClass)) {
        auto key = Adopt(CreateCodeString(docClass));
        SInt32 given = 0;
        // A kind that has not been named yet has no entry, and given stays 0.
        if (auto number = static_cast<CFNumberRef>(CFDictionaryGetValue(untitledCounters, key)))
            CFNumberGetValue(number, kCFNumberSInt32Type, &given);
        // For the first 'TxtD' given is 0, so the number is 1 and string 3 is chosen; for the
        // second given is 1, so the number is 2 and string 4 is chosen.
        SInt32 next = given + 1;
        // Stored before the name is built, so a number is used up even if the name then cannot be
        // made, and no number is handed out twice.
        CFDictionarySetValue(untitledCounters, key, Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &next)));
        auto word = Adopt(CFBundleCopyLocalizedString(CFBundleGetMainBundle(), kindName, CFSTR(""),
                                                      CFSTR("UntitledDocumentNames")));
        auto name = Adopt(CFStringCreateWithFormatFromStringListResource(
            nullptr, nullptr, kUntitledNameStrings, given <= 0 ? 3 : 4, word ? word.Get() : CFSTR(""), unsigned(next)));
        if (name && CFStringGetLength(name) > 0)
            return name.Detach();
    }
    ++gUnnamedUntitledCounter;
    auto name = Adopt(CFStringCreateWithFormatFromStringListResource(nullptr, nullptr, kUntitledNameStrings,
                                                                     gUnnamedUntitledCounter == 1 ? 2 : 3,
                                                                     unsigned(gUnnamedUntitledCounter)));
    // An empty text is turned into null, so callers have a single sign for "no name" to test. The
    // smart pointer releases the empty string.
    if (name && CFStringGetLength(name) == 0)
        return nullptr;
    return name.Detach();
}

// --- The user -------------------------------------------------------------------------------

OSErr CApplication::InteractWithUser(SInt32 timeout, bool askActiveNow) {
    // The arrow is set even when the program is in front, so that no leftover cursor stays up
    // while the user is being asked something.
    SetThemeCursor(kThemeArrowCursor);
    // askActiveNow chooses between asking the platform at this moment and trusting the flag kept
    // by activation events, which lags while ActivationChanged is still sending its broadcasts.
    const bool background = askActiveNow ? !PlatformApplicationIsActive() : inBackground;
    if (!background)
        return noErr;
    return AEInteractWithUser(timeout, nullptr, AEGetSendIdleProc());
}

// The last argument is the object given when the handler was installed. A key's outcome is passed
// back, so a key that was used goes no further; activation events are answered as not handled, so
// other handlers still see them.
OSStatus CApplication::ApplicationEventHandler(EventHandlerCallRef, EventRef event, void* application) {
    auto* self = static_cast<CApplication*>(application);
    const UInt32 kind = GetEventKind(event);
    if (self && GetEventClass(event) == kEventClassKeyboard)
        return self->HandleRawKey(event);
    if (self && GetEventClass(event) == kEventClassApplication &&
        (kind == kEventAppActivated || kind == kEventAppDeactivated))
        self->ActivationChanged(GetEventTime(event), kind == kEventAppActivated);
    return eventNotHandledErr;
}

void CApplication::ActivationChanged(double eventTime, bool activated) {
    ResetEmacsState();
    if (activated) {
        // Guards against the same activation being reported twice. After one at time 10.0, another
        // stamped 10.0 sends no broadcast. Deactivation resets the stored time to 0, so the next
        // activation, say at 12.0, counts again.
        if (eventTime > lastActivationTime) {
            // Documents watching their files check them now.
            BroadcastMessageWithObject(kMsgApplicationDidActivate, this);
            accessor->ReadDebugPreference();
            lastActivationTime = eventTime;
        }
        if (CPrefManager* store = CPrefManager::Shared())
            store->Synchronize();
        CheckFontSmoothingThresholds();
    } else {
        BroadcastMessageWithObject(kMsgApplicationDidDeactivate, this);
        lastActivationTime = 0;
        if (CPrefManager* store = CPrefManager::Shared())
            store->Synchronize();
    }
    // Changed last, so listeners reached by the broadcasts above still see the previous value
    // through InteractWithUser when they don't ask for the live state.
    inBackground = !activated;
}

void CApplication::ListenToMessage(CFStringRef message, TObject*, void* param) {
    if (!message)
        return;
    // What param points to depends on the message, so it is cast after the message is known to be
    // one about preferences, and not when it is null.
    if ((CFEqual(message, kMsgPrefChanged) || CFEqual(message, kMsgPrefRemoved)) && param) {
        CFStringRef key = static_cast<const PrefChangeParam*>(param)->key;
        if (key && CFEqual(key, CFSTR("UseMacKeyboardMeanings")))
            ApplyKeyboardMeaningsPreference();
    }
    // Documents tell through the document manager's hook; windows through these.
    for (CFStringRef changing : {kMsgWindowManagerWindowAdded, kMsgWindowManagerWindowRemoved})
        if (CFEqual(message, changing))
            stateDirty = true;
}

// --- The run --------------------------------------------------------------------------------

void CApplication::Run() {
    BroadcastMessageWithObject(kMsgApplicationDidFinishLaunching, this);
    // Leaving the event loop is not enough to end the run, since the loop is entered again while
    // quitLoop is false. Code that ends the program therefore sets the flag first and calls
    // QuitEventLoop second.
    while (!quitLoop) {
        // A fresh pool for each turn, so that temporary objects are released when the loop returns
        // and do not pile up until exit.
        NSAutoreleasePool pool;
        RunCurrentEventLoop(kEventDurationForever);
    }
    // Ended by a signal or a sleep, the documents keep their recovery copies.
    if (!terminatingSignal && !keepRecoveryCopiesAtEnd)
        CloseAllWindows();
    BroadcastMessageWithObject(kMsgApplicationWillTerminate, this);
    FinalizeAuthHelper();
    ReleaseSavedSources();
}

// The saved search sets made at start-up go with the run, while their
// notifications can still be sent (at exit the thread's autorelease pools and
// constant strings are gone already).
void CApplication::ReleaseSavedSources() {
    if (ownsSavedSources)
        SavedSourcesManager::DestroyInstance();
    // Makes a second call harmless, which is needed because both Run and Finalize call this
    // method.
    ownsSavedSources = false;
}

void CApplication::CloseAllWindows() {
    // Marks the closing as part of a quit for as long as this method runs. TimerFired sees the
    // flag and writes no state from a half-closed set of windows.
    StFlag quitting(quitByEvent, true);
    try {
        if (windowManager) {
            // The first pass lets the user save changed documents; the second closes whatever the
            // first left open, without asking, because the loop has already ended and there is no
            // way back.
            windowManager->CloseAllWindows(kAESaveOptionAsk, nullptr);
            windowManager->CloseAllWindows(kAESaveOptionDontSave, nullptr);
            // The range from 1 to -1 runs from the first floating window to the last. Floating
            // windows are closed after the ordinary ones.
            if (SmartPtr<AEWindowRange> floating = AEWindowRange::New('FWin', 1, -1, kKindObjectList, nullptr))
                floating->Close(kAESaveOptionAsk, nullptr);
        }
    } catch (const Exception& e) {
        // Failures are logged and go no further, so that Run can still send its termination
        // message and release what it holds.
        DebugLogAppendString(kDebugLogAtOnce, CFSTR("Unexpected uncaught exception:\n"));
        e.Log(true);
    } catch (...) {
        DebugLogAppendString(kDebugLogAtOnce, CFSTR("Unexpected uncaught exception: <unidentified>\n"));
    }
}

// --- Launching ------------------------------------------------------------------------------

int CApplication::HandleEvent(TAEServerEvent& event, AEResolveState& target, AEFlags flags,
                              AEResolveState* location) {
    // Comes before any dispatch, so the launch is finished by the time the first event is acted
    // on.
    CompleteLaunchOnFirstEvent(event);
    if (event.GetEventClass() == 'Q*lt' && event.GetEventID() == 'Srvc')
        return HandleServiceEvent(event);
    // A new project takes a path of its own; the null file asks for a new document instead of an
    // existing one.
    if (ClassMadeWithoutPlace(event, target) == kClassProjectDocument) {
        OpenProjectDocument(nullptr, &event);
        return kAEValueStatusDone;
    }
    // If no document comes back, the event is not answered here but passes on to the handlers
    // below.
    if (const DescType created = NewTextObjectRequested(event, target)) {
        AEResolveState place;
        if (SmartPtr<AEValue> made = MakeScriptedTextDocument(created, &event, target, place, flags)) {
            event.SetResultValue(made.Get(), kAEKindObject | kAEKindSingle);
            event.SetReplyType(typeObjectSpecifier, 0);
            return kAEValueStatusDone;
        }
    }
    // This helper signals "not mine" with a negative number, while the edit helper below uses
    // kAEValueStatusNotHandled. The two tests are not interchangeable.
    if (const int status = HandleOwnCommandEvent(event); status >= 0)
        return status;
    if (const int status = HandleEditCommandEvent(event, target, flags, location); status != kAEValueStatusNotHandled)
        return status;
    return MAEApplication::HandleEvent(event, target, flags, location);
}

// Answers 0 for anything but a plain request to create an element of a named class with no
// insertion place. A class code that is returned tells HandleEvent that the application itself is
// to make the object.
DescType CApplication::ClassMadeWithoutPlace(TAEServerEvent& event, const AEResolveState& target) {
    if (event.GetEventClass() != kAECoreSuite || event.GetEventID() != kAECreateElement ||
        target.key.keyForm == formData)
        return 0;
    const AppleEvent& request = event.GetEvent();
    DescType created = 0;
    if (AEGetParamPtr(&request, keyAEObjectClass, typeType, nullptr, &created, sizeof created, nullptr) != noErr)
        return 0;
    CAETempDesc location;
    if (AEGetParamDesc(&request, keyAEInsertHere, typeWildCard, location.Ptr()) == noErr)
        return 0;  // a document made inside something else is its container's business
    return created;
}

DescType CApplication::NewTextObjectRequested(TAEServerEvent& event, const AEResolveState& target) {
    const DescType created = ClassMadeWithoutPlace(event, target);
    // Asking for a new window, by 'cwin' or 'TxtW', counts as asking for a text document, because
    // such a window is shown for a document.
    const bool text = created == kClassDocument || created == GetDefaultDocumentClass() || created == 'TxtW' ||
                      created == 'cwin';
    return text ? created : 0;
}

// The properties a new document is made with may name objects (its contents
// the selection or a clipboard): they are taken now, before the new
// document's window becomes the one whose selection a script would see.
void CApplication::ResolveRequestedProperties(TAEServerEvent& event) {
    // The cast gives access to the event itself and not to a copy, so later readers of the same
    // event see the resolved values.
    CAERecord& parameters = CAERecord::Over(const_cast<AppleEvent&>(event.GetEvent()));
    CAETempDesc properties;
    if (!parameters.GetParamDesc(keyAEPropData, properties, typeAERecord, kAEFlagQuiet) ||
        properties.GetType() != typeAERecord)
        return;
    CAERecord& record = CAERecord::Over(*properties.Ptr());
    bool changed = false;
    // The count is taken once; replacing a value under a key that is already there does not change
    // the number of items.
    for (long i = 1, n = record.CountItems(); i <= n; ++i) {
        AEKeyword key = 0;
        CAETempDesc value;
        record.GetNthDesc(i, value, typeWildCard, 0, &key);
        // Plain values such as text or numbers are left as they came; specifiers alone depend on
        // the state of the windows.
        if (value.GetType() != typeObjectSpecifier)
            continue;
        SmartPtr<AEValue> object = AEValueFromSpecifier(*value.Ptr());
        // Raising here leaves the event's property record as it was, since the altered record is
        // written back after the loop.
        if (!object)
            RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
        CAETempDesc data;
        object->GetData(data, typeWildCard, 0, nullptr);
        record.PutParamDesc(key, *data.Ptr(), 0);
        changed = true;
    }
    if (changed)
        parameters.PutParamDesc(keyAEPropData, *properties.Ptr(), 0);
}

void CApplication::NewUntitledDocument(TAEServerEvent* event) {
    // Uses the same route as a scripted request, with an empty target and place, so both kinds of
    // new document get the same treatment.
    AEResolveState target, place;
    MakeScriptedTextDocument(GetDefaultDocumentClass(), event, target, place, 0);
}

int CApplication::HandleOpenEvent(TAEServerEvent& event, AEResolveState& target, bool print) {
    CompleteLaunchOnFirstEvent(event);
    if (event.GetEventClass() == kCoreEventClass && event.GetEventID() == kAEReopenApplicationEvent) {
        HandleReopen();
        return kAEValueStatusDone;
    }
    // Compares events by identity, so an event that arrives here more than once asks its question
    // once. The kept reference also stops a later event from being created at the same address and
    // being mistaken for this one.
    if (countedOpenEvent.Get() != &event) {
        // Stored before the question is put, because a cancelled question raises and would
        // otherwise be asked again for the same event.
        countedOpenEvent = SmartPtr<TAEServerEvent>(&event);
        ConfirmOpeningManyFiles(event);
    }
    // The parameters OpenFile reads for every item are read before the items
    // are taken apart, which checks that no parameter went unread.
    const AppleEvent& request = event.GetEvent();
    BooleanParam(request, 'Rcnt', true);
    BooleanParam(request, 'OSta', false);
    BooleanParam(request, 'SAwr', true);
    RequestedPlace::FromEvent(request);
    CAETempDesc documentType;
    AEGetParamDesc(&request, 'Dcls', typeWildCard, documentType.Ptr());
    return MAEApplication::HandleOpenEvent(event, target, print);
}

void CApplication::ConfirmOpeningManyFiles(TAEServerEvent& event) {
    const AppleEvent& request = event.GetEvent();
    // A sender can set '!Wrn' to true to open any number of files without the question.
    if (BooleanParam(request, '!Wrn', false))
        return;
    CAETempDesc items;
    // Just a list is counted. A single item sent on its own cannot be "many" and goes straight
    // through.
    if (AEGetParamDesc(&request, keyDirectObject, typeWildCard, items.Ptr()) != noErr ||
        items.Ptr()->descriptorType != typeAEList)
        return;
    long count = 0;
    AECountItems(items.Ptr(), &count);
    CPrefManager* prefs = CPrefManager::Shared();
    const UInt32 threshold = prefs ? prefs->GetUInt32(CFSTR("LotsOfFilesThreshold")) : 0;
    // A threshold of 0, also the result when there is no preference manager, turns the question
    // off. The limit itself is still allowed: with 10, ten files open unasked and eleven bring up
    // the question.
    if (threshold == 0 || count <= long(threshold))
        return;
    // If the user cannot be reached, the files are opened without asking.
    if (InteractWithUser(kAEDefaultTimeout, false) != noErr)
        return;
    auto format = Adopt(CFStringCreateFromStringListResource(nullptr, kOpenStrings, kManyFilesMessage));
    // Falls back to the bare number when the string resource is missing, so the question still has
    // a title.
    auto message = Adopt(CFStringCreateWithFormat(nullptr, nullptr, format ? format.Get() : CFSTR("%ld"), count));
    ModalQuestion question;
    question.title = CFStringGetUTF8(message);
    question.informativeText =
        CFStringGetUTF8(Adopt(CFStringCreateFromStringListResource(nullptr, kOpenStrings, kManyFilesExplanation)));
    question.buttons = {CFStringGetUTF8(Adopt(CFStringCreateFromStringListResource(nullptr, kOpenStrings,
                                                                                   kManyFilesOpenButton))),
                        "Cancel"};
    question.defaultButton = 0;
    question.cancelButton = 1;
    question.caution = true;
    // Button 0 is the one that opens. Any other answer raises, which ends the event before the
    // first file has been opened.
    if (AskModalQuestion(question) != 0)
        RaiseOSErr(CODE_LOCATION, userCanceledErr);
}

bool CApplication::CompleteLaunchOnFirstEvent(TAEServerEvent& event) {
    if (firstEventDone)
        return false;
    // Set before FinishLaunching, so that an event handled in the course of it does not start the
    // launch a second time.
    firstEventDone = true;
    // Remembered for RestoreStateAtLaunch: a launch caused by opening files should not add an
    // untitled document as well.
    launchedByOpenApplication =
        event.GetEventClass() == kCoreEventClass && event.GetEventID() == kAEOpenApplication;
    FinishLaunching();
    SmartPtr<CApplication> held(this);
    // Queued instead of called, so the event that started the launch is handled first. The
    // captured reference keeps the application alive until the block has run.
    dispatch_async(dispatch_get_main_queue(), [held] { held->RestoreStateAtLaunch(); });
    return true;
}

UInt32 CApplication::GetStartupAndResumeCommand() {
    CPrefManager* prefs = CPrefManager::Shared();
    // Any value other than 0 means that no command is run. An unset preference reads as 0 and so
    // leads on to a new document.
    if (prefs && prefs->GetUInt32(CFSTR("StartupAndResumeAction")) != 0)
        return 0;
    MAEDocManager* manager = MAEDocManager::Get();
    // A text document that is already open, perhaps from restoration, makes a new untitled one
    // unnecessary.
    if (manager && manager->CountDocuments('TxtD') > 0)
        return 0;
    return kCommandNewDocument;
}

// A failure of the start-up command is shown once the launch has gone on.
void CApplication::RunStartupCommand() {
    const UInt32 command = GetStartupAndResumeCommand();
    if (!command)
        return;
    OSStatus status = noErr;
    CMenuManager::Get()->ExecuteCommand(command, &status, nullptr);
    // These statuses describe a command that was not handled, cancelled or declined, which is
    // nothing to alert the user about during a launch.
    if (status == noErr || status == errAEEventNotHandled || status == userCanceledErr ||
        status == dragNotAcceptedErr)
        return;
    dispatch_async(dispatch_get_main_queue(), [status] { ShowErrorAlert(status); });
}

void CApplication::HandleReopen() {
    // A front window belonging to the program is enough to do nothing. Otherwise the start-up
    // choice is applied, with an error shown at once and not queued as during the launch.
    WindowRef front = ActiveNonFloatingWindow();
    if (front && GetCWindowFromWindowRef(front))
        return;
    const UInt32 command = GetStartupAndResumeCommand();
    if (!command)
        return;
    OSStatus status = noErr;
    CMenuManager::Get()->ExecuteCommand(command, &status, nullptr);
    if (status != noErr && status != userCanceledErr && status != errAEEventNotHandled)
        ShowErrorAlert(status);
}

void CApplication::RestoreStateAtLaunch() {
    {
        // While this is set, Close holds a quit back and TimerFired writes nothing, so a
        // half-restored set of windows cannot replace the saved state. The enclosing block ends
        // the flag before deferred opens and a held quit are served.
        StFlag restoringNow(restoring, true);
        CPrefManager* prefs = CPrefManager::Shared();
        if (!bypassRestoration) {
            try {
                // A sleep's state comes back once, whatever the preference says.
                OSStatus status = RestoreSavedApplicationState(kSleepStateFile);
                // fnfErr means that there was no sleep state, and then the ordinary state is
                // considered. Any other status, including a failed restoration, removes the file
                // so that the next launch does not try it again.
                if (status != fnfErr)
                    DeleteApplicationStateFile(kSleepStateFile);
                else if (prefs && prefs->GetBoolean(CFSTR("RestoreApplicationStateAtStartup")))
                    status = RestoreSavedApplicationState();
                if (status && status != fnfErr)
                    DebugLogAppendFormat(kDebugLogAtOnce, CFSTR("The saved state was not restored (%d)\n"),
                                         int(status));
            } catch (const Exception& e) {
                // Logged and left at that: a state that cannot be restored must not stop the
                // launch or the reopening of recovery files.
                e.Log(true);
            }
        }
        // Files the user chose to discard were discarded as the launch finished.
        if (!discardRecovery)
            ReopenRecoveryFiles();
    }
    if (!stateTimer)
        stateTimer.reset(CTimer::NewTimer(this, kSaveStateTimer, nullptr, SaveStateInterval(), true));
    // Off the main thread: a folder on a slow volume must not hold up the launch.
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_BACKGROUND, 0),
                   [] { RemoveStaleTemporariesInRecentSaveFolders(); });
    // Runs after the restoring flag is cleared, so files that arrived during the restoration open
    // on top of the restored windows.
    ServeDeferredOpenEvents();
    // After the restoration and the files that arrived meanwhile, so that a
    // launch that brought documents back does not add an untitled one.
    if (launchedByOpenApplication && !pendingQuit)
        RunStartupCommand();
    // Comes last, so a quit that arrived during the restoration finds the launch complete.
    ResumeHeldQuit();
}

void CApplication::ReopenRecoveryFiles() {
    try {
        EnumerateAutoSaveRecoveryFiles([](NSURL* file) {
            OSStatus err = noErr;
            ReopenAutoSavedDocument(file, kNewDocumentWindow, &err);
            // A file that reports an error is logged and the next one is tried. An exception, in
            // contrast, ends the enumeration in the handler below.
            if (err)
                DebugLogAppendFormat(kDebugLogAtOnce, CFSTR("Could not reopen a recovery file (%d)\n"), int(err));
        });
    } catch (const Exception& e) {
        e.Log(true);
    }
}

void CApplication::WriteRecoveryCopies() {
    MAEDocManager* manager = MAEDocManager::Get();
    if (!manager)
        return;
    manager->ForEachDocument(
        [](CDocument* document) {
            // Caught per document, so that one which fails does not cost the others their recovery
            // copies. Returning true carries on to the next document.
            try {
                if (OSStatus err = document->AutoSave())
                    DebugLogAppendFormat(kDebugLogAtOnce, CFSTR("Could not write a recovery copy (%d)\n"), int(err));
            } catch (const Exception& e) {
                e.Log(true);
            }
            return true;
        },
        kWildcard);
}

void CApplication::TerminateOnSignal(int signalNumber) {
    // A second signal is ignored, so the recovery copies are not started again while they are
    // being written.
    if (terminatingSignal)
        return;
    // A non-zero value also tells Run to skip CloseAllWindows, which would ask about changed
    // documents and remove their need for recovery copies.
    terminatingSignal = signalNumber;
    DebugLogAppendFormat(kDebugLogAtOnce, CFSTR("Ending on signal %d; changed documents keep recovery copies\n"),
                         signalNumber);
    // Done before the loop is told to end and before any open question is dismissed, so the copies
    // exist whatever happens afterwards.
    WriteRecoveryCopies();
    // An alert, sheet or panel up now would hold the run: each takes the
    // answer that changes nothing, and none is shown from now on.
    EndModalQuestions();
    quitLoop = true;
    QuitEventLoop(GetMainEventLoop());
}

void CApplication::ResumeHeldQuit() {
    if (!pendingQuit)
        return;
    // The event is moved into locals and the members are cleared first; otherwise Close would find
    // a quit still pending and refuse this one with errAEEventNotHandled.
    SmartPtr<TAEServerEvent> event = pendingQuit;
    const int option = pendingQuitSaveOption;
    pendingQuit = SmartPtr<TAEServerEvent>();
    pendingQuitSaveOption = kAESaveOptionAsk;
    SmartPtr<CApplication> held(this);
    // NSEC_PER_SEC / 100 is 10 milliseconds. The quit thus runs from the main queue, after
    // RestoreStateAtLaunch has returned, and not inside it.
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, NSEC_PER_SEC / 100), dispatch_get_main_queue(),
                   [held, event, option] {
                       try {
                           held->Close(option, event.Get());
                       } catch (const Exception& e) {
                           e.Log(true);
                       }
                       // Pairs with the Suspend in Close. It is reached after a normal return and
                       // after a caught Exception, so the sender gets its reply either way.
                       event->Finish();
                   });
}

// --- Quit -----------------------------------------------------------------------------------

bool CApplication::Close(int savingOption, TAEServerEvent* event) {
    // The decisions about holding back and saving state belong to a real quit event. Other callers
    // go straight to the checks below.
    if (event && event->GetEventID() == kAEQuitApplication) {
        if (pendingQuit)
            RaiseOSErr(CODE_LOCATION, errAEEventNotHandled);  // a quit is held back already
        if (restoring) {
            // Keeps the event and its saving option for ResumeHeldQuit. Returning true reports the
            // event as dealt with while its reply stays suspended.
            pendingQuit = SmartPtr<TAEServerEvent>(event);
            pendingQuitSaveOption = savingOption;
            event->Suspend();
            return true;
        }
        if (DecideStateAtQuit(event))
            return true;  // the sleep carried the quit out
    }
    // With an event, just a quit or 'Zzzz' counts. Without one, the call is accepted when it
    // happens inside a quit already under way, for which the flag is still set.
    const bool byEvent = event ? (event->GetEventID() == kAEQuitApplication || event->GetEventID() == 'Zzzz')
                               : quitByEvent;
    StFlag quitting(quitByEvent, byEvent);
    if (!quitByEvent)
        RaiseOSErr(CODE_LOCATION, errAENoSuchObject);  // the application closes only by quitting
    // A second quit can arrive while the first is waiting on a question about a changed document.
    // It draws the user's attention and is then cancelled, so the closing is not started twice.
    if (quitInProgress) {
        if (event)
            event->InteractWithUser(kLongestInteraction);
        RaiseOSErr(CODE_LOCATION, userCanceledErr);
    }
    StFlag inProgress(quitInProgress, true);
    return Quit(savingOption, event);
}

bool CApplication::DecideStateAtQuit(TAEServerEvent* event) {
    if (sleeping)
        return false;  // the quit of a sleep: its state is the sleep state, written already
    // Stays 0 when the event names no reason, which makes it an ordinary quit.
    OSType reason = 0;
    DescType type = 0;
    Size size = 0;
    AEGetParamPtr(&event->GetEvent(), 'why?', typeEnumerated, &type, &reason, sizeof reason, &size);
    const bool recoveryAvailable = CDocument::GetAutoSaveRecoveryDataFolderURL() != nullptr;
    CPrefManager* prefs = CPrefManager::Shared();
    const bool keepState = prefs && prefs->GetBoolean(CFSTR("RestoreApplicationStateAtStartup"));
    const bool keepUnsaved = prefs && prefs->GetBoolean(CFSTR("RestoreUnsavedDocumentsAtStartup"));
    const bool sessionEnds = reason == 'rest' || reason == 'shut' || reason == 'rlgo';
    // An ordinary quit with both preferences on goes to sleep; with just the state preference on
    // it falls through and saves the state alone. A restart, shutdown or logout sleeps whatever
    // the preferences say, provided that there is a folder for recovery copies.
    if (recoveryAvailable && (sessionEnds || (keepState && keepUnsaved))) {
        Sleep(event);
        return true;
    }
    OSStatus status = noErr;
    // Deleting matters as much as saving: an older state left behind would bring back windows from
    // an earlier session.
    if (sessionEnds || !recoveryAvailable || !keepState)
        status = DeleteSavedApplicationState();
    else
        status = SaveApplicationState();
    // A failure is logged and the quit goes on.
    if (status)
        DebugLogAppendFormat(kDebugLogAtOnce, CFSTR("The application state could not be saved (%d)\n"), int(status));
    return false;  // the shut-down items run once the quit can no longer be refused
}

void CApplication::Sleep(TAEServerEvent* event) {
    // Read further down the same call chain: it keeps DecideStateAtQuit from starting another
    // sleep and makes Quit leave the windows open.
    StFlag asleep(sleeping, true);
    // The starting value matches neither test below, so an event without a saving option neither
    // is refused nor saves files.
    OSType saving = 'null';
    DescType type = 0;
    Size size = 0;
    if (event)
        AEGetParamPtr(&event->GetEvent(), 'savo', typeEnumerated, &type, &saving, sizeof saving, &size);
    // A sleep puts no questions to the user, so a request to ask cannot be met.
    if (saving == 'ask ')
        RaiseOSErr(CODE_LOCATION, errAEEventNotHandled);
    if (MAEDocManager* manager = MAEDocManager::Get()) {
        if (saving == 'yes ')
            manager->ForEachDocument(
                [](CDocument* document) {
                    // Untitled documents are skipped, because saving them would need a file name
                    // from the user.
                    if (document->HasFile() && document->IsDirty())
                        document->Save(nullptr, nullptr);  // the first failure raises
                    return true;
                },
                kWildcard);
        bool failed = false;
        manager->ForEachDocument(
            [&failed](CDocument* document) {
                if (!failed && document->AutoSave() != noErr)
                    failed = true;
                return !failed;
            },
            kWildcard);
    }
    // Written to a file of its own, which RestoreStateAtLaunch looks for before the ordinary
    // state. It must succeed before the quit continues, so a failure raises here with the
    // application still running.
    RaiseOnError(SaveApplicationState(kSleepStateFile));
    OSStatus ignored = noErr;
    RunAttachmentScript(this, CFSTR("applicationWillSleep"), nullptr, &ignored, nullptr);
    // Comes back into Close with the same event. As sleeping is set, DecideStateAtQuit returns
    // false this time and the call reaches Quit.
    if (!Close(kAESaveOptionDontSave, event))
        RaiseOSErr(CODE_LOCATION, errAEEventNotHandled);
}

void CApplication::TimerFired(CTimer*, UInt32 message, void*) {
    // Nothing is written while nothing has changed, during a quit, or while windows are still
    // being restored.
    if (message != kSaveStateTimer || !stateDirty || quitByEvent || restoring)
        return;
    CPrefManager* prefs = CPrefManager::Shared();
    if (!prefs || !prefs->GetBoolean(CFSTR("AutoSaveAppState")))
        return;
    // The flag is cleared just after a successful save, so a failed one is tried again when the
    // timer next fires.
    if (OSStatus status = SaveApplicationState())
        DebugLogAppendFormat(kDebugLogAtOnce, CFSTR("The application state could not be saved (%d)\n"), int(status));
    else
        stateDirty = false;
}

// The order of a quit: the attachment script may refuse, every window
// closes (asking about changed documents), the shut-down items run, and the
// loop ends. A refusal leaves the application running.
bool CApplication::Quit(int savingOption, TAEServerEvent* event) {
    OSStatus scriptErr = noErr;
    // A false result has two meanings, told apart by scriptErr: an error is raised, while a plain
    // refusal returns true, since the request was dealt with and the application stays open.
    if (!sleeping && !RunAttachmentScript(this, CFSTR("applicationShouldQuit"), nullptr, &scriptErr, nullptr)) {
        if (scriptErr)
            RaiseOSErr(CODE_LOCATION, scriptErr);
        return true;
    }
    // A sleep leaves its windows open: closing a document would delete the
    // recovery copy the next launch brings it back from.
    if (sleeping)
        keepRecoveryCopiesAtEnd = true;
    else
        SavePropertyWindowsToReopen();
    // A single window that stays open cancels the quit. The loop has not been told to end by then,
    // so the application simply carries on.
    if (!sleeping && windowManager && !windowManager->CloseAllWindows(savingOption, event))
        RaiseOSErr(CODE_LOCATION, userCanceledErr);
    // Placed after the last step that can refuse, so these items are not run for a quit that is
    // then cancelled.
    RunShutdownItems();
    if (!sleeping)
        RunAttachmentScript(this, CFSTR("applicationDidQuit"), nullptr, &scriptErr, nullptr);
    quitLoop = true;
    QuitEventLoop(GetMainEventLoop());
    return true;
}

// --- Files ----------------------------------------------------------------------------------

OSType CApplication::GetDocumentClassForFile(CFURLRef url, OSType defaultClass, UInt32 flags) {
    // 0 is the answer for a missing URL and for a folder, even when the caller supplies a default
    // class. The default is used just for a file that does not look like text.
    if (!url)
        return 0;
    FSRef ref;
    FSCatalogInfo info{};
    if (CFURLGetFSRef(url, &ref) &&
        FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr) == noErr &&
        (info.nodeFlags & kFSNodeIsDirectoryMask))
        return 0;
    // The flags are bits: 2 skips the search among open documents, and 1 is passed on to the text
    // test. A value of 3 does both.
    if (!(flags & 2)) {
        AEValue* open = nullptr;
        if (FindOpenDocumentByURL(url, &open) && open) {
            // The class is read before the release, because the lookup returned a counted
            // reference and the object may be gone afterwards.
            OSType docClass = open->GetClass();
            TObjectRelease(open);
            return docClass;
        }
    }
    NSURL* file = static_cast<NSURL*>(const_cast<void*>(static_cast<const void*>(url)));
    if (FileLooksLikeText(file, nullptr, (flags & 1) != 0))
        return 'TxtD';
    return defaultClass;
}

void CApplication::OpenProjectDocument(AEFileRecord* file, TAEServerEvent* event) {
    if (!windowManager)
        RaiseOSErr(CODE_LOCATION, errAEEventNotHandled);
    // OpenDocument hands the window back with a reference that nobody here needs, so it is
    // released at once.
    CWindow* window = nullptr;
    windowManager->OpenDocument(kClassProjectDocument, file, nullptr, event, nullptr, &window, true);
    if (window)
        TObjectRelease(window);
}

// Returns true when the item has been dealt with and false to leave it to the caller. The tests
// run from special to general, so their order decides what a file that fits several of them
// becomes.
bool CApplication::OpenFile(AEFileRecord& file, TAEServerEvent* event, bool print) {
    const FSRef* ref = file.GetFSRef();
    if (!ref)
        RaiseOSErr(CODE_LOCATION, fnfErr);
    FSCatalogInfo info{};
    RaiseOnError(FSGetCatalogInfo(ref, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr));
    // Tested ahead of folders and text, so an installable item is installed and not opened. A
    // print request skips this.
    if (OSType installable = 0; !print && IsInstallableItem(ref, &installable))
        return InstallItem(ref, installable);
    // A project is a folder on disk, so it has to be recognised before the folder branch, which
    // would show its contents in a disk browser.
    if ((info.nodeFlags & kFSNodeIsDirectoryMask) && NSURLExtensions::isProjectFile(file.GetURL())) {
        OpenProjectDocument(&file, event);
        return true;
    }
    // Folders and archives open in a disk browser (an archive's own one when it is open already).
    if (info.nodeFlags & kFSNodeIsDirectoryMask) {
        if (print)
            RefuseToOpen(CFSTR("The folder could not be printed: %@."), CFSTR("only files are printed"));
        if (!OpenDiskBrowserForPath(_FSRefGetPath(ref)))
            RefuseToOpen(CFSTR("The folder could not be opened: %@."), CFSTR("its disk browser could not be made"));
        return true;
    }
    CPrefManager* prefs = CPrefManager::Shared();
    const std::string path = _FSRefGetPath(ref);
    // With the matching preference off, or when printing, an archive goes on to the checks below
    // like any other file.
    if (!print && prefs &&
        ((prefs->GetBoolean(CFSTR("OpenDiskBrowserForZipFiles")) && FSRefIsZipArchive(ref)) ||
         (prefs->GetBoolean(CFSTR("OpenDiskBrowserForTarballs")) && PathIsTarArchive(path.c_str())))) {
        if (!OpenDiskBrowserForPath(path))
            RefuseToOpen(CFSTR("The archive could not be opened: %@."), CFSTR("its disk browser could not be made"));
        return true;
    }
    // A pipe or a device would hold the reading up for ever, or never end.
    if (!IsRegularFile(ref))
        RefuseToOpen(CFSTR("The item could not be opened: %@."), CFSTR("it is not a file whose contents can be read"));
    // A type named by the event wins over what the contents suggest; the contents are examined
    // when the event names none.
    OSType docClass = DocumentClassNamedByEvent(event);
    if (docClass == 0 || docClass == 'null')
        docClass = GetDocumentClassForFile(reinterpret_cast<CFURLRef>(file.GetURL()), 0, 0);
    if (docClass != 0 && docClass != 'TxtD')
        return false;
    // The contents gave no class, so the file type recorded in the Finder information is
    // consulted. A type not listed here does not stop the opening: the file goes on to be opened
    // as text.
    if (docClass == 0) {
        const OSType fileType = reinterpret_cast<const FileInfo*>(info.finderInfo)->fileType;
        if (fileType == 'TxEN') {
            ModalQuestion question;
            question.title = "Quillet cannot edit Text Factory documents.";
            question.buttons = {"OK"};
            AskModalQuestion(question);
            // The user has just been told why, so the cancel code ends the open without reporting
            // a further error.
            RaiseOSErr(CODE_LOCATION, userCanceledErr);
        }
        if (fileType == 'XQTL' || fileType == 'XQXT')
            return InstallItem(ref, fileType);
        if (fileType == 'XQLM' || fileType == 'XQPK')
            return false;
    }
    if (print)
        return false;
    if (event && BooleanParam(event->GetEvent(), 'OSta', false)) {
        RaiseOnError(OpenStationeryFile(ref, event));
        return true;
    }
    UInt32 encoding = kDetectTextEncoding;
    if (event) {
        OSStatus err = noErr;
        // False together with noErr means that no encoding was asked for; false with an error
        // means a request that could not be met, and that raises. After the first case the value
        // is set back to detection.
        if (!GetRequestedReadEncoding(event->GetEvent(), &encoding, &err)) {
            RaiseOnError(err);
            encoding = kDetectTextEncoding;
        }
    }
    // In force until the method ends, an exception included. MakeTextDocument reads it while
    // OpenDocument below creates the document, so it must be set before that call.
    StValueChanger<UInt32> reading(openingReadEncoding, encoding);
    CWindow* window = nullptr;
    windowManager->OpenDocument('TxtD', &file, nullptr, event, nullptr, &window, true);
    if (window) {
        // The requested place can be shown just after the document has a window, which is why it
        // is read from the event again here.
        if (event)
            RequestedPlace::FromEvent(event->GetEvent()).ShowIn(window);
        TObjectRelease(window);
    }
    return true;
}
