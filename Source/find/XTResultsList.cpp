/*
 * Collects result entries (notes, warnings and errors tied to a URL), tallies them by kind and by
 * file as they arrive, and converts them to and from Apple event lists. The adders funnel into
 * AddEntry, whose file tally GetDisplayMode and GetCommonLocation read later. Writing streams one
 * record per entry, then closes the stream into a descriptor; reading rebuilds entries record by
 * record. Both directions must agree on the four-character keys and on the 1-based offsets. The
 * reading helpers raise, and the outer functions turn what was raised into an OSErr.
 */
#include "find/XTResultsList.h"

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFData.h"
#include "documents/CDocument.h"
#include "documents/WindowAndDocumentURLs.h"
#include "foundation/Exception.h"
#include "foundation/NSURL-Extensions.h"
#include "scripting/AEValue.h"
#include "scripting/CAEObjectSpecifier.h"
#include "scripting/CAERecord.h"

#include <set>
#include <vector>

namespace {

constexpr OSType kKindNote = 'Note', kKindWarning = 'Wrng', kKindError = 'Err ';
// The signature of entries added by the convenience adders.
constexpr OSType kAnySignature = 0x3F3F3F3F;  // four question marks

// Must stay the inverse of KindOfCode, or a list written here reads back with other kinds.
OSType KindCode(long kind) {
    return kind == kResultError ? kKindError : kind == kResultWarning ? kKindWarning : kKindNote;
}

// Every code but the two named becomes a note, including the 'null' default ReadEntry passes, so
// an unrecognised kind doesn't reject the record.
long KindOfCode(OSType code) {
    return code == kKindError ? long(kResultError) : code == kKindWarning ? long(kResultWarning) : long(kResultNote);
}

// The null test comes first so that an entry without a locator counts as not a file. The cast
// relies on CFURL and NSURL being toll-free bridged.
bool IsFileURL(CFURLRef url) { return url && static_cast<const NSURL*>(url)->isFileURL(); }

// The entry's locator read from a record; fnfErr or errAEDescNotFound raise.
ObjectRef<CFURLRef> ReadLocation(const CAERecord& record) {
    // 'Efil' wins when both keys are present: once it exists 'Edoc' is not consulted, even if the
    // URL can't be read.
    if (record.HasKey('Efil')) {
        auto url = Adopt(record.CopyCFURL('Efil', kAEFlagQuiet));
        if (!url)
            RaiseOSErr(CODE_LOCATION, fnfErr);
        return url;
    }
    CAETempDesc specifier;
    if (!record.GetParamDesc('Edoc', specifier, typeWildCard, kAEFlagQuiet))
        RaiseOSErr(CODE_LOCATION, errAEDescNotFound);
    // The specifier may resolve to something other than a document; the cast then gives null and
    // ends in fnfErr, as does a document without a URL.
    SmartPtr<AEValue> object = AEValueFromSpecifier(specifier);
    auto* document = dynamic_cast<CDocument*>(object.Get());
    auto url = Adopt(document ? CopyDocumentURL(document) : nullptr);
    if (!url)
        RaiseOSErr(CODE_LOCATION, fnfErr);
    return url;
}

// Builds one entry or raises. The flags are only ever cleared here, so the caller must set them
// before the first record; one non-empty text anywhere in the list clears its flag for the whole
// list.
ObjectRef<XQResultEntry*> ReadEntry(const CAERecord& record, int* flags) {
    const long kind = KindOfCode(record.GetEnum('Ersl', 'null', kAEFlagQuiet));
    ObjectRef<CFURLRef> locator = ReadLocation(record);
    auto message = Adopt(record.CopyCFString('Etxt', 0));
    auto match = Adopt(record.HasKey('Emtc') ? record.CopyCFString('Emtc', kAEFlagQuiet) : nullptr);
    const long start = record.GetSInt32('Estr', -1, kAEFlagQuiet), end = record.GetSInt32('Eend', -1, kAEFlagQuiet);
    const long line = record.GetSInt32('Elin', -1, kAEFlagQuiet);
    // Without a line number the entry can only be placed by its range, so both ends must then be
    // present.
    if (line == -1 && (!record.HasKey('Estr') || !record.HasKey('Eend')))
        RaiseOSErr(CODE_LOCATION, errAEDescNotFound);
    // 'Estr' is 1-based with or without a line; 0 (written for "no range") stays no range.
    const long location = start > 0 ? start - 1 : -1;
    ObjectRef<XQResultEntry*> entry(XQResultEntry::resultEntryWithKind(kind));
    entry->setLocator(locator);
    entry->setLineNumber(line);
    // 'Eend' is 1-based and exclusive, the reverse of what WriteResultRecord writes: 'Estr' 5 and
    // 'Eend' 8 give location 4 and length 8 - 1 - 4 = 3.
    entry->setSelectionRange(location < 0 ? ResultRange{}
                                          : ResultRange{static_cast<SInt32>(location),
                                                        static_cast<SInt32>(end - 1 - location)});
    entry->setMessageString(message);
    entry->setMatchString(match);
    if (message && CFStringGetLength(message) > 0)
        *flags &= ~kResultEntriesHaveNoMessage;
    if (match && CFStringGetLength(match) > 0)
        *flags &= ~kResultEntriesHaveNoMatch;
    return entry;
}

}  // namespace

void XTResultsList::AddEntry(long kind, long line, long column, long selStart, long selEnd, CFStringRef message,
                             OSType userDataSignature, CFTypeRef userData, CFURLRef location) {
    if (kind == kResultError)
        ++errorCount;
    else if (kind == kResultWarning)
        ++warningCount;
    else
        ++noteCount;
    // An exception here also skips the file tracking below, so a dropped entry neither raises
    // fileCount nor replaces the remembered location.
    try {
        entries_.emplace_back(XQResultEntry::resultEntryWithKindAndLocation(
            kind, location, line, column, selStart, selEnd, message, userDataSignature, userData));
    } catch (const std::exception&) {
        return;  // the entry is dropped, its count kept
    }
    // Only the previous location is compared, so fileCount counts runs, not distinct files:
    // locations A, A, B, A raise it three times. An entry with no location starts a new run each
    // time.
    const bool same = location && rememberedLocation_ && CFEqual(location, rememberedLocation_.Get());
    if (!same) {
        rememberedLocation_ = Adopt(location ? CFURLCopyAbsoluteURL(location) : nullptr);
        ++fileCount;
    }
}

void XTResultsList::AddNote(long line, CFStringRef message, CFURLRef location) {
    AddEntry(kResultNote, line, -1, -1, -1, message, kAnySignature, nullptr, location);
}
void XTResultsList::AddWarning(long line, CFStringRef message, CFURLRef location) {
    AddEntry(kResultWarning, line, -1, -1, -1, message, kAnySignature, nullptr, location);
}
void XTResultsList::AddError(long line, CFStringRef message, CFURLRef location) {
    AddEntry(kResultError, line, -1, -1, -1, message, kAnySignature, nullptr, location);
}
void XTResultsList::AddNoteInRange(long line, long selStart, long selEnd, CFStringRef message, CFURLRef location) {
    AddEntry(kResultNote, line, -1, selStart, selEnd, message, kAnySignature, nullptr, location);
}
void XTResultsList::AddWarningInRange(long line, long selStart, long selEnd, CFStringRef message,
                                      CFURLRef location) {
    AddEntry(kResultWarning, line, -1, selStart, selEnd, message, kAnySignature, nullptr, location);
}
void XTResultsList::AddErrorInRange(long line, long selStart, long selEnd, CFStringRef message, CFURLRef location) {
    AddEntry(kResultError, line, -1, selStart, selEnd, message, kAnySignature, nullptr, location);
}

// Flat when there is one entry, one run of a single file, or no two neighbours sharing a file.
// Locations A, A, B make 3 entries in 2 runs, which stays undecided; A, B, A make 3 in 3, which is
// flat.
OSType XTResultsList::GetDisplayMode() const {
    const long count = static_cast<long>(entries_.size());
    return count == 1 || fileCount == 1 || fileCount == count ? kResultsDisplayFlat : kResultsDisplayUndecided;
}

// The result is not the caller's to release. It is null as soon as one entry has no file URL,
// unless a single run lets the remembered location answer first.
CFURLRef XTResultsList::GetCommonLocation() const {
    if (fileCount == 1)
        return rememberedLocation_.Get();
    auto files = Adopt(CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks));
    std::set<std::string> seen;
    for (const auto& entry : entries_) {
        CFURLRef url = entry->locatorAsCFURL();
        if (!IsFileURL(url))
            return nullptr;
        UInt8 path[4096];
        // Duplicates are found by path rather than by URL object, since fileCount may have counted
        // one file several times. A URL whose path can't be produced in the buffer is passed over.
        if (CFURLGetFileSystemRepresentation(url, true, path, sizeof path) &&
            seen.insert(reinterpret_cast<const char*>(path)).second)
            CFArrayAppendValue(files, url);
    }
    if (CFArrayGetCount(files) == 0)
        return nullptr;
    // The array holding the URL is released on return, so the URL is retained and autoreleased to
    // outlive it.
    if (CFArrayGetCount(files) == 1)
        return static_cast<CFURLRef>(CFAutorelease(CFRetain(CFArrayGetValueAtIndex(files, 0))));
    return NSURLExtensions::commonAncestorOfURLs(files.Get());
}

// On success the caller owns the duplicated descriptor and must dispose of it; the local list
// keeps its own.
OSErr XTResultsList::CopyAEResultList(AEDesc* out) const {
    CAEList list;
    list.SetEmptyList();
    bool hasErrors = false;
    if (OSErr err = AppendResultEntriesToAEList(entries_, list, &hasErrors))
        return err;
    return AEDuplicateDesc(list.Ptr(), out);
}

namespace {

// 'Efil': the bytes of a file or other plain URL as CAERecord::PutURL puts
// them, kept for the next entry: the entries of one file share their locator.
class StreamedLocation {
public:
    OSErr Write(AEStreamRef stream, CFURLRef locator) {
        // Compares pointers, not contents: an equal URL in another object is merely encoded again.
        // The base must be resolved before encoding, as the bytes carry no base URL.
        if (locator != fLocator.Get()) {
            fLocator = ObjectRef<CFURLRef>(locator);
            fType = static_cast<const NSURL*>(locator)->isFileURL() ? DescType(typeFileURL) : DescType(typeURL);
            auto absolute = Adopt(CFURLCopyAbsoluteURL(locator));
            fBytes = Adopt(absolute ? CFURLCreateData(kCFAllocatorDefault, absolute, kCFStringEncodingUTF8, true)
                                    : nullptr);
        }
        // A failed conversion is remembered too, so later entries with the same locator fail alike
        // without another try.
        if (!fBytes)
            return coreFoundationUnknownErr;
        return OSErr(AEStreamWriteKeyDesc(stream, 'Efil', fType, CFDataGetBytePtr(fBytes), CFDataGetLength(fBytes)));
    }

private:
    ObjectRef<CFURLRef> fLocator;
    ObjectRef<CFDataRef> fBytes;
    DescType fType = typeNull;
};

// A window's or document's entry names its document by a specifier ('Edoc'), when it has one.
OSErr WriteDocumentLocation(AEStreamRef stream, CFURLRef locator) {
    CWindow* window = nullptr;
    CDocument* document = nullptr;
    // No document is not an error: the record simply goes out without a location. ReadLocation
    // would refuse such a record with errAEDescNotFound.
    if (ResolveWindowOrDocumentURL(locator, &window, &document) != noErr || !document)
        return noErr;
    try {
        // The key is written only once the specifier is complete. An exception while making it
        // therefore leaves no key without a value in the stream, and the record can go on.
        CAEObjectSpecifier specifier;
        if (document->MakeSpecifier(specifier, 0, nullptr, nullptr)) {
            if (OSErr err = OSErr(AEStreamWriteKey(stream, 'Edoc')))
                return err;
            return OSErr(AEStreamWriteAEDesc(stream, specifier.Ptr()));
        }
    } catch (const StdException& error) {
        error.LogAlways();
    }
    return noErr;
}

OSErr WriteInteger(AEStreamRef stream, AEKeyword key, SInt32 value) {
    return OSErr(AEStreamWriteKeyDesc(stream, key, typeSInt32, &value, sizeof value));
}

OSErr WriteText(AEStreamRef stream, AEKeyword key, CFStringRef string) {
    const CFIndex length = CFStringGetLength(string);
    const UniChar* characters = CFStringGetCharactersPtr(string);
    std::vector<UniChar> copied;
    // CFStringGetCharactersPtr may return null for a valid string, depending on its storage, so
    // the characters are then copied out. The buffer must live until the write below.
    if (!characters && length > 0) {
        copied.resize(size_t(length));
        CFStringGetCharacters(string, CFRangeMake(0, length), copied.data());
        characters = copied.data();
    }
    return OSErr(AEStreamWriteKeyDesc(stream, key, typeUnicodeText, characters, Size(length) * Size(sizeof(UniChar))));
}

// Writes one record, stopping at the first error. A failure after the record is opened leaves it
// open, so the caller must abandon the stream. An entry without a locator gives paramErr before
// anything is written.
OSErr WriteResultRecord(AEStreamRef stream, XQResultEntry& entry, StreamedLocation& location) {
    CFURLRef locator = entry.locatorAsCFURL();
    if (!locator)
        return paramErr;
    if (OSErr err = OSErr(AEStreamOpenRecord(stream, typeAERecord)))
        return err;
    OSErr err = URLIsWindowOrDocumentURL(locator) ? WriteDocumentLocation(stream, locator)
                                                  : location.Write(stream, locator);
    const ResultRange range = entry.selectionRange();
    const OSType kind = KindCode(entry.resultKind());
    if (!err)
        err = OSErr(AEStreamWriteKeyDesc(stream, 'Ersl', typeEnumerated, &kind, sizeof kind));
    if (!err)
        err = WriteInteger(stream, 'Estr', range.location + 1);
    // Location 4 with length 3 goes out as 'Estr' 5 and 'Eend' 8; a location of -1 goes out as
    // 'Estr' 0, which ReadEntry takes as no range.
    if (!err)
        err = WriteInteger(stream, 'Eend', range.location + 1 + range.length);
    if (!err)
        err = WriteInteger(stream, 'Elin', static_cast<SInt32>(entry.lineNumber()));
    // After an error the string is taken as null, which skips the write and keeps the first error.
    // An absent string leaves its key out.
    if (CFStringRef message = err ? nullptr : entry.messageString())
        err = WriteText(stream, 'Etxt', message);
    if (CFStringRef match = err ? nullptr : entry.matchString())
        err = WriteText(stream, 'Emtc', match);
    return err ? err : OSErr(AEStreamCloseRecord(stream));
}

}  // namespace

// hasErrors is only ever set to true, so the caller initialises it. On failure the list stays open
// in the stream, which the caller must still close.
OSErr WriteResultEntriesToAEStream(const std::vector<ObjectRef<XQResultEntry*>>& entries, AEStreamRef stream,
                                   bool* hasErrors) {
    if (OSErr err = OSErr(AEStreamOpenList(stream)))
        return err;
    StreamedLocation location;
    for (const auto& entry : entries) {
        if (entry->resultKind() == kResultError)
            *hasErrors = true;
        if (OSErr err = WriteResultRecord(stream, *entry, location))
            return err;
    }
    return OSErr(AEStreamCloseList(stream));
}

OSErr AppendResultEntriesToAEList(const std::vector<ObjectRef<XQResultEntry*>>& entries, CAEList& list,
                                  bool* hasErrors) {
    AEStreamRef stream = AEStreamOpen();
    if (!stream)
        return memFullErr;
    CAETempDesc records;
    OSErr err = WriteResultEntriesToAEStream(entries, stream, hasErrors);
    // The stream is closed on failure as well, to free it; a null descriptor discards the
    // unfinished data. The earlier error takes precedence over the one from closing.
    const OSErr closeErr = OSErr(AEStreamClose(stream, err ? nullptr : records.Ptr()));
    if (!err)
        err = closeErr;
    if (err)
        return err;
    try {
        // An empty list takes over the streamed list whole. Otherwise the records are appended
        // singly, as appending the list itself would nest it; an error midway leaves those already
        // appended.
        if (list.IsEmpty()) {
            list.Adopt(records);
            return noErr;
        }
        const long count = CAEList::Over(records).CountItems();
        // Apple event lists are indexed from 1, so the last index is the count itself.
        for (long index = 1; index <= count; ++index) {
            CAETempDesc record;
            CAEList::Over(records).GetNthDesc(index, record, typeWildCard, 0);
            list.AppendDesc(record);
        }
    } catch (const StdException& error) {
        return static_cast<OSErr>(error.GetError());
    }
    return noErr;
}

// A null descriptor counts as an empty list, not an error. Reading is all or nothing: one bad
// record empties the result and sets the error code, so check that code before taking an empty
// result as no entries.
std::vector<ObjectRef<XQResultEntry*>> CreateResultEntriesFromAEList(const AEDesc& list, int* flagsOut,
                                                                     OSErr* errOut) {
    *flagsOut = kResultEntriesHaveNoMessage | kResultEntriesHaveNoMatch;
    *errOut = noErr;
    std::vector<ObjectRef<XQResultEntry*>> entries;
    if (list.descriptorType == typeNull)
        return entries;
    try {
        const CAEList& items = CAEList::Over(list);
        const long count = items.CountItems();
        for (long index = 1; index <= count; ++index) {
            CAETempDesc item;
            items.GetNthDesc(index, item, typeWildCard, 0);
            entries.push_back(ReadEntry(CAERecord::Over(*item.Ptr()), flagsOut));
        }
    } catch (const StdException& error) {
        *errOut = static_cast<OSErr>(error.GetError());
        entries.clear();
    }
    return entries;
}
