// The view's state operations on a real window: the modifiable flag and the
// undo history, deferred soft wrap during a live resize, synchronised scrolling.

#include "TextViewTestSupport.h"

using namespace textviewtest;

namespace {

TEST(TextViewState, TurningModifiableOffForgetsTheUndoHistory) {
    TextViewWindow w("ab|");
    w.Keys("c");
    ASSERT_NE(w.storage->GetNewestUndoStep(), nullptr);
    w.view->SetModifiable(false);
    w.view->SetModifiable(true);
    EXPECT_EQ(w.storage->GetNewestUndoStep(), nullptr);
    EXPECT_EQ(w.Marked(), "abc|");
}

TEST(TextViewState, SoftWrapWaitsForTheEndOfALiveResizeOnlyAboveTheCutover) {
    struct Row {
        int cutover;
        bool defers;
    };
    for (const Row row : {Row{0, false}, Row{5, true}, Row{5000, false}}) {
        TextViewWindow w("|" + std::string(200, 'x'), {{"LiveSoftWrapRecalCutover", row.cutover}});
        CTextView::WrapInfo wrap;
        wrap.softWrap = true;
        wrap.style = kWrapAtWindow;
        w.view->SetWrapInfo(wrap);
        EXPECT_EQ(w.view->DefersLiveSoftWrap(), row.defers) << row.cutover;
        w.view->LiveResizeStarted();
        w.view->LiveResizeCompleted();
    }
}

TEST(TextViewState, SynchronisedScrollingRecordsThePartnersOffset) {
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "line\n";
    TextViewWindow front("|" + text), behind("|" + text);
    behind.view->ScrollToLine(30, 0);
    EXPECT_FALSE(CTextView::SetSynchronizedScrolling(true));
    EXPECT_TRUE(front.view->RecordSyncScrollOffset(behind.view));
    EXPECT_EQ(front.view->GetSyncScrollOffset(), 30);
    CTextView::ToggleSynchronizedScrolling();
    EXPECT_FALSE(CTextView::GetSynchronizedScrolling());
    EXPECT_FALSE(front.view->RecordSyncScrollOffset(behind.view));
    EXPECT_EQ(front.view->GetSyncScrollOffset(), 0);
}

}  // namespace
