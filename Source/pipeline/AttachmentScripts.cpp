#include "pipeline/AttachmentScripts.h"

#include "foundation/PreferenceQueries.h"
#include "scripting/MAEApplication.h"
#include "scripting/MAEDocument.h"
#include "scripting/MAEWindow.h"

namespace {


// The prefix of the object's scripts: "Application", "Document" or "Window";
// null for any other object.
CFStringRef ScriptPrefixFor(MAEOpenableObject* object) {
    if (dynamic_cast<MAEApplication*>(object))
        return CFSTR("Application");
    if (dynamic_cast<MAEDocument*>(object))
        return CFSTR("Document");
    if (dynamic_cast<MAEWindow*>(object))
        return CFSTR("Window");
    return nullptr;
}

}  // namespace

bool RunAttachmentScript(MAEOpenableObject* object, CFStringRef handler, AEValue*, OSStatus* errorOut,
                         bool* handledOut) {
    if (errorOut)
        *errorOut = noErr;
    if (handledOut)
        *handledOut = false;
    if (GetDiagnosticPreference(CFSTR("DisableAttachmentScripts")))
        return true;
    if (!handler || CFStringGetLength(handler) == 0 || !ScriptPrefixFor(object)) {
        if (errorOut)
            *errorOut = paramErr;
        return false;
    }
    // Without the scripting component there is no script to find or run.
    return true;
}
