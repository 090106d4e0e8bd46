#pragma once
// CResultsWindow ('RslW'): a window listing result entries — checker
// messages, search matches — one row each ("file:line: message"). A double
// click or Return opens the selected entry's file in the editor at its range
// or line; next and previous result walk the rows. A window made with an
// identifier is reused for the same identifier (exact comparison), its rows
// replaced.
//
// Opening an entry never runs anything: only file locators are opened, and
// only as documents of the editor.
//
// Life: FindOrCreate answers a counted reference; the window lives while it
// is open. Its list (owned by its list view) holds the entries. Main thread.

#include "find/XTResultsList.h"
#include "windows/CWindow.h"

class CBigListView;
class CResultsList;

// Shows a transient note (no results); logged where there is no bezel.
void ShowResultsNote(CFStringRef text);

// Opens the entry's file in the editor and selects its range, or its line;
// fnfErr for a locator that is not a file.
OSErr OpenResultEntry(XQResultEntry* entry);

class CResultsWindow : public CWindow {
public:
    static SmartPtr<CResultsWindow> FindOrCreate(const std::vector<ObjectRef<XQResultEntry*>>& entries,
                                                 CFStringRef title, CFStringRef identifier, int flags);
    // The open results window of that identifier; not counted.
    static CResultsWindow* FindByIdentifier(CFStringRef identifier);

    void SetEntries(const std::vector<ObjectRef<XQResultEntry*>>& entries, int flags);
    const std::vector<ObjectRef<XQResultEntry*>>& Entries() const { return fEntries; }
    CResultsList* List() const { return fList; }
    // The selected entry opened (the first selected row); fnfErr, or
    // paramErr without a selection.
    OSErr OpenSelection();
    // The selected rows and their entries removed (Delete and Clear).
    void RemoveSelectedResults();
    // The next (previous) row selected and opened; userCanceledErr past the ends.
    OSErr SelectNextResult();
    OSErr SelectPreviousResult();

    // The rows' texts ("path:line: message"), one a line, written to the file
    // as UTF-8: a new file put in place of the old one in one step, so a
    // failed export leaves the old file as it was.
    OSErr ExportToFile(CFURLRef file);
    // 'Q*lt'/'EXPT' with 'kfil' the file: ExportToFile.
    int HandleEvent(TAEServerEvent& event, AEResolveState& target, AEFlags flags, AEResolveState* location) override;

    DescType GetClass() override { return 'RslW'; }
    bool IsKindOfClass(DescType cls) override { return cls == 'RslW' || CWindow::IsKindOfClass(cls); }
    void GetMinimumSize(short* width, short* height) override;
    void FinishCreate() override;
    bool Close(int savingOption, TAEServerEvent* event) override;
    // A window with an identifier keeps its bounds under
    // "BrowserWindowSavedBounds:<identifier>" when it goes away and comes
    // back there when one of that identifier opens again.
    void SaveCustomPosition() override;
    bool RestoreCustomPosition() override;

protected:
    CResultsWindow(CFStringRef title, CFStringRef identifier, int flags);
    ~CResultsWindow() override;

private:
    OSErr SelectAndOpen(int row);

    ObjectRef<CFStringRef> fTitle, fIdentifier;
    int fFlags;
    std::vector<ObjectRef<XQResultEntry*>> fEntries;
    CBigListView* fListView = nullptr;  // owned by the view manager
    CResultsList* fList = nullptr;      // owned by the list view
};
