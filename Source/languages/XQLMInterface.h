#pragma once
// The language-module interface: the one header the host and every plug-in
// module build against. A module exports one entry function (named by its
// Info.plist's XQLMEntryPointName) and the record XQLMModuleLayout (an
// XQLMModuleInterface) that says which layout it was built for; the host fills an XQLMParamBlock for
// one message and passes it with its XQLMCallbackBlock of host services.
//
// 64-bit layout. The blocks were first laid out for 4-byte pointers (a
// 546-byte parameter block of version 8, a 72-byte callback block of
// version 7). Pointers are 8 bytes here, so every pointer field is widened
// to 8 bytes and the offsets behind it move; the blocks stay packed (no
// padding: the 16-bit message field leaves every later field unaligned, so
// both sides read and write the fields through these packed structs, never
// through a cast pointer). The new layout has its own version and length:
//
//   XQLMParamBlock     'Q*lt', version 9,  558 bytes
//     0 signature 4 | 4 version 4 | 8 length 4 | 12 message 2 | 14 language 4
//     18 text pointer 8 | 26 text length 4 | 30 gap start 4 | 34 gap length 4
//     38 message data 512 (per message, XQLM*Data below) | 550 host storage 8
//   XQLMCallbackBlock  '!Qlt', version 8,  140 bytes
//     0 signature 4 | 4 version 4 | 8 length 4 | 12 + 8n: function n (0-15)
//   XQLMRunRec         20 bytes: language 4 | kind 8 | start 4 | length 4
//   XQLMProcInfo       40 bytes, unchanged (ten 32-bit words)
//
// In the message data, fields keep the order and meaning of the first
// layout; pointers, string and URL references and the values a caller only
// passes through (which may be pointers) are 8 bytes, everything else keeps
// its width. Message data starts at offset 38 where it started at 34.
//
// A module built for another layout is never called: before the host uses a
// module's entry it reads the module's XQLMModuleInterface and refuses the
// module with kXQLMForeignSignatureErr, kXQLMForeignVersionErr or
// kXQLMForeignLengthErr (a module without the record is refused as foreign
// too). Both sides also check every block they are handed with
// XQLMCheckParamBlock / XQLMCheckCallbackBlock.

#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"

#include <cstddef>
#include <cstdint>

class CTextStorage;
struct XQLMProcInfo;
struct XQLMTokenBuffer;

enum : UInt32 {
    kXQLMParamBlockSignature = 'Q*lt',
    kXQLMParamBlockVersion = 9,
    kXQLMParamBlockLength = 558,
    kXQLMCallbackBlockSignature = '!Qlt',
    kXQLMCallbackBlockVersion = 8,
    kXQLMCallbackBlockLength = 140,
    kXQLMMessageDataLength = 512,
};

// Statuses of the interface.
enum : OSErr {
    kXQLMWrongMessageErr = 13901,         // a callback used during another message
    kXQLMNoModuleForLanguageErr = 13902,  // no module is registered for the language
    kXQLMNoSubrangeScanErr = 13903,       // the embedded module cannot scan a sub-range
    kXQLMNoSuchCommandErr = 13904,
    kXQLMCommandWithoutDocumentErr = 13905,
    kXQLMUnsupportedCommandTypeErr = 13906,
    kXQLMEmptyScriptPathErr = 13907,
    kXQLMForeignSignatureErr = 13908,  // a block or module of another interface
    kXQLMForeignVersionErr = 13909,    // a block or module of another layout version
    kXQLMForeignLengthErr = 13910,     // a block or module of another block length
    kXQLMUnloadableModuleErr = 13911,  // a bundle whose shared object cannot be loaded
    kXQLMEntryPointNotFoundErr = 13912,  // the entry point its Info.plist names is not exported
    kXQLMIncompleteModuleErr = -4960,  // a module description without its required parts
};

// Message codes.
enum : UInt16 {
    kXQLMMessageInit = 1,
    kXQLMMessageDispose = 2,
    kXQLMMessageScanFunctions = 3,
    kXQLMMessageAdjustRange = 4,
    kXQLMMessageCalculateRuns = 5,
    kXQLMMessageAdjustEnd = 6,
    kXQLMMessageWordCharacters = 7,
    kXQLMMessageEscapeCharacter = 8,
    kXQLMMessageGuessLanguage = 9,
    kXQLMMessageLineStartPattern = 10,
    kXQLMMessageLineEndPattern = 11,
    kXQLMMessageScanFoldRanges = 12,
    kXQLMMessageCanSpellCheckRun = 13,
    kXQLMMessageScanFunctionsInRange = 14,
    kXQLMMessageFindEmbeddedEnd = 16,
    kXQLMMessageCompletionRange = 17,
    kXQLMMessageRunKindIsCompletable = 18,
    kXQLMMessageWordCharactersAlt = 19,
    kXQLMMessageCompletionContext = 20,
    kXQLMMessageResolveIncludeFile = 21,
    kXQLMMessageLookUpKeyword = 22,
};

// The score of message 9 that ends the guessing contest.
enum : UInt16 { kXQLMCertainScore = 255 };

#pragma pack(push, 1)

// One colouring run as modules report it.
struct XQLMRunRec {
    OSType language;  // the language whose module produced the run
    NSString* kind;   // run kind ("com.orvane.xqlm.keyword"); not owned
    SInt32 start;     // code units
    SInt32 length;
};

struct XQLMRangeRec {
    SInt32 start;
    SInt32 length;
};

// Message data, one struct per message (offsets from the block start).
struct XQLMScanFunctionsData {  // message 3
    XQLMTokenBuffer* tokens;    // 38, emptied by the host
    void* functions;            // 46, the host's VArray<XQLMProcInfo>, emptied
    UInt32 options;             // 54, always 7
};
struct XQLMScanFunctionsInRangeData {  // message 14
    SInt32 start;                      // 38
    SInt32 end;                        // 42
    XQLMTokenBuffer* tokens;           // 46
    void* functions;                   // 54
    UInt32 options;                    // 62
};
struct XQLMAdjustRangeData {  // message 4
    SInt32 firstRun;          // 38 in/out
    SInt32 endRun;            // 42 in/out
    SInt32 editRun;           // 46 in, -1 when the edit spans runs
    XQLMRunRec editRunRecord;  // 50 in, its length already changed by the edit
};
struct XQLMCalculateRunsData {  // message 5
    SInt32 start;               // 38
    OSType runLanguage;         // 42, stored in the runs added
};
struct XQLMAdjustEndData {  // message 6
    SInt32 redrawEnd;       // 38 in/out
};
struct XQLMWordCharactersData {  // messages 7 and 19
    UInt8 table[256];            // 38 in/out, by Mac OS Roman byte
};
struct XQLMEscapeCharacterData {  // message 8
    UInt8* output;                // 38: length byte then Mac OS Roman bytes
    UInt8 outputSize;             // 46: 32
};
struct XQLMGuessLanguageData {  // message 9
    UInt16 score;               // 38 out: 0 not this language, 255 certain
};
struct XQLMLinePatternData {  // messages 10 and 11
    OSType runLanguage;       // 38
    UInt8 flag;               // 42
    UInt8 reserved;           // 43
    const char* pattern;      // 44 out: UTF-8, owned by the module
};
struct XQLMCanSpellCheckRunData {  // message 13
    OSType runLanguage;            // 38
    NSString* runKind;             // 42
    SInt32 runStart;               // 50
    SInt32 runLength;              // 54
    UInt8 check;                   // 58 out
};
struct XQLMCompletionRangeData {  // message 17
    intptr_t passThrough;         // 38
    CFStringRef rangeText;        // 46
    intptr_t passThrough2;        // 54
    XQLMRangeRec range;           // 62
    XQLMRunRec run;               // 70
    XQLMRangeRec replaced;        // 90 out
};
struct XQLMRunKindIsCompletableData {  // message 18
    XQLMRunRec run;                    // 38
    UInt8 completable;                 // 58 out
};
struct XQLMCompletionContextData {  // message 20
    intptr_t passThrough;           // 38
    intptr_t passThrough2;          // 46
    XQLMRangeRec range;             // 54
    XQLMRunRec run;                 // 62
    intptr_t result;                // 82 out
    intptr_t result2;               // 90 out
    UInt32 flags;                   // 98 in/out
};
struct XQLMResolveIncludeFileData {  // message 21
    CFURLRef documentURL;            // 38, null for an untitled document
    CFStringRef name;                // 46
    CFURLRef found;                  // 54 out, created; the host releases it
};
struct XQLMLookUpKeywordData {  // message 22
    CFStringRef word;           // 38
    NSString* runKind;          // 46 out, not owned by the host
};
struct XQLMFindEmbeddedEndData {  // message 16
    SInt32 restart;               // 38
    SInt32 embeddedStart;         // 42
    SInt32 embeddedEnd;           // 46 out, 0 = not answered
    OSType embeddedLanguage;      // 50
    OSType enclosingLanguage;     // 54
};

struct XQLMParamBlock {
    UInt32 signature;   // 0: 'Q*lt'
    UInt32 version;     // 4: kXQLMParamBlockVersion
    UInt32 length;      // 8: kXQLMParamBlockLength
    UInt16 message;     // 12
    OSType language;    // 14
    const UniChar* text;  // 18: the gap buffer, or null
    UInt32 textLength;  // 26: code units without the gap
    UInt32 gapStart;    // 30
    UInt32 gapLength;   // 34: unit i >= gapStart lies at index i + gapLength
    union {             // 38
        UInt8 bytes[kXQLMMessageDataLength];
        XQLMScanFunctionsData scanFunctions;
        XQLMScanFunctionsInRangeData scanFunctionsInRange;
        XQLMAdjustRangeData adjustRange;
        XQLMCalculateRunsData calculateRuns;
        XQLMAdjustEndData adjustEnd;
        XQLMWordCharactersData wordCharacters;
        XQLMEscapeCharacterData escapeCharacter;
        XQLMGuessLanguageData guessLanguage;
        XQLMLinePatternData linePattern;
        XQLMCanSpellCheckRunData canSpellCheckRun;
        XQLMCompletionRangeData completionRange;
        XQLMRunKindIsCompletableData runKindIsCompletable;
        XQLMCompletionContextData completionContext;
        XQLMResolveIncludeFileData resolveIncludeFile;
        XQLMLookUpKeywordData lookUpKeyword;
        XQLMFindEmbeddedEndData findEmbeddedEnd;
    } data;
    CTextStorage* hostTextStorage;  // 550: opaque to modules; null without a document
};

// The host services, in this order (behaviour in XQLMCallbacks.h).
struct XQLMCallbackBlock {
    UInt32 signature;  // 0: '!Qlt'
    UInt32 version;    // 4: kXQLMCallbackBlockVersion
    UInt32 length;     // 8: kXQLMCallbackBlockLength
    OSErr (*resetTokenBuffer)(XQLMTokenBuffer* buffer);
    OSErr (*resetProcList)(void* list);
    OSErr (*addToTokenBuffer)(XQLMTokenBuffer* buffer, const UniChar* units, UInt32 count, UInt32* offset);
    OSErr (*addProcToList)(void* list, const XQLMProcInfo* entry, UInt32* index);
    OSErr (*getProcInfo)(void* list, UInt32 index, XQLMProcInfo* out);
    OSErr (*updateProcInfo)(void* list, UInt32 index, const XQLMProcInfo* entry);
    SInt32 (*countRuns)();
    bool (*getRun)(SInt32 index, OSType* language, NSString** kind, SInt32* start, SInt32* length);
    SInt32 (*findRunIndex)(SInt32 offset);
    bool (*addRun)(OSType language, NSString* kind, SInt32 start, SInt32 length, bool noResync);
    void (*reserved10)();
    OSErr (*addCFStringToTokenBuffer)(XQLMTokenBuffer* buffer, CFStringRef string, UInt32* offset);
    void (*setWordCharacters)(const UInt8* table);
    OSErr (*addFoldRange)(SInt32 start, SInt32 length, UInt32 kind);
    OSErr (*calculateEmbeddedRuns)(OSType language, XQLMParamBlock* outer, SInt32 start, SInt32 length,
                                   bool* keepGoing);
    OSErr (*scanEmbeddedFunctions)(OSType language, XQLMParamBlock* outer, SInt32 start, SInt32 length);
};

// What a module was built for; exported by every plug-in under the symbol
// name kXQLMModuleInterfaceSymbol (XQLM_DECLARE_MODULE_INTERFACE does it).
struct XQLMModuleInterface {
    UInt32 paramSignature;     // 'Q*lt'
    UInt32 paramVersion;       // kXQLMParamBlockVersion
    UInt32 paramLength;        // kXQLMParamBlockLength
    UInt32 callbackSignature;  // '!Qlt'
    UInt32 callbackVersion;
    UInt32 callbackLength;
};

#pragma pack(pop)

static_assert(sizeof(XQLMRunRec) == 20);
static_assert(sizeof(XQLMParamBlock) == kXQLMParamBlockLength);
static_assert(offsetof(XQLMParamBlock, message) == 12 && offsetof(XQLMParamBlock, language) == 14);
static_assert(offsetof(XQLMParamBlock, text) == 18 && offsetof(XQLMParamBlock, gapLength) == 34);
static_assert(offsetof(XQLMParamBlock, data) == 38 && offsetof(XQLMParamBlock, hostTextStorage) == 550);
static_assert(38 + offsetof(XQLMCompletionContextData, flags) == 98);
static_assert(38 + offsetof(XQLMCompletionRangeData, replaced) == 90);
static_assert(38 + offsetof(XQLMLinePatternData, pattern) == 44);
static_assert(sizeof(XQLMCallbackBlock) == kXQLMCallbackBlockLength);
static_assert(offsetof(XQLMCallbackBlock, resetTokenBuffer) == 12);
static_assert(offsetof(XQLMCallbackBlock, scanEmbeddedFunctions) == 12 + 8 * 15);

// The entry function: (block, callbacks, always null) -> 0 or a failure.
using XQLMEntryPoint = OSErr (*)(XQLMParamBlock* block, const XQLMCallbackBlock* callbacks, void* reserved);

inline constexpr const char* kXQLMModuleInterfaceSymbol = "XQLMModuleLayout";

inline constexpr XQLMModuleInterface kXQLMThisModuleInterface = {
    kXQLMParamBlockSignature,    kXQLMParamBlockVersion,    kXQLMParamBlockLength,
    kXQLMCallbackBlockSignature, kXQLMCallbackBlockVersion, kXQLMCallbackBlockLength,
};

// In one source file of a plug-in: exports the layout it was built for.
#define XQLM_DECLARE_MODULE_INTERFACE()                                                    \
    extern "C" __attribute__((visibility("default"))) const XQLMModuleInterface XQLMModuleLayout = \
        kXQLMThisModuleInterface

// noErr when the three words describe this layout; otherwise the status of
// the first that differs (signature, then version, then length).
constexpr OSErr XQLMCheckLayout(UInt32 signature, UInt32 version, UInt32 length, UInt32 wantedSignature,
                                UInt32 wantedVersion, UInt32 wantedLength) {
    if (signature != wantedSignature)
        return kXQLMForeignSignatureErr;
    if (version != wantedVersion)
        return kXQLMForeignVersionErr;
    if (length != wantedLength)
        return kXQLMForeignLengthErr;
    return noErr;
}

// A block handed over by the other side: paramErr for null, else as above.
inline OSErr XQLMCheckParamBlock(const XQLMParamBlock* block) {
    if (!block)
        return paramErr;
    return XQLMCheckLayout(block->signature, block->version, block->length, kXQLMParamBlockSignature,
                           kXQLMParamBlockVersion, kXQLMParamBlockLength);
}
inline OSErr XQLMCheckCallbackBlock(const XQLMCallbackBlock* block) {
    if (!block)
        return paramErr;
    return XQLMCheckLayout(block->signature, block->version, block->length, kXQLMCallbackBlockSignature,
                           kXQLMCallbackBlockVersion, kXQLMCallbackBlockLength);
}
// A module's record: both blocks must be this layout's.
inline OSErr XQLMCheckModuleInterface(const XQLMModuleInterface* module) {
    if (!module)
        return kXQLMForeignSignatureErr;
    OSErr err = XQLMCheckLayout(module->paramSignature, module->paramVersion, module->paramLength,
                                kXQLMParamBlockSignature, kXQLMParamBlockVersion, kXQLMParamBlockLength);
    if (err == noErr)
        err = XQLMCheckLayout(module->callbackSignature, module->callbackVersion, module->callbackLength,
                              kXQLMCallbackBlockSignature, kXQLMCallbackBlockVersion, kXQLMCallbackBlockLength);
    return err;
}
