// The editing window's own commands and what it does when its documents,
// their views or the preferences change.

#include "editingwindow/CTolvarEditingWindow.h"

#include "compare/CompareCommands.h"
#include "documents/CDocument.h"
#include "documents/CTextDocument.h"
#include "foundation/ErrorAlerts.h"
#include "editingwindow/CEditingTextView.h"
#include "editingwindow/QuickFindView.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/CPrefManager.h"
#include "foundation/ObjectRef.h"
#include "scripting/AEUtilities.h"
#include "scripting/CAEObjectSpecifier.h"
#include "scripting/TAEServerEvent.h"
#include "textview/StatusItemPreferences.h"
#include "transforms/HexDumpDialogController.h"
#include "windows/WindowCommandStatus.h"

namespace {

// GetCommandStatus enables a command and ObeyCommand carries it out, each by its number, so a new
// command of this window needs a case in both.
enum : UInt32 {
    kCheckFileOnDiskCommand = 102,
    kCompareWithPreviousVersionsCommand = 10121,
    kCompareWithDiskFileCommand = 10125,
    kReopenUsingEncodingMenuCommand = 10126,
    kReopenUsingEncodingCommand = 10127,
    kHexDumpCommand = 11330,
    kHexDumpWithLastSettingsCommand = 11331,
    kMoveToNewWindowCommand = 525,
    kOpenInAdditionalWindowCommand = 526,
    kToggleNavigationBarCommand = 903,
    kNextDocumentCommand = 905,
    kPreviousDocumentCommand = 906,
};
// The toggle command's two titles come from this string list; GetCommandStatus picks the one that
// names what the command would do next.
constexpr SInt16 kWindowCommandStrings = 205;
constexpr SInt16 kShowNavigationBarItem = 52;
constexpr SInt16 kHideNavigationBarItem = 53;

// The preferences of the text view's own display flags that are properties
// of the window (after those of the bars' items).
const StatusItemPreference kDisplayPreferences[] = {
    {CFSTR("EditingWindowShowTabStops"), 'TabS'},     {CFSTR("EditingWindowShowLineNumbers"), 'Lin#'},
    {CFSTR("EditingWindowShowGutter"), 'Gttr'},       {CFSTR("EditingWindowShowPageGuide"), 'PhBr'},
};

// Null equals nothing, not even another null. CFEqual must not be given null, and ListenToMessage
// relies on this when a preference message carries no key.
bool Same(CFStringRef a, CFStringRef b) { return a && b && CFEqual(a, b); }

// Shared by all editing windows. While it is null, the commands to move a document to a new window
// or open it in an additional one stay disabled.
DocumentWindowMaker gDocumentWindowMaker = nullptr;

// Having a file is not enough: the document must not be remote and its URL must have the "file"
// scheme, in any letter case. A URL that cannot be made gives no scheme and so false, which is why
// the error code is not looked at.
bool HasLocalFile(CDocument* document) {
    if (!document || !document->HasFile() || CTolvarEditingWindow::IsRemoteDocument(document))
        return false;
    OSErr err = noErr;
    auto url = Adopt(document->CopyFileURL(&err));
    auto scheme = Adopt(url ? CFURLCopyScheme(url) : nullptr);
    return scheme && CFStringCompare(scheme, CFSTR("file"), kCFCompareCaseInsensitive) == kCFCompareEqualTo;
}

// Reopens the document in the encoding of the encodings menu's item the
// command came from; not a command of that menu: nothing (false).
bool ReopenInChosenEncoding(CDocument* document, int* result) {
    auto* text = dynamic_cast<CTextDocument*>(document);
    // The menu reference and item number mean something only when the command came from a menu, so
    // that attribute is tested before they are used.
    const HICommand chosen = CurrentWindowCommand();
    UInt32 encoding = 0;
    if (!text || !(chosen.attributes & kHICommandFromMenu) ||
        !CTextDocument::GetChosenMenuEncoding(chosen.menu.menuRef, chosen.menu.menuItemIndex, &encoding))
        return false;
    *result = text->ReopenWithEncoding(encoding);
    // True says that the command was handled, not that reopening worked; its outcome is in the
    // result, which must not be null here.
    return true;
}

}  // namespace

void ShowCommandNotAvailable(CFStringRef feature) {
    // CFString and NSString are toll-free bridged, so the cast needs no conversion, and the
    // message stays owned by this function.
    auto message = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@ is not available yet."), feature));
    ShowErrorAlertWithMessage(unimpErr, (NSString*)message.Get());
}

void SetDocumentWindowMaker(DocumentWindowMaker maker) { gDocumentWindowMaker = maker; }

bool CTolvarEditingWindow::IsUserFocusWindow() const {
    // The window's own reference is tested first; otherwise a window without one would match when
    // no window has the user focus.
    return GetWindowRef() && GetUserFocusWindow() == GetWindowRef();
}

bool CTolvarEditingWindow::CanMoveDocumentToNewWindow() {
    // A window that closes with its last document must hold at least two before one may move out:
    // with a single document 1 >= 2 fails and the command is disabled. Any other window may give
    // up its only document and stay open.
    const size_t needed = ClosesWithLastDocument() ? 2 : 1;
    return gDocumentWindowMaker && IsUserFocusWindow() && GetCurrentDocumentRef() && fDocuments.size() >= needed;
}

// The document also stays here, so unlike a move this needs no minimum number of documents.
bool CTolvarEditingWindow::CanOpenDocumentInAdditionalWindow() {
    return gDocumentWindowMaker && IsUserFocusWindow() && GetCurrentDocumentRef();
}

// The current document in a window of its own; moving, it leaves this one.
bool CTolvarEditingWindow::OpenCurrentDocumentInNewWindow(bool move) {
    // The counted reference keeps the document alive while it leaves this window's list.
    SmartPtr<CDocument> current = GetCurrentDocumentRef();
    if (!current || !gDocumentWindowMaker)
        return false;
    CWindow* made = gDocumentWindowMaker(current.Get());
    // The document leaves only after its new window exists. If the maker returns null it stays
    // where it was, and at no point is it without a window.
    if (made && move)
        DocumentClosed(current.Get());
    return made != nullptr;
}

// Enables or disables the commands this window knows and passes the others to CTextWindow. The
// state is worked out anew from the current document on each call, so nothing here has to be told
// when the selection changes.
OSStatus CTolvarEditingWindow::GetCommandStatus(const HICommandExtended* command, UInt32 modifiers) {
    if (!command)
        return paramErr;
    const auto enable = [&](bool enabled) {
        EnableWindowCommand(PlainCommand(*command), enabled);
        return OSStatus(noErr);
    };
    SmartPtr<CDocument> current = GetCurrentDocumentRef();
    switch (command->commandID) {
    case kCheckFileOnDiskCommand:
        return enable(current && current->HasFile() && !IsRemoteDocument(current.Get()));
    case kCompareWithPreviousVersionsCommand:
        // Stricter than the comparison with the disk file below, which accepts any document that
        // has a file, a remote one included.
        return enable(HasLocalFile(current.Get()));
    case kCompareWithDiskFileCommand:
        return enable(current && current->HasFile());
    case kReopenUsingEncodingMenuCommand:
    case kReopenUsingEncodingCommand:
        // Reopening reads the text from the file again, so it is offered only while there are no
        // unsaved changes to lose.
        return enable(current && current->HasFile() && !current->IsDirty());
    case kHexDumpCommand:
    case kHexDumpWithLastSettingsCommand:
        return enable(true);
    // The functions, jump points and markers palettes show the front
    // editing window's document.
    case 11606:
    case 11607:
    case 11608:
        return enable(bool(current));
    case kToggleNavigationBarCommand: {
        EnableWindowCommand(PlainCommand(*command), true);
        // During a search for a matching command key the menu is not being shown, so the title is
        // neither loaded nor set.
        if (!(modifiers & kMenuContextKeyMatching)) {
            const SInt16 item = IsNavigationBarVisible() ? kHideNavigationBarItem : kShowNavigationBarItem;
            if (auto text = Adopt(CFStringCreateFromStringListResource(nullptr, kWindowCommandStrings, item)))
                SetWindowCommandText(PlainCommand(*command), text);
        }
        return noErr;
    }
    case kMoveToNewWindowCommand:
        EnableWindowCommand(PlainCommand(*command), CanMoveDocumentToNewWindow());
        return noErr;
    case kOpenInAdditionalWindowCommand:
        EnableWindowCommand(PlainCommand(*command), CanOpenDocumentInAdditionalWindow());
        return noErr;
    case kNextDocumentCommand:
        EnableWindowCommand(PlainCommand(*command), CanGoToNextDocument());
        return noErr;
    case kPreviousDocumentCommand:
        EnableWindowCommand(PlainCommand(*command), CanGoToPreviousDocument());
        return noErr;
    case kCommandFindNextAlternate:
    case kCommandFindPreviousAlternate:
    case kCommandQuickFind:
        // A shown bar answers for itself; a hidden one is shown by them.
        if (IsQuickFindVisible())
            return CTextWindow::GetCommandStatus(command, modifiers);
        EnableWindowCommand(PlainCommand(*command), GetCurrentDocumentRef() != nullptr);
        return noErr;
    default:
        return CTextWindow::GetCommandStatus(command, modifiers);
    }
}

// CTextWindow goes first, and only what it leaves is handled here. True means that the command was
// dealt with, with any error in the result; false leaves it to others, for example when there is
// no current document to act on.
bool CTolvarEditingWindow::ObeyCommand(UInt32 command, int* result) {
    if (CTextWindow::ObeyCommand(command, result))
        return true;
    // Gives the cases below a place to write when the caller wants no result, because several
    // store through the pointer directly or pass it on.
    int ignored = noErr;
    if (!result)
        result = &ignored;
    SmartPtr<CDocument> current = GetCurrentDocumentRef();
    switch (command) {
    case kCompareWithPreviousVersionsCommand:
    case kCompareWithDiskFileCommand:
        if (!current)
            return false;
        *result = command == kCompareWithDiskFileCommand ? CompareWithDiskFile(current.Get())
                                                         : CompareWithPreviousVersion(current.Get());
        return true;
    case kHexDumpCommand:
    case kHexDumpWithLastSettingsCommand: {
        // The menu items are enabled without any condition, so the need for a document and a text
        // view with the focus is checked here.
        CTextView* view = dynamic_cast<CTextView*>(GetFocusTextView());
        if (!current || !view)
            return false;
        *result = command == kHexDumpCommand ? RunHexDumpFrontDocumentDialog(view)
                                             : HexDumpFrontDocumentWithSavedSettings(view);
        return true;
    }
    case kReopenUsingEncodingCommand:
        return current && ReopenInChosenEncoding(current.Get(), result);
    case kOpenRemoteFolderCommand: {
        if (!current)
            return false;
        // The path menu's items share one command number; only the item number tells which folder
        // was chosen. Opening shows its own failures, so the result is noErr in either case.
        const HICommand chosen = CurrentWindowCommand();
        OpenRemoteFolderFromPathMenu(chosen.menu.menuRef, chosen.menu.menuItemIndex);
        *result = noErr;
        return true;
    }
    case kToggleNavigationBarCommand: {
        // The bar is not switched directly: the window sends itself a set-data event for its
        // 'NavB' property, so the command takes the same way as a script. The value is the
        // opposite of the present state, false for a bar now shown. Without a specifier for the
        // window there is nothing to address, and the command is left unhandled.
        CAEObjectSpecifier self;
        if (!MakeSpecifier(self, 0, nullptr, nullptr))
            return false;
        const Boolean visible = !IsNavigationBarVisible();
        const OSErr err = AESendToSelf('core', 'setd', 0, nullptr,
                                       "'----':obj {form:prop, want:type(prop), seld:type(NavB), from:@}, data:'bool'(@)",
                                       self.Ptr(), visible);
        if (result)
            *result = err;
        return true;
    }
    case kMoveToNewWindowCommand:
    case kOpenInAdditionalWindowCommand:
        // Tested again because a command can arrive without its status having been asked first.
        if (!IsUserFocusWindow() || !GetCurrentDocumentRef())
            return false;
        // No window made means the command counts as unhandled; no error is reported.
        if (!OpenCurrentDocumentInNewWindow(command == kMoveToNewWindowCommand))
            return false;
        if (result)
            *result = noErr;
        return true;
    case kNextDocumentCommand:
    case kPreviousDocumentCommand:
        if (!GetCurrentDocumentRef())
            return false;
        if (command == kNextDocumentCommand)
            GoToNextDocument();
        else
            GoToPreviousDocument();
        if (result)
            *result = noErr;
        return true;
    case kCommandFindNextAlternate:
    case kCommandFindPreviousAlternate:
    case kCommandQuickFind:
        if (!GetCurrentDocumentRef())
            return false;
        // Any of the three commands brings up the bar, but only Quick Find itself is passed on to
        // the view. The view is tested after the bar has been shown, as it may still be null, and
        // the result is noErr whatever the view stored.
        ShowQuickFind(true);
        if (command == kCommandQuickFind && fQuickFindView)
            fQuickFindView->ObeyCommand(command, result);
        if (result)
            *result = noErr;
        return true;
    default:
        return false;
    }
}

// Brings the window up to date first and then passes the message to CTextWindow, whichever branch
// ran, so no branch may return early. The sender need not be a document; the cast then gives null
// and the branches that need one do nothing.
void CTolvarEditingWindow::ListenToMessage(CFStringRef message, TObject* object, void* param) {
    auto* document = dynamic_cast<CDocument*>(object);
    if (Same(message, kMsgDocContentChanged) || Same(message, kMsgDocStateChanged)) {
        // A changed text or state affects only the marks in the documents menu, so the cached menu
        // is kept and merely noted as stale.
        fMenuMarksStale = true;
    } else if (Same(message, kMsgDocumentNameChanged) || Same(message, kMsgDocumentDiskFileChanged) ||
               Same(message, kMsgDocumentIconChanged)) {
        if (document && !document->IsKindOfClass('GrpD')) {
            NoteDocumentListChanged();
            // Names and locations decide the menu's texts and order, so here the cached menu is
            // dropped altogether.
            ReleaseDocumentsMenu();
        }
    } else if (Same(message, kMsgDocumentOpenComplete)) {
        // The parameter is the event that opened the document; without one there are no requests
        // to apply.
        if (document && param)
            ApplyOpenParameters(document, static_cast<TAEServerEvent*>(param));
    } else if (Same(message, kMsgDocumentLockChanged)) {
        // Only this window's view of the document is changed, and nothing happens if it has none.
        if (CEditingTextView* view = document ? GetEditingTextView(document) : nullptr)
            view->SetModifiable(document->IsUnlocked());
    } else if (Same(message, kMsgPrefChanged) || Same(message, kMsgPrefRemoved)) {
        const auto* change = static_cast<const PrefChangeParam*>(param);
        CFStringRef key = change ? change->key : nullptr;
        bool found = false;
        if (CTextView* view = GetTextView(); view && key) {
            CPrefManager* preferences = CPrefManager::Shared();
            // Preferences may differ by language, so the value is looked up for the language of
            // the current view's text, or for 0 when the view has no text storage.
            const OSType language = view->GetTextStorage() ? view->GetTextStorage()->GetLanguageCode() : 0;
            for (std::span<const StatusItemPreference> table : {StatusItemPreferences(),
                                                                 std::span<const StatusItemPreference>(kDisplayPreferences)})
                for (const StatusItemPreference& row : table)
                    if (!found && Same(row.key, key)) {
                        // Set even when there is no preference manager. The first row with the key
                        // ends the search, so a key listed in both tables is applied once, from
                        // the bars' items.
                        found = true;
                        if (preferences)
                            SetBooleanProperty(row.property, preferences->GetBooleanForLanguage(language, row.key));
                    }
        }
        // Reached also when no document is current, as the lookup above is then skipped. The
        // setting changes the menu's texts, so the cached menu has to go.
        if (!found && Same(key, CFSTR("Display_FullPathInWindowMenu")))
            ReleaseDocumentsMenu();
    }
    CTextWindow::ListenToMessage(message, object, param);
}
