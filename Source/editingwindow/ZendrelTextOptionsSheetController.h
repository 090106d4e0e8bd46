#pragma once
// ZendrelTextOptionsSheetController: the text options sheet (command 213 of
// a text view). It edits, in one go, the view's display options (wrapping,
// tab expansion, quotes, line numbers, gutter, toolbar, navigation bar,
// page guide, tab stops, invisibles, spaces, language) and its print
// options (frame, line numbers, gutter, colouring, page headers, full path,
// header timestamp). OK hands over only what differs from what the sheet
// opened with; ShowTextOptionsSheet applies the display changes as a
// scripting "set" of the window's properties (the path a script takes) and
// the print changes straight to the view. Cancel applies nothing.
//
// The sheet is a panel held over the top of the window (the desktop has no
// document-modal sheets); it stays until OK or Cancel (Escape).
//
// Life: the controller (+1) keeps itself until the sheet ends; the
// completion runs once. A failing apply is shown with Exception::Display.
// Main thread only.

#include "editingwindow/XQPopoverController.h"
#include "scripting/CAERecord.h"

#include <functional>

class ZendrelTextOptionsSheetController : public XQPopoverController {
public:
    // The bound values, as the sheet's controls show them.
    struct Values {
        bool smartQuotes = false, autoExpandTabs = false, softWrapText = false;
        bool softWrapToPageGuide = false, softWrapToWindowWidth = false, softWrapToCharacterWidth = false;
        SInt32 softWrapCharacterLimit = 80;
        bool showLineNumbers = false, showGutter = false, showToolbar = false, showNavigationBar = false;
        bool showPageGuide = false, showTabStops = false, showInvisibles = false, showSpaces = false;
        bool framePrintArea = false, printLineNumbers = false, printGutter = false, printSyntaxColoring = false;
        bool printPageHeaders = false, printFullPath = false, timestampPrintDate = false;
        OSType selectedLanguageMenuTag = 'null';
    };
    // Receives the display and print changes; both null after Cancel.
    using Completion = std::function<void(const CAERecord* displayChanges, const CAERecord* printChanges)>;

    ZendrelTextOptionsSheetController() = default;
    const char* className() const override { return "ZendrelTextOptionsSheetController"; }

    void runModalForWindow(CWindow* window, const CAERecord& editOptions, const CAERecord& printOptions,
                           Completion completion);
    void ok();
    void cancel() override;
    void windowDidResignKey() override {}
    // The sheet ends as cancelled when the view goes away.
    void followTextView(CTextView* view) { watchTextView(view); }

    Values& values() { return _values; }
    OSType languageCode() const { return _languageCode; }
    // Sets the wrap style as its radio button does (0 page guide, 1 window, 2 characters).
    void setSoftWrapMode(int tag);
    void setPrintHeaderTimestamp(bool printDate);

    // The values a sheet opened on the records shows.
    static Values ValuesFromRecords(const CAERecord& display, const CAERecord& print, OSType languageCode);
    // What differs from the opening records, into the two (empty) records.
    static void CollectChanges(const Values& values, const CAERecord& display, const CAERecord& print,
                               OSType languageCode, CAERecord* displayChanges, CAERecord* printChanges);

protected:
    ~ZendrelTextOptionsSheetController() override = default;

private:
    void buildSheet();
    void end(bool accepted);
    void showWrapStyle();
    void viewWentAway() override { end(false); }

    CAETempRecord _editOptions;
    CAETempRecord _printOptions;
    Values _values;
    OSType _languageCode = 'null';
    Completion _completion;
};

// Runs the sheet for the view's window and applies the changes on OK.
void ShowTextOptionsSheet(CTextView* view);
