#pragma once
// DocumentDateStatusBarItem ('DDat'): when the view's document was last
// saved, "LAST_SAVED_FORMAT" with the time in the locale's short date and
// medium time, or "NEVER_SAVED" for a document never saved. Not clickable.
// Recomputed on open, save, revert, a change on disk and redraw requests.

#include "foundation/ObjectRef.h"
#include "windows/CStatusBarItem.h"

class CTextView;

class DocumentDateStatusBarItem : public CStatusBarItem {
public:
    DocumentDateStatusBarItem(OSStatus* status, MStatusBarItemManager* bar, CTextView* view);
    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;
    void Draw(Rect rect, bool pressed, CGContextRef context) override;
    float GetContentWidth() override;
    CFStringRef GetText() const { return fText; }

private:
    void UpdateText();
    CTextView* fView;  // not owned
    ObjectRef<CFStringRef> fText;
};

// The item's text for a last-saved time (0: never saved), +1; null when no
// date formatter can be made.
CFStringRef CopyLastSavedText(CFAbsoluteTime saved);
