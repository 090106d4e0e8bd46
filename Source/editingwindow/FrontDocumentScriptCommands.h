#pragma once
// FrontDocumentScriptCommands: the commands of the menu bar that run the
// front document as a program (Check Syntax, Run, Run in Terminal, Debug,
// Show Documentation) through the commands its language module offers
// ("CheckSyntax", "Run", "Debug", "ShowDocumentation"). The menu manager
// passes every command of 22000-22999 here; the others of the range stay
// with it.
//
// Everything looks at the front text view: without one, or with an empty
// text, the commands are disabled. Running goes through
// RunModuleCommandNamed, so a tool always runs from an argument vector.
//
// Statuses: kNoFrontTextViewErr without a front view; kCommandNotOfferedErr
// when the module lacks the command; userCanceledErr (with the alert sound)
// for Check Syntax or Show Documentation without a module; paramErr for Run
// or Debug without a module; else the module command's. Main thread.

#include "CoreFoundation/CFBase.h"

class CTextView;

enum : UInt32 {
    kCheckSyntaxCommand = 22005,
    kRunFrontDocumentCommand = 22007,
    kShowDocumentationCommand = 22012,
    kRunInTerminalCommand = 22015,
    kDebugFrontDocumentCommand = 22016,
};

enum : OSStatus {
    kNoFrontTextViewErr = 11104,
    kCommandNotOfferedErr = 13301,
};

// Whether the command is one of those above.
bool IsFrontDocumentScriptCommand(UInt32 command);
// *enabled for one of the commands above and noErr; eventNotHandledErr for
// any other command.
OSStatus UpdateScriptCommandStatus(UInt32 command, CTextView* front, bool* enabled);
// Carries the command out on the front view; noErr for a command not above.
OSStatus HandleScriptCommand(CTextView* front, UInt32 command);
