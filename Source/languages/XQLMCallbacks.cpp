/*
 * Implements the host services that a language module calls back while it answers a message:
 * filling token and function lists, adding and reading colouring runs, recording folds, and
 * handing a stretch of text to another language's module. The callbacks carry no context argument,
 * so the run and fold ones work on gState, which a StCallbackScope sets before the dispatch and
 * clears after it. A new run passes through XQLMCallbackAddRun, which appends it and compares it
 * with the old runs, so that recolouring can end as soon as old and new agree. Embedded dispatches
 * open no scope of their own, so their runs land in the same state as the outer module's.
 */
#include "languages/XQLMCallbacks.h"

#include "foundation/CPrefManager.h"
#include "languages/CPlugInLanguageModule.h"
#include "languages/XQLanguageMap.h"
#include "textengine/CFoldList.h"
#include "textengine/CLanguageModule.h"

#include <cstring>
#include <mutex>

namespace {

XQLMCallbackState gState;

using ProcList = VArray<XQLMProcInfo>;
ProcList* AsProcList(void* list) { return static_cast<ProcList*>(list); }

OSErr ResetTokenBuffer(XQLMTokenBuffer* buffer) { return XQLMTokenBufferReset(buffer); }

OSErr ResetProcList(void* list) { return list ? AsProcList(list)->RemoveAllItems() : OSErr(paramErr); }

OSErr AddToTokenBuffer(XQLMTokenBuffer* buffer, const UniChar* units, UInt32 count, UInt32* offset) {
    return XQLMTokenBufferAppend(buffer, units, count, offset);
}

// The entry goes to the end of the list, so its index is the count before the insertion: with 3
// entries present, *index becomes 3. The index is written before the insertion and says nothing
// about its success; the returned status does.
OSErr AddProcToList(void* list, const XQLMProcInfo* entry, UInt32* index) {
    if (!list || !entry)
        return paramErr;
    ProcList* procs = AsProcList(list);
    if (index)
        *index = UInt32(procs->GetCount());
    return procs->InsertItemsAt(procs->GetCount(), entry, 1);
}

OSErr GetProcInfo(void* list, UInt32 index, XQLMProcInfo* out) {
    if (!list || !out)
        return paramErr;
    return AsProcList(list)->FetchItemAt(SInt32(index), out);
}

OSErr UpdateProcInfo(void* list, UInt32 index, const XQLMProcInfo* entry) {
    if (!list || !entry)
        return paramErr;
    return AsProcList(list)->SetItemAt(SInt32(index), *entry);
}

// Follows the double pointer on each call, so an array that was replaced behind it is seen. Null
// means that no runs are current.
RunArray* CurrentRuns() { return gState.currentRuns ? *gState.currentRuns : nullptr; }

// True while new runs gather apart from the document's runs. Once they are spliced in, freshRuns
// is still set but the document's array alone is complete, so readers must go back to it.
bool Splicing() { return gState.freshRuns && !gState.spliced; }

// During splicing the old runs from spliceAt on don't count: with spliceAt 10 and 3 fresh runs the
// answer is 13, however many old runs follow. Without a run buffer the answer is -1, not 0.
SInt32 CountRuns() {
    RunArray* runs = CurrentRuns();
    if (runs && Splicing())
        return gState.spliceAt + gState.freshRuns->count();
    return runs && runs->hasBuffer ? runs->count() : -1;
}

bool GetRun(SInt32 index, OSType* language, NSString** kind, SInt32* start, SInt32* length) {
    RunArray* runs = CurrentRuns();
    bool inside = runs && index >= 0 && index < CountRuns();
    // An index outside the runs still fills the outputs, with language 0, a null kind, the index
    // itself as start and length 0. Callers must go by the returned bool.
    XQLMRunRec run = XQLMRunRec{0, nullptr, index, 0};
    if (inside)
        run = Splicing() && index >= gState.spliceAt ? gState.freshRuns->at(index - gState.spliceAt)
                                                     : runs->at(index);
    if (language)
        *language = run.language;
    if (kind)
        *kind = run.kind;
    if (start)
        *start = run.start;
    if (length)
        *length = run.length;
    return inside;
}

SInt32 FindRunIndex(SInt32 offset) {
    if (!gState.currentRuns)
        return -1;
    if (Splicing()) {
        RunArray* fresh = gState.freshRuns;
        // Offsets from the first fresh run on belong to the fresh array, whose indices are moved
        // up by spliceAt to match GetRun.
        if (fresh->count() > 0 && offset >= fresh->front().start)
            return gState.spliceAt + RunArrayFindRunAtOffset(&fresh, offset);
        const SInt32 index = RunArrayFindRunAtOffset(gState.currentRuns, offset);
        // Old runs from spliceAt on are hidden while splicing, so a hit there is cut back to the
        // last visible old run; with spliceAt 0 that gives -1.
        return index >= gState.spliceAt ? gState.spliceAt - 1 : index;
    }
    return RunArrayFindRunAtOffset(gState.currentRuns, offset);
}

// Fills slot 10 of the callback block. Without it the services behind would move down by 8 bytes
// and modules would call the wrong ones.
void Reserved10() {}

OSErr AddCFStringToTokenBuffer(XQLMTokenBuffer* buffer, CFStringRef string, UInt32* offset) {
    return XQLMTokenBufferAppendString(buffer, string, offset);
}

// The caller's table must hold 65536 bytes, as that many are copied. The copy and its flag outlive
// the scope, whose destructor leaves both alone.
void SetWordCharacters(const UInt8* table) {
    if (!table)
        return;
    memcpy(gState.suppliedWordTable, table, sizeof gState.suppliedWordTable);
    gState.tableSupplied = true;
}

OSErr AddFoldRange(SInt32 start, SInt32 length, UInt32 kind) {
    // Outside a fold scan the call succeeds and the range is dropped.
    if (!gState.currentFolds)
        return noErr;
    if (start < 0 || length < 0 || start > gState.foldTextLength || start + length > gState.foldTextLength)
        return paramErr;
    // AddFold takes an end, not a length: start 10 and length 5 become 10 and 15. Kind 0 is stored
    // as 1.
    return gState.currentFolds->AddFold(start, start + length, kind == 0 ? 1 : kind);
}

// The outer block's range check and the module of the embedded language.
OSErr CheckEmbedded(OSType language, const XQLMParamBlock* outer, SInt32 start, SInt32 length,
                    CPlugInLanguageModule** module) {
    if (OSErr err = XQLMCheckParamBlock(outer))
        return err;
    // Both values are known to be non-negative here, so their unsigned sum can't wrap around.
    if (start < 0 || length < 0 || UInt32(start) + UInt32(length) > outer->textLength)
        return paramErr;
    *module = XQLanguageMap::sharedLanguageMap()->moduleForCode(language);
    return noErr;
}

// A cleared block of this layout for an embedded message over the outer text.
XQLMParamBlock EmbeddedBlock(const XQLMParamBlock* outer, UInt16 message, OSType language, SInt32 end) {
    XQLMParamBlock block = {};
    block.signature = outer->signature;
    block.version = outer->version;
    block.length = kXQLMParamBlockLength;
    block.message = message;
    block.language = language;
    block.text = outer->text;
    block.gapStart = outer->gapStart;
    block.gapLength = outer->gapLength;
    // The text pointer and gap stay those of the outer block, so offsets remain outer offsets;
    // only the end is cut. A range at 200 of length 50 gives textLength 250, and the start travels
    // in the message data.
    block.textLength = UInt32(end);
    return block;
}

OSErr CalculateEmbeddedRuns(OSType language, XQLMParamBlock* outer, SInt32 start, SInt32 length, bool* keepGoing) {
    CPlugInLanguageModule* module = nullptr;
    if (OSErr err = CheckEmbedded(language, outer, start, length, &module))
        return err;
    if (outer->message != kXQLMMessageCalculateRuns)
        return kXQLMWrongMessageErr;
    if (!module)
        return kXQLMNoModuleForLanguageErr;
    // The block keeps the outer language, while runLanguage names the embedded one to be stored in
    // the added runs.
    XQLMParamBlock block = EmbeddedBlock(outer, kXQLMMessageCalculateRuns, outer->language, start + length);
    block.data.calculateRuns.start = start;
    block.data.calculateRuns.runLanguage = language;
    OSErr answer = module->Dispatch(&block);
    // Passes on what the latest added run decided, so the outer module learns that it should stop
    // too. On a failure *keepGoing is left untouched.
    if (answer == noErr && keepGoing)
        *keepGoing = gState.keepGoing;
    return answer;
}

OSErr ScanEmbeddedFunctions(OSType language, XQLMParamBlock* outer, SInt32 start, SInt32 length) {
    CPlugInLanguageModule* module = nullptr;
    if (OSErr err = CheckEmbedded(language, outer, start, length, &module))
        return err;
    if (outer->message != kXQLMMessageScanFunctions && outer->message != kXQLMMessageScanFunctionsInRange)
        return kXQLMWrongMessageErr;
    if (!module)
        return kXQLMNoModuleForLanguageErr;
    if (!(module->GetFeatures() & kXQLMSupportsSubrangeFunctionScan))
        return kXQLMNoSubrangeScanErr;
    // With the preference off the embedded HTML is skipped and reported as success. Without a
    // preference manager the scan goes ahead.
    if (language == 'HTML' && CPrefManager::Shared() &&
        !CPrefManager::Shared()->GetBoolean(CFSTR("ScanHTMLStringsForFunctions")))
        return noErr;
    XQLMParamBlock block = EmbeddedBlock(outer, kXQLMMessageScanFunctionsInRange, language, start + length);
    block.data.scanFunctionsInRange.start = start;
    block.data.scanFunctionsInRange.end = start + length;
    // The two scan messages lay out their data differently (tokens at offset 38 or 46), so the
    // fields must be read through the outer message's own struct. The embedded module fills the
    // outer lists directly.
    if (outer->message == kXQLMMessageScanFunctions) {
        block.data.scanFunctionsInRange.tokens = outer->data.scanFunctions.tokens;
        block.data.scanFunctionsInRange.functions = outer->data.scanFunctions.functions;
        block.data.scanFunctionsInRange.options = outer->data.scanFunctions.options;
    } else {
        block.data.scanFunctionsInRange.tokens = outer->data.scanFunctionsInRange.tokens;
        block.data.scanFunctionsInRange.functions = outer->data.scanFunctionsInRange.functions;
        block.data.scanFunctionsInRange.options = outer->data.scanFunctionsInRange.options;
    }
    return module->Dispatch(&block);
}

}  // namespace

namespace {

bool SameRun(const XQLMRunRec& old, SInt32 oldShift, OSType language, NSString* kind, SInt32 start, SInt32 length) {
    // Kinds match by pointer or by content; two null kinds are equal, a null and a non-null one
    // are not.
    const bool kindsEqual = old.kind == kind || (old.kind && kind && old.kind->isEqualToString(kind));
    return old.start + oldShift == start && old.length == length && kindsEqual && old.language == language;
}

// Recolouring in place: compares with the old run ahead, splices on a match.
bool AddRunInPlace(OSType language, NSString* kind, SInt32 start, SInt32 length, bool noResync) {
    RunArray* runs = *gState.currentRuns;
    const SInt32 count = runs->count();
    const SInt32 shift = gState.spliceDelta;
    // Old runs that start before the new one, once shifted, can't match it or a later one. With
    // shift 2 an old start of 100 counts as 102.
    while (gState.oldRunCursor < count && runs->at(gState.oldRunCursor).start + shift < start)
        ++gState.oldRunCursor;
    if (gState.oldRunCursor < count) {
        if (!noResync && SameRun(runs->at(gState.oldRunCursor), shift, language, kind, start, length)) {
            // The matching old run itself is kept and the new one is not appended. With spliceAt 4
            // and the cursor at 7, old runs 4 to 6 give way to the fresh ones.
            const SInt32 replaced = gState.oldRunCursor - gState.spliceAt;
            if (RunArraySplice(gState.currentRuns, gState.spliceAt, replaced, gState.freshRuns)) {
                // Only the runs behind the fresh ones need moving; the fresh ones already have
                // their new starts. If the splice fails, colouring simply goes on with the append
                // below.
                if (shift != 0)
                    RunArrayOffsetRuns(gState.currentRuns, gState.spliceAt + gState.freshRuns->count(), shift);
                gState.spliced = true;
                gState.metOffset = start;
                gState.keepGoing = false;
                return false;
            }
        }
        // Passes the old runs that begin inside the new run, since the next run is expected at its
        // end or later.
        while (gState.oldRunCursor < count && runs->at(gState.oldRunCursor).start + shift < start + length)
            ++gState.oldRunCursor;
    }
    return RunArrayAppendRun(&gState.freshRuns, language, kind, start, length);
}

// A kept run that ends a slice stops the module.
bool StopsTheSlice(OSType language, SInt32 start, SInt32 length, bool noResync) {
    // With stopAt 1000, a run at 990 of length 15 stops the module and one of length 9 does not.
    // The default stopAt of INT32_MAX leaves slicing off.
    if (noResync || length <= 0 || language != gState.stopLanguage || start + length < gState.stopAt)
        return false;
    gState.stopped = true;
    gState.keepGoing = false;
    return true;
}

}  // namespace

bool XQLMCallbackAddRun(OSType language, NSString* kind, SInt32 start, SInt32 length, bool noResync) {
    // Reset for each run, so a false return with keepGoing still true means that the run could not
    // be added, not that colouring is finished.
    gState.keepGoing = true;
    if (gState.freshRuns) {
        // After a splice the document's runs are complete, so further runs from a module that
        // keeps calling are refused.
        if (gState.spliced || !gState.currentRuns || !*gState.currentRuns) {
            gState.keepGoing = false;
            return false;
        }
        return AddRunInPlace(language, kind, start, length, noResync) &&
               !StopsTheSlice(language, start, length, noResync);
    }
    RunArray* old = gState.oldRuns;
    if (old) {
        SInt32 count = old->count();
        while (gState.oldRunCursor < count && old->at(gState.oldRunCursor).start < start)
            ++gState.oldRunCursor;
        if (gState.oldRunCursor < count) {
            const XQLMRunRec same = old->at(gState.oldRunCursor);
            bool kindsEqual = same.kind == kind || (same.kind && kind && same.kind->isEqualToString(kind));
            if (!noResync && same.start == start && same.length == length && kindsEqual && same.language == language) {
                // Here the old starts are already shifted, so the rest is copied as it stands, the
                // matching run included: 20 old runs with the cursor at 12 give 8.
                RunArrayAppendRunsFrom(gState.currentRuns, &gState.oldRuns, gState.oldRunCursor,
                                       count - gState.oldRunCursor);
                gState.keepGoing = false;
                return false;
            }
            while (gState.oldRunCursor < count && old->at(gState.oldRunCursor).start < start + length)
                ++gState.oldRunCursor;
        }
    }
    // The append comes first, so the run that stops a slice is already stored when false is
    // returned.
    return gState.currentRuns && RunArrayAppendRun(gState.currentRuns, language, kind, start, length) &&
           !StopsTheSlice(language, start, length, noResync);
}

const XQLMCallbackBlock* XQLMHostCallbacks() {
    // The order must follow the fields of XQLMCallbackBlock, because modules find function n at
    // offset 12 + 8n; CountRuns, number 6, lies at 60.
    static const XQLMCallbackBlock block = {
        kXQLMCallbackBlockSignature,
        kXQLMCallbackBlockVersion,
        kXQLMCallbackBlockLength,
        ResetTokenBuffer,
        ResetProcList,
        AddToTokenBuffer,
        AddProcToList,
        GetProcInfo,
        UpdateProcInfo,
        CountRuns,
        GetRun,
        FindRunIndex,
        XQLMCallbackAddRun,
        Reserved10,
        AddCFStringToTokenBuffer,
        SetWordCharacters,
        AddFoldRange,
        CalculateEmbeddedRuns,
        ScanEmbeddedFunctions,
    };
    return &block;
}

XQLMCallbackState& XQLMCurrentCallbackState() { return gState; }

// Leaves the splice fields alone and relies on the previous scope having cleared them. Scopes
// can't be nested, as the inner one's end clears the state instead of restoring it.
StCallbackScope::StCallbackScope(RunArray** runs, RunArray* oldRuns, CFoldList* folds, SInt32 foldTextLength) {
    gState.currentRuns = runs;
    gState.oldRuns = oldRuns;
    gState.oldRunCursor = 0;
    gState.keepGoing = true;
    gState.currentFolds = folds;
    gState.foldTextLength = foldTextLength;
    gState.stopAt = INT32_MAX;
    gState.stopLanguage = 0;
    gState.stopped = false;
}

void StCallbackScope::StopAt(SInt32 stopAt, OSType language) {
    gState.stopAt = stopAt;
    gState.stopLanguage = language;
}

StCallbackScope::StCallbackScope(RunArray** runs, RunArray* fresh, SInt32 spliceAt, SInt32 oldFirst, SInt32 delta)
    : StCallbackScope(runs, nullptr, nullptr, 0) {
    gState.freshRuns = fresh;
    gState.spliceAt = spliceAt;
    // Must follow the delegated constructor, which sets the cursor to 0.
    gState.oldRunCursor = oldFirst;
    gState.spliceDelta = delta;
    gState.spliced = false;
    gState.metOffset = -1;
}

// stopped, keepGoing and metOffset keep their values, so the sender can still read the outcome
// afterwards; spliced is cleared and has to be read inside the scope.
StCallbackScope::~StCallbackScope() {
    gState.currentRuns = nullptr;
    gState.oldRuns = nullptr;
    gState.freshRuns = nullptr;
    gState.spliceAt = -1;
    gState.spliceDelta = 0;
    gState.spliced = false;
    gState.currentFolds = nullptr;
    gState.foldTextLength = 0;
    gState.stopAt = INT32_MAX;
    gState.stopLanguage = 0;
}
