#pragma once
// The diagnostic switches that the foundation reads before anything else runs
// ("LogExceptions", "IncludeBacktraceWhenLoggingExceptions", "BreakOnException",
// "BacktraceNILObjectRef"). Every such read goes through these two functions,
// so that the preference store answers them once it exists (the stored value,
// or the environment variable of the same name); until then there is no store
// and every switch is off.

#include "CoreFoundation/CFString.h"

// Whether the preference store has been created.
bool PreferenceStoreExists();

// The boolean preference (with its environment override) once the store
// exists; false before.
bool GetDiagnosticPreference(CFStringRef key);

// Settings of the file services ("WriteExtendedAttributes") go through this
// one: the string preference (+1) once the store exists; null before, and
// when the value is missing or not a string.
CFStringRef CopyStringPreference(CFStringRef key);
