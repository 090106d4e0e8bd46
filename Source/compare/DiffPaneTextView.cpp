/*
 * Links one side's text view to its partner through the window: scrolling state and the opposite
 * view are asked for on each call, not stored. Returning false for the synchronized-scrolling
 * command leaves it unhandled here so the window can toggle it.
 */
#include "compare/DiffPaneTextView.h"

#include "compare/DiffWindow.h"
#include "textview/TextViewCommands.h"

DiffPaneTextView::DiffPaneTextView(DiffWindow* window, CTextStorage* storage, CTextDocument* document, bool newSide)
    : SingleRangeDocumentTextView(window, storage, document, true, false), fDiffWindow(window), fNewSide(newSide) {}

bool DiffPaneTextView::SynchronizesScrolling() { return fDiffWindow->SyncsScrolling(); }

CTextView* DiffPaneTextView::GetSyncScrollPartner() {
    return fNewSide ? fDiffWindow->GetOldView() : fDiffWindow->GetNewView();
}

bool DiffPaneTextView::ObeyCommand(UInt32 command, int* result) {
    if (command == kCmdSynchronizedScrolling)
        return false;  // the window's property, toggled by the window
    return SingleRangeDocumentTextView::ObeyCommand(command, result);
}
