/*
 * Asks for a line in a sheet or panel and passes the parsed line and column to a completion.
 * SetUpDialog fills and selects the field, then starts watching it; from there each text change
 * and each OK goes through Revalidate, which parses the text and sets the Go button and problem
 * line to match. When the dialog ends, Finish reads the field once more and calls the completion
 * if OK ended it and the text still parses.
 */
#include "textview/GoToLineController.h"

#include "Graphics/CGDisplay.h"
#include "HIToolbox/HIView.h"
#include "HIToolbox/MacWindows.h"
#include "HIToolbox/StandardControls.h"
#include "foundation/AppIdentity.h"
#include "foundation/CFStringUtilities.h"
#include "textview/CTextView.h"
#include "windows/CWindow.h"

#include <algorithm>

namespace {

constexpr float kScreenMargin = 16;

CFStringRef CopyLineText(SInt32 line) { return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%i"), int(line)); }

}  // namespace

GoToLineController::GoToLineController(CFStringRef windowName, SInt32 initialLine, Completion completion)
    : XTNibDialogController(CFSTR("GoToLine"), windowName, kXTNibDialogDeleteWhenDone),
      fInitialLine(initialLine),
      fCompletion(std::move(completion)) {}

OSStatus GoToLineController::RunSheet(CWindow* window, SInt32 initialLine, Completion completion) {
    if (!window || !window->GetWindowRef())
        return (new GoToLineController(CFSTR("Panel"), initialLine, std::move(completion)))->RunModal();
    return (new GoToLineController(CFSTR("Sheet"), initialLine, std::move(completion)))->BeginSheetForWindow(window);
}

OSStatus GoToLineController::RunPanel(HIPoint where, SInt32 initialLine, Completion completion) {
    auto* controller = new GoToLineController(CFSTR("Panel"), initialLine, std::move(completion));
    // The place is taken when the window exists (SetUpDialog).
    controller->fPanelPoint = where;
    controller->fPlacePanel = true;
    return controller->RunModal();
}

OSStatus GoToLineController::SetUpDialog(XTNibDialog* dialog) {
    if (!dialog->GetControl(kSignature, kFieldID))
        return errUnknownControl;
    ObjectRef<CFStringRef> initial = Adopt(CopyLineText(fInitialLine));
    if (OSStatus status = dialog->SetControlCFString(kSignature, kFieldID, initial.Get()))
        return status;
    const ControlEditTextSelectionRec all = {0, SInt16(CFStringGetLength(initial.Get()))};
    SetControlData(dialog->GetControl(kSignature, kFieldID), 0, kControlEditTextSelectionTag, sizeof all, &all);
    // Guards against a second handler on the same field should SetUpDialog run again; the flag is
    // set only once installing succeeded.
    if (!fWatchingField) {
        if (OSStatus status = InstallTextChangedHandler(kSignature, kFieldID))
            return status;
        fWatchingField = true;
    }
    if (fPlacePanel)
        PlaceAt(fPanelPoint);
    // The text was set before the handler was installed, so Go and the problem line are brought
    // into step here.
    Revalidate();
    return noErr;
}

void GoToLineController::ControlEvent(XTNibDialog*, OSType signature, SInt32 id, ControlRef) {
    if (signature == kSignature && id == kFieldID)
        Revalidate();
}

OSStatus GoToLineController::HandleCommand(XTNibDialog* dialog, HICommand* command) {
    // OK is checked against the text itself, not the state of the Go button; the base class never
    // sees a refused command.
    if (command && command->commandID == kHICommandOK && !Revalidate()) {
        PlayAlertSound();
        return noErr;
    }
    return XTNibDialogController::HandleCommand(dialog, command);
}

bool GoToLineController::Revalidate() {
    XTNibDialog* dialog = GetDialog();
    if (!dialog)
        return false;
    ObjectRef<CFStringRef> text = Adopt(dialog->CopyControlCFString(kSignature, kFieldID));
    SInt32 line = 0, column = 0;
    const bool valid = CTextView::ParseLineSpec(fInitialLine, text.Get(), &line, &column);
    if (ControlRef go = dialog->GetControl(kSignature, kGoButtonID))
        valid ? EnableControl(go) : DisableControl(go);
    if (ControlRef problem = dialog->GetControl(kSignature, kProblemID)) {
        ObjectRef<CFStringRef> message;
        // Empty text disables Go but gets no message; the empty title then clears whatever an
        // earlier text left there.
        if (!valid && text && CFStringGetLength(text.Get()) > 0)
            message = Adopt(CFStringCreateWithFormat(nullptr, nullptr,
                                                     CFSTR("\u201C%@\u201D is not a line: type n, n:c, +n or -n."),
                                                     text.Get()));
        SetControlTitleWithCFString(problem, message ? message.Get() : CFSTR(""));
    }
    return valid;
}

OSStatus GoToLineController::ModalDialogEnded(XTNibDialog*, HICommand* command) {
    Finish(command);
    return noErr;
}

OSStatus GoToLineController::SheetEnded(XTNibDialog*, HICommand* command) {
    Finish(command);
    return noErr;
}

void GoToLineController::Finish(const HICommand* command) {
    Completion completion = std::move(fCompletion);
    fCompletion = nullptr;
    if (!completion || !command || command->commandID != kHICommandOK)
        return;
    // Revalidate keeps no result, so the field is parsed again, with the same fInitialLine and
    // therefore the same reading of the text.
    ObjectRef<CFStringRef> text = Adopt(CopyControlCFString(kSignature, kFieldID));
    SInt32 line = 0, column = 0;
    if (!CTextView::ParseLineSpec(fInitialLine, text.Get(), &line, &column)) {
        PlayAlertSound();
        return;
    }
    completion(line, column);
}

// The panel's top edge at the point (its bottom edge in the lowest quarter
// of the screen), centred on it, and at least 16 points inside the screen.
void GoToLineController::PlaceAt(HIPoint where) {
    WindowRef window = GetDialog() ? GetDialog()->GetWindow() : nullptr;
    QDRect bounds = {};
    if (!window || GetWindowBounds(window, kWindowStructureRgn, &bounds) != noErr)
        return;
    const CGRect screen = CGDisplayBounds(CGMainDisplayID());
    const float width = float(bounds.right - bounds.left), height = float(bounds.bottom - bounds.top);
    float left = float(where.x) - width / 2;
    // On a screen 1440 wide starting at 0, a panel 400 wide centred on x = 1400 wants left 1200
    // and gets 1440 - 16 - 400 = 1024; centred on x = 100 it wants -100 and gets 16. The right
    // limit is applied last, so it wins if both cannot hold.
    left = std::max(left, float(screen.origin.x) + kScreenMargin);
    left = std::min(left, float(screen.origin.x + screen.size.width) - kScreenMargin - width);
    // With a screen 900 high starting at 0 the limit is y = 675: at y = 700 a panel 150 high gets
    // top 550, so its bottom edge meets the point.
    const bool opensUpwards = where.y >= screen.origin.y + screen.size.height * 3 / 4;
    const float top = opensUpwards ? float(where.y) - height : float(where.y);
    MoveWindow(window, SInt16(left), SInt16(top), false);
}
