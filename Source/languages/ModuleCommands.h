#pragma once
// ModuleCommands: the command-line tools a language module brings with it
// (XQLMBuiltInCommands: "CheckSyntax", "Run", "Debug", "ShowDocumentation")
// and its preview generator (XQLMPreviewHTMLGenerator), read from the
// module's property list and resolved to files.
//
// A command is only ever turned into an argument vector: the runner (when
// the command names one), the tool, the command's own arguments and the
// document's path, each one element, never joined into a line for a shell.
// Nothing here runs a command; ModuleCommandRunner (editing window) runs a
// command when the user chooses it. The preview generator is the one tool
// run without a choice, and only as a script inside the module's own
// bundle: a codeless module (a bare property list) has no bundle, so its
// property list cannot make anything run by itself.
//
// Failures are the statuses of XQLMInterface.h: kXQLMNoSuchCommandErr,
// kXQLMUnsupportedCommandTypeErr, kXQLMEmptyScriptPathErr,
// kXQLMIncompleteModuleErr, and fnfErr for a file or tool not found.

#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFString.h"
#include "foundation/ObjectRef.h"

#include <string>
#include <vector>

class CPlugInLanguageModule;

// What the menu commands ask for.
extern const CFStringRef kCheckSyntaxCommandName;       // "CheckSyntax"
extern const CFStringRef kRunCommandName;               // "Run"
extern const CFStringRef kDebugCommandName;             // "Debug"
extern const CFStringRef kShowDocumentationCommandName;  // "ShowDocumentation"

// Where a command's errors are parsed from.
enum class ModuleCommandErrorStream { kNone, kStandardOutput, kStandardError };

// One command of a module, with its tool found.
struct ModuleCommand {
    std::string name;                 // XQLMCommandName
    std::vector<std::string> argv;    // runner, tool, arguments (the file is added by the runner)
    std::string toolName;             // the path entry as written, or the script's file name
    bool useStandardIO = false;
    bool wholeDocument = false;
    bool runInTerminal = false;
    ObjectRef<CFStringRef> noResultsMessage;  // null: none
    ObjectRef<CFStringRef> errorPattern;      // null: the checkers' default
    ModuleCommandErrorStream errorStream = ModuleCommandErrorStream::kNone;
    unsigned resultOptions = 0;               // kCheckerDefaultsToErrors / ...Warnings

    bool IsShowDocumentation() const;
};

// The module's commands and preview generator. The module (not owned)
// outlives this object.
class ModuleCommands {
public:
    explicit ModuleCommands(const CPlugInLanguageModule* module) : fModule(module) {}

    // The name is not empty and the module's table holds it.
    bool HasCommand(CFStringRef name) const;
    // The command's dictionary (not retained), or null.
    CFDictionaryRef FindCommand(CFStringRef name) const;
    // The first alternative whose tool can be found, else the command itself.
    CFDictionaryRef ChooseAlternative(CFDictionaryRef command) const;

    // A tool by name or path: a name is looked for on PATH, a path must name
    // an executable file; then the bundle's shared-support folder, then its
    // resources (never outside the bundle). Empty when none.
    std::string CopyResolvedPath(CFStringRef pathOrName) const;
    // The tool's path and its name for error patterns; a status on failure.
    OSErr CopyCommandPath(CFDictionaryRef command, std::string* path, std::string* toolName) const;
    // The whole command as it will run (without the document's path).
    OSErr MakeCommand(CFDictionaryRef command, ModuleCommand* out) const;

    // The preview of a text: a copy (*direct true) for "DirectPreview", or
    // the standard output of the bundle's script fed the text. Null with the
    // status in *err otherwise (+1 on success).
    CFStringRef CopyPreviewHTML(CFStringRef text, bool* direct, OSErr* err) const;

private:
    // A resource of the module's bundle, only when it lies inside the
    // bundle's resources folder. Empty without a bundle.
    std::string BundleResourcePath(CFStringRef name) const;

    const CPlugInLanguageModule* fModule;
};

// The text a command shows for itself: each element of argv quoted for the
// POSIX shell, so that a person can read (or paste) exactly what ran.
std::string QuotedCommandLine(const std::vector<std::string>& argv);
