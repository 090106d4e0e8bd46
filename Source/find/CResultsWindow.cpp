/*
 * Runs browser windows that list result entries beside an editor, and opens entries in their
 * documents. XTResultsList asks for a window by identifier: an open one with that identifier gets
 * the new entries, otherwise a new window is made and entered in gOpenWindows, which serves this
 * lookup. Entries that come before the list exists wait in fPendingEntries until FinishCreate
 * hands them over. From then on a change of selection reaches ListenToMessage, which has the list
 * show it, and kMsgResultsShowEntry brings the entry to ShowEntryInEditor. Most methods test
 * fList, since it stays null until CreateListView succeeds.
 */
#include "find/CResultsWindow.h"

#include "CoreFoundation/NSLog.h"
#include "HIToolbox/HITheme.h"
#include "find/CResultsList.h"
#include "find/CResultsPanelView.h"
#include "windows/XQAquaStatusWindowController.h"
#include "documents/CDocument.h"
#include "documents/MAEDocManager.h"
#include "documents/StoredDocumentValues.h"
#include "scripting/AEDispatcher.h"
#include "scripting/AEFileRecord.h"
#include "scripting/AEResolveState.h"
#include "scripting/CAERecord.h"
#include "scripting/TAEServerEvent.h"
#include "find/TextSearchEvents.h"
#include "foundation/AppIdentity.h"
#include "foundation/CPrefManager.h"
#include "foundation/Exception.h"
#include "scripting/AEUtilities.h"
#include "textengine/CTextStorage.h"
#include "textview/CTextView.h"
#include "windows/CBigListView.h"
#include "windows/CViewManager.h"
#include "windows/CViewResizer.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace {

// Plain pointers that keep no window alive. A window enters once its creation has succeeded and
// leaves in Close or, at the latest, in its destructor, so a lookup does not meet a closed or
// deleted one.
std::vector<CResultsWindow*> gOpenWindows;

// The open document of the file (not counted), or null.
CDocument* DocumentWithFile(CFURLRef file) {
    AEValue* found = nullptr;
    if (!FindOpenDocumentByURL(file, &found) || !found)
        return nullptr;
    // An object of another class gives null here, yet the reference handed out by the lookup is
    // still given back below.
    auto* document = dynamic_cast<CDocument*>(found);
    TObjectRelease(found);  // the registry keeps the open document
    return document;
}

}  // namespace

void ShowResultsNote(CFStringRef text) {
    if (text && CFStringGetLength(text) > 0)
        ShowStatusBezelForMessage(text, nullptr);
}

// Finds the entry's document, opening the file if need be, then selects the entry's text and
// brings its window forward. An entry without a locator gives paramErr; a locator that is not a
// file URL gives fnfErr.
OSErr OpenResultEntry(XQResultEntry* entry) {
    CFURLRef locator = entry ? entry->locatorAsCFURL() : nullptr;
    if (!locator)
        return paramErr;
    auto scheme = Adopt(CFURLCopyScheme(locator));
    if (!scheme || CFStringCompare(scheme, CFSTR("file"), kCFCompareCaseInsensitive) != kCFCompareEqualTo)
        return fnfErr;
    CDocument* document = DocumentWithFile(locator);
    if (!document) {
        auto path = Adopt(CFURLCopyFileSystemPath(locator, kCFURLPOSIXPathStyle));
        CAETempDesc file;
        file.SetCFString(path);
        CAETempDesc alias;
        if (AECoerceDesc(file.Ptr(), typeFileURL, alias.Ptr()) != noErr)
            return fnfErr;
        // The application sends itself an open event, so the file opens as any other document
        // does. The reply is not read; the document is looked up again afterwards instead.
        if (OSErr err = AESendToSelf('aevt', 'odoc', kAENormalPriority, nullptr, "'----': [@]", alias.Ptr()))
            return err;
        document = DocumentWithFile(locator);
    }
    if (!document || !document->GetTextStorage())
        return fnfErr;
    CTextStorage* storage = document->GetTextStorage();
    const ResultRange range = entry->selectionRange();
    std::pair<SInt32, SInt32> selection =
        range.location >= 0 ? std::pair<SInt32, SInt32>{range.location, range.location + range.length}
                            : HardLineRange(storage, std::max(1L, entry->lineNumber()), false);
    const SInt32 length = storage->GetTextLength();
    // The text may be shorter than the entry expects: in a text of 100 characters, 120 to 125
    // becomes an empty selection at 100. The start is limited first because it is the lower bound
    // for the end.
    selection.first = std::clamp(selection.first, SInt32(0), length);
    selection.second = std::clamp(selection.second, selection.first, length);
    if (CTextView* view = FindTextViewShowing(storage)) {
        view->SetSelection(selection.first, selection.second, -1, true, false);
        if (CWindow* window = view->CView::GetWindow())
            SelectWindow(window->GetWindowRef());
    }
    return noErr;
}

SmartPtr<CResultsWindow> CResultsWindow::FindOrCreate(const std::vector<ObjectRef<XQResultEntry*>>& entries,
                                                      CFStringRef title, CFStringRef identifier, int flags) {
    // A reused window takes the new entries and flags but keeps the title it was made with.
    if (CResultsWindow* existing = FindByIdentifier(identifier)) {
        existing->SetEntries(entries, flags);
        return SmartPtr<CResultsWindow>(existing);
    }
    SmartPtr<CResultsWindow> window(new CResultsWindow(title, identifier, flags));
    // The constructor cannot return an error, so a missing window reference is the sign that
    // creation failed. The empty result becomes memFullErr in PresentResultsWindow.
    if (!window->GetWindowRef())
        return {};
    window->SetEntries(entries, flags);
    return window;
}

CResultsWindow* CResultsWindow::FindByIdentifier(CFStringRef identifier) {
    // Windows without an identifier are never matched, so each request without one makes a new
    // window.
    if (!identifier || CFStringGetLength(identifier) == 0)
        return nullptr;
    for (CResultsWindow* window : gOpenWindows)
        if (window->fIdentifier && CFEqual(window->fIdentifier.Get(), identifier))
            return window;
    return nullptr;
}

CResultsWindow::CResultsWindow(CFStringRef title, CFStringRef identifier, int flags)
    : CBrowserWindow(0, CFSTR("ResultsWindow")),
      fTitle(title ? title : CFSTR("Results")),
      fIdentifier(identifier),
      fFlags(flags) {
    const QDRect bounds = {80, 160, 800, 800};
    // Leaving here skips both the entry in gOpenWindows and RegisterSurfer. The destructor relies
    // on the two going together.
    if (Create(kDocumentWindowClass, kWindowStandardDocumentAttributes, bounds) != noErr)
        return;
    SetBaseTitle(fTitle.Get());
    gOpenWindows.push_back(this);
    RegisterSurfer();
}

CResultsWindow::~CResultsWindow() {
    // Being in gOpenWindows stands for being registered. After Close the window is no longer
    // there, so it is not unregistered twice.
    if (std::find(gOpenWindows.begin(), gOpenWindows.end(), this) != gOpenWindows.end())
        UnregisterSurfer();
    gOpenWindows.erase(std::remove(gOpenWindows.begin(), gOpenWindows.end(), this), gOpenWindows.end());
}

void CResultsWindow::FinishCreate() {
    // An existing list view means the split has been built, and running the browser's step again
    // would build it a second time.
    if (!GetWindowRef() || fListView)
        return CWindow::FinishCreate();
    // The bounds first: the split is placed in them.
    RestoreCustomPosition();
    CBrowserWindow::FinishCreate();
    GetViewManager()->SetFocus(fListView, false);
    // The entries can go in only now, because fList is set while the views are being created.
    if (fList)
        fList->SetEntries(fPendingEntries, fFlags);
    fPendingEntries.clear();
    LayoutViews();
}

CResultsPanelView* CResultsWindow::NewPanel() { return new CResultsPanelView(this, fFlags); }

CResultsList* CResultsWindow::NewList(const Rect& bounds, BigListGraphicsDelegate* delegate) {
    return new CResultsList(bounds, delegate, fFlags);
}

// Builds from the outside in, since each step reads the frame set before it: the panel is laid
// out, then the list view inside it, then the list inside that. If the list cannot be set, err
// becomes memFullErr and fList stays null.
CView* CResultsWindow::CreateListView(const Rect&, CViewResizer* splitter, OSStatus* err) {
    fPanel = NewPanel();
    GetViewManager()->AddView(fPanel, nullptr, nullptr, false);
    fPanel->Layout();
    fListView = new CResultsListView(this, fPanel);
    GetViewManager()->AddView(fListView, fPanel, nullptr, true);
    fListView->Layout();
    const Rect frame = fListView->GetFrame();
    // One point is left free on each side within the list view's frame: 38, 10, 595, 490 becomes
    // 39, 11, 594, 489.
    CResultsList* list =
        NewList(Rect(frame.top + 1, frame.left + 1, frame.bottom - 1, frame.right - 1), fListView->GetGraphicsDelegate());
    if (fListView->SetList(list, false) == noErr) {
        fList = list;
        fList->AddListener(this);
        // Comes after SetList, because the panel fetches the list from the view to listen to it.
        fPanel->AttachListView(fListView);
    } else {
        *err = memFullErr;
        return nullptr;
    }
    fListView->Layout();
    splitter->AddFirstSideView(fPanel);
    return fPanel;
}

OSStatus CResultsWindow::ShowSelectionInEditor() {
    if (fList)
        fList->ShowSelectionInEditor();
    return noErr;
}

OSStatus CResultsWindow::ShowEntryInEditor(XQResultEntry* entry) {
    CFURLRef locator = entry ? entry->locatorAsCFURL() : nullptr;
    auto scheme = locator ? Adopt(CFURLCopyScheme(locator)) : ObjectRef<CFStringRef>();
    // Also catches a null entry and one without a locator, as both leave the scheme empty; the
    // code below may therefore use entry freely. Showing the placeholder counts as success.
    if (!scheme || CFStringCompare(scheme, CFSTR("file"), kCFCompareCaseInsensitive) != kCFCompareEqualTo) {
        ShowPlaceholder(CFSTR("BROWSER_NO_EDITOR"));
        return noErr;
    }
    BrowserSelection selection;
    // An exact range wins; line and column serve entries whose location is negative.
    if (const ResultRange range = entry->selectionRange(); range.location >= 0) {
        selection.start = SInt32(range.location);
        selection.length = SInt32(range.length);
    } else {
        selection.line = entry->lineNumber();
        selection.column = entry->columnNumber();
    }
    return ShowURLInEditor(locator, &selection);
}

void CResultsWindow::ListenToMessage(CFStringRef message, TObject* object, void* param) {
    if (fList && CFStringCompare(message, kMsgBigListDidChangeSelectedItems, 0) == kCFCompareEqualTo)
        fList->ShowSelectionInEditor();
    else if (CFStringCompare(message, kMsgResultsShowEntry, 0) == kCFCompareEqualTo)
        ShowEntryInEditor(static_cast<XQResultEntry*>(param));
    // The base class gets every message, including the two handled above.
    CBrowserWindow::ListenToMessage(message, object, param);
}

namespace {

ObjectRef<CFStringRef> SavedBoundsKey(CFStringRef identifier) {
    // The identifier "Find" gives the key "BrowserWindowSavedBounds:Find". Without an identifier
    // there is no key, so the position is neither saved nor restored.
    if (!identifier || CFStringGetLength(identifier) == 0)
        return {};
    return Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@:%@"), CFSTR("BrowserWindowSavedBounds"),
                                          identifier));
}

}  // namespace

void CResultsWindow::SaveCustomPosition() {
    auto key = SavedBoundsKey(fIdentifier);
    QDRect bounds = {};
    if (!key || !GetWindowRef() || GetWindowBounds(GetWindowRef(), kWindowContentRgn, &bounds) != noErr ||
        bounds.top >= bounds.bottom || bounds.left >= bounds.right)
        return;
    // Saving makes the preferences manager if there is none, while restoring just gives up without
    // one.
    if (!CPrefManager::Shared())
        CPrefManager::MakeShared();
    CPrefManager::Shared()->SetRect(key, &bounds);
}

bool CResultsWindow::RestoreCustomPosition() {
    auto key = SavedBoundsKey(fIdentifier);
    QDRect bounds = {};
    // Empty or inverted bounds are refused on reading as well as on saving. On false the window
    // keeps the bounds it was created with.
    if (!key || !GetWindowRef() || !CPrefManager::Shared() || CPrefManager::Shared()->GetRect(key, &bounds) != noErr ||
        bounds.top >= bounds.bottom || bounds.left >= bounds.right)
        return false;
    return SetWindowBounds(GetWindowRef(), kWindowContentRgn, &bounds) == noErr;
}

bool CResultsWindow::Close(int savingOption, TAEServerEvent* event) {
    // Keeps the window alive to the end of this method, as closing may give up the last other
    // reference while members are still needed.
    SmartPtr<CResultsWindow> hold(this);
    // A refused close leaves the window registered and findable.
    if (!CBrowserWindow::Close(savingOption, event))
        return false;
    if (std::find(gOpenWindows.begin(), gOpenWindows.end(), this) != gOpenWindows.end())
        UnregisterSurfer();
    gOpenWindows.erase(std::remove(gOpenWindows.begin(), gOpenWindows.end(), this), gOpenWindows.end());
    return true;
}

void CResultsWindow::SetEntries(const std::vector<ObjectRef<XQResultEntry*>>& entries, int flags) {
    fFlags = flags;
    if (fList)
        fList->SetEntries(entries, flags);
    else
        fPendingEntries = entries;
}

std::vector<ObjectRef<XQResultEntry*>> CResultsWindow::Entries() const {
    if (!fList)
        return fPendingEntries;
    std::vector<ObjectRef<XQResultEntry*>> entries;
    fList->ForEachNode(nullptr, [&entries](CHierNode* each) -> OSErr {
        auto* node = static_cast<CResultsNode*>(each);
        // File rows carry no result of their own, so only entry nodes are collected.
        if (node->Kind() == kResultsEntryNode && node->Entry())
            entries.emplace_back(node->Entry());
        return noErr;
    });
    return entries;
}

std::vector<ObjectRef<CFURLRef>> CResultsWindow::CopyResultFiles(OSErr* err) const {
    if (err)
        *err = fList ? noErr : OSErr(10003);
    return fList ? fList->CopyResultLocators() : std::vector<ObjectRef<CFURLRef>>();
}

void CResultsWindow::GetMinimumSize(short* width, short* height) {
    CBrowserWindow::GetMinimumSize(width, height);
    *width = std::max<short>(*width, 450);
    *height = std::max<short>(*height, 300);
}

OSErr CResultsWindow::OpenSelection() { return fList ? fList->OpenSelection(false) : OSErr(paramErr); }

void CResultsWindow::RemoveSelectedResults() {
    if (fList)
        fList->RemoveSelectedEntries();
}

OSErr CResultsWindow::SelectAndShow(int row) {
    // SelectNextResult and SelectPreviousResult pass a row beyond either end when there is nothing
    // further, and it ends here with the alert sound. The caller must have checked that fList is
    // set.
    if (row < 0 || row >= fList->CountRows()) {
        PlayAlertSound();
        return userCanceledErr;
    }
    fList->SelectOnlyRow(row);
    BigListScrollToRow(fList->GetRecord(), row, kBigListScrollToTop, kBigListScrollToBottom);
    fList->ShowSelectionInEditor();
    // With the editor side hidden the entry is opened in its document; a
    // file that cannot be opened leaves the row selected.
    if (IsEditorVisible())
        return noErr;
    if (OSErr err = fList->OpenSelection(false))
        NSLog(NSSTR("The result could not be shown (%d)."), int(err));
    return noErr;
}

namespace {

int LastSelectedRow(CBigList* list) {
    // Stays -1 when nothing is selected; with rows 2, 5 and 6 selected the result is 6.
    int last = -1;
    for (int row = BigListGetFirstSelectedRow(list->GetRecord()); row >= 0;
         row = BigListNextSelectedRow(list->GetRecord(), row + 1))
        last = row;
    return last;
}

// A file row's first (last) entry row, the file row expanded first.
int EntryRowOfFile(CResultsNode* file, bool last) {
    if (!file->IsExpanded())
        file->Expand(false);
    auto* entry = static_cast<CHierNode*>(last ? file->GetLastChild() : file->GetFirstChild());
    // Asked for after the expansion, which changes the row numbers. A file without entries gives
    // its own row.
    return entry ? entry->GetRow() : file->GetRow();
}

}  // namespace

OSErr CResultsWindow::SelectNextResult() {
    if (!fList)
        return noErr;
    const int last = LastSelectedRow(fList);
    CResultsNode* from = last >= 0 ? fList->GetResultsNode(last) : nullptr;
    // Take file A at row 0 with entries at 1 and 2, and a collapsed file B at 3. From row 2 the
    // next row is 3, a file, so B is expanded and row 4 selected. From row 0 itself, or with no
    // selection, the search lands on A and selects row 1.
    int row = from && from->Kind() == kResultsFileNode ? last : last + 1;
    if (CResultsNode* node = row < fList->CountRows() ? fList->GetResultsNode(row) : nullptr;
        node && node->Kind() == kResultsFileNode)
        row = EntryRowOfFile(node, false);
    return SelectAndShow(row);
}

OSErr CResultsWindow::SelectPreviousResult() {
    if (!fList)
        return noErr;
    const int first = BigListGetFirstSelectedRow(fList->GetRecord());
    // Starts above the first selected row, or at the last row when nothing is selected.
    int row = (first < 0 ? fList->CountRows() : first) - 1;
    CResultsNode* node = row >= 0 ? fList->GetResultsNode(row) : nullptr;
    if (node && node->Kind() == kResultsFileNode) {
        if (node->IsExpanded()) {
            // Up from the file's first entry: on to the row before the file.
            auto* previous = static_cast<CResultsNode*>(node->GetPrevious());
            if (!previous)
                row = -1;
            else if (previous->Kind() == kResultsFileNode)
                row = EntryRowOfFile(previous, true);
        } else {
            // A collapsed file above the selection has entries not yet visited, so it is opened
            // and its last one taken.
            row = EntryRowOfFile(node, true);
        }
    }
    return SelectAndShow(row);
}

OSErr CResultsWindow::ExportToFile(CFURLRef file) {
    if (!file)
        return memFullErr;
    if (!fList)
        return OSErr(10003);
    auto text = Adopt(CFStringCreateMutable(nullptr, 0));
    // False asks for the text of the whole list, where CopySelection passes true for the selected
    // rows.
    if (OSErr err = fList->AppendEntriesText(text, false, '\n'))
        return err;
    // With a loss byte of 0, text that cannot be converted gives null instead of a file with
    // replaced characters.
    auto data = Adopt(CFStringCreateExternalRepresentation(nullptr, text, kCFStringEncodingUTF8, 0));
    char path[PATH_MAX] = {};
    if (!data || !CFURLGetFileSystemRepresentation(file, true, reinterpret_cast<UInt8*>(path), sizeof path))
        return coreFoundationUnknownErr;
    return static_cast<OSErr>(WriteStoredFile(path, data));
}

int CResultsWindow::HandleEvent(TAEServerEvent& event, AEResolveState& target, AEFlags flags,
                                AEResolveState* location) {
    if (event.GetEventClass() != 'Q*lt' || event.GetEventID() != 'EXPT' || !target.IsSelfTarget(this))
        return CBrowserWindow::HandleEvent(event, target, flags, location);
    AEFileRecord file;
    AEGetFileParameter(event.GetEvent(), file);
    // Must follow the reading of the file parameter, since a required parameter not yet read would
    // count as missed.
    event.CheckForMissedParams();
    auto url = Adopt(static_cast<CFURLRef>(file.CopyAbsoluteURL()));
    if (!url)
        RaiseOSErr(CODE_LOCATION, errAEDescNotFound);
    if (OSErr err = ExportToFile(url))
        RaiseOSErr(CODE_LOCATION, err);
    return kAEValueStatusDone;
}

// --- XTResultsList -----------------------------------------------------------------------------

int XTResultsList::DisplayFlags(int flags) const {
    // A flat or grouped flag from the caller wins; the display mode decides only when neither is
    // given.
    if (!(flags & (kResultsFlat | kResultsGrouped)) && GetDisplayMode() == kResultsDisplayFlat)
        flags |= kResultsFlat;
    return flags;
}

OSErr XTResultsList::ShowResultsWindow(int flags, CFStringRef title, CFStringRef identifier) {
    // With no entries nothing is opened, and a window already open under this identifier keeps its
    // old contents.
    if (entries_.empty())
        return noErr;
    return PresentResultsWindow([&] { return CResultsWindow::FindOrCreate(entries_, title, identifier, DisplayFlags(flags)); });
}

OSErr PresentResultsWindow(const std::function<SmartPtr<CResultsWindow>()>& make) {
    // The window is made inside the try as well, so an Exception from building, filling or opening
    // it comes back as an error code.
    try {
        SmartPtr<CResultsWindow> window = make();
        if (!window)
            return memFullErr;
        window->Open(nullptr);
        window->Show();
        SelectWindow(window->GetWindowRef());
    } catch (const Exception& e) {
        return static_cast<OSErr>(e.GetError());
    }
    return noErr;
}
