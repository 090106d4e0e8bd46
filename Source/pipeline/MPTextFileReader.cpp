/*
 * Turns a pipeline record that names a text source into a fresh record carrying the text itself or
 * a reference to the open object that has it. ProcessRecord waits for memory if enough has been
 * added, then lets ReadSource pick a reader by the source's type string. The reader fills one
 * SourceText, from which CreateOutgoingRecord builds the dictionary that is passed on, with the
 * text's details or with error data. Text read from files and archive entries is added to the
 * pipeline's memory count before the record leaves. The workers of one reader share
 * addedSinceWait, which decides when the next wait is due.
 */
#include "pipeline/MPTextFileReader.h"

#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/NSLog.h"
#include "CoreServices/Files.h"
#include "documents/CTextDocument.h"
#include "documents/DocumentTextView.h"
#include "documents/MAEDocManager.h"
#include "documents/TextEncodings.h"
#include "files/ZipArchiveReader.h"
#include "foundation/CFUtilities.h"
#include "foundation/CPrefManager.h"
#include "foundation/DocumentTextServices.h"
#include "foundation/ObjectBridge.h"
#include "foundation/ObjectRef.h"
#include "pipeline/PipelineTextFileRead.h"
#include "textengine/CTextStorage.h"
#include "windows/CWindow.h"

#include <cstdlib>
#include <optional>

const CFStringRef kPipelineFileReadStampKey = CFSTR("TextFileReadStamp");
const CFStringRef kPipelineProvisionalEncodingKey = CFSTR("TextFileEncodingProvisional");

namespace {

constexpr OSType kTextDocumentClass = 'TxtD';
// Marks an encoding that is not known. It reaches the record as 65535, so it stays distinct from
// 0, the code for Mac OS Roman.
constexpr UInt32 kNoEncodingCode = 0xFFFF;

// What reading one source produced.
struct SourceText {
    // A successful read sets either container or contents: container refers to an object that
    // already holds the text, contents is a string made for this record.
    ObjectRef<CFTypeRef> container;
    ObjectRef<CFStringRef> contents;
    SInt32 encoding = 0, lineEnds = 0, kind = 0;
    // Left empty by string sources and by archive entries read from the archive; the record then
    // has no such key, which differs from false.
    std::optional<bool> wasOpen;
    // Bytes charged to the pipeline's count. It stays 0 for containers and for string sources.
    SInt64 memory = 0;
    ObjectRef<CFDataRef> stamp;
    bool provisional = false;
    // Words from a failed file read. Other failures leave it null, and the error data then gets an
    // empty string.
    ObjectRef<CFStringRef> message;
};

bool ShouldPrintPaths() {
    const char* value = std::getenv("MPFileReaderPrintPaths");
    if (!value)
        return false;
    // Only the first character counts: "10" and "yes" switch logging on, "0" does not. For an
    // empty value this is the terminating zero, which the next line accepts.
    const char first = value[0];
    return first == 0 || first == '1' || first == 'y' || first == 'Y' || first == 't' || first == 'T';
}

// The user's line break for new text ("DefaultLineBreakCharacter": 3 CRLF,
// 2 CR, anything else LF) as a line-break style.
SInt32 DefaultLineBreakStyle() {
    CPrefManager* prefs = CPrefManager::Shared();
    const SInt32 code = prefs && prefs->HasPref(CFSTR("DefaultLineBreakCharacter"))
                            ? static_cast<SInt32>(prefs->GetUInt32(CFSTR("DefaultLineBreakCharacter")))
                            : 1;
    return code == 3 ? kLineBreakStyleCRLF : code == 2 ? kLineBreakStyleCR : kLineBreakStyleLF;
}

// 0 CR, 1 LF, 2 CRLF as a document's line-break property gives them; the
// Unicode separators, which that property cannot name, count as CR.
SInt32 LineEndsOfDocument(CTextDocument* document) {
    const int style = document->GetLineBreakStyle();
    return style == kLineBreakStyleCRLF || style == kLineBreakStyleLF ? style : kLineBreakStyleCR;
}

// Fills in what an open document can tell without copying its text, so contents and memory stay
// unset. Callers that know better overwrite fields afterwards: ReadFileSource the kind,
// ReadDocumentSource and ReadWindowSource the container.
void TakeOpenDocument(CTextDocument* document, SourceText* out) {
    out->container = ObjectBridge::bridgeWithObject(document);
    out->encoding = static_cast<SInt32>(document->GetTextEncoding());
    out->lineEnds = LineEndsOfDocument(document);
    out->kind = 0;
    out->wasOpen = true;
}

SmartPtr<CTextDocument> OpenTextDocumentFor(CFURLRef url) {
    MAEDocManager* manager = MAEDocManager::Get();
    if (!manager || !url)
        return nullptr;
    SmartPtr<CDocument> document = manager->LookUpDocumentForURL(url, kTextDocumentClass);
    // The cast gives null both for a failed lookup and for a document of another class, so callers
    // read the source itself in either case.
    return SmartPtr<CTextDocument>(dynamic_cast<CTextDocument*>(document.Get()));
}

OSStatus ReadFileSource(CFDictionaryRef source, SourceText* out) {
    ObjectRef<CFURLRef> url = Adopt(CopySourceFileURL(source));
    if (!url)
        return kUnknownSourceTypeErr;
    // Logged before the look for an open document, so a file whose text comes from its document is
    // logged too.
    if (ShouldPrintPaths())
        NSLog(NSSTR("%@"), url.Get());
    if (SmartPtr<CTextDocument> document = OpenTextDocumentFor(url)) {
        TakeOpenDocument(document.Get(), out);
        out->kind = static_cast<SInt32>(document->GetSaveFormat());
        return noErr;
    }
    PipelineFileText text;
    if (OSStatus err = ReadTextFileForPipeline(url, &text)) {
        // The text is dropped on failure; only the reader's words survive, for the error data.
        out->message = std::move(text.message);
        return err;
    }
    const CFIndex length = static_cast<CFIndex>(text.length);
    out->contents = Adopt(CreateStringAdoptingText(std::move(text.units), text.length));
    if (!out->contents)
        return memFullErr;
    // For example, 8,388,608 units charge 16,777,216 bytes, which is exactly
    // kReaderMemoryWaitSlack and so makes a wait due by itself.
    out->memory = 2 * static_cast<SInt64>(length);
    out->encoding = static_cast<SInt32>(EncodingCodeForFileKind(text.kind, text.encoding));
    out->kind = text.kind;
    out->lineEnds = text.lineBreakStyle;
    // Text without a line break says nothing about its style, so the user's preference replaces
    // the reported one. A one-line file goes out as CRLF when the preference is 3.
    if (!text.foundLineBreak)
        out->lineEnds = DefaultLineBreakStyle();
    out->wasOpen = false;
    // The stamp travels as the raw bytes of the struct, so whoever unpacks it must use the same
    // layout. If the data cannot be created, the read still succeeds and the key is left out.
    out->stamp = Adopt(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(&text.stamp), sizeof text.stamp));
    out->provisional = text.provisionalEncoding;
    return noErr;
}

OSStatus ReadDocumentSource(CFDictionaryRef source, SourceText* out) {
    auto* document = SourceDataObject<CTextDocument>(source);
    if (!document)
        return kUnknownSourceTypeErr;
    TakeOpenDocument(document, out);
    // Replaces the bridge object with the reference the record came with.
    out->container = CFDictionaryGetValue(source, kSourceDataRefKey);
    return noErr;
}

// A window's text is its focus view's; the encoding and line breaks are
// those of the document the view shows, when it shows one.
OSStatus ReadWindowSource(CFDictionaryRef source, SourceText* out) {
    CFTypeRef reference = CFDictionaryGetValue(source, kSourceDataRefKey);
    auto* window = SourceDataObject<CWindow>(source);
    if (!window)
        return kUnknownSourceTypeErr;
    DocumentTextView* view = window->GetFocusTextView();
    CTextStorage* storage = view ? view->GetTextStorage() : nullptr;
    // Without a document only the encoding is marked as unknown; the line ends and the kind keep
    // their 0.
    if (CTextDocument* document = storage ? storage->GetDocument() : nullptr)
        TakeOpenDocument(document, out);
    else
        out->encoding = kNoEncodingCode;
    // Must follow TakeOpenDocument, which sets the document as the container; here the window's
    // own reference has to win.
    out->container = reference;
    out->wasOpen = true;
    return noErr;
}

// The object is only checked for being a TObject. Nothing is asked of it, so the line ends and the
// kind stay 0.
OSStatus ReadTextObjectSource(CFDictionaryRef source, SourceText* out) {
    CFTypeRef reference = CFDictionaryGetValue(source, kSourceDataRefKey);
    if (!SourceDataObject<TObject>(source))
        return kUnknownSourceTypeErr;
    out->container = reference;
    out->encoding = kNoEncodingCode;
    out->wasOpen = true;
    return noErr;
}

OSStatus ReadStringSource(CFDictionaryRef source, SourceText* out) {
    auto* string = static_cast<CFStringRef>(CFDictionaryGetValueOfType(source, kSourceDataRefKey,
                                                                       CFStringGetTypeID()));
    if (!string)
        return kUnknownSourceTypeErr;
    // The 0 means no length limit. The copy is separate and mutable, so editing it leaves the
    // sender's string as it was.
    out->contents = Adopt<CFStringRef>(CFStringCreateMutableCopy(nullptr, 0, string));
    if (!out->contents)
        return memFullErr;
    out->encoding = CFDictionaryGetSInt32(source, kPipelineTextEncodingKey, 0);
    out->lineEnds = CFDictionaryGetSInt32(source, kPipelineTextLineEndsKey, 0);
    return noErr;
}

OSStatus ReadArchiveEntrySource(CFDictionaryRef source, SourceText* out) {
    auto* url = static_cast<CFURLRef>(CFDictionaryGetValueOfType(source, kSourceDataRefKey, CFURLGetTypeID()));
    if (!url || !URLIsZipFileURL(url))
        return kNotArchiveEntryErr;
    // Unlike a file source, an entry open in a document keeps kind 0.
    if (SmartPtr<CTextDocument> document = OpenTextDocumentFor(url)) {
        TakeOpenDocument(document.Get(), out);
        return noErr;
    }
    UInt32 encoding = kNoEncodingCode, lineBreaks = 0, format = kTextFileKindUndetermined;
    OSStatus status = noErr;
    out->contents = Adopt(CopyZipEntryText(url, nullptr, &encoding, &lineBreaks, &format, &status));
    // A null string with a noErr status counts as out of memory, so missing text is not taken for
    // success.
    if (!out->contents)
        return status != noErr ? status : OSStatus(memFullErr);
    out->memory = 2 * static_cast<SInt64>(CFStringGetLength(out->contents));
    // An unknown encoding stays unknown even if the format names one: 0xFFFF with a UTF-8 format
    // still goes out as 0xFFFF.
    out->encoding = static_cast<SInt32>(encoding == kNoEncodingCode
                                            ? kNoEncodingCode
                                            : EncodingCodeForFileKind(static_cast<SInt32>(format), encoding));
    out->lineEnds = static_cast<SInt32>(lineBreaks);
    out->kind = static_cast<SInt32>(format);
    return noErr;
}

// A null source, which ProcessRecord passes when the source data is no dictionary, ends as
// kUnknownSourceTypeErr like an unlisted type.
OSStatus ReadSource(CFDictionaryRef source, SourceText* out) {
    CFStringRef type = source ? CFDictionaryGetString(source, kSourceDataTypeKey) : nullptr;
    if (!type)
        return kUnknownSourceTypeErr;
    if (CFEqual(type, kSourceTypeFSRef))
        return ReadFileSource(source, out);
    if (CFEqual(type, kSourceTypeDocument))
        return ReadDocumentSource(source, out);
    if (CFEqual(type, kSourceTypeWindow))
        return ReadWindowSource(source, out);
    if (CFEqual(type, kSourceTypeAEText))
        return ReadTextObjectSource(source, out);
    if (CFEqual(type, kSourceTypeString))
        return ReadStringSource(source, out);
    if (CFEqual(type, kSourceTypeURL))
        return ReadArchiveEntrySource(source, out);
    return kUnknownSourceTypeErr;
}

// Needs 64 bits because 1,073,741,824 units already make 2,147,483,648 bytes, one more than an
// SInt32 holds. If the number cannot be created, the key is left out.
void SetSInt64(CFMutableDictionaryRef dictionary, CFStringRef key, SInt64 value) {
    ObjectRef<CFNumberRef> number = Adopt(CFNumberCreate(nullptr, kCFNumberSInt64Type, &value));
    if (number)
        CFDictionarySetValue(dictionary, key, number);
}

// Answers a reference the caller must release, or null when the dictionary cannot be made. After
// an error no text keys are written, so whatever a reader filled in before failing is dropped.
CFDictionaryRef CreateOutgoingRecord(CFTypeRef sourceData, const SourceText& text, OSStatus err) {
    CFMutableDictionaryRef record =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    if (!record)
        return nullptr;
    if (sourceData)
        CFDictionarySetValue(record, kPipelineSourceDataKey, sourceData);
    if (err != noErr) {
        SetSInt64(record, kPipelineMemoryUsageKey, 0);
        // Source data that is no dictionary still goes on in the record, but the error data is
        // made with a null source.
        auto* source = sourceData && CFGetTypeID(sourceData) == CFDictionaryGetTypeID()
                           ? static_cast<CFDictionaryRef>(sourceData)
                           : nullptr;
        ObjectRef<CFDictionaryRef> error =
            Adopt(CreateErrorData(source, err, text.message ? text.message.Get() : CFSTR("")));
        if (error)
            CFDictionarySetValue(record, kPipelineErrorDataKey, error);
        return record;
    }
    if (text.container)
        CFDictionarySetValue(record, kPipelineTextContainerKey, text.container);
    if (text.contents)
        CFDictionarySetValue(record, kPipelineTextContentsKey, text.contents);
    CFDictionarySetSInt32(record, kPipelineTextEncodingKey, text.encoding);
    CFDictionarySetSInt32(record, kPipelineTextLineEndsKey, text.lineEnds);
    CFDictionarySetSInt32(record, kPipelineTextKindKey, text.kind);
    if (text.wasOpen)
        CFDictionarySetBoolean(record, kPipelineTextWasOpenKey, *text.wasOpen);
    SetSInt64(record, kPipelineMemoryUsageKey, text.memory);
    if (text.stamp)
        CFDictionarySetValue(record, kPipelineFileReadStampKey, text.stamp);
    if (text.provisional)
        CFDictionarySetSInt32(record, kPipelineProvisionalEncodingKey, text.encoding);
    return record;
}

}  // namespace

CFURLRef CopyRecordLocator(CFDictionaryRef sourceData) {
    CFStringRef type = sourceData ? CFDictionaryGetString(sourceData, kSourceDataTypeKey) : nullptr;
    // Only file sources are asked for a stored location. It is retained because the dictionary
    // owns it, so the caller releases the result the same way on both paths.
    if (type && CFEqual(type, kSourceTypeFSRef))
        if (auto* location = static_cast<CFURLRef>(
                CFDictionaryGetValueOfType(sourceData, kSourceDataLocationKey, CFURLGetTypeID())))
            return static_cast<CFURLRef>(CFRetain(location));
    return sourceData ? CopySourceDataURL(sourceData) : nullptr;
}

// A kind that names a fixed encoding overrides the reported one, which matters only in the default
// case. A binary property list counts as UTF-8 without a byte order mark.
UInt32 EncodingCodeForFileKind(SInt32 kind, UInt32 reportedEncoding) {
    switch (kind & kTextFileKindMask) {
    case kTextFileKindMacRoman:
        return 0;
    case kTextFileKindUTF16BE:
        return kPseudoEncodingUTF16;
    case kTextFileKindUTF16LE:
        return kPseudoEncodingUTF16LE;
    case kTextFileKindUTF8:
    case kTextFileKindBinaryPropertyList:
        return kPseudoEncodingUTF8;
    case kTextFileKindUTF16BEWithBOM:
        return kPseudoEncodingUTF16BOM;
    case kTextFileKindUTF16LEWithBOM:
        return kPseudoEncodingUTF16LEBOM;
    case kTextFileKindUTF8WithBOM:
        return kPseudoEncodingUTF8BOM;
    default:
        return reportedEncoding;
    }
}

MPTransformTask* MPTextFileReader::Create(CFDictionaryRef arguments, CFStringRef uniqueID, MPQueueID statusQueue,
                                          MPQueueID terminationQueue, SInt32 taskFlags, volatile UInt8* cancelFlag) {
    // Answers null, not an exception, when there is no memory for the task.
    return new (std::nothrow)
        MPTextFileReader(arguments, uniqueID, statusQueue, terminationQueue, taskFlags, cancelFlag);
}

// The counter starts at the slack, so the first call waits. After that, texts of 10 MB and 7 MB
// make a wait due: 10 is below 16, 17 is not. The reset starts a new tally and leaves the
// pipeline's own count alone.
void MPTextFileReader::WaitForMemoryWhenDue() {
    if (addedSinceWait.load() < kReaderMemoryWaitSlack)
        return;
    WaitForMemoryBelowLimitOrOldest(*this);
    addedSinceWait.store(0);
}

void MPTextFileReader::ProcessRecord(CFDictionaryRef parameters, CFDictionaryRef, CFDictionaryRef record) {
    if (!record || IsCancelled() || RecordHasError(record)) {
        PassOn(parameters, record);
        return;
    }
    WaitForMemoryWhenDue();
    // Releases what reading this record autoreleased when the call ends, so it does not pile up
    // over a long run.
    NSAutoreleasePool pool;
    CFTypeRef sourceData = CFDictionaryGetValue(record, kPipelineSourceDataKey);
    auto* source = sourceData && CFGetTypeID(sourceData) == CFDictionaryGetTypeID()
                       ? static_cast<CFDictionaryRef>(sourceData)
                       : nullptr;
    SourceText text;
    OSStatus err = noErr;
    try {
        err = ReadSource(source, &text);
    } catch (const std::bad_alloc&) {
        // Running out of memory becomes an error of this one record, and the run can go on with
        // the next.
        err = memFullErr;
    }
    // Charged before PassOn, so the count covers the text by the time the next stage sees the
    // record. A failed read charges nothing, matching the 0 in its record.
    if (err == noErr && (text.contents || text.container)) {
        AddMemoryUsage(text.memory);
        addedSinceWait += text.memory;
    }
    ObjectRef<CFDictionaryRef> outgoing = Adopt(CreateOutgoingRecord(sourceData, text, err));
    // Without an outgoing record the text goes no further, so its charge is taken back.
    // addedSinceWait keeps the bytes, which only brings the next wait sooner.
    if (err == noErr && !outgoing && text.memory > 0)
        SubtractMemoryUsage(text.memory);
    PassOn(parameters, outgoing ? outgoing.Get() : record);
}
