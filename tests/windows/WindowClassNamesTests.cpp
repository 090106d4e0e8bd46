// The application's names for its window kinds: class names both ways, the
// bases of palette position keys, and what a window answers from them.

#include "CoreFoundation/CFString.h"
#include "windows/CWindow.h"
#include "windows/WindowClassNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Tests the registry that ties window kinds to class names and position keys to base strings,
// first through its free functions and then through a CWindow subclass that answers with a
// registered kind. Registrations outlast the call that makes them, so the fixture empties the
// registry before and after each test. Looked-up strings go through Text, which turns null into
// "(null)", so a failed lookup ends as a readable mismatch and not as a crash.
std::string Text(CFStringRef string) {
    if (!string)
        return "(null)";
    char buffer[256] = {};
    CFStringGetCString(string, buffer, sizeof buffer, kCFStringEncodingUTF8);
    return buffer;
}

class WindowClassNamesTest : public ::testing::Test {
protected:
    void SetUp() override { ForgetWindowClassNames(); }
    void TearDown() override { ForgetWindowClassNames(); }
};

TEST_F(WindowClassNamesTest, KindsAndNamesAreFoundBothWays) {
    struct Case {
        const char* name;
        OSType kind;
    };
    const Case cases[] = {{"TextWindow", 'TxtW'}, {"ProjectWindow", 'GrpW'}, {"DiskBrowserWindow", 'DskB'}};
    // All three pairs are registered before the first lookup, so the second loop also shows that
    // later registrations leave earlier ones in place.
    for (const Case& c : cases) {
        CFStringRef name = CFStringCreateWithCString(nullptr, c.name, kCFStringEncodingUTF8);
        ASSERT_EQ(RegisterWindowClassName(name, c.kind), noErr);
        CFRelease(name);
    }
    for (const Case& c : cases) {
        EXPECT_EQ(Text(LookUpWindowClassName(c.kind)), c.name);
        // The lookup gets a string created anew, so a match has to come from its characters.
        CFStringRef name = CFStringCreateWithCString(nullptr, c.name, kCFStringEncodingUTF8);
        EXPECT_EQ(LookUpWindowClassCode(name), c.kind);
        CFRelease(name);
    }
    EXPECT_EQ(LookUpWindowClassName('none'), nullptr);
    EXPECT_EQ(LookUpWindowClassCode(CFSTR("textwindow")), 0u) << "names are compared exactly";
    EXPECT_EQ(LookUpWindowClassCode(nullptr), 0u);
}

TEST_F(WindowClassNamesTest, UnusableRegistrationsAreRefusedAndChangeNothing) {
    // One good pair goes in first, so that a refusal that cleared or overwrote the entry of 'TxtW'
    // would show in the lookups at the end.
    ASSERT_EQ(RegisterWindowClassName(CFSTR("TextWindow"), 'TxtW'), noErr);
    EXPECT_EQ(RegisterWindowClassName(nullptr, 'TxtW'), paramErr);
    EXPECT_EQ(RegisterWindowClassName(CFSTR(""), 'TxtW'), paramErr);
    EXPECT_EQ(RegisterWindowClassName(CFSTR("Nothing"), 0), paramErr);
    EXPECT_EQ(RegisterWindowPrefKeyBase('Wlst', nullptr), paramErr);
    EXPECT_EQ(RegisterWindowPrefKeyBase(0, CFSTR("WindowsPalette")), paramErr);
    EXPECT_EQ(Text(LookUpWindowClassName('TxtW')), "TextWindow");
    EXPECT_EQ(LookUpWindowClassCode(CFSTR("Nothing")), 0u);
    EXPECT_EQ(GetWindowPrefKeyBase('Wlst'), nullptr);
}

TEST_F(WindowClassNamesTest, ANameHandedOutOutlivesItsReplacementAndTheCallersString) {
    CFMutableStringRef mutableName = CFStringCreateMutable(nullptr, 0);
    CFStringAppend(mutableName, CFSTR("TextWindow"));
    ASSERT_EQ(RegisterWindowClassName(mutableName, 'TxtW'), noErr);
    CFStringAppend(mutableName, CFSTR("Changed"));
    // The pointer is kept without a retain. It must stay readable after the name is replaced
    // below, so the registry may not free a replaced name at once.
    CFStringRef first = LookUpWindowClassName('TxtW');
    EXPECT_EQ(Text(first), "TextWindow") << "the registry keeps its own copy";
    CFRelease(mutableName);

    ASSERT_EQ(RegisterWindowClassName(CFSTR("EditingWindow"), 'TxtW'), noErr);
    EXPECT_EQ(Text(LookUpWindowClassName('TxtW')), "EditingWindow");
    EXPECT_EQ(Text(first), "TextWindow") << "still alive";
}

// A plain window of a registered kind, with a palette's position key.
class KindWindow : public CWindow {
public:
    OSType GetWindowKind() override { return 'TxtW'; }
    using CWindow::GetWindowKind;
    OSType GetPositionKey() override { return 'Wlst'; }
    using CWindow::GetPositionKey;
};

TEST_F(WindowClassNamesTest, AWindowAnswersTheNamesOfItsKind) {
    KindWindow window;
    // The kind and key are answered already, but nothing is registered for them yet, so both
    // results are null.
    EXPECT_EQ(window.CopyWindowClassName(), nullptr);
    EXPECT_EQ(window.CopyPositionKeyBase('Wlst'), nullptr);

    ASSERT_EQ(RegisterWindowClassName(CFSTR("TextWindow"), 'TxtW'), noErr);
    ASSERT_EQ(RegisterWindowPrefKeyBase('Wlst', CFSTR("WindowsPalette")), noErr);
    CFStringRef className = window.CopyWindowClassName();
    CFStringRef base = window.CopyPositionKeyBase('Wlst');
    EXPECT_EQ(Text(className), "TextWindow");
    EXPECT_EQ(Text(base), "WindowsPalette");
    // A key without a registered base gives null; the window does not fall back on the base of its
    // own key 'Wlst'.
    EXPECT_EQ(window.CopyPositionKeyBase('FNDW'), nullptr);
    // The Copy functions hand over a reference, unlike the lookups above, whose results are not
    // released.
    CFRelease(className);
    CFRelease(base);
}

}  // namespace
