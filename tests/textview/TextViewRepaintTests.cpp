// What an edit repaints: only the lines it changed, so the window's image
// as left by that partial repaint must equal a full repaint of the window,
// pixel for pixel, after every kind of edit; and a pane other than the
// active one keeps showing its text when lines are inserted above it.

#include "TextViewTestSupport.h"

#include "scripting/CAERecord.h"

using namespace textviewtest;

namespace {

// The content as the window holds it now (nothing repainted for the copy).
std::vector<UInt32> ImageAsPainted(TextViewWindow& w) {
    HIWindowFlush(w.window.GetWindowRef());
    std::vector<UInt32> pixels;
    int width = 0, height = 0;
    const Rect frame = w.view->GetFrame();
    EXPECT_EQ(PlatformCopyWindowImage(w.window.GetWindowRef(), frame.ToCGRect(), &pixels, &width, &height), noErr);
    return pixels;
}

// The same rectangle painted afresh.
std::vector<UInt32> ImageRepaintedWhole(TextViewWindow& w) {
    const TextViewWindow::Image image = w.Grab();
    const Rect frame = w.view->GetFrame();
    std::vector<UInt32> pixels;
    for (int y = int(frame.top); y < int(frame.bottom); ++y)
        for (int x = int(frame.left); x < int(frame.right); ++x)
            pixels.push_back(image.pixels[size_t(y) * size_t(image.width) + size_t(x)]);
    return pixels;
}

TEST(TextViewRepaint, APartialRepaintLeavesWhatAWholeRepaintWouldDraw) {
    struct Row {
        const char* name;
        std::string text;
        const char* keys;
        bool softWrap;
    } rows[] = {
        {"a letter", "ab|c\nsecond\nthird", "x y z", false},
        {"a line break moves the lines below", "line1\nli|ne2\nline3\nline4", "RET", false},
        {"a backspace joins two lines", "one\n|two\nthree\nfour", "BS", false},
        {"a forward delete of a break", "one|\ntwo\nthree", "DEL", false},
        {"typing in a wrapped paragraph",
         "|" + std::string(30, 'w') + " " + std::string(30, 'v') + " " + std::string(30, 'u') + "\nafter", "a b c d e",
         true},
        {"lines inserted at the top of a long text", "|" + Lines(80), "RET RET", false},
        {"a page down scrolls the numbers with the text", "|" + Lines(80), "PGDN", false},
        {"arrows down past the bottom", "|" + Lines(80), "DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TextViewWindow w(row.text, {}, {100, 100, 300, 300});
        w.view->SetShowLineNumbers(true);
        if (row.softWrap) {
            CAETempRecord wrap;
            wrap.PutBoolean(kDisplaySoftWrap, true, 0);
            wrap.PutEnum(kDisplayWrapMode, kWrapAtWindow, 0);
            ASSERT_EQ(w.view->SetDisplayProperties(&wrap), noErr);
        }
        w.Settle();
        ImageAsPainted(w);
        w.Keys(row.keys);
        const std::vector<UInt32> painted = ImageAsPainted(w);
        const std::vector<UInt32> whole = ImageRepaintedWhole(w);
        ASSERT_EQ(painted.size(), whole.size());
        size_t differing = 0;
        for (size_t i = 0; i < painted.size(); ++i)
            differing += painted[i] != whole[i];
        EXPECT_EQ(differing, 0u) << w.Marked();
    }
}

TEST(TextViewRepaint, LinesInsertedAboveTheOtherPaneKeepItsText) {
    TextViewWindow w("|" + Lines(200));
    w.view->SetSplitPosition(50, false, false);
    w.view->ScrollToLine(40, 1);
    const SInt32 shown = PEGetLineOffset(w.view->GetPEViewPtr(1), w.view->GetPEViewPtr(1)->topLine);
    w.view->SetSelection(0, 0, -1, false, true);
    w.Keys("RET RET RET RET RET RET RET RET RET RET");
    PEView* lower = w.view->GetPEViewPtr(1);
    EXPECT_EQ(lower->topLine, 50);
    EXPECT_EQ(PEGetLineOffset(lower, lower->topLine), shown + 10);  // the same line, ten breaks further on
}

}  // namespace
