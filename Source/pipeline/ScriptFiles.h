#pragma once
// Script files and Unix filters: whether a file can run as a Unix script,
// the argument panel a script may bring along, and how the panel's values
// become the script's command-line arguments and environment.
//
// A script "Tidy.sh" in a folder F has its panel in F/../Resources: the
// interface file "Tidy.ui" and the argument descriptions
// "Tidy-arguments.plist" (name -> {"ArgumentType": ...}).
//
// Main thread (the panel); the tests and the argument conversion any thread.

#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFURL.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class BSDScriptTask;
class CWindow;

enum : OSStatus {
    kNotProgramOrTextErr = 13309,  // the file is neither a program nor text
    kTextNotScriptErr = 13310,     // text, but no "#!" line and not Perl, Python or Ruby
};

// Runnable: an executable program (ELF here), or text that begins with "#!"
// or whose name the language map gives Perl, Python or Ruby. *err (when
// given): noErr, kTextNotScriptErr, kNotProgramOrTextErr or fnfErr.
bool IsRunnableScriptPath(const std::string& path, OSStatus* err);
bool IsRunnableScriptURL(CFURLRef url, OSStatus* err);

// What the panel's values add to a run.
struct UserScriptArguments {
    std::vector<std::string> arguments;                           // after the script's path
    std::vector<std::pair<std::string, std::string>> environment;  // variables set for it
};
// Each value by the type its description names ("StandardFlag", "VerboseFlag",
// "ExplicitFlag", "VerboseExplicitFlag", "StandardArgument" (also when the
// type is missing or unknown, which is logged), "VerboseArgument",
// "StandardAssignment", "VerboseAssignment", "EnvironmentVariable"); a file
// URL value gives its path. Values in the dictionary's own order.
void AddUserArguments(CFDictionaryRef descriptions, CFDictionaryRef values, UserScriptArguments* out);
// The same onto a task; the first status of its calls.
OSStatus AddUserArguments(CFDictionaryRef descriptions, CFDictionaryRef values, BSDScriptTask* task);

// The script's panel file, or empty when it has none.
std::string UserScriptPanelPath(const std::string& scriptPath);

// With a panel: shows it (a sheet on the window, or application-modal
// without one) with the values remembered for the script, then calls the
// completion with (script, values, descriptions), or with three nulls when
// the user cancelled. Without a panel the completion is called at once with
// (script, null, null). fnfErr for a URL that is no file;
// kUserScriptPanelNotCompiledErr for a panel that cannot be loaded.
using UserArgumentsCompletion = std::function<void(CFURLRef script, CFDictionaryRef values,
                                                   CFDictionaryRef descriptions)>;
OSStatus RunWithUserArguments(CWindow* window, CFURLRef script, UserArgumentsCompletion completion);
