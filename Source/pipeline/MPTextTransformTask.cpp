/*
 * Runs one record through a subclass's text rewrite and passes it on once, whether the rewrite
 * changed it, left it alone or failed. ProcessRecord works on a mutable copy, sets the
 * current-record members for the subclass and turns exceptions into statuses, while
 * TransformRecordText fetches the text and stores a changed result. Those members belong to the
 * stage, so only one record may be in progress at a time.
 */
#include "pipeline/MPTextTransformTask.h"

#include "CoreFoundation/CFNumber.h"
#include "foundation/Exception.h"

#include <vector>

MPTextTransformTask::~MPTextTransformTask() = default;

void MPTextTransformTask::ProcessRecord(CFDictionaryRef parameters, CFDictionaryRef stageParameters,
                                        CFDictionaryRef record) {
    if (!record)
        return;
    if (RecordHasError(record)) {
        PassOn(parameters, record);
        return;
    }
    auto copy = Adopt(CFDictionaryCreateMutableCopy(nullptr, 0, record));
    if (!copy) {
        PassOn(parameters, record);  // nothing can be changed; the record goes on as it came
        return;
    }
    auto sourceData = static_cast<CFDictionaryRef>(CFDictionaryGetValue(record, kPipelineSourceDataKey));
    currentParameters = parameters;
    currentRecord = record;
    currentSourceURL = Adopt(CopySourceDataURL(sourceData));
    OSStatus status = noErr;
    try {
        status = TransformRecordText(stageParameters ? stageParameters : parameters, copy);
    } catch (const Exception& e) {
        // An exception carrying code 0 must not pass for success, so it becomes
        // coreFoundationUnknownErr.
        status = e.GetError() ? e.GetError() : OSStatus(coreFoundationUnknownErr);
    } catch (const std::bad_alloc&) {
        // The terminal stage cancels the whole run when it sees this code.
        status = memFullErr;
    }
    currentParameters = nullptr;
    currentRecord = nullptr;
    currentSourceURL = nullptr;
    if (status != noErr)
        if (auto error = Adopt(CreateErrorData(sourceData, status, nullptr)))
            CFDictionarySetValue(copy, kPipelineErrorDataKey, error.Get());
    PassOn(parameters, copy);
}

OSStatus MPTextTransformTask::TransformRecordText(CFDictionaryRef options, CFMutableDictionaryRef copy) {
    // The result of TransformText is autoreleased; the copy retains it before this pool drains.
    NSAutoreleasePool pool;
    SetOptions(options);
    OSErr err = noErr;
    auto text = Adopt(CopyRecordText(currentRecord, &err));
    if (!text)
        return err ? err : OSStatus(paramErr);
    const CFIndex length = CFStringGetLength(text);
    // Null when the string has no directly readable UTF-16 buffer; the units are then copied into
    // a vector that lives until TransformText returns.
    const UniChar* characters = CFStringGetCharactersPtr(text);
    std::vector<UniChar> copied;
    if (!characters && length > 0) {
        copied.resize(size_t(length));
        CFStringGetCharacters(text, CFRangeMake(0, length), copied.data());
        characters = copied.data();
    }
    bool changed = false;
    OSStatus status = noErr;
    CFStringRef result = TransformText(characters ? characters : u"", length, &changed, &status);
    if (!result)
        return status ? status : OSStatus(paramErr);
    if (changed) {
        CFDictionarySetValue(copy, kPipelineTextContentsKey, result);
        CFDictionarySetValue(copy, kPipelineContentsChangedKey, kCFBooleanTrue);
    }
    return noErr;
}
