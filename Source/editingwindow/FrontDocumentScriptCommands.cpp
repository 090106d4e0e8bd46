/*
 * Turns the script menu commands into runs of the front document. A table maps each command to a
 * module command, run flags and an enabling rule, and both the status update and the handler look
 * it up there. Commands without run flags go straight to the language module; the others pass
 * through RunFrontDocumentWithOptions, which may first put up a dialog, and then RunFrontDocument.
 * That last step chooses between running the document as a shebang script and asking its module.
 */
#include "editingwindow/FrontDocumentScriptCommands.h"

#include "HIToolbox/CarbonEvents.h"
#include "documents/CTextDocument.h"
#include "editingwindow/ModuleCommandRunner.h"
#include "editingwindow/ScriptTaskDialogController.h"
#include "foundation/AppIdentity.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/StProgressController.h"
#include "languages/ModuleCommands.h"
#include "pipeline/BSDScriptTask.h"
#include "pipeline/ScriptOutput.h"
#include "textengine/CTextStorage.h"
#include "textview/CTextView.h"
#include "windows/CWindow.h"

namespace {

// What a command is: the module command it stands for, the run's flags, and
// whether a runnable document (rather than the module's command) enables it.
struct ScriptCommand {
    UInt32 command;
    CFStringRef moduleCommand;
    // 0 sends the command directly to the module in HandleScriptCommand; any other value goes by
    // way of RunFrontDocumentWithOptions.
    UInt32 runFlags;
    bool enabledByRunnable;
};

const ScriptCommand* FindScriptCommand(UInt32 command) {
    static const ScriptCommand table[] = {
        {kCheckSyntaxCommand, kCheckSyntaxCommandName, 0, false},
        {kRunFrontDocumentCommand, kRunCommandName, kScriptRunDocumentEnvironment | kScriptRunInScriptFolder, true},
        {kRunFrontDocumentWithOptionsCommand, kRunCommandName,
         kScriptRunDocumentEnvironment | kScriptRunInScriptFolder | kScriptRunWithOptions, true},
        {kShowDocumentationCommand, kShowDocumentationCommandName, 0, false},
        {kRunInTerminalCommand, kRunCommandName,
         kScriptRunDocumentEnvironment | kScriptRunInScriptFolder | kScriptRunInTerminal, true},
        {kDebugFrontDocumentCommand, kDebugCommandName,
         kScriptRunDocumentEnvironment | kScriptRunInScriptFolder | kScriptRunDebug, false},
    };
    for (const ScriptCommand& entry : table)
        if (entry.command == command)
            return &entry;
    return nullptr;
}

// Unlike HasText, this does not accept a null view; callers must check first.
bool HasModule(CTextView* view) { return view->GetTextStorage() && view->GetTextStorage()->GetLanguageModule(); }

bool HasText(CTextView* view) { return view && view->GetTextStorage() && view->GetTextStorage()->GetTextLength() > 0; }

bool IsRunnable(CTextView* view) { return ViewHasModuleCommand(view, kRunCommandName) || IsShebangDocument(view); }

CFDictionaryRef CopySettingsForDocument(CTextView* view) {
    OSErr err = noErr;
    CTextDocument* document = view->GetDocument();
    // A document without a file gives a null URL, and the settings are then made without one. The
    // caller owns the returned dictionary.
    auto url = Adopt(document && document->HasFile() ? document->CopyFileURL(&err) : nullptr);
    return MakeScriptOutputSettings(url);
}

OSStatus RunShebangDocument(UInt32 flags, CTextView* view, CFDictionaryRef settings) {
    OSStatus err = noErr;
    StScriptTask task(view->GetDocument(), &err);
    if (err != noErr)
        return err;
    auto name = Adopt(task->CopyScriptName());
    {
        // The inner scope ends the progress display before any output is shown.
        StProgressController progress(CFSTR("Running script:"), -1);
        progress.SetSubtitleIfNotNull(name);
        progress.SetCancelButtonToStop();
        err = task->Run(flags, &progress);
    }
    // Output is shown only after a plain run that succeeded; terminal and debug runs return just
    // their status.
    if (err == noErr && !(flags & (kScriptRunInTerminal | kScriptRunDebug)))
        return task->ShowOutput(settings);
    return err;
}

}  // namespace

bool IsFrontDocumentScriptCommand(UInt32 command) { return FindScriptCommand(command) != nullptr; }

bool IsShebangDocument(CTextView* view) {
    CTextStorage* storage = view ? view->GetTextStorage() : nullptr;
    // A shebang needs at least the two characters "#!", so shorter texts are turned away before
    // any line is looked up.
    if (!storage || storage->GetTextLength() < 2)
        return false;
    // Only the first line is copied, however long the text. For "#!/bin/sh", a line break and
    // "echo", 14 characters in all, the end lies on line index 1, so lines is 2 and end is 10, the
    // start of the second line. A single line is taken whole.
    const SInt32 lines = view->GetHardLineIndex(storage->GetTextLength()) + 1;
    const SInt32 end = lines > 1 ? view->GetHardLineOffset(1) : storage->GetTextLength();
    OSStatus err = noErr;
    auto firstLine = Adopt(storage->CopyTextRange(0, end, &err));
    return firstLine && ParseShebangLine(firstLine, nullptr, nullptr) == noErr;
}

OSStatus UpdateScriptCommandStatus(UInt32 command, CTextView* front, bool* enabled) {
    const ScriptCommand* entry = FindScriptCommand(command);
    // An unknown command leaves enabled untouched, so that another handler can answer for it.
    if (!entry)
        return eventNotHandledErr;
    *enabled = HasText(front) &&
               (entry->enabledByRunnable ? IsRunnable(front) : ViewHasModuleCommand(front, entry->moduleCommand));
    return noErr;
}

OSStatus HandleScriptCommand(CTextView* front, UInt32 command) {
    const ScriptCommand* entry = FindScriptCommand(command);
    if (!entry)
        return noErr;
    if (!front)
        return kNoFrontTextViewErr;
    // The run commands leave here, where a shebang line can stand in for a module. Only syntax
    // checking and documentation go on, and those need a module.
    if (entry->runFlags != 0)
        return RunFrontDocumentWithOptions(front, entry->runFlags);
    if (!HasModule(front)) {
        PlayAlertSound();
        return userCanceledErr;
    }
    if (!ViewHasModuleCommand(front, entry->moduleCommand))
        return kCommandNotOfferedErr;
    return RunModuleCommandNamed(front, entry->moduleCommand, 0);
}

OSStatus RunFrontDocumentWithOptions(CTextView* view, UInt32 flags) {
    auto settings = Adopt(CopySettingsForDocument(view));
    // Without the options flag the run is immediate, and its error goes back to the caller.
    if (!(flags & kScriptRunWithOptions))
        return RunFrontDocument(flags, view, settings);
    // The document is held while the dialog is up; the view belongs to the
    // window the sheet stands on.
    SmartPtr<CTextDocument> document(view->GetDocument());
    CWindow* window = GetCWindowFromWindowRef(view->GetWindow());
    // The block calls RunFrontDocument, not this function, so the options flag still set in flags
    // does not open the dialog again. An error from the run is shown as an alert here because the
    // block has no result to return it through.
    return ScriptTaskDialogController::Run(window, settings, [view, document, flags](CFDictionaryRef chosen) {
        StoreScriptOutputSettings(chosen);
        if (OSStatus err = RunFrontDocument(flags, view, chosen))
            ShowErrorAlert(err);
    });
}

OSStatus RunFrontDocument(UInt32 flags, CTextView* view, CFDictionaryRef outputSettings) {
    // A shebang line wins over the language module, even when the module offers a run command of
    // its own. outputSettings matter only on this path.
    if (IsShebangDocument(view))
        return RunShebangDocument(flags, view, outputSettings);
    if (!HasModule(view))
        return paramErr;
    const CFStringRef name = (flags & kScriptRunDebug) ? kDebugCommandName : kRunCommandName;
    // Only the terminal flag is translated for the module runner; debugging is expressed by the
    // command name instead. A terminal run thus becomes kRunCommandName with
    // kModuleCommandRunInTerminal, a debug run kDebugCommandName with 0.
    const UInt32 runnerFlags = (flags & kScriptRunInTerminal) ? UInt32(kModuleCommandRunInTerminal) : 0u;
    return RunModuleCommandNamed(view, name, runnerFlags);
}
