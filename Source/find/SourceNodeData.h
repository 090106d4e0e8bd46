#pragma once
// The places a multi-file search looks in (files, folders, open documents,
// results windows, disk browsers, saved sets of places) in their three forms:
//   - SourceNodeData, the record in memory (kept in a SourceNodeDataArray);
//   - the source dictionary {"SourceNodeType": kind name, "SourceNodeData":
//     absolute URL string}; an array of them (a source list) is what the
//     preferences, the saved sets and the find settings store;
//   - the Apple-event descriptors (file URLs, object specifiers) that a
//     multi-file search request carries in 'FnIn'.
// Also the one-line-per-kind summary of a set of records.
//
// Ownership: a record owns its name, detail, location and sources; a
// SourceNodeDataArray releases them when it is cleared or destroyed. Main
// thread (window and document URLs are resolved against the open windows).

#include "AppleEvents/AEDataModel.h"
#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"
#include "CoreServices/Files.h"
#include "foundation/VArray.h"

enum SourceNodeType : UInt32 {
    kSourceNodeNone = 0,
    kSourceNodeUserItem = 1,
    kSourceNodeSavedSearchSet = 2,
    kSourceNodeFile = 3,
    kSourceNodeFolder = 4,
    kSourceNodeOpenDocument = 5,
    kSourceNodeSearchResultsBrowser = 6,
    kSourceNodeProject = 7,
    kSourceNodeDiskBrowser = 8,
    kSourceNodeSpotlightSearch = 9,
    kSourceNodeXcodeProject = 10,
    kSourceNodeFrontmostProject = 11,
    kSourceNodeOpenWindows = 12,
};
// A kind with this bit stands for a whole group of that kind.
constexpr UInt32 kSourceNodeGroupFlag = 0x8000;

extern const CFStringRef kSourceNodeTypeKey;  // "SourceNodeType"
extern const CFStringRef kSourceNodeDataKey;  // "SourceNodeData"

// The stored name of a kind (the group bit masked off; "" for an unknown kind).
CFStringRef SourceNodeTypeName(UInt32 kind);
// The kind of a stored name (exact comparison), 0 when no name matches.
UInt32 SourceNodeTypeFromName(CFStringRef name);

struct SourceNodeData {
    UInt32 kind;
    CFStringRef name;     // owned: what the user sees
    CFStringRef detail;   // owned: the fuller text (path with "~", location)
    CFURLRef location;    // owned: file URL, or window or document URL
    Boolean fsRefValid;
    FSRef fsRef;
    CFArrayRef sources;   // owned: a saved set's source list
};

// Releases the record's references and zeroes it.
void ClearSourceNodeData(SourceNodeData* record);
// A copy with its references retained.
SourceNodeData CopySourceNodeData(const SourceNodeData& record);

class SourceNodeDataArray : public VArray<SourceNodeData> {
public:
    SourceNodeDataArray() = default;
    ~SourceNodeDataArray() override;
    // Releases every element's references, then removes the elements.
    void Clear();
    // Appends the record; the array takes over its references.
    OSErr Adopt(const SourceNodeData& record);
};

// A new source list (+1, possibly empty). A saved set contributes its own
// sources; a folder source is noted as a recent folder.
CFArrayRef CreateSourceDictionaryArray(const SourceNodeDataArray& records);
// True when the dictionary names a source usable now; the record is cleared
// first and owns its references afterwards.
bool SourceNodeDataFromDictionary(CFDictionaryRef dictionary, SourceNodeData* out);
// Appends a record for every element that decodes; 0 or the code of an exception.
OSStatus SourceNodeDataArrayFromDictionaries(CFArrayRef sources, SourceNodeDataArray& out);
// Appends one descriptor per usable source to the list; 0 or the code of an
// exception (never throws).
OSStatus AppendSourceDescriptors(CFArrayRef sources, AEDescList* list);

// One line per kind (fixed kind order), +1; null for an empty array.
CFMutableStringRef CreateSourcesSummary(const SourceNodeDataArray& records);
// One summary line: nothing for count 0, "<count> <text>\r" for two or
// more, "<label><detail>\r" for one.
void AppendSourceKindSummary(CFMutableStringRef text, int count, const SourceNodeData* lastRecord,
                             CFStringRef kindKey);
