#pragma once
// The entry point of the built-in language module: every built-in language
// is registered with it, and the host sends it the same messages as a
// plug-in. It dispatches by message and language to the run calculators of
// BuiltInScannerTable and to the function scanners, forwards JavaScript,
// Java, Ruby and CSS to the modules registered for them, and answers the
// small per-language questions itself.
//
// Answers: noErr; paramErr for a message it does not answer or a question a
// language has no answer to; the failure of a function scan; a forwarded
// request without a module answers kXQLMNoModuleForLanguageErr. Nothing
// thrown inside reaches the host. Main thread only, one request at a time.

#include "languages/XQLMInterface.h"

OSErr StdLanguageModuleEntry(XQLMParamBlock* block, const XQLMCallbackBlock* callbacks, void* reserved);

// A cleared block of this layout for a message in a language over a text
// whose gap lies at gapStart (gapLength units): for callers that send to the
// entry themselves (tests, benchmarks, fuzzing).
XQLMParamBlock NewBuiltInParamBlock(UInt16 message, OSType language, const UniChar* text, UInt32 length,
                                    UInt32 gapStart, UInt32 gapLength);

// Registers the entry with the language map as the built-in languages' entry
// (before the map loads its modules). Calling it again changes nothing.
void InstallBuiltInLanguageModule();
