#pragma once
// Running an Automator workflow file on some input and getting its output
// back as text. There is no Automator on this platform: the arguments are
// checked as they would be, and a workflow that passes them is answered with
// unimpErr (nothing runs and the completion is never called). Main thread.

#include "CoreFoundation/CFURL.h"
#include "CoreFoundation/CFError.h"

#include <functional>

// The output flattened to one text (or nil) and the error (or nil).
using AutomatorWorkflowCompletion = std::function<void(NSString* output, NSError* error)>;

// paramErr for a nil URL, a URL that is not of an existing file, or an input
// without a completion; otherwise unimpErr.
OSStatus RunAutomatorWorkflow(NSURL* workflow, CFTypeRef input, AutomatorWorkflowCompletion completion);
