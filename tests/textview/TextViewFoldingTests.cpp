// Folding on a real window: the gutter's fold indicators (which lines get
// one, the minimum size), folding and unfolding by real clicks on them, the
// folding commands through the window's dispatch, the fold-level menu, the
// indicators drawn into the window and the cached indicator pictures.

#include "TextViewTestSupport.h"

#include "HIToolbox/Menus.h"
#include "textview/NSImage-FoldIndicators.h"
#include "textview/TextViewCommands.h"

using namespace textviewtest;

namespace {

// Lines 0-3 and 4-6 are two blocks; the first holds a nested one (lines 1-2).
const char* const kBlocks = "int f() {\n  a;\n  b;\n}\nint g() {\n  c;\n}\n";
constexpr SInt32 kFirstStart = 9, kFirstEnd = 20;
constexpr SInt32 kNestedStart = 14, kNestedEnd = 19;
constexpr SInt32 kSecondStart = 31, kSecondEnd = 37;

struct FoldWindow : TextViewWindow {
    explicit FoldWindow(const char* text = kBlocks, bool nested = false, UInt32 kind = 1,
                        const Prefs& prefs = {})
        : TextViewWindow(text, prefs) {
        CFoldList* points = storage->GetFoldPoints();
        points->AddFold(kFirstStart, kFirstEnd, kind);
        points->AddFold(kSecondStart, kSecondEnd, kind);
        if (nested)
            points->AddFold(kNestedStart, kNestedEnd, kind);
        view->SetShowGutter(true);
        view->Layout();
        view->Invalidate();
        Settle();
    }

    std::vector<CTextView::FoldIndicatorInfo> Indicators() {
        std::vector<CTextView::FoldIndicatorInfo> out;
        EXPECT_TRUE(view->BuildFoldIndicators(0, true, &out));
        return out;
    }

    // "start-end" of every collapsed fold of the active pane, outermost first.
    std::string Collapsed() {
        std::string out;
        const CFoldList& folds = view->GetActivePEView()->group->collapsedFolds;
        for (SInt32 i = 0; i < folds.Count(); ++i) {
            SInt32 s = 0, e = 0;
            folds.GetRange(i, &s, &e);
            out += (out.empty() ? "" : ",") + std::to_string(s) + "-" + std::to_string(e);
        }
        return out.empty() ? "none" : out;
    }

    HIPoint IndicatorPoint(const CTextView::FoldIndicatorInfo& info, SInt32 which) {
        const Rect box = view->GetFoldIndicatorRect(0, info, which, false);
        EXPECT_FALSE(box.IsEmpty());
        return {(box.left + box.right) / 2, (box.top + box.bottom) / 2};
    }
};

int Obey(TextViewWindow& w, UInt32 command) {
    int result = -12345;
    EXPECT_TRUE(w.window.ObeyCommand(command, &result)) << command;
    return result;
}

}  // namespace

TEST(TextViewFolding, IndicatorsStandOnTheBlocksThatAreLongEnough) {
    struct Row {
        UInt32 kind;
        int minimumLines;
        size_t indicators;
    };
    const Row rows[] = {
        {1, 0, 2},  // a minimum of 0 counts as 1
        {1, 3, 1},  // the second block spans only 2 lines
        {1, 4, 0},
        {3, 4, 2},  // kinds 3 and 4 need no minimum
        {4, 9, 2},
    };
    for (const Row& row : rows) {
        FoldWindow w(kBlocks, false, row.kind, {{"MinimumLinesForBlockFold", row.minimumLines}});
        const auto indicators = w.Indicators();
        EXPECT_EQ(indicators.size(), row.indicators) << row.kind << "/" << row.minimumLines;
        if (indicators.size() == 2) {
            EXPECT_EQ(indicators[0].startLine, 0);
            EXPECT_EQ(indicators[0].endLine, 3);
            EXPECT_EQ(indicators[1].startLine, 4);
            EXPECT_EQ(indicators[1].endLine, 6);
        }
    }
}

TEST(TextViewFolding, ClickingAnIndicatorFoldsAndUnfoldsItsBlock) {
    FoldWindow w(kBlocks, true);
    const SInt32 linesBefore = w.view->GetLineCount();
    auto indicators = w.Indicators();
    // The nested block gets its own; the outer one is listed again at its end line, after it.
    ASSERT_EQ(indicators.size(), 4u);
    Click(w, w.IndicatorPoint(indicators[0], CTextView::kFoldMarkStart));
    EXPECT_EQ(w.Collapsed(), "9-20");
    EXPECT_LT(w.view->GetLineCount(), linesBefore);
    indicators = w.Indicators();
    ASSERT_FALSE(indicators.empty());
    EXPECT_TRUE(indicators[0].collapsed);
    EXPECT_EQ(indicators.size(), 2u);  // the nested block is hidden inside the fold
    Click(w, w.IndicatorPoint(indicators[0], CTextView::kFoldMarkCollapsed));
    EXPECT_EQ(w.Collapsed(), "none");
    EXPECT_EQ(w.view->GetLineCount(), linesBefore);

    // The end mark folds too; with Option the nested block is collapsed along.
    indicators = w.Indicators();
    Click(w, w.IndicatorPoint(indicators[0], CTextView::kFoldMarkEnd), optionKey);
    EXPECT_EQ(w.Collapsed(), "9-20");
    EXPECT_EQ(w.view->GetActivePEView()->group->collapsedFolds.CountAll(), 2);
}

TEST(TextViewFolding, TheFoldingCommands) {
    FoldWindow w(kBlocks, true);
    EXPECT_EQ(Obey(w, kCmdCollapseAll), noErr);
    EXPECT_EQ(w.Collapsed(), "9-20,31-37");
    EXPECT_EQ(Obey(w, kCmdUnfoldAll), noErr);
    EXPECT_EQ(w.Collapsed(), "none");

    w.view->SetSelection(34, 34, -1, false, true);  // inside g
    EXPECT_EQ(Obey(w, kCmdCollapseEnclosing), noErr);
    EXPECT_EQ(w.Collapsed(), "31-37");

    EXPECT_EQ(Obey(w, kCmdCollapseTopLevel), noErr);  // everything open first, then depth 0
    EXPECT_EQ(w.Collapsed(), "9-20,31-37");
    CTextView::SetFoldMenuLevel(1);
    EXPECT_EQ(Obey(w, kCmdCollapseAtLevel), noErr);
    EXPECT_EQ(w.Collapsed(), "14-19");

    w.view->SetSelection(0, 3, -1, false, false);
    EXPECT_EQ(Obey(w, kCmdFoldSelection), noErr);
    EXPECT_EQ(w.Collapsed(), "0-3,14-19");
    w.view->SetSelection(0, 40, -1, false, false);
    EXPECT_EQ(Obey(w, kCmdUnfoldSelection), noErr);
    EXPECT_EQ(w.Collapsed(), "none");

    EXPECT_EQ(w.view->CollapseFoldPoint(w.storage->GetFoldPoints(), 1, 5, true), paramErr);
    EXPECT_EQ(w.Collapsed(), "none");
}

TEST(TextViewFolding, TheFoldLevelMenuNamesTheNestedLevels) {
    MenuRef menu = nullptr;
    ASSERT_EQ(CreateNewMenu(300, 0, &menu), noErr);
    AppendMenuItemTextWithCFString(menu, CFSTR("old"), 0, 1, nullptr);
    {
        FoldWindow flat(kBlocks, false);
        EXPECT_EQ(flat.view->BuildFoldLevelMenu(menu), noErr);
        EXPECT_EQ(CountMenuItems(menu), 1);  // top level only: left as it was
    }
    FoldWindow nested(kBlocks, true);
    EXPECT_EQ(nested.view->BuildFoldLevelMenu(menu), noErr);
    ASSERT_EQ(CountMenuItems(menu), 1);
    CFStringRef text = nullptr;
    CopyMenuItemTextAsCFString(menu, 1, &text);
    EXPECT_EQ(CFStringGetUTF8(text), "1");
    CFRelease(text);
    MenuCommand command = 0;
    GetMenuItemCommandID(menu, 1, &command);
    EXPECT_EQ(command, UInt32(kCmdCollapseAtLevel));
    ReleaseMenu(menu);
}

TEST(TextViewFolding, IndicatorsAreDrawnInTheGutter) {
    FoldWindow w;
    const auto indicators = w.Indicators();
    ASSERT_EQ(indicators.size(), 2u);
    const Rect box = w.view->GetFoldIndicatorRect(0, indicators[0], CTextView::kFoldMarkStart, false);
    const Rect line1 = w.view->GetFoldIndicatorRect(0, indicators[0], CTextView::kFoldMarkStart, true);
    const float height = line1.bottom - line1.top;
    const TextViewWindow::Image image = w.Grab();
    const int marked = image.CountDark(int(box.left), int(box.top), int(box.right), int(box.bottom), 220);
    // The line after the start line has no indicator: its gutter stays plain.
    const int plain = image.CountDark(int(box.left), int(box.top + height), int(box.right), int(box.bottom + height), 220);
    EXPECT_GT(marked, 4);
    EXPECT_EQ(plain, 0);
}

TEST(FoldIndicatorImages, CachedPicturesInTheirGreys) {
    NSImage* first = NSImageFoldIndicators::imageForFoldIndicator(0, true, false, false);
    EXPECT_EQ(first, NSImageFoldIndicators::imageForFoldIndicator(0, true, false, false));
    EXPECT_NE(first, NSImageFoldIndicators::imageForFoldIndicator(1, true, false, false));
    NSImage* none = NSImageFoldIndicators::imageForFoldIndicator(3, false, false, false);
    EXPECT_EQ(none->size().width, 8);
    EXPECT_EQ(none->size().height, 9);
    EXPECT_DOUBLE_EQ(NSImageFoldIndicators::GreyForFoldIndicator(true, true, false), 0.25);
    EXPECT_DOUBLE_EQ(NSImageFoldIndicators::GreyForFoldIndicator(false, true, false), 0.25);
    EXPECT_DOUBLE_EQ(NSImageFoldIndicators::GreyForFoldIndicator(false, false, true), 0.29);
}
