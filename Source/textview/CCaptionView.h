#pragma once
// CCaptionView: one line of caption text (a prompt label beside a field, or
// the count a list's quick search found), drawn in the theme's small system
// font in the border colour of the window's focused text view (or of the
// enclosing view), truncated at its end when it is wider than the view.
//
// The view owns an immutable copy of its caption and redraws whenever the
// caption is set; without a caption it draws nothing. Main thread only.

#include "CoreFoundation/CFString.h"
#include "foundation/ObjectRef.h"
#include "windows/CView.h"

class CCaptionView : public CView {
public:
    // The theme's default flush, and flush right (the prompt labels).
    static constexpr SInt16 kFlushDefault = 3;
    static constexpr SInt16 kFlushRight = 2;

    CCaptionView(CWindow* window, CFStringRef caption);

    // Stores a copy of caption (null clears it) and redraws.
    void SetCaption(CFStringRef caption);
    CFStringRef GetCaption() const { return fCaption; }
    void SetFlush(SInt16 flush) { fHorizontalFlush = flush; }
    SInt16 GetFlush() const { return fHorizontalFlush; }

    void Draw(CGContextRef context) override;
    bool DrawsOwnBackground() override { return true; }

private:
    ObjectRef<CFStringRef> fCaption;
    SInt16 fHorizontalFlush = kFlushDefault;
};
