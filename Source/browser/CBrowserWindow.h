#pragma once
// CBrowserWindow: the base of every window that shows a list of items next
// to an embedded text editor. The subclass builds the list side
// (CreateListView) and says what its selection shows (ShowSelectionInEditor);
// this class builds and runs the rest: the splitter between list and editor,
// the editor side, the placeholder that stands in for the editor while no
// document is shown, the showing of one file in the editor with a range or
// line selected, the hiding and re-showing of the editor side and the
// remembered split position.
//
// The editor is an ordinary text view of the application on the document's
// text storage. The document is opened and closed through the document
// manager, so a document shown here can be open in an editing window at the
// same time; leaving it then only lets this window go of it.
//
// Life: the subclass constructs the window and creates its Carbon window;
// FinishCreate lays out the views. The editor, splitter and placeholder are
// views of the window's view tree (the view manager owns them). Closing
// stores the split position under "BrowserWindowSavedSplitPosition:<kind>".
// Main thread only.
//
// Failure: showing a file that cannot be shown shows a placeholder message
// ("BROWSER_FILE_NOTFOUND", "BROWSER_FOLDER_NOTFOUND", "BROWSER_NO_EDITOR")
// and answers 0; a cancelled save of the document shown before answers
// userCanceledErr and leaves that document shown.

#include "foundation/ObjectRef.h"
#include "windows/CWindow.h"

#include <memory>
#include <utility>

class CBrowserWindowPlaceholderView;
class MBrowserEditorBars;
class CTextStorage;
class CTextContainerView;
class CTextView;
class CViewResizer;

// What to select in the file shown: a range when start is 0 or more;
// otherwise a 1-based line (the whole line with its line feed, or with a
// 1-based column the insertion point that many characters in, less one);
// otherwise the insertion point at 0.
struct BrowserSelection {
    SInt32 start = -1;
    SInt32 length = 0;
    long line = 0;
    long column = 0;
};

// The offsets [start, end) of the 1-based hard line of the text (the last
// line for one beyond it), with its line feed when withBreak.
std::pair<SInt32, SInt32> HardLineRange(CTextStorage* storage, long line, bool withBreak);

// Who shows a browser's document in an editing window when none shows it
// yet (the application installs it): the shared editing window, when new
// documents prefer it, or a new window; the window or null. Without one,
// command 526 is disabled.
using BrowserDocumentWindowOpener = CWindow* (*)(CDocument* document);
void SetBrowserDocumentWindowOpener(BrowserDocumentWindowOpener opener);

// Commands of the editor side.
enum : UInt32 {
    kBrowserOpenInTextWindowCommand = 526,
    kBrowserToggleNavigationBarCommand = 903,
    kBrowserToggleEditorCommand = 909,
};

class CBrowserWindow : public CWindow {
public:
    // sideBySide: 0 stacks the list above the editor, 1 puts it at the left.
    // kindName (copied, may be null) names the kind in the saved split key.
    CBrowserWindow(UInt32 sideBySide, CFStringRef kindName);
    ~CBrowserWindow() override;

    // Shows the file in the editor with the selection; 0 and nothing done
    // while the editor side is hidden.
    OSStatus ShowURLInEditor(CFURLRef url, const BrowserSelection* selection);
    // Whether the URL names a file the editor would open as text.
    bool CanShowURLInEditor(CFURLRef url);
    // Lets the shown document go and shows the localised message of the key
    // instead (nothing happens when letting go is refused).
    void ShowPlaceholder(CFStringRef messageKey);
    // Lets go of the shown document: closed through the document manager
    // (asking about unsaved changes) when only this window shows it, else only
    // left by this window. userCanceledErr when the close is refused.
    OSStatus ReleaseEditorDocument();
    // Hides the editor side (letting the document go first) or shows it
    // again (showing the list's selection). Side by side, the window gives
    // up the editor's width when it hides and widens by the remembered width
    // ("ExpandedEditorWidth", at least 320) within its screen when it shows.
    OSStatus ToggleEmbeddedEditor();
    bool IsEditorVisible() const;

    CTextView* GetEditorTextView() const;
    CBrowserWindowPlaceholderView* GetPlaceholder() const { return fPlaceholder; }
    CViewResizer* GetSplitter() const { return fSplitter; }
    CFURLRef GetShownURL() const { return fShownURL.Get(); }
    bool IsEditorPresent() const { return fEditorPresent; }
    Rect GetSplitterFrame() const;
    // "<prefix>:<kind name>" (+1); null without a kind name.
    CFStringRef CopyKindKey(CFStringRef prefix) const;
    // The splitter's leading edge as a percentage of the window's extent and back.
    SInt16 SplitPositionToPercent(SInt16 position);
    SInt16 PercentToSplitPosition(SInt16 percent);
    // The list side's area: the content before the splitter.
    Rect GetListAreaBounds();
    // Stores the split position under the kind's key.
    void SaveSplitPosition();

    // The title without a document, and with one after the document's name
    // ("name \u2014 base"); null for none.
    void SetBaseTitle(CFStringRef title);
    CFStringRef CopyBaseTitle() const;  // +1 or null
    // The bars over the editor (null when the editing window's layer
    // installed no maker).
    MBrowserEditorBars* GetEditorBars() const { return fBars.get(); }
    bool IsNavigationBarVisible() const;
    // The navigation bar's left end kept clear of the editor's line-number
    // bar and gutter.
    void UpdateNavigationBarInset();
    // Set by a subclass when the user removed items from its list: closing
    // then asks first.
    void SetItemsRemoved(bool removed) { fItemsRemoved = removed; }

    // CWindow.
    void FinishCreate() override;
    void Finalize() override;
    bool HasDocument() override { return false; }
    Rect GetDocumentAreaBounds() override;
    // The area less the quick-find and navigation bars (and a point each) while they show.
    Rect GetDocumentContentRect() override;
    void LayoutViews() override;
    void GetMinimumSize(short* width, short* height) override;
    // The window's standard width plus 225 for the list (the maximal width as it is).
    SInt16 GetStandardWidth(bool maximal) const override;
    using CWindow::GetMinimumSize;
    OSStatus GetCommandStatus(const HICommandExtended* command, UInt32 modifiers) override;
    bool ObeyCommand(UInt32 command, int* result) override;
    bool UpdateTitleForDocument(CDocument* document) override;
    CFStringRef CopyMenuTitle() override;
    OSStatus ConfirmCloseAsync(int savingOption, AECloseCompletion completion, MAEOpenableObject* context) override;
    AEValueKind GetPropertyInfo(DescType prop, DescType desired, DescType* outType, int* outSize, AEFlags flags,
                                void* context) override;
    DescType GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags, void* context,
                             AETypeList* requested) override;
    bool SetProperty(DescType prop, const AEDesc& value, AEFlags flags, void* context) override;
    void SetDocument(CDocument* document) override;
    void DocumentClosed(CDocument* document) override;
    DocumentTextView* GetFocusTextView() override;
    using CWindow::GetFocusTextView;
    DocumentTextView* GetTextViewForDocument(CDocument* document) override;
    bool ListsDocumentInWindowMenu() override { return false; }
    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;
    OSStatus CopyKindSettings(CFDictionaryRef* out) override;
    using CWindow::CopyKindSettings;
    OSStatus ApplyKindSettings(CFDictionaryRef settings) override;
    bool Close(int savingOption, TAEServerEvent* event) override;

protected:
    // Builds the list side inside listFrame, adds it to the splitter's first
    // side and to the view manager; null with *err on failure.
    virtual CView* CreateListView(const Rect& listFrame, CViewResizer* splitter, OSStatus* err) = 0;
    // Shows the list's selected item through ShowURLInEditor, or a placeholder.
    virtual OSStatus ShowSelectionInEditor() = 0;
    // The list's selection for scripts ('sele' while the list has the focus);
    // errAENoSuchObject here.
    virtual void GetListSelectionDesc(CAEDesc& out);

private:
    class Editor;

    int SplitterStyle() const { return fSideBySide ? 2 : 0; }
    float NominalThickness() const;
    SInt16 GetInitialSplitPosition();
    float Extent();
    void SetEditorPresent(bool present);
    void ApplySelection(const BrowserSelection* selection);
    OSStatus OpenInEditor(CFURLRef url);
    OSStatus FlipEditorSide();
    OSStatus ShowSideBySideEditor();
    Rect WidenedWithinScreen(float width);
    void OpenDocumentInTextWindow(CDocument* document);
    CTextView* ViewShowingElsewhere(CDocument* document);
    void FollowPreference(CFStringRef key);
    bool SetDisplayProperty(DescType prop, const AEDesc& value);

    UInt32 fSideBySide;
    ObjectRef<CFStringRef> fKindName;
    ObjectRef<CFURLRef> fShownURL;
    Editor* fEditor = nullptr;                          // owned by the view manager
    CTextContainerView* fEditorContainer = nullptr;     // owned by the view manager
    CBrowserWindowPlaceholderView* fPlaceholder = nullptr;  // owned by the view manager
    CViewResizer* fSplitter = nullptr;                  // owned by the view manager
    SInt16 fSplitPosition = 0;
    SInt16 fRememberedEditorWidth = 0;
    bool fEditorPresent = true;
    bool fShowLineNumbers = true;
    bool fShowGutter = true;
    bool fFollowingSplitter = false;  // laying out the sides after a splitter move
    bool fItemsRemoved = false;
    ObjectRef<CFStringRef> fBaseTitle;
    std::unique_ptr<MBrowserEditorBars> fBars;
};
