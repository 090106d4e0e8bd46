// The program's Cocoa-side widgets in one window (not a test, not
// installed): square gradient buttons at rest and on, the action gear, a
// rollover button, the pop-up panels' callout background and an extended
// table with a selected row; with --sheet a sheet on it. With --snapshot
// PATH it saves the window as a PNG and quits; otherwise it runs for a minute:
//   xvfb-run -a -s '-screen 0 1280x900x24' build/tests/cocoa_demo --snapshot /tmp/cocoa.png

#include "AppKit/NSWindow.h"
#include "HIToolbox/CarbonEventLoop.h"
#include "HIToolbox/HIViewExtras.h"
#include "Runtime/PlatformRuntime.h"
#include "controls/XQActionButton.h"
#include "controls/XQExtendedTableView.h"
#include "controls/XQMarkupBuilderBackgroundView.h"
#include "controls/XQRolloverButtonCell.h"
#include "controls/XQSquareGradientButton.h"

#include <QImage>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

class Background : public NSView {
public:
    using NSView::NSView;
    // Ignores the rectangle passed in and fills the whole bounds.
    void drawRect(NSRect) override {
        NSColor::colorWithCalibratedWhite(fWhite, 1)->set();
        NSRectFill(bounds());
    }
    // Can be changed from outside, which lets the sheet's face be lighter (0.96) than the window
    // behind it.
    CGFloat fWhite = 0.85;
};

// The table's rows; the row number is the index into names.
struct Files : NSObject, NSTableViewDataSource {
    std::vector<std::string> names = {"index.html", "main.c", "notes.txt", "Makefile", "style.css"};
    NSInteger numberOfRowsInTableView(NSTableView*) override { return NSInteger(names.size()); }
    NSObject* tableViewObjectValue(NSTableView*, NSTableColumn* column, NSInteger row) override {
        const std::string& name = names[size_t(row)];
        // The kind is the name from its first dot on, so main.c gives ".c". Makefile has no dot,
        // so the text starts at 0 and the whole name is shown. Any other column shows the full
        // name.
        if (CFEqual(column->identifier(), NSSTR("kind")))
            return NSString::stringWithUTF8String(name.substr(name.find('.') == std::string::npos ? 0 : name.find('.')).c_str());
        return NSString::stringWithUTF8String(name.c_str());
    }
};

// Empty unless --snapshot was given; main also reads it to choose how long the window stays up.
std::string gSnapshot;

// Timer action, with the window as its user data. It ends the event loop even when the pixels
// could not be copied, because nothing else in the demo is set to stop the loop.
void Snapshot(EventLoopTimerRef, void* window) {
    std::vector<UInt32> pixels;
    int width = 0, height = 0;
    if (PlatformCopyWindowPixels(static_cast<NSWindow*>(window)->windowRef(), &pixels, &width, &height) == noErr) {
        // QImage uses the buffer without copying it, so pixels has to outlive the image. A row is
        // width * 4 bytes, one 32-bit value for each pixel.
        QImage image(reinterpret_cast<const uchar*>(pixels.data()), width, height, width * 4, QImage::Format_ARGB32);
        const bool saved = image.save(QString::fromStdString(gSnapshot), "PNG");
        std::fprintf(stderr, saved ? "saved %s\n" : "could not save %s\n", gSnapshot.c_str());
    }
    QuitEventLoop(GetMainEventLoop());
}

// Hands a newly made view over to its parent: after the release the parent's reference keeps it
// alive, and the returned pointer is good only as long as the view stays there.
template <class T> T* Add(NSView* parent, T* view) {
    parent->addSubview(view);
    view->release();
    return view;
}

}  // namespace

int main(int argc, char** argv) {
    bool withSheet = false;
    // The path after --snapshot is consumed by the extra ++i. A --snapshot at the very end has no
    // path and is ignored.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--snapshot") == 0 && i + 1 < argc)
            gSnapshot = argv[++i];
        else if (std::strcmp(argv[i], "--sheet") == 0)
            withSheet = true;
    // Comes before the pool and every window, and as the first of these locals it is destroyed
    // after them.
    StPlatformRuntime runtime(argc, argv);
    NSAutoreleasePool pool;
    NSWindow* window = NSWindow::windowWithContentRect(NSMakeRect(80, 200, 520, 320),
                                                       NSWindowStyleMaskTitled | NSWindowStyleMaskClosable);
    if (!window)
        return 1;
    auto* content = new Background(NSMakeRect(0, 0, 520, 320));
    window->setContentView(content);
    content->release();

    auto* add = Add(content, new XQSquareGradientButton(NSMakeRect(20, 20, 60, 23)));
    add->setTitle(NSSTR("Add"));
    auto* on = Add(content, new XQSquareGradientButton(NSMakeRect(90, 20, 60, 23)));
    // The type is set before the state, so that the button is one that can stay on.
    on->setButtonType(NSButtonTypePushOnPushOff);
    on->setTitle(NSSTR("On"));
    on->setState(NSControlStateValueOn);
    Add(content, new XQActionButton(NSMakeRect(160, 21, 24, 20)));
    auto* rollover = Add(content, new NSButton(NSMakeRect(200, 18, 28, 28)));
    auto* cell = new XQRolloverButtonCell;
    cell->setImage(XQActionButton::actionImage());
    cell->setImagePosition(NSImageOnly);
    cell->setRolloverBezelStyle(1);
    cell->setHighlighted(true);  // shown as while pressed
    rollover->setCell(cell);
    cell->release();

    auto* callout = Add(content, new XQMarkupBuilderBackgroundView(NSMakeRect(260, 10, 240, 90)));
    // Called by hand, since the view is made in code and no nib is loaded to do it.
    callout->awakeFromNib();
    callout->setCalloutOffset(30);

    auto* table = Add(content, new XQExtendedTableView(NSMakeRect(20, 120, 480, 180)));
    // These identifiers are what the data source compares to decide which text a cell gets.
    for (const char* identifier : {"name", "kind"}) {
        auto* column = new NSTableColumn(NSString::stringWithUTF8String(identifier));
        column->setWidth(200);
        table->addTableColumn(column);
        column->release();
    }
    // Lives on main's stack, so the table is detached from it again before main returns.
    Files files;
    table->setDataSource(&files);
    // Row 1 is main.c.
    table->selectRowIndexes(NSIndexSet::indexSetWithIndex(1), false);

    window->makeKeyAndOrderFront();
    // Stays null without --sheet, and may be null if the window cannot be made, so each later use
    // checks it.
    NSWindow* sheet = withSheet ? NSWindow::windowWithContentRect(NSMakeRect(0, 0, 260, 80), 0) : nullptr;
    if (sheet) {
        auto* face = new Background(NSMakeRect(0, 0, 260, 80));
        face->fWhite = 0.96;
        sheet->setContentView(face);
        face->release();
        Add(face, new XQSquareGradientButton(NSMakeRect(180, 44, 60, 23)))->setTitle(NSSTR("OK"));
        window->beginSheet(sheet, [](NSInteger) {});
    }
    EventLoopTimerRef timer = nullptr;
    // The interval of 0 makes the timer fire once: after half a second for a snapshot, which
    // leaves time for the first drawing, or else after 60 seconds.
    InstallEventLoopTimer(GetMainEventLoop(), gSnapshot.empty() ? 60 : 0.5, 0, Snapshot, window, &timer);
    // Returns when Snapshot quits the loop; the cleanup below depends on that.
    RunCurrentEventLoop(kEventDurationForever);
    RemoveEventLoopTimer(timer);
    table->setDataSource(nullptr);
    // The sheet is ended while its parent window still exists, and released only after it.
    if (sheet)
        window->endSheet(sheet, 0);
    window->release();
    if (sheet)
        sheet->release();
    return 0;
}
