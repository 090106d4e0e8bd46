// The compare dialog as the menu command runs it.
#include "compare/CompareCommands.h"
#include "compare/DiffDialog.h"

#include "HIToolbox/MacWindows.h"

// Runs the compare dialog modally and sends what OK hands over: with a filter record through
// SendCompareRequestWithFilter, without one through SendCompareRequest. A dialog that got no
// window ends here before anything is shown; otherwise Close follows the modal loop.
void ShowCompareDialog() {
    SmartPtr<DiffDialog> dialog(new DiffDialog(
        [](const AEDesc& newItem, const AEDesc& oldItem, const AEDesc& options, const AEDesc* filter) {
            if (filter)
                SendCompareRequestWithFilter(newItem, oldItem, &options, filter);
            else
                SendCompareRequest(newItem, oldItem, &options);
        }));
    if (!dialog->GetWindowRef())
        return;
    dialog->Show();
    SelectWindow(dialog->GetWindowRef());
    RunAppModalLoopForWindow(dialog->GetWindowRef());
    dialog->Close(kAESaveOptionDontSave, nullptr);
}
