// Saved window positions per display arrangement, the legacy key, the
// per-kind defaults, and frames kept across display reconfigurations.

#include "WindowGeometryTestSupport.h"

#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFNumber.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/NSString-XQDisplayGeometryUtils.h"
#include "foundation/ObjectRef.h"
#include "windows/WindowPreferences.h"
#include "windows/CWindow.h"
#include "windows/WindowClassNames.h"

using namespace geometrytest;

namespace {

// Checks where windows open and what is remembered about their frames, by seeding or reading
// preference rectangles and comparing them with live window bounds. The display arrangement
// matters throughout, because the text of the active display list is part of the preference key.
// Bare test windows exercise placement and frame bookkeeping directly, while a full window object
// goes through open, close and release to show that its position survives. Rectangles are written
// top, left, bottom, right. The key strings must match the generated ones character for character,
// spaces included.
constexpr const char* kTwoScreensKey = "WindowPosition:Find:displays([(0, 0), (1440, 900)]:[(1440, 0), (1280, 800)])";
constexpr const char* kOneScreenKey = "WindowPosition:Find:displays([(0, 0), (1440, 900)])";

class WindowPositionTest : public GeometryTest {
protected:
    // Leaves the result code in status, which the next call overwrites, so check status before
    // reading another key. A missing key shows in status; the returned rectangle then means
    // nothing.
    QDRect Stored(const char* key) {
        QDRect rect;
        CFStringRef name = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
        status = Prefs().GetRect(Remember(name), &rect);
        CFRelease(name);
        return rect;
    }
    OSErr status = noErr;
};

TEST_F(WindowPositionTest, DisplayListTextNamesTheArrangement) {
    UseTwoScreens();
    OSStatus err = -1;
    auto text = Adopt(CopyActiveDisplayIDs(&err));
    EXPECT_EQ(err, noErr);
    EXPECT_EQ(Text(text.Get()), "displays([(0, 0), (1440, 900)]:[(1440, 0), (1280, 800)])");
    // Each number comes out whole: 0.4 gives 0, -0.6 gives -1, 1440.5 gives 1441 and 899.5 gives
    // 900. Cutting off the fractions would give 0, 0, 1440 and 899, and so a different key.
    Arrange({{mainDisplay, CGRectMake(0.4, -0.6, 1440.5, 899.5)}});
    EXPECT_EQ(Text(NSStringXQDisplayGeometryUtils::stringForDisplayList()), "displays([(0, -1), (1441, 900)])");
}

TEST_F(WindowPositionTest, PositionIsSavedUnderTheArrangementsKey) {
    UseTwoScreens();
    auto key = Adopt(MWindowGeometry::CopyWindowPositionKey(CFSTR("Find"), true));
    EXPECT_EQ(Text(key.Get()), kTwoScreensKey);
    auto legacy = Adopt(MWindowGeometry::CopyWindowPositionKey(CFSTR("Find"), false));
    EXPECT_EQ(Text(legacy.Get()), "WindowPosition:Find");

    // Left 1600 lies past 1440, where the second display starts, so the whole window is on that
    // display and the stored rectangle is in global coordinates.
    TestWindow window({200, 1600, 500, 2000});
    window.SaveWindowPosition(CFSTR("Find"));
    EXPECT_EQ(Stored(kTwoScreensKey), (QDRect{200, 1600, 500, 2000}));
    EXPECT_EQ(status, noErr);
    Stored("WindowPosition:Find");
    EXPECT_EQ(status, kPrefNotFoundErr) << "the legacy key is never written";
}

TEST_F(WindowPositionTest, WindowsOpenAtThePositionOfTheirArrangement) {
    UseTwoScreens();
    // CFSTR takes a string literal, not a const char* constant, so the key is spelled out here and
    // must stay equal to kTwoScreensKey.
    SetRect(CFSTR("WindowPosition:Find:displays([(0, 0), (1440, 900)]:[(1440, 0), (1280, 800)])"),
            {200, 1600, 500, 2000});
    SetRect(CFSTR("WindowPosition:Find:displays([(0, 0), (1440, 900)])"), {150, 300, 450, 800});

    TestWindow onTwo({50, 50, 150, 350});
    onTwo.positionKey = 'FNDW';
    onTwo.PositionWindow();
    EXPECT_EQ(onTwo.Content(), Rect(200, 1600, 500, 2000));
    EXPECT_EQ(onTwo.layouts, 1);

    // Both rectangles stay stored. The display list in the lookup key changes, so a window with
    // the same 'FNDW' key now gets the one-screen rectangle.
    UseOneScreen();
    TestWindow onOne({50, 50, 150, 350});
    onOne.positionKey = 'FNDW';
    onOne.PositionWindow();
    EXPECT_EQ(onOne.Content(), Rect(150, 300, 450, 800));

    // The standard state is the zoomed frame on the window's screen.
    QDRect standard;
    GetWindowStandardState(onOne.GetWindowRef(), &standard);
    // The standard state is 850 wide and reaches from 22 down to the screen's bottom at 900, while
    // the saved content is 500 wide and 300 high.
    EXPECT_EQ(standard, (QDRect{22, 0, 900, 850}));
    WindowAttributes attributes = 0;
    GetWindowAttributes(onOne.GetWindowRef(), &attributes);
    EXPECT_TRUE(attributes & kWindowLiveResizeAttribute);
}

TEST_F(WindowPositionTest, LegacyKeyIsReadWhenTheArrangementHasNone) {
    UseTwoScreens();
    SetRect(CFSTR("WindowPosition:Find"), {120, 140, 420, 640});
    TestWindow window({50, 50, 150, 350});
    window.positionKey = 'FNDW';
    window.PositionWindow();
    EXPECT_EQ(window.Content(), Rect(120, 140, 420, 640));
}

TEST_F(WindowPositionTest, WithoutASavedPositionTheWindowIsCascaded) {
    TestWindow find({50, 50, 150, 350});
    find.positionKey = 'FNDW';
    find.PositionWindow();
    // Centred by its minimum size on the first screen, to the screen's edges.
    EXPECT_EQ(find.Content(), Rect(402, 592, 900, 1440));

    TestWindow text({50, 50, 150, 350});
    text.PositionWindow();  // no key: cascaded as the second window of its kind
    EXPECT_EQ(text.Content(), Rect(22, 0, 900, 849));
}

TEST_F(WindowPositionTest, DefaultPositionAndPropertiesPerKind) {
    UseOneScreen();
    auto positionKey = Adopt(CopyDefaultPositionKey(CFSTR("TextWindow")));
    auto propertiesKey = Adopt(CopyDefaultPropertiesKey(CFSTR("TextWindow")));
    EXPECT_EQ(Text(positionKey.Get()), "DefaultPosition:TextWindow:displays([(0, 0), (1440, 900)])");
    EXPECT_EQ(Text(propertiesKey.Get()), "DefaultProperties:TextWindow:displays([(0, 0), (1440, 900)])");
    Remember(positionKey.Get());
    Remember(propertiesKey.Get());

    TestWindow first({100, 200, 600, 900});
    QDRect read;
    // A missing position is reported as an error, while applying missing properties below succeeds
    // and leaves applied null.
    EXPECT_EQ(ReadDefaultWindowPosition(first, &read), kPrefNotFoundErr);
    EXPECT_EQ(ApplyDefaultProperties(first), noErr) << "nothing stored is no error";
    EXPECT_EQ(first.applied, nullptr);

    NSDictionary* settings = NSDictionary::dictionaryWithObject(NSNumber::numberWithInt(3), NSSTR("Tabs"));
    first.settings = settings;
    EXPECT_EQ(SaveDefaultPosition(first), noErr);
    EXPECT_EQ(SaveDefaultProperties(first), noErr);
    EXPECT_EQ(ReadDefaultWindowPosition(first, &read), noErr);
    EXPECT_EQ(read, (QDRect{100, 200, 600, 900}));

    // Starts from a different rectangle than the first window, so a match afterwards can come only
    // from the stored default.
    TestWindow second({50, 50, 150, 350});
    EXPECT_EQ(ApplyDefaultPosition(second), noErr);
    EXPECT_EQ(second.Content(), Rect(100, 200, 600, 900));
    EXPECT_EQ(ApplyDefaultProperties(second), noErr);
    ASSERT_NE(second.applied, nullptr);
    EXPECT_TRUE(static_cast<const NSDictionary*>(second.applied)->isEqual(settings));
    // The default width is the zoomed width.
    EXPECT_EQ(second.GetZoomedWidth(), 700);

    // Another arrangement has no default.
    UseTwoScreens();
    EXPECT_EQ(ReadDefaultWindowPosition(second, &read), kPrefNotFoundErr);
}

// A window object of the find window's kind: its position is kept under
// the base name the application registered for the kind, "Find".
class KeyedWindow : public CWindow {
public:
    KeyedWindow() : CWindow(CFSTR("BasicWindows"), CFSTR("BasicDocumentWindow"), true, nullptr) {
        // Runs for each window constructed, so registering the same base again for 'FNDW' must
        // also return noErr.
        EXPECT_EQ(RegisterWindowPrefKeyBase('FNDW', CFSTR("Find")), noErr);
    }
    OSType GetPositionKey() override { return 'FNDW'; }
};

Rect OpenedWindowBounds() {
    SmartPtr<KeyedWindow> window(new KeyedWindow);  // the first reference places it
    EXPECT_TRUE(window->Open(nullptr));
    // Copied while the window is still open. When the function returns, the last reference goes
    // and saves a position under the arrangement in use, so calling this also writes a preference.
    const Rect bounds = window->GetBounds();
    EXPECT_TRUE(window->Close(kAESaveOptionDontSave, nullptr));
    return bounds;
}

TEST_F(WindowPositionTest, AWindowOpensAgainWhereItWasLeftOnTheSameDisplays) {
    UseTwoScreens();
    const QDRect left = {200, 1600, 500, 2000};
    {
        // The inner block ends the window's life before the preference is read; checking Stored
        // while this reference is held would come too early.
        SmartPtr<KeyedWindow> window(new KeyedWindow);
        ASSERT_NE(window->GetWindowRef(), nullptr);
        ASSERT_TRUE(window->Open(nullptr));
        EXPECT_NE(window->GetBounds(), RectFromQDRect(left)) << "nothing saved yet: cascaded";
        ASSERT_EQ(SetWindowBounds(window->GetWindowRef(), kWindowContentRgn, &left), noErr);
        ASSERT_TRUE(window->Close(kAESaveOptionDontSave, nullptr));
    }  // the last reference saves the position
    EXPECT_EQ(Stored(kTwoScreensKey), left);
    EXPECT_EQ(status, noErr);

    EXPECT_EQ(OpenedWindowBounds(), RectFromQDRect(left));
    UseOneScreen();
    EXPECT_NE(OpenedWindowBounds(), RectFromQDRect(left)) << "another arrangement has its own position";
    Remember(CFSTR("WindowPosition:Find:displays([(0, 0), (1440, 900)])"));
}

TEST_F(WindowPositionTest, FramesComeBackAfterADisplayReconfiguration) {
    TestWindow window({100, 200, 400, 700});
    // Both messages carry the arrangement's text as their untyped argument. It names the frame, so
    // the restoring message must bring the same text as the saving one.
    auto key = const_cast<void*>(static_cast<const void*>(CFSTR("displays([(0, 0), (1440, 900)])")));
    EXPECT_TRUE(window.ListenToScreenConfigurationMessage(kMsgApplicationScreenConfigurationWillChange, key));
    // Stands in for the system shifting the window during the change: left becomes 10 and top 40,
    // which the second message has to undo.
    MoveWindow(window.GetWindowRef(), 10, 40, false);
    EXPECT_TRUE(window.ListenToScreenConfigurationMessage(kMsgApplicationDesktopShapeDidChange, key));
    EXPECT_EQ(window.Content(), Rect(100, 200, 400, 700));
    // No frame was saved under this name, so the window stays where it is.
    window.RestoreFrameForScreenConfiguration(CFSTR("another"));
    EXPECT_EQ(window.Content(), Rect(100, 200, 400, 700));
    EXPECT_FALSE(window.ListenToScreenConfigurationMessage(CFSTR("PrefChanged"), key));

    // While full screen the frame replaces the restore frame instead.
    window.FullScreenEnterStarted();
    MoveWindow(window.GetWindowRef(), 0, 22, false);
    // Moving put the content at (22, 0, 322, 500). Had that been saved and restored, the restore
    // frame checked below would hold it instead of (100, 200, 400, 700).
    window.SaveFrameForScreenConfiguration(CFSTR("k"));
    window.RestoreFrameForScreenConfiguration(CFSTR("k"));
    EXPECT_EQ(window.GetFullScreenRestoreFrame(), Rect(100, 200, 400, 700));
    QDRect bounds;
    // In full screen the bounds property reports the restore frame, not the moved one, and setting
    // it is refused.
    EXPECT_EQ(window.GetBoundsProperty(&bounds), noErr);
    EXPECT_EQ(bounds, (QDRect{100, 200, 400, 700}));
    EXPECT_EQ(window.SetBoundsProperty({0, 0, 100, 100}), errAEEventNotHandled);
    window.FullScreenExitCompleted();
    EXPECT_EQ(window.Content(), Rect(100, 200, 400, 700));
}

}  // namespace
