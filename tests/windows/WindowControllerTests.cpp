// The base of the Cocoa palette controllers: a real panel loaded, shown,
// moved and closed, its frame kept per display arrangement, the scriptable
// window made by the kind's factory and closed with the panel.

#include "../scripting/InertApplication.h"
#include "scripting/TAEServerEvent.h"
#include "AppKit/NSGeometryStrings.h"
#include "AppKit/NSWindow.h"
#include "Foundation/NSUserDefaults.h"
#include "foundation/CPrefManager.h"
#include "foundation/NSString-XQDisplayGeometryUtils.h"
#include "windows/CWindow.h"
#include "windows/MAEWindowManager.h"
#include "windows/WindowClassNames.h"
#include "windows/XQWindowController.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

namespace {

// Runs XQWindowController with real panels. The test controller creates its panel in loadWindow;
// the base class derives a position key from the controller's property, saves the frame under it
// when the panel moves, and applies a saved frame to the next controller of the kind. The
// scriptable window comes from a factory registered with MAEWindowManager. Preferences,
// application, manager and names must therefore be in place before a controller shows its window,
// and the stored frame, which controllers share, is removed around each test.
constexpr OSType kPaletteKind = 'Tpal';

class PaletteController : public XQWindowController {
public:
    PaletteController(OSType property, NSString* autosaveName = nullptr) : property(property) {
        // The name has to be set before the window is loaded, because loadWindow reads it back to
        // pass it on to the panel.
        if (autosaveName)
            setWindowFrameAutosaveName(autosaveName);
    }
    // The base class keys the frame by this value; with 0 there is neither a position key nor a
    // display listener.
    OSType appPropertyID() const override { return property; }
    int loads = 0;

protected:
    NSWindow* loadWindow() override {
        ++loads;
        NSPanel* panel = NSPanel::panelWithContentRect(NSMakeRect(100, 300, 200, 150),
                                                       NSWindowStyleMaskTitled | NSWindowStyleMaskClosable);
        // With a name AppKit itself keeps the frame in the user defaults, under "NSWindow Frame "
        // and the name, beside what the controller stores.
        if (NSString* name = windowFrameAutosaveName())
            panel->setFrameAutosaveName(name);
        return panel;
    }

private:
    OSType property;
};

// The library side of the palette, bound to its controller as the factories bind them.
class PaletteWindow : public CWindow {
public:
    // A null controller leaves the window bound to none, which the test of a second scriptable
    // window uses.
    explicit PaletteWindow(NSObject* controller) { windowController = controller; }
    static SmartPtr<CWindow> Make(NSObject* controller) { return SmartPtr<CWindow>(new PaletteWindow(controller)); }
};

// Gives up the reference that new returned when the scope ends, also when a failed ASSERT leaves
// the test early. That happens before TearDown, while the manager and the preferences still exist.
struct Released {
    NSObject* object;
    ~Released() { object->release(); }
};

// Compares without tolerance; the frames used here have whole-number coordinates, which come back
// unchanged from their string form.
bool SameRect(NSRect a, NSRect b) {
    return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
           a.size.height == b.size.height;
}

class WindowControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CPrefManager::MakeShared(), noErr);
        // The current application is kept first, since the next lines replace it and TearDown has
        // to put it back.
        previousApplication = AEValue::GetApplication();
        application = SmartPtr<InertApplication>(new InertApplication);
        AEValue::SetApplication(application.Get());
        manager = std::make_unique<MAEWindowManager>();
        RegisterWindowClassName(CFSTR("TestPalette"), kPaletteKind);
        RegisterWindowPrefKeyBase(kPaletteKind, CFSTR("TestPalette"));
        manager->RegisterWindowClass(kPaletteKind, PaletteWindow::Make, 0);
        // Rebuilds the key the controller is expected to use: "WindowPosition_", the base
        // registered for the kind, and the string for the present displays, so here it begins
        // "WindowPosition_TestPalette_".
        key = NSString::stringWithFormat(NSSTR("WindowPosition_TestPalette_%@"),
                                         NSStringXQDisplayGeometryUtils::stringForDisplayList());
        // The formatted string is autoreleased; the retain keeps it for the whole test and is
        // balanced in TearDown.
        key->retain();
        CPrefManager::Shared()->RemovePref(key);
    }
    void TearDown() override {
        CPrefManager::Shared()->RemovePref(key);
        key->release();
        // Undoes SetUp in reverse: the manager goes while the application it was made under is
        // still the current one.
        manager.reset();
        AEValue::SetApplication(previousApplication.Get());
    }
    NSString* Stored() { return CPrefManager::Shared()->GetString(key); }

    // Declared first and so destroyed last, after the smart pointers and the manager below it.
    NSAutoreleasePool pool;
    SmartPtr<AEValue> previousApplication;
    SmartPtr<InertApplication> application;
    std::unique_ptr<MAEWindowManager> manager;
    NSString* key = nullptr;
};

}  // namespace

TEST_F(WindowControllerTest, APaletteLoadsShowsKeepsItsFrameAndClosesItsScriptableWindow) {
    auto* controller = new PaletteController(kPaletteKind);
    Released hold{controller};
    EXPECT_FALSE(controller->isWindowLoaded());
    controller->showWindow(nullptr);
    ASSERT_TRUE(controller->isWindowLoaded());
    NSWindow* panel = controller->window();
    EXPECT_EQ(controller->loads, 1);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(controller->shouldCascadeWindows());
    ASSERT_NE(controller->positionPrefKey(), nullptr);
    EXPECT_TRUE(CFEqual(controller->positionPrefKey(), key));
    EXPECT_TRUE(controller->hasDisplayListener());
    ASSERT_NE(controller->maeWindow(), nullptr) << "made by the kind's factory";
    EXPECT_EQ(controller->maeWindow()->GetClass(), 'cwin');
    EXPECT_EQ(Stored(), nullptr) << "loading saves nothing";

    const NSRect moved = NSMakeRect(140, 260, 220, 170);
    panel->setFrame(moved, true);
    testsupport::RunMainLoopFor(std::chrono::milliseconds(20));
    ASSERT_NE(Stored(), nullptr) << "a move is saved at once";
    // Compared with the panel's actual frame and not with the requested one, so an adjustment by
    // the window system would not fail the test.
    EXPECT_TRUE(SameRect(NSRectFromString(Stored()), panel->frame()));

    // The test still holds the controller, so the panel can be read after closing, here and in the
    // comparison at the end.
    controller->close();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(controller->hasDisplayListener());
    EXPECT_EQ(controller->maeWindow(), nullptr) << "the scriptable window closed and went";

    // A new palette of the kind comes back where this one was.
    auto* again = new PaletteController(kPaletteKind);
    Released holdAgain{again};
    again->showWindow(nullptr);
    // loadWindow creates each panel at (100, 300) with 200 x 150, so equal frames mean that the
    // stored one was applied.
    EXPECT_TRUE(SameRect(again->window()->frame(), panel->frame()));
    again->close();
}

TEST_F(WindowControllerTest, WhatAControllerKeepsDependsOnItsPropertyAndAutosaveName) {
    struct Case {
        OSType property;
        const char* autosaveName;
        bool hasKey;
        bool restoresFromKey;
    } cases[] = {
        {kPaletteKind, nullptr, true, true},
        {0, nullptr, false, false},                 // no property: no key, no listener
        {kPaletteKind, "TestPaletteFrame", true, false},  // autosaved: saved there too, not restored from the key
    };
    // Differs from the frame loadWindow gives, so a panel that shows it can only have restored it.
    const NSRect stored = NSMakeRect(300, 200, 180, 120);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.autosaveName ? c.autosaveName : "none");
        CPrefManager::Shared()->SetString(key, NSStringFromRect(stored));
        NSString* autosave = c.autosaveName ? NSString::stringWithFormat(NSSTR("%s"), c.autosaveName) : nullptr;
        auto* controller = new PaletteController(c.property, autosave);
        Released hold{controller};
        controller->showWindow(nullptr);
        EXPECT_EQ(controller->positionPrefKey() != nullptr, c.hasKey);
        EXPECT_EQ(controller->hasDisplayListener(), c.hasKey);
        EXPECT_EQ(SameRect(controller->window()->frame(), stored), c.restoresFromKey);
        // Removes the seeded frame, so that a string found under the key after the next move was
        // written by the controller. With property 0 none appears.
        CPrefManager::Shared()->RemovePref(key);
        controller->window()->setFrame(NSMakeRect(120, 220, 200, 150), true);
        EXPECT_EQ(Stored() != nullptr, c.hasKey);
        if (autosave) {
            NSString* saved = NSUserDefaults::standardUserDefaults()->stringForKey(
                NSString::stringWithFormat(NSSTR("NSWindow Frame %@"), autosave));
            ASSERT_NE(saved, nullptr);
            EXPECT_TRUE(SameRect(NSRectFromString(saved), controller->window()->frame()));
        }
        controller->close();
    }
}

TEST_F(WindowControllerTest, FramesSetDuringADisplayChangeAreNotSavedAndTheStoredOneComesBack) {
    auto* controller = new PaletteController(kPaletteKind);
    Released hold{controller};
    controller->showWindow(nullptr);
    NSWindow* panel = controller->window();
    const NSRect before = NSMakeRect(150, 250, 200, 150);
    panel->setFrame(before, true);
    // Until the matching call below, new frames are not written: the panel goes to (10, 10) while
    // the stored frame stays at (150, 250). The second call then moves the panel back there and
    // lets saving resume.
    controller->displaysWillChangeConfiguration();
    panel->setFrame(NSMakeRect(10, 10, 200, 150), true);  // the system moves it meanwhile
    EXPECT_TRUE(SameRect(NSRectFromString(Stored()), before));
    controller->displaysDidChangeConfiguration();
    EXPECT_TRUE(SameRect(panel->frame(), before)) << "the arrangement's frame is applied";
    panel->setFrame(NSMakeRect(160, 240, 200, 150), true);
    EXPECT_TRUE(SameRect(NSRectFromString(Stored()), NSMakeRect(160, 240, 200, 150))) << "saving goes on";
    controller->close();
}

TEST_F(WindowControllerTest, ASecondScriptableWindowIsRefusedAndLogged) {
    auto* controller = new PaletteController(kPaletteKind);
    Released hold{controller};
    controller->showWindow(nullptr);
    MAEWindow* bound = controller->maeWindow();
    ASSERT_NE(bound, nullptr);
    SmartPtr<CWindow> other(new PaletteWindow(nullptr));
    // Capturing starts right before the call, so the log holds only what the refusal writes.
    testing::internal::CaptureStderr();
    controller->setMAEWindow(other.Get());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Already have a MAEWindow instance!"), std::string::npos);
    EXPECT_EQ(controller->maeWindow(), bound);
    controller->close();
}
