#pragma once
// The text-factory action registry and the engine builder. A text factory is
// a list of components, each a dictionary naming one action and carrying its
// options:
//   "ComponentName"       string, required: the action, looked up here
//   "ComponentArguments"  dictionary: the action's options (its stage's
//                         EngineArguments); one that holds nothing but a
//                         "Comment" string counts as none
//   "ComponentUniqueID"   string: the stage's EngineUniqueID (a new UUID
//                         string when absent)
// BuildEngineChain turns the list into engine entries for StartEngineChain,
// one stage per component, between the caller's leading entries (the stage
// that makes the records) and trailing ones (the saver, the terminal stage).
//
// The registry is filled on the main thread at start-up
// (RegisterTextFactoryActions) and only read afterwards; rows keep their
// registration order, a lookup takes the first row of that exact name.

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFDictionary.h"
#include "pipeline/MPTransformTask.h"

enum : OSStatus {
    kMalformedComponentErr = 13701,     // not a dictionary, no name, arguments not a dictionary
    kUnknownActionErr = 13702,          // an action name that is not registered
    kActionNeedsArgumentsErr = 13705,   // an action that needs options was given none
};

extern const CFStringRef kComponentNameKey;       // "ComponentName"
extern const CFStringRef kComponentArgumentsKey;  // "ComponentArguments"
extern const CFStringRef kComponentUniqueIDKey;   // "ComponentUniqueID"
extern const CFStringRef kComponentCommentKey;    // "Comment"

// Starts the memory accounting and makes the registry when there is none; noErr.
OSErr EnsureEngineTable();
// Appends a row (the name retained); nothing when the registry cannot be made.
void RegisterEngine(CFStringRef name, bool runsWithoutArguments, StageFactory factory);
// The factory of the first row of that name, or null; *runsWithoutArguments when asked.
StageFactory FindEngine(CFStringRef name, bool* runsWithoutArguments = nullptr);
// The registered names in registration order (+1).
CFArrayRef CopyRegisteredEngineNames();
// A new array (+1) of the leading entries, one entry per component, then the
// trailing entries; null with *err: paramErr for no component list, -4960
// for a null component or an entry that cannot be made, and the three above.
CFMutableArrayRef BuildEngineChain(CFArrayRef components, CFArrayRef leading, CFArrayRef trailing, OSErr* err);
// Ends the memory accounting and empties the registry.
void DisposeEngineTable();

// Registers the eighteen actions with their stages, unless they are registered.
void RegisterTextFactoryActions();
