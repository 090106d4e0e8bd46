#pragma once
// The Open File by Name window ('OFBW', the application property 'OFBN'): a
// search field over a table of the files whose names the typed text
// abbreviates (OpenByNameEngine: the search root, the open documents, the
// include folders), each row "name — folder". Every edit searches again and
// selects the first row; the up and down arrows move the selection; Return
// or a double click opens the selected file (at the line and column the text
// names, "main.c:12:5"); Escape with an empty field closes the window. The
// text is kept in the preference "LastOpenByNameString".
//
// OpenFileByNameWindow is the window's scriptable object; the window
// manager's factory for 'OFBW' makes it when the window loads.
//
// Life: GetOpenFileByNameWindow makes the controller on first use; the window
// lives until it is closed. Main thread only.

#include "AppKit/NSMenu.h"
#include "AppKit/NSSearchField.h"
#include "AppKit/NSTableView.h"
#include "browser/OpenByNameEngine.h"
#include "windows/CWindow.h"
#include "windows/XQWindowController.h"

#include <string>
#include <vector>

class OFBNController : public XQWindowController,
                       public NSTableViewDataSource,
                       public NSTableViewSelectionDelegate,
                       public NSActionTarget {
public:
    OFBNController();
    const char* className() const override { return "OFBNController"; }
    OSType windowClass() const override { return 'OFBW'; }
    OSType appPropertyID() const override { return 'OFBN'; }

    // The field's text searched anew; the first row selected.
    void searchStringChanged(NSString* text);
    // Opens the selected file (fnfErr without one).
    OSStatus openSelection();
    const std::vector<OpenByNameResult>& results() const { return fResults; }
    NSInteger selectedRow() const { return fTable ? fTable->selectedRow() : -1; }
    NSSearchField* searchField() const { return fField; }
    NSTableView* tableView() const { return fTable; }

    NSWindow* loadWindow() override;
    NSInteger numberOfRowsInTableView(NSTableView* table) override;
    NSObject* tableViewObjectValue(NSTableView* table, NSTableColumn* column, NSInteger row) override;
    void tableViewSelectionDidChange(NSTableView*) override {}
    void performAction(SEL action, NSObject* sender) override;

protected:
    ~OFBNController() override;

private:
    bool doCommand(SEL command);
    void selectRow(NSInteger row);

    NSSearchField* fField = nullptr;  // views of the window
    NSTableView* fTable = nullptr;
    std::vector<OpenByNameResult> fResults;
    SInt32 fLine = 0, fColumn = 0;
};

class OpenFileByNameWindow : public CWindow {
public:
    explicit OpenFileByNameWindow(NSObject* controller);
    ~OpenFileByNameWindow() override;
    static OpenFileByNameWindow* Current();
    OFBNController* controller() const;
    OSType GetClass() const override { return 'OFBW'; }
    OSType GetPositionKey() override { return 'OFBN'; }
    void Show() override;
};

// The window, made on first use (+1 for the caller).
OpenFileByNameWindow* GetOpenFileByNameWindow();
// The window manager's factory for 'OFBW'.
SmartPtr<CWindow> CreateOpenFileByNameWindow(NSObject* controller);
