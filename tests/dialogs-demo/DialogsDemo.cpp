// The in-view controls and dialogs on a display (not a test, not installed):
// a document window with a status bar of left and right items and a
// splitter between two panes, and the password-entry dialog run modally
// over it, after a bezel notice. With --snapshot PREFIX it saves
// PREFIX-bezel.png, PREFIX-window.png and PREFIX-dialog.png and quits;
// otherwise the dialog waits for its user.
//   xvfb-run -a build/tests/dialogs_demo --snapshot /tmp/dialogs

#include "HIToolbox/MacWindowInternal.h"
#include "Runtime/PlatformRuntime.h"
#include "windows/CStatusBarItem.h"
#include "windows/CView.h"
#include "windows/CViewManager.h"
#include "windows/CViewResizer.h"
#include "windows/CWindow.h"
#include "windows/MStatusBarItemManager.h"
#include "windows/XQAquaStatusWindowController.h"
#include "windows/XQStringEntryDialogController.h"

#include <QImage>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A plain area of one gray. It fills its frame and not a rectangle from zero, because drawing uses
// the same coordinates as the frame.
class Pane : public CView {
public:
    Pane(CWindow* window, CGFloat gray) : CView(window), fGray(gray) {}
    void Draw(CGContextRef context) override {
        CGContextSetGrayFillColor(context, fGray, 1);
        CGContextFillRect(context, GetFrame().ToCGRect());
    }

private:
    CGFloat fGray;
};

class TextItem : public CStatusBarItem {
public:
    TextItem(MStatusBarItemManager* bar, CFStringRef text, bool right)
        : CStatusBarItem(&fStatus, bar, kStatusBarVisibilityFromPreference, nullptr, true, right, 0), fText(text) {}
    // The bar needs the width before it can place the item, so it is measured from the text and
    // widened by the margins.
    float GetContentWidth() override { return AddTextMargins(MeasureText(fText, true)); }
    void Draw(Rect rect, bool, CGContextRef context) override {
        CGContextSetRGBStrokeColor(context, 0.6, 0.6, 0.6, 1);
        // The half-point inset puts the one-point line on whole pixels; on the edge itself it
        // would be spread over two rows.
        CGContextStrokeRect(context, CGRectInset(rect.ToCGRect(), 0.5, 0.5));
        HIThemeTextInfo info;
        info.version = 1;
        info.fontID = kThemeSmallSystemFont;
        info.verticalFlushness = kHIThemeTextVerticalFlushCenter;
        info.truncationPosition = kHIThemeTextTruncationEnd;
        info.truncationMaxLines = 1;
        // Five points are kept free at the left and right, so that text cut off at the end doesn't
        // touch the border.
        const CGRect box = CGRectInset(rect.ToCGRect(), 5, 0);
        CGContextSetGrayFillColor(context, 0.1, 1);
        HIThemeDrawTextBox(fText, &box, &info, context, kHIThemeOrientationNormal);
    }

private:
    OSStatus fStatus;
    CFStringRef fText;
};

// View and item manager in one: the view side gets the frame and the draw calls, and the manager
// side places and draws the items within the rectangle that GetStatusBarRect takes from that
// frame.
class StatusBar : public CView, public MStatusBarItemManager {
public:
    explicit StatusBar(CWindow* window) : CView(window) {}
    void Draw(CGContextRef context) override { DrawItems(context); }
    // The frame must be set before the items are laid out, as they are placed by it. With content
    // 400 high and 600 wide the bar covers 384 to 400 over the full width.
    void Layout() override {
        const Rect content = GetWindowContentBounds();
        SetFrame(Rect(content.bottom - 16, 0, content.bottom, content.right));
        LayoutItems(true, nullptr);
    }
    Rect GetStatusBarRect() override { return GetFrame(); }
};

// Empty means the demo is used by hand: no timers are installed and nothing is saved.
std::string gPrefix;

// Draws the window's widget into an image, so windows lying over it don't show in the picture. A
// window without a platform window is passed over, and a failed save is reported without stopping
// the demo.
void Save(WindowRef window, const char* suffix) {
    if (MacWindow* w = MacWindowOf(window)) {
        const std::string path = gPrefix + "-" + suffix + ".png";
        const bool saved = w->widget->grab().toImage().save(QString::fromStdString(path), "PNG");
        std::fprintf(stderr, saved ? "saved %s\n" : "could not save %s\n", path.c_str());
    }
}

// Lets the timer callback reach the window, which is a local of main and stays alive while the
// modal dialog runs.
CWindow* gWindow = nullptr;

// The bezel is shown by a call that returns no window here, so it is looked for among all windows
// as a visible one of the overlay class.
void SnapshotBezel(EventLoopTimerRef, void*) {
    for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w)) {
        WindowClass windowClass = 0;
        if (GetWindowClass(w, &windowClass) == noErr && windowClass == kOverlayWindowClass && IsWindowVisible(w))
            Save(w, "bezel");
    }
}

// Runs inside the dialog's modal loop, when the dialog has the user focus. The simulated click on
// Cancel ends that loop, and so lets main go on to its end.
void SnapshotAndCancel(EventLoopTimerRef, void*) {
    Save(gWindow->GetWindowRef(), "window");
    WindowRef dialog = GetUserFocusWindow();
    Save(dialog, "dialog");
    ControlRef cancel = nullptr;
    if (GetWindowCancelButton(dialog, &cancel) == noErr && cancel)
        HIViewSimulateClick(cancel, kControlButtonPart, 0, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    // The bound leaves out the last argument, so a final --snapshot without a prefix is ignored
    // and never reads past the list.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--snapshot") == 0)
            gPrefix = argv[++i];
    // Made before the window and so destroyed after it, which keeps the platform running for as
    // long as the window exists.
    StPlatformRuntime runtime(argc, argv);

    CWindow window;
    gWindow = &window;
    if (window.Create(kDocumentWindowClass, kWindowStandardDocumentAttributes, {80, 80, 480, 680}) != noErr)
        return 1;
    SetWindowTitleWithCFString(window.GetWindowRef(), CFSTR("notes.txt"));
    auto* left = new Pane(&window, 0.93);
    auto* right = new Pane(&window, 0.98);
    // The parts fill the width without a gap: left pane 0 to 200, splitter 200 to 209, right pane
    // 209 to 600. All end at 384, where the bar's 16 points begin.
    left->SetFrame(Rect(0, 0, 384, 200));
    right->SetFrame(Rect(0, 209, 384, 600));
    auto* splitter = new CViewResizer(&window);
    splitter->SetFrame(Rect(0, 200, 384, 209));
    auto* bar = new StatusBar(&window);
    CViewManager* views = window.GetViewManager();
    views->AddView(left, nullptr, nullptr, false);
    views->AddView(right, nullptr, nullptr, false);
    views->AddView(splitter, nullptr, nullptr, false);
    views->AddView(bar, nullptr, nullptr, false);
    splitter->AddFirstSideView(left);
    splitter->AddSecondSideView(right);
    new TextItem(bar, CFSTR("Line 12, Col 4"), false);
    new TextItem(bar, CFSTR("Plain Text"), false);
    new TextItem(bar, CFSTR("UTF-8"), true);
    new TextItem(bar, CFSTR("Unix (LF)"), true);
    // Laid out after the last item is made, so that all four get a place, and before the window is
    // shown.
    bar->Layout();
    window.Show();
    SelectWindow(window.GetWindowRef());

    ShowStatusBezelForMessage(CFSTR("Wrapped to the top"), &window);
    EventLoopTimerRef timer = nullptr, bezelTimer = nullptr;
    if (!gPrefix.empty()) {
        // Both timers fire once, as their interval is 0, and must be installed before runModal,
        // which returns only when the dialog ends. The bezel is saved first, at 0.2 seconds, the
        // window and dialog at 1.2.
        InstallEventLoopTimer(GetMainEventLoop(), 0.2, 0, SnapshotBezel, nullptr, &bezelTimer);
        InstallEventLoopTimer(GetMainEventLoop(), 1.2, 0, SnapshotAndCancel, nullptr, &timer);
    }
    XQStringEntryDialogController::passwordEntryDialogController(CFSTR("Password for ftp.example.com:"),
                                                                 CFSTR("Connect"), nullptr, CFSTR("password"))
        ->runModal([](CFStringRef entered) {
            std::fprintf(stderr, entered ? "a password was entered\n" : "cancelled\n");
        });
    // Without a snapshot both are still null, so only timers that were installed are removed.
    for (EventLoopTimerRef t : {timer, bezelTimer})
        if (t)
            RemoveEventLoopTimer(t);
    return 0;
}
