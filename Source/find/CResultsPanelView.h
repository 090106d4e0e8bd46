#pragma once
// The views of a results window around its list:
//   CResultsPanelView  the window's content: a row of kind filter check
//                      boxes ("3 Errors", "1 Warning", "12 Notes"; a kind
//                      without entries off and dimmed), the Open button at
//                      the top right, and the list view below them.
//   CResultsListView   the outline view of the results list: copy (and
//                      append-copy, command 206) of the selected rows' text,
//                      Clear, a double click that opens, the disclosure
//                      triangles of the file rows.
// Display flags 0x01 leave the check boxes out, 0x08 the Open button.
//
// Life: the window's view manager owns both views; the panel's buttons
// belong to its button manager. The panel listens to the list and to its
// check boxes. Main thread.

#include "find/XTResultsList.h"
#include "foundation/CListener.h"
#include "windows/CBigListView.h"
#include "windows/CView.h"

class CButton;
class CCheckboxButton;
class CResultsList;
class CResultsPanelView;

// Commands of the list view.
enum : UInt32 {
    kCommandAppendCopy = 206,
    kCommandClear = 'clea',
    kCommandCopy = 'copy',
};

class CResultsListView : public CHierListView {
public:
    CResultsListView(CWindow* window, CResultsPanelView* panel);

    void Layout() override;
    OSStatus GetCommandStatus(const HICommandExtended* command, UInt32 modifiers, bool windowIsUserFocus) override;
    bool ObeyCommand(UInt32 command, int* result) override;
    OSStatus AddContextualMenuItems(MenuRef menu) override;
    CResultsList* GetResultsList() const;
    // The selected rows' text (LF after each), to the clipboard or after what it holds.
    OSErr CopySelection(bool append);

private:
    CResultsPanelView* fPanel;
};

class CResultsPanelView : public CView, public CListener {
public:
    CResultsPanelView(CWindow* window, int flags);

    void AttachListView(CResultsListView* listView);
    // The list's kind filters set from the check boxes.
    void SyncFilters();

    int GetFlags() const { return fFlags; }
    CCheckboxButton* ErrorsBox() const { return fBoxes[0]; }
    CCheckboxButton* WarningsBox() const { return fBoxes[1]; }
    CCheckboxButton* NotesBox() const { return fBoxes[2]; }
    CButton* OpenButton() const { return fOpenButton; }
    // The space above the list: 33 points, 51 with a summary line.
    float HeaderHeight() const;

    void Draw(CGContextRef context) override;
    // The line above the list with display flag 0x04; none here.
    virtual void DrawSummary(CGContextRef) {}
    CResultsListView* GetListView() const { return fListView; }
    void Layout() override;
    void GetHeightLimits(short* outMin, short* outMax) override;
    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;

private:
    static void OpenClicked(CButton* button, UInt32 modifiers, SInt32 value, void* refcon);
    void RetitleBoxes(bool setValues);
    void EnableOpenButton();

    int fFlags;
    CResultsListView* fListView = nullptr;
    CCheckboxButton* fBoxes[3] = {};
    UInt8 fBoxValues[3] = {1, 1, 1};
    CButton* fOpenButton = nullptr;
    bool fSyncing = false;
};
