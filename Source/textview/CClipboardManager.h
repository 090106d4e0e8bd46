#pragma once
// CClipboardManager: the application's six clipboards, a ring of texts of
// which one is current. The current clipboard is mirrored on the system
// clipboard: every change of the ring is published there at once, and text
// that another program put there is taken into the ring the next time the ring
// is read. A clipboard also remembers the language of the text copied into it.
//
// One manager exists at a time (the application makes it at start-up); its
// constructor registers it where Shared() finds it. Main thread.

#include "CoreFoundation/CFString.h"
#include "HIToolbox/Pasteboard.h"
#include "foundation/ObjectRef.h"

class CClipboardManager {
public:
    static constexpr SInt16 kClipboardCount = 6;
    static constexpr OSType kNoLanguage = 'null';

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

    // Moves the current index by delta (wrapping); with publish, the new
    // current clipboard goes to the system clipboard.
    void Rotate(SInt8 delta, bool publish);
    // errAEIllegalIndex for an index above 5.
    OSErr SetCurrentIndex(UInt16 index);
    SInt16 GetCurrentIndex() const { return fCurrent; }
    // Publishes the current clipboard after its text was changed from outside.
    void ContentsChanged();

    // The text (not owned) and language of a clipboard; the current one is
    // first brought up to date with the system clipboard.
    CFStringRef GetText(SInt16 index);
    OSType GetLanguage(SInt16 index);

    // Takes the system clipboard's text into the ring when another program replaced it.
    void SyncFromScrap();
    // Makes the current clipboard the system clipboard's contents.
    OSStatus PublishToScrap();
    // The next synchronisation also checks that the system clipboard still carries our marker.
    void SetVerifyMarker() { fVerifyMarker = true; }

private:
    struct Entry {
        ObjectRef<CFMutableStringRef> text;
        OSType language = kNoLanguage;
    };

    bool ScrapHasChanged(bool verify);
    CFStringRef CopyScrapText(OSStatus* err);
    OSStatus PutTextFlavor(CFStringRef text, CFStringRef flavor);

    Entry fClipboards[kClipboardCount];
    SInt16 fCurrent = 0;
    ObjectRef<PasteboardRef> fScrap;
    bool fVerifyMarker = false;
    bool fPublishing = false;
};
