#pragma once
// The stages of the text-factory actions that rewrite a record's text with
// one of the text commands ("ChangeCase", "ZapGremlins", "Entab", "Detab",
// "NormalizeLineEndings", "RunAppleScript"), and the two that only change how
// the text will be saved ("ChangeLineEndings", "ChangeTextEncoding").
//
// Options are read for every record with the typed dictionary getters (a
// missing key or a value of another type gives the default):
//   ChangeCase      "ChangeCaseAction": RaiseCase, LowerCase, FormWords,
//                   FormSentences, CapLines (anything else: every record
//                   fails with paramErr); changed whenever it succeeds
//   ZapGremlins     "ZapGremlinsAction": ZapDelete, ReplaceWithCode,
//                   ReplaceWithChar ("ReplacementChar": its first unit),
//                   ReplaceWithEntity; "Zap8Bit", "ZapNulls", "ZapControls",
//                   "ConvertToASCII", "AllowNamedEntities" (all false)
//   Entab, Detab    "TabWidth" (0: every record fails with paramErr)
//   ChangeLineEndings   "LineEndType": "CR  ", "LF  " (default), "CRLF"
//   ChangeTextEncoding  "TextEncoding": an encoding or a Unicode form code
//
// A stage serves one pipeline task: its option members belong to the record
// being processed. Failures become the record's "ErrorData".

#include "pipeline/MPTextTransformTask.h"

#include <atomic>

// The form codes "ChangeTextEncoding" takes besides plain encodings, and the
// file kind each gives.
enum : SInt32 {
    kEncodingFormUTF16BENoBOM = '16nb',
    kEncodingFormUTF16LENoBOM = '61nb',
    kEncodingFormUTF8NoBOM = '08nb',
    kEncodingFormUTF16BE = 'ut16',
    kEncodingFormUTF16LE = '61tu',
    kEncodingFormUTF8 = 'utf8',
};
// The file kind for a "TextEncoding" value (0 Mac Roman, 1-3 the forms
// without a mark, 257-259 those with one, 4 any other encoding).
SInt32 TextFileKindForEncodingValue(SInt32 value);
// "LineEndType" as a "TextFileLineEnds" value: 0 CR, 2 CRLF, 1 for anything else.
SInt32 LineEndsForLineEndType(CFStringRef type);

// The stage's factory, declared once for each class.
#define QL_DECLARE_STAGE_FACTORY                                                                              \
    static MPTransformTask* Create(CFDictionaryRef arguments, CFStringRef uniqueID, MPQueueID statusQueue,  \
                                   MPQueueID terminationQueue, SInt32 taskFlags, volatile UInt8* cancelFlag)

// A text stage whose routine takes a cancel flag: the flag follows the
// pipeline's at the start of every record.
class MPCancellableTextTask : public MPTextTransformTask {
public:
    using MPTextTransformTask::MPTextTransformTask;

protected:
    // The routine's flag, set from the pipeline's; true when already cancelled.
    const std::atomic<bool>* RoutineCancelFlag() {
        routineCancel.store(IsCancelled());
        return &routineCancel;
    }

private:
    std::atomic<bool> routineCancel{false};
};

class MPCaseChanger : public MPTextTransformTask {
public:
    using MPTextTransformTask::MPTextTransformTask;
    QL_DECLARE_STAGE_FACTORY;
    void SetOptions(CFDictionaryRef options) override;
    CFStringRef TransformText(const UniChar* characters, CFIndex length, bool* changed, OSStatus* err) override;

private:
    OSType action = 0;
};

class MPGremlinZapper : public MPTextTransformTask {
public:
    using MPTextTransformTask::MPTextTransformTask;
    QL_DECLARE_STAGE_FACTORY;
    void SetOptions(CFDictionaryRef options) override;
    CFStringRef TransformText(const UniChar* characters, CFIndex length, bool* changed, OSStatus* err) override;

private:
    UInt32 kinds = 0;
    OSType action = 0;
    UniChar replacement = 0;
};

class MPEntabber : public MPTextTransformTask {
public:
    using MPTextTransformTask::MPTextTransformTask;
    QL_DECLARE_STAGE_FACTORY;
    void SetOptions(CFDictionaryRef options) override;
    CFStringRef TransformText(const UniChar* characters, CFIndex length, bool* changed, OSStatus* err) override;

protected:
    virtual bool Entabs() const { return true; }
    SInt32 tabWidth = 0;
};

class MPDetabber : public MPEntabber {
public:
    using MPEntabber::MPEntabber;
    QL_DECLARE_STAGE_FACTORY;

protected:
    bool Entabs() const override { return false; }
};

class MPLineEndingNormalizer : public MPTextTransformTask {
public:
    using MPTextTransformTask::MPTextTransformTask;
    QL_DECLARE_STAGE_FACTORY;
    void SetOptions(CFDictionaryRef) override {}
    CFStringRef TransformText(const UniChar* characters, CFIndex length, bool* changed, OSStatus* err) override;
};

// "RunAppleScript": the script file's "ApplyTextTransform" handler (else its
// run handler) gets the text on the main thread and answers the new one. A
// "ScriptFile" that cannot be resolved fails every record with the
// resolver's status; this system has no scripting component, so a resolved
// one fails with badComponentInstance (OSAScriptFiles.h).
class MPOSAScriptRunner : public MPTextTransformTask {
public:
    using MPTextTransformTask::MPTextTransformTask;
    QL_DECLARE_STAGE_FACTORY;
    void SetOptions(CFDictionaryRef options) override;
    CFStringRef TransformText(const UniChar* characters, CFIndex length, bool* changed, OSStatus* err) override;

private:
    OSStatus scriptStatus = 0;
    FSRef scriptFile{};
};

class MPLineEndingChanger : public MPTransformTask {
public:
    using MPTransformTask::MPTransformTask;
    QL_DECLARE_STAGE_FACTORY;
    void ProcessRecord(CFDictionaryRef parameters, CFDictionaryRef stageParameters, CFDictionaryRef record) override;
};

class MPTextEncodingChanger : public MPTransformTask {
public:
    using MPTransformTask::MPTransformTask;
    QL_DECLARE_STAGE_FACTORY;
    void ProcessRecord(CFDictionaryRef parameters, CFDictionaryRef stageParameters, CFDictionaryRef record) override;
};

// Defines T::Create.
#define QL_DEFINE_STAGE_FACTORY(T)                                                                              \
    MPTransformTask* T::Create(CFDictionaryRef arguments, CFStringRef uniqueID, MPQueueID statusQueue,          \
                               MPQueueID terminationQueue, SInt32 taskFlags, volatile UInt8* cancelFlag) {     \
        return new (std::nothrow) T(arguments, uniqueID, statusQueue, terminationQueue, taskFlags, cancelFlag); \
    }
