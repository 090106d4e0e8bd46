#pragma once
// TextTransformDialogController: the base of the option dialogs of the text
// commands. One dialog serves an interactive menu command (a sheet on the
// document window, after which the command runs) and a stored set of
// options (a sheet that only edits them). The controller owns the options
// as a settings dictionary in the dialog's own keys: each control of the
// nib is bound to one key (a check box to a boolean, a text field to a
// string, a pop-up to a number or a boolean) and every click or key copies
// the control into the dictionary and updates the OK button from
// ShouldEnableOKButton. Derived classes convert between the callers' keys and
// theirs (Internalize, Externalize) and decide when OK is allowed.
//
// The nib's windows are "Sheet" (and "Panel" for a run without a window);
// signature 'TxTr': 1 OK, 2 Cancel, option controls from 10 on.
//
// Life: made by new and run once: it deletes itself on the next turn after
// its dialog ended (or after a run that failed). The completion is called
// exactly once, after the window went away: with the externalised settings
// on OK (even when nothing was changed), with null on Cancel.
//
// Main thread only.

#include "CoreFoundation/CFDictionary.h"
#include "foundation/ObjectRef.h"
#include "windows/XTNibDialogController.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class CWindow;

class TextTransformDialogController : public XTNibDialogController {
public:
    enum : OSType { kSignature = 'TxTr' };
    enum : SInt32 { kOKID = 1, kCancelID = 2 };

    using Completion = std::function<void(CFDictionaryRef settings)>;

    // How a control shows its key.
    enum class Binding {
        checkbox,    // boolean
        text,        // string
        popupIndex,  // number: the item's index from 0
        popupFlag,   // boolean: the second item
    };
    struct ControlBinding {
        SInt32 id;
        CFStringRef key;
        Binding kind;
        std::vector<CFStringRef> items;  // a pop-up's items
    };

    TextTransformDialogController(CFStringRef nibName, std::vector<ControlBinding> bindings);

    // A sheet on the window (application-modal without one). settings (the
    // callers' keys, may be null) replace the dialog's; the OK button is
    // titled okTitle (null or empty: "OK"). interactive: for a menu command
    // (the OK rules of the derived class may differ for a stored set).
    OSStatus Run(CWindow* window, CFDictionaryRef settings, CFStringRef okTitle, bool interactive,
                 Completion completion);

    CFMutableDictionaryRef Settings() const { return fSettings.Get(); }
    // Empty for an application-modal run.
    std::optional<bool> UserInteractionAllowed() const { return fInteractive; }
    // Copies the settings into the controls (after a derived class changed them).
    void ShowSettings();

protected:
    virtual bool ShouldEnableOKButton() { return true; }
    // New dictionaries (+1) in the other keys; copies in the base class.
    virtual CFMutableDictionaryRef CreateInternalized(CFDictionaryRef external);
    virtual CFDictionaryRef CreateExternalized(CFDictionaryRef internal);
    // A control that is not bound was clicked (a pop-up of choices, say).
    virtual void OtherControlHit(SInt32 /*id*/, ControlRef /*control*/) {}
    // After the controls were filled, before the window shows.
    virtual OSStatus PrepareDialog(XTNibDialog* /*dialog*/) { return noErr; }
    // After every change of the settings, beside the OK button: controls
    // that depend on others enabled or not.
    virtual void UpdateDependentControls(XTNibDialog* /*dialog*/) {}

    OSStatus SetUpDialog(XTNibDialog* dialog) override;
    OSStatus HandleCommand(XTNibDialog* dialog, HICommand* command) override;
    void ControlEvent(XTNibDialog* dialog, OSType signature, SInt32 id, ControlRef control) override;
    OSStatus ModalDialogEnded(XTNibDialog* dialog, HICommand* command) override;
    OSStatus SheetEnded(XTNibDialog* dialog, HICommand* command) override;

private:
    void ReadControl(const ControlBinding& binding, ControlRef control);
    void ShowControl(const ControlBinding& binding, ControlRef control);
    void UpdateOKButton();
    static CFStringRef CopyNumberText(CFDictionaryRef settings, CFStringRef key);
    void Finish(const HICommand* command);

    std::vector<ControlBinding> fBindings;
    ObjectRef<CFMutableDictionaryRef> fSettings;
    ObjectRef<CFStringRef> fOKTitle;
    std::optional<bool> fInteractive;
    Completion fCompletion;
};

class CTextView;

// A menu command's dialog: the controller (made by new) as a sheet on the
// view's window; on OK the action runs with a live view of the same text
// (the view may have gone while the sheet was up: errAENoSuchObject), and
// what it raises is shown with the error alert. A failure to show the
// dialog is shown too and answered.
using TextDialogAction = std::function<void(CTextView* view, CFDictionaryRef settings)>;
OSStatus RunTextDialogForView(TextTransformDialogController* controller, CTextView* view, CFDictionaryRef settings,
                              CFStringRef okTitle, TextDialogAction action);
// Runs body and shows what it raised with the error alert (a cancel shows
// nothing); the status.
OSStatus ShowTextCommandErrors(const std::function<void()>& body);

// Reading and writing a settings dictionary: a missing boolean reads false,
// a missing number the default, a missing string null (or empty text).
namespace transformsettings {
bool GetBool(CFDictionaryRef settings, CFStringRef key);
void SetBool(CFMutableDictionaryRef settings, CFStringRef key, bool value);
SInt32 GetInt(CFDictionaryRef settings, CFStringRef key, SInt32 byDefault);
void SetInt(CFMutableDictionaryRef settings, CFStringRef key, SInt32 value);
CFStringRef GetString(CFDictionaryRef settings, CFStringRef key);  // not retained; null when missing or no string
bool HasText(CFDictionaryRef settings, CFStringRef key);
void SetString(CFMutableDictionaryRef settings, CFStringRef key, CFStringRef value);  // null removes
CFMutableDictionaryRef CreateMutable();
CFMutableDictionaryRef CreateMutableCopy(CFDictionaryRef settings);  // an empty one for null
}  // namespace transformsettings
