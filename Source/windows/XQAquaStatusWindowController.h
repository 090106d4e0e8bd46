#pragma once
// Bezel notices: a small dark, rounded, translucent window that shows for a
// moment over a document window and fades away by itself, for confirmations
// that need no answer (an image such as "WrapAround" when a search wrapped,
// or a short message).
//
// XQAquaStatusWindowController loads the window from the nib "BezelAlert",
// fills it (an image wins over a message), sizes it to its content with a
// 20-point margin, centres it over the parent window's content, shows it at
// alpha 0.65, starts fading it out after 0.4 s (over 0.5 s) and then deletes
// itself, bringing the parent forward again when it is still the front
// window of its class.
//
// Life: every notice is its own controller and window; the callers keep no
// reference (ShowStatusBezelFor...). The parent's Carbon window is retained
// while the notice is up. Main thread only.

#include "foundation/CTimer.h"
#include "foundation/ObjectRef.h"
#include "HIToolbox/MacWindows.h"

#include <memory>

class CWindow;

class XQAquaStatusWindowController : private CTimerTarget {
public:
    static constexpr CGFloat kCornerRadius = 20;
    static constexpr CGFloat kMargin = 20;
    static constexpr CGFloat kShownAlpha = 0.65;
    static constexpr double kVisibleSeconds = 0.4;
    static constexpr double kFadeSeconds = 0.5;

    XQAquaStatusWindowController();
    // Shows the notice over the window (null: where the nib puts it). The
    // controller deletes itself once the notice has faded.
    void notifyWithImage(CFStringRef imageName, CFStringRef message, CWindow* window);
    // Starts the fade-out (once).
    void doFadeOut();
    bool isFadingOut() const { return fFadingOut; }
    WindowRef window() const { return fWindow.Get(); }
    CFStringRef imageName() const { return fImageName; }
    CFStringRef message() const { return fMessage; }

    // The notices up now (tests).
    static int CountLiveNotices();

private:
    ~XQAquaStatusWindowController() override;
    void windowDidLoad();
    void adjustWindowPosition(CWindow* parent);
    void cleanupAfterBezel();
    void TimerFired(CTimer* timer, UInt32 message, void* data) override;

    ObjectRef<WindowRef> fWindow;
    ObjectRef<CFStringRef> fImageName;
    ObjectRef<CFStringRef> fMessage;
    ObjectRef<WindowRef> fParentWindow;
    bool fFadingOut = false;
    std::unique_ptr<CTimer> fVisibleTimer;
    std::unique_ptr<CTimer> fFadeTimer;
    double fFadeStart = 0;
};

void ShowStatusBezelForMessage(CFStringRef message, CWindow* window);
void ShowStatusBezelForImage(CFStringRef imageName, CWindow* window);
