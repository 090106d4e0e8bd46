/*
 * A window class over a real toolbox window, an adjustable screen layout and preference cleanup
 * let geometry code run against known numbers. Each TestWindow enters itself in one shared map
 * when constructed and leaves it when destroyed, and LookUp reads that map to turn a WindowRef
 * back into its object. GeometryTest installs LookUp in MWindowGeometry and swaps the display
 * arrangement before a test, then undoes both afterwards. Tests steer a window through its public
 * fields and read back what the geometry code did from the counters and the applied dictionary.
 */
#pragma once
// Helpers of the placement, zoom and arranging tests: a window class over a
// real toolbox window that mixes in MWindowGeometry, a screen arrangement of
// the test's choosing, and preferences put back at the end.

#include "foundation/CPrefManager.h"
#include "foundation/ObjectRef.h"
#include "Graphics/CGDisplay.h"
#include "HIToolbox/MacWindows.h"
#include "windows/MWindowGeometry.h"
#include "windows/ScreenPlacement.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace geometrytest {

inline std::string Text(CFStringRef text) {
    return text ? static_cast<const NSString*>(text)->UTF8String() : "(null)";
}

class TestWindow;
// Built on first use and shared by every source file that includes this header. It holds plain
// pointers, so an entry is good only while its TestWindow lives.
inline std::map<WindowRef, TestWindow*>& Windows() {
    static std::map<WindowRef, TestWindow*> windows;
    return windows;
}

class TestTextView : public MStandardWidthTextView {
public:
    bool visible = true;
    float characterWidth = 7;
    // The fractional left edge makes truncation and rounding differ: 40.7 becomes 40 or 41.
    CGRect frame = CGRectMake(40.7f, 0, 600, 400);
    bool IsVisible() const override { return visible; }
    float GetWidthOfCharacters(SInt16 count) const override { return count * characterWidth; }
    CGRect GetFrame() const override { return frame; }
};

// A window of kind 'TxtW' and class name "TextWindow"; its position key
// (when set) has the base name "Find".
class TestWindow : public MWindowGeometry {
public:
    explicit TestWindow(QDRect content, WindowClass windowClass = kDocumentWindowClass,
                        WindowAttributes attributes = kWindowStandardDocumentAttributes, bool show = true) {
        CreateNewWindow(windowClass, attributes, &content, &fWindow);
        // Entered before the window is shown, so a lookup made while showing it already finds this
        // object.
        Windows()[fWindow] = this;
        if (show)
            ShowWindow(fWindow);
    }
    // The map entry goes first, so LookUp cannot return a half-destroyed object while the window
    // is being released.
    ~TestWindow() override {
        Windows().erase(fWindow);
        ReleaseWindow(fWindow);
    }

    WindowRef GetWindowRef() const override { return fWindow; }
    OSType GetClass() const override { return windowClassCode; }
    OSType GetWindowKind() const override { return kind; }
    bool IsKindOf(OSType other) const override { return other == kind; }
    bool IsFloating() const override {
        WindowClass windowClass = 0;
        GetWindowClass(fWindow, &windowClass);
        return windowClass == kFloatingWindowClass;
    }
    bool IsOpen() const override { return true; }
    bool HasController() const override { return false; }
    // Counts live TestWindows with the same kind, this one included, whether shown or hidden.
    SInt32 CountWindowsOfKind() const override {
        SInt32 count = 0;
        for (auto& [ref, window] : Windows())
            count += window->kind == kind;
        return count;
    }
    // A constant string can be released by the caller without harm, so no copy is made for the
    // reference a Copy method hands over.
    CFStringRef CopyPositionKeyBase(OSType) const override { return CFSTR("Find"); }
    CFStringRef CopyWindowClassName() const override { return CFSTR("TextWindow"); }
    void LayoutViews() override { ++layouts; }
    void WindowZoomed() override { ++zoomedCalls; }
    OSType GetPositionKey() const override { return positionKey; }
    void GetMinimumSize(SInt16* width, SInt16* height) const override {
        *width = minimum.h;
        *height = minimum.v;
    }
    void GetMaximumSize(SInt16* width, SInt16* height) const override {
        *width = maximum.h;
        *height = maximum.v;
    }
    const MStandardWidthTextView* GetFocusTextView() const override { return textView.get(); }
    bool GetBooleanDisplayProperty(OSType property) const override { return property == 'PhBr' && pageGuide; }
    // Retained for the caller, who releases it; the settings field itself stays owned by the test.
    CFDictionaryRef CopyKindSettings() const override {
        return static_cast<CFDictionaryRef>(CFRetainIfNotNull(settings));
    }
    // Stored without a retain, so a test may compare the pointer but can read it only while the
    // dictionary is still owned elsewhere.
    OSStatus ApplyKindSettings(CFDictionaryRef dictionary) override {
        applied = dictionary;
        return noErr;
    }

    Rect Content() const { return GetBounds(); }

    OSType kind = 'TxtW';
    OSType windowClassCode = 'cwin';
    OSType positionKey = 0;
    // A Point lists v before h, so this is 96 high and 256 wide.
    Point minimum{96, 256};
    // The largest SInt16 in both directions, which leaves the size in effect unlimited.
    Point maximum{32767, 32767};
    std::unique_ptr<TestTextView> textView;
    bool pageGuide = false;
    CFDictionaryRef settings = nullptr;
    CFDictionaryRef applied = nullptr;
    int layouts = 0;
    int zoomedCalls = 0;

private:
    WindowRef fWindow = nullptr;
};

// Gives null for a window that no TestWindow made.
inline MWindowGeometry* LookUp(WindowRef window) {
    auto found = Windows().find(window);
    return found == Windows().end() ? nullptr : found->second;
}

inline std::vector<CGDisplayArrangementEntry> CurrentArrangement() {
    return testsupport::CurrentDisplayArrangement();
}

// Screens of known sizes: the main display at 1440 x 900, optionally a
// second one of 1280 x 800 to its right. Preferences set through Set* are
// removed at the end.
class GeometryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CPrefManager::MakeShared(), noErr);
        // Must be read before UseOneScreen replaces the arrangement, as TearDown puts this copy
        // back. Its first entry supplies the id of the main display.
        original = CurrentArrangement();
        ASSERT_FALSE(original.empty());
        mainDisplay = original.front().display;
        UseOneScreen();
        MWindowGeometry::SetLookup(&LookUp);
    }
    void TearDown() override {
        MWindowGeometry::SetLookup(nullptr);
        for (CFStringRef key : keys) {
            CPrefManager::Shared()->RemovePref(key);
            CFRelease(key);
        }
        CGDisplayApplyArrangement(original.data(), uint32_t(original.size()));
    }

    void UseOneScreen() { Arrange({{mainDisplay, CGRectMake(0, 0, 1440, 900)}}); }
    void UseTwoScreens() {
        // The second id only has to differ from the first. Its left edge of 1440 equals the first
        // screen's width, so the two touch without a gap or overlap.
        Arrange({{mainDisplay, CGRectMake(0, 0, 1440, 900)}, {mainDisplay + 1000, CGRectMake(1440, 0, 1280, 800)}});
    }
    void Arrange(std::vector<CGDisplayArrangementEntry> entries) {
        ASSERT_EQ(CGDisplayApplyArrangement(entries.data(), uint32_t(entries.size())), kCGErrorSuccess);
    }

    CPrefManager& Prefs() { return *CPrefManager::Shared(); }
    // Keeps its own copy of the key, which TearDown releases after removing the preference, and
    // returns the original so that the call can wrap an argument.
    CFStringRef Remember(CFStringRef key) {
        keys.push_back(CFStringCreateCopy(nullptr, key));
        return key;
    }
    void SetBoolean(CFStringRef key, bool value) { Prefs().SetBoolean(Remember(key), value); }
    void SetRect(CFStringRef key, QDRect rect) { Prefs().SetRect(Remember(key), &rect); }

    std::vector<CGDisplayArrangementEntry> original;
    CGDirectDisplayID mainDisplay = 0;
    std::vector<CFStringRef> keys;
};

}  // namespace geometrytest

// Declared outside the namespace, beside the global Rect, so that argument-dependent lookup finds
// it when a failed assertion prints a value.
inline std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "{" << r.top << ", " << r.left << ", " << r.bottom << ", " << r.right << "}";
}
inline std::ostream& operator<<(std::ostream& out, const QDRect& r) {
    return out << "{" << r.top << ", " << r.left << ", " << r.bottom << ", " << r.right << "}";
}
