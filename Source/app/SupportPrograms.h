#pragma once
// Programs the user keeps in the support folder (scripts of the Scripts
// menu, start-up and shut-down items): run by their path as the only word
// of the argument vector, never through a shell, in their own folder. A
// file that is not executable is not run (permErr-like: errAEEventFailed);
// a compiled script of the system's scripting component cannot run here
// (unimpErr).

#include "CoreFoundation/CFBase.h"

#include <chrono>
#include <string>

// Starts the program and lets it go; its start's failure.
OSStatus LaunchSupportProgram(const std::string& path);
// Runs the program to its end, at most the time given; 0 when it exited
// with status 0, errAEEventFailed otherwise (a line in the log says how it ended).
OSStatus RunSupportProgram(const std::string& path, std::chrono::milliseconds limit);
