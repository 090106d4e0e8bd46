/*
 * Draws a fixed set of text rows over the whole content of a window. Layout takes the frame from
 * the window's content bounds, and drawing walks the rows down from the top of that frame,
 * choosing font and indent by whether a row is a heading.
 */
#include "projects/CProjectRowsView.h"

#include "foundation/ObjectRef.h"
#include "foundation/ThemeText.h"
#include "windows/CWindow.h"

namespace {

constexpr float kRowHeight = 20;
constexpr float kFirstBaseline = 20;
constexpr float kHeadingInset = 12;
constexpr float kRowInset = 24;

}  // namespace

CProjectRowsView::CProjectRowsView(CWindow* window, std::vector<Row> rows) : CView(window), fRows(std::move(rows)) {}

void CProjectRowsView::Layout() {
    const Rect content = GetWindow()->GetContentBounds();
    if (!(content == GetFrame()))
        SetFrame(content);
}

void CProjectRowsView::Draw(CGContextRef context) {
    FillBackground(context);
    const Rect& frame = GetFrame();
    const bool active = GetWindow() && GetWindow()->IsActive();
    // This is the line the text stands on, not the top of the row: in a frame that starts at 0 the
    // rows stand at 20, 40, 60 and so on.
    float baseline = frame.top + kFirstBaseline;
    for (const Row& row : fRows) {
        ThemeTextSpec spec = MakeThemeTextSpec(active);
        spec.fontID = row.heading ? kThemeSmallEmphasizedSystemFont : kThemeSmallSystemFont;
        spec.textColor = active ? kThemeTextColorDialogActive : kThemeTextColorDialogInactive;
        spec.context = context;
        spec.baseline = baseline;
        spec.left = frame.left + (row.heading ? kHeadingInset : kRowInset);
        spec.right = frame.right - kHeadingInset;
        spec.truncationPosition = kHIThemeTextTruncationEnd;
        auto text = Adopt(CFStringCreateWithCString(nullptr, row.text.c_str(), kCFStringEncodingUTF8));
        DrawThemeText(text, &spec);
        baseline += kRowHeight;
    }
}
