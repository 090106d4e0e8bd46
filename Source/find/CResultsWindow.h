#pragma once
// CResultsWindow ('RslW'): a browser window listing result entries (checker
// messages, search matches): the kind filters and the Open button at the
// top, the results list below them (grouped by file, flat, or a file row for
// each run of two or more entries) and the embedded editor under the list.
// Selecting one row shows its file in the editor with the entry's range (or
// line) selected; no row or several show the placeholder. The editor edits
// the document itself, so the rows follow what is typed there as they do in
// any window of the document. A double click, Return or Open opens the
// selected entries' files in the editor at their ranges or lines; next and
// previous result walk the entries. A window made with an identifier is
// reused for the same identifier (exact comparison), its rows replaced, and
// keeps its bounds under that identifier.
//
// Opening an entry never runs anything: only file locators are opened, and
// only as documents of the editor.
//
// Life: FindOrCreate answers a counted reference; the window lives while it
// is open. Its entries wait until the window is built, then go to the list
// (owned by its list view). Main thread.

#include "browser/CBrowserSurfer.h"
#include "browser/CBrowserWindow.h"
#include "find/XTResultsList.h"

#include <functional>

class BigListGraphicsDelegate;
class CResultsList;
class CResultsListView;
class CResultsPanelView;

// Shows a transient note (no results); logged where there is no bezel.
void ShowResultsNote(CFStringRef text);

// Opens the entry's file in the editor and selects its range, or its line;
// fnfErr for a locator that is not a file.
OSErr OpenResultEntry(XQResultEntry* entry);

class CResultsWindow;
// Opens the window make answers, brings it to the front and selects it;
// memFullErr when it made none, the status of what it raised.
OSErr PresentResultsWindow(const std::function<SmartPtr<CResultsWindow>()>& make);

class CResultsWindow : public CBrowserWindow, public CBrowserSurfer {
public:
    static SmartPtr<CResultsWindow> FindOrCreate(const std::vector<ObjectRef<XQResultEntry*>>& entries,
                                                 CFStringRef title, CFStringRef identifier, int flags);
    // The open results window of that identifier; not counted.
    static CResultsWindow* FindByIdentifier(CFStringRef identifier);

    void SetEntries(const std::vector<ObjectRef<XQResultEntry*>>& entries, int flags);
    // The entries of the entry rows, in list order.
    std::vector<ObjectRef<XQResultEntry*>> Entries() const;
    CResultsList* List() const { return fList; }
    CResultsPanelView* Panel() const { return fPanel; }
    CResultsListView* ListView() const { return fListView; }
    // The files of the rows, one per run of entries with equal locators;
    // 10003 in *err without a list.
    std::vector<ObjectRef<CFURLRef>> CopyResultFiles(OSErr* err) const;
    // The selected entries opened, one per file; paramErr without a list.
    OSErr OpenSelection();
    // The selected rows and their entries removed (Delete and Clear).
    void RemoveSelectedResults();
    // The next (previous) entry selected and opened (a file that cannot be
    // opened is logged, the row stays selected), a collapsed file row on
    // the way expanded; userCanceledErr (and the alert sound) past the ends.
    OSErr SelectNextResult();
    OSErr SelectPreviousResult();
    // The entry shown in the editor: its file with its range or line
    // selected; the placeholder for null or a locator that is not a file.
    OSStatus ShowEntryInEditor(XQResultEntry* entry);

    // CBrowserSurfer: next and previous result.
    OSStatus SurfNext() override { return SelectNextResult(); }
    OSStatus SurfPrevious() override { return SelectPreviousResult(); }

    // The rows' texts ("path:line: message"), one a line, written to the file
    // as UTF-8: a new file put in place of the old one in one step, so a
    // failed export leaves the old file as it was.
    OSErr ExportToFile(CFURLRef file);
    // 'Q*lt'/'EXPT' with 'kfil' the file: ExportToFile.
    int HandleEvent(TAEServerEvent& event, AEResolveState& target, AEFlags flags, AEResolveState* location) override;

    DescType GetClass() override { return 'RslW'; }
    bool IsKindOfClass(DescType cls) override { return cls == 'RslW' || CBrowserWindow::IsKindOfClass(cls); }
    void GetMinimumSize(short* width, short* height) override;
    void FinishCreate() override;
    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;
    bool Close(int savingOption, TAEServerEvent* event) override;
    // A window with an identifier keeps its bounds under
    // "BrowserWindowSavedBounds:<identifier>" when it goes away and comes
    // back there when one of that identifier opens again.
    void SaveCustomPosition() override;
    bool RestoreCustomPosition() override;

protected:
    CResultsWindow(CFStringRef title, CFStringRef identifier, int flags);
    ~CResultsWindow() override;

    CView* CreateListView(const Rect& listFrame, CViewResizer* splitter, OSStatus* err) override;
    OSStatus ShowSelectionInEditor() override;
    // The panel and the list of the window's kind (not yet in the view tree).
    virtual CResultsPanelView* NewPanel();
    virtual CResultsList* NewList(const Rect& bounds, BigListGraphicsDelegate* delegate);
    int GetFlags() const { return fFlags; }

private:
    OSErr SelectAndShow(int row);

    ObjectRef<CFStringRef> fTitle, fIdentifier;
    int fFlags;
    std::vector<ObjectRef<XQResultEntry*>> fPendingEntries;
    CResultsPanelView* fPanel = nullptr;    // owned by the view manager
    CResultsListView* fListView = nullptr;  // owned by the view manager
    CResultsList* fList = nullptr;      // owned by the list view
};
