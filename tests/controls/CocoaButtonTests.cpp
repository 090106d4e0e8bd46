// The program's own buttons on real windows, driven by the mouse through the
// toolkit: the square gradient button at rest, pressed and on, the rollover
// cell's hover look, the action button's pull-down (a copy of its menu, the
// title item left out, the empty menu's one disabled item), and menus made
// by the item factories.

#include "controls/NSMenuItem-XQExtensions.h"
#include "controls/XQActionButton.h"
#include "controls/XQRolloverButtonCell.h"
#include "controls/XQSquareGradientButton.h"

#include "CocoaTestSupport.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFNumber.h"
#include "HIToolbox/Menus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using cocoatest::CocoaWindow;
using cocoatest::Released;
using cocoatest::Rgb;

namespace {

// Global because the button's action is a plain function that cannot carry state; a test that uses
// it resets it first.
int clicks = 0;
void CountClick(NSObject*, NSObject*) { ++clicks; }

// An image of one colour (+1); with a margin, only its middle is painted.
NSImage* SolidImage(CGFloat r, CGFloat g, CGFloat b, CGFloat side = 16, CGFloat margin = 0) {
    // The margin stays transparent. A side of 16 with a margin of 4 paints only the middle 8 x 8,
    // which leaves the rim of the image free for looking at what is drawn around or beneath it.
    auto* image = new NSImage(NSMakeSize(side, side));
    image->lockFocus();
    CGContextRef context = NSGraphicsContext::currentContext()->CGContext();
    CGContextSetRGBFillColor(context, r, g, b, 1);
    CGContextFillRect(context, CGRectMake(margin, margin, side - 2 * margin, side - 2 * margin));
    image->unlockFocus();
    return image;
}

// Both limits are included: an expected 225 with a slack of 10 accepts 215 to 235.
bool Near(int value, int expected, int slack = 6) { return value >= expected - slack && value <= expected + slack; }

// What a menu showed: its items' titles and whether each could be chosen.
struct Shown {
    // The two lists run in parallel, one entry per menu item.
    std::vector<std::string> titles;
    std::vector<bool> enabled;
    Point where = {0, 0};
};

std::string Utf8(CFStringRef text) {
    // A null text gives an empty string, so an item without a title still gets its entry in the
    // list.
    char buffer[256] = {};
    if (text)
        CFStringGetCString(text, buffer, sizeof buffer, kCFStringEncodingUTF8);
    return buffer;
}

// Records each menu shown and chooses the item titled `choose` (none for "").
class MenuRecorder {
public:
    // Takes the place of the toolkit's menu tracking for as long as the recorder lives. The
    // installed function keeps a pointer to the recorder, so it must stay in place until its
    // destructor puts the former chooser back; the tests therefore create it in a block or at the
    // end.
    explicit MenuRecorder(std::string choose = "") {
        previous = SetContextualMenuChooser([this, choose](MenuRef menu, Point where, MenuID* id,
                                                           MenuItemIndex* item) {
            Shown shown;
            shown.where = where;
            // Menu Manager items are numbered from 1, and the count itself is a valid index.
            for (UInt16 i = 1; i <= CountMenuItems(menu); ++i) {
                CFStringRef text = nullptr;
                CopyMenuItemTextAsCFString(menu, i, &text);
                shown.titles.push_back(Utf8(text));
                if (text)
                    CFRelease(text);
                // Read while the menu is being shown, so the list holds the state the user would
                // see.
                shown.enabled.push_back(IsMenuItemEnabled(menu, i));
                // A disabled item is chosen just like an enabled one. It is up to the code that
                // opened the menu to turn such a choice down, which the header test relies on.
                if (!choose.empty() && shown.titles.back() == choose) {
                    *id = GetMenuID(menu);
                    *item = i;
                }
            }
            // Runs after the items are read but before the choice is returned, when the control
            // that opened the menu is still in its pressed state.
            if (during)
                during();
            menus.push_back(shown);
            return !choose.empty();
        });
    }
    // Restores whatever was installed before, so recorders may follow one another in a test.
    ~MenuRecorder() { SetContextualMenuChooser(previous); }
    std::vector<Shown> menus;
    std::function<void()> during;

private:
    ContextualMenuChooser previous;
};

// A target that counts the actions it performs.
class Performer : public NSObject, public NSActionTarget {
public:
    // Keeps the action names in the order they arrive, so a test sees both which action ran and
    // how often.
    void performAction(SEL action, NSObject*) override { performed.push_back(action); }
    std::vector<std::string> performed;
};

}  // namespace

// The button covers x 20 to 80 and y 20 to 43. Samples at x = 20 hit its left border and those at
// 50, 31 its middle, well away from both ends of the gradient.
TEST(CocoaButtonTest, TheSquareGradientButtonAtRestPressedAndOn) {
    NSAutoreleasePool pool;
    CocoaWindow w(200, 100);
    auto* button = new XQSquareGradientButton(NSMakeRect(20, 20, 60, 23));
    Released hold{button};
    button->setButtonType(NSButtonTypeMomentaryPushIn);
    button->setAction(CountClick);
    w.Add(button);
    // The counter is shared, so it must start from zero here.
    clicks = 0;

    w.Grab();
    const Rgb rest = w.At(50, 31), restBorder = w.At(20, 31);
    // The middle of the gradient is (0.78 + 0.99) / 2 = 0.885, and 0.885 * 255 is about 225.
    EXPECT_TRUE(Near(rest.r, 225, 10)) << rest;               // between white 0.78 and 0.99
    EXPECT_TRUE(Near(restBorder.r, 140)) << restBorder;      // white 0.55
    EXPECT_LT(w.At(50, 41).r, w.At(50, 22).r) << "lighter toward the top";  // 270 degrees in a flipped view

    // The mouse stays down during the next picture, which is the only way to see the pressed look.
    // The action must still be waiting, as it runs on the release.
    w.Press({50, 31});
    w.Grab();
    const Rgb pressed = w.At(50, 31), pressedBorder = w.At(20, 31);
    EXPECT_TRUE(Near(pressed.r, int(0.725 * 255 * 0.8), 12)) << pressed;  // pushed gradient under 0.2 black
    // Halfway between 0.45 and 0.35 is 0.40, and 0.40 * 255 = 102.
    EXPECT_TRUE(Near(pressedBorder.r, 102, 10)) << pressedBorder;           // white 0.45 to 0.35
    EXPECT_EQ(clicks, 0);
    w.Release({50, 31});
    EXPECT_EQ(clicks, 1) << "released inside: the action";
    // The release point is beyond the button's right edge at 80 and its bottom at 43, so the press
    // is given up.
    w.Press({50, 31});
    w.Release({150, 80});
    EXPECT_EQ(clicks, 1) << "released outside: nothing";

    // An on/off button in the on state shows it with the pushed border and the overlay.
    button->setButtonType(NSButtonTypePushOnPushOff);
    button->setState(NSControlStateValueOn);
    w.Grab();
    // 0.45 * 255 is about 115, the pushed border's colour, without the further darkening seen at
    // this spot during a press.
    EXPECT_TRUE(Near(w.At(20, 31).r, 115)) << w.At(20, 31);
    // The overlay of 0.2 black lies over the resting gradient here: 225 * 0.8 = 180. The pressed
    // button used the pushed gradient instead and came out near 147.
    EXPECT_TRUE(Near(w.At(50, 31).r, int(225 * 0.8), 10)) << w.At(50, 31);
}

TEST(CocoaButtonTest, GradientCellsKeepTheirBezelAndTitleOnWholePixels) {
    NSAutoreleasePool pool;
    // Capturing has to begin before the cells are made, since the messages checked below are
    // written while they are set up and loaded.
    testing::internal::CaptureStderr();
    auto* cell = new XQSquareGradientButtonCell;
    Released holdCell{cell};
    EXPECT_EQ(cell->bezelStyle(), NSBezelStyleSmallSquare);
    // The setter accepts the call but the style stays small square, which the drawing is built
    // for.
    cell->setBezelStyle(NSBezelStyleRounded);
    EXPECT_EQ(cell->bezelStyle(), NSBezelStyleSmallSquare);

    // A nib's plain button with the wrong bezel: logged at load, made a gradient button all the same.
    NSMutableDictionary* archive = NSMutableDictionary::dictionary();
    // A hand-made archive with the two entries the test needs, in place of a real nib.
    archive->setObject(NSNumber::numberWithLong(NSBezelStyleRounded), NSSTR("NSBezelStyle"));
    archive->setObject(NSSTR("Add"), NSSTR("NSTitle"));
    auto* loaded = XQSquareGradientButton::initWithCoder(NSMakeRect(0, 0, 30, 23), archive);
    Released holdLoaded{loaded};
    // Fetching the text also ends the capture, so later output goes to the terminal again.
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("NSSmallSquareBezelStyle should always be used with XQGradientButtonCell."), std::string::npos);
    EXPECT_NE(log.find("Wrong bezel style configured in nib or sent to initializer."), std::string::npos);
    // The archive names no cell class, so this shows that loading replaced the plain button cell
    // by the gradient one.
    ASSERT_NE(dynamic_cast<XQSquareGradientButtonCell*>(loaded->cell()), nullptr);
    EXPECT_EQ(loaded->bezelStyle(), NSBezelStyleSmallSquare);

    // The title moves up a point exactly when the heights' parities differ.
    for (CGFloat height : {22.0, 23.0}) {
        // Centring a title of 15 in a height of 22 leaves 3.5 points above it, which would blur
        // the text; moving it up a point is the correction. In a height of 23 the same title has 4
        // whole points above it and stays.
        for (CGFloat size : {9.0, 10.0, 11.0, 12.0, 13.0, 14.0}) {
            cell->setFont(NSFont::systemFontOfSize(size));
            const NSRect bounds = NSMakeRect(0, 0, 60, height);
            // The qualified call goes past the override and gives the platform's own rectangle to
            // compare with.
            const NSRect plain = cell->NSButtonCell::titleRectForBounds(bounds);
            const NSRect moved = cell->titleRectForBounds(bounds);
            // The conversion drops any fraction of the title's height before the parity is taken.
            const bool parityDiffers = (long(height) % 2) != (long(plain.size.height) % 2);
            EXPECT_EQ(moved.origin.y, plain.origin.y - (parityDiffers ? 1 : 0)) << height << " " << size;
        }
    }

    // Styles: an immutable copy is the same object, a mutable one's copy is new and immutable.
    XQSquareGradientButtonStyle* style = XQSquareGradientButtonStyle::defaultSquareGradientButtonStyle();
    NSObject* same = style->copy();
    EXPECT_EQ(same, style);
    // Copying an immutable style hands out another reference to the same object, so it needs its
    // own release.
    same->release();
    auto* changeable = static_cast<XQMutableSquareGradientButtonStyle*>(style->mutableCopy());
    // The colour is changed before the copy is taken, so the frozen style must carry the new
    // value, not the default.
    changeable->setBorderColor(NSColor::colorWithCalibratedWhite(0.1, 1));
    auto* frozen = static_cast<XQSquareGradientButtonStyle*>(changeable->copy());
    EXPECT_NE(static_cast<NSObject*>(frozen), static_cast<NSObject*>(changeable));
    EXPECT_FALSE(frozen->isMutable());
    EXPECT_TRUE(frozen->borderColor()->isEqual(NSColor::colorWithCalibratedWhite(0.1, 1)));
    frozen->release();
    changeable->release();
}

// Every case is looked at three times: with the mouse away, over the button, and away again.
TEST(CocoaButtonTest, TheRolloverCellShowsItsBezelAndImageWhileTheMouseIsOver) {
    NSAutoreleasePool pool;
    CocoaWindow w(200, 100);
    // Lies beneath the button and reaches beyond it on all sides. Against the window's black, a
    // faint bezel or a half-transparent image could not be told by the values expected below.
    auto* white = new cocoatest::FilledView(NSMakeRect(30, 20, 60, 50), 1, 1, 1);
    Released holdWhite{white};
    w.Add(white);
    // The second case differs from the first only in bezel style 0, which shows no bezel. The
    // third shows that a disabled button still gets its bezel on hover but keeps its normal image.
    struct Case {
        int bezelStyle;
        bool enabled;
        bool bezelOnHover, rolloverImageOnHover;
    } cases[] = {{1, true, true, true}, {0, true, false, true}, {1, false, true, false}};
    NSImage* red = SolidImage(1, 0, 0, 16, 4);
    NSImage* blue = SolidImage(0, 0, 1, 16, 4);
    Released holdRed{red}, holdBlue{blue};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bezelStyle * 10 + c.enabled);
        auto* button = new NSButton(NSMakeRect(40, 30, 40, 30));
        Released hold{button};
        auto* cell = new XQRolloverButtonCell;
        cell->setImage(red);
        cell->setImagePosition(NSImageOnly);
        cell->setRolloverImage(blue);
        cell->setRolloverBezelStyle(c.bezelStyle);
        cell->setEnabled(c.enabled);
        button->setCell(cell);
        // The button holds the cell from here on, so the pointer stays usable until the button
        // itself goes.
        cell->release();
        w.content()->addSubview(button);
        // The image's rectangle is 52, 37 to 68, 53, painted in its middle 8 x 8; its
        // bezel runs along the rectangle's edge, on the white beneath.
        w.Move({10, 10});
        w.Grab();
        EXPECT_FALSE(cell->isMouseInside());
        // Half-opaque red over white leaves red at 255 and brings green and blue to about 128.
        EXPECT_EQ(w.At(60, 45), (Rgb{255, c.enabled ? 0 : 128, c.enabled ? 0 : 128}));  // disabled: half opacity
        EXPECT_EQ(w.At(52, 45), (Rgb{255, 255, 255})) << "no bezel at rest";
        w.Move({60, 45});
        // The flag follows the mouse movement itself; no drawing is needed first.
        EXPECT_TRUE(cell->isMouseInside());
        w.Grab();
        const Rgb image = w.At(60, 45), edge = w.At(52, 45);
        // A disabled image is half transparent and now has the bezel beneath it, so its exact
        // colour is not fixed. It is enough that red clearly outweighs blue, which the blue
        // rollover image could not satisfy.
        if (c.rolloverImageOnHover)
            EXPECT_EQ(image, (Rgb{0, 0, 255}));
        else
            EXPECT_GT(image.r, image.b + 80) << image;  // still the red image
        if (c.bezelOnHover)
            EXPECT_LT(edge.r, 235) << edge;
        else
            EXPECT_EQ(edge, (Rgb{255, 255, 255}));
        // Leaving the button has to clear the state, or it would keep its hover look.
        w.Move({150, 90});
        EXPECT_FALSE(cell->isMouseInside());
        button->removeFromSuperview();
    }
    // A copy carries the rollover image alone.
    auto* original = new XQRolloverButtonCell;
    Released holdOriginal{original};
    // The title and the bezel style are set only so that their absence from the copy can be seen.
    original->setTitle(NSSTR("Close"));
    original->setRolloverImage(blue);
    original->setRolloverBezelStyle(1);
    auto* copied = static_cast<XQRolloverButtonCell*>(original->copy());
    Released holdCopy{copied};
    EXPECT_EQ(copied->rolloverImage(), blue);
    EXPECT_EQ(copied->title(), nullptr);
    EXPECT_EQ(copied->rolloverBezelStyle(), 0);
}

// Follows one press through the whole path: the button opens a menu, the recorder answers, the
// chosen item's target performs its action, and the button returns to rest. Later blocks repeat
// the click with an empty menu and a disabled button.
TEST(CocoaButtonTest, TheActionButtonPopsUpACopyOfItsMenuWithoutTheTitleItem) {
    NSAutoreleasePool pool;
    CocoaWindow w(240, 120);
    auto* button = new XQActionButton(NSMakeRect(30, 40, 24, 20));
    Released hold{button};
    w.Add(button);
    ASSERT_NE(XQActionButton::actionImage(), nullptr) << "the Action image among the resources";
    EXPECT_EQ(button->image(), XQActionButton::actionImage());

    auto* performer = new Performer;
    Released holdPerformer{performer};
    auto* menu = new NSMenu(NSSTR("Recent"));
    Released holdMenu{menu};
    menu->addItemWithTitle(NSSTR("Open Recent"), "openRecent:", NSSTR(""))->setTarget(performer);
    menu->addItemWithTitle(NSSTR("Clear"), "clearRecent:", NSSTR(""))->setTarget(performer);
    button->setMenu(menu);
    EXPECT_TRUE(button->validate());

    {
        MenuRecorder recorder("Clear");
        std::vector<UInt32> pressedPixels;
        // Has to be set before the click, because the menu opens and closes inside that call. The
        // pixels go to a separate buffer to be compared with the picture at rest.
        recorder.during = [&] {
            int width = 0, height = 0;
            // Forces a redraw in the middle of the tracking, so that the buffer shows the pressed
            // button and not an earlier picture.
            w.content()->setNeedsDisplay(true);
            HIWindowFlush(w.window->windowRef());
            PlatformCopyWindowPixels(w.window->windowRef(), &pressedPixels, &width, &height);
        };
        w.Click({42, 50});
        ASSERT_EQ(recorder.menus.size(), 1u) << "the press opens the menu";
        // Both items appear although the pull-down cell starts with a title item of its own, so
        // neither of the menu's items was used up as the title.
        EXPECT_EQ(recorder.menus[0].titles, (std::vector<std::string>{"Open Recent", "Clear"}));
        HIRect content;
        HIWindowGetBounds(w.window->windowRef(), kWindowContentRgn, kHICoordSpace72DPIGlobal, &content);
        // Menus are placed in screen coordinates, so the content's origin is added. The menu
        // starts 3 points left of the button and 2 below its bottom edge: 30 - 3 = 27 and 40 + 20
        // + 2 = 62 within the content.
        EXPECT_EQ(recorder.menus[0].where.h, SInt16(content.origin.x + 30 - 3));
        EXPECT_EQ(recorder.menus[0].where.v, SInt16(content.origin.y + 40 + 20 + 2));
        EXPECT_EQ(performer->performed, std::vector<std::string>{"clearRecent:"});
        // Adding the title item to the original menu would have made this 3.
        EXPECT_EQ(menu->numberOfItems(), 2) << "the button's own menu is untouched";
        w.Grab();
        // Pressed: the darkened gear; at rest: the gear itself.
        ASSERT_EQ(pressedPixels.size(), w.pixels.size());
        // Pixels are stored row by row, so this is row 50, column 36, which is 6 points in from
        // the button's left edge. The size check before it makes sure the index fits both buffers.
        const size_t gear = size_t(50) * size_t(w.width) + 36;  // on a tooth of the gear
        // The gear is grey, so the lowest byte alone is enough to compare brightness.
        const int restGrey = int(w.pixels[gear] & 0xFF), pressedGrey = int(pressedPixels[gear] & 0xFF);
        EXPECT_TRUE(Near(restGrey, 64)) << restGrey;
        EXPECT_LT(pressedGrey, restGrey);
    }

    // A delegate with nothing to show: the one disabled item of the empty menu.
    class Empty : public NSObject, public XQActionButtonDelegate {
    public:
        // Returning null overrides the menu set on the button, which still has its two items.
        NSMenu* actionButtonWillPopUpMenu(XQActionButton*, NSMenu*) override { return nullptr; }
    };
    auto* empty = new Empty;
    Released holdEmpty{empty};
    button->setDelegate(empty);
    EXPECT_FALSE(button->validate());
    {
        // Chooses nothing; the test only looks at what was offered.
        MenuRecorder recorder;
        w.Click({42, 50});
        ASSERT_EQ(recorder.menus.size(), 1u);
        EXPECT_EQ(recorder.menus[0].titles, std::vector<std::string>{"No Actions Available"});
        EXPECT_EQ(recorder.menus[0].enabled, std::vector<bool>{false});
    }
    // A disabled button does nothing; its contextual menu is none.
    button->setEnabled(false);
    {
        MenuRecorder recorder;
        w.Click({42, 50});
        EXPECT_TRUE(recorder.menus.empty());
        w.Click({42, 50}, 2);
        EXPECT_TRUE(recorder.menus.empty());
    }
}

// The font depends on the window the button is in, so the button has to be added before the cell
// is made.
TEST(CocoaButtonTest, ThePullDownUsesTheSmallSystemFontInAUtilityWindow) {
    NSAutoreleasePool pool;
    struct Case {
        NSWindowStyleMask style;
        CGFloat size;
    } cases[] = {{NSWindowStyleMaskTitled, 13}, {NSWindowStyleMaskTitled | NSWindowStyleMaskUtilityWindow, 11}};
    for (const Case& c : cases) {
        CocoaWindow w(200, 100, c.style);
        auto* button = new XQActionButton(NSMakeRect(10, 10, 24, 20));
        Released hold{button};
        w.Add(button);
        NSPopUpButtonCell* cell = button->makePullDownCell();
        Released holdCell{cell};
        EXPECT_EQ(cell->font()->pointSize(), c.size);
        EXPECT_TRUE(cell->pullsDown());
        // A pull-down shows its first item as the title instead of listing it, so a placeholder
        // has to stand there or the first real item would be lost.
        EXPECT_TRUE(CFEqual(cell->menu()->itemAtIndex(0)->title(), NSSTR("<TITLE>")));
    }
}

// Builds one item of each kind: a header, an item with target and action, and one without an
// action. Only the second may come out enabled.
TEST(CocoaButtonTest, AMenuOfTheFactoriesKeepsItsHeadersDisabled) {
    NSAutoreleasePool pool;
    CocoaWindow w(200, 100);
    auto* performer = new Performer;
    Released holdPerformer{performer};
    auto* menu = new NSMenu(NSSTR("Marks"));
    Released holdMenu{menu};
    menu->addItem(NSMenuItemXQExtensions::sectionHeaderItemWithTitle(NSSTR("Bookmarks")));
    NSMenuItem* plain = NSMenuItemXQExtensions::menuItemWithTitle(NSSTR("Home"));
    plain->setAction("goHome:");
    plain->setTarget(performer);
    menu->addItem(plain);
    NSFont* font = NSFont::systemFontOfSize(9);
    NSMenuItem* small = NSMenuItemXQExtensions::menuItemWithTitle(NSSTR("Tiny"), font);
    menu->addItem(small);
    EXPECT_EQ(small->attributedTitleFont(), font);
    // No action is set, which is why the automatic enabling turns this item off further down.
    EXPECT_EQ(small->action(), nullptr);
    EXPECT_TRUE(CFEqual(small->keyEquivalent(), NSSTR("")));

    NSMenuItem* header = menu->itemAtIndex(0);
    // Unlike the item without an action, the header does have a target and an action, so it is not
    // disabled for lack of them.
    EXPECT_EQ(header->target(), XQMenuHeaderItemDelegate::sharedDelegate());
    EXPECT_STREQ(header->action(), "sectionHeaderItemSelection:");
    EXPECT_TRUE(menu->autoenablesItems());
    {
        // The recorder reports the header as chosen all the same; the false result shows that the
        // toolkit refuses a disabled item.
        MenuRecorder recorder("Bookmarks");  // a header cannot be chosen
        EXPECT_FALSE(menu->popUpMenuPositioningItem(nullptr, {20, 20}, w.content()));
        ASSERT_EQ(recorder.menus.size(), 1u);
        EXPECT_EQ(recorder.menus[0].titles, (std::vector<std::string>{"Bookmarks", "Home", "Tiny"}));
        EXPECT_EQ(recorder.menus[0].enabled, (std::vector<bool>{false, true, false}));
    }
    {
        MenuRecorder recorder("Home");
        EXPECT_TRUE(menu->popUpMenuPositioningItem(nullptr, {20, 20}, w.content()));
        EXPECT_EQ(performer->performed, std::vector<std::string>{"goHome:"});
    }
}

// This button shows its menu as a pop-up, so all items are listed and no title item is left out.
TEST(CocoaButtonTest, TheGradientPopUpDrawsItsChevronsAndShowsItsMenuOnThePress) {
    NSAutoreleasePool pool;
    CocoaWindow w(200, 100);
    auto* popUp = new XQSquareGradientPopUpButton(NSMakeRect(20, 20, 80, 22), false);
    Released hold{popUp};
    EXPECT_EQ(popUp->bezelStyle(), NSBezelStyleRoundRect);
    auto* pullDown = new XQSquareGradientPopUpButton(NSMakeRect(0, 0, 80, 22), true);
    Released holdPullDown{pullDown};
    // The constructor replaces the platform's cell with one of its own, and the pull-down flag
    // must survive that.
    EXPECT_TRUE(pullDown->popUpCell()->pullsDown()) << "kept when the cell is remade";
    auto* performer = new Performer;
    Released holdPerformer{performer};
    auto* menu = new NSMenu(NSSTR("Sizes"));
    Released holdMenu{menu};
    for (const char* size : {"Small", "Large"})
        menu->addItemWithTitle(NSString::stringWithUTF8String(size), "pickSize:", NSSTR(""))->setTarget(performer);
    popUp->popUpCell()->setMenu(menu);
    w.Add(popUp);
    w.Grab();
    // The chevrons: box x = 20 + 80 - 13 = 87, 5 wide; the middle of the 21-point frame at 30.5.
    const Rgb up = w.At(89, 28), down = w.At(89, 33), beside = w.At(80, 31);
    EXPECT_LT(up.r, 120) << up;
    EXPECT_LT(down.r, 120) << down;
    EXPECT_GT(beside.r, 180) << beside;
    // The button spans rows 20 to 41 but its 21-point frame ends with row 40, so the window's
    // black shows in the last one.
    EXPECT_EQ(w.At(60, 41), (Rgb{0, 0, 0})) << "the frame is drawn a point short";
    MenuRecorder recorder("Large");
    // The click lands far from the chevrons; the whole button opens the menu.
    w.Click({50, 30});
    ASSERT_EQ(recorder.menus.size(), 1u);
    EXPECT_EQ(recorder.menus[0].titles, (std::vector<std::string>{"Small", "Large"}));
    EXPECT_EQ(performer->performed, std::vector<std::string>{"pickSize:"});
}
