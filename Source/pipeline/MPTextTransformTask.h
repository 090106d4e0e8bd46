#pragma once
// MPTextTransformTask: the base of every stage that rewrites a record's text.
// It does the record handling: error records pass on untouched; otherwise the
// options are read (SetOptions, with the stage's own parameters or else the
// run's), the text fetched (CopyRecordText), transformed (TransformText) and,
// when the subclass says it changed, stored as "TextFileContents" with
// "ContentsChanged" true. A failure (a status, or an exception's) makes the
// record an error record with the record's source and an empty message.
// Exactly one record is passed on per record received.

#include "pipeline/MPTransformTask.h"

#include "foundation/ObjectRef.h"

class MPTextTransformTask : public MPTransformTask {
public:
    using MPTransformTask::MPTransformTask;
    ~MPTextTransformTask() override;

    void ProcessRecord(CFDictionaryRef parameters, CFDictionaryRef stageParameters, CFDictionaryRef record) override;

    // Reads the stage's settings; called for every record, before TransformText.
    virtual void SetOptions(CFDictionaryRef options) = 0;
    // The new text (autoreleased) of `length` UTF-16 units (valid during the
    // call only), or null with *err set. *changed (false on entry) says
    // whether the record takes the result.
    virtual CFStringRef TransformText(const UniChar* characters, CFIndex length, bool* changed, OSStatus* err) = 0;

protected:
    // Set only while a record is processed (null otherwise): the run's
    // parameters and the record (neither retained), and the URL of the
    // record's source (owned; null when it has none).
    CFDictionaryRef currentParameters = nullptr;
    CFDictionaryRef currentRecord = nullptr;
    ObjectRef<CFURLRef> currentSourceURL;

private:
    OSStatus TransformRecordText(CFDictionaryRef options, CFMutableDictionaryRef copy);
};
