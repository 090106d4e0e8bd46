/*
 * Translates search sources between dictionaries (a kind name and a URL string), records that hold
 * Core Foundation objects, and Apple event descriptors. Decoding reads the kind, then tries the
 * URL as a file or as something open now, and refuses a dictionary that leads to neither. Encoding
 * goes the other way and replaces saved search sets by their members. Records are plain structs
 * that own their references by convention, so a decoded record must end in ClearSourceNodeData or
 * be handed to SourceNodeDataArray::Adopt. A further part words the records as a summary grouped
 * by kind.
 */
#include "find/SourceNodeData.h"

#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFNumber.h"
#include "documents/CDocument.h"
#include "documents/RecentItems.h"
#include "documents/WindowAndDocumentURLs.h"
#include "foundation/Exception.h"
#include "foundation/FSRefHolder.h"
#include "foundation/ObjectRef.h"
#include "scripting/CAEList.h"
#include "scripting/CAEObjectSpecifier.h"
#include "windows/CWindow.h"

#include <cstring>
#include <new>

const CFStringRef kSourceNodeTypeKey = CFSTR("SourceNodeType");
const CFStringRef kSourceNodeDataKey = CFSTR("SourceNodeData");

namespace {

// Indexed by kind number, so the order must follow the kSourceNode constants. The names are
// written into dictionaries, and changing one makes dictionaries that hold the old name
// unreadable. The first, empty name also serves for numbers out of range.
const CFStringRef kKindNames[] = {
    CFSTR(""),           CFSTR("UserItem"),      CFSTR("SavedSearchSet"),  CFSTR("File"),
    CFSTR("Folder"),     CFSTR("OpenDocument"),  CFSTR("SearchResultsBrowser"), CFSTR("Project"),
    CFSTR("DiskBrowser"), CFSTR("SpotlightSearch"), CFSTR("XcodeProject"), CFSTR("FrontmostProject"),
    CFSTR("OpenWindows"),
};
constexpr UInt32 kKindCount = sizeof kKindNames / sizeof kKindNames[0];

// The group flag is a bit on top of the kind and has to be masked off before a comparison or table
// lookup.
UInt32 PlainKind(UInt32 kind) { return kind & ~kSourceNodeGroupFlag; }

// The kinds whose dictionaries carry the location.
bool KindStoresLocation(UInt32 kind) {
    switch (PlainKind(kind)) {
        case kSourceNodeFile:
        case kSourceNodeFolder:
        case kSourceNodeOpenDocument:
        case kSourceNodeSearchResultsBrowser:
        case kSourceNodeDiskBrowser:
        case kSourceNodeSpotlightSearch:
            return true;
        default:
            return false;
    }
}

// The status an exception carries, for the operations that never throw.
template <typename Body>
OSStatus StatusOf(Body body) {
    try {
        body();
    } catch (const Exception& e) {
        return e.GetError();
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    return noErr;
}

// Accepts the kind as a name or as a number. A missing value or one of another type ends as 0,
// which the range check in SourceNodeDataFromDictionary refuses.
bool KindAt(CFDictionaryRef dictionary, UInt32* kind) {
    CFTypeRef value = CFDictionaryGetValue(dictionary, kSourceNodeTypeKey);
    if (value && CFGetTypeID(value) == CFStringGetTypeID()) {
        *kind = SourceNodeTypeFromName(static_cast<CFStringRef>(value));
        return true;
    }
    SInt32 number = 0;
    if (value && CFGetTypeID(value) == CFNumberGetTypeID())
        CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &number);
    *kind = static_cast<UInt32>(number);
    return true;
}

// Step 4 of the decoding: a location that leads to a file-system item.
bool TakeFileLocation(CFURLRef url, SourceNodeData* out) {
    FSRef ref;
    // Nothing is written to the record until the URL has led to an existing item, so a failure
    // leaves it clear for the next attempt.
    if (!url || !CFURLGetFSRef(url, &ref))
        return false;
    FSRefPathString path(&ref, true);
    // The record owns what it points to; the retain here is balanced by ClearSourceNodeData.
    out->location = static_cast<CFURLRef>(CFRetain(url));
    out->name = path.CopyMenuString();
    out->detail = path.CopyString();
    out->fsRef = ref;
    out->fsRefValid = true;
    return true;
}

// Step 5: a window or document URL naming something open now.
bool TakeWindowLocation(CFURLRef url, SourceNodeData* out) {
    CWindow* window = nullptr;
    CDocument* document = nullptr;
    if (!url || ResolveWindowOrDocumentURL(url, &window, &document) != noErr)
        return false;
    // If both are found, the window supplies the name. MakeSourceDescriptor prefers the document
    // instead.
    MAEOpenableObject* shown = window ? static_cast<MAEOpenableObject*>(window) : document;
    auto name = shown ? Adopt(shown->CopyDisplayName()) : ObjectRef<CFStringRef>();
    // An object without a display name is still accepted, under an empty name.
    const CFStringRef shownName = name ? name.Get() : CFSTR("");
    out->location = static_cast<CFURLRef>(CFRetain(url));
    out->name = static_cast<CFStringRef>(CFRetain(shownName));
    // Name and detail share one string, but each needs a retain of its own because
    // ClearSourceNodeData releases both.
    out->detail = static_cast<CFStringRef>(CFRetain(shownName));
    return true;
}

// The descriptor of one decoded record (still 'null' when it gives none).
void MakeSourceDescriptor(const SourceNodeData& record, CAEDesc& out) {
    FSRef ref;
    const bool isFile = record.location && CFURLGetFSRef(record.location, &ref);
    switch (PlainKind(record.kind)) {
        case kSourceNodeFile:
        case kSourceNodeFolder:
        case kSourceNodeDiskBrowser:
            // Without a file the descriptor stays null, and AppendSourceDescriptors then leaves
            // the source out.
            if (isFile)
                out.SetFSRef(&ref);
            break;
        // An open document can be known by a window or document URL, which gives an object
        // specifier, or by a file URL, which gives a file reference. The file step runs last and
        // so decides if both apply.
        case kSourceNodeOpenDocument: {
            CWindow* window = nullptr;
            CDocument* document = nullptr;
            if (record.location && URLIsWindowOrDocumentURL(record.location) &&
                ResolveWindowOrDocumentURL(record.location, &window, &document) == noErr) {
                CAEObjectSpecifier specifier;
                AEValue* named = document ? static_cast<AEValue*>(document) : window;
                if (named && named->MakeSpecifier(specifier, 0, nullptr, nullptr))
                    CAEDesc::AssignCopy(specifier, out);
            }
            if (isFile)
                out.SetFSRef(&ref);
            break;
        }
        case kSourceNodeSearchResultsBrowser: {
            CWindow* window = nullptr;
            CDocument* document = nullptr;
            CAEObjectSpecifier specifier;
            // Results exist only in a window, so a URL that resolves to a document alone gives no
            // descriptor.
            if (record.location && ResolveWindowOrDocumentURL(record.location, &window, &document) == noErr &&
                window && window->MakeSpecifier(specifier, 0, nullptr, nullptr))
                CAEDesc::AssignCopy(specifier, out);
            break;
        }
        default:
            break;
    }
}

// Declared ahead because the two functions call each other to expand saved search sets.
void AppendRecordDictionaries(const SourceNodeDataArray& records, CFMutableArrayRef out);

void AppendRecordDictionary(const SourceNodeData& record, CFMutableArrayRef out) {
    auto dictionary = Adopt(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                      &kCFTypeDictionaryValueCallBacks));
    if (!dictionary)
        return;
    CFDictionarySetValue(dictionary, kSourceNodeTypeKey, SourceNodeTypeName(record.kind));
    const UInt32 kind = PlainKind(record.kind);
    // A set is not stored itself: its members are appended in its place and the dictionary begun
    // above is dropped. Decoding refuses kinds below kSourceNodeFile, sets among them, so a set
    // inside a set is skipped and the recursion ends after one level.
    if (kind == kSourceNodeSavedSearchSet) {
        SourceNodeDataArray members;
        if (record.sources && SourceNodeDataArrayFromDictionaries(record.sources, members) == noErr)
            AppendRecordDictionaries(members, out);
        return;
    }
    // Encoding has a side effect: each folder that can be resolved is also added to the recent
    // items.
    if (kind == kSourceNodeFolder && gRecentItems) {
        FSRef ref;
        if (record.location && CFURLGetFSRef(record.location, &ref))
            gRecentItems->AddItem(&ref, 'cfol');
    }
    if (KindStoresLocation(kind)) {
        // CFURLGetString gives only the relative part of a URL that has a base. Without this step,
        // notes.txt relative to some folder would be stored as just "notes.txt" and lose its
        // place.
        auto absolute = record.location ? Adopt(CFURLCopyAbsoluteURL(record.location)) : ObjectRef<CFURLRef>();
        // A kind that needs a location but has none is left out. Kinds that store no location are
        // written with the type alone.
        if (!absolute)
            return;
        CFDictionarySetValue(dictionary, kSourceNodeDataKey, CFURLGetString(absolute));
    }
    CFArrayAppendValue(out, dictionary);
}

void AppendRecordDictionaries(const SourceNodeDataArray& records, CFMutableArrayRef out) {
    const SInt32 count = records.GetCount();
    for (SInt32 index = 0; index < count; ++index)
        AppendRecordDictionary(records.GetItemAt(index), out);
}

// The label of a single record of the kind (string list 2025).
CFStringRef SingleSourceLabel(UInt32 kind) {
    switch (PlainKind(kind)) {
        case kSourceNodeFolder: return CFSTR("Folder: ");
        case kSourceNodeOpenDocument: return CFSTR("Open document: ");
        case kSourceNodeSearchResultsBrowser: return CFSTR("Results window: ");
        case kSourceNodeProject: return CFSTR("Project: ");
        case kSourceNodeDiskBrowser: return CFSTR("Disk browser: ");
        case kSourceNodeSpotlightSearch: return CFSTR("Spotlight search: ");
        case kSourceNodeXcodeProject: return CFSTR("Xcode project: ");
        // Files and saved sets have no label; their line in the summary is the detail alone.
        default: return nullptr;
    }
}

// Pairs a kind with the key of its plural description in the SearchSources strings table.
struct SummaryKind {
    UInt32 kind;
    CFStringRef key;
};
// The order here is the order of the summary. Kinds not listed do not show up in it.
const SummaryKind kSummaryKinds[] = {
    {kSourceNodeSavedSearchSet, CFSTR("SAVED_SEARCH_SETS")},
    {kSourceNodeFile, CFSTR("FILES_DESCRIPTION")},
    {kSourceNodeFolder, CFSTR("FOLDERS_DESCRIPTION")},
    {kSourceNodeOpenDocument, CFSTR("OPEN_DOCUMENTS")},
    {kSourceNodeSearchResultsBrowser, CFSTR("SEARCH_RESULTS_BROWSERS")},
    {kSourceNodeProject, CFSTR("PROJECTS")},
    {kSourceNodeDiskBrowser, CFSTR("DISK_BROWSERS")},
    {kSourceNodeSpotlightSearch, CFSTR("SPOTLIGHT_SEARCHES")},
    {kSourceNodeXcodeProject, CFSTR("XCODE_PROJECTS")},
};

}  // namespace

CFStringRef SourceNodeTypeName(UInt32 kind) {
    const UInt32 plain = PlainKind(kind);
    return plain < kKindCount ? kKindNames[plain] : kKindNames[0];
}

// Names must match exactly, case included. A null or unknown name gives kSourceNodeNone.
UInt32 SourceNodeTypeFromName(CFStringRef name) {
    for (UInt32 kind = 0; kind < kKindCount; ++kind)
        if (name && CFStringCompare(name, kKindNames[kind], 0) == kCFCompareEqualTo)
            return kind;
    return kSourceNodeNone;
}

// Expects a zeroed or properly filled record, since any non-null pointer in it is released.
// Zeroing afterwards makes a second call harmless.
void ClearSourceNodeData(SourceNodeData* record) {
    for (CFTypeRef held : {static_cast<CFTypeRef>(record->name), static_cast<CFTypeRef>(record->detail),
                           static_cast<CFTypeRef>(record->location), static_cast<CFTypeRef>(record->sources)})
        if (held)
            CFRelease(held);
    std::memset(record, 0, sizeof *record);
}

SourceNodeData CopySourceNodeData(const SourceNodeData& record) {
    // Assignment copies only the pointers. The retains below give the copy references of its own,
    // so both records must be cleared.
    SourceNodeData copy = record;
    for (CFTypeRef held : {static_cast<CFTypeRef>(copy.name), static_cast<CFTypeRef>(copy.detail),
                           static_cast<CFTypeRef>(copy.location), static_cast<CFTypeRef>(copy.sources)})
        if (held)
            CFRetain(held);
    return copy;
}

SourceNodeDataArray::~SourceNodeDataArray() { Clear(); }

void SourceNodeDataArray::Clear() {
    const SInt32 count = GetCount();
    for (SInt32 index = 0; index < count; ++index) {
        // The loop clears a local copy of each struct, so the array still holds the released
        // pointers until RemoveAllItems drops them.
        SourceNodeData record = GetItemAt(index);
        ClearSourceNodeData(&record);
    }
    RemoveAllItems();
}

// Takes over the record's references whether or not it succeeds: if appending fails they are
// released here. The caller must not clear the record afterwards.
OSErr SourceNodeDataArray::Adopt(const SourceNodeData& record) {
    OSErr err = AppendItem(record);
    if (err) {
        SourceNodeData dropped = record;
        ClearSourceNodeData(&dropped);
    }
    return err;
}

// The caller owns the array. It is empty when no record could be encoded and null only when it
// could not be created.
CFArrayRef CreateSourceDictionaryArray(const SourceNodeDataArray& records) {
    CFMutableArrayRef list = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    if (list)
        AppendRecordDictionaries(records, list);
    return list;
}

bool SourceNodeDataFromDictionary(CFDictionaryRef dictionary, SourceNodeData* out) {
    // Clears whatever the caller's record holds, so it must be initialised before the first call.
    ClearSourceNodeData(out);
    if (!dictionary || CFGetTypeID(dictionary) != CFDictionaryGetTypeID())
        return false;
    UInt32 kind = 0;
    KindAt(dictionary, &kind);
    // Refuses groups as well as kinds outside the range, because the group flag is not masked off
    // here.
    if (kind < kSourceNodeFile || kind > kSourceNodeXcodeProject)
        return false;
    out->kind = kind;
    CFTypeRef stored = CFDictionaryGetValue(dictionary, kSourceNodeDataKey);
    ObjectRef<CFURLRef> url;
    // Data that is not a string leaves the URL null, which both attempts below refuse.
    if (stored && CFGetTypeID(stored) == CFStringGetTypeID())
        url = Adopt(CFURLCreateWithString(nullptr, static_cast<CFStringRef>(stored), nullptr));
    // Results windows and disk browsers are looked up only among open windows and documents, files
    // and folders only on disk. An open document is tried as a file first, then as something open.
    const bool windowKind = kind == kSourceNodeSearchResultsBrowser || kind == kSourceNodeDiskBrowser;
    if (!windowKind && TakeFileLocation(url, out))
        return true;
    const bool openKind = windowKind || kind == kSourceNodeOpenDocument;
    if (openKind && TakeWindowLocation(url, out))
        return true;
    ClearSourceNodeData(out);
    return false;
}

OSStatus SourceNodeDataArrayFromDictionaries(CFArrayRef sources, SourceNodeDataArray& out) {
    // Entries that cannot be decoded are skipped without an error. A failure to append is raised
    // so that it leaves the loop and comes back as the status, with the earlier records still in
    // the output.
    return StatusOf([&] {
        const CFIndex count = sources ? CFArrayGetCount(sources) : 0;
        for (CFIndex index = 0; index < count; ++index) {
            SourceNodeData record{};
            // The cast is made unchecked; SourceNodeDataFromDictionary tests the type before it
            // uses the value.
            auto dictionary = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(sources, index));
            if (SourceNodeDataFromDictionary(dictionary, &record))
                if (OSErr err = out.Adopt(record))
                    RaiseOSErr(CODE_LOCATION, err);
        }
    });
}

OSStatus AppendSourceDescriptors(CFArrayRef sources, AEDescList* list) {
    SourceNodeDataArray records;
    // All sources are decoded before the first descriptor is added, so an error here leaves the
    // caller's list unchanged.
    if (OSStatus err = SourceNodeDataArrayFromDictionaries(sources, records))
        return err;
    return StatusOf([&] {
        const SInt32 count = records.GetCount();
        for (SInt32 index = 0; index < count; ++index) {
            CAETempDesc descriptor;
            MakeSourceDescriptor(records.GetItemAt(index), descriptor);
            if (!descriptor.IsNull())
                CAEList::Over(*list).AppendDesc(descriptor);
        }
    });
}

void AppendSourceKindSummary(CFMutableStringRef text, int count, const SourceNodeData* lastRecord,
                             CFStringRef kindKey) {
    if (count <= 0 || !text)
        return;
    // Several records become a count and a description, so 3 gives "3 ", the localized text and a
    // return. A single one is written out instead, such as "Folder: " followed by its detail.
    if (count >= 2) {
        auto localized = Adopt(CFCopyLocalizedStringFromTable(kindKey, CFSTR("SearchSources"), nullptr));
        // The key itself is printed when the lookup gives nothing. The count is widened to long to
        // match %ld.
        CFStringAppendFormat(text, nullptr, CFSTR("%ld %@\r"), long(count), localized ? localized.Get() : kindKey);
        return;
    }
    if (lastRecord) {
        if (CFStringRef label = SingleSourceLabel(lastRecord->kind))
            CFStringAppend(text, label);
        if (lastRecord->detail)
            CFStringAppend(text, lastRecord->detail);
    }
    CFStringAppend(text, CFSTR("\r"));
}

// Gives null when there is nothing to sum up; otherwise the caller must release the string.
CFMutableStringRef CreateSourcesSummary(const SourceNodeDataArray& records) {
    const SInt32 count = records.GetCount();
    if (count == 0)
        return nullptr;
    CFMutableStringRef text = CFStringCreateMutable(nullptr, 0);
    if (!text)
        return nullptr;
    for (const SummaryKind& summary : kSummaryKinds) {
        int found = 0;
        SourceNodeData last{};
        // Goes through all records once per kind, which groups the lines by the table's order and
        // not by the order of the records.
        for (SInt32 index = 0; index < count; ++index) {
            SourceNodeData record = records.GetItemAt(index);
            if (PlainKind(record.kind) == summary.kind) {
                ++found;
                // Borrows the references the array owns, so it must not be cleared, and is used
                // only while the array is unchanged.
                last = record;
            }
        }
        // Also called for kinds with no records, where the count of 0 makes it return at once.
        AppendSourceKindSummary(text, found, found ? &last : nullptr, summary.key);
    }
    return text;
}
