// Quick find in the editing window: the Search menu's command shows the bar
// over the current document, what is typed into its field highlights every
// match in the document shown, and Escape puts the bar away.

#include "EditingWindowTestSupport.h"

#include "HIToolbox/KeyTranslation.h"
#include "editingwindow/QuickFindView.h"
#include "textengine/PEView.h"
#include "textengine/PEViewGroup.h"
#include "textview/CTextView.h"

namespace {

class EditingWindowQuickFind : public ewtest::EditingWindowTest {
protected:
    bool Obey(UInt32 command) {
        int result = 0;
        return fWindow->ObeyCommand(command, &result);
    }
    CRangeList& Highlights() { return fWindow->GetTextView()->GetActivePEView()->group->liveMatches; }
    void WaitForSearch() {
        testsupport::RunMainLoopUntil([&] { return !fWindow->GetQuickFindView()->IsSearching(); });
        Settle();
    }
};

TEST_F(EditingWindowQuickFind, TheCommandShowsTheBarTypingHighlightsTheCurrentDocumentAndEscapeHidesIt) {
    EXPECT_FALSE(Obey(kCommandQuickFind)) << "no document, nothing to search";
    Add("other.txt", "Alpha beta\n");
    Add("notes.txt", "alpha beta ALPHA gamma alpha\n");
    const float textTop = fWindow->GetTextAreaBounds().top;

    ASSERT_TRUE(Obey(kCommandQuickFind));
    ASSERT_TRUE(fWindow->IsQuickFindVisible());
    EXPECT_GT(fWindow->GetTextAreaBounds().top, textTop) << "the bar takes its room above the text";
    Type("alpha");
    WaitForSearch();
    EXPECT_EQ(Highlights().GetCount(), 3) << "case-insensitive, every match of notes.txt";

    PlatformDeliverKeyCode(fWindow->GetWindowRef(), kVK_Escape, 0x1B, 0);
    Settle();
    EXPECT_FALSE(fWindow->IsQuickFindVisible());
    EXPECT_EQ(fWindow->GetTextAreaBounds().top, textTop);
}

}  // namespace
