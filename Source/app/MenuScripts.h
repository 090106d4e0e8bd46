#pragma once
// Menu scripts: a compiled script in the support folder's "Menu Scripts"
// folder named after a menu item ("File•Save", with ".scpt" or ".scptd" or
// neither) sees the item's command before it runs. Its "menuselect" handler
// gets [menu title, item text] and answers whether the command is cancelled;
// "postmenuselect" follows a command that ran. CMenuManager::ExecuteCommand
// drives this; this file finds the script and runs its handlers.
//
// Scripts run in the system's scripting component. There is none on this
// system: the runner in place answers unimpErr for every script found, so a
// command with a menu script is not run and the user sees that status. A
// test or a later component puts its own runner in place. Main thread.

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFString.h"
#include "foundation/ObjectRef.h"

#include <functional>
#include <string>

// What a handler answered: its status (errOSAScriptError -1753 with the
// script's own error number and message; errAEEventNotHandled -1708 when
// the script has no such handler), and on success its boolean result.
struct MenuScriptReply {
    OSStatus status = noErr;
    bool result = false;
    SInt32 errorNumber = 0;
    ObjectRef<CFStringRef> message;
};

enum : OSStatus { errOSAScriptError = -1753 };

// Runs the handler of the script at the path with the parameters (a list of
// texts); a null handler runs the script as a whole (its run handler).
using MenuScriptRunner =
    std::function<MenuScriptReply(const std::string& script, const char* handler, CFArrayRef parameters)>;
// Null puts the system's runner back.
void SetMenuScriptRunner(MenuScriptRunner runner);
MenuScriptReply RunMenuScriptHandler(const std::string& script, const char* handler, CFArrayRef parameters);

// "title•item" (U+2022 between them), +1.
CFStringRef CreateMenuScriptName(CFStringRef menuTitle, CFStringRef itemText);
// The script of that name in the folder: the name with ".scpt", with
// ".scptd", then bare; the first that exists and is a compiled script
// (FSRefIsAppleScriptFile) is taken, links followed; "" when none.
std::string FindMenuScript(const std::string& folder, CFStringRef scriptName);
// A compiled script: a file whose name ends in ".scpt" or a folder ending in
// ".scptd", or a file that starts with the compiled form's mark "FasdUAS".
bool FSRefIsAppleScriptFile(const std::string& path);
