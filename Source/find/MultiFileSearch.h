#pragma once
// The multi-file search request: a 'Q*lt'/'Find', 'Repl' or 'Extr' event
// whose 'FnIn' names files, folders, text paths, open documents, windows,
// results windows or a list of them. DoMultiFileSearchEvent resolves 'FnIn'
// into source records, builds the pipeline's parameter dictionaries from the
// event's parameters and options ('----', 'Repl', 'savo', 'Opts' with the
// search options, 'Npat' and 'Filt'; 'Recu', 'Invi', '(..)', 'TxtO',
// 'Excl', 'Cmp?') and hands them to the pipeline the application installs
// (SetMultiFileSearchPipeline), which scans, filters, reads, searches (or
// replaces and saves) and answers the event when it ends.
//
// Source record keys: "SourceDataType" ("FSRef", "DocumentObjectRef",
// "WindowObjectRef", "AETextObjectRef"), "SourceDataName", "SourceDataRef"
// (the file reference's bytes, or an ObjectBridge holding the document,
// window or text), "SourceDataLocation" and "SourceDataProperties" (files only).
//
// Main thread. Errors raise (Exception); nothing stays running then.

#include "AppleEvents/AEDataModel.h"
#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFString.h"
#include "CoreServices/Files.h"
#include "files/CFileFilter.h"
#include "foundation/ObjectRef.h"
#include "foundation/SmartPtr.h"
#include "foundation/VBuffer.h"

#include <memory>

class AEValue;
class CDocument;
class CWindow;
class TAEServerEvent;
class SourceNodeDataArray;

// The pipeline parameter keys this request writes.
extern const CFStringRef kMFSScanSourcesKey;            // "ScanSources"
extern const CFStringRef kMFSResultsKey;                // "ResultsVArray"
extern const CFStringRef kMFSFilterInstanceKey;         // "FilterInstancePtr": CFNumber (SInt64) address
extern const CFStringRef kMFSSearchStringKey;           // "SearchString"
extern const CFStringRef kMFSReplaceStringKey;          // "ReplaceString"
extern const CFStringRef kMFSSaveModeKey;               // "SaveMode": four-character string
extern const CFStringRef kMFSUseGrepKey;                // "UseGrep"
extern const CFStringRef kMFSCaseSensitiveKey;          // "CaseSensitive"
extern const CFStringRef kMFSMatchWordsKey;             // "MatchWords"
extern const CFStringRef kMFSAccumulatedTextKey;        // "AccumulatedText": NSValue with the VBuffer*
extern const CFStringRef kMFSRecordReplaceResultsKey;   // "RecordReplaceResults"
extern const CFStringRef kMFSSearchRecursiveKey;        // "SearchRecursive"
extern const CFStringRef kMFSSearchInvisiblesKey;       // "SearchInvisibles"
extern const CFStringRef kMFSSkipShieldedKey;           // "SkipShielded"
extern const CFStringRef kMFSTextFilesOnlyKey;          // "TextFilesOnly"
extern const CFStringRef kMFSExcludeMatchesKey;         // "ExcludeMatches"
extern const CFStringRef kMFSSearchCompressedFilesKey;  // "SearchCompressedFiles"
extern const CFStringRef kMFSCVSDirsAreInvisibleKey;    // "CVSDirsAreInvisible"

// Everything one request has built, handed to the pipeline, which owns it
// from then on (until its status window has finished).
struct MultiFileSearchRequest {
    SmartPtr<TAEServerEvent> event;  // the event to answer
    AEEventID kind = 0;              // 'Find', 'Repl' or 'Extr'
    ObjectRef<CFMutableDictionaryRef> sharedParameters;
    ObjectRef<CFMutableDictionaryRef> engineArguments;  // also in sharedParameters[engineID]
    ObjectRef<CFStringRef> engineID;
    std::unique_ptr<CFileFilter> filter;    // null without a filter
    std::unique_ptr<VBuffer> extractBuffer;  // 'Extr' only
};

// Builds and starts the stage chain of a request under its status window;
// errors raise. The application installs it at start-up.
using MultiFileSearchPipeline = void (*)(MultiFileSearchRequest&& request);
void SetMultiFileSearchPipeline(MultiFileSearchPipeline pipeline);

// False when 'FnIn' (searchIn) gives no source (the event then goes to the
// single-document find); otherwise the request has gone to the pipeline,
// errAEEventNotHandled without one.
bool DoMultiFileSearchEvent(TAEServerEvent& event, const AEDesc& searchIn);

// --- Sources. Arrays are new (+1) CFMutableArrays of source records, null
// for "nothing here".

CFMutableArrayRef ResolveSearchSources(bool searchInvisibles, const AEDesc& descriptor, bool skipShielded,
                                       bool documentsCount, int depth);
CFMutableArrayRef SourcesForObject(bool searchInvisibles, AEValue* object, bool skipShielded, bool documentsCount,
                                   int depth);
// Null for items never searched (projects, saved searches, smart folders).
CFMutableArrayRef SourceForFSRef(const FSRef* ref);
CFMutableArrayRef SourcesForDocument(CDocument* document);
CFMutableArrayRef SourcesForWindow(CWindow* window);
CFMutableArrayRef SourcesForResultsWindow(CWindow* window);
CFDictionaryRef SourceForDocument(CDocument* document);
CFDictionaryRef SourceForWindow(CWindow* window);
CFDictionaryRef SourceForFile(CFStringRef name, const FSRef* ref, CFURLRef url);
// The options record's 'Invi' and '(..)', documents counting, depth 0.
CFMutableArrayRef ResolveSearchSourcesWithRecordFlags(const AERecord& options, const AEDesc& descriptor);
// Sources of saved source items: files and folders by URL, open documents
// and windows by their URL, results windows; groups and other kinds
// skipped. Null with *err at the first failure (fnfErr for a missing file).
CFMutableArrayRef SourcesFromItemList(const SourceNodeDataArray& items, OSErr* err);

// With 'Npat' in the record: a filter ('FltM' 'orF ', one 'FltT' term per
// pattern: 'Fiel' 'Fnam', 'Oper' '+Wld', 'Opnd' the pattern) into filter.
bool FilterRecordFromNamePatterns(const AERecord& record, AERecord* filter);
