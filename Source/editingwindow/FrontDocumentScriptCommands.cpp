#include "editingwindow/FrontDocumentScriptCommands.h"

#include "HIToolbox/CarbonEvents.h"
#include "editingwindow/ModuleCommandRunner.h"
#include "foundation/AppIdentity.h"
#include "languages/ModuleCommands.h"
#include "textengine/CTextStorage.h"
#include "textview/CTextView.h"

namespace {

// The flags of a run: the terminal, the debugger.
enum : UInt32 {
    kRunFlagTerminal = 0x02,
    kRunFlagDebug = 0x04,
};

bool HasModule(CTextView* view) { return view->GetTextStorage() && view->GetTextStorage()->GetLanguageModule(); }

// The module command a menu command asks for, and the run's flags.
CFStringRef ModuleCommandOf(UInt32 command, UInt32* flags) {
    *flags = 0;
    switch (command) {
    case kCheckSyntaxCommand: return kCheckSyntaxCommandName;
    case kShowDocumentationCommand: return kShowDocumentationCommandName;
    case kRunFrontDocumentCommand: return kRunCommandName;
    case kRunInTerminalCommand: *flags = kRunFlagTerminal; return kRunCommandName;
    case kDebugFrontDocumentCommand: *flags = kRunFlagDebug; return kDebugCommandName;
    default: return nullptr;
    }
}

OSStatus RunModuleCommand(CTextView* view, CFStringRef name, UInt32 flags) {
    const UInt32 runnerFlags = (flags & kRunFlagTerminal) ? UInt32(kModuleCommandRunInTerminal) : 0u;
    return RunModuleCommandNamed(view, name, runnerFlags);
}

}  // namespace

bool IsFrontDocumentScriptCommand(UInt32 command) {
    UInt32 flags = 0;
    return ModuleCommandOf(command, &flags) != nullptr;
}

OSStatus UpdateScriptCommandStatus(UInt32 command, CTextView* front, bool* enabled) {
    UInt32 flags = 0;
    CFStringRef name = ModuleCommandOf(command, &flags);
    if (!name)
        return eventNotHandledErr;
    *enabled = front && front->GetTextStorage() && front->GetTextStorage()->GetTextLength() > 0 &&
               ViewHasModuleCommand(front, name);
    return noErr;
}

OSStatus HandleScriptCommand(CTextView* front, UInt32 command) {
    UInt32 flags = 0;
    CFStringRef name = ModuleCommandOf(command, &flags);
    if (!name)
        return noErr;
    if (!front)
        return kNoFrontTextViewErr;
    const bool runs = command == kRunFrontDocumentCommand || command == kRunInTerminalCommand ||
                      command == kDebugFrontDocumentCommand;
    if (!HasModule(front)) {
        if (runs)
            return paramErr;
        PlayAlertSound();
        return userCanceledErr;
    }
    if (!runs && !ViewHasModuleCommand(front, name))
        return kCommandNotOfferedErr;
    return RunModuleCommand(front, name, flags);
}
