#pragma once
// Attachment scripts: handlers the user attaches to events of the application,
// its documents and its windows ("documentDidOpen", "documentShouldClose",
// ...). The owners of the events call RunAttachmentScript at fixed points and
// act on its answer.
//
// Attachment scripts are compiled scripts of the system's scripting component.
// There is no such component on this system, so no attachment script can be
// found or run: every event goes ahead as when no script exists.

#include "CoreFoundation/CFString.h"

class AEValue;
class MAEOpenableObject;

// Whether the action may go ahead: true when no script or handler exists and
// when the preference "DisableAttachmentScripts" turns the scripts off. A null
// or empty handler name, or an object that is neither the application, a
// document nor a window, answers false with paramErr in errorOut. errorOut
// receives 0 otherwise; handledOut is true only when a script ran.
bool RunAttachmentScript(MAEOpenableObject* object, CFStringRef handler, AEValue* parameters, OSStatus* errorOut,
                         bool* handledOut);
