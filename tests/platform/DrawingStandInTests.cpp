// The drawing stand-ins of the views: the shared colour panel over the
// toolkit's colour dialog, window images, image files and cropping.

#include "HIToolboxTestSupport.h"

#include "AppKit/NSColorPanel.h"
#include "Graphics/CGImageQt.h"
#include "Graphics/ImageIO.h"
#include "HIToolbox/WindowImages.h"

#include "TestSupport.h"

#include <QColorDialog>
#include <QPalette>

#include <gtest/gtest.h>

using namespace hitest;

namespace {

// Stands in for the program's object that listens to the colour panel. It counts the calls and
// keeps the last sender, so a test can tell a missing call from a repeated one.
class Recorder : public NSObject {
public:
    int calls = 0;
    NSColorPanel* sender = nullptr;
    // Static, so that its address can be given to setAction() as a plain function. The cast is
    // unchecked: the target set together with this action has to be a Recorder.
    static void Action(NSObject* target, NSColorPanel* sender) {
        auto* self = static_cast<Recorder*>(target);
        ++self->calls;
        self->sender = sender;
    }
};

}  // namespace

TEST(ColorPanelStandInTest, AColourPickedInTheDialogSendsTheActionToTheTarget) {
    NSColorPanel* panel = NSColorPanel::sharedColorPanel();
    EXPECT_TRUE(NSColorPanel::sharedColorPanelExists());
    EXPECT_EQ(NSColorPanel::sharedColorPanel(), panel);
    auto* recorderObject = new Recorder;
    Recorder& recorder = *recorderObject;
    panel->setTarget(&recorder);
    panel->setAction(Recorder::Action);
    panel->orderFront(nullptr);
    EXPECT_TRUE(panel->isVisible());
    // orderFront() returns with the dialog still open beside the program's windows; a modal run
    // would hold the test here.
    EXPECT_FALSE(panel->dialog()->isModal());

    // Qt reports a changed current colour by signal whether code or the user changed it, so this
    // takes the path of a real pick. The count is read on the next line without running an event
    // loop, so the action has to arrive within the call.
    panel->dialog()->setCurrentColor(QColor(10, 20, 30));  // as the user does in the dialog
    EXPECT_EQ(recorder.calls, 1);
    EXPECT_EQ(recorder.sender, panel);
    CGFloat r, g, b, a;
    panel->color()->getRed(&r, &g, &b, &a);
    // Components run from 0 to 1, so 10 comes back as about 0.039. Scaled by 255, a tolerance of
    // half a step still tells 10 from 9 or 11.
    EXPECT_NEAR(r * 255, 10, 0.5);
    EXPECT_NEAR(b * 255, 30, 0.5);

    // The program's own change moves the dialog too, but must not come back to the target as a
    // pick: the count stays at 1.
    panel->setColor(NSColor::colorWithCalibratedRed(1, 0, 0, 1));  // the program's own change
    EXPECT_EQ(recorder.calls, 1);
    EXPECT_EQ(panel->dialog()->currentColor(), QColor(255, 0, 0));

    panel->setLevel(NSModalPanelWindowLevel);
    EXPECT_TRUE(panel->dialog()->windowFlags() & Qt::WindowStaysOnTopHint);
    // Qt hides a window when its flags change, so a panel that was open has to be shown again
    // after the new level is set.
    EXPECT_TRUE(panel->isVisible());
    panel->setShowsAlpha(true);
    EXPECT_TRUE(panel->dialog()->testOption(QColorDialog::ShowAlphaChannel));
    panel->setShowsAlpha(false);
    panel->orderOut(nullptr);
    EXPECT_FALSE(panel->isVisible());
    // The panel is shared and outlives this test, so the target is cleared before the recorder is
    // released. The action is still set; the colour change below shows that without a target
    // nothing is sent.
    panel->setTarget(nullptr);
    panel->dialog()->setCurrentColor(QColor(1, 2, 3));
    EXPECT_EQ(recorder.calls, 1);
    recorderObject->release();
}

TEST(WindowImageTest, TheImageOfAWindowHoldsItsContentBelowTheTitleBar) {
    // The bounds read top, left, bottom, right: 180 - 100 makes the content 80 wide and 150 - 100
    // makes it 50 high, the numbers checked below.
    StWindow window(Bounds(100, 100, 150, 180));
    ShowWindow(window);
    QPalette palette = window.widget()->palette();
    palette.setColor(QPalette::Window, QColor(0, 0, 255));
    window.widget()->setPalette(palette);
    window.widget()->setAutoFillBackground(true);

    const CGWindowID number = HIWindowGetCGWindowID(window);
    EXPECT_NE(number, kCGNullWindowID);
    EXPECT_EQ(HIWindowGetCGWindowID(window), number);
    CGImageRef image = CGWindowListCreateImage(CGRectNull, kCGWindowListOptionIncludingWindow, number,
                                               kCGWindowImageBoundsIgnoringFraming);
    ASSERT_NE(image, nullptr);
    const int titleBar = MacWindowOf(window)->StructureTop();
    EXPECT_EQ(image->Image().width(), 80);
    EXPECT_EQ(image->Image().height(), 50 + titleBar);
    // Column 40 and row 25 below the title bar are the middle of the 80 by 50 content, so the blue
    // set in the palette must be found there.
    EXPECT_EQ(image->Image().pixelColor(40, titleBar + 25), QColor(0, 0, 255));

    // The rectangle is in pixels of the image, from its top left corner, so it starts just under
    // the title bar.
    CGImageRef crop = CGImageCreateWithImageInRect(image, CGRectMake(10, titleBar, 20, 5));
    ASSERT_NE(crop, nullptr);
    EXPECT_EQ(CGImageGetWidth(crop), 20u);
    EXPECT_EQ(CGImageGetHeight(crop), 5u);
    // The image is 80 wide; a rectangle starting at 500 shares no pixel with it and gives null,
    // not an empty image.
    EXPECT_EQ(CGImageCreateWithImageInRect(image, CGRectMake(500, 500, 5, 5)), nullptr);
    CGImageRelease(crop);
    CGImageRelease(image);

    // CGRectNull stands for the window's own bounds. A rectangle of the caller's is refused, as is
    // a number that belongs to no window.
    EXPECT_EQ(CGWindowListCreateImage(CGRectMake(0, 0, 5, 5), kCGWindowListOptionIncludingWindow, number, 0), nullptr);
    EXPECT_EQ(CGWindowListCreateImage(CGRectNull, kCGWindowListOptionIncludingWindow, 987654, 0), nullptr);
    EXPECT_EQ(HIWindowGetCGWindowID(nullptr), kCGNullWindowID);
}

TEST(ImageFileTest, APNGWrittenIsReadBackWithItsPixels) {
    QImage pixels(3, 2, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(QColor(200, 100, 50));
    CGImageRef image = CGImageCreateWithQImage(pixels);
    const auto path = testsupport::MakeTemporaryFolder("png") / "out.png";
    testsupport::FileURL url(path);
    CGImageDestinationRef destination = CGImageDestinationCreateWithURL(url, kUTTypePNG, 1, nullptr);
    ASSERT_NE(destination, nullptr);
    // A failed finalize leaves the destination usable: the image is added afterwards and the
    // second call succeeds.
    EXPECT_FALSE(CGImageDestinationFinalize(destination));  // nothing added yet
    CGImageDestinationAddImage(destination, image, nullptr);
    EXPECT_TRUE(CGImageDestinationFinalize(destination));
    CFRelease(destination);
    // Both limits show when the destination is made, not when it is finalized: a type other than
    // PNG gives null, and so does a count of two images.
    EXPECT_EQ(CGImageDestinationCreateWithURL(url, CFSTR("public.jpeg"), 1, nullptr), nullptr);
    EXPECT_EQ(CGImageDestinationCreateWithURL(url, kUTTypePNG, 2, nullptr), nullptr);

    CGImageSourceRef source = CGImageSourceCreateWithURL(url, nullptr);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(CGImageSourceGetCount(source), 1u);
    CGImageRef read = CGImageSourceCreateImageAtIndex(source, 0, nullptr);
    ASSERT_NE(read, nullptr);
    // (2, 1) is the last pixel of the 3 by 2 image. The colour is opaque, so the premultiplied
    // format does not round it.
    EXPECT_EQ(read->Image().pixelColor(2, 1), QColor(200, 100, 50));
    EXPECT_EQ(CGImageSourceCreateImageAtIndex(source, 1, nullptr), nullptr);
    CGImageRelease(read);
    CFRelease(source);
    CGImageRelease(image);

    testsupport::WriteFile(path.parent_path() / "not.png", "not an image");
    // The name ends in .png, so it is the content that gets the file refused, already when the
    // source is made.
    EXPECT_EQ(CGImageSourceCreateWithURL(testsupport::FileURL(path.parent_path() / "not.png"), nullptr), nullptr);
}

namespace {

// An image is counted as every CF object is: CFRetain and CGImageRetain
// take the same count, and either release gives it back.
TEST(ImageStandIn, AnImageIsACFObject) {
    QImage pixels(4, 3, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::red);
    CGImageRef image = CGImageCreateWithQImage(pixels);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(CFGetRetainCount(image), 1);
    EXPECT_EQ(CGImageRetain(image), image);
    // One from creation, one from CGImageRetain and one from this call make 3; one release of
    // either kind brings the count back to 1.
    CFRetain(image);
    EXPECT_EQ(CFGetRetainCount(image), 3);
    CFRelease(image);
    CGImageRelease(image);
    EXPECT_EQ(CFGetRetainCount(image), 1);
    EXPECT_EQ(CGImageGetWidth(image), 4u);
    CGImageRelease(image);
    // Null is accepted by both calls: the release does nothing and the retain hands null back.
    CGImageRelease(nullptr);
    EXPECT_EQ(CGImageRetain(nullptr), nullptr);
}

}  // namespace
