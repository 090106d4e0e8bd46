#include "pipeline/TextTransformStages.h"

#include "CoreFoundation/CFNumber.h"
#include "CoreServices/Components.h"
#include "documents/FileReferenceRecords.h"
#include "foundation/CFUtilities.h"
#include "foundation/ObjectRef.h"
#include "transforms/ChangeCase.h"
#include "transforms/TabConversion.h"
#include "transforms/ZapGremlins.h"
#include "AppleEvents/AESend.h"
#include "pipeline/MainThreadCalls.h"
#include "pipeline/OSAScriptFiles.h"
#include "scripting/CAEDesc.h"
#include "scripting/CAERecord.h"
#include "foundation/CFStringUtilities.h"

#include <algorithm>
#include <new>

namespace {

struct NamedCode {
    const char* name;
    OSType code;
};

// The code of the name in the table (exact comparison), 0 for none.
template <size_t N> OSType CodeForName(const NamedCode (&table)[N], CFStringRef name) {
    if (!name)
        return 0;
    const std::string text = CFStringGetUTF8(name);
    for (const NamedCode& row : table)
        if (text == row.name)
            return row.code;
    return 0;
}

constexpr NamedCode kCaseActions[] = {
    {"RaiseCase", kCaseUpper},          {"LowerCase", kCaseLower},
    {"FormWords", kCaseCapitalizeWords}, {"FormSentences", kCaseCapitalizeSentences},
    {"CapLines", kCaseCapitalizeLines},
};

// The dialog also offers entities, so the factory's action understands them too.
constexpr NamedCode kZapActions[] = {
    {"ZapDelete", kZapDelete},
    {"ReplaceWithCode", kZapReplaceWithCode},
    {"ReplaceWithChar", kZapReplaceWithCharacter},
    {"ReplaceWithEntity", kZapReplaceWithEntity},
};

CFStringRef Autoreleased(CFStringRef string) {
    return string ? static_cast<CFStringRef>(CFAutorelease(string)) : nullptr;
}

}  // namespace

SInt32 TextFileKindForEncodingValue(SInt32 value) {
    switch (value) {
    case 0: return 0;
    case kEncodingFormUTF16BENoBOM: return 1;
    case kEncodingFormUTF16LENoBOM: return 2;
    case kEncodingFormUTF8NoBOM: return 3;
    case kEncodingFormUTF16BE: return 257;
    case kEncodingFormUTF16LE: return 258;
    case kEncodingFormUTF8: return 259;
    default: return 4;
    }
}

SInt32 LineEndsForLineEndType(CFStringRef type) {
    if (!type || CFStringGetLength(type) != 4)
        return 1;
    const std::string text = CFStringGetUTF8(type);
    if (text == "CR  ")
        return 0;
    if (text == "CRLF")
        return 2;
    return 1;
}

// --- ChangeCase -----------------------------------------------------------------------------

QL_DEFINE_STAGE_FACTORY(MPCaseChanger)

void MPCaseChanger::SetOptions(CFDictionaryRef options) {
    action = CodeForName(kCaseActions, CFDictionaryGetString(options, CFSTR("ChangeCaseAction")));
}

CFStringRef MPCaseChanger::TransformText(const UniChar* characters, CFIndex length, bool* changed, OSStatus* err) {
    OSErr status = noErr;
    CFStringRef result = CreateStringByChangingCase(characters, long(length), action, &status);
    *err = status;
    *changed = result != nullptr;
    return Autoreleased(result);
}

// --- ZapGremlins ----------------------------------------------------------------------------

QL_DEFINE_STAGE_FACTORY(MPGremlinZapper)

void MPGremlinZapper::SetOptions(CFDictionaryRef options) {
    action = CodeForName(kZapActions, CFDictionaryGetString(options, CFSTR("ZapGremlinsAction")));
    replacement = 0;
    if (action == kZapReplaceWithCharacter)
        if (CFStringRef text = CFDictionaryGetString(options, CFSTR("ReplacementChar")); text && CFStringGetLength(text))
            replacement = CFStringGetCharacterAtIndex(text, 0);
    kinds = 0;
    if (CFDictionaryGetBoolean(options, CFSTR("Zap8Bit"), false))
        kinds |= kGremlinNonASCII;
    if (CFDictionaryGetBoolean(options, CFSTR("ZapNulls"), false))
        kinds |= kGremlinNulls;
    if (CFDictionaryGetBoolean(options, CFSTR("ZapControls"), false))
        kinds |= kGremlinControls;
    if (CFDictionaryGetBoolean(options, CFSTR("ConvertToASCII"), false))
        kinds |= kGremlinUseASCIIEquivalent;
    if (CFDictionaryGetBoolean(options, CFSTR("AllowNamedEntities"), false))
        kinds |= kGremlinNamedEntities;
}

CFStringRef MPGremlinZapper::TransformText(const UniChar* characters, CFIndex length, bool* changed,
                                           OSStatus* err) {
    OSErr status = noErr;
    CFStringRef result = ZapGremlins(characters, long(length), kinds, action, replacement, changed, &status);
    *err = status;
    return Autoreleased(result);
}

// --- Entab and Detab ------------------------------------------------------------------------

QL_DEFINE_STAGE_FACTORY(MPEntabber)
QL_DEFINE_STAGE_FACTORY(MPDetabber)

void MPEntabber::SetOptions(CFDictionaryRef options) {
    tabWidth = CFDictionaryGetSInt32(options, CFSTR("TabWidth"), 0);
}

CFStringRef MPEntabber::TransformText(const UniChar* characters, CFIndex length, bool* changed, OSStatus* err) {
    // A width past 16 bits is held at the largest one rather than cut to its low bits.
    const long width = std::clamp<long>(tabWidth, -32768, 32767);
    OSErr status = noErr;
    CFStringRef result = CreateStringByEntabOrDetab(characters, long(length), Entabs(), width, changed, &status);
    *err = status;
    return Autoreleased(result);
}

// --- NormalizeLineEndings -------------------------------------------------------------------

QL_DEFINE_STAGE_FACTORY(MPLineEndingNormalizer)

CFStringRef MPLineEndingNormalizer::TransformText(const UniChar* characters, CFIndex length, bool* changed,
                                                  OSStatus* err) {
    OSErr status = noErr;
    CFStringRef result = CreateStringByNormalizingLineEndings(characters, long(length), changed, &status);
    *err = status;
    return Autoreleased(result);
}

// --- RunAppleScript -------------------------------------------------------------------------

QL_DEFINE_STAGE_FACTORY(MPOSAScriptRunner)

void MPOSAScriptRunner::SetOptions(CFDictionaryRef options) {
    auto record = static_cast<CFDictionaryRef>(
        CFDictionaryGetValueOfType(options, CFSTR("ScriptFile"), CFDictionaryGetTypeID()));
    scriptFile = FSRef{};
    scriptStatus = record ? ResolveFileReferenceRecord(record, kFileReferenceVolumeMountingAllowed, &scriptFile)
                          : OSStatus(paramErr);
}

namespace {

struct ScriptCall {
    const FSRef* script;
    const UniChar* characters;
    CFIndex length;
    CFMutableStringRef result;
};

// On the main thread: the script's "ApplyTextTransform" handler with the
// text, else its run handler; the text it answers goes into the result.
OSStatus RunTransformScript(void* context) {
    auto* call = static_cast<ScriptCall*>(context);
    CAETempDesc text, reply;
    if (OSErr err = AECreateDesc(typeUnicodeText, call->characters, Size(call->length) * 2, text.Ptr()))
        return err;
    OSStatus status = OSARunScriptFileHandler(call->script, CFSTR("ApplyTextTransform"), text.Ptr(), reply.Ptr());
    if (status == errAEEventNotHandled) {
        CAETempDesc event;
        status = AECreateAppleEvent(kCoreEventClass, kAEOpenApplication, nullptr, kAutoGenerateReturnID,
                                    kAnyTransactionID, event.Ptr());
        if (status == noErr)
            status = AEPutParamDesc(event.Ptr(), keyDirectObject, text.Ptr());
        if (status == noErr)
            status = OSASendEventToScriptFile(call->script, event.Ptr(), reply.Ptr());
    }
    if (status != noErr)
        return status;
    auto answer = Adopt(CFStringCreateWithAERecord(nullptr, reply.Ptr(), keyDirectObject, nullptr));
    if (!answer)
        return errAEDescNotFound;
    CFStringAppend(call->result, answer.Get());
    return noErr;
}

}  // namespace

CFStringRef MPOSAScriptRunner::TransformText(const UniChar* characters, CFIndex length, bool* changed,
                                             OSStatus* err) {
    if (scriptStatus) {
        *err = scriptStatus;
        return nullptr;
    }
    auto result = Adopt(CFStringCreateMutable(nullptr, 0));
    ScriptCall call{&scriptFile, characters, length, result.Get()};
    if (OSStatus failed = CallOnMainThreadAndWait(RunTransformScript, &call)) {
        *err = failed;
        return nullptr;
    }
    *changed = true;
    return static_cast<CFStringRef>(CFAutorelease(result.Detach()));
}

// --- ChangeLineEndings and ChangeTextEncoding -----------------------------------------------

QL_DEFINE_STAGE_FACTORY(MPLineEndingChanger)
QL_DEFINE_STAGE_FACTORY(MPTextEncodingChanger)

void MPLineEndingChanger::ProcessRecord(CFDictionaryRef parameters, CFDictionaryRef stageParameters,
                                        CFDictionaryRef record) {
    if (!record)
        return;
    CFDictionaryRef options = stageParameters ? stageParameters : parameters;
    const SInt32 wanted = LineEndsForLineEndType(CFDictionaryGetString(options, CFSTR("LineEndType"), CFSTR("LF  ")));
    if (RecordHasError(record) || CFDictionaryGetSInt32(record, kPipelineTextLineEndsKey, 0) == wanted) {
        PassOn(parameters, record);
        return;
    }
    auto copy = Adopt(CFDictionaryCreateMutableCopy(nullptr, 0, record));
    if (!copy) {
        PassOn(parameters, record);
        return;
    }
    CFDictionarySetSInt32(copy, kPipelineTextLineEndsKey, wanted);
    CFDictionarySetValue(copy, kPipelineContentsChangedKey, kCFBooleanTrue);
    PassOn(parameters, copy);
}

void MPTextEncodingChanger::ProcessRecord(CFDictionaryRef parameters, CFDictionaryRef stageParameters,
                                          CFDictionaryRef record) {
    if (!record)
        return;
    CFDictionaryRef options = stageParameters ? stageParameters : parameters;
    const SInt32 wanted = CFDictionaryGetOSTypeOrSInt32(options, CFSTR("TextEncoding"), 0);
    if (RecordHasError(record) || CFDictionaryGetOSTypeOrSInt32(record, kPipelineTextEncodingKey, 0) == wanted) {
        PassOn(parameters, record);
        return;
    }
    auto copy = Adopt(CFDictionaryCreateMutableCopy(nullptr, 0, record));
    if (!copy || !CFDictionarySetSInt32(copy, kPipelineTextEncodingKey, wanted)) {
        PassOn(parameters, copy ? static_cast<CFDictionaryRef>(copy.Get()) : record);
        return;
    }
    CFDictionarySetValue(copy, kPipelineContentsChangedKey, kCFBooleanTrue);
    CFDictionarySetSInt32(copy, kPipelineTextKindKey, TextFileKindForEncodingValue(wanted));
    PassOn(parameters, copy);
}
