#pragma once
// FrontDocumentScriptCommands: the commands of the "#!" menu, which run the
// front document as a program: Check Syntax, Run, Run with Options, Run in
// Terminal, Debug, Show Documentation. The menu manager passes every
// command of 22000-22999 here; the others of the range stay with it.
//
// Two kinds of document answer them. A "#!" document (its first line names
// an interpreter file that exists) is run by the editor itself through a
// Unix script task (pipeline/BSDScriptTask.h): an argument vector of the
// interpreter, the line's words and the script's file, never a shell; its
// output goes to the script output writer (pipeline/ScriptOutput.h). Any
// other document is handed to its language module's commands ("CheckSyntax",
// "Run", "Debug", "ShowDocumentation"; ModuleCommandRunner.h). Nothing runs
// until the user chooses a command.
//
// Enabling looks at the front text view: without one, or with an empty text,
// every command is disabled. Run, Run with Options and Run in Terminal need
// a runnable document (a "#!" one, or a module that offers "Run"); Check
// Syntax, Debug and Show Documentation need the module's command. Run with
// Options asks for the output settings first (ScriptTaskDialogController),
// keeps them as the preferences on Run and runs; Cancel does nothing.
//
// Statuses: kNoFrontTextViewErr without a front view; kCommandNotOfferedErr
// when the module lacks the command; userCanceledErr (with the alert sound)
// for Check Syntax or Show Documentation without a module; paramErr for Run
// or Debug of a document that is neither a "#!" one nor has a module; else
// the task's or the module command's. Main thread.

#include "CoreFoundation/CFDictionary.h"

class CTextView;

enum : UInt32 {
    kCheckSyntaxCommand = 22005,
    kRunFrontDocumentCommand = 22007,
    kRunFrontDocumentWithOptionsCommand = 22008,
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

// Whether the view's text begins with a "#!" line naming an existing interpreter file.
bool IsShebangDocument(CTextView* view);
// Runs the view's document with the run flags (BSDScriptTask.h); with
// kScriptRunWithOptions the dialog comes first and the answer is noErr at
// once (the dialog's completion shows a failure itself).
OSStatus RunFrontDocumentWithOptions(CTextView* view, UInt32 flags);
OSStatus RunFrontDocument(UInt32 flags, CTextView* view, CFDictionaryRef outputSettings);
