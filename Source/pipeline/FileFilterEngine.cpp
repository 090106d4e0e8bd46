/*
 * Sieves the scanner's records one at a time: ProcessRecord reads the type of a record's source,
 * puts the question to FilterFileSource or FilterURLSource, and hands the record on only after a
 * yes. The file test goes from cheap to costly: stored properties, name and type come first, then
 * the user's filter, and a wait for the main thread comes only for files still undecided. For a
 * URL source the name and the user's filter decide. Both tests are static and get the run's
 * settings from the parameters; the list of excluded text types is the one thing kept between
 * calls.
 */
#include "pipeline/FileFilterEngine.h"

#include "CoreFoundation/CFNumber.h"
#include "CoreServices/UTType.h"
#include "Foundation/NSURLResourceValues.h"
#include "Foundation/NSValue.h"
#include "documents/MAEDocManager.h"
#include "files/CFileFilter.h"
#include "files/ZipArchiveReader.h"
#include "foundation/CFURLUtilities.h"
#include "foundation/CFUtilities.h"
#include "foundation/CPrefManager.h"
#include "foundation/FileContentRecognition.h"
#include "foundation/FileTypeTests.h"
#include "foundation/FolderScanning.h"
#include "foundation/ObjectRef.h"
#include "pipeline/MainThreadCalls.h"

#include <mutex>
#include <vector>

namespace {

const CFStringRef kTextFilesOnlyKey = CFSTR("TextFilesOnly");
const CFStringRef kSearchCompressedFilesKey = CFSTR("SearchCompressedFiles");
const CFStringRef kFilterInstanceKey = CFSTR("FilterInstancePtr");
const CFStringRef kTextFileUTIExclusionsKey = CFSTR("TextFileUTIExclusions");

// "TextFileUTIExclusions", read once per process; items that are not strings are left out.
const std::vector<ObjectRef<CFStringRef>>& TextTypeExclusions() {
    // The first caller fills the list and call_once makes any other task wait for it; afterwards
    // it is only read, so no lock is needed. A preference changed later has no effect until the
    // next launch.
    static std::once_flag once;
    static std::vector<ObjectRef<CFStringRef>> exclusions;
    std::call_once(once, [] {
        CPrefManager* prefs = CPrefManager::Shared();
        OSStatus err = noErr;
        auto array = Adopt(prefs ? prefs->CopyArray(kTextFileUTIExclusionsKey, &err) : nullptr);
        for (CFIndex i = 0; array && i < CFArrayGetCount(array); ++i) {
            CFTypeRef item = CFArrayGetValueAtIndex(array, i);
            if (item && CFGetTypeID(item) == CFStringGetTypeID())
                exclusions.emplace_back(static_cast<CFStringRef>(item));
        }
    });
    return exclusions;
}

bool IsExcludedTextType(CFStringRef uti) {
    if (!uti)
        return false;
    // Conformance rather than equality: an entry public.text also excludes a public.plain-text
    // file, because that type conforms to it.
    for (const auto& excluded : TextTypeExclusions())
        if (UTTypeConformsTo(uti, excluded))
            return true;
    return false;
}

bool MatchesFilter(CFileFilter* filter, FileFilterItem* item) {
    bool matched = false;
    return filter->MatchItem(item, &matched) == noErr && matched;
}

struct OpenDocumentQuestion {
    CFURLRef location;
    bool open = false;
};

// Documents are the main thread's; the task asks there and waits.
bool IsOpenAsDocument(CFURLRef location) {
    // The struct can live on this task's stack because the call returns only after the main thread
    // has answered. The lambda captures nothing, so that it can be passed as a plain function;
    // question and answer both travel through the context pointer.
    OpenDocumentQuestion question{location};
    CallOnMainThreadAndWait(
        [](void* context) {
            auto* asked = static_cast<OpenDocumentQuestion*>(context);
            asked->open = FindOpenDocumentByURL(asked->location, nullptr);
            return OSStatus(noErr);
        },
        &question);
    return question.open;
}

// The name a URL source is judged by: an archive member's name (its query),
// else the last path component as shown.
ObjectRef<CFStringRef> NameOfURLSource(CFURLRef url) {
    if (URLIsZipFileURL(url))
        return Adopt(CFURLCopyQueryString(url, CFSTR("")));
    return Adopt(CFURLCopyDisplayLastPathComponent(url));
}

CFDictionaryRef DictionaryValue(CFDictionaryRef dictionary, CFStringRef key) {
    CFTypeRef value = dictionary ? CFDictionaryGetValue(dictionary, key) : nullptr;
    return value && CFGetTypeID(value) == CFDictionaryGetTypeID() ? static_cast<CFDictionaryRef>(value) : nullptr;
}

}  // namespace

CFileFilter* FileFilterOfParameters(CFDictionaryRef parameters) {
    CFTypeRef value = parameters ? CFDictionaryGetValue(parameters, kFilterInstanceKey) : nullptr;
    if (!value)
        return nullptr;
    // Numbers are tested before NSValue because NSNumber is itself an NSValue. An address of 0
    // comes out as null, the same as a run without a filter.
    if (CFGetTypeID(value) == CFNumberGetTypeID()) {
        SInt64 address = 0;
        CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt64Type, &address);
        return reinterpret_cast<CFileFilter*>(static_cast<intptr_t>(address));
    }
    if (auto* pointer = NSDynamicCast<NSValue>(value))
        return static_cast<CFileFilter*>(pointer->pointerValue());
    return nullptr;
}

MPTransformTask* FileFilterEngine::Create(CFDictionaryRef arguments, CFStringRef uniqueID, MPQueueID statusQueue,
                                          MPQueueID terminationQueue, SInt32 taskFlags, volatile UInt8* cancelFlag) {
    return new FileFilterEngine(arguments, uniqueID, statusQueue, terminationQueue, taskFlags, cancelFlag);
}

void FileFilterEngine::ProcessRecord(CFDictionaryRef parameters, CFDictionaryRef, CFDictionaryRef record) {
    if (!record)
        return;
    if (RecordHasError(record)) {
        PassOn(parameters, record);
        return;
    }
    CFDictionaryRef source = DictionaryValue(record, kPipelineSourceDataKey);
    CFStringRef type = CFDictionaryGetString(source, kSourceDataTypeKey, CFSTR(""));
    bool passes = true;
    if (CFEqual(type, kSourceTypeFSRef)) {
        FSRef ref;
        GetFSRefFromData(CFDictionaryGetData(source, kSourceDataRefKey), &ref);
        // The location is optional: one that is missing or not a URL goes on as null, and
        // FilterFileSource then leaves out the open-document question.
        CFTypeRef location = CFDictionaryGetValue(source, kSourceDataLocationKey);
        passes = FilterFileSource(&ref,
                                  location && CFGetTypeID(location) == CFURLGetTypeID() ? static_cast<CFURLRef>(location)
                                                                                        : nullptr,
                                  DictionaryValue(source, kSourceDataPropertiesKey), parameters);
    } else if (CFEqual(type, kSourceTypeURL)) {
        // Here the key that holds FSRef data for a file source holds the URL itself; a missing or
        // mistyped one drops the record.
        CFTypeRef url = source ? CFDictionaryGetValue(source, kSourceDataRefKey) : nullptr;
        passes = url && CFGetTypeID(url) == CFURLGetTypeID() &&
                 FilterURLSource(static_cast<CFURLRef>(url), parameters);
    }
    // Asked after the test, so a record whose test was still running when the cancel came is
    // dropped too.
    if (passes && !IsCancelled())
        PassOn(parameters, record);
}

bool FileFilterEngine::FilterFileSource(const FSRef* ref, CFURLRef location, CFDictionaryRef properties,
                                        CFDictionaryRef parameters) {
    const bool textOnly = CFDictionaryGetBoolean(parameters, kTextFilesOnlyKey, false);
    const bool searchCompressed = CFDictionaryGetBoolean(parameters, kSearchCompressedFilesKey, true);
    CFileFilter* filter = FileFilterOfParameters(parameters);
    CFStringRef uti = CFDictionaryGetString(properties, static_cast<CFStringRef>(NSURLTypeIdentifierKey));
    // No properties, or properties without the regular-file flag, count as not regular, so the
    // record is dropped before anything else is asked.
    if (!properties || !CFDictionaryGetBoolean(properties, static_cast<CFStringRef>(NSURLIsRegularFileKey), false))
        return false;
    CFStringRef name = CFDictionaryGetString(properties, static_cast<CFStringRef>(NSURLNameKey));
    if (name && NSStringFinderAdditions::isFinderAdminDataFileName(name))
        return false;
    if (!searchCompressed && (URLIsGzipFile(location, uti, nullptr) || URLIsBzip2File(location, uti, nullptr)))
        return false;
    // Stays true when any kind of file is wanted, so the text tests at the end are then skipped.
    bool looksText = true;
    if (textOnly) {
        if (IsExcludedTextType(uti))
            return false;
        FSCatalogInfo info{};
        HFSUniStr255 fileName{};
        // A file whose catalog info cannot be read is refused here, whereas the filter step below
        // goes on without the info.
        if (FSGetCatalogInfo(ref, kFSCatInfoNodeFlags | kFSCatInfoPermissions | kFSCatInfoFinderInfo, &info, &fileName,
                             nullptr, nullptr) != noErr)
            return false;
        looksText = FSRefLooksLikeText(ref, &info, &fileName, false);
    }
    // The user's filter comes before the remaining text tests, so that their costlier work is
    // spent only on files it accepts.
    if (filter) {
        FSCatalogInfo info{};
        bool hasInfo = FSGetCatalogInfo(ref, kFSCatInfoNodeFlags | kFSCatInfoAllDates | kFSCatInfoFinderInfo, &info,
                                        nullptr, nullptr, nullptr) == noErr;
        FileFilterItem item(*filter, ref, hasInfo ? &info : nullptr);
        if (!MatchesFilter(filter, &item))
            return false;
    }
    if (looksText)
        return true;
    // Text-only, and the quick test did not recognise the file.
    if (URLIsZipArchive(location, uti))
        return false;
    if (location && IsOpenAsDocument(location))
        return true;
    return FileLooksLikeText(const_cast<NSURL*>(static_cast<const NSURL*>(location)),
                             const_cast<NSDictionary*>(static_cast<const NSDictionary*>(properties)), true);
}

bool FileFilterEngine::FilterURLSource(CFURLRef url, CFDictionaryRef parameters) {
    const bool textOnly = CFDictionaryGetBoolean(parameters, kTextFilesOnlyKey, true);
    CFileFilter* filter = FileFilterOfParameters(parameters);
    if (textOnly) {
        auto name = NameOfURLSource(url);
        // A zip URL without a query has no member name and is refused here.
        if (!name || CFStringGetLength(name) == 0 || !FileNameIsText(name))
            return false;
    }
    if (!filter)
        return true;
    FileFilterItem item(*filter, url);
    return MatchesFilter(filter, &item);
}
