#pragma once
// The language module as the text storage calls it: colouring runs, function
// scan, fold scan and the feature bits. The module host (language modules
// subsystem) provides the modules that speak to plug-ins; until a module is
// found for a language the storage uses the null module, which colours
// nothing and finds nothing.
//
// Modules are long-lived (owned by the language map); a storage keeps a
// plain pointer to its module.

#include "CoreFoundation/CFString.h"
#include "foundation/VArray.h"

class CFoldList;
class CTextStorage;
struct RunArray;

// Feature bits of a module.
enum : UInt32 {
    kXQLMIsCaseSensitive = 0x1,
    kXQLMScansFunctions = 0x2,
    kXQLMSupportsSubrangeFunctionScan = 0x4,
    kXQLMScansForFoldRanges = 0x8,
    kXQLMFunctionScannerDoesFoldsToo = 0x10,
    kXQLMColorsSyntax = 0x20,
    kXQLMCanResolveIncludeFiles = 0x40,
    kXQLMCanGuessLanguage = 0x80,
    kXQLMAlwaysGuessLanguage = 0x100,
    kXQLMDroppedFilePathStyleURL = 0x200,
    kXQLMUseHTMLFileSearchRules = 0x400,
    kXQLMFiltersRunsForSpellChecking = 0x1000,
    kXQLMCanSpellCheckCodeRuns = 0x2000,
    kXQLMSupportsWordLookup = 0x4000,
    kXQLMSupportsTextCompletion = 0x8000,
    kXQLMCanGenerateHTMLForPreview = 0x10000,
};

// One function-list entry: ten 32-bit words.
struct XQLMProcInfo {
    UInt32 start;           // first character of the whole definition
    UInt32 end;             // just behind the definition
    UInt32 selectionStart;  // where picking the entry puts the selection
    UInt32 selectionEnd;
    UInt32 firstVisible;    // offset to show at the top
    UInt32 depth;           // nesting level, 0 = top level
    UInt32 kind;            // 2 named "-" = separator; 3 and 4 = includes; 5-10 call-outs
    UInt32 flags;           // bits 0 and 1: prototypes
    UInt32 nameOffset;      // in the token buffer, code units
    UInt32 nameLength;
};
static_assert(sizeof(XQLMProcInfo) == 40);

// Function-entry kinds the storage treats specially.
enum : UInt32 {
    kXQLMProcKindSeparator = 2,
    kXQLMProcKindQuotedInclude = 3,
    kXQLMProcKindAngleInclude = 4,
    kXQLMProcKindFirstCallout = 5,
    kXQLMProcKindLastCallout = 10,
};

// The names of the function list, as UTF-16 code units.
struct XQLMTokenBuffer {
    UniChar* data = nullptr;
    UInt32 growthStep = 4096;  // bytes
    UInt32 capacity = 0;       // bytes allocated
    UInt32 usedSize = 0;       // bytes used
    SInt16 locked = 0;         // appends fail while non-zero
};

// Empties the buffer (paramErr for null or inconsistent buffers).
OSErr XQLMTokenBufferReset(XQLMTokenBuffer* buffer);
// Appends count units; *offset (when given) receives where they start, in
// units. paramErr null buffer or text, locked buffer; memFullErr no memory.
OSErr XQLMTokenBufferAppend(XQLMTokenBuffer* buffer, const UniChar* units, UInt32 count, UInt32* offset);
OSErr XQLMTokenBufferAppendString(XQLMTokenBuffer* buffer, CFStringRef string, UInt32* offset);
// Frees the data.
void XQLMTokenBufferDispose(XQLMTokenBuffer* buffer);

class CLanguageModule {
public:
    virtual ~CLanguageModule() = default;

    virtual OSType GetLanguageCode() const = 0;
    virtual UInt32 GetFeatures() const = 0;

    // Rebuilds the function list, its names and (feature 0x10) the fold points.
    virtual OSErr ScanFunctions(CTextStorage* storage, UInt32 options, VArray<XQLMProcInfo>* functions,
                                XQLMTokenBuffer* tokens, CFoldList* folds) = 0;
    // Rebuilds the fold points (feature 0x8).
    virtual OSErr ScanFoldRanges(CTextStorage* storage, CFoldList* folds) = 0;
    // Colours the whole text into the run array of the slot.
    virtual OSErr CalculateAllRuns(CTextStorage* storage, RunArray** runs) = 0;
    // After the text at editOffset changed from oldLength to newLength units:
    // shifts the runs behind the edit and recolours from the damaged run;
    // *endOffset receives where recolouring stopped (the redraw bound).
    virtual OSErr RecalculateRuns(SInt32 oldLength, SInt32 newLength, SInt32 editOffset, CTextStorage* storage,
                                  RunArray** runs, SInt32* endOffset) = 0;
    // The run holding offset: its language, kind, start and length; false when none.
    virtual bool GetRunAtOffset(const RunArray* runs, SInt32 offset, OSType* language, CFStringRef* kind,
                                SInt32* start, SInt32* length) const = 0;
    // Frees the run array of the slot and sets it to null.
    virtual void DisposeRuns(RunArray** runs) = 0;
    // Whether a changed preference key stands for key in this language.
    virtual bool IsLanguageSpecificPreferenceKey(CFStringRef changedKey, CFStringRef key) const = 0;
    // The grep pattern of word boundaries (message 10 backward, 11 forward)
    // for a language code, or nil (autoreleased).
    virtual NSString* CopyLinePattern(SInt32 message, OSType language, bool forDeletion) = 0;
    // Whether the words of a run may be spell-checked (asked of modules with
    // feature 0x1000); a module that does not filter lets every run pass.
    virtual bool CanSpellCheckRun(OSType language, CFStringRef kind, SInt32 start, SInt32 length, OSErr* err) {
        (void)language, (void)kind, (void)start, (void)length;
        if (err)
            *err = noErr;
        return true;
    }
};

// The run kind of plain code.
extern const CFStringRef kXQLMCodeRunKind;  // "com.orvane.xqlm.code"

// The module of no language: code 'null', no features, no runs, no lists.
class CNullLanguageModule final : public CLanguageModule {
public:
    static CNullLanguageModule* Get();

    OSType GetLanguageCode() const override { return 'null'; }
    UInt32 GetFeatures() const override { return 0; }
    OSErr ScanFunctions(CTextStorage*, UInt32, VArray<XQLMProcInfo>* functions, XQLMTokenBuffer* tokens,
                        CFoldList* folds) override;
    OSErr ScanFoldRanges(CTextStorage*, CFoldList* folds) override;
    OSErr CalculateAllRuns(CTextStorage*, RunArray**) override { return noErr; }
    OSErr RecalculateRuns(SInt32, SInt32 newLength, SInt32 editOffset, CTextStorage*, RunArray**,
                          SInt32* endOffset) override;
    bool GetRunAtOffset(const RunArray*, SInt32, OSType*, CFStringRef*, SInt32*, SInt32*) const override { return false; }
    void DisposeRuns(RunArray** runs) override;
    bool IsLanguageSpecificPreferenceKey(CFStringRef changedKey, CFStringRef key) const override;
    NSString* CopyLinePattern(SInt32, OSType, bool) override { return nullptr; }
};

// How the storage finds the module of a language code: installed by the
// module host; without one (or when it answers null) every code gets the
// null module.
using LanguageModuleResolver = CLanguageModule* (*)(OSType languageCode);
void SetLanguageModuleResolver(LanguageModuleResolver resolver);
// The module for a code; never null.
CLanguageModule* FindLanguageModule(OSType languageCode);
