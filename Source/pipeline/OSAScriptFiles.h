#pragma once
// Compiled scripts of the system's scripting component: the shared component
// instance with its use count, and the calls that run a script file's
// handler, send it an event or run its run handler.
//
// This system has no scripting component: opening the shared component
// finds none, so its instance stays null (the open still succeeds and counts,
// as it does wherever the component is missing), and every call through it
// answers badComponentInstance, after the argument checks the calls make
// first. Main thread only (the use count has no lock).

#include "AppleEvents/AEDataModel.h"
#include "CoreFoundation/CFString.h"
#include "CoreServices/Files.h"

// Opens the shared component on first use and raises the use count; noErr.
OSStatus OpenScriptingComponent();
// Lowers the use count; nothing when it is 0.
void CloseScriptingComponent();
// The use count, and whether an instance is open (never, here).
int ScriptingComponentUseCount();
bool HasScriptingComponentInstance();

// The handler (its name sent in lower case) with the parameters (a list or
// record as the direct parameter; 'null' for none): paramErr for a null or
// empty name; otherwise the component's answer.
OSStatus OSARunScriptFileHandler(const FSRef* script, CFStringRef handler, const AEDesc* parameters, AEDesc* reply);
OSStatus OSASendEventToScriptFile(const FSRef* script, const AppleEvent* event, AppleEvent* reply);
OSStatus OSAExecuteEventInScriptFile(const FSRef* script, const AppleEvent* event, AppleEvent* reply);
// The run handler: the component's answer, with no message and error number 0 here.
OSStatus OSARunScriptFile(const FSRef* script, CFStringRef* message, SInt32* errorNumber);
