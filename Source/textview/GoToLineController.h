#pragma once
// GoToLineController: asks for a line to go to ("n", "n:c", "+n",
// "-n", "+n:c", "-n:c"; CTextView::ParseLineSpec) as a sheet on a window or
// as a panel that stands at a point of the window, and hands an accepted
// line and column (0: none) to its completion. While the field's text is
// not a valid line the Go button is disabled and the panel says
// what is wrong; the text stays as typed, so nothing is lost.
//
// Nib "GoToLine", windows "Sheet" and "Panel" (signature 'GoTo': 1 the
// prompt, 2 the field, 3 Go, 4 Cancel, 5 the problem line). Like every nib
// dialog it is answered by the modal-answers service when no display can.
//
// Life: made by Run (it deletes itself on the next turn of the event loop
// after its dialog ended, or after a run that failed). The completion runs
// at most once, on the main thread, only for an accepted line.

#include "windows/XTNibDialogController.h"

#include <functional>

class CWindow;

class GoToLineController : public XTNibDialogController {
public:
    using Completion = std::function<void(SInt32 line, SInt32 column)>;
    enum : OSType { kSignature = 'GoTo' };
    enum : SInt32 { kPromptID = 1, kFieldID = 2, kGoButtonID = 3, kCancelButtonID = 4, kProblemID = 5 };

    // A sheet on the window (without one: application-modal), its field
    // holding the initial line.
    static OSStatus RunSheet(CWindow* window, SInt32 initialLine, Completion completion);
    // An application-modal panel whose top edge stands at `where` (global
    // coordinates), opening upwards in the lowest quarter of the screen.
    static OSStatus RunPanel(HIPoint where, SInt32 initialLine, Completion completion);

private:
    GoToLineController(CFStringRef windowName, SInt32 initialLine, Completion completion);
    OSStatus SetUpDialog(XTNibDialog* dialog) override;
    void ControlEvent(XTNibDialog* dialog, OSType signature, SInt32 id, ControlRef control) override;
    // Return with an invalid line beeps and keeps the panel up.
    OSStatus HandleCommand(XTNibDialog* dialog, HICommand* command) override;
    OSStatus ModalDialogEnded(XTNibDialog* dialog, HICommand* command) override;
    OSStatus SheetEnded(XTNibDialog* dialog, HICommand* command) override;
    // Enables Go and shows the problem for the field's text; true when valid.
    bool Revalidate();
    void Finish(const HICommand* command);
    void PlaceAt(HIPoint where);

    SInt32 fInitialLine;
    Completion fCompletion;
    bool fWatchingField = false;
    bool fPlacePanel = false;
    HIPoint fPanelPoint = {0, 0};
};
