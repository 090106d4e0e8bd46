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
    // CTextView's record, then 'NavB' (whether the window shows its
    // navigation bar), 'SoLn' (the language's name, when it has one) and
    // 'Colr' true.
    void GetDisplayProperties(CAERecord* out) override;
    // 'SoLn' sets the language by name or Emacs mode name (the special names
    // of string list 2000: 16 no language, 17 a guessed one); 'NavB' shows or
    // hides the window's navigation bar. Their errors are dropped (an unknown
    // name changes nothing); then CTextView's properties, whose error counts.
    OSErr SetDisplayProperties(const CAERecord* record) override;

    // What the language map answers, installed by the application: the code
    // of a display name or Emacs mode name (0 when none), and the language a
    // view's document would be given (by its file name, else its content).
    struct LanguageServices {
        OSType (*codeForName)(NSString* name) = nullptr;
        OSType (*guessForView)(CTextView* view) = nullptr;
    };
    static void SetLanguageServices(const LanguageServices& services);
    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;
    void ColorChanged(CColorPanel*) override {}

private:
    // The code a 'SoLn' name asks for and whether it is explicit; false for an unknown name.
    bool LanguageForName(NSString* name, OSType* code, bool* explicitFlag);
    bool IsShellWorksheet();
    bool HasNoFile();
    // Copy URL (236): the document's file URL on the clipboard; no file: the alert sound.
    OSStatus CopyDocumentURL();
};
