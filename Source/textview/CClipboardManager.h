#pragma once
// CClipboardManager: the application's six clipboards, a ring of texts of
// which one is current. The current clipboard is mirrored on the system
// clipboard: every change of the ring is published there at once (the text
// and its language promised, and delivered only when someone reads them), and
// text that another program put there is taken into the ring the next time
// the ring is read. A clipboard also remembers the language of the text copied
// into it, and a paste into an empty document gives the document that language.
//
// One manager exists at a time (the application makes it at start-up); its
// constructor registers it where Shared() finds it, and its destructor first
// delivers every promise, so that the system clipboard keeps the text. Main
// thread only.
//
// Failures are OS statuses: paramErr for a missing text or a reversed range,
// noTypeErr for a flavour that cannot be written or a system clipboard without
// text, memFullErr, userCanceledErr for a paste the undo preparation refused,
// errAEIllegalIndex for a clipboard index above 5. A failed publication is not
// reported; the ring keeps its new state.

#include "CoreFoundation/CFString.h"
#include "HIToolbox/Pasteboard.h"
#include "foundation/ObjectRef.h"

class CRangeList;
class CTextView;

class CClipboardManager {
public:
    static constexpr SInt16 kClipboardCount = 6;
    static constexpr OSType kNoLanguage = 'null';

    // Options of PasteWithOptions.
    enum : UInt32 {
        kPasteAsColumn = 1,
        kPasteAndSelect = 2,
        kPasteReindented = 4,
    };

    CClipboardManager();
    ~CClipboardManager();
    CClipboardManager(const CClipboardManager&) = delete;
    CClipboardManager& operator=(const CClipboardManager&) = delete;

    // The registered manager, or null.
    static CClipboardManager* Shared();
    // PutText(false, text) on the registered manager; false without one. The
    // application makes it the error alerts' clipboard (ErrorAlertServices).
    static bool PutTextOnShared(CFStringRef text);

    // Puts the text on the current clipboard: appended to it, or, when the
    // current clipboard holds text, on the next clipboard of the ring. The
    // result is published; paramErr for a null text, else 0.
    OSErr PutText(bool append, CFStringRef text);
    // The same with characters (not copied).
    OSErr PutCharacters(bool append, const UniChar* characters, long length);

    // Copying and cutting from a view: the text of [start, end), or of every
    // range of the list joined (each followed by a line feed), goes to the
    // current clipboard (appended, or on the next clipboard when this one
    // holds text) with the language at start; a cut then deletes the
    // selection (the caller frames the undo step). An empty selection copies nothing.
    OSStatus CopyFromView(bool append, bool cut, long start, long end, const CRangeList* ranges, CTextView* view);
    OSStatus CopySelection(bool append, CTextView* view);
    OSStatus CutSelection(bool append, CTextView* view);
    OSStatus CopyRange(bool append, long start, long end, CTextView* view);
    OSStatus CopyRanges(bool append, const CRangeList* ranges, CTextView* view);
    OSStatus CutRanges(bool append, const CRangeList* ranges, CTextView* view);

    // Pasting the current clipboard into a view, as one "Paste" (or "Paste
    // Column") undo step.
    OSStatus PasteWithOptions(CTextView* view, UInt32 options);
    OSStatus Paste(CTextView* view, bool select);
    OSStatus PasteColumn(CTextView* view);
    OSStatus PasteReindented(CTextView* view);
    // The text re-indented to the indentation at the view's caret (+1).
    static CFStringRef ReindentTextForPaste(CFStringRef text, CTextView* view);

    // Moves the current index by delta (wrapping); with publish, the new
    // current clipboard goes to the system clipboard.
    void Rotate(SInt8 delta, bool publish);
    // errAEIllegalIndex for an index above 5.
    OSErr SetCurrentIndex(UInt16 index);
    SInt16 GetCurrentIndex() const { return fCurrent; }
    // Publishes the current clipboard after its text was changed from outside.
    void ContentsChanged();
    // Whether a paste would have nothing to insert.
    bool IsClipboardEmpty();
    // Whether the system clipboard carries a language of exactly 4 bytes.
    bool ScrapHasLanguage();

    // The text (not owned, never null for an index 0-5) and language of a
    // clipboard; the current one is first brought up to date with the system
    // clipboard (and may move on by one).
    CFStringRef GetText(SInt16 index);
    OSType GetLanguage(SInt16 index);
    // Sets a clipboard's text, its language left alone (the scripting
    // contents); the current one is published. errAEIllegalIndex outside 0-5.
    OSErr SetText(SInt16 index, CFStringRef text);

    // Takes the system clipboard's text into the ring when another program replaced it.
    void SyncFromScrap();
    // Makes the current clipboard the system clipboard's contents.
    OSStatus PublishToScrap();
    // Delivers every flavour still promised to the system clipboard.
    void CallInScrapPromises();
    // The next synchronisation also checks that the system clipboard still carries our marker.
    void SetVerifyMarker() { fVerifyMarker = true; }

private:
    struct Entry {
        ObjectRef<CFMutableStringRef> text;
        OSType language = kNoLanguage;
    };

    // The active pane's selection copied or cut; nothing for an empty one.
    OSStatus TakeSelection(bool append, bool cut, CTextView* view);
    static OSStatus KeepPromise(PasteboardRef scrap, PasteboardItemID item, CFStringRef flavor, void* context);
    OSStatus DeliverPromisedFlavor(CFStringRef flavor);
    // Whether the system clipboard was replaced since the change last taken
    // (peeking leaves the change to be taken).
    bool ScrapHasChanged(bool verify, bool peek);
    void RecordCurrentScrap();
    CFStringRef CopyScrapText(OSStatus* err);
    OSStatus PutTextFlavor(CFStringRef text, CFStringRef flavor);

    Entry fClipboards[kClipboardCount];
    SInt16 fCurrent = 0;
    ObjectRef<PasteboardRef> fScrap;
    bool fChangePending = false;  // a replacement seen but not yet taken into the ring
    bool fVerifyMarker = false;
    bool fPublishing = false;
};
