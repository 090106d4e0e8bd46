#pragma once
// DiffPaneTextView: one side's text in a differences window. It scrolls with
// the other side's view of the same window while the window's synchronized
// scrolling ('SySc') is on, keeping the offset between them taken when it was
// last switched on; the synchronized-scrolling command goes on to the window,
// which toggles its property. Otherwise the application's text view.
//
// Life: made by the window for the shown pair, owned by its view manager.

#include "textview/SingleRangeDocumentTextView.h"

class DiffWindow;

class DiffPaneTextView : public SingleRangeDocumentTextView {
public:
    DiffPaneTextView(DiffWindow* window, CTextStorage* storage, CTextDocument* document, bool newSide);

    bool SynchronizesScrolling() override;
    CTextView* GetSyncScrollPartner() override;
    bool ObeyCommand(UInt32 command, int* result) override;

private:
    DiffWindow* fDiffWindow;
    bool fNewSide;
};
