// The window's menu commands: their enabling, their execution, and the
// flows that run through sheets and panels (printing, moving the document
// to the Trash, saving a copy of it).

#include "windows/CWindow.h"

#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFURL.h"
#include "documents/CDocument.h"
#include "foundation/AppIdentity.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/Exception.h"
#include "foundation/FileUtilities.h"
#include "foundation/ObjectRef.h"
#include "scripting/AEEvent.h"
#include "scripting/AEUtilities.h"
#include "scripting/CAEObjectSpecifier.h"
#include "scripting/CAERecord.h"
#include "scripting/TAEServerEvent.h"
#include "windows/AlertSheets.h"
#include "windows/FrontTextView.h"
#include "windows/ScreenPlacement.h"
#include "windows/WindowCommandStatus.h"
#include "windows/WindowPrinting.h"
#include "windows/WindowReference.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {

// Commands of the application's menus that the window carries out.
enum : UInt32 {
    kCheckFileOnDiskCommand = 102,
    kPrintWithDefaultsCommand = 114,
    kPrintSelectionCommand = 115,
    kMoveToTrashCommand = 118,
    kSaveACopyCommand = 124,
    kSaveAllCommand = 128,
    kSaveDefaultWindowCommand = 524,
    kOpenEnclosingFolderCommand = 527,
    kZoomMaximalCommand = 901,
    kZoomAllCommand = 907,
    kZoomAllMaximalCommand = 908,
};

constexpr SInt16 kTrashQuestionStrings = 205;
constexpr SInt16 kScriptCommentStrings = 206;
constexpr SInt16 kFileErrorStrings = 212;
// The largest SInt32; Print passes it to InteractWithUser as the time limit, so the wait for the
// user has no practical end.
constexpr SInt32 kNoInteractionTimeout = 0x7fffffff;
// Read, write and execute for owner, group and others. Masking with it drops the three special
// bits: 04755 becomes 0755.
constexpr mode_t kPermissionBits = 0777;

// The caller owns the string; the callers here wrap it in Adopt.
CFStringRef CopyListString(SInt16 list, SInt16 index) {
    return CFStringCreateFromStringListResource(nullptr, list, index);
}

// A boolean property the document answers, false when it has none.
bool HasBooleanProperty(CDocument* document, DescType property) {
    // Any failure counts as "no": a document that throws while being asked must not break the
    // enabling of a menu item. The type is compared before the value is read, so GetBoolean runs
    // only on a descriptor that really came back as a boolean.
    try {
        CAEDesc value;
        return document->GetPropertyData(property, value, typeBoolean, kAEFlagQuiet | kAEFlagCoercionQuiet, nullptr,
                                         nullptr) == typeBoolean &&
               value.GetBoolean();
    } catch (const Exception&) {
        return false;
    }
}

bool IsScratch(CDocument* document) { return document->IsScratch(); }
bool IsFake(CDocument* document) { return HasBooleanProperty(document, 'Fake'); }
// A file-transfer or project document has taken the file over; no document
// of this build does that.
bool HasTransferFlag(CDocument*) { return false; }

// A name from the save panel as one file name: control characters, '/' and
// ':' become '-'.
CFStringRef CopySafeFileName(CFStringRef name) {
    // Each bad character is replaced by exactly one dash, so the length taken before the loop and
    // the running index stay valid while the string changes. "a/b:c" becomes "a-b-c". An empty
    // name stays empty, and a name of dots passes unchanged; SaveACopyChosen deals with both.
    auto safe = Adopt(CFStringCreateMutableCopy(nullptr, 0, name));
    const CFIndex length = CFStringGetLength(safe);
    for (CFIndex index = 0; index < length; ++index) {
        const UniChar c = CFStringGetCharacterAtIndex(safe, index);
        if (c < 0x20 || c == 0x7f || c == '/' || c == ':') {
            const UniChar dash = '-';
            CFStringReplace(safe, CFRangeMake(index, 1), Adopt(CFStringCreateWithCharacters(nullptr, &dash, 1)));
        }
    }
    // Detach gives up ownership here, so the caller must release the string or adopt it.
    return safe.Detach();
}

// Gives an empty string when the file cannot be resolved or its path does not fit the buffer, so
// callers must test for that before using the result.
std::string PathOf(const FSRef& file) {
    UInt8 path[4096];
    return FSRefMakePath(&file, path, sizeof path) == noErr ? std::string(reinterpret_cast<char*>(path))
                                                            : std::string();
}

// The copy takes the original's Finder information (when it has any), its
// owner and group where the user may give them, and its permission bits
// without set-user-ID, set-group-ID and sticky.
void CopyFileAttributes(const FSRef& original, const FSRef& copy) {
    FSCatalogInfo info;
    std::memset(&info, 0, sizeof info);
    if (FSGetCatalogInfo(&original, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr) == noErr) {
        // Finder information that is all zero counts as none. It is then not written, and the copy
        // keeps whatever its own writer gave it.
        static const UInt8 kNone[sizeof info.finderInfo] = {};
        if (std::memcmp(info.finderInfo, kNone, sizeof kNone) != 0)
            if (OSErr err = FSSetCatalogInfo(&copy, kFSCatInfoFinderInfo, &info))
                RaiseOSErr(CODE_LOCATION, err);
    }
    UInt16 mode = 0;
    UInt32 owner = 0, group = 0;
    if (OSStatus status = FSRefGetPermissions(&original, &mode, &owner, &group))
        RaiseOSErr(CODE_LOCATION, status);
    // Owner before mode. Only the administrator may give a file to another
    // owner; an ordinary user's copy stays the user's.
    const std::string path = PathOf(copy);
    // A refused chown is no error: the empty body lets the copy go on to its permission bits.
    // Owner and group travel in one call, so a refusal leaves both as they were.
    if (!path.empty() && chown(path.c_str(), owner, group) != 0) {
    }
    // The two masks share no bit and together cover all twelve mode bits, so nothing of the copy's
    // earlier mode is left to chance. For an original of 04755 the bits to set are 0755 and the
    // bits to clear are 07022, which include set-user-ID.
    const UInt16 bits = UInt16(mode & kPermissionBits);
    if (OSStatus status = FSRefChangePermissionMode(&copy, bits, UInt16(07777 & ~bits)))
        RaiseOSErr(CODE_LOCATION, status);
}

}  // namespace

// ---------------------------------------------------------------------------
// Enabling.

OSStatus CWindow::GetCommandStatus(const HICommandExtended* command, UInt32 modifiers) {
    if (!command)
        return paramErr;
    bool enable = false;
    // The window answers first. A command it does not know goes to the view manager, which then
    // reports the status itself, and the local enable value is not used.
    if (!UpdateCommandStatus(command->commandID, command, modifiers, &enable))
        return fViewManager.GetCommandStatus(command, modifiers);
    EnableWindowCommand(PlainCommand(*command), enable);
    return noErr;
}

// Whether the command is the window's; *enable tells whether it can run now.
bool CWindow::UpdateCommandStatus(UInt32 command, const HICommandExtended* record, UInt32 modifiers, bool* enable) {
    // The return value and *enable say different things. True with *enable false is a window
    // command that is dimmed now; false means the command belongs to someone else, and *enable is
    // left untouched. The current document may be null, so the document commands test it before
    // asking it anything.
    CDocument* document = fCurrentDocument;
    switch (command) {
    // Printing is possible exactly when GetPrinter finds a printer. That call also asks the view
    // manager for focus, so even a status query can have this effect.
    case 'prnt':
    case 'page':
    case kPrintWithDefaultsCommand:
        *enable = GetPrinter(nullptr) != nullptr;
        return true;
    case kPrintSelectionCommand: {
        // The cast also accepts a null text view and then gives null, so testing the view protects
        // the calls on text. GetPrinter stands last because it touches the focus, which is
        // needless when nothing is selected.
        MFrontTextView* text = GetFrontTextView();
        auto* view = dynamic_cast<CView*>(text);
        *enable = view && view->IsVisible() && (text->HasNonEmptySelection() || text->HasMultipleSelection()) &&
                  GetPrinter(nullptr);
        return true;
    }
    case 'rvrt':
        *enable = document && !IsScratch(document) && document->IsDirty() && !HasTransferFlag(document);
        return true;
    // IsDirty counts only for documents that are not scratch, while IsModified enables saving for
    // scratch documents as well.
    case 'save':
        *enable = document && ((!IsScratch(document) && document->IsDirty()) || document->IsModified() ||
                               HasTransferFlag(document));
        return true;
    case 'svas':
        *enable = document && !IsScratch(document) && !IsFake(document);
        return true;
    case 'zoom':
    case kZoomMaximalCommand:
    case kZoomAllCommand:
    case kZoomAllMaximalCommand: {
        // The full zoom attribute combines the horizontal and the vertical bit, so the masked
        // value is compared with the whole constant. A window that zooms in one direction only
        // would pass a plain nonzero test, but fails here. ZoomAllWindows picks its windows by the
        // same rule.
        WindowAttributes attributes = 0;
        *enable = windowRef && GetWindowAttributes(windowRef, &attributes) == noErr &&
                  (attributes & kWindowFullZoomAttribute) == kWindowFullZoomAttribute && fZoomCommandsAllowed;
        return true;
    }
    // These three commands need a file on disk to work on, hence HasFile besides the test for a
    // document.
    case kCheckFileOnDiskCommand:
    case kMoveToTrashCommand:
    case kOpenEnclosingFolderCommand:
        *enable = document && document->HasFile() && !IsScratch(document);
        return true;
    case kSaveACopyCommand:
        *enable = document != nullptr;
        return true;
    case kSaveAllCommand: {
        *enable = false;
        // Document indexes start at 1. The loop stops at the first dirty document, since one is
        // enough to enable the command; 'GrpD' documents do not count, and an index that yields no
        // document is passed over.
        const long count = CountDocumentsOfClass('docu');
        for (long index = 1; index <= count && !*enable; ++index) {
            SmartPtr<MAEDocument> each = GetDocument('docu', index);
            *enable = each && !each->IsKindOfClass('GrpD') && each->IsDirty();
        }
        return true;
    }
    case kSaveDefaultWindowCommand: {
        // Offered only for a window that has a class name and no position key of its own. The key
        // value is required by the call but not used here.
        OSType key = 0;
        auto className = Adopt(CopyWindowClassName());
        *enable = !HasPositionKey(&key) && className;
        // The title changes only when the caller wants more than the enabled state.
        // SetDefaultWindowItemText dereferences the record, so a caller that passes null must also
        // pass kCommandStatusEnableOnly.
        if (*enable && !(modifiers & kCommandStatusEnableOnly))
            SetDefaultWindowItemText(record);
        return true;
    }
    default:
        return false;
    }
}

// "Save Default Window", or with the kind's name "Save Default Text Window".
void CWindow::SetDefaultWindowItemText(const HICommandExtended* command) {
    auto className = Adopt(CopyWindowClassName());
    ObjectRef<CFStringRef> localized;
    if (className) {
        auto key =
            Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("WindowClassNameForUI:%@"), className.Get()));
        // The key is also passed as the default value, so a missing translation returns the key
        // itself, and the comparison below recognizes it. For a class named Memo the key is
        // "WindowClassNameForUI:Memo"; if the table has no such entry, the item reads "Save
        // Default Window" instead of showing the raw key.
        localized = Adopt(CFBundleCopyLocalizedString(CFBundleGetMainBundle(), key, key, CFSTR("WindowClassNames")));
        if (localized && CFEqual(localized, key))
            localized.Reset();
    }
    auto text = Adopt(localized
                          ? CFStringCreateWithFormat(nullptr, nullptr, CFSTR("Save Default %@ Window"), localized.Get())
                          : CFStringCreateCopy(nullptr, CFSTR("Save Default Window")));
    SetWindowCommandText(PlainCommand(*command), text);
}

// ---------------------------------------------------------------------------
// Execution.

bool CWindow::ObeyCommand(UInt32 command, int* result) {
    // Callers may pass null when they do not want the result; the local variable then stands in,
    // so the view manager gets a valid pointer.
    int ignored = noErr;
    if (!result)
        result = &ignored;
    switch (command) {
    case kCheckFileOnDiskCommand:
        // Without a document nothing happens, but the command still counts as handled and is not
        // passed on.
        if (fCurrentDocument)
            if (OSStatus status = fCurrentDocument->CheckFileOnDisk())
                ShowErrorAlert(status);
        return true;
    case kPrintSelectionCommand:
    case 'prnt':
        PrintFromCommand(command);
        return true;
    case 'page':
        PageSetup();
        return true;
    case kMoveToTrashCommand:
        AskToMoveToTrash();
        return true;
    case kSaveACopyCommand:
        SaveACopy();
        return true;
    case kSaveDefaultWindowCommand:
        SaveDefaultWindow();
        return true;
    case kOpenEnclosingFolderCommand:
        OpenDocumentFolder();
        return true;
    case 'zoom':
    case kZoomMaximalCommand:
        ZoomFromCommand(command);
        return true;
    case kZoomAllCommand:
        // This window decides for all: if it is zoomed, every window is zoomed back, otherwise
        // every window is zoomed out. The others are not toggled one by one.
        ZoomAllWindows('cwin', !IsZoomed(), false);
        return true;
    case kZoomAllMaximalCommand:
        ZoomAllWindows('cwin', true, true);
        return true;
    default:
        return fViewManager.ObeyCommand(command, result);
    }
}

// The document argument is ignored; the printer belongs to the view that has the focus.
// EnsureFocus comes last in the test, so the focus is touched only when printing is available and
// the views are attached. A non-null result also proves that GetWindowPrinting is non-null, which
// is why the callers use it without a test of their own.
CPrinter* CWindow::GetPrinter(CDocument*) {
    WindowPrinting* printing = GetWindowPrinting();
    if (!printing || !printing->IsPrintingAvailable() || !fViewManager.IsAttached() || !fViewManager.EnsureFocus())
        return nullptr;
    return printing->GetPrinter(fViewManager.GetFocusView());
}

// The print commands: the window's view, all of it or (115) its selection.
void CWindow::PrintFromCommand(UInt32 command) {
    try {
        CPrinter* printer = GetPrinter(nullptr);
        // The command can arrive without its status having been checked just before, so a missing
        // printer is reported here and not assumed away.
        if (!printer)
            RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
        CAEObjectSpecifier specifier;
        MakeSpecifier(specifier, 0, nullptr, nullptr);
        CAETempRecord options;
        // The options record stays empty for 'prnt'; the 'OSel' key alone tells the two commands
        // apart, as both pass a specifier of this window.
        if (command == kPrintSelectionCommand) {
            const Boolean selectionOnly = true;
            if (OSErr err = AEPutKeyPtr(options.Ptr(), 'OSel', typeBoolean, &selectionOnly, sizeof selectionOnly))
                RaiseOSErr(CODE_LOCATION, err);
        }
        if (OSStatus status = GetWindowPrinting()->Print(printer, 1, specifier.Ptr(), options.Ptr()))
            RaiseOSErr(CODE_LOCATION, status);
    } catch (Exception& exception) {
        exception.Display();
    }
}

void CWindow::PageSetup() {
    CPrinter* printer = GetPrinter(nullptr);
    // Anything other than noErr from the page setup ends here without an alert, and the window is
    // left as it is.
    if (printer && GetWindowPrinting()->PageSetup(printer) == noErr)
        WindowZoomed();
}

bool CWindow::Print(TAEServerEvent* event) {
    CPrinter* printer = GetPrinter(fCurrentDocument);
    // With no printer the request counts as handled and nothing is printed. Other failures are
    // raised to the caller, unlike in PrintFromCommand, which displays them itself.
    if (!printer)
        return true;
    bool showDialog = true;
    if (event) {
        Boolean asked = true;
        DescType type = 0;
        Size size = 0;
        // Only a 'pdlg' parameter that can be read as a boolean changes the default. An event
        // without it shows the dialog; one with false prints without asking.
        if (AEGetParamPtr(&event->GetEvent(), 'pdlg', typeBoolean, &type, &asked, sizeof asked, &size) == noErr)
            showDialog = asked;
        // The permission to interact is requested before the dialog opens, and only if there will
        // be one.
        if (showDialog)
            event->InteractWithUser(kNoInteractionTimeout);
        if (OSStatus status = GetWindowPrinting()->PrintForEvent(printer, event->GetEvent(), showDialog))
            RaiseOSErr(CODE_LOCATION, status);
        return true;
    }
    // Without an event showDialog still has its initial value, so the dialog is shown.
    if (OSStatus status = GetWindowPrinting()->PrintWithDialog(printer, showDialog))
        RaiseOSErr(CODE_LOCATION, status);
    return true;
}

// ---------------------------------------------------------------------------
// Moving the document to the Trash.

void CWindow::AskToMoveToTrash() {
    // Tested again although the menu item is disabled in this case, because the command can be
    // carried out without the item.
    if (!fCurrentDocument || !fCurrentDocument->HasFile())
        return;
    auto title = Adopt(CopyListString(kTrashQuestionStrings, 30));
    auto button = Adopt(CopyListString(kTrashQuestionStrings, 31));
    // String 33 is the text for a document with unsaved changes, 32 the one for a document
    // without.
    auto text = Adopt(CopyListString(kTrashQuestionStrings, fCurrentDocument->IsDirty() ? 33 : 32));
    // The sheet's answer arrives in SheetFinished. The command number goes along as the kind of
    // the sheet, so that the answer can be matched to this question.
    const OSStatus status = BeginAlertSheet(kAlertCautionAlert, title, button, kAlertDefaultTitle, nullptr, this,
                                            this, kMoveToTrashCommand, nullptr, text);
    if (status)
        ShowErrorAlert(status);
}

void CWindow::SheetFinished(OSType button, UInt32 sheetKind, void*) {
    // Both values must match: the OK button of some other sheet must not move a file to the Trash.
    if (button == kAlertOKButtonTag && sheetKind == kMoveToTrashCommand)
        MoveDocumentToTrash();
}

// The file goes to the Trash first; only then does the document close
// without saving (the user agreed to lose its changes). When the file
// stays, so do the document and its changes.
void CWindow::MoveDocumentToTrash() {
    // Closing the document can take its window away while this method is still running, so the
    // window is held until the end.
    StWindowReference hold(this);
    try {
        // Keeps the document alive through the alerts and the close event, even if the window lets
        // go of it meanwhile.
        SmartPtr<CDocument> document(fCurrentDocument);
        if (!document)
            RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
        // The specifier, the file reference, the name and the dirty state are all gathered before
        // the move. If one of them cannot be had, the error comes while the file is still in its
        // place, and afterwards the name is still at hand for the message.
        CAEObjectSpecifier specifier;
        if (!document->MakeSpecifier(specifier, 0, nullptr, nullptr))
            RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
        FSRef file;
        if (document->GetFSRef(&file) != noErr)
            RaiseOSErr(CODE_LOCATION, fnfErr);
        OSErr err = noErr;
        auto url = Adopt(document->CopyFileURL(&err));
        auto name = Adopt(url ? CFURLCopyLastPathComponent(url) : nullptr);
        if (!name)
            RaiseOSErr(CODE_LOCATION, fnfErr);
        const bool dirty = document->IsDirty();
        AERecordScriptComment(kScriptCommentStrings, 3);
        const OSStatus trashed = MoveToTrashAskingToDelete(&file);
        // A cancelled move is the user's own choice and gets no alert. Other errors show the
        // file's name and the error number; in both cases the return below leaves the document
        // open.
        if (trashed != noErr && trashed != userCanceledErr) {
            auto message = Adopt(CFStringCreateWithFormatFromStringListResource(nullptr, nullptr, kFileErrorStrings,
                                                                                10, name.Get(), int(trashed)));
            ShowErrorAlertWithMessage(trashed, (NSString*)message.Get());
        }
        if (trashed != noErr)
            return;
        // The enumerator for "do not save" is a four-character code, so its two trailing spaces
        // belong to it.
        const OSType noSave = 'no  ';
        CAETempDesc reply;
        // A dirty document is told explicitly not to save, since it must neither ask nor write
        // again to a file that is now in the Trash. Each @ in the format takes its arguments in
        // order: the specifier first, then size and pointer for the enumerator.
        err = dirty ? AESendToSelf('core', 'clos', 0, reply.Ptr(), "'----':@, savo:enum(@)",
                                   specifier.Ptr(), Size(sizeof noSave), &noSave)
                    : AESendToSelf('core', 'clos', 0, reply.Ptr(), "'----':@", specifier.Ptr());
        if (err)
            RaiseOSErr(CODE_LOCATION, err);
    } catch (const Exception& exception) {
        ShowErrorAlert(exception.GetError());
    }
}

// ---------------------------------------------------------------------------
// Saving a copy.

void CWindow::SaveACopy() {
    if (!fCurrentDocument)
        return;
    // Holds the document while the panel is open.
    SmartPtr<CDocument> document(fCurrentDocument);
    AESavePanel panel;
    panel.question.kind = ModalQuestion::Kind::sheet;
    try {
        // The document fills in the panel first; the folder and title set afterwards replace
        // whatever it chose there. In the other order its values could win.
        document->ConfigureSavePanel(Adopt(document->CopyDisplayName()), &panel);
        panel.directoryURL = Adopt(document->CopyDefaultSaveDirectory());
        panel.question.title = "Save a Copy:";
        if (panel.nameFieldStringValue)
            panel.question.informativeText = CFStringGetUTF8(panel.nameFieldStringValue);
        // The order matters: the default button, the cancel button and the comparison with 0 below
        // all refer to positions in this list, where Save is 0 and Cancel is 1.
        panel.question.buttons = {"Save", "Cancel"};
        panel.question.defaultButton = 0;
        panel.question.cancelButton = 1;
        if (AskSavePanel(panel, "Save a Copy") != 0)
            return;
        auto chosen = Adopt(panel.CopyURL());
        if (!chosen)
            RaiseOSErr(CODE_LOCATION, dirNFErr);
        // CFURLRef and NSURL are toll-free bridged, so the cast changes only the type.
        AEFileRecord file(const_cast<NSURL*>(chosen.Get()));
        // Runs directly, inside this try block, so the errors it raises are displayed here.
        SaveACopyChosen(kAEAnswerSave, &file, nullptr, document.Get());
    } catch (Exception& exception) {
        exception.Display();
    }
}

// Writes the copy where the panel pointed. The document's writer replaces
// an existing file of that name only once the new contents are complete.
void CWindow::SaveACopyChosen(int answer, const AEFileRecord* chosen, const AERecord*, void* context) {
    // The context must be a CDocument pointer, as SaveACopy passes it; the cast cannot check this.
    auto* document = static_cast<CDocument*>(context);
    if (answer != kAEAnswerSave || !chosen || !document)
        return;
    CFURLRef url = (CFURLRef)chosen->GetURL();
    // The chosen URL is split, its last part cleaned and the two joined again. A choice of
    // "a:b.txt" in some folder is thus written as "a-b.txt" in that same folder.
    auto folderURL = Adopt(CFURLCreateCopyDeletingLastPathComponent(nullptr, url));
    auto leaf = Adopt(CFURLCopyLastPathComponent(url));
    FSRef folder;
    // Only the success matters: it shows that the folder exists. The reference itself is not used
    // further.
    const bool hasFolder = folderURL && CFURLGetFSRef(folderURL, &folder);
    auto safeName = Adopt(leaf && CFStringGetLength(leaf) > 0 ? CopySafeFileName(leaf) : nullptr);
    // CopySafeFileName leaves dots alone, and these two names would point to the folder itself or
    // its parent.
    if (safeName && (CFEqual(safeName, CFSTR(".")) || CFEqual(safeName, CFSTR(".."))))
        RaiseOSErr(CODE_LOCATION, bdNamErr);  // not the name of a file
    auto target = Adopt(hasFolder && safeName
                            ? CFURLCreateCopyAppendingPathComponent(nullptr, folderURL, safeName, false)
                            : nullptr);
    // A missing folder and an empty name both end here, before anything is written.
    if (!hasFolder || !target)
        RaiseOSErr(CODE_LOCATION, dirNFErr);
    AEFileRecord file(const_cast<NSURL*>(target.Get()));
    if (!document->SaveToFile(file, false))
        RaiseOSErr(CODE_LOCATION, errAEEventFailed);
    FSRef original, copy;
    // A document that has no file yet has no attributes to hand on, so its copy keeps those it was
    // written with.
    if (document->HasFile() && document->GetFSRef(&original) == noErr) {
        CFURLRef written = (CFURLRef)file.GetURL();
        if (!CFURLGetFSRef(written, &copy))
            RaiseOSErr(CODE_LOCATION, fnfErr);
        // The contents are already on disk at this point. An error from here is reported, but does
        // not remove the copy.
        CopyFileAttributes(original, copy);
    }
}

// ---------------------------------------------------------------------------
// The document's folder, the window's place, zooming.

void CWindow::OpenDocumentFolder() {
    try {
        auto url = Adopt(CopyDocumentURL());
        if (!url)
            RaiseOSErr(CODE_LOCATION, fnfErr);
        auto folder = Adopt(CFURLCreateCopyDeletingLastPathComponent(nullptr, url));
        if (!folder)
            RaiseOSErr(CODE_LOCATION, dirNFErr);
        AEFileRecord record(const_cast<NSURL*>(folder.Get()));
        CAETempRecord holder;
        // The record serves only as a converter: the folder goes in as a file URL parameter and
        // comes out as a descriptor that the event can carry. The wildcard type takes it back in
        // whatever form it was stored, without coercion.
        if (OSErr err = record.PutAsFileURLParam(holder.Ptr(), keyDirectObject))
            RaiseOSErr(CODE_LOCATION, err);
        CAETempDesc folderDesc;
        if (OSErr err = AEGetKeyDesc(holder.Ptr(), keyDirectObject, typeWildCard, folderDesc.Ptr()))
            RaiseOSErr(CODE_LOCATION, err);
        const Boolean asBrowser = true;
        if (OSErr err = AESendToSelf('aevt', 'odoc', kAENoReply, nullptr, "'----':@, 'BksD':bool(@)",
                                     folderDesc.Ptr(), Size(sizeof asBrowser), &asBrowser))
            RaiseOSErr(CODE_LOCATION, err);
    } catch (Exception& exception) {
        exception.Display();
    }
}

void CWindow::SaveDefaultWindow() {
    try {
        // The position is saved first; if that fails, the properties are not saved either.
        if (OSStatus status = SaveDefaultPosition(*this))
            RaiseOSErr(CODE_LOCATION, status);
        if (OSStatus status = SaveDefaultProperties(*this))
            RaiseOSErr(CODE_LOCATION, status);
    } catch (Exception& exception) {
        exception.Display();
    }
}

void CWindow::ZoomFromCommand(UInt32 command) {
    const bool maximal = command == kZoomMaximalCommand;
    // The maximum setting must be on before SetZoomed runs and is switched off right after, so it
    // holds for this one zoom and not for later ones.
    if (maximal)
        SetZoomToMaximum(true);
    // The maximal command always zooms out, even from a zoomed state; the plain one toggles.
    SetZoomed(maximal ? true : !IsZoomed());
    SetZoomToMaximum(false);
}

void CWindow::ZoomAllWindows(OSType windowClass, bool zoomOut, bool maximal) {
    const Boolean value = zoomOut;
    // The two formats differ only in the class they name. Any class other than 'FWin' is described
    // as 'cwin'.
    const char* format = windowClass == 'FWin'
                             ? "'----':'obj '{ 'form':'prop', 'want':type('prop'), 'seld':type('pzum'), "
                               "'from':'obj '{ 'want':type('FWin'), 'from':'null'(), 'form':'indx', "
                               "'seld':'abso'('all ') } }, 'data':'bool'(@) "
                             : "'----':'obj '{ 'form':'prop', 'want':type('prop'), 'seld':type('pzum'), "
                               "'from':'obj '{ 'want':type('cwin'), 'from':'null'(), 'form':'indx', "
                               "'seld':'abso'('all ') } }, 'data':'bool'(@) ";
    // Sent with kAEDontExecute, the event only lets a script recorder see the action as one
    // statement about all windows. The zooming itself is done by the loop below.
    AESendToSelf('core', 'setd', kAEDontExecute, nullptr, format, Size(sizeof value), &value);
    // With screen updates off, the windows change together and not visibly one after another.
    PerformWithScreenUpdatesDisabled([&] {
        for (WindowRef each = GetWindowList(); each; each = GetNextWindow(each)) {
            CWindow* window = GetCWindowFromWindowRef(each);
            WindowAttributes attributes = 0;
            // The null test comes first, because the window list can contain windows that have no
            // CWindow. Windows of another class or without full zoom are skipped as well.
            if (!window || !window->IsKindOfClass(windowClass) || GetWindowAttributes(each, &attributes) != noErr ||
                (attributes & kWindowFullZoomAttribute) != kWindowFullZoomAttribute)
                continue;
            // Zooming runs code of the window, so it is held until its maximum setting has been
            // switched off again.
            StWindowReference hold(window);
            window->SetZoomToMaximum(maximal);
            window->SetZoomed(zoomOut);
            window->SetZoomToMaximum(false);
        }
    });
}
