#pragma once
// CBrowserWindowPlaceholderView: what a browser window shows on its editor
// side while no document is shown there: one localised message centred in
// the system font. Its size limits keep the splitter from squeezing the
// editor side below 320 by 170.
//
// Life: a view of its window's view tree (the view manager owns it). Main
// thread only.

#include "foundation/ObjectRef.h"
#include "windows/CView.h"

class CBrowserWindow;

class CBrowserWindowPlaceholderView : public CView {
public:
    explicit CBrowserWindowPlaceholderView(CBrowserWindow* window);

    // The message shown (copied); null shows none.
    void SetMessage(CFStringRef message);
    CFStringRef GetMessage() const { return fMessage.Get(); }

    void Draw(CGContextRef context) override;
    // Covers the window's editor side.
    void Layout() override;
    void GetWidthLimits(short* outMin, short* outMax) override;
    void GetHeightLimits(short* outMin, short* outMax) override;

private:
    CBrowserWindow* fBrowser;
    ObjectRef<CFStringRef> fMessage;
};
