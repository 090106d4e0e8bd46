/*
 * Keeps a dialog's controls and a settings dictionary in step, and hands the dictionary to a
 * completion when the dialog ends. Run fills the dictionary and shows the window; SetUpDialog then
 * prepares the bound controls and copies the settings into them. After that, text changes arrive
 * through ControlEvent and clicks through HandleCommand, and both store the control's value and
 * refresh the OK button. Either way of ending leads to Finish, which converts the settings and
 * calls the completion. The free functions at the end tie such a dialog to a text view and report
 * errors.
 */
#include "transforms/TextTransformDialogController.h"

#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFString.h"
#include "HIToolbox/HIView.h"
#include "HIToolbox/Menus.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/Exception.h"
#include "textengine/CTextStorage.h"
#include "textview/CTextView.h"
#include "transforms/TextCommandEvents.h"
#include "windows/CWindow.h"

namespace transformsettings {

bool GetBool(CFDictionaryRef settings, CFStringRef key) {
    CFTypeRef value = settings ? CFDictionaryGetValue(settings, key) : nullptr;
    // A boolean is taken as it is and a number counts as true when it is not 0, so 2 reads true.
    // Other types, a string "1" among them, read false.
    if (value && CFGetTypeID(value) == CFBooleanGetTypeID())
        return CFBooleanGetValue(static_cast<CFBooleanRef>(value));
    SInt32 number = 0;
    return value && CFGetTypeID(value) == CFNumberGetTypeID() &&
           CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &number) && number != 0;
}

void SetBool(CFMutableDictionaryRef settings, CFStringRef key, bool value) {
    CFDictionarySetValue(settings, key, value ? kCFBooleanTrue : kCFBooleanFalse);
}

// Also reads numbers kept as strings, which is how text fields store them: "12" gives 12. Text
// without a leading number gives 0, not byDefault, which serves missing keys and values of other
// types.
SInt32 GetInt(CFDictionaryRef settings, CFStringRef key, SInt32 byDefault) {
    CFTypeRef value = settings ? CFDictionaryGetValue(settings, key) : nullptr;
    SInt32 number = byDefault;
    if (value && CFGetTypeID(value) == CFNumberGetTypeID())
        CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &number);
    else if (value && CFGetTypeID(value) == CFStringGetTypeID())
        number = CFStringGetIntValue(static_cast<CFStringRef>(value));
    return number;
}

void SetInt(CFMutableDictionaryRef settings, CFStringRef key, SInt32 value) {
    auto number = Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &value));
    CFDictionarySetValue(settings, key, number.Get());
}

CFStringRef GetString(CFDictionaryRef settings, CFStringRef key) {
    CFTypeRef value = settings ? CFDictionaryGetValue(settings, key) : nullptr;
    return value && CFGetTypeID(value) == CFStringGetTypeID() ? static_cast<CFStringRef>(value) : nullptr;
}

bool HasText(CFDictionaryRef settings, CFStringRef key) {
    CFStringRef text = GetString(settings, key);
    return text && CFStringGetLength(text) > 0;
}

void SetString(CFMutableDictionaryRef settings, CFStringRef key, CFStringRef value) {
    // A CFDictionary with the standard type callbacks cannot hold a null value, so null has to
    // mean removal.
    if (value)
        CFDictionarySetValue(settings, key, value);
    else
        CFDictionaryRemoveValue(settings, key);
}

CFMutableDictionaryRef CreateMutable() {
    // The type callbacks make the dictionary retain its keys and values; SetInt relies on this
    // when it releases its number right after storing it.
    return CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
}

CFMutableDictionaryRef CreateMutableCopy(CFDictionaryRef settings) {
    return settings ? CFDictionaryCreateMutableCopy(nullptr, 0, settings) : CreateMutable();
}

}  // namespace transformsettings

namespace ts = transformsettings;

// The settings start as an empty dictionary, not null, so the reading and writing methods need no
// check when Run gets no settings.
TextTransformDialogController::TextTransformDialogController(CFStringRef nibName, std::vector<ControlBinding> bindings)
    : XTNibDialogController(nibName, CFSTR("Sheet"), kXTNibDialogDeleteWhenDone),
      fBindings(std::move(bindings)),
      fSettings(Adopt(ts::CreateMutable())) {}

OSStatus TextTransformDialogController::Run(CWindow* window, CFDictionaryRef settings, CFStringRef okTitle,
                                            bool interactive, Completion completion) {
    fOKTitle = okTitle && CFStringGetLength(okTitle) ? ObjectRef<CFStringRef>(okTitle) : ObjectRef<CFStringRef>(CFSTR("OK"));
    if (settings) {
        auto internal = Adopt(CreateInternalized(settings));
        // The dictionary is emptied and refilled, not exchanged for the new one, so a reference
        // got from Settings() stays good. Emptying first keeps keys of the old contents from
        // surviving.
        CFDictionaryRemoveAllValues(fSettings.Get());
        CFDictionaryApplyFunction(
            internal.Get(),
            [](const void* key, const void* value, void* into) {
                CFDictionarySetValue(static_cast<CFMutableDictionaryRef>(into), key, value);
            },
            fSettings.Get());
    }
    // Stored before the window is shown, because Finish takes it from here when the dialog ends,
    // which for a modal run is before RunModal returns.
    fCompletion = std::move(completion);
    if (!window || !window->GetWindowRef()) {
        if (OSStatus status = SetWindowName(CFSTR("Panel")))
            return status;
        return RunModal();
    }
    fInteractive = interactive;
    return BeginSheetForWindow(window);
}

// The result must be a new reference even when nothing is converted, since Run adopts it and
// releases it after copying.
CFMutableDictionaryRef TextTransformDialogController::CreateInternalized(CFDictionaryRef external) {
    return ts::CreateMutableCopy(external);
}

CFDictionaryRef TextTransformDialogController::CreateExternalized(CFDictionaryRef internal) {
    return ts::CreateMutableCopy(internal);
}

// The order matters: pop-ups need their menus and maximum before ShowSettings can choose an item,
// and PrepareDialog may rely on filled controls. A missing OK button is tolerated, but a missing
// bound control ends the set-up with errUnknownControl.
OSStatus TextTransformDialogController::SetUpDialog(XTNibDialog* dialog) {
    if (ControlRef ok = dialog->GetControl(kSignature, kOKID))
        SetControlTitleWithCFString(ok, fOKTitle.Get());
    for (const ControlBinding& binding : fBindings) {
        ControlRef control = dialog->GetControl(kSignature, binding.id);
        if (!control)
            return errUnknownControl;
        // Text fields report through ControlEvent. The other kinds report through HandleCommand,
        // which needs the control to send a command, so one without a command of its own gets a
        // common one; a command set in the nib is kept.
        if (binding.kind == Binding::text) {
            if (OSStatus status = InstallTextChangedHandler(kSignature, binding.id))
                return status;
        } else {
            UInt32 command = 0;
            if (GetControlCommandID(control, &command) != noErr || command == 0)
                SetControlCommandID(control, kXTNibBoundControlCommand);
        }
        if (binding.kind == Binding::popupIndex || binding.kind == Binding::popupFlag) {
            MenuRef menu = nullptr;
            if (OSStatus status = CreateNewMenu(0, 0, &menu))
                return status;
            // Without the ignore-meta attribute, characters such as "(" or "/" in an item's title
            // would be taken as menu instructions instead of text.
            for (CFStringRef item : binding.items)
                AppendMenuItemTextWithCFString(menu, item, kMenuItemAttrIgnoreMeta, 0, nullptr);
            const OSStatus status = SetControlData(control, 0, kControlPopupButtonMenuRefTag, sizeof menu, &menu);
            // Our own reference is given up before the status is looked at, so the failing path
            // releases it too.
            ReleaseMenu(menu);
            if (status)
                return status;
            // Pop-up values run from 1 to the number of items; the maximum must admit the last
            // one, or ShowControl could not select it.
            SetControl32BitMaximum(control, SInt32(binding.items.size()));
        }
    }
    ShowSettings();
    if (OSStatus status = PrepareDialog(dialog))
        return status;
    // Asked again after PrepareDialog, which may have changed what ShouldEnableOKButton depends
    // on.
    UpdateOKButton();
    return noErr;
}

void TextTransformDialogController::ShowSettings() {
    XTNibDialog* dialog = GetDialog();
    // Before the dialog exists there is nothing to fill; SetUpDialog shows the settings later.
    if (!dialog)
        return;
    for (const ControlBinding& binding : fBindings)
        if (ControlRef control = dialog->GetControl(kSignature, binding.id))
            ShowControl(binding, control);
    UpdateOKButton();
}

void TextTransformDialogController::ShowControl(const ControlBinding& binding, ControlRef control) {
    CFDictionaryRef settings = fSettings.Get();
    switch (binding.kind) {
    case Binding::checkbox: SetControl32BitValue(control, ts::GetBool(settings, binding.key) ? 1 : 0); break;
    case Binding::popupFlag: SetControl32BitValue(control, ts::GetBool(settings, binding.key) ? 2 : 1); break;
    case Binding::popupIndex: {
        const SInt32 index = ts::GetInt(settings, binding.key, 0);
        // The stored index counts from 0 and the control's value from 1. With three items, index 2
        // selects value 3, while -1 or 5 falls back to value 1, the first item.
        SetControl32BitValue(control, index >= 0 && index < SInt32(binding.items.size()) ? index + 1 : 1);
        break;
    }
    case Binding::text: {
        CFStringRef text = ts::GetString(settings, binding.key);
        // A number is turned into text only when the key holds no string, so a stored 72 appears
        // as "72". Once read back it is a string, which GetInt still understands.
        auto shown = Adopt(text ? nullptr : CopyNumberText(settings, binding.key));
        SetControlCFString(kSignature, binding.id, text ? text : shown ? shown.Get() : CFSTR(""));
        break;
    }
    }
}

CFStringRef TextTransformDialogController::CopyNumberText(CFDictionaryRef settings, CFStringRef key) {
    CFTypeRef value = settings ? CFDictionaryGetValue(settings, key) : nullptr;
    if (!value || CFGetTypeID(value) != CFNumberGetTypeID())
        return nullptr;
    return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%d"), int(ts::GetInt(settings, key, 0)));
}

// The reverse of ShowControl: value 3 of an index pop-up is stored as 2, and value 0, nothing
// selected, as index 0.
void TextTransformDialogController::ReadControl(const ControlBinding& binding, ControlRef control) {
    CFMutableDictionaryRef settings = fSettings.Get();
    const SInt32 value = GetControl32BitValue(control);
    switch (binding.kind) {
    case Binding::checkbox: ts::SetBool(settings, binding.key, value != 0); break;
    case Binding::popupFlag: ts::SetBool(settings, binding.key, value == 2); break;
    case Binding::popupIndex: ts::SetInt(settings, binding.key, value > 0 ? value - 1 : 0); break;
    case Binding::text: {
        auto text = Adopt(CopyControlCFString(kSignature, binding.id));
        // An emptied field stores an empty string and keeps its key, so GetString answers text of
        // length 0 and HasText answers false.
        ts::SetString(settings, binding.key, text ? text.Get() : CFSTR(""));
        break;
    }
    }
}

OSStatus TextTransformDialogController::HandleCommand(XTNibDialog* dialog, HICommand* command) {
    // The source is a control only when the attribute says so, hence that test comes before the
    // cast is used. OK and Cancel are left to the base class, which ends the dialog.
    if (command && (command->attributes & kHICommandFromControl) && command->commandID != kHICommandOK &&
        command->commandID != kHICommandCancel) {
        ControlRef control = reinterpret_cast<const HICommandExtended*>(command)->source.control;
        ControlID id{};
        if (control && GetControlID(control, &id) == noErr && id.signature == kSignature) {
            bool bound = false;
            // The search does not stop at a match, so one control may be bound to several keys and
            // each of them is updated.
            for (const ControlBinding& binding : fBindings)
                if (binding.id == id.id) {
                    ReadControl(binding, control);
                    bound = true;
                }
            if (!bound)
                OtherControlHit(id.id, control);
            UpdateOKButton();
            return noErr;
        }
    }
    return XTNibDialogController::HandleCommand(dialog, command);
}

void TextTransformDialogController::ControlEvent(XTNibDialog*, OSType signature, SInt32 id, ControlRef control) {
    // Controls with another signature may reuse our id numbers, so they are ignored before the ids
    // are compared.
    if (signature != kSignature)
        return;
    for (const ControlBinding& binding : fBindings)
        if (binding.id == id)
            ReadControl(binding, control);
    UpdateOKButton();
}

void TextTransformDialogController::UpdateOKButton() {
    if (XTNibDialog* dialog = GetDialog()) {
        dialog->SetControlEnabled(kSignature, kOKID, ShouldEnableOKButton());
        UpdateDependentControls(dialog);
    }
}

OSStatus TextTransformDialogController::ModalDialogEnded(XTNibDialog*, HICommand* command) {
    Finish(command);
    return noErr;
}

OSStatus TextTransformDialogController::SheetEnded(XTNibDialog*, HICommand* command) {
    Finish(command);
    return noErr;
}

void TextTransformDialogController::Finish(const HICommand* command) {
    // The completion is moved out before it is called, so a second call of Finish finds none and
    // returns. The explicit null is needed because a moved-from std::function has an unspecified
    // state.
    Completion completion = std::move(fCompletion);
    fCompletion = nullptr;
    if (!completion)
        return;
    // An end without a command counts as a cancel.
    if (!command || command->commandID != kHICommandOK) {
        completion(nullptr);
        return;
    }
    // The text fields as they are now, whatever the last key did.
    if (XTNibDialog* dialog = GetDialog())
        for (const ControlBinding& binding : fBindings)
            if (binding.kind == Binding::text)
                if (ControlRef control = dialog->GetControl(kSignature, binding.id))
                    ReadControl(binding, control);
    // The converted dictionary is released when this method returns; a completion that needs it
    // longer must retain or copy it.
    auto external = Adopt(CreateExternalized(fSettings.Get()));
    completion(external.Get());
}

OSStatus ShowTextCommandErrors(const std::function<void()>& body) {
    const OSErr err = RunTextCommand(body);
    // A cancel is kept from the user but still returned, so callers can tell it from success.
    if (err != noErr && err != userCanceledErr)
        ShowErrorAlert(err);
    return err;
}

OSStatus RunTextDialogForView(TextTransformDialogController* controller, CTextView* view, CFDictionaryRef settings,
                              CFStringRef okTitle, TextDialogAction action) {
    // The closure holds the storage and not the view, because the view can close while the sheet
    // is up; a live view is looked up when OK comes.
    SmartPtr<CTextStorage> storage(view->GetTextStorage());
    const OSStatus status =
        controller->Run(view->CView::GetWindow(), settings, okTitle, true, [storage, action](CFDictionaryRef chosen) {
            if (!chosen)
                return;
            ShowTextCommandErrors([&] {
                CTextView* live = CTextView::FindLiveViewOfStorage(storage.Get());
                // Raised inside the body, so it takes the same way to the alert as an error from
                // the action itself.
                if (!live)
                    RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
                action(live, chosen);
            });
        });
    // This status covers only the running of the dialog; errors of the action have been shown
    // inside the completion and do not appear here.
    if (status != noErr && status != userCanceledErr)
        ShowErrorAlert(status);
    return status;
}
