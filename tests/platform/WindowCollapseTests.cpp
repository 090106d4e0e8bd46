// Collapsing windows, window shapes and bringing this process forward.

#include "HIToolbox/Processes.h"
#include "HIToolbox/WindowCollapse.h"

#include "HIToolboxTestSupport.h"

#include <gtest/gtest.h>

namespace {
using hitest::StWindow;

TEST(WindowCollapse, OnlyWindowsWithACollapseBoxCollapseAndTheyKeepTheirVisibility) {
    StWindow document({100, 100, 300, 400});
    // It has a close box but no collapse box, which is what makes the calls below refuse it.
    StWindow plain({100, 100, 300, 400}, kDocumentWindowClass, kWindowCloseBoxAttribute);
    ShowWindow(document);
    ASSERT_TRUE(IsWindowCollapsable(document));
    EXPECT_EQ(noErr, CollapseWindow(document, true));
    EXPECT_TRUE(IsWindowCollapsed(document));
    // A collapsed window still counts as visible, so visibility can't be used to detect
    // collapsing.
    EXPECT_TRUE(IsWindowVisible(document));
    EXPECT_EQ(noErr, CollapseWindow(document, false));
    EXPECT_FALSE(IsWindowCollapsed(document));

    EXPECT_FALSE(IsWindowCollapsable(plain));
    EXPECT_EQ(paramErr, CollapseWindow(plain, true));
    EXPECT_FALSE(IsWindowCollapsed(plain));
    EXPECT_EQ(errInvalidWindowRef, CollapseWindow(nullptr, true));
}

TEST(WindowCollapse, ShapesAreTheRegionBoundsInTheSpaceAsked) {
    // The rectangle reads top, left, bottom, right: x is 120, y is 100 and the width is 420 - 120
    // = 300.
    StWindow window({100, 120, 300, 420});
    HIShapeRef shape = nullptr;
    ASSERT_EQ(noErr, HIWindowCopyShape(window, kWindowContentRgn, kHICoordSpaceScreenPixel, &shape));
    CGRect bounds;
    HIShapeGetBounds(shape, &bounds);
    // The shape is handed over with a reference that the caller releases, here and after the
    // second copy.
    CFRelease(shape);
    EXPECT_EQ(120, bounds.origin.x);
    EXPECT_EQ(100, bounds.origin.y);
    EXPECT_EQ(300, bounds.size.width);
    ASSERT_EQ(noErr, HIWindowCopyShape(window, kWindowTitleBarRgn, kHICoordSpaceWindow, &shape));
    HIShapeGetBounds(shape, &bounds);
    CFRelease(shape);
    EXPECT_EQ(kWindowTitleBarHeight, bounds.size.height);
    EXPECT_EQ(paramErr, HIWindowCopyShape(window, kWindowContentRgn, kHICoordSpaceScreenPixel, nullptr));
    EXPECT_EQ(errInvalidWindowRef, HIWindowCopyShape(nullptr, kWindowContentRgn, kHICoordSpaceScreenPixel, &shape));
    // The variable still held the shape released above, so this shows that a failed call with a
    // valid out pointer clears it.
    EXPECT_EQ(nullptr, shape);
}

TEST(FrontProcess, OnlyThisProcessCanBeBroughtForward) {
    ProcessSerialNumber self{};
    ASSERT_EQ(noErr, GetCurrentProcess(&self));
    EXPECT_EQ(noErr, SetFrontProcess(&self));
    EXPECT_EQ(noErr, SetFrontProcessWithOptions(&self, kSetFrontProcessFrontWindowOnly));
    // A well-formed serial number of some other process gives procNotFound, while a null pointer
    // gives paramErr.
    ProcessSerialNumber other{0, 4711};
    EXPECT_EQ(procNotFound, SetFrontProcess(&other));
    EXPECT_EQ(paramErr, SetFrontProcess(nullptr));
}
}  // namespace
