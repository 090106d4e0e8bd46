#include "pipeline/OSAScriptFiles.h"

#include "CoreServices/Components.h"

namespace {

int gUseCount = 0;
void* gInstance = nullptr;  // the shared instance; none can be opened here

}  // namespace

OSStatus OpenScriptingComponent() {
    // The default 'osa '/'scpt' component is looked for; there is none, and
    // a missing one leaves the instance null without failing the open.
    ++gUseCount;
    return noErr;
}

void CloseScriptingComponent() {
    if (gUseCount == 0)
        return;
    if (--gUseCount == 0)
        gInstance = nullptr;
}

int ScriptingComponentUseCount() { return gUseCount; }
bool HasScriptingComponentInstance() { return gInstance != nullptr; }

OSStatus OSARunScriptFileHandler(const FSRef*, CFStringRef handler, const AEDesc*, AEDesc*) {
    if (!handler || CFStringGetLength(handler) == 0)
        return paramErr;
    return badComponentInstance;
}

OSStatus OSASendEventToScriptFile(const FSRef*, const AppleEvent*, AppleEvent*) { return badComponentInstance; }

OSStatus OSAExecuteEventInScriptFile(const FSRef*, const AppleEvent*, AppleEvent*) { return badComponentInstance; }

OSStatus OSARunScriptFile(const FSRef*, CFStringRef* message, SInt32* errorNumber) {
    if (message)
        *message = nullptr;
    if (errorNumber)
        *errorNumber = 0;
    return badComponentInstance;
}
