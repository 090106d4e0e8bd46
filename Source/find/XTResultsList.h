#pragma once
// XTResultsList: the builder with which producers collect result entries,
// counting errors, warnings, notes and runs of entries in the same file; and
// the Apple-event result record form in which entries leave the program and
// come back: an AE list of records 'Ersl' kind ('Note', 'Wrng', 'Err '),
// 'Efil' file URL or 'Edoc' document specifier, 'Estr'/'Eend' the 1-based
// range, 'Elin' line, 'Etxt' message, 'Emtc' match.
//
// Life: a list owns (retains) its entries; one thread builds it. The AE
// conversions run on the main thread (documents are resolved there).

#include "AppleEvents/AEStream.h"
#include "find/XQResultEntry.h"

#include <vector>

struct AEDesc;
class CAEList;

enum : OSType {
    kResultsDisplayFlat = 'Flat',
    kResultsDisplayUndecided = 'null',
};

// Display flags of a results window (the bits it takes).
enum : int {
    kResultsNoKindFilters = 0x01,
    kResultsOneLineRows = 0x02,
    kResultsSummaryLine = 0x04,
    kResultsNoOpenButton = 0x08,
    kResultsFlat = 0x10,
    kResultsGrouped = 0x20,
    kResultsFullPaths = 0x40,
};

// Bits of CreateResultEntriesFromAEList's flags.
enum : int {
    kResultEntriesHaveNoMessage = 1,
    kResultEntriesHaveNoMatch = 2,
};

class XTResultsList {
public:
    XTResultsList() = default;
    virtual ~XTResultsList() = default;

    // Never fails visibly: an entry that cannot be made is dropped.
    void AddEntry(long kind, long line, long column, long selStart, long selEnd, CFStringRef message,
                  OSType userDataSignature, CFTypeRef userData, CFURLRef location);
    void AddNote(long line, CFStringRef message, CFURLRef location);
    void AddWarning(long line, CFStringRef message, CFURLRef location);
    void AddError(long line, CFStringRef message, CFURLRef location);
    void AddNoteInRange(long line, long selStart, long selEnd, CFStringRef message, CFURLRef location);
    void AddWarningInRange(long line, long selStart, long selEnd, CFStringRef message, CFURLRef location);
    void AddErrorInRange(long line, long selStart, long selEnd, CFStringRef message, CFURLRef location);

    // 'Flat' for one entry, one file run, or as many runs as entries; else 'null'.
    OSType GetDisplayMode() const;
    // The one file, or the nearest common folder of the entries' file URLs;
    // null when an entry points elsewhere (autoreleased).
    CFURLRef GetCommonLocation() const;
    // The entries in a results window (the one of the identifier, reused, or
    // a new one titled so); nothing without entries; memFullErr when no
    // window can be made. Main thread.
    OSErr ShowResultsWindow(int flags, CFStringRef title, CFStringRef identifier);
    // The same as a search results window ('SRsl') of the search the find
    // settings record describes; filesOnly lists the files without their matches.
    OSErr ShowSearchResultsWindow(int flags, CFStringRef title, CFStringRef identifier, const AEDesc& settings,
                                  bool filesOnly);
    // The flags with the flat mode added when the entries' display mode is flat.
    int DisplayFlags(int flags) const;
    // A fresh AE list of the entries' records into out, only on success.
    OSErr CopyAEResultList(AEDesc* out) const;

    const std::vector<ObjectRef<XQResultEntry*>>& Entries() const { return entries_; }
    long fileCount = 0, errorCount = 0, warningCount = 0, noteCount = 0;

private:
    std::vector<ObjectRef<XQResultEntry*>> entries_;
    ObjectRef<CFURLRef> rememberedLocation_;
};

// Appends one record per entry; *hasErrors set when an entry is an error.
// paramErr for an entry without a locator; nothing is appended then.
OSErr AppendResultEntriesToAEList(const std::vector<ObjectRef<XQResultEntry*>>& entries, CAEList& list,
                                  bool* hasErrors);
// Writes the list of the entries' records (the records AppendResultEntriesToAEList
// makes) into the stream, where a descriptor may come next: each record is
// made in place, nothing is copied. The same statuses; on failure the
// stream is left part-way and is only to be closed.
OSErr WriteResultEntriesToAEStream(const std::vector<ObjectRef<XQResultEntry*>>& entries, AEStreamRef stream,
                                   bool* hasErrors);
// The entries of an AE list of result records, or an empty vector with *errOut
// set at the first record that cannot be read (fnfErr for an unusable
// location, errAEDescNotFound for a missing 'Etxt' or location).
std::vector<ObjectRef<XQResultEntry*>> CreateResultEntriesFromAEList(const AEDesc& list, int* flagsOut,
                                                                     OSErr* errOut);
