/*
 * Only validates its arguments: every path answers an error, and a null input needs no completion.
 */
#include "foundation/AutomatorWorkflowRunner.h"

#include "foundation/NSURL-Extensions.h"

OSStatus RunAutomatorWorkflow(NSURL* workflow, CFTypeRef input, AutomatorWorkflowCompletion completion) {
    if (!workflow || !NSURLExtensions::isValidFileURL(workflow, nullptr) || (input && !completion))
        return paramErr;
    return unimpErr;  // no workflow engine here
}
