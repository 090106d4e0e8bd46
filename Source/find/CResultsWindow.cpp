#include "find/CResultsWindow.h"

#include "Foundation/NSLog.h"
#include "HIToolbox/HITheme.h"
#include "controls/CFlatList.h"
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

#include <algorithm>
#include <climits>
#include <vector>

namespace {

constexpr float kRowHeight = 18;
constexpr UInt16 kReturnKey = 13, kEnterKey = 3, kBackspaceKey = 8, kForwardDeleteKey = 127;
std::vector<CResultsWindow*> gOpenWindows;

class CResultRow : public CFlatListItem {
public:
    explicit CResultRow(XQResultEntry* entry) : fEntry(entry) {
        OSStatus err = noErr;
        fText = Adopt(entry->createCFStringForEntryText(&err));
    }
    XQResultEntry* Entry() const { return fEntry.Get(); }
    CFStringRef GetMatchText() override { return fText.Get(); }
    void Draw(Rect& rowRect, HIShapeRef, CGContextRef context) override {
        if (!fText)
            return;
        HIRect box = CGRectMake(rowRect.left + 6, rowRect.top + 2, rowRect.right - rowRect.left - 12,
                                rowRect.bottom - rowRect.top - 2);
        HIThemeTextInfo info;
        info.fontID = kThemeSmallSystemFont;
        info.truncationPosition = kHIThemeTextTruncationMiddle;
        info.truncationMaxLines = 1;
        const float ink = IsDrawnUnselected() ? 0 : 1;
        CGContextSetRGBFillColor(context, ink, ink, ink, 1);
        HIThemeDrawTextBox(fText.Get(), &box, &info, context, kHIThemeOrientationNormal);
    }

private:
    ObjectRef<XQResultEntry*> fEntry;
    ObjectRef<CFStringRef> fText;
};

// The list view fills the window and follows it as the window is resized.
class CResultsListView : public CBigListView {
public:
    using CBigListView::CBigListView;
    void Layout() override {
        const Rect content = CView::GetWindow()->GetContentBounds();
        const Rect frame(0, 0, content.bottom - content.top, content.right - content.left);
        if (!(frame == GetFrame()))
            SetFrame(frame);
        CBigListView::Layout();
    }
};

// The rows: a double click or Return opens the selected entry.
class CResultsListImpl : public CFlatList {
public:
    CResultsListImpl(CResultsWindow* owner, Rect bounds, BigListGraphicsDelegate* delegate)
        : CFlatList(bounds, delegate, true, kRowHeight, false, false, 0), fOwner(owner) {}
    OSStatus Click(FloatPoint point, UInt32 modifiers, double time, bool* doubleClick) override {
        bool isDouble = false;
        const OSStatus status = CFlatList::Click(point, modifiers, time, &isDouble);
        if (doubleClick)
            *doubleClick = isDouble;
        if (isDouble)
            fOwner->OpenSelection();
        return status;
    }
    bool HandleKeyDown(UInt16 charCode, UInt16 keyCode, UInt32 modifiers, double time) override {
        if (charCode == kReturnKey || charCode == kEnterKey) {
            fOwner->OpenSelection();
            return true;
        }
        if (charCode == kBackspaceKey || charCode == kForwardDeleteKey) {
            fOwner->RemoveSelectedResults();
            return true;
        }
        return CFlatList::HandleKeyDown(charCode, keyCode, modifiers, time);
    }

private:
    CResultsWindow* fOwner;
};

XQResultEntry* EntryOfRow(CBigList* list, int row) {
    auto* item = dynamic_cast<CResultRow*>(list ? list->GetItem(row) : nullptr);
    return item ? item->Entry() : nullptr;
}

// The open document of the file (not counted), or null.
CDocument* DocumentWithFile(CFURLRef file) {
    AEValue* found = nullptr;
    if (!FindOpenDocumentByURL(file, &found) || !found)
        return nullptr;
    auto* document = dynamic_cast<CDocument*>(found);
    TObjectRelease(found);  // the registry keeps the open document
    return document;
}

// The offsets of the 1-based line of the text.
std::pair<SInt32, SInt32> LineRange(CTextStorage* storage, long line) {
    StTextCharacters characters(storage);
    OSErr err = noErr;
    const UniChar* text = characters.GetCharacters(&err);
    const SInt32 length = characters.GetLength();
    SInt32 start = 0;
    for (long current = 1; current < line && start < length; ++start)
        if (text[start] == '\n')
            ++current;
    SInt32 end = start;
    while (end < length && text[end] != '\n')
        ++end;
    return {start, end};
}

}  // namespace

class CResultsList : public CResultsListImpl {
    using CResultsListImpl::CResultsListImpl;
};

void ShowResultsNote(CFStringRef text) { NSLog(NSSTR("%@"), text); }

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
                            : LineRange(storage, std::max(1L, entry->lineNumber()));
    const SInt32 length = storage->GetTextLength();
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
    if (CResultsWindow* existing = FindByIdentifier(identifier)) {
        existing->SetEntries(entries, flags);
        return SmartPtr<CResultsWindow>(existing);
    }
    SmartPtr<CResultsWindow> window(new CResultsWindow(title, identifier, flags));
    if (!window->GetWindowRef())
        return {};
    window->SetEntries(entries, flags);
    return window;
}

CResultsWindow* CResultsWindow::FindByIdentifier(CFStringRef identifier) {
    if (!identifier || CFStringGetLength(identifier) == 0)
        return nullptr;
    for (CResultsWindow* window : gOpenWindows)
        if (window->fIdentifier && CFEqual(window->fIdentifier.Get(), identifier))
            return window;
    return nullptr;
}

CResultsWindow::CResultsWindow(CFStringRef title, CFStringRef identifier, int flags)
    : fTitle(title ? title : CFSTR("Results")), fIdentifier(identifier), fFlags(flags) {
    const QDRect bounds = {120, 160, 460, 760};
    if (Create(kDocumentWindowClass, kWindowStandardDocumentAttributes, bounds) != noErr)
        return;
    SetWindowTitleWithCFString(GetWindowRef(), fTitle.Get());
    gOpenWindows.push_back(this);
}

CResultsWindow::~CResultsWindow() {
    gOpenWindows.erase(std::remove(gOpenWindows.begin(), gOpenWindows.end(), this), gOpenWindows.end());
}

void CResultsWindow::FinishCreate() {
    CWindow::FinishCreate();
    if (!GetWindowRef() || fListView)
        return;
    const Rect content = GetContentBounds();
    const Rect frame(0, 0, content.bottom - content.top, content.right - content.left);
    fListView = new CResultsListView(this, CBigListView::kNoBorder);
    fListView->SetFrame(frame);
    GetViewManager()->AddView(fListView, nullptr, nullptr, true);
    fList = new CResultsList(this, frame, fListView->GetGraphicsDelegate());
    if (fListView->SetList(fList, false) != noErr)
        fList = nullptr;
    fListView->Layout();
    GetViewManager()->SetFocus(fListView, false);
    SetEntries(std::vector<ObjectRef<XQResultEntry*>>(fEntries), fFlags);
    RestoreCustomPosition();
}

namespace {

ObjectRef<CFStringRef> SavedBoundsKey(CFStringRef identifier) {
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
    if (!CPrefManager::Shared())
        CPrefManager::MakeShared();
    CPrefManager::Shared()->SetRect(key, &bounds);
}

bool CResultsWindow::RestoreCustomPosition() {
    auto key = SavedBoundsKey(fIdentifier);
    QDRect bounds = {};
    if (!key || !GetWindowRef() || !CPrefManager::Shared() || CPrefManager::Shared()->GetRect(key, &bounds) != noErr ||
        bounds.top >= bounds.bottom || bounds.left >= bounds.right)
        return false;
    return SetWindowBounds(GetWindowRef(), kWindowContentRgn, &bounds) == noErr;
}

bool CResultsWindow::Close(int savingOption, TAEServerEvent* event) {
    SmartPtr<CResultsWindow> hold(this);
    if (!CWindow::Close(savingOption, event))
        return false;
    gOpenWindows.erase(std::remove(gOpenWindows.begin(), gOpenWindows.end(), this), gOpenWindows.end());
    return true;
}

void CResultsWindow::SetEntries(const std::vector<ObjectRef<XQResultEntry*>>& entries, int flags) {
    fEntries = entries;
    fFlags = flags;
    if (!fList)
        return;
    StBigListUpdate batch(fList->GetRecord());
    if (fList->CountRows() > 0)
        fList->DeleteRows(0, fList->CountRows());
    for (const auto& entry : fEntries)
        fList->Append(new CResultRow(entry.Get()));
}

void CResultsWindow::GetMinimumSize(short* width, short* height) {
    *width = 450;
    *height = 300;
}

OSErr CResultsWindow::OpenSelection() {
    if (!fList)
        return paramErr;
    const int row = BigListNextSelectedRow(fList->GetRecord(), 0);
    XQResultEntry* entry = row >= 0 ? EntryOfRow(fList, row) : nullptr;
    return entry ? OpenResultEntry(entry) : OSErr(paramErr);
}

void CResultsWindow::RemoveSelectedResults() {
    if (!fList)
        return;
    std::vector<int> rows;
    for (int row = BigListNextSelectedRow(fList->GetRecord(), 0); row >= 0;
         row = BigListNextSelectedRow(fList->GetRecord(), row + 1))
        rows.push_back(row);
    StBigListUpdate batch(fList->GetRecord());
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        XQResultEntry* entry = EntryOfRow(fList, *row);
        fEntries.erase(std::remove_if(fEntries.begin(), fEntries.end(),
                                      [entry](const ObjectRef<XQResultEntry*>& each) { return each.Get() == entry; }),
                       fEntries.end());
        fList->DeleteRows(*row, 1);
    }
}

OSErr CResultsWindow::SelectAndOpen(int row) {
    if (!fList || row < 0 || row >= fList->CountRows()) {
        PlayAlertSound();
        return userCanceledErr;
    }
    fList->SelectOnlyRow(row);
    BigListScrollToRow(fList->GetRecord(), row, 0, 0);
    return OpenSelection();
}

OSErr CResultsWindow::SelectNextResult() {
    if (!fList)
        return noErr;
    int last = -1;
    for (int row = BigListNextSelectedRow(fList->GetRecord(), 0); row >= 0;
         row = BigListNextSelectedRow(fList->GetRecord(), row + 1))
        last = row;
    return SelectAndOpen(last + 1);
}

OSErr CResultsWindow::SelectPreviousResult() {
    if (!fList)
        return noErr;
    const int first = BigListNextSelectedRow(fList->GetRecord(), 0);
    return SelectAndOpen((first < 0 ? fList->CountRows() : first) - 1);
}

OSErr CResultsWindow::ExportToFile(CFURLRef file) {
    if (!file)
        return memFullErr;
    auto text = Adopt(CFStringCreateMutable(nullptr, 0));
    for (const auto& entry : fEntries) {
        OSStatus err = noErr;
        auto line = Adopt(entry->createCFStringForEntryText(&err));
        if (!line)
            return static_cast<OSErr>(err ? err : coreFoundationUnknownErr);
        CFStringAppend(text.Get(), line);
        CFStringAppend(text.Get(), CFSTR("\n"));
    }
    auto data = Adopt(CFStringCreateExternalRepresentation(nullptr, text, kCFStringEncodingUTF8, 0));
    char path[PATH_MAX] = {};
    if (!data || !CFURLGetFileSystemRepresentation(file, true, reinterpret_cast<UInt8*>(path), sizeof path))
        return coreFoundationUnknownErr;
    return static_cast<OSErr>(WriteStoredFile(path, data));
}

int CResultsWindow::HandleEvent(TAEServerEvent& event, AEResolveState& target, AEFlags flags,
                                AEResolveState* location) {
    if (event.GetEventClass() != 'Q*lt' || event.GetEventID() != 'EXPT' || !target.IsSelfTarget(this))
        return CWindow::HandleEvent(event, target, flags, location);
    AEFileRecord file;
    AEGetFileParameter(event.GetEvent(), file);
    event.CheckForMissedParams();
    auto url = Adopt(static_cast<CFURLRef>(file.CopyAbsoluteURL()));
    if (!url)
        RaiseOSErr(CODE_LOCATION, errAEDescNotFound);
    if (OSErr err = ExportToFile(url))
        RaiseOSErr(CODE_LOCATION, err);
    return kAEValueStatusDone;
}

// --- XTResultsList -----------------------------------------------------------------------------

OSErr XTResultsList::ShowResultsWindow(int flags, CFStringRef title, CFStringRef identifier) {
    if (entries_.empty())
        return noErr;
    if (!(flags & (kResultsFlat | kResultsGrouped)) && GetDisplayMode() == kResultsDisplayFlat)
        flags |= kResultsFlat;
    try {
        SmartPtr<CResultsWindow> window = CResultsWindow::FindOrCreate(entries_, title, identifier, flags);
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
