#pragma once
// Forwarding to the modules of JavaScript, Java, Ruby and CSS, which colour
// and scan those languages for the built-in module. Each target is looked up
// in the language map on first use and kept (a missing module stays
// missing). A request that would come back to the built-in module itself
// (no other module registered for the code) is not sent again: it answers
// kXQLMNoModuleForLanguageErr like a missing module.

#include "languages/XQLMInterface.h"

// Sends the block unchanged to the module of the target code ('JScr', 'Java',
// 'Ruby', 'CSS ').
OSErr ForwardToEmbeddedModule(OSType target, XQLMParamBlock* block);
// Messages 3 and 14: forwards, then lets the function list stand as the
// target built it.
OSErr ForwardFunctionScan(OSType target, XQLMParamBlock* block);
