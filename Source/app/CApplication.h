#pragma once
// CApplication: the one application object. It is the root of the scripting
// object model and the receiver of every Apple event (one handler for every
// class and ID, one catch-all object accessor), owns the window manager (which
// is also the document registry), knows the names of the window and document
// kinds, gives untitled documents their names, opens the files and URLs that
// reach it, finishes launching on its first Apple event and quits on
// 'aevt'/'quit'.
//
// Life: CreateApplication constructs it and takes the first reference, which
// runs the start-up (Initialize); Run serves events until a quit sets the
// quit-loop flag; the last release tears it down.
//
// SIGINT, SIGTERM and SIGHUP end the run too (Platform/Posix/TerminationSignals.h
// brings them to the main loop, and to the nested loop of an alert, sheet or
// panel): every changed document first writes its recovery copy, the modal
// questions up then end with the answer that changes nothing (and later ones
// are not shown), then the loop quits without closing anything, so the next
// launch reopens the changes.
//
// Broadcasts (object: the application; also posted as Cocoa notifications):
// "ApplicationDidFinishLaunching" when Run starts, "ApplicationWillTerminate"
// when it ends, "ApplicationDidActivate" / "ApplicationDidDeactivate" on
// activation changes.

#include "controls/XQDisplayListener.h"
#include "CoreFoundation/CFDictionary.h"
#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/Pasteboard.h"
#include "foundation/CBroadcaster.h"
#include "foundation/CListener.h"
#include "foundation/CTimer.h"
#include "foundation/ObjectRef.h"
#include "foundation/SmartPtr.h"
#include "scripting/AEDispatcher.h"
#include "scripting/MAEApplication.h"
#include "app/XQEmacsStatePanelController.h"
#include "windows/CEmacsKeys.h"

#include <memory>
#include <string>
#include <vector>

class AEAccessor;
class CAEText;
class CClipboardManager;
class CFindManager;
class CWindowManager;

class CApplication : public MAEApplication,
                     public AEDispatcher,
                     public CBroadcaster,
                     public CListener,
                     public CTimerTarget,
                     public CGDisplayConfigurationListener {
public:
    CApplication();

    // --- Display changes, told to the windows (with the arrangement's
    // description as the parameter) so that they keep their frames.
    void DisplayWillReconfigure(UInt32 displayCount, const CGDirectDisplayID* displays,
                                NSString* displayListString) override;
    void DisplayDidReconfigure(bool desktopShapeChanged, UInt32 displayCount, const CGDirectDisplayID* displays,
                               NSString* displayListString) override;
    // The application object, or null before it is made and after it is gone.
    static CApplication* Get();

    // The bundle identifier served on the Apple-event socket; null (the
    // default) serves the main bundle's. Set before CreateApplication, for a
    // second instance beside the user's own (tests).
    static void SetEventServerIdentifier(CFStringRef identifier);

    // --- TObject.
    // The start-up; raises the status of the step that fails.
    void Initialize() override;
    // The tear-down of the last release.
    void Finalize() override;

    // --- The run.
    // Serves events until the quit-loop flag is set, then closes what is left.
    void Run();
    // Closes every window without letting anything escape (close mode 2, then 1).
    void CloseAllWindows();
    bool IsQuitLoopSet() const { return quitLoop; }
    // The signal that ended the run, 0 while none has.
    int GetTerminatingSignal() const { return terminatingSignal; }
    // Writes the recovery copy of every changed document now (and removes
    // those of clean ones); failures are logged and the others still written.
    void WriteRecoveryCopies();

    // --- Kinds of windows and documents.
    // Files the pair in both directions; nothing when an object cannot be made.
    void RegisterWindowClass(CFStringRef name, OSType code);
    // Not owned; null for a kind never registered.
    CFStringRef LookUpWindowClassName(OSType windowClass) const;
    // 0 for a name never registered.
    OSType LookUpWindowClassCode(CFStringRef name) const;
    // The base of the position preference keys of a palette or utility
    // window kind; not owned; null for other kinds.
    CFStringRef GetWindowPrefKeyBase(OSType windowKind) const;
    // Not owned; null for a kind without a name.
    static CFStringRef GetDocumentClassName(OSType docClass);
    static bool IsEditableDocumentClass(OSType docClass);
    static OSType GetDefaultDocumentClass() { return 'TxtD'; }
    // The next untitled name for a document of the class (+1), or null.
    CFStringRef CopyUntitledDocumentName(OSType docClass);

    // --- The user.
    // Brings the application forward to ask the user something; 0 at once
    // when it is already in front.
    OSErr InteractWithUser(SInt32 timeout, bool askActiveNow);
    // The reaction to the application becoming active or inactive.
    void ActivationChanged(double eventTime, bool activated);
    bool IsInBackground() const { return inBackground; }

    // --- State flags.
    // True while a quit or the closing of all windows runs.
    bool IsQuitting() const override { return quitByEvent; }
    // Set whenever documents or windows open or close; the saved state is
    // written later and the flag cleared.
    bool IsStateDirty() const { return stateDirty; }
    void SetStateDirty(bool dirty) { stateDirty = dirty; }

    // --- Launching.
    // The first call (the first Apple event) finishes launching and queues the
    // restoration; true only then.
    bool CompleteLaunchOnFirstEvent(TAEServerEvent& event);
    // Runs once: the launch-completed flag is set at the end.
    void FinishLaunching();
    // The command that a launch without files (once its state is restored)
    // and a reopen carry out: 'new '
    // while "StartupAndResumeAction" is 0 and no text document is open, else 0.
    UInt32 GetStartupAndResumeCommand();
    // 'aevt'/'rapp': nothing while a document window is in front, else the
    // start-up and resume command; its error is shown.
    void HandleReopen();
    // A new untitled text document in a window of its own placement, shown;
    // the event (may be null) is answered with it. Raises what stops it.
    void NewUntitledDocument(TAEServerEvent* event);
    // The specifiers among the event's 'prdt' values replaced by the data of
    // the objects they name (errAENoSuchObject for one that names none).
    void ResolveRequestedProperties(TAEServerEvent& event);
    bool IsLaunchCompleted() const { return launchCompleted; }
    bool IsRestoring() const { return restoring; }

    // --- Files.
    // The document class for a file: an open document's class, 'TxtD' for
    // text, the default otherwise; 0 for folders. Flag 1 tests the contents,
    // flag 2 does not look for an open document.
    OSType GetDocumentClassForFile(CFURLRef url, OSType defaultClass, UInt32 flags);

    // The encoding the open request being served names for its text files
    // ('RdAs' / 'RdEV', EncodingHints.h); 127 (detect) otherwise.
    UInt32 GetOpeningReadEncoding() const { return openingReadEncoding; }

    // --- MAEApplication.
    bool OpenFile(AEFileRecord& file, TAEServerEvent* event, bool print) override;
    // The project at the file (null: the event's 'kfil'; a place where
    // nothing is yet gets a new package), shown in its window. Raises what stops it.
    void OpenProjectDocument(AEFileRecord* file, TAEServerEvent* event);
    bool HandlesURLScheme(CFStringRef scheme) override;
    OSStatus OpenURL(TAEServerEvent* event, CFStringRef scheme, CFURLRef url, UInt32 flags) override;
    // 'GURL' events: each URL of the direct object (a text or a list of
    // texts) opened by OpenURL; a scheme not handled, or a URL refused,
    // raises with a message that says why (CApplicationURLs.cpp).
    int HandleGetURLEvent(TAEServerEvent& event);
    // The services "openFile", "openSelection" and "appendToScratchpad" on
    // the pasteboard (CApplicationServices.cpp); the status of the one that
    // failed (also logged), 0 for another name.
    OSStatus PerformService(PasteboardRef pasteboard, CFStringRef service);
    // 'Q*lt'/'Srvc': PerformService with the direct object's service name on
    // the pasteboard named by 'Pbrd' (the clipboard without it).
    int HandleServiceEvent(TAEServerEvent& event);
    // A new untitled text document (made by 'core'/'crel', so that it is
    // shown as new documents are) holding the text, unchanged; its specifier
    // into *outDocument when given. The status of the request.
    OSStatus NewUntitledDocumentWithText(CFStringRef text, AEDesc* outDocument);
    int HandleEvent(TAEServerEvent& event, AEResolveState& target, AEFlags flags, AEResolveState* location) override;
    int HandleOpenEvent(TAEServerEvent& event, AEResolveState& target, bool print) override;
    // The quit.
    bool Close(int savingOption, TAEServerEvent* event) override;

    // --- Scripting (CApplicationScripting.cpp).
    // The focus window: the user-focus window, or while the application is
    // inactive the frontmost document window; null for none.
    CWindow* GetFocusWindow();
    // The focus window's selection, or empty.
    SmartPtr<AEValue> GetSelection() override;
    // The current clipboard.
    SmartPtr<AEValue> GetClipboard() override;
    // 'ACli' the current clipboard; 'pusl' and 'sele' the focus window's
    // selection, or the current clipboard without a focus window.
    int ResolvePropertyKey(DescType prop, AEResolveState& state, AEFlags flags) override;
    // 'Bld#' (the build number, 'magn') and 'vers' (the marketing version,
    // 'utxt'), read only; the rest as the base answers.
    AEValueKind GetPropertyInfo(DescType prop, DescType desired, DescType* outType, int* outSize, AEFlags flags,
                                void* context) override;
    DescType GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags, void* context,
                             AETypeList* requested) override;
    bool SetProperty(DescType prop, const AEDesc& value, AEFlags flags, void* context) override;
    // 'CSSt' written: its 'SPst' (search) and 'SPrt' (replacement), each text
    // or a specifier of an object whose data is the text (errAENoSuchObject
    // when it names none), go to the find manager; a missing item keeps its string.
    void SetSearcherStrings(const AEDesc& value);
    // The window properties ('FNDW', the palettes and utility windows).
    static bool IsWindowProperty(DescType prop);
    // A window property resolved: the find window (made on first use); '!Qlt'
    // raises userCanceledErr; 'Xlst' is not handled; others as the base resolves them.
    int ResolveWindowProperty(DescType prop, AEResolveState& state, AEFlags flags);
    // --- AEDispatcher. A direct object that is a list of specifiers of text
    // ranges of one document is one selection over those ranges (13203 when
    // there are several and the document's view wraps its lines); any other
    // direct object as the base finds it (a list: each item on its own).
    DescType FindTarget(TAEServerEvent& event, AEResolveState& target, AEFlags flags) override;
    // Deleting a text or a selection aimed at the application: the text
    // deletes itself; anything else as the base deletes it.
    int Delete(AEResolveState& target, AEFlags flags, TAEServerEvent* event, AEResolveState* location) override;
    // A save whose direct object is a file reference saves the open document
    // of that file (errAEEventNotHandled when none has it).
    int HandleSaveEvent(TAEServerEvent& event, AEResolveState& target) override;
    // Making a new object: a results window; a text document (or its window,
    // for a window class), in the shared editing window when the request
    // asks for one; disk browser, server browser and reference windows are
    // refused (-10010 with a message). Other classes as the base makes them.
    int InsertAtLocation(AEResolveState& target, AEResolveState& location, AEFlags flags,
                         TAEServerEvent* event) override;
    // Clipboards by index (1-6, else -1728) and every clipboard.
    int ResolveIndexKey(long index, AEResolveState& state, AEFlags flags, AEResolveState* location,
                        TAEServerEvent* event) override;
    int ResolveAllElements(AEResolveState& state, AEFlags flags, AEResolveState* location,
                           TAEServerEvent* event) override;
    // The edit commands ('misc' cut, copy, paste, paste column, undo, redo;
    // 'Q*lt' copy and append, clear undo) aimed at the application go to the
    // focus window's text; kAEValueStatusNotHandled for other events.
    int HandleEditCommandEvent(TAEServerEvent& event, AEResolveState& target, AEFlags flags,
                               AEResolveState* location);

    // --- Application commands (CApplicationCommands.cpp).
    // The commands served here: 'Q*lt'/'Repl' with 'RplS', 'Sudo', 'shwR',
    // 'CmdT' and the text commands; 'aevt'/'pref'; 'GURL' and 'Arch' (any:
    // HandleGetURLEvent); 'KAHL' and 'appr' (any); '¶erl' (declined:
    // kAEValueStatusNotHandled); -1 for any other event. Errors raise.
    int HandleOwnCommandEvent(TAEServerEvent& event);
    // The replacement within the string 'RplS' (13403 with 'FnIn' as well):
    // '----' the search (a grep pattern when 'Opts' says 'SMod' 'Grep'),
    // 'Repl' the replacement, both unescaped in literal mode; the reply's
    // '----' is the result, or the subject unchanged when nothing matched.
    void ReplaceInString(const AppleEvent& request, AppleEvent& reply);
    // Asks for a password with the prompt '----'; the reply's '----' is what
    // was entered (nothing when cancelled).
    void PromptForPassword(TAEServerEvent& event);
    // 'shwR': the text '----' parsed into a results window with the pattern
    // 'Npat' (a name of the results patterns, else the pattern itself;
    // "default" without one), relative files against 'CWD ' (the home
    // folder without one), NUL-separated with '0Del', entries without a kind
    // errors with 'dErr', else warnings with 'dWrn'. The parse's error raises.
    void ShowResultsFromText(TAEServerEvent& event);
    // The events of the suite's text commands.
    static bool IsTextCommand(AEEventID id);
    // A text command on the text given, else on the text the direct object
    // names (a text, a selection, a document) or on a string given as the
    // direct object: the reply's '----' is the new text (the text as it was
    // when nothing changed), which replaces a target's text as one undoable
    // step ('EduQ' and 'DumQ' only with 'RSel'). The commands a script
    // cannot run in this version fail with errAEEventFailed and a
    // message; kAEValueStatusNotHandled for other events.
    int HandleTextCommandEvent(CAEText* given, TAEServerEvent& event);

    // --- Script files (CApplicationScriptFiles.cpp), for the Scripts menu and
    // palette and for text commands. The file (links followed; fnfErr when
    // that fails) runs as a program by its path, never through a shell, in
    // its own folder, with the menus in their modal state meanwhile; with a
    // handler, the handler's name and the parameters follow the path, and
    // what the program writes on standard output becomes the reply's '----'.
    // A script that fails (its standard error, or how it ended), a file that
    // is not executable and a compiled AppleScript are told in an alert, and
    // the status is then 0; otherwise the script's status. The clipboard is
    // checked against the system's again afterwards.
    OSStatus RunScriptFile(const std::string& file, const char* handler, const std::vector<std::string>& parameters,
                           AppleEvent* reply);
    OSStatus RunScriptFileDefault(const std::string& file);
    // The same with more arguments after the path and variables added to
    // this process's environment (what a script's argument panel gave).
    OSStatus RunScriptFileWithArguments(const std::string& file, const std::vector<std::string>& arguments,
                                        const std::vector<std::pair<std::string, std::string>>& environment);

    // --- Keys (CApplicationKeys.cpp). With "EmulateEmacsKeyBindings" on,
    // raw keys without Command or Option go to the Emacs key interpreter:
    // prefix keys (Control-X, Escape), a numeric argument (Control-U and
    // digits) and the bound commands, carried out through the menu manager
    // (an unbound key at the top level types normally). Every change of the
    // state is broadcast as "ApplicationDidChangeEmacsState" (transient
    // data: the EmacsState).
    using EmacsState = EmacsKeyState;  // XQEmacsStatePanelController.h
    const EmacsState& GetEmacsState() const { return emacsState; }
    CEmacsKeys& GetEmacsKeys() { return emacsKeys; }
    void ResetEmacsState();
    // The raw key-down handler's decision: 0 when the Emacs interpreter took
    // the key, otherwise eventNotHandledErr.
    OSStatus HandleRawKey(EventRef event);
    bool HandleEmacsKey(EventRef event, UInt32 keyCode);
    // At each activation: the text engine's smoothing thresholds follow the
    // preferences "FixedWidthFontSmoothingThreshold" and
    // "FontSmoothingThreshold" (read again from disk); a change is broadcast
    // as "PEAntiAliasingChanged".
    void CheckFontSmoothingThresholds();
    // The key modifiers held now (hardware), or those of the event being handled.
    static UInt32 GetKeyModifiers(bool hardware);

    // --- CListener.
    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;

    // --- Saved state. 'SvSt' fires every 60 seconds: while "AutoSaveAppState"
    // is on and the state is marked changed (not while quitting), the state is
    // saved and the mark cleared.
    void TimerFired(CTimer* timer, UInt32 message, void* data) override;
    // The sleep ('Q*lt'/'Zzzz', and a quit that keeps everything): 'savo'
    // 'yes ' saves the changed documents that have files ('ask ' fails with
    // errAEEventNotHandled), every document writes its recovery copy, the
    // state is written as the sleep state, and the application quits without
    // saving, leaving the windows as they are (closing them would delete the
    // recovery copies); the next launch brings it all back. Raises what stops it.
    void Sleep(TAEServerEvent* event);
    // The items of the support folder's "Shutdown Items" folder, at once, in
    // name order; once per run (CStartupItem.h).
    void RunShutdownItems();
    // Shift held when the application was made: no state is restored.
    bool IsBypassingRestoration() const { return bypassRestoration; }
    // The items of the support folder's "Startup Items" folder, queued on the
    // main event loop in name order; once per run (CStartupItem.h).
    void RunStartupItems();
    // "PropertyWindowsToReopen": the position keys of the open, visible
    // windows that have one, front first (nothing without a preference store).
    void SavePropertyWindowsToReopen();
    // Opens the windows "PropertyWindowsToReopen" names, back first, as the
    // application's properties; a window that cannot be made (-1728, -1712,
    // -1708) is passed over, another error ends the walk and is answered.
    OSStatus ReopenPropertyWindows();

protected:
    ~CApplication() override;

private:
    // The saved search sets made at start-up, released with the run.
    void ReleaseSavedSources();
    void InstallScriptingHooks();
    void RegisterKinds();
    void StartEventServer();
    void RestoreStateAtLaunch();
    void ReopenRecoveryFiles();
    void ResumeHeldQuit();
    void RunStartupCommand();
    // What FinishLaunching does when Shift or Option was held, or Shift,
    // Control and Command together.
    void PostLaunchModifierNotice();
    void AskToDiscardRecoveryFiles();
    // More files than "LotsOfFilesThreshold" (0: no limit) in one open
    // request ask first; raises userCanceledErr unless the user goes on.
    void ConfirmOpeningManyFiles(TAEServerEvent& event);
    // The class a 'core'/'crel' with no place given makes; 0 for any other request.
    static DescType ClassMadeWithoutPlace(TAEServerEvent& event, const AEResolveState& target);
    // A new text document for the request, made in the shared window it asks
    // for or in a window of its own: the window for a window class, else the
    // document; empty when the shared window declines. Raises what stops it.
    SmartPtr<AEValue> MakeScriptedTextDocument(DescType cls, TAEServerEvent* event, AEResolveState& target,
                                               AEResolveState& location, AEFlags flags);
    // The class of a 'core'/'crel' of a text document or text window with no
    // place given; 0 for any other request.
    static DescType NewTextObjectRequested(TAEServerEvent& event, const AEResolveState& target);
    // A "file" or "editor" URL opened with 'aevt'/'odoc' (the event's line,
    // column and 'Wait' passed on); fnfErr for a missing file.
    OSStatus OpenFileURL(TAEServerEvent* event, CFStringRef scheme, CFURLRef url);
    void TerminateOnSignal(int signalNumber);
    void CheckDocumentsOnDisk();
    bool Quit(int savingOption, TAEServerEvent* event);
    // What a quit event keeps (restart, shut-down and log-out reasons, and
    // the preferences "RestoreApplicationStateAtStartup" and
    // "RestoreUnsavedDocumentsAtStartup"): true when a sleep carried it out.
    bool DecideStateAtQuit(TAEServerEvent* event);
    static OSStatus ApplicationEventHandler(EventHandlerCallRef, EventRef event, void* application);

    std::unique_ptr<CWindowManager> windowManager;
    std::unique_ptr<CClipboardManager> clipboards;  // the six clipboards beside the system one
    bool ownsSavedSources = false;  // the saved search sets were made here, and go with the application
    std::unique_ptr<CFindManager> findManager;      // the find settings, history and find pasteboard
    std::unique_ptr<AEAccessor> accessor;
    EventHandlerRef applicationEventHandler = nullptr;
    EventHandlerRef keyEquivalentHandler = nullptr;  // the menu bar's keys
    NSObject* encodingsObserver = nullptr;
    ObjectRef<CFMutableDictionaryRef> untitledCounters;  // document kind -> names given
    SmartPtr<TAEServerEvent> pendingQuit;
    SmartPtr<TAEServerEvent> countedOpenEvent;  // the open request whose files were counted
    int pendingQuitSaveOption = 2;
    double lastActivationTime = 0;
    bool quitByEvent = false;
    bool quitInProgress = false;
    bool sleeping = false;
    UInt32 openingReadEncoding = 127;
    bool shutdownItemsRun = false;
    bool startupItemsRun = false;
    bool keepRecoveryCopiesAtEnd = false;  // a sleep ended the run
    bool restoring = false;
    bool inBackground = false;
    bool stateDirty = false;
    bool firstEventDone = false;
    bool launchedByOpenApplication = false;
    bool bypassRestoration = false;
    bool noStartupItems = false;   // Option held when the application was made
    bool discardRecovery = false;  // Shift, Control and Command held then (and confirmed)
    std::unique_ptr<CTimer> stateTimer;
    void BroadcastEmacsState();
    OSStatus RunEmacsCommand(UInt16 index, bool* stop);
    EmacsState emacsState;
    CEmacsKeys emacsKeys;
    bool launchCompleted = false;
    bool quitLoop = false;
    bool serving = false;
    int terminatingSignal = 0;
};

// Whether the main event queue holds a raw key-down or key-repeat event
// other than the one given (which may be null).
bool IsKeyDownPending(EventRef ignore);

// Moves every auto-save recovery file, then the recovery "Data" folder, to
// the Trash (deleting what cannot be moved).
void DiscardAutoSaveRecoveryFiles();

// Makes the application and runs its start-up; out holds it. What the
// start-up raises passes on to the caller.
void CreateApplication(SmartPtr<CApplication>& out);
