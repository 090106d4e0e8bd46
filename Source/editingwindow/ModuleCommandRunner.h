#pragma once
// ModuleCommandRunner: runs a language module's command (Check Syntax, Run,
// Debug, Show Documentation) on the document of a text view, when the user
// chooses it. The tool runs from an argument vector (runner, tool, the
// command's arguments, the document's path), never through a shell, in the
// document's folder, bounded in time and output. Its errors go to a results
// window, its output to the output window (ModuleOutputWindow.h), with a
// last line saying so when the tool exited with another status than 0 or
// was ended by a signal; a stdio tool's output replaces the text (or the
// selection) as one undoable change, or when it fails its error output and
// that line are shown and the text stays.
//
// "Run in Terminal" writes a script into the user's private temporary
// folder (a new file, O_EXCL, then 0700) whose one command line quotes every
// element in single quotes, and starts the user's terminal with the argument
// vector {terminal, "-e", script}.
//
// Statuses: kXQLMNoSuchCommandErr, kXQLMCommandWithoutDocumentErr, those of
// ModuleCommands, userCanceledErr when the document is not saved, fnfErr
// when it has no file or the tool is missing, ioErr when the tool could not
// run to its end. Main thread.

#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"

#include <functional>

class CTextView;

enum : UInt32 {
    kModuleCommandRunInTerminal = 2,  // whatever the command's own option says
};

// Where output goes: the text (ending in a line break), the document's file
// URL and its file name. The default is the output window.
using ModuleCommandOutputPresenter =
    std::function<OSStatus(CFStringRef text, CFURLRef documentURL, CFStringRef fileName)>;
// A documentation tool's text for the module's language. The default is the
// output presenter.
using ModuleDocumentationPresenter =
    std::function<OSStatus(CFStringRef text, OSType language, CFStringRef fileName)>;
void SetModuleCommandOutputPresenter(ModuleCommandOutputPresenter presenter);
void SetModuleDocumentationPresenter(ModuleDocumentationPresenter presenter);

// Whether the view's language module has the command (menu enabling).
bool ViewHasModuleCommand(CTextView* view, CFStringRef name);
// Runs the command of the view's language module on the view's document.
OSErr RunModuleCommandNamed(CTextView* view, CFStringRef name, UInt32 flags);
