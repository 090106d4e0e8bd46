#pragma once
// CZendrelTextView: the text view of the application's document windows. A
// CTextView that adds what belongs to a document editor: which status-bar
// and navigation-bar items it shows, Copy URL of its document, the
// document-level display properties ('Colr'), Find Selection on the
// Command-Option modifier shortcut, and a colour-panel target that ignores
// the panel (a colour chosen there never reaches the text). It also
// answers the document's own commands: its encoding, function navigation,
// synchronised scrolling, markers and Find & Mark, the counterpart file and
// included files (CTextViewDocumentCommands.cpp, CTextViewMarkers.cpp,
// CTextViewCounterparts.cpp).
//
// Life, ownership and failure as CTextView's: made by the window that shows
// the document, owned and deleted by its view manager.

#include "foundation/CColorPanel.h"
#include "foundation/ObjectRef.h"
#include "textview/CTextView.h"

#include <climits>
#include <functional>
#include <string>
#include <vector>

class CAEObjectSpecifier;
class NSArray;

// Opens the file as a document by an 'aevt'/'odoc' event to this program
// (added to the recent items), at the line and column when they are not 0,
// else with the search text selected when there is one; the event's status.
OSStatus OpenFileAsDocument(CFURLRef url, SInt32 line = 0, SInt32 column = 0, CFStringRef searchText = nullptr);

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
    // The language a view's document would be given ('null' without the services).
    static OSType GuessedLanguageOf(CTextView* view);
    // The bars' pop-ups as a document's view answers them: the function,
    // marker and include entries by this view's commands, a language by its
    // name (the 'SoLn' display property); the others as CTextView's.
    bool ObeyPopupChoice(CFStringRef message, const StatusBarPopupChoice& choice) override;
    // The definitions index, installed by the application (each may be
    // null, and then the contextual menu offers no definitions): the
    // definitions (+1) of a word for the document's file and the language
    // at the click, null when none are known; their menu titles (+1, in
    // order); the file (+1), line (0: none) and text to select (+1 or null)
    // of one; all of them listed in a results window for the word.
    struct DefinitionServices {
        CFArrayRef (*findDefinitions)(CFURLRef document, OSType language, CFStringRef word, OSErr* err) = nullptr;
        CFArrayRef (*copyMenuTitles)(CFArrayRef definitions, OSErr* err) = nullptr;
        OSErr (*getLocation)(CFArrayRef definitions, CFIndex index, CFURLRef* file, SInt32* line,
                             CFStringRef* searchText) = nullptr;
        OSErr (*showAll)(CFArrayRef definitions, CFStringRef word) = nullptr;
    };
    static void SetDefinitionServices(const DefinitionServices& services);
    // Find in Reference for a view (direct: the selection or word at once,
    // else asked for), installed by the application; without it the
    // commands are disabled and the contextual menu does not offer them.
    using ReferenceLookup = void (*)(CTextView* view, bool direct);
    static void SetReferenceLookup(ReferenceLookup lookup);
    // Preference changes of the font, tab width, line spacing and spelling
    // (the plain key or its form for the text's language) re-apply them, then
    // go on to CTextView; "DocumentSaved" and "DocumentOpenComplete" set
    // spelling as you type from the language's preference until the
    // document's saved state has chosen; "TextStorageTagsChanged" redraws.
    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;
    // The print job's name: a server document's remote URL; a file's path
    // (home as "~") with 'Ppth' on, else its name; else the document's name;
    // without a document CTextView's.
    CFStringRef CopyPrintTitle(const AERecord& options, bool windowTitleOnly) override;
    // CTextView's items, then the marker items (with "ContextMenuMarkers",
    // for a document that is not locked) and, for at most one selected
    // range on a word, the submenu of the word's definitions and, for one
    // non-empty range, the text-searching items (with
    // "ContextMenuTextSearching"): find and use the selection, then Find
    // All (434) and Replace All (435) in the selection with the current
    // search; then Find in Reference (10120).
    OSStatus AddContextualMenuItems(MenuRef menu) override;
    // The marker items (50001 asks for a name, 50002 takes the selection's)
    // and the definitions submenu (50004 and up: show all, then each
    // definition, opened at its line or text).
    OSStatus HandleContextualMenuCommand(const AEDesc* selection, UInt32 selectionType, UInt32 command) override;
    void ColorChanged(CColorPanel*) override {}

    // Also a colour alone (no text), while no drop waits and the view may change.
    bool CanAcceptDrag(DragRef drag) override;
    // A colour dropped without text inserts its text for the language at the
    // drop point (TextViewColorDrops.h): kColorDropNotAcceptedErr when it
    // has none; then the drop goes on as CTextView's.
    OSErr ReceiveDrop(DragRef drag, bool droppedOnSource, bool copy) override;

    // --- Document commands (CTextViewDocumentCommands.cpp) -----------------------
    // Sets the document's encoding by a 'core'/'setd' event to it; with
    // SaveDocumentState and WriteEmacsStateOnSave on, the text's Emacs
    // variables block then names the new encoding (one undo step "Update
    // Emacs Local Variables"). Never raises: failures are logged, and the
    // encoding stays set even when the block could not be written.
    void SetDocumentEncoding(UInt32 encoding);
    // Selects the previous (-1) or next (+1) function from offset (-1: the
    // insertion point), wrapping; without functions the insertion point goes
    // to the start. Answers the status of the current-function lookup.
    OSStatus SelectAdjacentFunction(SInt32 offset, int direction);
    // The function pop-up's item (1-based in the pop-up order; 0 nothing).
    void SelectFunctionFromPopup(SInt16 item);

    // --- Markers and Find & Mark (CTextViewMarkers.cpp) --------------------------
    // A marker over the selection, named after its word; without a
    // selection (or not fromSelection) the name is asked for first in a
    // sheet (its default the word; an empty name or Cancel adds nothing).
    // Failures are shown.
    void SetMarker(bool fromSelection);
    void ClearAllMarkers();
    // The Clear Markers dialog: the markers whose names contain a text (all
    // of them for none), or only those inside the selection; its status is
    // shown and answered.
    OSStatus ShowClearMarkersDialog();
    // Unless showDialog, Find & Mark with the saved search and mark-name
    // patterns ("FindAndMark_SearchFor", "FindAndMark_MarkWith"); otherwise
    // (or when one is empty) both are asked for in sheets, saved, and the
    // search runs. Errors are logged; answers 0.
    OSStatus FindAndMark(bool showDialog);
    void GoToMarker(SInt32 index);
    // Brings the navigation bar's marker pop-up up to date before it opens:
    // its first six items (set marker asking, from the selection, clear
    // markers, clear all, Find & Mark, again) enabled by whether the view may
    // change its text, has markers, has text; then, after a separator, one
    // item for each named marker in storage order, its name's leading white
    // space turned into the item's indent. Deleted markers are dropped first.
    OSStatus UpdateMarkerPopup(MenuRef menu);
    // The pop-up's choice (1-based item of the menu UpdateMarkerPopup made).
    void ChooseMarkerPopupItem(MenuItemIndex item);

    // --- Line and quote commands (CTextViewTextCommands.cpp) ---------------------
    // The line commands' dialogs (23300, 23305-23308) and their "again" forms
    // (23310, 23313-23316), educate (23304) and straighten (23312) quotes.
    // The line commands are served only once the application installed
    // their obeyer (which opens the dialog or runs the saved settings).
    static bool IsTextCommand(UInt32 command);
    OSStatus ObeyTextCommand(UInt32 command);
    using LineCommandObeyer = OSStatus (*)(CTextView* view, UInt32 command);
    static void SetLineCommandObeyer(LineCommandObeyer obeyer);

    // --- Counterparts and included files (CTextViewCounterparts.cpp) -------------
    // The document's counterparts (file URLs, autoreleased), or null: an
    // "x-counterpart" Emacs variable naming an existing file wins; otherwise
    // the counterpart finder. *index: the one to open next, INT_MAX for none.
    NSArray* CopyCounterparts(UInt32 flags, int* index, OSStatus* err);
    // Go to Counterpart (11201): opens the next counterpart; the alert sound
    // without one; a failure is shown.
    void GoToCounterpart();
    // Open Selection (119): the file the selected text names (an absolute or
    // home path, or a path relative to the document's folder), or a URL;
    // otherwise the Open File by Name window with the text to search for.
    OSStatus OpenSelection();
    // Opens the file the include pop-up's item (1-based, in the order of the
    // storage's include menu) names:
    // a URL, an absolute or home path, a name beside the document, or for a
    // system include one under /usr/local/include, then /usr/include. Never
    // raises; the alert sound when nothing opens.
    void OpenIncludedFile(SInt16 item);

    // The counterpart finder: the files (absolute paths) that belong with
    // the document at path, in the order Go to Counterpart cycles through
    // them, and *index the one to open next (INT_MAX for none).
    using CounterpartFinder =
        std::function<std::vector<std::string>(const std::string& path, UInt32 flags, CFStringRef hint, int* index)>;
    // Replaces the finder (empty: the built-in sibling search).
    static void SetCounterpartFinder(CounterpartFinder finder);
    // The built-in search: the files of the document's folder with its name
    // and another extension, together with the document itself, by name;
    // the next one after the document is to be opened.
    static std::vector<std::string> FindSiblingCounterparts(const std::string& path, UInt32 flags, CFStringRef hint,
                                                            int* index);

private:
    // The definitions submenu of the last contextual menu.
    ObjectRef<CFStringRef> fDefinitionWord;
    ObjectRef<CFArrayRef> fDefinitions;
    UInt32 fDefinitionItemCount = 0;
    UInt32 fShowAllDefinitionsCommand = 0;   // 0: none
    UInt32 fFirstDefinitionCommand = 0;
    OSStatus AddDefinitionItems(MenuRef menu, CFStringRef word, SInt32 offset);
    OSStatus ChooseDefinitionItem(UInt32 command);
    OSStatus AddTextSearchingItems(MenuRef menu);
    static bool HasReferenceLookup();
    // The contextual title of the key filled with one or two strings (+1).
    static CFStringRef CopyFormattedContextualTitle(CFStringRef key, CFStringRef first, CFStringRef second);

    MenuItemIndex fFirstMarkerItem = 0;       // the marker pop-up's first marker item; 0 none
    std::vector<SInt32> fMarkerPopupIndexes;  // the marker of each of those items
    bool ObeyDocumentCommand(UInt32 command, OSStatus* status);
    void ChooseLanguageByName(const StatusBarPopupChoice& choice);
    void ChooseEncodingFromPopup(const StatusBarPopupChoice& choice);
    void ChooseLineBreaksFromPopup(SInt16 item);
    // The document's specifier for the events sent to it (raises
    // errAENoSuchObject without a document).
    void MakeDocumentSpecifier(CAEObjectSpecifier& out);
    // 1 enabled, 0 disabled, -1 not one of the document commands.
    int DocumentCommandEnabling(UInt32 command, bool focused);
    void ChangeDocumentEncoding();
    void UpdateEmacsCodingVariable(UInt32 encoding);
    void MoveToEnclosingFunction(bool toEnd);
    void ToggleSynchronizedScrollingWithPartner();
    void AskForMarkerName(SInt32 start, SInt32 end, CFStringRef defaultName);
    void ClearMarkersAsSaved();
    void AskForFindAndMarkPatterns();
    void SendFindAndMarkEvent(CFStringRef search, CFStringRef markWith, bool clearOld);

    bool IsPreferenceKey(CFStringRef changed, CFStringRef key);
    void DocumentPreferenceChanged(CFStringRef key);
    CFStringRef CopyRemoteURLOfWindow();
    bool fSpellingDecided = false;

    // The code a 'SoLn' name asks for and whether it is explicit; false for an unknown name.
    bool LanguageForName(NSString* name, OSType* code, bool* explicitFlag);
    bool IsShellWorksheet();
    bool HasNoFile();
    // Copy URL (236): the document's file URL on the clipboard; no file: the alert sound.
    OSStatus CopyDocumentURL();
};
