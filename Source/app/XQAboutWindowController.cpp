#include "app/XQAboutWindowController.h"

#include "AppKit/NSButton.h"
#include "AppKit/NSImage.h"
#include "AppKit/NSView.h"
#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFURL.h"
#include "controls/NSImage-XQExtensions.h"
#include "foundation/AppIdentity.h"

#include <pcre.h>
#include <pwd.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace {

const CFStringRef kProductName = CFSTR("Quillet");
XQAboutWindowController* gShared = nullptr;  // the open one (it holds itself)

CFStringRef CopyLocalized(CFStringRef key) { return CFBundleCopyLocalizedString(CFBundleGetMainBundle(), key, key, nullptr); }

// A missing value, or one that is no string, gives an empty string instead of null, and the caller
// owns the result either way.
CFStringRef CopyInfoString(CFStringRef key) {
    CFTypeRef value = CFBundleGetValueForInfoDictionaryKey(CFBundleGetMainBundle(), key);
    if (!value || CFGetTypeID(value) != CFStringGetTypeID())
        return CFStringCreateWithCString(nullptr, "", kCFStringEncodingUTF8);
    return CFStringCreateCopy(nullptr, static_cast<CFStringRef>(value));
}

// The bundle's "About<name>.rtf" as text, read once per process; empty when
// it is missing or unreadable.
CFStringRef CreditsTemplate() {
    static const CFStringRef text = [] {
        auto name = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("About%@"), kProductName));
        auto url = Adopt(CFBundleCopyResourceURL(CFBundleGetMainBundle(), name.Get(), CFSTR("rtf"), nullptr));
        char path[PATH_MAX];
        std::string rtf;
        if (url && CFURLGetFileSystemRepresentation(url.Get(), true, reinterpret_cast<UInt8*>(path), sizeof path)) {
            std::ifstream file(path, std::ios::binary);
            std::stringstream bytes;
            bytes << file.rdbuf();
            rtf = bytes.str();
        }
        return XQAboutWindowController::CopyPlainTextOfRTF(rtf);
    }();
    return text;
}

void ReplaceAll(CFMutableStringRef text, CFStringRef placeholder, CFStringRef with) {
    CFStringFindAndReplace(text, placeholder, with, CFRangeMake(0, CFStringGetLength(text)), 0);
}

// A text label of the about window.
NSControl* MakeLabel(NSView* content, NSRect frame, CFStringRef text, CFStringRef identifier) {
    auto* label = new NSControl(frame);
    auto cell = Adopt(new NSTextFieldCell);
    cell->setTitle(const_cast<NSString*>(text));
    cell->setAlignment(NSTextAlignmentCenter);
    cell->setWraps(true);
    label->setCell(cell.Get());
    label->setIdentifier(const_cast<NSString*>(identifier));
    content->addSubview(label);
    // The content view keeps the label, so the creator's reference is dropped; the returned
    // pointer is borrowed from the view.
    label->release();
    return label;
}

// Escape and Command-period close the window as its close box does.
class AboutPanel : public NSPanel {
public:
    static AboutPanel* Make(NSRect content) {
        WindowRef window = MakeWindowRef(content, NSWindowStyleMaskTitled | NSWindowStyleMaskClosable,
                                         kDocumentWindowClass);
        return window ? new AboutPanel(window) : nullptr;
    }
    void keyDown(NSEvent* event) override {
        if (event->keyCode() == kEscapeKeyCode) {
            close();
            return;
        }
        NSPanel::keyDown(event);
    }

private:
    explicit AboutPanel(WindowRef window)
        : NSPanel(window, NSWindowStyleMaskTitled | NSWindowStyleMaskClosable, true) {}
};

}  // namespace

CFStringRef CopyFullUserName() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    std::string full;
    // The strings of entry point into buffer, so pw_gecos is copied while the buffer lives. On
    // failure the name stays empty, and CopyCredits then leaves it out.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_gecos)
        full = found->pw_gecos;
    // The full name comes first in a comma-separated field: "First Last,Room 5" gives "First
    // Last". Without a comma find answers npos and the whole text stays.
    full = full.substr(0, full.find(','));
    return CFStringCreateWithUTF8(full);
}

void XQAboutWindowController::showAboutBox() {
    if (!gShared)
        gShared = new XQAboutWindowController;  // released when its window closes
    gShared->showWindow(nullptr);
}

XQAboutWindowController* XQAboutWindowController::shared() { return gShared; }

// No window is made here: the base class gets null, and loadWindow builds the panel later from the
// fields set below, which must therefore be ready first.
XQAboutWindowController::XQAboutWindowController() : NSWindowController(nullptr) {
    auto titleFormat = Adopt(CopyLocalized(CFSTR("About %s")));
    const std::string product = CFStringGetUTF8(kProductName);
    _aboutWindowTitle = Adopt(CFStringCreateWithFormat(nullptr, nullptr, titleFormat.Get(), product.c_str()));
    auto imageName = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("About%@"), kProductName));
    _appIcon = ObjectRef<NSImage*>(NSImageXQExtensions::imageFromMainBundleResource(const_cast<NSString*>(imageName.Get())));
    _appName = ObjectRef<CFStringRef>(kProductName);
    auto versionFormat = Adopt(CopyLocalized(CFSTR("version %@ (%@)")));
    // Version 1.2 with build 345 gives "version 1.2 (345)" in the untranslated format. Empty
    // strings replace null arguments.
    _versionString = Adopt(CFStringCreateWithFormat(nullptr, nullptr, versionFormat.Get(),
                                                    GetMarketingVersion() ? GetMarketingVersion() : CFSTR(""),
                                                    GetProductBuildNumberString() ? GetProductBuildNumberString()
                                                                                  : CFSTR("")));
    _credits = Adopt(setupCredits());
    auto copyrightFormat = Adopt(CopyLocalized(CFSTR("Copyright %@")));
    auto holder = Adopt(CopyInfoString(CFSTR("NSHumanReadableCopyright")));
    _copyright = Adopt(CFStringCreateWithFormat(nullptr, nullptr, copyrightFormat.Get(), holder.Get()));
}

CFStringRef XQAboutWindowController::setupCredits() {
    auto fullName = Adopt(CopyFullUserName());
    auto pcre = Adopt(CFStringCreateWithCString(nullptr, pcre16_version(), kCFStringEncodingUTF8));
    return CopyCredits(CreditsTemplate(), fullName.Get(), pcre.Get());
}

CFStringRef XQAboutWindowController::CopyCredits(CFStringRef creditsTemplate, CFStringRef fullName,
                                                 CFStringRef pcreVersion) {
    auto text = Adopt(CFStringCreateMutableCopy(nullptr, 0, creditsTemplate ? creditsTemplate : CFSTR("")));
    // A name the template already mentions, in whatever case, counts as nameless, so nobody is
    // credited twice. The search must run before the replacement, after which it would find the
    // name just put in.
    const bool nameless = !fullName || CFStringGetLength(fullName) == 0 ||
                          CFStringFind(text.Get(), fullName, kCFCompareCaseInsensitive).location != kCFNotFound;
    ReplaceAll(text.Get(), CFSTR("#coconspirator#"), nameless ? CFSTR("") : fullName);
    ReplaceAll(text.Get(), CFSTR("#pcreversion#"), pcreVersion ? pcreVersion : CFSTR(""));
    return CFStringCreateCopy(nullptr, text.Get());
}

// Walks the bytes once. Braces move depth; a group without visible text sets skipDepth to its own
// depth, and output stops until that group closes. In "{\rtf1{\fonttbl x}Hi}" the inner brace
// makes depth 2, \fonttbl sets skipDepth to 2, the x is dropped, the closing brace puts skipDepth
// back to -1, and "Hi" comes out.
CFStringRef XQAboutWindowController::CopyPlainTextOfRTF(const std::string& rtf) {
    std::u16string out;
    int depth = 0;
    int skipDepth = -1;  // inside a destination group ({\*..}, fonts, colours, info)
    for (size_t i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '{') {
            ++depth;
            continue;
        }
        if (c == '}') {
            // The depth is compared before it is lowered, because skipDepth was taken inside the
            // group.
            if (depth-- == skipDepth)
                skipDepth = -1;
            continue;
        }
        const bool skipping = skipDepth >= 0;
        if (c == '\\' && i + 1 < rtf.size()) {
            const char next = rtf[i + 1];
            if (next == '\\' || next == '{' || next == '}') {
                if (!skipping)
                    out.push_back(char16_t(next));
                ++i;
            } else if (next == '\'' && i + 3 < rtf.size()) {
                // The two hex digits become one code unit of the same value: \'e9 gives U+00E9.
                // The 3 added below and the loop's own step pass the four characters.
                if (!skipping)
                    out.push_back(char16_t(std::stoi(rtf.substr(i + 2, 2), nullptr, 16)));
                i += 3;
            } else if (next == '*') {
                skipDepth = depth;
                ++i;
            } else {
                size_t end = i + 1;
                while (end < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[end])))
                    ++end;
                const std::string word = rtf.substr(i + 1, end - i - 1);
                size_t numberEnd = end;
                while (numberEnd < rtf.size() && (rtf[numberEnd] == '-' || std::isdigit(static_cast<unsigned char>(rtf[numberEnd]))))
                    ++numberEnd;
                const std::string number = rtf.substr(end, numberEnd - end);
                if (numberEnd < rtf.size() && rtf[numberEnd] == ' ')
                    ++numberEnd;
                // For "\fs24 Hi" the word is fs and the number 24; the one space after them
                // belongs to the control word and is swallowed. Stepping back by one lets the
                // loop's own step land on the H.
                i = numberEnd - 1;
                if (word == "fonttbl" || word == "colortbl" || word == "stylesheet" || word == "info")
                    skipDepth = depth;
                else if (!skipping && (word == "par" || word == "line"))
                    out.push_back(u'\n');
                else if (!skipping && word == "tab")
                    out.push_back(u'\t');
                else if (!skipping && word == "u" && !number.empty())
                    out.push_back(char16_t(std::stoi(number) & 0xFFFF));
            }
            continue;
        }
        // Line breaks in the RTF source are mere layout; those of the text come from \par and
        // \line.
        if (!skipping && c != '\r' && c != '\n')
            out.push_back(char16_t(static_cast<unsigned char>(c)));
    }
    return CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(out.data()), CFIndex(out.size()));
}

NSWindow* XQAboutWindowController::loadWindow() {
    // The rows take y 16 to 80, 90 to 114, 116 to 136, 144 to 254 and 262 to 282, so a taller one
    // means moving its neighbours. Across, 20 + 320 + 20 and 148 + 64 + 148 both make 360, which
    // centres them.
    const NSRect frame = NSMakeRect(200, 300, 360, 300);
    AboutPanel* panel = AboutPanel::Make(frame);
    if (!panel)
        return nullptr;
    SetWindowTitleWithCFString(panel->windowRef(), _aboutWindowTitle.Get());
    NSView* content = panel->contentView();
    MakeLabel(content, NSMakeRect(20, 90, 320, 24), _appName.Get(), CFSTR("appName"));
    MakeLabel(content, NSMakeRect(20, 116, 320, 20), _versionString.Get(), CFSTR("versionString"));
    MakeLabel(content, NSMakeRect(20, 144, 320, 110), _credits.Get(), CFSTR("credits"));
    MakeLabel(content, NSMakeRect(20, 262, 320, 20), _copyright.Get(), CFSTR("copyright"));
    if (_appIcon) {
        auto* icon = new NSButton(NSMakeRect(148, 16, 64, 64));
        icon->setBezelStyle(NSBezelStyleSmallSquare);
        icon->buttonCell()->setBordered(false);
        icon->buttonCell()->setImagePosition(NSImageOnly);
        icon->setImage(_appIcon.Get());
        icon->setIdentifier(NSSTR("appIcon"));
        content->addSubview(icon);
        icon->release();
    }
    return panel;
}

void XQAboutWindowController::windowDidLoad() {
    // The desktop's title bars carry no document icon or represented file.
}

void XQAboutWindowController::cancel() {
    // Asking for windowIfLoaded avoids building a window just to close it.
    if (NSWindow* window = windowIfLoaded())
        window->close();
}

void XQAboutWindowController::windowWillClose(NSNotification*) {
    // The test keeps a second notification from giving up the reference twice. Clearing the
    // pointer lets showAboutBox make a new controller, and autorelease, unlike release, keeps this
    // one alive while its window is still closing.
    if (gShared == this) {
        gShared = nullptr;
        autorelease();
    }
}
