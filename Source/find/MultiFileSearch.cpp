/*
 * Turns an Apple event that asks for a find, replace or extract across many files into one request
 * for the installed pipeline. DoMultiFileSearchEvent drives it: ResolveSearchSources walks the
 * search target down to files, documents, windows and text ranges, which become dictionary
 * records, and then the event's strings, filter and switches go into a shared and an engine
 * dictionary. The walk recurses through SourcesForObject and its helpers, with a depth that
 * decides whether documents count and whether an empty element is an error. A null array means
 * nothing to search, which is not the same as an empty array. The pipeline pointer is the only
 * changing state kept between calls, and it must be installed before a request with sources
 * arrives.
 */
#include "find/MultiFileSearch.h"

#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFPreferences.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"
#include "Foundation/NSURLResourceValues.h"
#include "Foundation/NSValue.h"
#include "documents/CAEText.h"
#include "documents/CDocument.h"
#include "documents/CTextDocument.h"
#include "documents/DocumentTextView.h"
#include "documents/WindowAndDocumentURLs.h"
#include "find/CResultsWindow.h"
#include "find/SearchParameters.h"
#include "find/SourceNodeData.h"
#include "foundation/Exception.h"
#include "foundation/FSRefHolder.h"
#include "foundation/ObjectBridge.h"
#include "foundation/ProjectFiles.h"
#include "foundation/StringEscaping.h"
#include "foundation/UUIDBytes.h"
#include "scripting/AEElementRange.h"
#include "scripting/AEUtilities.h"
#include "scripting/CAEList.h"
#include "scripting/CAERecord.h"
#include "scripting/MAEDocument.h"
#include "scripting/TAEServerEvent.h"
#include "textengine/CTextStorage.h"
#include "textview/CTextView.h"
#include "windows/CWindow.h"
#include "windows/MAEWindowManager.h"

#include <cstring>

// The dictionaries carry these string values, so a reader that looks up the same text stops
// finding its entry when one is changed.
const CFStringRef kMFSScanSourcesKey = CFSTR("ScanSources");
const CFStringRef kMFSResultsKey = CFSTR("ResultsVArray");
const CFStringRef kMFSFilterInstanceKey = CFSTR("FilterInstancePtr");
const CFStringRef kMFSSearchStringKey = CFSTR("SearchString");
const CFStringRef kMFSReplaceStringKey = CFSTR("ReplaceString");
const CFStringRef kMFSSaveModeKey = CFSTR("SaveMode");
const CFStringRef kMFSUseGrepKey = CFSTR("UseGrep");
const CFStringRef kMFSCaseSensitiveKey = CFSTR("CaseSensitive");
const CFStringRef kMFSMatchWordsKey = CFSTR("MatchWords");
const CFStringRef kMFSAccumulatedTextKey = CFSTR("AccumulatedText");
const CFStringRef kMFSRecordReplaceResultsKey = CFSTR("RecordReplaceResults");
const CFStringRef kMFSSearchRecursiveKey = CFSTR("SearchRecursive");
const CFStringRef kMFSSearchInvisiblesKey = CFSTR("SearchInvisibles");
const CFStringRef kMFSSkipShieldedKey = CFSTR("SkipShielded");
const CFStringRef kMFSTextFilesOnlyKey = CFSTR("TextFilesOnly");
const CFStringRef kMFSExcludeMatchesKey = CFSTR("ExcludeMatches");
const CFStringRef kMFSSearchCompressedFilesKey = CFSTR("SearchCompressedFiles");
const CFStringRef kMFSCVSDirsAreInvisibleKey = CFSTR("CVSDirsAreInvisible");

namespace {

// Source record keys and types (the folder scanner reads them).
const CFStringRef kSourceTypeKey = CFSTR("SourceDataType");
const CFStringRef kSourceNameKey = CFSTR("SourceDataName");
const CFStringRef kSourceRefKey = CFSTR("SourceDataRef");
const CFStringRef kSourceLocationKey = CFSTR("SourceDataLocation");
const CFStringRef kSourcePropertiesKey = CFSTR("SourceDataProperties");
const CFStringRef kTypeFSRef = CFSTR("FSRef");
const CFStringRef kTypeDocument = CFSTR("DocumentObjectRef");
const CFStringRef kTypeWindow = CFSTR("WindowObjectRef");
const CFStringRef kTypeAEText = CFSTR("AETextObjectRef");

// Raised when an object this code needs comes back null, be it a failed Core Foundation create
// call or a string the event does not hold.
constexpr OSStatus kCannotMakeErr = -4960;
constexpr UInt32 kExtractGrowBytes = 2 * 1024 * 1024;

// Null until SetMultiFileSearchPipeline is called. DoMultiFileSearchEvent looks at it only after
// sources were found, so an event without sources is still declined quietly when no pipeline is
// installed.
MultiFileSearchPipeline gPipeline = nullptr;

using MutableArray = ObjectRef<CFMutableArrayRef>;
using MutableDictionary = ObjectRef<CFMutableDictionaryRef>;

// Returns a reference the caller owns and raises instead of returning null, so callers use the
// result without a check.
CFMutableArrayRef NewArray() {
    CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    if (!array)
        RaiseOSErr(CODE_LOCATION, kCannotMakeErr);
    return array;
}

CFMutableDictionaryRef NewDictionary() {
    CFMutableDictionaryRef dictionary =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    if (!dictionary)
        RaiseOSErr(CODE_LOCATION, kCannotMakeErr);
    return dictionary;
}

// An array of the one record (+1); null for a null record.
CFMutableArrayRef ArrayOf(CFDictionaryRef record) {
    if (!record)
        return nullptr;
    CFMutableArrayRef array = NewArray();
    // The array retains the record, so the release that follows leaves the array as its one owner.
    // The caller must not use its own reference afterwards.
    CFArrayAppendValue(array, record);
    CFRelease(record);
    return array;
}

// Appends the sources (taken) to into, made when null.
void AppendSources(MutableArray& into, CFMutableArrayRef sources) {
    // Null sources leave into as it was, possibly still null. That is how "nothing found" travels
    // up through the loops; an empty but non-null array would create into.
    if (!sources)
        return;
    // Taking over the caller's reference frees the array on return. The records survive, because
    // appending makes into retain them as well.
    auto held = Adopt(sources);
    if (!into)
        into = Adopt(NewArray());
    CFArrayAppendArray(into, held, CFRangeMake(0, CFArrayGetCount(held)));
}

// The caller owns the returned record. A missing name is replaced, since the dictionary retains
// its values and cannot take null.
CFDictionaryRef ObjectSource(CFStringRef type, CFStringRef name, TObject* object) {
    CFMutableDictionaryRef record = NewDictionary();
    CFDictionarySetValue(record, kSourceTypeKey, type);
    CFDictionarySetValue(record, kSourceNameKey, name ? name : CFSTR(""));
    CFDictionarySetValue(record, kSourceRefKey, ObjectBridge::bridgeWithObject(object));
    return record;
}

ObjectRef<CFStringRef> DisplayName(MAEOpenableObject* object) {
    return object ? Adopt(object->CopyDisplayName()) : ObjectRef<CFStringRef>();
}

bool HasExtension(const FSRef* ref, CFStringRef extension) {
    auto url = Adopt(CFURLCreateFromFSRef(nullptr, ref));
    auto given = url ? Adopt(CFURLCopyPathExtension(url)) : ObjectRef<CFStringRef>();
    return given && CFStringCompare(given, extension, kCFCompareCaseInsensitive) == kCFCompareEqualTo;
}

// Projects, saved searches and smart folders are never searched as files.
bool IsNeverSearched(const FSRef* ref) {
    // One match is enough. Only SourceForFSRef asks this, so it holds for items named by the
    // event's target, not for the files of a results window or of a saved item list.
    return FSRefConformsToUTI(ref, CFSTR("com.apple.xcode.project")) ||
           FSRefIsProjectFile(ref, nullptr, nullptr, nullptr) || HasExtension(ref, CFSTR("savedSearch")) ||
           FSRefConformsToUTI(ref, CFSTR("com.apple.finder.smart-folder"));
}

// The caller owns the result, which is never null unless even the empty dictionary cannot be made:
// when the properties cannot be read, an empty dictionary stands in, so SourceForFile has a value
// to store.
CFDictionaryRef FileProperties(CFURLRef url) {
    const void* keys[] = {NSURLNameKey, NSURLIsRegularFileKey, NSURLTypeIdentifierKey, NSURLFileSizeKey,
                          kNSURLFinderInfoKey};
    auto list = Adopt(CFArrayCreate(nullptr, keys, sizeof keys / sizeof keys[0], &kCFTypeArrayCallBacks));
    NSDictionary* values = list ? NSURLResourceValues::resourceValuesForKeys(url, list, nullptr) : nullptr;
    // The values are not owned here, so they are retained to match the fallback, which comes from
    // a create call.
    if (values)
        return static_cast<CFDictionaryRef>(CFRetain(values));
    return CFDictionaryCreate(nullptr, nullptr, nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                              &kCFTypeDictionaryValueCallBacks);
}

bool IsResultsWindow(CWindow* window) { return dynamic_cast<CResultsWindow*>(window) != nullptr; }

// The text documents of a window, in its order.
long CountShownDocuments(CWindow* window) { return window->CountDocumentsOfClass('docu'); }

// List items are stricter than nested elements: one item that gives nothing fails the whole list.
// The added 2 puts objects named inside a top-level list at depth 2, so SourcesOfElements skips
// their empty elements, and only an object whose elements all give nothing raises here.
CFMutableArrayRef SourcesOfListItem(bool invisibles, const AEDesc& item, bool skipShielded, int depth) {
    CFMutableArrayRef sources = ResolveSearchSources(invisibles, item, skipShielded, true, depth + 2);
    if (!sources)
        RaiseOSErr(CODE_LOCATION, errAEEventNotHandled);
    return sources;
}

// Items are counted from 1. Those that are missing or give nothing are skipped, and the result
// stays null when none gives a source. The depth passed on is at least 1, so documents in a range
// count even when a lone document would not.
CFMutableArrayRef SourcesOfRange(bool invisibles, AEElementRange* range, bool skipShielded, int depth) {
    MutableArray sources;
    const long count = range->CountItems();
    for (long index = 1; index <= count; ++index) {
        SmartPtr<AEValue> item = range->GetItem(index, 0, typeWildCard, nullptr);
        if (item)
            AppendSources(sources, SourcesForObject(invisibles, item.Get(), skipShielded, true, depth + 1));
    }
    return sources.Detach();
}

CFMutableArrayRef SourcesOfText(CAEText* text) {
    CTextStorage* storage = text->GetStorage();
    CTextDocument* document = storage ? storage->GetDocument() : nullptr;
    long start = 0, end = 0;
    text->GetRange(&start, &end);
    // Text counts as whole only if it is of the plain text kind, starts at 0 and reaches the end
    // of the storage. For a storage of 500 characters, 0 to 500 is whole, while 0 to 499 stays a
    // range.
    const bool whole = text->GetTextKind() == kAETextClassText && start == 0 && storage &&
                       end >= storage->GetTextLength();
    // Whole text of a document is recorded as the document itself, which becomes a file record if
    // the document has a file. A part has to keep the text object, as a file record has no place
    // for the range.
    if (whole && document)
        return ArrayOf(SourceForDocument(document));
    if (document)
        return ArrayOf(ObjectSource(kTypeAEText, DisplayName(document), text));
    // Text without a document takes its name from the window that shows it; with no such window it
    // cannot be a source.
    auto* view = dynamic_cast<CTextView*>(text->GetView());
    CWindow* window = view ? view->CView::GetWindow() : nullptr;
    if (!window)
        RaiseOSErr(CODE_LOCATION, errAECoercionFail);
    return ArrayOf(ObjectSource(kTypeAEText, DisplayName(window), text));
}

// Handles an object that is no range, document, window or text by trying the elements it contains.
CFMutableArrayRef SourcesOfElements(bool invisibles, AEValue* object, bool skipShielded, int depth) {
    MutableArray sources;
    const long count = object->CountItems();
    for (long index = 1; index <= count; ++index) {
        SmartPtr<AEValue> element = object->GetItem(index, 0, typeWildCard, nullptr);
        CFMutableArrayRef found =
            element ? SourcesForObject(invisibles, element.Get(), skipShielded, true, depth + 1) : nullptr;
        // At depth 0 the object is the search target itself, so an element that gives nothing
        // fails the request. Deeper down it is skipped, since its siblings may still give sources.
        if (!found && depth == 0)
            RaiseOSErr(CODE_LOCATION, errAEEventNotHandled);
        AppendSources(sources, found);
    }
    return sources.Detach();
}

// --- Parameters -----------------------------------------------------------------------------

void SetBoolean(CFMutableDictionaryRef dictionary, CFStringRef key, bool value) {
    CFDictionarySetValue(dictionary, key, value ? kCFBooleanTrue : kCFBooleanFalse);
}

// Both dictionaries hold the same value object, not separate copies, so a mutable value would
// change in both.
void SetInBoth(CFMutableDictionaryRef shared, CFMutableDictionaryRef engine, CFStringRef key, CFTypeRef value) {
    CFDictionarySetValue(shared, key, value);
    CFDictionarySetValue(engine, key, value);
}

// A search or replacement string of the event, ready to search with: line
// breaks as line feeds, backslash escapes resolved in literal mode.
ObjectRef<CFStringRef> PreparedString(const CAERecord& event, AEKeyword key, bool literal) {
    auto given = Adopt(event.CopyCFString(key, 0));
    if (!given)
        RaiseOSErr(CODE_LOCATION, kCannotMakeErr);
    // Unescaping comes before the line break steps, so a carriage return that an escape produces
    // is turned into a line feed too. In grep mode the backslashes stay, as they belong to the
    // pattern.
    auto unescaped = literal ? Adopt(CFStringCreateByUnescaping(nullptr, given, false)) : given;
    auto prepared = unescaped ? Adopt(CFStringCreateMutableCopy(nullptr, 0, unescaped)) : ObjectRef<CFMutableStringRef>();
    if (!prepared)
        RaiseOSErr(CODE_LOCATION, kCannotMakeErr);
    // Pairs go first: "a", CR, LF, "b" becomes "a", LF, "b". If single returns were replaced
    // first, the pair would end as two line feeds. The length is read again for the second pass
    // because this one can shorten the string.
    CFStringFindAndReplace(prepared, CFSTR("\r\n"), CFSTR("\n"), CFRangeMake(0, CFStringGetLength(prepared)), 0);
    CFStringFindAndReplace(prepared, CFSTR("\r"), CFSTR("\n"), CFRangeMake(0, CFStringGetLength(prepared)), 0);
    // The local reference is released on return, so the result takes its own.
    return ObjectRef<CFStringRef>(prepared.Get());
}

// A filter record without terms counts as no filter, so the request then runs with a null filter.
bool FilterHasTerms(const CAEDesc& filter) {
    if (filter.GetType() != typeAERecord)
        return false;
    CAETempDesc terms;
    return CAERecord::Over(filter).GetParamDesc('FltT', terms, typeAEList, kAEFlagQuiet | kAEFlagCoercionQuiet) &&
           terms.CountItemsOrOne() > 0;
}

// The filter of the request: 'Opts' 'Npat', else 'Opts' 'Filt', else the
// event's 'Npat', else its 'Filt'.
void ReadFilterRecord(const CAERecord& event, const CAEDesc* options, CAETempDesc& filter) {
    // The first filter found wins and nothing is merged. An 'Npat' with an empty list also wins:
    // it makes a record without terms, the later places are not read, and FilterHasTerms then
    // answers false.
    if (options) {
        const CAERecord& record = CAERecord::Over(*options);
        if (FilterRecordFromNamePatterns(record, filter.Ptr()))
            return;
        if (record.GetParamDesc('Filt', filter, typeAERecord, kAEFlagQuiet | kAEFlagCoercionQuiet))
            return;
    }
    if (FilterRecordFromNamePatterns(event, filter.Ptr()))
        return;
    event.GetParamDesc('Filt', filter, typeAERecord, kAEFlagQuiet | kAEFlagCoercionQuiet);
}

bool BooleanPreference(CFStringRef key) {
    return CFPreferencesGetAppBooleanValue(key, kCFPreferencesCurrentApplication, nullptr);
}

// Shifting from the high byte down keeps the character order on any processor: 'ask ' is
// 0x61736B20 and gives the bytes 61, 73, 6B, 20, hence "ask ". The caller owns the string.
CFStringRef CopyFourCharString(OSType code) {
    const char bytes[4] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
    return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(bytes), 4, kCFStringEncodingMacRoman,
                                   false);
}

// Keys are written only where the value differs from what a missing key stands for, so most
// switches appear as true or not at all.
void PutEventFlags(const CAERecord& event, CFMutableDictionaryRef shared) {
    struct Flag {
        AEKeyword key;
        bool byDefault;
        CFStringRef name;
    };
    // The second column applies when the event lacks the parameter. Without 'Recu' the shared
    // dictionary gets SearchRecursive as true; with 'Recu' false it gets no such key.
    const Flag flags[] = {{'Recu', true, kMFSSearchRecursiveKey},  {'Invi', false, kMFSSearchInvisiblesKey},
                          {'(..)', false, kMFSSkipShieldedKey},    {'TxtO', true, kMFSTextFilesOnlyKey},
                          {'Excl', false, kMFSExcludeMatchesKey}};
    for (const Flag& flag : flags)
        if (event.GetBoolean(flag.key, flag.byDefault, kAEFlagQuiet))
            SetBoolean(shared, flag.name, true);
    // The reverse of the table above: compressed files count as wanted unless the event says no,
    // and only that no is written.
    if (!event.GetBoolean('Cmp?', true, kAEFlagQuiet))
        SetBoolean(shared, kMFSSearchCompressedFilesKey, false);
    // This switch comes from the application's preferences, not from the event, and is read anew
    // for each request.
    if (BooleanPreference(CFSTR("SkipSCMAdminDirsWhenScanningFolders")))
        SetBoolean(shared, kMFSCVSDirsAreInvisibleKey, true);
}

// Every open document resolves its file location once now, before the
// workers read the sources.
void ResolveOpenDocumentFiles() {
    MAEWindowManager* manager = MAEWindowManager::Get();
    if (!manager)
        return;
    const long windows = manager->CountWindows('cwin');
    for (long index = 1; index <= windows; ++index) {
        SmartPtr<CWindow> window = manager->GetNthWindow(index, 'cwin');
        const long shown = window ? CountShownDocuments(window.Get()) : 0;
        for (long each = 1; each <= shown; ++each) {
            auto* document = dynamic_cast<CDocument*>(window->GetDocument('docu', each).Get());
            // The reference is dropped; the call is made for the resolving that the document does.
            // Documents without a file have nothing to resolve.
            FSRef ref;
            if (document && document->HasFile())
                document->GetFSRef(&ref);
        }
    }
}

}  // namespace

// Replaces an earlier pipeline. With null installed, a request that has sources raises
// errAEEventNotHandled.
void SetMultiFileSearchPipeline(MultiFileSearchPipeline pipeline) { gPipeline = pipeline; }

// --- Sources ------------------------------------------------------------------------------------

CFMutableArrayRef ResolveSearchSources(bool invisibles, const AEDesc& descriptor, bool skipShielded,
                                       bool documentsCount, int depth) {
    const DescType type = descriptor.descriptorType;
    FSRef ref;
    if (type == typeAEList) {
        // Made before the loop so that an empty list gives an empty array, not null.
        // DoMultiFileSearchEvent then goes on with a request that has no sources instead of
        // declining the event.
        MutableArray sources = Adopt(NewArray());
        const long count = CAEList::Over(descriptor).CountItems();
        for (long index = 1; index <= count; ++index) {
            CAETempDesc item;
            CAEList::Over(descriptor).GetNthDesc(index, item, typeWildCard, 0);
            AppendSources(sources, SourcesOfListItem(invisibles, item, skipShielded, depth));
        }
        return sources.Detach();
    }
    if (type == typeObjectSpecifier) {
        SmartPtr<AEValue> object = AEValueFromSpecifier(descriptor);
        if (!object)
            RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
        return SourcesForObject(invisibles, object.Get(), skipShielded, documentsCount, depth);
    }
    // Text is taken as a path. A path that cannot be resolved raises, unlike a descriptor of an
    // unknown type, which ends as null.
    if (type == typeChar || type == typeUnicodeText || type == typeUTF8Text) {
        if (OSErr err = AEDescToFSRef(descriptor, &ref, nullptr))
            RaiseOSErr(CODE_LOCATION, err);
        return SourceForFSRef(&ref);
    }
    if (type == typeNull)
        return nullptr;
    if (type == typeFileURL || type == typeAlias) {
        auto url = Adopt(CAEDesc::Over(descriptor).CopyCFURL(kAEFlagQuiet | kAEFlagCoercionQuiet));
        if (!url || !CFURLGetFSRef(url, &ref))
            RaiseOSErr(CODE_LOCATION, fnfErr);
        return SourceForFSRef(&ref);
    }
    // Other types get one try at becoming a file reference. The size must match exactly before the
    // bytes are copied into ref; if it does not, or the coercion fails, the answer is null and the
    // caller decides whether that is an error.
    CAETempDesc coerced;
    if (AECoerceDesc(&descriptor, typeFSRef, coerced.Ptr()) == noErr &&
        AEGetDescDataSize(coerced.Ptr()) == Size(sizeof ref)) {
        AEGetDescData(coerced.Ptr(), &ref, sizeof ref);
        return SourceForFSRef(&ref);
    }
    return nullptr;
}

CFMutableArrayRef SourcesForObject(bool invisibles, AEValue* object, bool skipShielded, bool documentsCount,
                                   int depth) {
    // A lone document or window at depth 0 counts only if the caller says so. Once reached through
    // a list, range or container, it always counts.
    const bool counts = depth > 0 || documentsCount;
    // Ranges are taken before the documentsCount test below, so a range of documents gives sources
    // even when that flag is false.
    if (auto* range = dynamic_cast<AEElementRange*>(object))
        return SourcesOfRange(invisibles, range, skipShielded, depth);
    if (auto* document = dynamic_cast<CDocument*>(object))
        return counts ? SourcesForDocument(document) : nullptr;
    if (auto* window = dynamic_cast<CWindow*>(object))
        return counts ? SourcesForWindow(window) : nullptr;
    if (!documentsCount)
        return nullptr;
    if (auto* text = dynamic_cast<CAEText*>(object))
        return SourcesOfText(text);
    return SourcesOfElements(invisibles, object, skipShielded, depth);
}

CFMutableArrayRef SourceForFSRef(const FSRef* ref) {
    FSCatalogInfo info;
    // Serves as an existence test: a reference to an item that is gone raises here, before the
    // type checks and the record are made.
    if (OSErr err = FSGetCatalogInfo(ref, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr))
        RaiseOSErr(CODE_LOCATION, err);
    if (IsNeverSearched(ref))
        return nullptr;
    return ArrayOf(SourceForFile(nullptr, ref, nullptr));
}

CFMutableArrayRef SourcesForDocument(CDocument* document) {
    if (!document || !document->GetTextStorage())
        return nullptr;  // projects and other documents without text
    return ArrayOf(SourceForDocument(document));
}

CFMutableArrayRef SourcesForWindow(CWindow* window) {
    if (!window)
        RaiseOSErr(CODE_LOCATION, errAECoercionFail);
    // Tested before the documents, so a results window stands for the files it lists and not for
    // what it shows.
    if (IsResultsWindow(window))
        return SourcesForResultsWindow(window);
    const long shown = CountShownDocuments(window);
    MutableArray sources;
    for (long index = 1; index <= shown; ++index) {
        auto* document = dynamic_cast<CDocument*>(window->GetDocument('docu', index).Get());
        // A null from the cast, or a document without text, adds nothing. A window that has only
        // such documents therefore gives null.
        AppendSources(sources, SourcesForDocument(document));
    }
    // The window itself becomes the source only if it shows no documents at all but has a text
    // view in focus.
    if (shown == 0 && window->GetFocusTextView())
        return ArrayOf(SourceForWindow(window));
    return sources.Detach();
}

CFMutableArrayRef SourcesForResultsWindow(CWindow* window) {
    auto* results = dynamic_cast<CResultsWindow*>(window);
    if (!results)
        RaiseOSErr(CODE_LOCATION, errAECoercionFail);
    OSErr err = noErr;
    std::vector<ObjectRef<CFURLRef>> files = results->CopyResultFiles(&err);
    if (err)
        RaiseOSErr(CODE_LOCATION, err);
    MutableArray sources = Adopt(NewArray());
    for (const ObjectRef<CFURLRef>& url : files) {
        CWindow* itemWindow = nullptr;
        CDocument* document = nullptr;
        FSRef ref;
        if (URLIsWindowOrDocumentURL(url)) {
            // Results can outlive the windows and documents they came from. An entry that no
            // longer resolves is skipped, as is a file URL without a file behind it, so the
            // remaining results can still be searched.
            if (ResolveWindowOrDocumentURL(url, &itemWindow, &document) != noErr)
                continue;
            AppendSources(sources, document ? SourcesForDocument(document) : SourcesForWindow(itemWindow));
        } else if (CFURLGetFSRef(url, &ref)) {
            AppendSources(sources, ArrayOf(SourceForFile(nullptr, &ref, url)));
        }
    }
    return sources.Detach();
}

CFDictionaryRef SourceForDocument(CDocument* document) {
    FSRef ref;
    // An open document with a file is recorded by its file reference, under the document's display
    // name. Unsaved documents, and those whose reference cannot be had, are recorded as the
    // object.
    if (document->HasFile() && document->GetFSRef(&ref) == noErr)
        return SourceForFile(DisplayName(document), &ref, nullptr);
    return ObjectSource(kTypeDocument, DisplayName(document), document);
}

CFDictionaryRef SourceForWindow(CWindow* window) { return ObjectSource(kTypeWindow, DisplayName(window), window); }

CFDictionaryRef SourceForFile(CFStringRef name, const FSRef* ref, CFURLRef url) {
    // A given URL is retained, while a created one is already owned and is adopted; both are then
    // released alike at the end.
    ObjectRef<CFURLRef> location = url ? ObjectRef<CFURLRef>(url) : Adopt(CFURLCreateFromFSRef(nullptr, ref));
    if (!location)
        RaiseOSErr(CODE_LOCATION, kCannotMakeErr);
    // The name is the given one, else the file system's, else the last part of the URL. It is only
    // a label; the item is found through the reference and location.
    ObjectRef<CFStringRef> shown = name ? ObjectRef<CFStringRef>(name) : Adopt(FSRefHolder(ref).CopyName());
    if (!shown)
        shown = Adopt(CFURLCopyLastPathComponent(location));
    auto bytes = Adopt(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(ref), sizeof *ref));
    auto properties = Adopt(FileProperties(location));
    CFMutableDictionaryRef record = NewDictionary();
    CFDictionarySetValue(record, kSourceTypeKey, kTypeFSRef);
    CFDictionarySetValue(record, kSourceNameKey, shown ? shown.Get() : CFSTR(""));
    CFDictionarySetValue(record, kSourceRefKey, bytes);
    CFDictionarySetValue(record, kSourceLocationKey, location);
    CFDictionarySetValue(record, kSourcePropertiesKey, properties);
    return record;
}

// Documents count even at depth 0, so a lone open document gives a source here, whereas
// DoMultiFileSearchEvent may decline it.
CFMutableArrayRef ResolveSearchSourcesWithRecordFlags(const AERecord& options, const AEDesc& descriptor) {
    const CAERecord& record = CAERecord::Over(options);
    return ResolveSearchSources(record.GetBoolean('Invi', false, kAEFlagQuiet), descriptor,
                                record.GetBoolean('(..)', false, kAEFlagQuiet), true, 0);
}

CFMutableArrayRef SourcesFromItemList(const SourceNodeDataArray& items, OSErr* err) {
    *err = noErr;
    // Errors raised by the helpers are turned into *err here, so callers need no handler for
    // Exception. Sources gathered before the failure are released and not returned.
    try {
        MutableArray sources = Adopt(NewArray());
        const SInt32 count = items.GetCount();
        for (SInt32 index = 0; index < count; ++index) {
            const SourceNodeData item = items.GetItemAt(index);
            // A group is no place to search, so it adds no record of its own and needs no
            // location.
            if (item.kind & kSourceNodeGroupFlag)
                continue;
            FSRef ref;
            CWindow* window = nullptr;
            CDocument* document = nullptr;
            switch (item.kind) {
                case kSourceNodeFile:
                case kSourceNodeFolder:
                case kSourceNodeDiskBrowser:
                case kSourceNodeSpotlightSearch:
                case kSourceNodeXcodeProject:
                    if (!item.location || !CFURLGetFSRef(item.location, &ref))
                        RaiseOSErr(CODE_LOCATION, fnfErr);
                    // SourceForFile is called directly, without the check for items that are never
                    // searched, so a project that was put in the list gives a record.
                    AppendSources(sources, ArrayOf(SourceForFile(nullptr, &ref, item.location)));
                    break;
                case kSourceNodeOpenDocument:
                    // An open document may be stored under a window or document URL, or under a
                    // plain file URL. The first kind must still be open, or the whole list fails;
                    // the second needs only the file.
                    if (item.location && URLIsWindowOrDocumentURL(item.location)) {
                        if (OSStatus status = ResolveWindowOrDocumentURL(item.location, &window, &document))
                            RaiseOSErr(CODE_LOCATION, status);
                        AppendSources(sources, document ? SourcesForDocument(document) : SourcesForWindow(window));
                    } else if (item.location && CFURLGetFSRef(item.location, &ref)) {
                        AppendSources(sources, ArrayOf(SourceForFile(nullptr, &ref, item.location)));
                    } else {
                        RaiseOSErr(CODE_LOCATION, fnfErr);
                    }
                    break;
                case kSourceNodeSearchResultsBrowser:
                    if (!item.location)
                        RaiseOSErr(CODE_LOCATION, fnfErr);
                    if (OSStatus status = ResolveWindowOrDocumentURL(item.location, &window, &document))
                        RaiseOSErr(CODE_LOCATION, status);
                    // Raises errAECoercionFail if the URL led to something other than a results
                    // window, a null window included.
                    AppendSources(sources, SourcesForResultsWindow(window));
                    break;
                default:
                    break;
            }
        }
        return sources.Detach();
    } catch (const Exception& e) {
        *err = static_cast<OSErr>(e.GetError());
        return nullptr;
    }
}

bool FilterRecordFromNamePatterns(const AERecord& record, AERecord* filter) {
    CAETempDesc patterns;
    // Without 'Npat' the filter is left untouched, so the caller can go on to its next place to
    // look.
    if (!CAERecord::Over(record).GetParamDesc('Npat', patterns, typeAEList, kAEFlagQuiet | kAEFlagCoercionQuiet))
        return false;
    CAEList terms;
    terms.SetEmptyList();
    const long count = CAEList::Over(patterns).CountItems();
    for (long index = 1; index <= count; ++index) {
        CAETempDesc pattern;
        CAEList::Over(patterns).GetNthDesc(index, pattern, typeUnicodeText, 0);
        CAETempRecord term;
        term.PutEnum('Fiel', 'Fnam', 0);
        term.PutEnum('Oper', '+Wld', 0);
        term.PutParamDesc('Opnd', pattern, 0);
        terms.AppendDesc(term);
    }
    CAETempRecord made;
    made.PutEnum('FltM', 'orF ', 0);
    made.PutParamDesc('FltT', terms, 0);
    // What filter held is disposed before the copy goes in. A copy is needed because made is a
    // temporary of this function.
    CAEDesc::Over(*filter).Dispose();
    CAEDesc::DuplicateDesc(made, *filter);
    return true;
}

// --- The request ---------------------------------------------------------------------------------

bool DoMultiFileSearchEvent(TAEServerEvent& event, const AEDesc& searchIn) {
    const CAERecord& parameters = CAERecord::Over(event.GetEvent());
    const AEEventID kind = event.GetEventID();
    CAETempDesc options;
    const bool hasOptions = parameters.GetParamDesc('Opts', options, typeAERecord, kAEFlagQuiet);
    const CAERecord& optionRecord = CAERecord::Over(options);
    const bool resultsWanted = kind == 'Find' && hasOptions &&
                               (optionRecord.GetBoolean('Orsl', false, kAEFlagQuiet) ||
                                optionRecord.GetBoolean('Rrsl', false, kAEFlagQuiet));
    // Decides who handles a lone open document. A find in one document that is not in a list and
    // asks for no results gets no sources, so this returns false; the same document in a list of
    // one gives a source.
    const bool documentsCount = searchIn.descriptorType == typeAEList || resultsWanted;
    MutableArray sources = Adopt(ResolveSearchSources(parameters.GetBoolean('Invi', false, kAEFlagQuiet), searchIn,
                                                      parameters.GetBoolean('(..)', false, kAEFlagQuiet),
                                                      documentsCount, 0));
    if (!sources)
        return false;
    if (!gPipeline)
        RaiseOSErr(CODE_LOCATION, errAEEventNotHandled);

    MultiFileSearchRequest request;
    // The request holds on to the event, because the answer is sent by the pipeline when it ends,
    // which can be after this function has returned.
    request.event = SmartPtr<TAEServerEvent>(&event);
    request.kind = kind;
    request.engineID = Adopt(CreateUUIDString());
    if (!request.engineID)
        RaiseOSErr(CODE_LOCATION, kCannotMakeErr);
    if (kind == 'Extr')
        request.extractBuffer = std::make_unique<VBuffer>(kExtractGrowBytes);
    request.sharedParameters = Adopt(NewDictionary());
    request.engineArguments = Adopt(NewDictionary());
    CFMutableDictionaryRef shared = request.sharedParameters.Get();
    CFMutableDictionaryRef engine = request.engineArguments.Get();
    CFDictionarySetValue(shared, kMFSResultsKey, Adopt(NewArray()).Get());

    SearchParameters search;
    // Without 'Opts' the search keeps the settings a new SearchParameters starts with.
    if (hasOptions)
        search.ReadFromRecord(options, true);
    CAETempDesc filterRecord;
    ReadFilterRecord(parameters, hasOptions ? &options : nullptr, filterRecord);
    if (FilterHasTerms(filterRecord)) {
        request.filter = std::make_unique<CFileFilter>();
        if (OSErr err = request.filter->SetFromRecord(filterRecord.Ptr()))
            RaiseOSErr(CODE_LOCATION, err);
        // The dictionary stores only an address and does not keep the filter alive, so the request
        // must outlive every reader of this entry. Moving the request later is fine: the
        // unique_ptr changes hands but the filter stays at the same address.
        const SInt64 address = static_cast<SInt64>(reinterpret_cast<intptr_t>(request.filter.get()));
        CFDictionarySetValue(shared, kMFSFilterInstanceKey,
                             Adopt(CFNumberCreate(nullptr, kCFNumberSInt64Type, &address)).Get());
    }

    CFDictionarySetValue(shared, kMFSScanSourcesKey, sources);
    const bool literal = search.mode != kSearchModeGrep;
    SetInBoth(shared, engine, kMFSSearchStringKey, PreparedString(parameters, keyDirectObject, literal));
    if (kind == 'Repl') {
        SetInBoth(shared, engine, kMFSReplaceStringKey, PreparedString(parameters, 'Repl', literal));
        // A replace event that does not say how to save is treated as 'ask '.
        const OSType saving = parameters.GetEnum('savo', 'ask ', kAEFlagQuiet);
        CFDictionarySetValue(shared, kMFSSaveModeKey, Adopt(CopyFourCharString(saving)).Get());
    }
    SetInBoth(shared, engine, kMFSUseGrepKey, search.mode == kSearchModeGrep ? kCFBooleanTrue : kCFBooleanFalse);
    SetInBoth(shared, engine, kMFSCaseSensitiveKey, search.caseSensitive ? kCFBooleanTrue : kCFBooleanFalse);
    SetInBoth(shared, engine, kMFSMatchWordsKey, search.entireWord ? kCFBooleanTrue : kCFBooleanFalse);
    // As with the filter, this is a bare pointer into the request. Both dictionaries lead to the
    // one buffer, which the request owns.
    if (request.extractBuffer)
        SetInBoth(shared, engine, kMFSAccumulatedTextKey, NSValue::valueWithPointer(request.extractBuffer.get()));
    if (kind == 'Find' || kind == 'Repl')
        SetBoolean(engine, kMFSRecordReplaceResultsKey, true);
    PutEventFlags(parameters, shared);
    // The shared dictionary refers to the same engine dictionary, not a copy, so later changes to
    // it show through both. The new UUID keeps its key apart from the fixed keys.
    CFDictionarySetValue(shared, request.engineID, engine);

    // Must come before the handover, since the pipeline may start its workers as soon as it is
    // called.
    ResolveOpenDocumentFiles();
    // Ownership of the dictionaries, filter and buffer passes here, so request, shared and engine
    // must not be used afterwards.
    gPipeline(std::move(request));
    return true;
}
