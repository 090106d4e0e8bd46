#pragma once
// PerlReferenceWindow: the reference window, a text window titled
// "Reference: <query>" that shows the text a documentation tool printed for
// a query (DocumentationLookup.h), read-only, with a quick-find bar over it
// (hidden until Quick Search, command 509, shows it). Shift-Space pages up.
// It holds no document: the text lives in a text storage of its own.
//
// The frame: the first reference window to open takes the top-left corner
// stored under "#!FindInReference_LastWindowRect" with its standard size;
// the last one to close stores its frame there.
//
// The quick-find bar belongs to the editing window's layer, above this one:
// the application installs its maker (SetReferenceQuickFindMaker). Without
// a maker the window has no bar.
//
// Life: made and opened by Present; an opened window holds itself until it
// is closed. The bar is dropped in Finalize, before the views go. Main
// thread only. Present answers the window's creation status.

#include "foundation/Rect.h"
#include "foundation/SmartPtr.h"
#include "textview/CTextWindow.h"

#include <memory>

class CTextStorage;
class CTextView;

// The Mac OS Roman pilcrow, then "Ref".
constexpr OSType kReferenceWindowClass = 0xA6526566;

// The quick-find bar of a reference window, as the application makes it.
class MReferenceQuickFind {
public:
    virtual ~MReferenceQuickFind() = default;
    virtual bool IsVisible() = 0;
    // Shows or hides the bar and lays the window out again (the bar takes
    // the top of the window's document area).
    virtual void Show(bool show) = 0;
};
// Makes the bar in the window's view tree, searching the text view.
using ReferenceQuickFindMaker = std::unique_ptr<MReferenceQuickFind> (*)(CWindow* window, CTextView* searched);
void SetReferenceQuickFindMaker(ReferenceQuickFindMaker maker);

class PerlReferenceWindow : public CTextWindow {
public:
    static constexpr float kQuickFindHeight = 30;
    static constexpr short kMinimumWidthWithQuickFind = 460;

    // Makes, opens and brings forward a window with the text; the status.
    static OSErr Present(OSType language, CFStringRef query, CFStringRef text);
    // A new window (raises its creation status), opened and brought
    // forward when asked; then it takes every property of properties (none
    // for null). Scripts make one with language 'null', an empty query and
    // an empty text.
    static SmartPtr<PerlReferenceWindow> CreateForScripting(OSType language, CFStringRef query, CFStringRef text,
                                                            bool open, AEValue* properties);

    PerlReferenceWindow(OSType language, CFStringRef query, CFStringRef text);
    ~PerlReferenceWindow() override;

    OSType GetLanguage() const { return fLanguage; }
    CFStringRef GetQuery() const { return fQuery.Get(); }
    CFStringRef GetText() const { return fText.Get(); }
    CTextView* GetTextView() const override;
    bool IsQuickFindVisible() const;
    // The open reference windows, in the order they were made.
    static const std::vector<PerlReferenceWindow*>& OpenWindows();

    using CTextWindow::GetClass;
    DescType GetClass() override { return kReferenceWindowClass; }
    bool IsKindOfClass(DescType cls) override;
    void FinishCreate() override;
    // The usual place, then the stored corner (first window) and the standard size.
    void PositionWindow() override;
    void Finalize() override;
    bool HandleKeyDown(UniChar character, UInt32 keyCode, UInt32 modifiers, double when) override;
    OSStatus GetCommandStatus(const HICommandExtended* command, UInt32 modifiers) override;
    bool ObeyCommand(UInt32 command, int* result) override;
    void GetMinimumSize(short* width, short* height) override;
    using CTextWindow::GetMinimumSize;
    short GetZoomedHeight() override;
    using CWindow::GetZoomedHeight;
    // As many characters as the page guide ("EditingWindowPageGuideWidth")
    // plus 21, the line-number bar and the gutter.
    short GetZoomedWidth();
    // The text's part of the content: under the quick-find bar while it shows.
    Rect GetTextAreaBounds();
    DocumentTextView* GetFocusTextView() override;
    DocumentTextView* GetTextViewForDocument(CDocument*) override { return nullptr; }
    // The text-window settings a reference window has none of.
    AEValueKind GetPropertyInfo(DescType prop, DescType desired, DescType* outType, int* outSize, AEFlags flags,
                                void* context) override;
    // "LanguageName", "QueryString", "QueryResults", "ReferenceWindowTitle".
    OSStatus CopyRestorableState(CFDictionaryRef* out) override;
    // Takes the four back: coreFoundationUnknownErr when one is missing,
    // paramErr for a language name the language map does not know.
    OSStatus RestoreState(CFDictionaryRef state) override;

    // Places the text view (its layout asks).
    void PlaceTextView();

private:
    class View;

    OSType fLanguage;
    ObjectRef<CFStringRef> fQuery;
    ObjectRef<CFStringRef> fText;
    SmartPtr<CTextStorage> fStorage;
    View* fView = nullptr;  // owned by the view manager
    std::unique_ptr<MReferenceQuickFind> fQuickFind;
    void PlaceAtStoredFrame();
    void StoreFrame();
};

// The open reference window of the language whose query is the given one
// (ignoring case), or null.
PerlReferenceWindow* FindReferenceWindow(OSType language, CFStringRef query);
bool HasReferenceWindow(OSType language, CFStringRef query);
// *language: the window's language when it is a reference window (true),
// else 'null' (false).
bool GetReferenceWindowLanguage(WindowRef window, OSType* language);
