// A window with two views that draw coloured rectangles through their draw
// events. Runs until the window is closed; with --snapshot FILE it saves what
// the window shows as a PNG and quits, with --quit-after SECONDS it quits then.

#include "Graphics/CGContext.h"
#include "HIToolbox/HIView.h"
#include "HIToolbox/MacWindowInternal.h"
#include "Runtime/PlatformRuntime.h"

#include <QImage>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A view's colour reaches DrawView as a plain pointer in the handler's user data, so a Colour must
// live as long as the view that uses it.
struct Colour {
    CGFloat red, green, blue;
};

OSStatus DrawView(EventHandlerCallRef, EventRef event, void* userData) {
    const auto* colour = static_cast<const Colour*>(userData);
    CGContextRef context = nullptr;
    GetEventParameter(event, kEventParamCGContextRef, typeCGContextRef, nullptr, sizeof context, nullptr, &context);
    HIViewRef view = nullptr;
    GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof view, nullptr, &view);
    // The results of the two calls above are not checked; a parameter that could not be read
    // leaves its pointer null and is caught here.
    if (!context || !view)
        return eventNotHandledErr;
    HIRect bounds;
    HIViewGetBounds(view, &bounds);
    CGContextSetRGBFillColor(context, colour->red, colour->green, colour->blue, 1);
    // Filled before the border is stroked, or the fill would cover the inner part of the line.
    CGContextFillRect(context, bounds);
    CGContextSetRGBStrokeColor(context, 0, 0, 0, 1);
    CGContextSetLineWidth(context, 2);
    CGContextStrokeRect(context, CGRectInset(bounds, 1, 1));
    return noErr;
}

OSStatus QuitOnClose(EventHandlerCallRef call, EventRef event, void*) {
    // Lets the standard handler close the window first and then ends the event loop. The window
    // may therefore be gone when main continues.
    const OSStatus status = CallNextEventHandler(call, event);
    StPlatformRuntime::quit(0);
    return status;
}

HIViewRef AddColouredView(HIViewRef parent, HIRect frame, const Colour* colour) {
    HIObjectRef object = nullptr;
    if (HIObjectCreate(kHIViewClassID, nullptr, &object) != noErr)
        return nullptr;
    auto* view = reinterpret_cast<HIViewRef>(object);  // an HIView is an HIObject at the same address
    const EventTypeSpec draw = {kEventClassControl, kEventControlDraw};
    InstallControlEventHandler(view, DrawView, 1, &draw, const_cast<Colour*>(colour), nullptr);
    HIViewSetFrame(view, &frame);
    HIViewAddSubview(parent, view);
    // A new view starts out hidden and would not be drawn without this.
    HIViewSetVisible(view, true);
    return view;
}

void SaveSnapshot(EventLoopTimerRef, void* userData) {
    auto* path = static_cast<const char*>(userData);
    WindowRef window = ActiveNonFloatingWindow();
    // Without an active window nothing is saved, but the program still quits, so a snapshot run
    // cannot hang.
    if (MacWindow* w = MacWindowOf(window)) {
        const bool saved = w->widget->grab().toImage().save(QString::fromUtf8(path), "PNG");
        std::fprintf(stderr, saved ? "saved %s\n" : "could not save %s\n", path);
    }
    StPlatformRuntime::quit(0);
}

void Quit(EventLoopTimerRef, void*) { StPlatformRuntime::quit(0); }

}  // namespace

int main(int argc, char** argv) {
    const char* snapshot = nullptr;
    double quitAfter = -1;
    // Stops one short of the end because each option needs a value; an option standing last is
    // ignored.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--snapshot") == 0)
            snapshot = argv[++i];
        else if (std::strcmp(argv[i], "--quit-after") == 0)
            quitAfter = std::atof(argv[++i]);
    }
    StPlatformRuntime runtime(argc, argv);

    // The order is top, left, bottom, right, so the content is 420 wide and 300 high.
    const QDRect content = {100, 100, 400, 520};
    WindowRef window = nullptr;
    if (CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes | kWindowStandardHandlerAttribute,
                        &content, &window) != noErr)
        return 1;
    SetWindowTitleWithCFString(window, CFSTR("Views drawing through their draw events"));
    const EventTypeSpec close = {kEventClassWindow, kEventWindowClose};
    InstallWindowEventHandler(window, QuitOnClose, 1, &close, nullptr, nullptr);

    HIViewRef contentView = nullptr;
    HIViewFindByID(HIViewGetRoot(window), kHIViewWindowContentID, &contentView);
    // Static, because the views keep pointers to these colours.
    static const Colour kOrange = {1.0, 0.55, 0.1};
    static const Colour kTeal = {0.1, 0.6, 0.6};
    AddColouredView(contentView, CGRectMake(20, 20, 240, 160), &kOrange);
    // The two views overlap from 160 to 260 across and from 110 to 180 down. The teal one is added
    // later and so lies on top.
    AddColouredView(contentView, CGRectMake(160, 110, 240, 160), &kTeal);
    ShowWindow(window);

    EventLoopTimerRef timer = nullptr;
    // A snapshot takes precedence over --quit-after. The 0.3 seconds give the window time to draw,
    // and an interval of 0 makes either timer fire once.
    if (snapshot)
        InstallEventLoopTimer(GetMainEventLoop(), 0.3, 0, SaveSnapshot, const_cast<char*>(snapshot), &timer);
    else if (quitAfter >= 0)
        InstallEventLoopTimer(GetMainEventLoop(), quitAfter, 0, Quit, nullptr, &timer);
    const int result = runtime.run();
    if (timer)
        RemoveEventLoopTimer(timer);
    // The window is released only if it still exists, since closing it has already disposed of it,
    // while a timer's quit leaves it open.
    if (IsValidWindowPtr(window))
        ReleaseWindow(window);
    return result;
}
