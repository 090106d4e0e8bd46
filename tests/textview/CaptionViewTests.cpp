// The caption view in a real window beside a text view: its pixels with and
// without a caption, flush left or right, and a caption longer than the view
// cut at its end.

#include "TextViewTestSupport.h"

#include "textview/CCaptionView.h"

using textviewtest::TextViewWindow;

namespace {

constexpr int kTop = 260, kBottom = 280, kLeft = 20, kRight = 220;

struct CaptionWindow {
    TextViewWindow w{"text|"};
    CCaptionView* caption = nullptr;  // owned by the window's view manager

    explicit CaptionWindow(CFStringRef text) {
        w.view->SetFrame(Rect(0, 0, 250, 400));
        caption = new CCaptionView(&w.window, text);
        caption->SetFrame(Rect(kTop, kLeft, kBottom, kRight));
        w.window.GetViewManager()->AddView(caption, nullptr, nullptr, false);
    }

    // Dark pixels of the caption's frame, in its left and right halves, and
    // just outside its right edge.
    struct Ink {
        int left, right, outside;
    };
    Ink Draw() {
        caption->Invalidate();
        HIWindowFlush(w.window.GetWindowRef());
        const TextViewWindow::Image image = w.Grab();
        const int middle = (kLeft + kRight) / 2;
        return {image.CountDark(kLeft, kTop, middle, kBottom, 160), image.CountDark(middle, kTop, kRight, kBottom, 160),
                image.CountDark(kRight, kTop, kRight + 60, kBottom, 160)};
    }
};

}  // namespace

TEST(CaptionView, DrawsItsCaptionOnlyOnceItHasOne) {
    CaptionWindow window(nullptr);
    EXPECT_EQ(window.caption->GetCaption(), nullptr);
    CaptionWindow::Ink none = window.Draw();
    EXPECT_EQ(none.left + none.right, 0);
    window.caption->SetCaption(CFSTR("Find:"));
    CaptionWindow::Ink ink = window.Draw();
    EXPECT_GT(ink.left, 10);
    EXPECT_EQ(ink.right, 0);
    // Setting the same text again keeps a copy of its own and draws it again.
    CFMutableStringRef text = CFStringCreateMutableCopy(nullptr, 0, CFSTR("Find:"));
    window.caption->SetCaption(text);
    CFStringAppend(text, CFSTR(" more"));
    EXPECT_EQ(CFStringGetUTF8(window.caption->GetCaption()), "Find:");
    CFRelease(text);
    EXPECT_EQ(window.Draw().left, ink.left);
    window.caption->SetCaption(nullptr);
    EXPECT_EQ(window.Draw().left, 0);
}

TEST(CaptionView, AlignsAndCutsItsCaption) {
    struct Case {
        const char* name;
        const char* text;
        SInt16 flush;
        bool inkLeft, inkRight;
    } cases[] = {
        {"a prompt label is flush right", "Replace:", CCaptionView::kFlushRight, false, true},
        {"the default flush starts at the left", "Replace:", CCaptionView::kFlushDefault, true, false},
        {"a long caption fills the view and stops at its edge",
         "12 items found in 3 files of the search, and more words than fit", CCaptionView::kFlushDefault, true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptionWindow window(Adopt(CFStringCreateWithCString(nullptr, c.text, kCFStringEncodingUTF8)));
        window.caption->SetFlush(c.flush);
        const CaptionWindow::Ink ink = window.Draw();
        EXPECT_EQ(ink.left > 0, c.inkLeft);
        EXPECT_EQ(ink.right > 0, c.inkRight);
        EXPECT_EQ(ink.outside, 0);
    }
}
