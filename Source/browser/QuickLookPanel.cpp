/*
 * Keeps one preview panel and fills it from the first item of a data source. ToggleQuickLookPanel
 * and UpdateQuickLookPanel record the source and call Show, which has DescribeItem turn the item's
 * URL into lines of text or an image and then builds a new content view from them. The panel, the
 * source and the lines last shown live in one shared state without a lock. The source is a plain
 * pointer, so ForgetQuickLookDataSource must run before its owner goes away.
 */
#include "browser/QuickLookPanel.h"

#include "AppKit/NSImage.h"
#include "AppKit/NSImageView.h"
#include "AppKit/NSTextField.h"
#include "AppKit/NSWindow.h"
#include "foundation/FileTypeTests.h"
#include "foundation/ObjectRef.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>

namespace {

constexpr CGFloat kWidth = 480, kHeight = 560, kLineHeight = 14;
constexpr size_t kLongestText = 16 * 1024, kMostLines = 40;

struct PanelState {
    NSPanel* panel = nullptr;  // kept for the process
    QLDataSource* source = nullptr;
    std::vector<std::string> contents;
};

PanelState& State() {
    static PanelState* state = new PanelState;  // for the process's life
    return *state;
}

std::string PathOf(CFURLRef url) {
    char path[4096] = {};
    // Null, a URL with no file path and a path too long for the buffer all give the empty string,
    // which DescribeItem takes as nothing to show.
    if (!url || !CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof path))
        return {};
    return path;
}

bool IsImageName(const std::string& path) {
    for (const char* suffix : {".png", ".jpg", ".jpeg", ".gif", ".bmp", ".xpm", ".svg"})
        if (path.size() > std::char_traits<char>::length(suffix) &&
            strcasecmp(path.c_str() + path.size() - std::char_traits<char>::length(suffix), suffix) == 0)
            return true;
    return false;
}

// Tries an image, then text, then the name and size. An empty answer means there is no item or it
// cannot be examined.
std::vector<std::string> DescribeItem(CFURLRef url, NSImage** outImage) {
    *outImage = nullptr;
    const std::string path = PathOf(url);
    struct stat info {};
    if (path.empty() || stat(path.c_str(), &info) != 0)
        return {};
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // A file with an image's name that fails to load is not given up: it goes on to the text test
    // and the size line.
    if (S_ISREG(info.st_mode) && IsImageName(path))
        if (NSImage* image = NSImage::initWithContentsOfURL((NSURL*)url)) {
            *outImage = image;
            return {"image " + std::to_string(int(image->size().width)) + "\u00D7" +
                    std::to_string(int(image->size().height))};
        }
    FSRef ref{};
    if (S_ISREG(info.st_mode) && CFURLGetFSRef(url, &ref) && FSRefLooksLikeTextWithInfo(&ref, true)) {
        std::ifstream file(path, std::ios::binary);
        std::string text(kLongestText, '\0');
        file.read(text.data(), std::streamsize(text.size()));
        // Cut to what was read, or a short file would end in a run of zero bytes.
        text.resize(size_t(file.gcount()));
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < text.size() && lines.size() < kMostLines) {
            size_t end = text.find_first_of("\r\n", start);
            if (end == std::string::npos)
                end = text.size();
            lines.push_back(text.substr(start, end - start));
            // "\r\n" counts as one line end, so "a\r\nb" gives two lines, not three. Blank lines
            // are kept, but an ending newline adds none: after "a\n" the start equals the size and
            // the loop stops.
            start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        }
        return lines;
    }
    // Folders also end up here, as do files that are neither a readable image nor text.
    return {name + ", " + std::to_string(static_cast<long long>(info.st_size)) + " bytes"};
}

void Show(PanelState& state) {
    NSImage* image = nullptr;
    // The contents are renewed even if there is no panel, and stay empty without a source or an
    // item.
    state.contents.clear();
    if (state.source && state.source->CountPreviewItems() > 0) {
        auto url = Adopt(state.source->CopyPreviewItem(0));
        state.contents = DescribeItem(url, &image);
    }
    if (!state.panel)
        return;
    // Built afresh each time, so no label or image of the item before is left behind.
    auto content = Adopt(new NSView(NSMakeRect(0, 0, kWidth, kHeight)));
    if (image) {
        auto view = Adopt(new NSImageView(NSMakeRect(0, 0, kWidth, kHeight)));
        view->setImage(image);
        content->addSubview(view);
    } else {
        for (size_t line = 0; line < state.contents.size(); ++line) {
            auto text = Adopt(CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(state.contents[line].data()),
                                                      CFIndex(state.contents[line].size()), kCFStringEncodingUTF8,
                                                      false));
            // Bytes that are not UTF-8, such as a character cut in two by the 16 KB limit, give no
            // string. An empty label then stands in for that line.
            if (!text)
                text = Adopt(CFStringCreateWithCString(nullptr, "", kCFStringEncodingUTF8));
            NSTextField* label = NSTextField::labelWithString(
                const_cast<NSString*>(static_cast<const NSString*>(text.Get())),
                NSMakeRect(8, 6 + CGFloat(line) * kLineHeight, kWidth - 16, kLineHeight));
            content->addSubview(label);
        }
    }
    state.panel->setContentView(content.Get());
}

}  // namespace

void ToggleQuickLookPanel(QLDataSource* source) {
    PanelState& state = State();
    // Hiding drops the source too, so the hidden panel holds no pointer to it and any source may
    // open it next.
    if (state.panel && state.panel->isVisible()) {
        state.panel->orderOut();
        state.source = nullptr;
        state.contents.clear();
        return;
    }
    if (!state.panel) {
        state.panel = NSPanel::panelWithContentRect(NSMakeRect(200, 120, kWidth, kHeight),
                                                    NSWindowStyleMaskTitled | NSWindowStyleMaskClosable |
                                                        NSWindowStyleMaskResizable | NSWindowStyleMaskUtilityWindow);
        if (!state.panel)
            return;
        // Keeps the panel alive while hidden, so the next toggle shows the same one.
        state.panel->retain();
        SetWindowTitleWithCFString(state.panel->windowRef(), CFSTR("Preview"));
    }
    state.source = source;
    Show(state);
    state.panel->makeKeyAndOrderFront();
}

void UpdateQuickLookPanel(QLDataSource* source) {
    PanelState& state = State();
    // A source other than the one on show cannot take over an open panel. After
    // ForgetQuickLookDataSource there is no source, and the first one to call gets it.
    if (!state.panel || !state.panel->isVisible() || (state.source && state.source != source))
        return;
    state.source = source;
    Show(state);
}

bool QuickLookPanelIsVisible() {
    PanelState& state = State();
    return state.panel && state.panel->isVisible();
}

void ForgetQuickLookDataSource(QLDataSource* source) {
    PanelState& state = State();
    // A source that is not on show may call this freely; the panel's present one is left alone.
    if (state.source != source)
        return;
    state.source = nullptr;
    // Without this the panel would go on showing the lines or image of a source that has gone.
    if (state.panel && state.panel->isVisible())
        Show(state);  // empty once its source is gone
}

std::vector<std::string> QuickLookPanelContents() { return State().contents; }
