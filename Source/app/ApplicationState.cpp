/*
 * Turns the open windows and documents into a property list, writes it to the support folder, and
 * later reads it back and reopens what it names. Saving collects windows front to back;
 * DocumentEntry and WindowEntry describe them in two tables joined by document identifier.
 * Restoring checks type and version, settles the question of remote documents before opening
 * anything, then walks the windows from the last to the first. A Restore object carries the shared
 * state of that walk: what was already tried and what search-results windows still wait for.
 * Helpers raise exceptions for malformed or failing input, and the two functions that build and
 * restore a state turn them into status codes.
 */
#include "app/ApplicationState.h"

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFPropertyList.h"
#include "CoreFoundation/CFRunLoop.h"
#include "CoreServices/FileErrors.h"
#include "CoreFoundation/NSLog.h"
#include "HIToolbox/Dialogs.h"
#include "app/CApplication.h"
#include "app/SupportFolders.h"
#include "documents/CDocument.h"
#include "documents/FileReferenceRecords.h"
#include "documents/MAEDocManager.h"
#include "foundation/AppIdentity.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/CFUtilities.h"
#include "foundation/CPrefManager.h"
#include "foundation/Exception.h"
#include "foundation/NSString-XQDisplayGeometryUtils.h"
#include "foundation/ObjectRef.h"
#include "remote/CRemoteTextDocument.h"
#include "scripting/AEFileRecord.h"
#include "scripting/AEUtilities.h"
#include "scripting/CAEObjectSpecifier.h"
#include "windows/CWindow.h"
#include "windows/MAEWindowManager.h"
#include "windows/ModalSessionHooks.h"
#include "windows/StartupProgressWindowController.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// RestoreApplicationState accepts versions below 3, so this can't be raised to 3 without changing
// that test too: the program would refuse the files it had just written.
constexpr SInt32 kFormatVersion = 2;
constexpr DescType kAnyClass = '****';
constexpr OSType kProjectDocumentClass = 'GrpD';
const char* LogicalName(ApplicationStateFile file) {
    return file == kSleepStateFile ? "Sleep State" : "Saved Application State";
}
const char kExtension[] = "appstate";

#define kTypeKey CFSTR("com.orvane.DocumentType")
#define kVersionKey CFSTR("com.orvane.DocumentFormatVersion")
// Stands in the "Location" field where a file record or URL would be. IsRemoteLocation has to
// exclude this exact text, because it takes every other string for a URL.
#define kUnsavedLocation CFSTR("-unsaved-")

// The type callbacks make the dictionary retain its keys and values, which is why callers can
// store a temporary such as Adopt(...).Get() and let it go at the end of the statement.
ObjectRef<CFMutableDictionaryRef> NewDictionary() {
    return Adopt(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
}

// This machine's identifier (read once): the system's machine id; empty without one.
const std::string& MachineID() {
    // The result is cached for the whole run, an empty one included. The second path is tried when
    // the first can't be read or starts with an empty line.
    static const std::string id = [] {
        for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
            std::ifstream in(path);
            std::string line;
            if (std::getline(in, line) && !line.empty())
                return line;
        }
        return std::string();
    }();
    return id;
}

// The folder of the state files, and the two names a state may have.
OSStatus StatePaths(ApplicationStateFile file, std::string* machineSpecific, std::string* plain) {
    // Without an identifier there is no machine-specific name, so saving, deleting and restoring
    // all stop here with an error and touch no file.
    if (MachineID().empty())
        return coreFoundationUnknownErr;
    // With the identifier "abc" and kSavedStateFile the names are "Saved Application
    // State-abc.appstate" and "Saved Application State.appstate", both in the same folder. The
    // outputs are set only on success.
    std::string folder;
    OSStatus status = WithSupportFolder(dirNFErr, [&](const FSRef* ref) {
        folder = _FSRefGetPath(ref);
        return OSStatus(noErr);
    });
    if (status)
        return status;
    *machineSpecific = folder + "/" + LogicalName(file) + "-" + MachineID() + "." + kExtension;
    *plain = folder + "/" + LogicalName(file) + "." + kExtension;
    return noErr;
}

// BuildApplicationState and WindowEntry both filter with this, so that a window doesn't list a
// project for which "OpenDocuments" has no entry.
bool IsUntitledProject(CDocument* document) {
    return document->GetClass() == kProjectDocumentClass && !document->HasFile();
}

// A remote document is kept as its server's URL (without password), not as its temporary copy (+1).
CFStringRef CopyRemoteURLString(const CRemoteTextDocument& document) {
    return CFStringCreateWithUTF8(RemoteLocationDisplayURL(document.GetLocation()));
}

// The entry of a document, or null when it is not kept (no record).
ObjectRef<CFMutableDictionaryRef> DocumentEntry(CDocument* document, OSStatus* err) {
    // The two ways of returning null differ for the caller. An unregistered class sets *err, and
    // BuildApplicationState gives up the whole state; a location that can't be made leaves *err
    // alone, and just this document is left out.
    CFStringRef className = CApplication::GetDocumentClassName(document->GetClass());
    if (!className) {
        *err = 13205;
        return {};
    }
    ObjectRef<CFPropertyListRef> location;
    // The remote test comes before HasFile so that a remote document is recorded by its URL even
    // when it has a local file as well.
    if (auto* remote = dynamic_cast<CRemoteTextDocument*>(document)) {
        location = Adopt(static_cast<CFPropertyListRef>(CopyRemoteURLString(*remote)));
        if (!location)
            return {};
    } else if (document->HasFile()) {
        // The record's own error stays in this local and isn't passed on, so one file without a
        // record doesn't keep the other documents from being saved.
        OSStatus recordErr = noErr;
        location = Adopt(document->CopyFileReferenceRecord(&recordErr));
        if (!location)
            return {};
    } else {
        location = kUnsavedLocation;
    }
    auto entry = NewDictionary();
    CFDictionarySetValue(entry, kTypeKey, className);
    CFDictionarySetValue(entry, CFSTR("Location"), location.Get());
    return entry;
}

// Raises an exception when the window class has no registered name or the position can't be
// written as a string; BuildApplicationState catches it and returns no state at all.
ObjectRef<CFMutableDictionaryRef> WindowEntry(CWindow* window) {
    CApplication* application = CApplication::Get();
    CFStringRef typeName = application ? application->LookUpWindowClassName(window->GetClass()) : nullptr;
    if (!typeName)
        RaiseOSErr(CODE_LOCATION, 13207);
    auto name = Adopt(window->CopyDisplayName());
    const Rect bounds = window->GetBounds();
    // The position string holds 16-bit coordinates in the order top, left, bottom, right.
    // RestoreWindow reads them back in the same order.
    const QDRect rect{SInt16(bounds.top), SInt16(bounds.left), SInt16(bounds.bottom), SInt16(bounds.right)};
    auto position = Adopt(CFStringCreateWithRect(nullptr, rect));
    if (!position)
        RaiseOSErr(CODE_LOCATION, coreFoundationUnknownErr);
    auto entry = NewDictionary();
    CFDictionarySetValue(entry, CFSTR("WindowName"), name ? name.Get() : CFSTR(""));
    CFDictionarySetValue(entry, CFSTR("WindowType"), typeName);
    CFDictionarySetValue(entry, CFSTR("SavedPosition"), position.Get());
    CFDictionarySetValue(entry, CFSTR("IsFullScreen"), window->IsFullScreen() ? kCFBooleanTrue : kCFBooleanFalse);
    auto documents = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    // Documents are numbered from 1, and the array keeps that order. RestoreWindow relies on it to
    // bring the first one back to the front.
    const long count = window->CountDocumentsOfClass(kAnyClass);
    for (long n = 1; n <= count; ++n)
        if (auto* document = dynamic_cast<CDocument*>(window->GetDocument(kAnyClass, n).Get()))
            if (!IsUntitledProject(document) && document->GetIdentifier())
                CFArrayAppendValue(documents, document->GetIdentifier());
    // The key is left out rather than stored as an empty array. RestoreWindow takes a missing
    // "Documents" as nothing to reopen and goes on with the next window.
    if (CFArrayGetCount(documents) > 0)
        CFDictionarySetValue(entry, CFSTR("Documents"), documents.Get());
    return entry;
}

std::vector<SmartPtr<CWindow>> DocumentWindowsFrontToBack() {
    std::vector<SmartPtr<CWindow>> windows;
    MAEWindowManager* manager = MAEWindowManager::Get();
    if (!manager)
        return windows;
    const long count = manager->CountWindows('cwin');
    // Window numbers start at 1 too. Windows with a position key other than 0 are passed over, so
    // neither they nor documents found only in them reach the state.
    for (long index = 1; index <= count; ++index)
        if (SmartPtr<CWindow> window = manager->GetNthWindow(index, 'cwin'); window && window->GetPositionKey() == 0)
            windows.push_back(window);
    return windows;
}

// Opens the file of a document entry (kept document class) into the window
// (null: a new one); the window it went into, or null when it was skipped.
SmartPtr<CWindow> ReopenFile(CFDictionaryRef location, CWindow* into) {
    FSRef file;
    // A file that can't be found any more isn't an error for the restore: the null result makes
    // Reopen keep the window it already had.
    if (ResolveFileReferenceRecord(location, 0, &file) != noErr)
        return {};  // gone: skipped
    MAEDocManager* manager = MAEDocManager::Get();
    if (!manager)
        return {};
    OSType docClass = CApplication::GetDefaultDocumentClass();
    AEFileRecord record;
    record.SetFSRef(&file);
    CWindow* window = nullptr;
    // Without a window to go into, kNeverReuseWindow is passed in its place, so the document
    // doesn't land in a window that is already open.
    manager->OpenDocument(docClass, &record, into ? into : kNeverReuseWindow, nullptr, nullptr, &window, true);
    // The reference that OpenDocument handed out is given back after placed has been made from it;
    // placed then carries the window to the caller.
    SmartPtr<CWindow> placed(window);
    if (window)
        TObjectRelease(window);
    return placed;
}

// Asks the program itself to open the remote document's URL, into the window
// or a new one; not added to the recent items. A failed send is logged.
void ReopenRemote(CFStringRef url, CWindow* into) {
    const std::string text = CFStringGetUTF8(url);
    CAETempDesc urlDesc;
    // A failure here raises, unlike a failed send below, which is logged. Reopen catches the
    // exception, so the restore goes on in both cases.
    if (OSErr err = AECreateDesc(typeUTF8Text, text.data(), Size(text.size()), urlDesc.Ptr()))
        RaiseOSErr(CODE_LOCATION, err);
    constexpr AESendMode kWaitDontRecord = 0x1003;
    CAEObjectSpecifier window;
    OSErr err = noErr;
    // When there is no window, or it can't be described by a specifier, the event asks for a new
    // window instead, so the document is still requested.
    if (into && into->MakeSpecifier(window, 0, nullptr, nullptr))
        err = AESendToSelf('GURL', 'GURL', kWaitDontRecord, nullptr, "'----':@, OpnI:@, Rcnt:'fals'()",
                           urlDesc.Ptr(), window.Ptr());
    else
        err = AESendToSelf('GURL', 'GURL', kWaitDontRecord, nullptr, "'----':@, OpnI:enum('NewW'), Rcnt:'fals'()",
                           urlDesc.Ptr());
    if (err)
        NSLog(NSSTR("The remote document %s could not be reopened (error %d)."), text.c_str(), int(err));
}

// The type of "Location" tells the kinds apart: a dictionary is a file record, a string is a URL
// unless it is the unsaved marker. A missing location counts as not remote.
bool IsRemoteLocation(CFTypeRef location) {
    return location && CFGetTypeID(location) == CFStringGetTypeID() &&
           !CFEqual(location, kUnsavedLocation);
}

// Reopens one document entry: a file into the window (the window it went
// into, or null when skipped); a remote URL when remote documents are
// reopened (the window stays the caller's). Untitled documents come back
// from their recovery copies, which the launch reopens itself.
SmartPtr<CWindow> ReopenDocument(CFDictionaryRef entry, CWindow* into, bool reopenRemote) {
    CFTypeRef location = CFDictionaryGetValue(entry, CFSTR("Location"));
    if (location && CFGetTypeID(location) == CFDictionaryGetTypeID())
        return ReopenFile(static_cast<CFDictionaryRef>(location), into);
    if (reopenRemote && IsRemoteLocation(location))
        ReopenRemote(static_cast<CFStringRef>(location), into);
    // Reached by remote, untitled and unusable entries alike. Null means that no window is known,
    // not that something failed.
    return {};
}

// The start-up progress window of a restore: shown before the first window
// (and drawn), told the name of the item reopened last before each window
// and document, closed at the end.
class RestoreProgress {
public:
    RestoreProgress() : fWindow(Adopt(StartupProgressWindowController::createWithWindowNibName(NSSTR("StartupProgressWindow")))) {
        if (!fWindow)
            return;
        fWindow->showWindow();
        // Runs the event loop for up to 0.05 seconds so that the window can draw itself before the
        // reopening keeps the main thread busy.
        CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, false);
    }
    ~RestoreProgress() {
        if (fWindow)
            fWindow->close();
    }
    // A copy would close the window a second time from its destructor, so copying is ruled out.
    RestoreProgress(const RestoreProgress&) = delete;
    RestoreProgress& operator=(const RestoreProgress&) = delete;
    // Before the first document has been reopened there is no name yet, and an empty one is
    // passed.
    void Tickle() {
        if (fWindow)
            fWindow->tickle(fLastReopened ? fLastReopened.Get() : CFSTR(""));
    }
    // Takes the name from the window's current document. With no window or no current document the
    // earlier name stays.
    void Reopened(CWindow* window) {
        if (CDocument* document = window ? window->GetCurrentDocument() : nullptr)
            fLastReopened = Adopt(document->CopyDisplayName());
    }

private:
    ObjectRef<StartupProgressWindowController*> fWindow;
    ObjectRef<CFStringRef> fLastReopened;
};

bool IsSearchResultsWindowClass(DescType cls) { return cls == 'SRsl' || cls == 'RslW'; }

// One restore: the documents of the state, what may be used of it, and the
// documents reopened so far and those search-results windows listed.
struct Restore {
    // Borrowed, not retained: the dictionary, like the progress object below, must outlive this
    // object. RestoreApplicationState keeps both in scope for the whole loop.
    CFDictionaryRef documents;
    bool positionAllowed;
    bool reopenRemote;
    RestoreProgress& progress;
    std::set<std::string> reopened;
    std::vector<std::string> queued;  // in the order met, each once

    // Null means that the state has no entry for the identifier, which callers skip. An entry of
    // the wrong type raises, and since this runs outside the try block in Reopen, that ends the
    // whole restore.
    CFDictionaryRef EntryOf(CFStringRef identifier) const {
        CFTypeRef entry = CFDictionaryGetValue(documents, identifier);
        if (entry && CFGetTypeID(entry) != CFDictionaryGetTypeID())
            RaiseOSErr(CODE_LOCATION, coreFoundationUnknownErr);
        return static_cast<CFDictionaryRef>(entry);
    }
    // The document reopened into the window (null: a new one); the window it is in then.
    SmartPtr<CWindow> Reopen(CFStringRef identifier, CFDictionaryRef entry, CWindow* into) {
        progress.Tickle();
        // Marked before the attempt, so a document that fails to open, or a remote one that isn't
        // wanted, isn't tried again from the queue.
        reopened.insert(CFStringGetUTF8(identifier));
        SmartPtr<CWindow> placed;
        try {
            placed = ReopenDocument(entry, into, reopenRemote);
            if (placed)
                progress.Reopened(placed.Get());
        } catch (const Exception& e) {
            // One document that can't be opened is logged and the loop over the others continues.
            e.Log(true);
        }
        // When nothing was placed the caller gets its own window back, so the next document still
        // goes there. It is null if there was none yet.
        return placed ? placed : SmartPtr<CWindow>(into);
    }
    // Entries that aren't strings or have no document are passed over here, whereas RestoreWindow
    // treats an identifier that isn't a string as a malformed state.
    void Queue(CFArrayRef identifiers) {
        for (CFIndex i = 0; i < CFArrayGetCount(identifiers); ++i) {
            CFTypeRef identifier = CFArrayGetValueAtIndex(identifiers, i);
            if (!identifier || CFGetTypeID(identifier) != CFStringGetTypeID() ||
                !EntryOf(static_cast<CFStringRef>(identifier)))
                continue;
            const std::string id = CFStringGetUTF8(static_cast<CFStringRef>(identifier));
            // This catches what was reopened so far; a window restored later may still open a
            // queued document, so ReopenQueued checks again. If a search window lists A and B and
            // a later window lists A, both are queued but only B is opened from the queue.
            if (!reopened.count(id) && std::find(queued.begin(), queued.end(), id) == queued.end())
                queued.push_back(id);
        }
    }
    // The documents only search-results windows listed, together in one new
    // window; remote ones are not reopened here.
    void ReopenQueued() {
        // Null for the first document, which therefore gets a new window; the ones after it are
        // placed in that same window.
        SmartPtr<CWindow> target;
        for (const std::string& id : queued) {
            if (reopened.count(id))
                continue;
            auto identifier = Adopt(CFStringCreateWithUTF8(id));
            CFDictionaryRef entry = identifier ? EntryOf(identifier.Get()) : nullptr;
            CFTypeRef location = entry ? CFDictionaryGetValue(entry, CFSTR("Location")) : nullptr;
            // Only file records pass. Remote URLs and unsaved documents have a string here.
            if (!location || CFGetTypeID(location) != CFDictionaryGetTypeID())
                continue;
            target = Reopen(identifier.Get(), entry, target.Get());
        }
    }
};

// Returns coreFoundationUnknownErr for malformed data and 13207 for a window type that isn't
// registered. The caller stops at either, and the choice of code decides whether the file is set
// aside.
OSStatus RestoreWindow(CFDictionaryRef window, Restore& restore) {
    CFTypeRef type = CFDictionaryGetValue(window, CFSTR("WindowType"));
    if (!type || CFGetTypeID(type) != CFStringGetTypeID())
        return coreFoundationUnknownErr;
    CApplication* application = CApplication::Get();
    const DescType cls = application ? application->LookUpWindowClassCode(static_cast<CFStringRef>(type)) : 0;
    if (cls == 0)
        return 13207;
    CFTypeRef list = CFDictionaryGetValue(window, CFSTR("Documents"));
    if (!list)
        return noErr;  // windows of their own kind are not made again here
    if (CFGetTypeID(list) != CFArrayGetTypeID())
        return coreFoundationUnknownErr;
    CFArrayRef identifiers = static_cast<CFArrayRef>(list);
    // A search-results window is not made again: its documents open after all other windows.
    if (IsSearchResultsWindowClass(cls)) {
        restore.Queue(identifiers);
        return noErr;
    }
    // Stays null until a file has really been opened. Until then each entry asks for a new window,
    // and a window whose documents are all remote or gone has nothing to move at the end.
    SmartPtr<CWindow> target;
    // The list is the window's own order, the document shown first: reopened
    // from the last, the shown one comes last and is shown again.
    for (CFIndex i = CFArrayGetCount(identifiers); i-- > 0;) {
        CFTypeRef identifier = CFArrayGetValueAtIndex(identifiers, i);
        if (!identifier || CFGetTypeID(identifier) != CFStringGetTypeID())
            return coreFoundationUnknownErr;
        // For the list A, B, C this opens C in a new window, then B and A into the same one, which
        // leaves A in front. Identifiers without an entry are passed over.
        if (CFDictionaryRef entry = restore.EntryOf(static_cast<CFStringRef>(identifier)))
            target = restore.Reopen(static_cast<CFStringRef>(identifier), entry, target.Get());
    }
    // Done after all documents are in. A missing or unreadable position isn't an error; the window
    // keeps the place it was given on opening.
    CFTypeRef position = CFDictionaryGetValue(window, CFSTR("SavedPosition"));
    QDRect rect;
    if (target && restore.positionAllowed && position && CFGetTypeID(position) == CFStringGetTypeID() &&
        CFStringGetRect(static_cast<CFStringRef>(position), &rect))
        target->MoveAndResize(Rect(rect.top, rect.left, rect.bottom, rect.right));
    return noErr;
}

// Looks at all entries, including those that no window lists. Entries that aren't dictionaries are
// not counted here; EntryOf raises for them once a window refers to them.
CFIndex CountRemoteDocuments(CFDictionaryRef documents) {
    CFIndex remote = 0;
    CFDictionaryApplyFunction(
        documents,
        [](const void*, const void* value, void* context) {
            auto entry = static_cast<CFTypeRef>(value);
            if (entry && CFGetTypeID(entry) == CFDictionaryGetTypeID() &&
                IsRemoteLocation(CFDictionaryGetValue(static_cast<CFDictionaryRef>(entry), CFSTR("Location"))))
                ++*static_cast<CFIndex*>(context);
        },
        &remote);
    return remote;
}

// The caution alert before remote documents are reopened: true when the
// person chose to reopen them; *err for an alert that could not be shown.
bool AsksToReopenRemoteDocuments(CFIndex count, OSStatus* err) {
    // One document has a message of its own; for any other count, string 59 serves as the format
    // into which the number is put.
    auto message = count == 1 ? Adopt(CFStringCreateFromStringListResource(nullptr, 213, 58))
                              : Adopt(CFStringCreateWithFormat(
                                    nullptr, nullptr,
                                    Adopt(CFStringCreateFromStringListResource(nullptr, 213, 59)).Get(),
                                    long(count)));
    auto explanation = Adopt(CFStringCreateFromStringListResource(nullptr, 213, 60));
    auto reopen = Adopt(CFStringCreateFromStringListResource(nullptr, 213, 61));
    auto dontReopen = Adopt(CFStringCreateFromStringListResource(nullptr, 213, 62));
    AlertStdCFStringAlertParamRec param;
    GetStandardAlertDefaultParams(&param, kStdCFStringAlertVersionOne);
    // If a button title can't be loaded, the toolkit's constant for its default title takes its
    // place, cast because the field expects a string.
    param.defaultText = reopen ? reopen.Get() : reinterpret_cast<CFStringRef>(kAlertDefaultOKText);
    param.cancelText = dontReopen ? dontReopen.Get() : reinterpret_cast<CFStringRef>(kAlertDefaultCancelText);
    param.defaultButton = kAlertStdAlertOKButton;
    param.cancelButton = kAlertStdAlertCancelButton;
    DialogRef alert = nullptr;
    *err = CreateStandardAlert(kAlertCautionAlert, message ? message.Get() : CFSTR(""), explanation.Get(), &param,
                               &alert);
    // With no alert created there is nothing to run, so this returns before the modal session
    // begins.
    if (*err)
        return false;
    DialogItemIndex hit = 0;
    // Must stay paired with ModalSessionEnded, which is reached whether or not running the alert
    // succeeds.
    ModalSessionBegan(true);
    *err = RunStandardAlert(alert, nullptr, &hit);
    ModalSessionEnded();
    return *err == noErr && hit == kAlertStdAlertOKButton;
}

// Moves a file that could not be read as a state out of the way.
void KeepAside(const std::string& path) {
    // Renaming takes the file out of the names that RestoreSavedApplicationState looks for, so the
    // next launch doesn't meet it again. An earlier ".damaged" file of the same name is replaced.
    const std::string aside = path + ".damaged";
    if (rename(path.c_str(), aside.c_str()) == 0)
        NSLog(NSSTR("The saved application state could not be read; it was kept as %s."), aside.c_str());
}

}  // namespace

CFDictionaryRef BuildApplicationState(OSStatus* err) {
    // Callers may pass null for err; pointing it at a local spares the code below from testing it
    // each time.
    OSStatus ignored = noErr;
    if (!err)
        err = &ignored;
    *err = noErr;
    auto displays = Adopt(CopyActiveDisplayIDs(nullptr));
    auto documents = NewDictionary();
    auto windows = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    try {
        // One pass fills both tables. A document shown in two windows has one entry in the
        // documents table, since the identifier is the key, but is listed by both windows.
        for (SmartPtr<CWindow>& window : DocumentWindowsFrontToBack()) {
            const long count = window->CountDocumentsOfClass(kAnyClass);
            for (long n = 1; n <= count; ++n) {
                auto* document = dynamic_cast<CDocument*>(window->GetDocument(kAnyClass, n).Get());
                if (!document || IsUntitledProject(document) || !document->GetIdentifier())
                    continue;
                if (auto entry = DocumentEntry(document, err))
                    CFDictionarySetValue(documents, document->GetIdentifier(), entry.Get());
                // Tested after each document because a null entry alone may just mean that the
                // document isn't kept.
                if (*err)
                    return nullptr;
            }
            CFArrayAppendValue(windows, WindowEntry(window.Get()).Get());
        }
    } catch (const Exception& e) {
        *err = e.GetError() ? e.GetError() : coreFoundationUnknownErr;
        return nullptr;
    }
    // CFNumberCreate reads through a pointer, so these need to be variables, and their widths must
    // match the number types named below.
    const SInt32 version = kFormatVersion;
    const SInt64 build = GetProductBuildNumber();
    auto state = NewDictionary();
    CFDictionarySetValue(state, kTypeKey, CFSTR("ApplicationState"));
    CFDictionarySetValue(state, kVersionKey, Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &version)).Get());
    CFDictionarySetValue(state, CFSTR("DisplayConfiguration"), displays ? displays.Get() : CFSTR(""));
    CFDictionarySetValue(state, CFSTR("OpenDocuments"), documents.Get());
    CFDictionarySetValue(state, CFSTR("OpenWindows"), windows.Get());
    CFDictionarySetValue(state, CFSTR("UntitledWindowsState"), NewDictionary().Get());
    CFDictionarySetValue(state, CFSTR("ApplicationBuildNumber"),
                         Adopt(CFNumberCreate(nullptr, kCFNumberSInt64Type, &build)).Get());
    // Detach hands the reference to the caller, who must release it; SaveApplicationState does so
    // through Adopt.
    return state.Detach();
}

OSStatus SaveApplicationState(ApplicationStateFile file) {
    OSStatus err = noErr;
    // The build comes before anything on disk is touched, so a failed build leaves the previous
    // state in place.
    auto state = Adopt(BuildApplicationState(&err));
    if (!state)
        return err ? err : coreFoundationUnknownErr;
    std::string path, plain;
    if (OSStatus status = StatePaths(file, &path, &plain))
        return status;
    // Leaves the machine-specific file as the one state of this kind. The result is ignored, as
    // usually there is no such file.
    unlink(plain.c_str());
    auto url = Adopt(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                            CFIndex(path.size()), false));
    return CFPropertyListWriteToURL(state.Get(), url.Get(), kCFPropertyListBinaryFormat_v1_0);
}

OSStatus DeleteApplicationStateFile(ApplicationStateFile file) {
    std::string path, plain;
    if (OSStatus status = StatePaths(file, &path, &plain))
        return status;
    // Both results are ignored, so a file that doesn't exist counts as deleted. An error can come
    // only from StatePaths.
    unlink(path.c_str());
    unlink(plain.c_str());
    return noErr;
}

OSStatus DeleteSavedApplicationState() {
    if (OSStatus status = DeleteApplicationStateFile(kSavedStateFile))
        return status;
    return DeleteApplicationStateFile(kSleepStateFile);
}

OSStatus RestoreSavedApplicationState(ApplicationStateFile kind) {
    std::string path, plain;
    if (OSStatus status = StatePaths(kind, &path, &plain))
        return status;
    // The machine-specific file wins when both exist; the plain one is a fallback.
    const std::string found = access(path.c_str(), F_OK) == 0 ? path : access(plain.c_str(), F_OK) == 0 ? plain : "";
    if (found.empty())
        return fnfErr;
    FSRef file;
    if (OSStatus status = _FSPathMakeRef(found, kFSPathMakeRefDefaultOptions, &file, nullptr))
        return status;
    OSStatus readErr = noErr;
    auto state = Adopt(CFDictionaryCreateFromPropertyListFSRef(nullptr, &file, &readErr));
    if (!state) {
        KeepAside(found);
        return readErr ? readErr : coreFoundationUnknownErr;
    }
    const OSStatus status = RestoreApplicationState(state.Get());
    // These two codes mean that the content was wrong, which includes a newer format version.
    // Other failures, such as 13207 or an alert that couldn't be shown, leave the file where it
    // is.
    if (status == paramErr || status == coreFoundationUnknownErr)
        KeepAside(found);
    return status;
}

OSStatus RestoreApplicationState(CFDictionaryRef state) {
    if (!state || CFGetTypeID(state) != CFDictionaryGetTypeID())
        return paramErr;
    CFTypeRef type = CFDictionaryGetValue(state, kTypeKey);
    if (!type || CFGetTypeID(type) != CFStringGetTypeID() ||
        CFStringCompare(static_cast<CFStringRef>(type), CFSTR("ApplicationState"), kCFCompareCaseInsensitive) != 0)
        return paramErr;
    // Versions below 3 are accepted: 2 passes, 3 is refused. A value that doesn't fit in 32 bits
    // makes CFNumberGetValue fail and is refused as well.
    SInt32 version = 99;
    CFTypeRef number = CFDictionaryGetValue(state, kVersionKey);
    if (!number || CFGetTypeID(number) != CFNumberGetTypeID() ||
        !CFNumberGetValue(static_cast<CFNumberRef>(number), kCFNumberSInt32Type, &version) || version >= 3)
        return paramErr;
    auto displays = Adopt(CopyActiveDisplayIDs(nullptr));
    CFTypeRef stored = CFDictionaryGetValue(state, CFSTR("DisplayConfiguration"));
    // Positions are used only if the current arrangement could be read and equals the stored one;
    // otherwise the windows open where the program puts them.
    const bool positionAllowed = displays && stored && CFGetTypeID(stored) == CFStringGetTypeID() &&
                                 CFStringCompare(displays, static_cast<CFStringRef>(stored), kCFCompareCaseInsensitive) == 0;
    CFTypeRef documents = CFDictionaryGetValue(state, CFSTR("OpenDocuments"));
    // Takes the place of a missing documents table. It is declared at function level because
    // Restore keeps a bare pointer to it.
    auto none = NewDictionary();
    if (!documents)
        documents = none.Get();
    if (CFGetTypeID(documents) != CFDictionaryGetTypeID())
        return coreFoundationUnknownErr;
    CPrefManager* prefs = CPrefManager::Shared();
    // Without a preferences object both settings count as on: remote documents are reopened, but
    // after asking.
    bool reopenRemote = !prefs || prefs->GetBooleanWithDefault(CFSTR("ReopenDocumentsOnRemoteVolumes"), true);
    const CFIndex remote = CountRemoteDocuments(static_cast<CFDictionaryRef>(documents));
    if (reopenRemote && remote > 0 &&
        (!prefs || prefs->GetBooleanWithDefault(CFSTR("PromptToReopenRemoteDocuments"), true))) {
        OSStatus alertErr = noErr;
        // Asked once for all remote documents and before the first window opens. Declining turns
        // off the remote ones only; files are still restored.
        reopenRemote = AsksToReopenRemoteDocuments(remote, &alertErr);
        if (alertErr)
            return alertErr;  // no window is restored then
    }
    CFTypeRef windows = CFDictionaryGetValue(state, CFSTR("OpenWindows"));
    if (!windows || CFGetTypeID(windows) != CFArrayGetTypeID())
        return coreFoundationUnknownErr;
    CFArrayRef list = static_cast<CFArrayRef>(windows);
    // Declared before restore, which refers to it, and so destroyed after it. It is filled only
    // once there is a window to reopen, and every return below closes the progress window through
    // its destructor.
    std::optional<RestoreProgress> progress;
    if (CFArrayGetCount(list) == 0)
        return noErr;
    progress.emplace();
    Restore restore{static_cast<CFDictionaryRef>(documents), positionAllowed, reopenRemote, *progress, {}, {}};
    try {
        for (CFIndex i = CFArrayGetCount(list) - 1; i >= 0; --i) {
            CFTypeRef window = CFArrayGetValueAtIndex(list, i);
            if (!window || CFGetTypeID(window) != CFDictionaryGetTypeID())
                return coreFoundationUnknownErr;
            progress->Tickle();
            // Any status other than noErr ends the walk here. Windows reopened up to then stay
            // open, and the queue isn't opened.
            if (OSStatus status = RestoreWindow(static_cast<CFDictionaryRef>(window), restore))
                return status;
        }
        // Has to follow the loop: only then is it known which queued documents another window has
        // already reopened.
        restore.ReopenQueued();
    } catch (const Exception& e) {
        return e.GetError() ? e.GetError() : coreFoundationUnknownErr;
    }
    return noErr;
}
