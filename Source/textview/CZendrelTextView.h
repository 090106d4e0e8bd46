#pragma once
// CZendrelTextView: the text view of the application's document windows. A
// CTextView that adds what belongs to a document editor: which status-bar
// and navigation-bar items it shows, Copy URL of its document, the
// document-level display properties ('Colr'), Find Selection on the
// Command-Option modifier shortcut, and a colour-panel target that ignores
// the panel (a colour chosen there never reaches the text).
//
// Life, ownership and failure as CTextView's: made by the window that shows
// the document, owned and deleted by its view manager.

#include "foundation/CColorPanel.h"
#include "textview/CTextView.h"

class CZendrelTextView : public CTextView, public CColorPanelTarget {
public:
    CZendrelTextView(CWindow* window, CTextStorage* storage, CTextDocument* document, bool modifiable,
                     bool splittable);
    ~CZendrelTextView() override;

    // Whether the status-bar or navigation-bar item of that code is shown for
    // this view: its preference for the text's language, forced off for a
    // view without a file ('DDat', 'DNav', 'DSta', 'CntP', 'DLck', 'SLBT',
    // 'TxtE') or in a shell worksheet ('IncP', 'CntP', 'DLck', 'SLBT', 'TxtE');
    // 'Shel' is whether the document is a shell worksheet.
    bool IsItemShown(OSType item);
    // The status bar's background is bordered on its first side.
    UInt32 GetBackgroundBorderSides() const { return 1; }
    // Command and Option alone run Find Selection (404); anything else nothing.
    OSStatus ObeyModifierShortcut(UInt32 modifiers);

    OSStatus GetCommandStatus(const HICommandExtended* command, UInt32 modifiers, bool windowIsUserFocus) override;
    bool ObeyCommand(UInt32 command, int* result) override;
    // CTextView's record, then 'Colr' true.
    void GetDisplayProperties(CAERecord* out) override;
    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;
    void ColorChanged(CColorPanel*) override {}

private:
    bool IsShellWorksheet();
    bool HasNoFile();
    // Copy URL (236): the document's file URL on the clipboard; no file: the alert sound.
    OSStatus CopyDocumentURL();
};
