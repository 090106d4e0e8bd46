// A document window with a Data Browser table run by its table controller
// (not a test, not installed): three sortable columns, a selection, the last
// column filling the free width. With --snapshot PATH it saves the window as
// a PNG and quits; otherwise it runs for a minute:
//   xvfb-run -a -s '-screen 0 1280x900x24' build/tests/tables_demo --snapshot /tmp/table.png

#include "HIToolbox/CarbonEventLoop.h"
#include "HIToolbox/MacWindowInternal.h"
#include "Runtime/PlatformRuntime.h"
#include "controls/DataBrowserTableController.h"

#include <QImage>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Four-character codes that tie a column to its data: AddColumn registers them, and GetItemData
// and CompareRows get them back as `property`.
constexpr DataBrowserPropertyID kName = 'name', kKind = 'kind', kSize = 'size';

// Answers the table's questions from a fixed array, acting as both data source and delegate; rows
// are indexes into `files`.
struct Files : DataBrowserTableDataSource, DataBrowserTableDelegate {
    struct File {
        const char* name;
        const char* kind;
        int size;
    };
    std::vector<File> files = {{"index.html", "HTML", 4120},  {"main.c", "C", 18211},     {"notes.txt", "Plain Text", 312},
                               {"Makefile", "Makefile", 902}, {"style.css", "CSS", 2210}, {"util.h", "C", 1433}};
    UInt32 CountRows(DataBrowserTableController*) override { return UInt32(files.size()); }
    OSStatus GetItemData(DataBrowserTableController*, int row, DataBrowserItemID, DataBrowserPropertyID property,
                         DataBrowserItemDataRef data) override {
        if (row < 0 || size_t(row) >= files.size())
            return errDataBrowserItemNotFound;
        const File& file = files[size_t(row)];
        // The last branch is a std::string, so the whole choice becomes one and the two C strings
        // are copied into `text`.
        const std::string text = property == kName ? file.name
                                 : property == kKind ? file.kind
                                                     : std::to_string(file.size) + " bytes";
        CFStringRef string = CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
        SetDataBrowserItemDataText(data, string);
        // Balances the Create call above; this function keeps no reference of its own.
        CFRelease(string);
        return noErr;
    }
    bool CompareRows(DataBrowserTableController*, int a, DataBrowserItemID, int b, DataBrowserItemID,
                     DataBrowserPropertyID property) override {
        const File &x = files[size_t(a)], &y = files[size_t(b)];
        // Sizes compare as numbers: 902 comes before 1433, though as text "1433" would come first.
        if (property == kSize)
            return x.size < y.size;
        // A strict, case-sensitive byte order, so "Makefile" sorts before "index.html". Equal
        // kinds, such as the two "C" files, answer false both ways.
        return std::strcmp(property == kKind ? x.kind : x.name, property == kKind ? y.kind : y.name) < 0;
    }
};

void AddColumn(ControlRef browser, DataBrowserPropertyID property, CFStringRef title, UInt16 minimum) {
    DataBrowserListViewColumnDesc column;
    column.propertyDesc = {property, kDataBrowserTextType, kDataBrowserListViewSortableColumn};
    column.headerBtnDesc.titleString = title;
    column.headerBtnDesc.minimumWidth = minimum;
    // Position 99 lies beyond the three columns of this demo.
    AddDataBrowserListViewColumn(browser, &column, 99);
}

std::string gSnapshot;

// Timer callback that ends the run. It quits the loop even when the window is gone or the picture
// cannot be saved, so main gets on to its clean-up.
void Snapshot(EventLoopTimerRef, void* window) {
    if (MacWindow* w = MacWindowOf(static_cast<WindowRef>(window))) {
        const bool saved = w->widget->grab().toImage().save(QString::fromStdString(gSnapshot), "PNG");
        std::fprintf(stderr, saved ? "saved %s\n" : "could not save %s\n", gSnapshot.c_str());
    }
    QuitEventLoop(GetMainEventLoop());
}

}  // namespace

int main(int argc, char** argv) {
    // Stopping one short of the end ensures that a value follows the option; the inner ++i then
    // steps over that value. A repeated option overrides the earlier one.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--snapshot") == 0)
            gSnapshot = argv[++i];
    StPlatformRuntime runtime(argc, argv);
    QDRect bounds = {80, 80, 380, 560};
    WindowRef window = nullptr;
    if (CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &bounds, &window) != noErr)
        return 1;
    SetWindowTitleWithCFString(window, CFSTR("Files"));
    // The window's bounds span 300 by 480, so ending at 290 and 470 leaves a margin of 10 at each
    // edge.
    const QDRect frame = {10, 10, 290, 470};
    ControlRef browser = nullptr;
    if (CreateDataBrowserControl(window, &frame, kDataBrowserListView, &browser) != noErr)
        return 1;
    AddColumn(browser, kName, CFSTR("Name"), 80);
    AddColumn(browser, kKind, CFSTR("Kind"), 60);
    AddColumn(browser, kSize, CFSTR("Size"), 60);
    // Declared ahead of the controller, which is given pointers to it, so it is destroyed after
    // the controller.
    Files files;
    {
        OSStatus status = noErr;
        DataBrowserTableController controller(browser, &files, &files, &status);  // goes before the window
        if (status != noErr)
            return 1;
        controller.SetAutoSizeColumn(DataBrowserTableController::kAutoSizeLastColumn);
        SetDataBrowserSortProperty(browser, kName);
        controller.SelectRow(1);
        ShowWindow(window);
        SelectWindow(window);
        EventLoopTimerRef timer = nullptr;
        // Half a second lets the loop show and draw the window before it is grabbed; without a
        // snapshot path the same callback ends the demo after 60 seconds.
        InstallEventLoopTimer(GetMainEventLoop(), gSnapshot.empty() ? 60 : 0.5, 0, Snapshot, window, &timer);
        // Blocks here until Snapshot calls QuitEventLoop.
        RunCurrentEventLoop(kEventDurationForever);
        // The callback leaves its timer installed, so it is removed here, while the window passed
        // to it still exists.
        RemoveEventLoopTimer(timer);
    }
    // The controller went with the scope above; the control's own reference is dropped next and
    // the window last.
    CFRelease(browser);
    ReleaseWindow(window);
    return 0;
}
