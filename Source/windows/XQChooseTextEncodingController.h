#pragma once
// XQChooseTextEncodingController: the encoding chooser. A sheet on a window
// (without one: an application-modal panel) with a pop-up of the enabled
// encodings, the initial one chosen, and Cancel and OK. The completion gets
// the chosen encoding on OK, kNoTextEncoding (0xFFFF) on Cancel.
//
// An initial encoding that the enabled list leaves out is offered first
// (under its own name), so that OK without a choice keeps it; one the list
// holds under another code of the same name is chosen as the list's.
//
// Nib "ChooseTextEncoding", windows "Sheet" and "Panel" (signature 'TEnc':
// 1 the prompt, 2 the pop-up, 3 OK, 4 Cancel). Like every nib dialog it is
// answered by the modal-answers service when no display can.
//
// Life: made by RunSheet (it deletes itself on the next turn of the event
// loop after its dialog ended, or after a run that failed). The completion
// runs exactly once after a run that started, on the main thread.

#include "documents/TextEncodings.h"
#include "windows/XTNibDialogController.h"

#include <functional>
#include <string>
#include <vector>

class CWindow;

class XQChooseTextEncodingController : public XTNibDialogController {
public:
    using Completion = std::function<void(UInt32 selectedEncoding)>;
    enum : OSType { kSignature = 'TEnc' };
    enum : SInt32 { kPromptID = 1, kPopupID = 2, kOKButtonID = 3, kCancelButtonID = 4 };

    // Shows the chooser with the initial encoding (selectEncoding:). paramErr
    // without a completion; otherwise the status of showing it (the
    // completion is not called when that fails).
    static OSStatus RunSheet(CWindow* window, UInt32 initialEncoding, Completion completion);

    // The encodings the pop-up offers for the initial one, in order.
    static std::vector<UInt32> OfferedEncodings(UInt32 initialEncoding);

private:
    XQChooseTextEncodingController(CFStringRef windowName, UInt32 initialEncoding, Completion completion);
    OSStatus SetUpDialog(XTNibDialog* dialog) override;
    OSStatus ModalDialogEnded(XTNibDialog* dialog, HICommand* command) override;
    OSStatus SheetEnded(XTNibDialog* dialog, HICommand* command) override;
    void Finish(const HICommand* command);
    // The encoding at the pop-up's value (counted from 1), or kNoTextEncoding.
    UInt32 EncodingAtPopupValue(SInt32 value) const;

    std::vector<UInt32> fEncodings;
    std::vector<ObjectRef<CFStringRef>> fNames;
    UInt32 fInitial;
    Completion fCompletion;
};
