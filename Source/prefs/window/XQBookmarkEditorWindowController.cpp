/*
 * Runs the sheet that adds or edits one remote bookmark, one sheet at a time. beginSheet makes the
 * controller, splits a stored bookmark's URL into the fields and shows the sheet. Each edit of a
 * text field decides anew whether the entry can be saved, and saving joins the fields into a URL
 * again for the bookmark manager. The sheet closes through end, which reports the result and gives
 * up the controller's own reference.
 */
#include "prefs/window/XQBookmarkEditorWindowController.h"

#include "prefs/window/SetupSheetSupport.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSWindow.h"
#include "CoreFoundation/CFURL.h"
#include "Graphics/NSColor.h"
#include "foundation/ObjectRef.h"
#include "remote/XQFTPBookmarkManager.h"

#include <cstdlib>

namespace {

constexpr CGFloat kWidth = 460, kHeight = 280;

XQBookmarkEditorWindowController* gRunning = nullptr;

std::string UTF8(CFStringRef text) { return text ? CFStringGetUTF8(text) : std::string(); }
NSString* Text(const std::string& text) { return NSString::stringWithUTF8String(text.c_str()); }

// Escapes the URL's separators too, so that a user or password holding them is not split in the
// wrong place: a@b becomes a%40b.
std::string Escaped(const std::string& text) {
    auto raw = Adopt(CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8));
    auto escaped = Adopt(CFURLCreateStringByAddingPercentEscapes(nullptr, raw.Get(), nullptr, CFSTR(":@/?#[]!$&'()*+,;="),
                                                                 kCFStringEncodingUTF8));
    return UTF8(escaped.Get());
}

// Dots for each character: what the password field shows.
class SecureField : public NSTextField {
public:
    using NSTextField::NSTextField;
    const char* className() const override { return "NSSecureTextField"; }
    // The field's own drawing with dots in place of the text (the text itself is never drawn).
    void drawRect(NSRect) override {
        const NSRect frame = bounds();
        NSColor::whiteColor()->set();
        NSRectFill(frame);
        NSColor::colorWithCalibratedWhite(0.6, 1)->set();
        NSRectFill(NSMakeRect(0, 0, frame.size.width, 1));
        NSRectFill(NSMakeRect(0, frame.size.height - 1, frame.size.width, 1));
        NSRectFill(NSMakeRect(0, 0, 1, frame.size.height));
        NSRectFill(NSMakeRect(frame.size.width - 1, 0, 1, frame.size.height));
        // One dot for each UTF-16 unit, so a character outside the basic plane shows as two.
        const std::u16string dots(size_t(stringValue()->length()), u'\u2022');
        auto shown = Adopt(
            CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(dots.data()), CFIndex(dots.size())));
        auto cell = Adopt<NSCell*>(new NSTextFieldCell);
        cell->setBezeled(true);
        cell->setTitle(const_cast<NSString*>(shown.Get()));
        cell->setFont(font());
        cell->drawInteriorWithFrame(frame, this);
    }
};

class SheetView : public NSView {
public:
    using NSView::NSView;
    const char* className() const override { return "BookmarkEditorSheet"; }
    void drawRect(NSRect) override {
        NSColor::colorWithCalibratedWhite(0.92, 1)->set();
        NSRectFill(bounds());
    }
};

}  // namespace

// Takes a host or host:port, split at the last colon. host:2121 passes; host:, host:0 and
// host:70000 do not, nor does a host with a slash, an at sign or a space. The limit of five digits
// keeps the number small before the range check.
bool IsUsableBookmarkServer(const std::string& server) {
    const size_t colon = server.rfind(':');
    const std::string host = colon == std::string::npos ? server : server.substr(0, colon);
    if (host.empty() || host.find_first_of("/@ ") != std::string::npos)
        return false;
    if (colon == std::string::npos)
        return true;
    const std::string port = server.substr(colon + 1);
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const long number = std::strtol(port.c_str(), nullptr, 10);
    return number >= 1 && number <= 65535;
}

// The caller owns the string. User me with password a:b gives me:a%3Ab@ in front of the server; a
// password without a user is left out. Path docs becomes /docs and an empty path a single slash.
// Server and path go in unescaped, so the server should pass IsUsableBookmarkServer first.
CFStringRef CreateBookmarkURLString(bool sftp, const std::string& server, const std::string& user,
                                    const std::string& password, const std::string& path) {
    std::string url = sftp ? "sftp://" : "ftp://";
    if (!user.empty()) {
        url += Escaped(user);
        if (!password.empty())
            url += ":" + Escaped(password);
        url += "@";
    }
    url += server;
    url += path.empty() || path[0] != '/' ? "/" + path : path;
    return CFStringCreateWithCString(nullptr, url.c_str(), kCFStringEncodingUTF8);
}

// Cuts from the first colon after the scheme up to the at sign, so me:pw@host becomes me@host. An
// at sign after the first slash belongs to the path, and a colon after the at sign starts the
// port; neither causes a cut. It works on the text, so the URL need not be one that CFURL can
// parse.
std::string BookmarkURLWithoutPassword(CFStringRef urlString) {
    std::string url = UTF8(urlString);
    const size_t scheme = url.find("://");
    const size_t at = url.find('@', scheme == std::string::npos ? 0 : scheme + 3);
    const size_t slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    if (scheme == std::string::npos || at == std::string::npos || (slash != std::string::npos && at > slash))
        return url;
    const size_t colon = url.find(':', scheme + 3);
    if (colon != std::string::npos && colon < at)
        url.erase(colon, at - colon);
    return url;
}

XQBookmarkEditorWindowController* XQBookmarkEditorWindowController::running() { return gRunning; }

XQBookmarkEditorWindowController* XQBookmarkEditorWindowController::beginSheet(NSWindow* parent, size_t index,
                                                                               std::function<void(bool)> ended) {
    // While a sheet is up, a second call just brings it forward; the new index and callback are
    // not used.
    if (gRunning) {
        gRunning->window()->makeKeyAndOrderFront();
        return gRunning;
    }
    auto* controller = new XQBookmarkEditorWindowController(index, std::move(ended));  // keeps itself while up
    NSWindow* sheet = controller->window();
    // Without a window the one reference is given back, gRunning stays null and ended is not
    // called.
    if (!sheet) {
        controller->release();
        return nullptr;
    }
    gRunning = controller;
    CFStringRef name = nullptr, url = nullptr;
    XQFTPBookmarkManager* manager = XQFTPBookmarkManager::sharedBookmarkManager();
    // A bookmark that cannot be read turns the edit into a new entry, so ok() adds one instead of
    // writing to an index that failed.
    if (index != kNewBookmark && manager->getBookmarkAtIndex(index, &name, &url) == noErr)
        controller->fillFrom(name, url);
    else
        controller->fIndex = kNewBookmark;
    controller->updateOK();
    ShowSheetAtTopOf(sheet, parent, controller->fFields[kName]);
    return controller;
}

XQBookmarkEditorWindowController::XQBookmarkEditorWindowController(size_t index, std::function<void(bool)> ended)
    : NSWindowController(nullptr), fIndex(index), fEnded(std::move(ended)) {}

NSWindow* XQBookmarkEditorWindowController::loadWindow() {
    NSWindow* sheet = NSWindow::windowWithContentRect(NSMakeRect(0, 0, kWidth, kHeight), NSWindowStyleMaskBorderless);
    if (!sheet)
        return nullptr;
    auto* content = new SheetView(NSMakeRect(0, 0, kWidth, kHeight));
    sheet->setContentView(content);
    content->release();
    const char* const labels[] = {"Name:", "Server:", "User:", "Password:", "Path:"};
    // Labels and fields share the index, so the labels must stay in the order of the part
    // constants. Rows are 34 apart: the fifth field runs from 156 to 178, clear of the check box
    // at 192.
    for (int i = 0; i < kPartCount; ++i) {
        Place(content, NSTextField::labelWithString(Text(labels[i]), NSMakeRect(20, 22 + i * 34, 80, 20)));
        const NSRect frame = NSMakeRect(104, 20 + i * 34, 336, 22);
        fFields[i] = Place(content, i == kPassword ? new SecureField(frame) : new NSTextField(frame));
        fFields[i]->setChangeHandler([this](NSTextField*) { updateOK(); });
    }
    fSFTP = Place(content, new NSButton(NSMakeRect(104, 192, 200, 22)));
    fSFTP->setButtonType(NSButtonTypeSwitch);
    fSFTP->setTitle(NSSTR("SFTP (over SSH)"));
    auto make = [&](const char* title, CGFloat x, NSControlAction action) {
        auto* button = Place(content, new NSButton(NSMakeRect(x, 234, 80, 26)));
        button->setTitle(Text(title));
        button->setBezelStyle(NSBezelStyleRounded);
        button->cell()->setBordered(true);
        button->setTarget(this);
        button->setAction(action);
        return button;
    };
    make("Cancel", 268, [](NSObject* t, NSObject*) { static_cast<XQBookmarkEditorWindowController*>(t)->cancel(); });
    fOK = make("Save", 360, [](NSObject* t, NSObject*) { static_cast<XQBookmarkEditorWindowController*>(t)->ok(); });
    return sheet;
}

void XQBookmarkEditorWindowController::fillFrom(CFStringRef name, CFStringRef urlString) {
    fFields[kName]->setStringValue(const_cast<NSString*>(name));
    auto url = Adopt(urlString ? CFURLCreateWithString(nullptr, urlString, nullptr) : nullptr);
    // The name is already in place when the URL is missing or cannot be parsed; the other fields
    // then stay as they were.
    if (!url)
        return;
    auto scheme = Adopt(CFURLCopyScheme(url.Get()));
    fSFTP->setState(UTF8(scheme.Get()) == "sftp" ? NSControlStateValueOn : NSControlStateValueOff);
    auto host = Adopt(CFURLCopyHostName(url.Get()));
    std::string server = UTF8(host.Get());
    // CFURLGetPortNumber gives -1 when the URL names no port; the server then shows without one.
    if (const SInt32 port = CFURLGetPortNumber(url.Get()); port > 0)
        server += ":" + std::to_string(port);
    fFields[kServer]->setStringValue(Text(server));
    auto user = Adopt(CFURLCopyUserName(url.Get()));
    fFields[kUser]->setStringValue(Text(UTF8(user.Get())));
    auto password = Adopt(CFURLCopyPassword(url.Get()));
    fFields[kPassword]->setStringValue(Text(UTF8(password.Get())));
    auto path = Adopt(CFURLCopyPath(url.Get()));
    fFields[kPath]->setStringValue(Text(UTF8(path.Get())));
}

void XQBookmarkEditorWindowController::updateOK() {
    // The change handlers are attached before the Save button is made, so a change in between must
    // not reach for it.
    if (!fOK)
        return;
    fOK->setEnabled(fFields[kName]->stringValue()->length() > 0 &&
                    IsUsableBookmarkServer(UTF8(fFields[kServer]->stringValue())));
}

void XQBookmarkEditorWindowController::ok() {
    if (!fOK->isEnabled())
        return;
    auto url = Adopt(CreateBookmarkURLString(fSFTP->state() == NSControlStateValueOn, UTF8(fFields[kServer]->stringValue()),
                                             UTF8(fFields[kUser]->stringValue()), UTF8(fFields[kPassword]->stringValue()),
                                             UTF8(fFields[kPath]->stringValue())));
    XQFTPBookmarkManager* manager = XQFTPBookmarkManager::sharedBookmarkManager();
    // The sheet closes whether or not the manager accepts the bookmark; a failure reaches the
    // caller as false.
    const OSStatus status = fIndex == kNewBookmark ? manager->addBookmarkWithName(fFields[kName]->stringValue(), url.Get())
                                                   : manager->setBookmarkAtIndex(fIndex, fFields[kName]->stringValue(), url.Get());
    // The password leaves the field with the sheet.
    fFields[kPassword]->setStringValue(NSSTR(""));
    end(status == noErr);
}

void XQBookmarkEditorWindowController::end(bool saved) {
    // A second call no longer finds this controller in gRunning and returns, so the callback and
    // the release happen once.
    if (gRunning != this)
        return;
    gRunning = nullptr;
    fFields[kPassword]->setStringValue(NSSTR(""));
    if (NSWindow* sheet = windowIfLoaded())
        sheet->orderOut();
    // gRunning is already clear here, so the callback can begin another sheet. The release comes
    // last because it may destroy the controller.
    auto ended = std::move(fEnded);
    if (ended)
        ended(saved);
    release();
}
