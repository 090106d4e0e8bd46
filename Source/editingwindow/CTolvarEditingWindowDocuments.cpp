// The editing window's document list: adding, showing, selecting and
// closing documents, moving one in from another editing window, the display
// order, the title, proxy icon and modified mark, and the list's messages.

#include "editingwindow/CTolvarEditingWindow.h"
#include "editingwindow/CNavbarView.h"

#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFDate.h"
#include "HIToolbox/WindowProxies.h"
#include "HIToolbox/MacWindows.h"
#include "documents/CTextDocument.h"
#include "editingwindow/CEditingTextView.h"
#include "editingwindow/CEditorPlaceholderView.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/PreferenceQueries.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "textengine/CTextStorage.h"
#include "windows/CTextContainerView.h"
#include "windows/CViewManager.h"
#include "windows/MAEWindowManager.h"

#include <algorithm>
#include <memory>

namespace {

// Keeps one record per open document (document, text view, time added) and switches the window
// between them. SetDocument adds a record at the end; ShowDocumentRecord moves the chosen one to
// the front, makes its document current and swaps the visible view; DocumentClosed removes one and
// shows the next. The current document's record must stand first, because GetTextView looks only
// there. Changes to the list run between BeginDocumentListChange and EndDocumentListChange, which
// announce it once and drop the cached documents menu. Title, proxy icon and modified mark follow
// the current document, through a timer when several documents are open.
constexpr OSType kClassWorksheet = 'ShlD';
constexpr OSType kWorksheetLanguage = 'ShWk';
// Digits compare by value, so "file 2" sorts before "file 10", and case does not matter.
constexpr CFStringCompareFlags kDisplayOrderComparison =
    kCFCompareCaseInsensitive | kCFCompareLocalized | kCFCompareNumerically;

// Both strings present and different: their order; else 0.
CFComparisonResult CompareIfBothDiffer(CFStringRef a, CFStringRef b) {
    // A missing string counts as equal, so the caller falls through to its next criterion.
    if (!a || !b)
        return kCFCompareEqualTo;
    return CFStringCompare(a, b, kDisplayOrderComparison);
}

// Names, then locations, then the time added.
bool ComesBeforeInDisplayOrder(const CTolvarEditingWindow::MDInfo& a, const CTolvarEditingWindow::MDInfo& b) {
    auto nameA = Adopt(a.document->CopyDisplayName());
    auto nameB = Adopt(b.document->CopyDisplayName());
    if (CFComparisonResult order = CompareIfBothDiffer(nameA, nameB))
        return order == kCFCompareLessThan;
    auto locationA = Adopt(a.document->CopyLocationString());
    auto locationB = Adopt(b.document->CopyLocationString());
    if (CFComparisonResult order = CompareIfBothDiffer(locationA, locationB))
        return order == kCFCompareLessThan;
    // Reached when names and locations do not decide, for example two documents with the same name
    // and no location: the one added first comes first.
    return a.addedTime < b.addedTime;
}

}  // namespace

// --- Lookups -------------------------------------------------------------------------------------

long CTolvarEditingWindow::IndexOfDocument(CDocument* document) const {
    // Compares object identity, not names or files. The result is valid only until the list next
    // changes, since showing a document reorders it.
    for (size_t index = 0; index < fDocuments.size(); ++index)
        if (fDocuments[index].document.Get() == document)
            return long(index);
    return -1;
}

// The pointer is borrowed from the record; the caller gets no reference of its own.
CDocument* CTolvarEditingWindow::FindDocumentByID(UInt32 uniqueID) const {
    for (const MDInfo& record : fDocuments)
        if (record.document->GetUniqueID() == uniqueID)
            return record.document.Get();
    return nullptr;
}

// CWindow::GetCurrentDocument hands out a reference that the caller must release. The SmartPtr
// takes its own before that one is given back, so the document stays alive throughout.
SmartPtr<CDocument> CTolvarEditingWindow::GetCurrentDocumentRef() {
    CDocument* current = CWindow::GetCurrentDocument();
    SmartPtr<CDocument> held(current);
    TObjectRelease(current);
    return held;
}

CTextView* CTolvarEditingWindow::GetTextView() const {
    // The current document's record is the first.
    CDocument* current = const_cast<CTolvarEditingWindow*>(this)->CWindow::GetCurrentDocument();
    if (!current)
        return nullptr;
    // The reference can go at once, because the pointer is only compared below and not used to
    // reach the document.
    TObjectRelease(current);
    return fDocuments.empty() || fDocuments.front().document.Get() != current ? nullptr : fDocuments.front().textView;
}

DocumentTextView* CTolvarEditingWindow::GetFocusTextView() {
    return dynamic_cast<CEditingTextView*>(GetTextView());
}

CEditingTextView* CTolvarEditingWindow::GetEditingTextView(CDocument* document) const {
    const long index = IndexOfDocument(document);
    return index < 0 ? nullptr : fDocuments[size_t(index)].textView;
}

DocumentTextView* CTolvarEditingWindow::GetTextViewForDocument(CDocument* document) {
    return GetEditingTextView(document);
}

// Unlike FindDocumentByID, this returns a retained document, which the caller must release.
CDocument* CTolvarEditingWindow::GetDocumentForView(CView* view) {
    for (const MDInfo& record : fDocuments)
        if (record.textView == view)
            return TObjectRetain(record.document.Get());
    return nullptr;
}

// Sorts a copy. fDocuments itself stays in last-shown order, on which GetTextView and the
// next-document step depend.
std::vector<CTolvarEditingWindow::MDInfo> CTolvarEditingWindow::GetDocumentsInDisplayOrder() const {
    std::vector<MDInfo> ordered = fDocuments;
    std::stable_sort(ordered.begin(), ordered.end(), ComesBeforeInDisplayOrder);
    return ordered;
}

// --- Messages of the list ------------------------------------------------------------------------

void CTolvarEditingWindow::BeginDocumentListChange() {
    if (++fChangeDepth == 1)
        BroadcastMessage(kMsgTolvarEditingWindowWillChangeDocumentList, this, nullptr, 0);
}

void CTolvarEditingWindow::EndDocumentListChange() {
    // A surplus call is ignored, so the depth cannot fall below zero.
    if (fChangeDepth <= 0)
        return;
    if (--fChangeDepth > 0)
        return;
    // The menu goes before the message, so a receiver that asks for it gets one rebuilt from the
    // new list.
    ReleaseDocumentsMenu();
    if (MAEWindowManager* manager = MAEWindowManager::Get())
        manager->WindowListChanged();
    BroadcastMessage(kMsgTolvarEditingWindowDidChangeDocumentList, this, nullptr, 0);
}

// For a change made outside a bracket. Inside one it does nothing, since the outermost
// EndDocumentListChange will announce the change anyway.
void CTolvarEditingWindow::NoteDocumentListChanged() {
    if (fChangeDepth > 0)
        return;
    BeginDocumentListChange();
    EndDocumentListChange();
}

// RemoveRecordAt sends this while the record is still in the list, so a receiver can still find
// the document's view.
void CTolvarEditingWindow::BroadcastDocumentMessage(CDocument* document) {
    BroadcastMessage(kMsgTolvarEditingWindowWillRemoveDocument, this, document, 0);
}

// A null document announces that none is selected. The check mark in the documents menu depends on
// the current document, so the marks become stale here, although the menu's items remain valid.
void CTolvarEditingWindow::BroadcastDocumentListMessage(CDocument* document) {
    BroadcastMessage(kMsgTolvarEditingWindowDidSelectDocument, this, document, kBroadcastParamPointer);
    fMenuMarksStale = true;
    LayoutNavigationBarItems();
}

// The bar's items show by the switches of the document now shown.
void CTolvarEditingWindow::LayoutNavigationBarItems() {
    if (CNavbarView* bar = MNavigationBarHost::GetNavigationBarView())
        bar->Layout();
}

// --- Adding ----------------------------------------------------------------------------------------

void CTolvarEditingWindow::ApplyDisplayFlags(CEditingTextView* view) {
    view->SetShowLineNumbers(fShowLineNumbers);
    view->SetShowGutter(fShowGutter);
    view->SetShowTabStops(fShowTabStops);
    view->SetShowPageGuide(fShowPageGuide);
}

// The window listens to both view and document, and the view to its document. Only a CTextDocument
// listens back to the view.
void CTolvarEditingWindow::WireDocument(const MDInfo& record) {
    CDocument* document = record.document.Get();
    record.textView->AddListener(this);
    document->AddListener(record.textView);
    document->AddListener(this);
    if (dynamic_cast<CTextDocument*>(document))
        record.textView->AddListener(document);
}

void CTolvarEditingWindow::UnwireDocument(const MDInfo& record) {
    CDocument* document = record.document.Get();
    document->RemoveListener(record.textView);
    document->RemoveListener(this);
    record.textView->RemoveListener(document);
}

// Adds a document with a new view, or just selects it if it is already listed. A null document
// raises. On failure before the view joins the view manager, the record, listeners, status bar
// items and view are undone and the exception goes on to the caller.
void CTolvarEditingWindow::SetDocument(CDocument* document) {
    if (!document)
        TObject::NilObjectReference();
    if (IndexOfDocument(document) >= 0) {
        SetSelectedDocument(document);
        return;
    }
    SmartPtr<CDocument> held(document);
    auto* text = dynamic_cast<CTextDocument*>(document);
    // Read before the new view is made, since the steps below depend on whether the document
    // already had a view elsewhere.
    const bool hadActiveView = text && text->GetActiveView();
    BeginDocumentListChange();
    OSErr error = noErr;
    CEditingTextView* view = nullptr;
    bool appended = false;
    try {
        view = NewTextView(&error, document);
        if (!view)
            RaiseOSErr(CODE_LOCATION, error ? error : OSErr(memFullErr));
        ApplyDisplayFlags(view);
        // A further view of a document takes over whether the active view can be edited; a first
        // view goes by the document's own lock state.
        if (text && hadActiveView)
            if (auto* other = dynamic_cast<CTextView*>(text->GetActiveView()))
                view->SetModifiable(other->IsModifiable());
        if (text && !hadActiveView)
            view->SetModifiable(text->IsUnlocked());
        AddStatusBarItems(view);
        fDocuments.push_back(MDInfo{held, view, CFAbsoluteTimeGetCurrent()});
        // Tells the handler whether there is a record to take back. Without it, a failure in
        // NewTextView would pop some other document's record.
        appended = true;
        WireDocument(fDocuments.back());
    } catch (...) {
        if (appended) {
            UnwireDocument(fDocuments.back());
            fDocuments.pop_back();
        }
        if (view)
            RemoveStatusBarOf(view);
        delete view;
        // Balances the Begin above; otherwise the depth would stay raised and later list changes
        // would go unannounced.
        EndDocumentListChange();
        throw;
    }
    GetViewManager()->AddView(view, fTextContainer, nullptr, true);
    // Hidden until ShowDocumentRecord shows it, so a quietly added document does not cover the
    // current one.
    view->SetVisible(false);
    // The first view of a document read from its file takes the state kept for it.
    if (text && !hadActiveView && text->HasStoredState())
        text->ApplyStoredStateToView(view);
    if (document->GetClass() == kClassWorksheet)
        if (CTextStorage* storage = document->GetTextStorage())
            storage->SetLanguage(kWorksheetLanguage, true);
    // The bracket closes before the document is shown, so receivers hear of the longer list before
    // they hear of the selection.
    EndDocumentListChange();
    // With fAddingQuietly set, as in ShowDocument, the new record stays last and the caller
    // decides about selecting it.
    if (!fAddingQuietly)
        ShowDocumentRecord(fDocuments.back(), fDocuments.size() - 1);
    if (fPlaceholder)
        fPlaceholder->SetVisible(false);
}

// --- Showing -------------------------------------------------------------------------------------

void CTolvarEditingWindow::ShowDocumentRecord(const MDInfo& shown, size_t index) {
    const MDInfo record = shown;  // the list moves under it
    const SmartPtr<CDocument> shownBefore = GetCurrentDocumentRef();
    if (record.document == shownBefore)
        return;
    // The view of the document shown until now, wherever its record stands
    // (the next-document step has already moved it to the end).
    if (CTextView* current = GetEditingTextView(shownBefore.Get())) {
        // Text still being composed by an input method is confirmed while its view is still
        // showing.
        if (CTextStorage* storage = current->GetTextStorage())
            storage->ConfirmInlineInput();
        current->SetVisible(false);
    }
    if (fPlaceholder)
        fPlaceholder->SetVisible(false);
    // First in the list before it becomes current, so that those who hear of
    // the change find its view (GetTextView).
    if (index < fDocuments.size() && fDocuments[index].document == record.document && index != 0) {
        fDocuments.erase(fDocuments.begin() + long(index));
        fDocuments.insert(fDocuments.begin(), record);
    }
    // The document's active view before the change is announced, so that
    // those who follow the document find this view through it; a window
    // behind another showing the document leaves that one's view active.
    auto* text = dynamic_cast<CTextDocument*>(record.document.Get());
    if (text && (IsActive() || !text->GetActiveView()))
        MakeActiveView(record);
    SetCurrentDocument(record.document.Get());
    CEditingTextView* view = record.textView;
    view->SetFrame(GetTextAreaBounds());
    view->SetVisible(true);
    view->Layout();
    // DocumentClosed sets fKeepFocus so that replacing a closed document does not take the focus
    // from another view, such as one in the navigation bar.
    if (!fKeepFocus && !view->IsFocus())
        GetViewManager()->SetFocus(view, false);
    if (IsKeyWindow())
        view->SetActive(view->IsFocus());
    view->Invalidate();
    LayoutNavigationBarItems();
}

// Null clears the selection; a document that is not in the list is ignored without an error.
void CTolvarEditingWindow::SetSelectedDocument(void* selected) {
    auto* document = static_cast<CDocument*>(selected);
    if (document) {
        if (document == GetCurrentDocumentRef().Get())
            return;
        // Works on a copy, because ShowDocumentRecord reorders fDocuments.
        const std::vector<MDInfo> records = fDocuments;
        for (size_t index = 0; index < records.size(); ++index)
            if (records[index].document.Get() == document) {
                ShowDocumentRecord(records[index], index);
                return;
            }
        return;
    }
    BroadcastDocumentListMessage(nullptr);
    ClearCurrentDocumentQuietly();
}

// No current document, the placeholder showing; the title stays. The
// reference on the document shown before goes, as without a document; the
// window keeps hearing all its documents.
void CTolvarEditingWindow::ClearCurrentDocumentQuietly() {
    if (fPlaceholder) {
        fPlaceholder->Layout();
        fPlaceholder->SetVisible(true);
    }
    // Must come before the current document is cleared, since GetTextView finds the view through
    // it.
    if (CTextView* current = GetTextView())
        current->SetVisible(false);
    // Held on just for the inherited call and turned off on both ways out, so an exception cannot
    // leave it set.
    SetOwnTitleHandling(true);
    try {
        CTextWindow::SetCurrentDocument(nullptr);
    } catch (...) {
        SetOwnTitleHandling(false);
        throw;
    }
    SetOwnTitleHandling(false);
    ListenToEveryDocument();
}

void CTolvarEditingWindow::ListenToEveryDocument() {
    for (const MDInfo& record : fDocuments)
        record.document->AddListener(this);
}

// Changes the current document and announces it, but does not swap views; ShowDocumentRecord does
// that around this call.
void CTolvarEditingWindow::SetCurrentDocument(CDocument* document) {
    if (document == GetCurrentDocumentRef().Get())
        return;
    SetOwnTitleHandling(true);
    try {
        CTextWindow::SetCurrentDocument(document);
    } catch (...) {
        SetOwnTitleHandling(false);
        throw;
    }
    SetOwnTitleHandling(false);
    ListenToEveryDocument();
    // With at most one document the title is set at once and a waiting timer dropped. With more,
    // one timer is shared, so stepping quickly through several documents updates the title once,
    // for the last.
    if (fDocuments.size() <= 1) {
        fTitleTimer.reset();
        SmartPtr<CDocument> current = GetCurrentDocumentRef();
        UpdateTitleForDocument(current.Get());
        UpdateProxyIcon(current.Get());
        UpdateWindowModified();
    } else if (!fTitleTimer) {
        fTitleTimer.reset(CTimer::NewTimer(this, 0, nullptr, 0, false));
    }
    BroadcastDocumentListMessage(document);
}

void CTolvarEditingWindow::TimerFired(CTimer* timer, UInt32 message, void* data) {
    if (!timer || timer != fTitleTimer.get()) {
        CTextWindow::TimerFired(timer, message, data);
        return;
    }
    FlushTitleUpdate();
}

void CTolvarEditingWindow::FlushTitleUpdate() {
    if (!fTitleTimer)
        return;
    // Moved out first, so a document change during the update can start a new timer. The old one
    // lives until this method returns, which matters when TimerFired was called by that very
    // timer.
    const std::unique_ptr<CTimer> done = std::move(fTitleTimer);
    SmartPtr<CDocument> current = GetCurrentDocumentRef();
    UpdateTitleForDocument(current.Get());
    UpdateProxyIcon(current.Get());
    UpdateWindowModified();
}

CFStringRef CTolvarEditingWindow::CopyDisplayName() {
    // A delayed title update may still be waiting; without this the name of the previous document
    // could be returned.
    FlushTitleUpdate();
    return CTextWindow::CopyDisplayName();
}

// Looks the index up afresh, as the list may have been reordered since the caller got the
// document. An unlisted document brings up an alert; the overload taking an ID returns the error
// instead.
void CTolvarEditingWindow::SelectDocumentFromMenu(CDocument* document) {
    const long index = IndexOfDocument(document);
    if (index < 0) {
        ShowErrorAlert(errAENoSuchObject);
        return;
    }
    ShowDocumentRecord(fDocuments[size_t(index)], size_t(index));
    Select();
}

CDocument* CTolvarEditingWindow::GetNavbarCurrentDocument() { return GetCurrentDocumentRef().Get(); }

OSStatus CTolvarEditingWindow::SelectDocumentFromMenu(UInt32 documentID) {
    CDocument* document = FindDocumentByID(documentID);
    if (!document)
        return errAENoSuchObject;
    SelectDocumentFromMenu(document);
    return noErr;
}

// --- Title, proxy, modified mark ----------------------------------------------------------------------

bool CTolvarEditingWindow::UpdateTitleForDocument(CDocument* document) {
    // The "no editor" title is used only when there is really no current document; null alone is
    // passed on to the inherited method.
    if (!document && !GetCurrentDocumentRef()) {
        auto title = Adopt(CFBundleCopyLocalizedString(CFBundleGetMainBundle(), CFSTR("BROWSER_NO_EDITOR"),
                                                       CFSTR(""), nullptr));
        if (title)
            SetName(title);
        return true;
    }
    return CTextWindow::UpdateTitleForDocument(document);
}

void CTolvarEditingWindow::UpdateProxyIcon(CDocument* document) {
    if (!document && !GetCurrentDocumentRef()) {
        if (WindowRef window = GetWindowRef())
            RemoveWindowProxy(window);
        return;
    }
    CTextWindow::UpdateProxyIcon(document);
}

void CTolvarEditingWindow::UpdateEditedState(CDocument* document) {
    if (document && IndexOfDocument(document) >= 0)
        UpdateWindowModified();
}

void CTolvarEditingWindow::UpdateWindowModified() {
    WindowRef window = GetWindowRef();
    if (!window)
        return;
    bool modified = false;
    // With this preference on, one dirty document anywhere in the list marks the window; otherwise
    // only the current document counts.
    if (GetDiagnosticPreference(CFSTR("WindowModifiedBasedOnAllDocuments"))) {
        for (const MDInfo& record : fDocuments)
            modified = modified || record.document->IsDirty();
    } else if (SmartPtr<CDocument> current = GetCurrentDocumentRef()) {
        modified = current->IsDirty();
    }
    SetWindowModified(window, modified);
}

// --- Closing and moving --------------------------------------------------------------------------

void CTolvarEditingWindow::MakeActiveView(const MDInfo& record) {
    if (auto* text = dynamic_cast<CTextDocument*>(record.document.Get()))
        text->SetActiveView(record.textView);
}

// Gives up the active view only if it is this record's, then offers the role to the first other
// window showing the document, or to none.
void CTolvarEditingWindow::ForgetActiveView(const MDInfo& record) {
    auto* text = dynamic_cast<CTextDocument*>(record.document.Get());
    if (!text || text->GetActiveView() != static_cast<DocumentTextView*>(record.textView))
        return;
    DocumentTextView* successor = nullptr;
    for (WindowRef each = GetWindowList(); each && !successor; each = GetNextWindow(each))
        if (CWindow* other = GetCWindowFromWindowRef(each); other && other != this)
            successor = other->GetTextViewForDocument(text);
    text->SetActiveView(successor);
}

void CTolvarEditingWindow::SetActive(bool active) {
    // Activating the window makes its view the document's active one again, which matters when
    // several windows show the same document.
    if (active && !fDocuments.empty() && fDocuments.front().document == GetCurrentDocumentRef())
        MakeActiveView(fDocuments.front());
    CTextWindow::SetActive(active);
}

void CTolvarEditingWindow::RemoveRecordAt(size_t index) {
    // The copy keeps the document and the view pointer usable after the erase. The view is deleted
    // last, since the steps before still use it.
    const MDInfo record = fDocuments[index];
    ForgetActiveView(record);
    BroadcastDocumentMessage(record.document.Get());
    UnwireDocument(record);
    fDocuments.erase(fDocuments.begin() + long(index));
    RemoveStatusBarOf(record.textView);
    GetViewManager()->DeleteView(record.textView);
}

void CTolvarEditingWindow::DocumentClosed(CDocument* document) {
    if (!document)
        return;
    SmartPtr<CDocument> closing(document);
    // This and the focus are noted before the removal, after which the closed view can no longer
    // be asked.
    const bool wasCurrent = document == GetCurrentDocumentRef().Get();
    CEditingTextView* closingView = GetEditingTextView(document);
    const bool hadFocus = wasCurrent && closingView && closingView->IsFocus();
    BeginDocumentListChange();
    const long index = IndexOfDocument(document);
    if (index >= 0)
        RemoveRecordAt(size_t(index));
    EndDocumentListChange();
    if (wasCurrent) {
        SetCurrentDocument(nullptr);
        if (!fDocuments.empty()) {
            const bool keptFocus = fKeepFocus;
            fKeepFocus = true;
            // The front record is now the one shown most recently before: closing A in A, B, C
            // shows B.
            SetSelectedDocument(fDocuments.front().document.Get());
            fKeepFocus = keptFocus;
            // The focus moves to the replacement only if the closed document's view had it.
            if (hadFocus)
                GetViewManager()->SetFocus(fDocuments.front().textView, false);
        }
    }
    if (!fDocuments.empty())
        return;
    if (ClosesWithLastDocument()) {
        BroadcastMessage(kMsgWindowRemovedLastDocument, this, nullptr, 0);
        // A window already closing gets no second close event.
        if (!IsClosing() && IsOpened())
            SendCloseEvent(kAESaveOptionDontSave);
    } else {
        BroadcastDocumentListMessage(nullptr);
        if (fPlaceholder)
            fPlaceholder->SetVisible(true);
        UpdateTitleForDocument(nullptr);
    }
    UpdateWindowModified();
}

// Moves a document into this window from the one that shows it, or simply adds it if no window
// does. A document already here is at most selected.
void CTolvarEditingWindow::ShowDocument(CDocument* document, bool select) {
    if (!document)
        TObject::NilObjectReference();
    if (IndexOfDocument(document) >= 0) {
        if (select)
            SetSelectedDocument(document);
        return;
    }
    SmartPtr<CDocument> held(document);
    // Saved and put back at the end, so that the move itself does not alter the document's changed
    // state.
    const bool dirty = document->IsDirty();
    const bool modified = document->IsModified();
    SmartPtr<AEValue> shownIn = document->GetNthWindow('cwin', 1);
    auto* other = dynamic_cast<CTolvarEditingWindow*>(shownIn.Get());
    if (shownIn && !other)
        RaiseOSErr(CODE_LOCATION, errAECoercionFail);
    const bool quietly = fAddingQuietly;
    fAddingQuietly = true;
    try {
        // Added here before it leaves the other window: a failure leaves it where it was, and the
        // other window can find this new view as successor to its active view.
        SetDocument(document);
    } catch (...) {
        fAddingQuietly = quietly;
        throw;
    }
    fAddingQuietly = quietly;
    if (other)
        other->DocumentClosed(document);
    if (select) {
        SetSelectedDocument(document);
        Select();
    }
    document->SetDirty(dirty);
    document->SetModified(modified);
}
