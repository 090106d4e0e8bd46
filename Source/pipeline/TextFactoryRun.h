#pragma once
// Running a text factory: over files and folders through the batch chain
// (scanner, file filter, reader, one stage per action, saver, terminal
// stage) under its status window, or over one text at once.
//
// Each action's options reach its stage as the run's parameters under the
// action's unique ID (made for an action that has none).
//
// Files: the saver writes a file only when the factory changed it, only
// when the text was read whole and without loss, and replaces it whole
// (atomically); a file it could not read or change is a result entry.

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFDictionary.h"
#include "Multiprocessing/Multiprocessing.h"
#include "foundation/SmartPtr.h"
#include "pipeline/CTextFactory.h"

#include <string>
#include <vector>

class CTextFactoryStatusWindow;
class TAEServerEvent;

// The actions with a unique ID each (+1), their options put into the
// parameters under it.
CFArrayRef CreateActionsWithStageParameters(CFArrayRef actions, CFMutableDictionaryRef parameters);

// The run's engine entries (+1) for the scan sources in the parameters, or
// null with *err (BuildEngineChain's statuses). The parameters get the
// actions' options; terminationQueue is the terminal stage's.
CFArrayRef CreateTextFactoryChain(CFArrayRef actions, CFMutableDictionaryRef parameters, MPQueueID terminationQueue,
                                  OSErr* err);
// The run's parameters (+1) over the items (files and folders, by path):
// "ScanSources", a results array, the factory's folder-scan options.
CFMutableDictionaryRef CreateTextFactoryParameters(const CTextFactory& factory,
                                                   const std::vector<std::string>& items, OSStatus* err);

// Opens the status window over a new run of the factory over the items, or
// raises (a malformed factory: its status; an item that does not exist:
// fnfErr). The window answers the event, when there is one. Main thread.
SmartPtr<CTextFactoryStatusWindow> RunTextFactoryOverItems(const CTextFactory& factory,
                                                           const std::vector<std::string>& items,
                                                           TAEServerEvent* event);

// The text (+1) after every action, applied here one after the other; the
// text itself (+1) when no action changed it. Null with *err: the engine
// builder's status, or the status of the first action that failed (the
// results array, when given, gets the messages of the stages).
CFStringRef CreateTextByApplyingTextFactory(CFArrayRef actions, CFStringRef text, CFMutableArrayRef results,
                                            OSStatus* err);
