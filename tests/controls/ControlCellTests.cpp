// A control's cell remade as a cell of another class: the settings, target,
// action and delegate carry over, the new cell draws, and classes outside the
// control's own cell class are refused.

#include "controls/NSControl-XQExtensions.h"

#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/NSException.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// A cell class with a setting of its own and a delegate.
class BevelCell : public NSCell, public NSCellDelegateHolder {
public:
    static const NSCellClass* Class() {
        static const NSCellClass kClass = {"BevelCell", NSCell::Class(), NSMakeCell<BevelCell>};
        return &kClass;
    }
    const NSCellClass* cellClass() const override { return Class(); }

    void encodeWithCoder(NSMutableDictionary* coder) const override {
        NSCell::encodeWithCoder(coder);
        coder->setObject(NSNumber::numberWithLong(depth), NSSTR("BevelDepth"));
    }
    void initWithCoder(const NSDictionary* coder) override {
        NSCell::initWithCoder(coder);
        if (auto* number = dynamic_cast<NSNumber*>(coder->objectForKey(NSSTR("BevelDepth"))))
            depth = number->longValue();
    }
    id delegate() const override { return fDelegate; }
    void setDelegate(id delegate) override { fDelegate = delegate; }

    long depth = 0;

private:
    id fDelegate = nullptr;
};

// A subclass that fills its frame red before the base drawing.
class RedCell : public BevelCell {
public:
    static const NSCellClass* Class() {
        static const NSCellClass kClass = {"RedCell", BevelCell::Class(), NSMakeCell<RedCell>};
        return &kClass;
    }
    const NSCellClass* cellClass() const override { return Class(); }
    void drawWithFrame(NSRect frame, NSView* view) override {
        CGContextRef context = NSGraphicsContext::currentContext()->CGContext();
        CGContextSetRGBFillColor(context, 1, 0, 0, 1);
        CGContextFillRect(context, CGRectMake(frame.origin.x, frame.origin.y, frame.size.width, frame.size.height));
        BevelCell::drawWithFrame(frame, view);
    }
};

// A cell class beside the control's own.
class PlainCell : public NSCell {
public:
    static const NSCellClass* Class() {
        static const NSCellClass kClass = {"PlainCell", NSCell::Class(), NSMakeCell<PlainCell>};
        return &kClass;
    }
    const NSCellClass* cellClass() const override { return Class(); }
};

class BevelControl : public NSControl {
public:
    using NSControl::NSControl;
    const NSCellClass* controlCellClass() const override { return BevelCell::Class(); }
};

struct Owned {
    NSObject* object;
    ~Owned() { object->release(); }
};

// The red, green, blue and alpha of a pixel of a bitmap context (row 0 at the top).
std::array<int, 4> PixelAt(CGContextRef context, size_t x, size_t y) {
    auto* bytes = static_cast<const UInt8*>(CGBitmapContextGetData(context)) +
                  y * CGBitmapContextGetBytesPerRow(context) + x * 4;
    return {bytes[2], bytes[1], bytes[0], bytes[3]};
}

}  // namespace

TEST(ControlCellTest, TheNewCellCarriesEverySettingAndDraws) {
    NSAutoreleasePool pool;
    auto* control = new BevelControl(NSMakeRect(0, 0, 20, 10));
    Owned holdControl{control};
    auto* old = dynamic_cast<BevelCell*>(control->cell());
    ASSERT_NE(old, nullptr);  // made of the control's cell class
    Owned target{new NSObject};
    Owned delegate{new NSObject};
    NSFont* font = NSFont::userFixedPitchFontOfSize(11);
    old->setTitle(NSSTR("Press"));
    old->setFont(font);
    old->setState(NSControlStateValueMixed);
    old->setTag(7);
    old->setAlignment(NSTextAlignmentCenter);
    old->setEnabled(false);
    old->setBordered(true);
    old->setBezeled(true);
    old->setTarget(target.object);
    old->setAction("press:");
    old->setDelegate(delegate.object);
    old->depth = 3;

    NSControlXQExtensions::replaceCellWithCellOfClass(control, RedCell::Class());
    auto* cell = dynamic_cast<RedCell*>(control->cell());
    ASSERT_NE(cell, nullptr);
    EXPECT_NE(static_cast<NSCell*>(cell), static_cast<NSCell*>(old));
    EXPECT_STREQ(cell->className(), "RedCell");
    EXPECT_TRUE(cell->title()->isEqual(NSSTR("Press")));
    EXPECT_EQ(cell->font(), font);
    EXPECT_EQ(cell->state(), NSControlStateValueMixed);
    EXPECT_EQ(cell->tag(), 7);
    EXPECT_EQ(cell->alignment(), NSTextAlignmentCenter);
    EXPECT_FALSE(cell->isEnabled());
    EXPECT_TRUE(cell->isBordered());
    EXPECT_TRUE(cell->isBezeled());
    EXPECT_FALSE(cell->isEditable());
    EXPECT_EQ(cell->target(), target.object);
    EXPECT_STREQ(cell->action(), "press:");
    EXPECT_EQ(cell->delegate(), delegate.object);
    EXPECT_EQ(cell->depth, 3);

    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef context = CGBitmapContextCreate(nullptr, 40, 20, 8, 0, space,
                                                 kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    CGColorSpaceRelease(space);
    control->drawInContext(context, 10, 5);
    EXPECT_EQ(PixelAt(context, 12, 7), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(PixelAt(context, 29, 14), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(PixelAt(context, 30, 7), (std::array<int, 4>{0, 0, 0, 0}));  // outside the control
    EXPECT_EQ(PixelAt(context, 5, 2), (std::array<int, 4>{0, 0, 0, 0}));
    CGContextRelease(context);
}

TEST(ControlCellTest, TheSameClassKeepsTheCellAndOtherClassesAreRefused) {
    NSAutoreleasePool pool;
    auto* control = new BevelControl(NSMakeRect(0, 0, 20, 10));
    Owned holdControl{control};
    NSCell* cell = control->cell();
    NSControlXQExtensions::replaceCellWithCellOfClass(control, BevelCell::Class());
    EXPECT_EQ(control->cell(), cell);

    struct Case {
        const NSCellClass* cellClass;
        const char* reason;
    } cases[] = {
        {nullptr, "cellClass must be subclass of NSCell."},
        {PlainCell::Class(), "Excepted subclass of BevelCell, but got PlainCell"},
        {NSCell::Class(), "Excepted subclass of BevelCell, but got NSCell"},
    };
    for (const Case& c : cases) {
        std::string reason;
        try {
            NSControlXQExtensions::replaceCellWithCellOfClass(control, c.cellClass);
        } catch (NSException* e) {
            EXPECT_TRUE(e->name()->isEqual(NSInternalInconsistencyException));
            reason = CFStringGetUTF8(e->reason());
        }
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(control->cell(), cell);
    }
    NSControlXQExtensions::replaceCellWithCellOfClass(nullptr, RedCell::Class());  // nothing
}
