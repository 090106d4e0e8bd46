#pragma once
// A real text window on the offscreen platform showing a document read from
// a real file, with the text view's status bar installed, the languages
// loaded (the built-in module included), keys and clicks delivered through
// the toolkit's event translation, and the window's pixels read back.

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFPreferences.h"
#include "HIToolbox/HIViewExtras.h"
#include "HIToolbox/KeyTranslation.h"
#include "HIToolbox/Menus.h"
#include "documents/CZendrelTextDocument.h"
#include "editingwindow/CLanguageNameStatusBarItem.h"
#include "editingwindow/CTextStatusItemBar.h"
#include "foundation/CPrefManager.h"
#include "languages/LanguageHooks.h"
#include "languages/XQLanguageMap.h"
#include "scripting/AEFileRecord.h"
#include "textview/CTextView.h"
#include "textview/CTextWindow.h"
#include "textview/CZendrelTextView.h"
#include "windows/CStatusBarItem.h"

#include "CodelessCModule.h"
#include "DocumentFile.h"
#include "ObjectModelSupport.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace barstest {

inline std::string UTF8(CFStringRef text) { return text ? CFStringGetUTF8(text) : std::string("<null>"); }

inline void SetBooleanPreference(const char* key, bool value) {
    auto name = Adopt(CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8));
    CPrefManager::Shared()->SetBoolean(name, value);
}

inline void RemovePreference(const char* key) {
    auto name = Adopt(CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8));
    CFPreferencesSetAppValue(name, nullptr, kCFPreferencesCurrentApplication);
}

// The codeless C module in a file of its own.
inline std::filesystem::path WriteCodelessC() {
    const std::filesystem::path file = testsupport::MakeTemporaryFolder("codeless") / "C.plist";
    testsupport::WriteFile(file, kCodelessCModule);
    return file;
}

// The languages, loaded once for the suite.
inline void LoadLanguages() {
    static bool loaded = [] {
        InstallLanguageHooks();
        if (!CPrefManager::Shared())
            CPrefManager::MakeShared();
        auto flag = Adopt(CFStringCreateWithUTF8("--debugLanguageModule"));
        auto path = Adopt(CFStringCreateWithUTF8(WriteCodelessC().string()));
#ifdef QL_PYTHON_MODULE_BUNDLE
        auto python = Adopt(CFStringCreateWithUTF8(QL_PYTHON_MODULE_BUNDLE));
#else
        auto python = path;
#endif
        const id arguments[] = {const_cast<NSString*>(flag.Get()), const_cast<NSString*>(path.Get()),
                                const_cast<NSString*>(flag.Get()), const_cast<NSString*>(python.Get())};
        XQLanguageMap::sharedLanguageMap()->loadXQLMs(NSArray::arrayWithObjects(arguments, 4));
        XQLanguageMap::sharedLanguageMap()->waitForLoad();
        // What the application tells a document's view about languages.
        CZendrelTextView::SetLanguageServices(
            {[](NSString* name) { return XQLanguageMap::sharedLanguageMap()->languageCodeForLanguageName(name); },
             GuessLanguageForView});
        return true;
    }();
    (void)loaded;
}

// Chooses the entry (by its title) from the next pop-up menus, recording
// each menu's titles and marks.
class MenuChooser {
public:
    MenuChooser() {
        fPrevious = SetContextualMenuChooser([this](MenuRef menu, Point, MenuID* outID, MenuItemIndex* outItem) {
            titles.clear();
            checked.clear();
            shown.clear();
            withIcons.clear();
            for (MenuItemIndex item = 1; item <= CountMenuItems(menu); ++item) {
                CFStringRef text = nullptr;
                CopyMenuItemTextAsCFString(menu, item, &text);
                titles.push_back(UTF8(text));
                if (IsMenuItemShown(menu, item))
                    shown.push_back(titles.back());
                if (MenuItemHasIcon(menu, item))
                    withIcons.push_back(titles.back());
                if (text)
                    CFRelease(text);
                CharParameter mark = 0;
                GetItemMark(menu, item, &mark);
                if (mark == checkMark)
                    checked.push_back(titles.back());
            }
            ++opened;
            *outID = 0;
            *outItem = 0;
            for (size_t i = 0; i < titles.size(); ++i)
                if (titles[i] == choose)
                    *outItem = MenuItemIndex(i + 1);
            return *outItem != 0;
        });
    }
    ~MenuChooser() { SetContextualMenuChooser(fPrevious); }
    MenuChooser(const MenuChooser&) = delete;
    MenuChooser& operator=(const MenuChooser&) = delete;

    std::string choose;
    std::vector<std::string> titles;
    std::vector<std::string> checked;
    std::vector<std::string> shown;  // the items shown when it opened (alternates chosen by the keys)
    std::vector<std::string> withIcons;
    int opened = 0;

private:
    ContextualMenuChooser fPrevious;
};

// The statuses the status bar's items can be shown by.
inline const std::vector<const char*>& StatusBarKeys() {
    static const std::vector<const char*> keys = {
        "TextStatusBarShowCursorPosition",   "TextStatusBarShowLanguageMenu",      "TextStatusBarShowTextEncodingMenu",
        "TextStatusBarShowLineBreakMenu",    "TextStatusBarShowDocumentLockState", "TextStatusBarShowDocumentDate",
        "TextStatusBarShowDocumentStatistics", "TextStatusBarShowMagnification"};
    return keys;
}

// A document read from the file at path.
inline SmartPtr<CZendrelTextDocument> OpenDocumentFile(const std::filesystem::path& path) {
    return OpenDocumentAt<CZendrelTextDocument>(path);
}

class DocumentWindow {
public:
    // Writes the file, opens it as a document and shows it in a text window
    // of the given content size, with its status bar.
    DocumentWindow(const std::string& name, const std::string& contents, QDRect content = {60, 40, 460, 1240}) {
        LoadLanguages();
        for (const char* key : StatusBarKeys())
            SetBooleanPreference(key, true);
        SetDefaults();
        folder = testsupport::MakeTemporaryFolder("bars");
        path = folder / name;
        testsupport::WriteFile(path, contents);
        document = OpenDocumentFile(path);
        scripting.Documents().RegisterDocument(document.Get());
        window = SmartPtr<CTextWindow>(new CTextWindow(true, true));
        window->SetDocument(document.Get());
        SetWindowBounds(window->GetWindowRef(), kWindowContentRgn, &content);
        window->Show();
        SelectWindow(window->GetWindowRef());
        testsupport::RunMainLoopUntil([&] { return window->IsActive(); });
        view = window->GetTextView();
        view->SetFrame(window->GetContentBounds());
        bar = std::make_unique<CTextStatusItemBar>(view);
        bar->AddStatusBarItems();
        view->Layout();
        Settle();
    }
    ~DocumentWindow() {
        bar.reset();
        if (!closed && window)
            window->Close(kAESaveOptionDontSave, nullptr);
        for (const char* key : StatusBarKeys())
            RemovePreference(key);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    DocumentWindow(const DocumentWindow&) = delete;
    DocumentWindow& operator=(const DocumentWindow&) = delete;

    // What the application's defaults give: the tab width, and a word-count
    // threshold well above the texts here.
    static void SetDefaults() {
        CPrefManager::Shared()->SetShort(CFSTR("EditorDefaultTabWidth"), 4);
        if (!gKeepThreshold) {
            const SInt32 threshold = 4000000;
            auto number = Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &threshold));
            CPrefManager::Shared()->SetValue(CFSTR("Editor_AutoWordCountSizeThreshold"), number);
        }
    }
    static inline bool gKeepThreshold = false;

    void Settle(int ms = 30) { testsupport::RunMainLoopFor(std::chrono::milliseconds(ms)); }

    void Type(const std::string& text) {
        for (char c : text)
            PlatformDeliverKey(window->GetWindowRef(), UniChar(c), 0, true);
        Settle();
    }
    void KeyCode(UInt16 code, UInt32 modifiers = 0) {
        PlatformDeliverKeyCode(window->GetWindowRef(), code, 0, modifiers);
        Settle();
    }

    // The first item of the type in the bar.
    template <class Item>
    Item* Find() {
        for (size_t i = 0; i < bar->CountItems(); ++i)
            if (auto* item = dynamic_cast<Item*>(ItemAt(i)))
                return item;
        return nullptr;
    }
    CStatusBarItem* ItemAt(size_t index) { return bar->GetItem(index); }

    // A press and release in the middle of the item, as the mouse gives them.
    void Click(CStatusBarItem* item, UInt32 modifiers = 0) {
        const Rect r = bar->GetItemRect(item);
        const HIPoint p = CGPointMake((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        ClickAt(p, modifiers);
    }
    void ClickAt(HIPoint p, UInt32 modifiers = 0) {
        WindowRef ref = window->GetWindowRef();
        testsupport::Later(0.03, [ref, p, modifiers] {
            PlatformDeliverMouse(ref, kPlatformMouseRelease, p, 1, modifiers);
        });
        PlatformDeliverMouse(ref, kPlatformMousePress, p, 1, modifiers);
        Settle(80);
    }

    struct Image {
        std::vector<UInt32> pixels;
        int width = 0, height = 0;
        int CountDark(const Rect& r, int level = 200) const {
            int count = 0;
            for (int y = std::max(int(r.top), 0); y < std::min(int(r.bottom), height); ++y)
                for (int x = std::max(int(r.left), 0); x < std::min(int(r.right), width); ++x) {
                    const UInt32 p = pixels[size_t(y) * size_t(width) + size_t(x)];
                    if (int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF) < 3 * level)
                        ++count;
                }
            return count;
        }
    };
    // With QL_SHOT_DIR set, the image is also written there as name.ppm
    // (for a person to look at).
    static void Keep(const Image& image, const std::string& name) {
        const char* folder = getenv("QL_SHOT_DIR");
        if (!folder)
            return;
        std::string bytes = "P6\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
        for (UInt32 p : image.pixels) {
            bytes.push_back(char((p >> 16) & 0xFF));
            bytes.push_back(char((p >> 8) & 0xFF));
            bytes.push_back(char(p & 0xFF));
        }
        testsupport::WriteFile(std::filesystem::path(folder) / (name + ".ppm"), bytes);
    }

    Image Grab() {
        Image image;
        PlatformCopyWindowPixels(window->GetWindowRef(), &image.pixels, &image.width, &image.height);
        return image;
    }

    // The object model that reaches the document (the events the view sends
    // itself find it there); first made, last gone.
    testsupport::ScriptableDocuments scripting{
        [] { return SmartPtr<CDocument>(CZendrelTextDocument::New().Get()); }};
    std::filesystem::path folder, path;
    SmartPtr<CZendrelTextDocument> document;
    SmartPtr<CTextWindow> window;
    CTextView* view = nullptr;
    std::unique_ptr<CTextStatusItemBar> bar;
    bool closed = false;  // the test closed the window itself
};

}  // namespace barstest
