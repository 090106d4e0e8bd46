#pragma once
// A real window on the offscreen platform with a CTextView over a text
// storage, keys typed through the toolkit (QKeyEvents into the window's
// widget, through the key translation), and the text and selection read
// back in a compact form: "ab|c" is a caret after "ab", "a[bc]" a selection.
//
// Keys are written as space-separated tokens: a single character types it;
// names stand for keys (BS, DEL, RET, TAB, LEFT, RIGHT, UP, DOWN, HOME, END,
// PGUP, PGDN, ENTER); prefixes add modifiers: "cmd+", "opt+", "ctl+", "shift+".

#include "Graphics/NSColor.h"
#include "CoreFoundation/CFPreferences.h"
#include "CoreFoundation/CFString.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSNotification.h"
#include "HIToolbox/HIView.h"
#include "HIToolbox/HIViewExtras.h"
#include "HIToolbox/KeyTranslation.h"
#include "HIToolbox/Menus.h"
#include "foundation/CPrefManager.h"
#include "textengine/CTextStorage.h"
#include "textview/CTextView.h"
#include "textview/CZendrelTextView.h"
#include "windows/CViewManager.h"
#include "windows/CWindow.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>
#include <functional>
#include <string>
#include <vector>

namespace textviewtest {

inline std::u16string U16(const std::string& utf8) {
    std::u16string out;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        char32_t cp = c;
        size_t n = 1;
        if (c >= 0xF0) {
            cp = c & 0x07;
            n = 4;
        } else if (c >= 0xE0) {
            cp = c & 0x0F;
            n = 3;
        } else if (c >= 0xC0) {
            cp = c & 0x1F;
            n = 2;
        }
        for (size_t k = 1; k < n && i + k < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += n;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
    }
    return out;
}

inline std::string UTF8(const std::u16string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(text[++i]) - 0xDC00);
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
            continue;
        }
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// "line 0\nline 1\n..." of count lines.
inline std::string Lines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "line " + std::to_string(i) + "\n";
    return text;
}

// The preferences a row sets before its view is made; cleared after.
using Prefs = std::map<std::string, int>;

inline void SetPrefs(const Prefs& prefs) {
    CPrefManager* manager = CPrefManager::Shared();
    for (const auto& [key, value] : prefs) {
        CFStringRef name = CFStringCreateWithCString(nullptr, key.c_str(), kCFStringEncodingUTF8);
        manager->SetShort(name, SInt16(value));
        CFRelease(name);
    }
}

inline void ClearPrefs(const Prefs& prefs) {
    for (const auto& [key, value] : prefs) {
        CFStringRef name = CFStringCreateWithCString(nullptr, key.c_str(), kCFStringEncodingUTF8);
        CFPreferencesSetAppValue(name, nullptr, kCFPreferencesCurrentApplication);
        CFRelease(name);
    }
}

// Posts a colour setting as the preferences window does (no colour: the key alone).
inline void PostColorSetting(CFStringRef key, NSColor* color) {
    const id objects[] = {const_cast<NSString*>(key), color};
    const id keys[] = {NSSTR("runKind"), NSSTR("runColor")};
    NSNotificationCenter::defaultCenter()->postNotificationName(
        NSSTR("com.orvane.zendrel.DidChangeLanguageColorSettings"), nullptr,
        NSDictionary::dictionaryWithObjects(objects, keys, color ? 2 : 1));
}

// Numbered lines, each ended by a line feed: "line 0\nline 1\n...".
inline std::string NumberedLines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "line " + std::to_string(i) + "\n";
    return text;
}

class TextViewWindow {
public:
    // text uses the marker form ("ab|c", "a[bc]").
    // Which view the window shows: the plain text view or the application's.
    enum class Kind { kTextView, kZendrelTextView };

    explicit TextViewWindow(const std::string& marked, const Prefs& prefs = {}, QDRect content = {100, 100, 400, 500},
                            Kind kind = Kind::kTextView)
        : fPrefs(prefs) {
        if (!CPrefManager::Shared())
            CPrefManager::MakeShared();
        fPrefs.emplace("EditorDefaultTabWidth", 4);  // the default the preference modules register
        SetPrefs(fPrefs);
        EXPECT_EQ(window.Create(kDocumentWindowClass, kWindowStandardDocumentAttributes, content), noErr);
        window.Show();
        SelectWindow(window.GetWindowRef());
        testsupport::RunMainLoopUntil([&] { return window.IsActive(); });
        storage = CTextStorage::Create(nullptr);
        SInt32 start = 0, end = 0;
        const std::u16string text = Unmark(marked, &start, &end);
        SetStorageText(text);
        view = kind == Kind::kZendrelTextView ? new CZendrelTextView(&window, storage.Get(), nullptr, true, true)
                                              : new CTextView(&window, storage.Get(), nullptr, true, true);
        view->SetFrame(Rect(0, 0, float(content.bottom - content.top), float(content.right - content.left)));
        view->InitPEView();
        window.GetViewManager()->AddView(view, nullptr, nullptr, true);
        window.GetViewManager()->EnsureFocus();
        view->SetSelection(start, end, -1, false, true);
        testsupport::RunMainLoopFor(std::chrono::milliseconds(20));
    }
    ~TextViewWindow() { ClearPrefs(fPrefs); }
    TextViewWindow(const TextViewWindow&) = delete;
    TextViewWindow& operator=(const TextViewWindow&) = delete;

    void SetStorageText(const std::u16string& text) {
        CFStringRef string = CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(text.data()),
                                                          CFIndex(text.size()));
        storage->SetText(string);
        CFRelease(string);
    }

    static std::u16string Unmark(const std::string& marked, SInt32* start, SInt32* end) {
        std::u16string text = U16(marked);
        std::u16string plain;
        *start = *end = -1;
        for (char16_t c : text) {
            if (c == u'|') {
                *start = *end = SInt32(plain.size());
            } else if (c == u'[') {
                *start = SInt32(plain.size());
            } else if (c == u']') {
                *end = SInt32(plain.size());
            } else {
                plain.push_back(c);
            }
        }
        if (*start < 0)
            *start = *end = SInt32(plain.size());
        return plain;
    }

    std::u16string Text() {
        const SInt32 length = storage->GetTextLength();
        std::u16string text(size_t(length), u'\0');
        SInt32 copied = 0;
        PEGetText(storage->GetRecord(), 0, length, reinterpret_cast<UniChar*>(text.data()), length, &copied);
        return text;
    }

    // The text with the selection marked.
    std::string Marked() {
        SInt32 start = 0, end = 0;
        view->GetSelection(&start, &end);
        std::u16string text = Text();
        if (start == end) {
            text.insert(size_t(start), u"|");
        } else {
            text.insert(size_t(end), u"]");
            text.insert(size_t(start), u"[");
        }
        return UTF8(text);
    }

    // Types the keys and lets the main loop handle them.
    void Keys(const std::string& tokens) {
        std::istringstream in(tokens);
        std::string token;
        while (in >> token)
            Key(token);
        Settle();
    }

    void Key(std::string token) {
        UInt32 modifiers = 0;
        const std::pair<const char*, UInt32> prefixes[] = {
            {"cmd+", cmdKey}, {"opt+", optionKey}, {"ctl+", controlKey}, {"shift+", shiftKey}};
        for (bool found = true; found && token.size() > 1;) {
            found = false;
            for (const auto& [prefix, bit] : prefixes) {
                if (token.rfind(prefix, 0) == 0) {
                    modifiers |= bit;
                    token = token.substr(std::strlen(prefix));
                    found = true;
                }
            }
        }
        const std::map<std::string, std::pair<UInt16, UniChar>> named = {
            {"BS", {kVK_Delete, 0}},         {"DEL", {kVK_ForwardDelete, 0}}, {"RET", {kVK_Return, '\r'}},
            {"TAB", {kVK_Tab, '\t'}},        {"LEFT", {kVK_LeftArrow, 0}},    {"RIGHT", {kVK_RightArrow, 0}},
            {"UP", {kVK_UpArrow, 0}},        {"DOWN", {kVK_DownArrow, 0}},    {"HOME", {kVK_Home, 0}},
            {"END", {kVK_End, 0}},           {"PGUP", {kVK_PageUp, 0}},       {"PGDN", {kVK_PageDown, 0}},
            {"ENTER", {kVK_ANSI_KeypadEnter, 0}}, {"SPACE", {kVK_Space, ' '}},
        };
        WindowRef ref = window.GetWindowRef();
        if (auto found = named.find(token); found != named.end()) {
            if (token == "TAB")
                PlatformDeliverKey(ref, '\t', modifiers, true);
            else
                PlatformDeliverKeyCode(ref, found->second.first, found->second.second, modifiers);
            return;
        }
        const std::u16string typed = U16(token);
        for (char16_t c : typed)
            PlatformDeliverKey(ref, UniChar(c), modifiers, true);
    }

    void Settle() { testsupport::RunMainLoopFor(std::chrono::milliseconds(15)); }

    // The window's pixels as painted now.
    struct Image {
        std::vector<UInt32> pixels;
        int width = 0, height = 0;
        // Pixels of the rect darker than level (0-255, mean of the channels).
        int CountDark(int x0, int y0, int x1, int y1, int level = 100) const {
            int count = 0;
            for (int y = std::max(y0, 0); y < std::min(y1, height); ++y)
                for (int x = std::max(x0, 0); x < std::min(x1, width); ++x) {
                    const UInt32 p = pixels[size_t(y) * size_t(width) + size_t(x)];
                    const int sum = int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF);
                    if (sum < 3 * level)
                        ++count;
                }
            return count;
        }
    };
    Image Grab() {
        Image image;
        PlatformCopyWindowPixels(window.GetWindowRef(), &image.pixels, &image.width, &image.height);
        return image;
    }

    CWindow window;
    SmartPtr<CTextStorage> storage;
    CTextView* view = nullptr;  // owned by the window's view manager

private:
    Prefs fPrefs;
};

// A press, the drags, then the release, as the mouse gives them, 20 ms apart.
inline void Gesture(TextViewWindow& w, const std::vector<HIPoint>& points, UInt32 modifiers = 0) {
    WindowRef ref = w.window.GetWindowRef();
    for (size_t i = 1; i < points.size(); ++i) {
        const HIPoint p = points[i];
        testsupport::Later(0.02 * double(i), [ref, p] { PlatformDeliverMouse(ref, kPlatformMouseDrag, p, 1, 0); });
    }
    const HIPoint last = points.back();
    testsupport::Later(0.02 * double(points.size()), [ref, last, modifiers] {
        PlatformDeliverMouse(ref, kPlatformMouseRelease, last, 1, modifiers);
    });
    PlatformDeliverMouse(ref, kPlatformMousePress, points.front(), 1, modifiers);
    testsupport::RunMainLoopFor(std::chrono::milliseconds(30 + 20 * int(points.size())));
}

inline void Click(TextViewWindow& w, HIPoint point, UInt32 modifiers = 0) { Gesture(w, {point}, modifiers); }

// A click in the middle of a dialog's control, as the mouse gives it.
inline void ClickControl(ControlRef control) {
    QDRect bounds = {};
    GetControlBounds(control, &bounds);
    const HIPoint middle = {CGFloat(bounds.left + bounds.right) / 2, CGFloat(bounds.top + bounds.bottom) / 2};
    WindowRef window = GetControlOwner(control);
    PlatformDeliverMouse(window, kPlatformMousePress, middle, 1, 0);
    PlatformDeliverMouse(window, kPlatformMouseRelease, middle, 1, 0);
    testsupport::RunMainLoopFor(std::chrono::milliseconds(20));
}

// The titles of the contextual menu a right click on the view's selection
// start opens ("-" a separator); the item titled `choose`, when there is
// one, is chosen, else nothing.
// The titles of the contextual menu a right click on the selection opens
// ("-" a separator, a submenu's items in braces after its title), choosing
// the first item of that title at any depth.
inline std::string RightClickMenuTitles(CTextView* view, WindowRef window, const std::string& choose = "") {
    std::string titles;
    ContextualMenuChooser previous = SetContextualMenuChooser([&](MenuRef menu, Point, MenuID* menuID,
                                                                  MenuItemIndex* chosen) {
        bool found = false;
        std::function<void(MenuRef)> visit = [&](MenuRef shown) {
            for (MenuItemIndex i = 1; i <= CountMenuItems(shown); ++i) {
                CFStringRef text = nullptr;
                CopyMenuItemTextAsCFString(shown, i, &text);
                const std::string title = text ? CFStringGetUTF8(text) : "";
                if (text)
                    CFRelease(text);
                titles += (i == 1 ? "" : "|") + (title.empty() ? std::string("-") : title);
                if (!choose.empty() && title == choose && !found) {
                    *menuID = GetMenuID(shown);
                    *chosen = i;
                    found = true;
                }
                MenuRef submenu = nullptr;
                if (GetMenuItemHierarchicalMenu(shown, i, &submenu) == noErr && submenu) {
                    titles += "{";
                    visit(submenu);
                    titles += "}";
                }
            }
        };
        visit(menu);
        return found;
    });
    SInt32 start = 0, end = 0;
    view->GetSelection(&start, &end);
    CGPoint baseline = {};
    PEOffsetToCGPoint(view->GetActivePEView(), start, &baseline);
    const HIPoint point = {baseline.x + 2, baseline.y - 3};
    testsupport::Later(0.02, [window, point] { PlatformDeliverMouse(window, kPlatformMouseRelease, point, 2, 0); });
    PlatformDeliverMouse(window, kPlatformMousePress, point, 2, 0);
    testsupport::RunMainLoopUntil([&] { return !titles.empty(); }, std::chrono::milliseconds(500));
    testsupport::RunMainLoopFor(std::chrono::milliseconds(20));
    SetContextualMenuChooser(std::move(previous));
    return titles;
}

}  // namespace textviewtest
