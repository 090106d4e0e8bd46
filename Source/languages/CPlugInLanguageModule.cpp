/*
 * Runs a language module by sending it message blocks, through Dispatch, either to a plug-in's
 * entry point or to a subclass that answers itself. Features, keywords, name patterns and
 * preference defaults come from the property list. Scans for functions, folds and colours open a
 * callback scope naming where the module's answers go, fill a block with the storage's text and
 * dispatch it while the scope lives. After an edit, RecalculateRuns has Recolour restart near the
 * change and stop where new runs meet old ones; whatever a bounded pass leaves is scheduled with
 * CSlicedColouring.
 */
#include "languages/CPlugInLanguageModule.h"

#include "CoreFoundation/CFNumber.h"
#include "Foundation/NSUserDefaults.h"
#include "foundation/CFUtilities.h"
#include "foundation/WildcardMatching.h"
#include "languages/SlicedColouring.h"
#include "languages/XQLMCallbacks.h"
#include "languages/XQLanguageMap.h"
#include "textengine/CFoldList.h"
#include "textengine/CTextStorage.h"
#include "textengine/PERec.h"
#include "textengine/PERecViewState.h"
#include "textengine/PEViewGroup.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace {

struct FeatureKey {
    const char* key;
    UInt32 bit;
};

// A further yes-or-no feature needs just a row here. The dropped file path style is a string in
// the list and is read separately.
constexpr FeatureKey kFeatureKeys[] = {
    {"XQLMIsCaseSensitive", kXQLMIsCaseSensitive},
    {"XQLMScansFunctions", kXQLMScansFunctions},
    {"XQLMSupportsSubrangeFunctionScan", kXQLMSupportsSubrangeFunctionScan},
    {"XQLMScansForFoldRanges", kXQLMScansForFoldRanges},
    {"XQLMFunctionScannerDoesFoldsToo", kXQLMFunctionScannerDoesFoldsToo},
    {"XQLMColorsSyntax", kXQLMColorsSyntax},
    {"XQLMCanResolveIncludeFiles", kXQLMCanResolveIncludeFiles},
    {"XQLMCanGuessLanguage", kXQLMCanGuessLanguage},
    {"XQLMAlwaysGuessLanguage", kXQLMAlwaysGuessLanguage},
    {"XQLMUseHTMLFileSearchRules", kXQLMUseHTMLFileSearchRules},
    {"XQLMFiltersRunsForSpellChecking", kXQLMFiltersRunsForSpellChecking},
    {"XQLMCanSpellCheckCodeRuns", kXQLMCanSpellCheckCodeRuns},
    {"XQLMSupportsWordLookup", kXQLMSupportsWordLookup},
    {"XQLMSupportsTextCompletion", kXQLMSupportsTextCompletion},
    {"XQLMCanGenerateHTMLForPreview", kXQLMCanGenerateHTMLForPreview},
};

// Null for a missing list, a missing key or a value of another type, so callers need no type
// check. The array still belongs to the dictionary.
NSArray* ArrayOf(NSDictionary* plist, const char* key) {
    auto name = Adopt(CFStringCreateWithUTF8(key));
    return plist ? dynamic_cast<NSArray*>(plist->objectForKey(const_cast<NSString*>(name.Get()))) : nullptr;
}

NSString* StringOf(NSDictionary* plist, const char* key) {
    auto name = Adopt(CFStringCreateWithUTF8(key));
    return plist ? dynamic_cast<NSString*>(plist->objectForKey(const_cast<NSString*>(name.Get()))) : nullptr;
}

}  // namespace

// A key that is missing or false leaves its bit clear, and a null list gives no bits from the
// table.
UInt32 CPlugInLanguageModule::FeaturesOfPropertyList(NSDictionary* propertyList, bool hasEntry) {
    UInt32 features = 0;
    for (const FeatureKey& feature : kFeatureKeys) {
        auto key = Adopt(CFStringCreateWithUTF8(feature.key));
        if (propertyList && CFDictionaryGetBoolean(propertyList, key, false))
            features |= feature.bit;
    }
    NSString* style = StringOf(propertyList, "XQLMDroppedFilePathStyle");
    if (style && style->isEqualToString(NSSTR("URL")))
        features |= kXQLMDroppedFilePathStyleURL;
    // Without an entry point the function scan always reports folds too, so ScanFunctions passes
    // its fold list on whatever the property list says.
    if (!hasEntry)
        features |= kXQLMFunctionScannerDoesFoldsToo;
    return features;
}

CPlugInLanguageModule::CPlugInLanguageModule(OSType language, XQLMEntryPoint entry, NSDictionary* propertyList,
                                             CFBundleRef bundle)
    : fLanguage(language),
      fEntry(entry),
      fFeatures(FeaturesOfPropertyList(propertyList, entry != nullptr)),
      fPropertyList(propertyList),
      fBundle(bundle) {
    // The entry point may be null; such a module has to override Dispatch, since the version here
    // refuses every message.
    LoadKeywordPatterns(propertyList);
    LoadKeywords(propertyList, bundle);
    XQLMHostCallbacks();
    fFileNamesToMatch = ArrayOf(propertyList, "XQLMFileNamesToMatch");
    fEmacsModeNames = ArrayOf(propertyList, "XQLMEmacsModeNames");
    NSString* displayName = StringOf(propertyList, "XQLMLanguageDisplayName");
    if (displayName) {
        // Turns a display name such as "Objective C" into "objective-c", which
        // MatchesEmacsModeName accepts besides the names listed.
        fEmacsName = displayName->lowercaseString()->stringByReplacingOccurrencesOfString(NSSTR(" "), NSSTR("-"));
        // Has to be set before the defaults are registered, since their keys end in it. Without a
        // display name there is no suffix and no defaults are registered.
        fPreferenceSuffix = NSSTR("_")->stringByAppendingString(displayName);
        RegisterPreferenceDefaults(propertyList);
    }
}

void CPlugInLanguageModule::RegisterPreferenceDefaults(NSDictionary* propertyList) {
    static const std::pair<const char*, const char*> kDefaults[] = {
        {"XQLMCommentPrefixDefault", "CommentPrefix"},
        {"XQLMCommentSuffixDefault", "CommentSuffix"},
        {"XQLMCommentLineDefault", "CommentLine"},
        {"XQLMReferenceSearchURLTemplate", "ReferenceSearchURLTemplate"},
        {"XQLMPreferredFilenameExtension", "PreferredFilenameExtension"},
    };
    NSMutableDictionary* defaults = NSMutableDictionary::dictionary();
    for (const auto& [plistKey, preference] : kDefaults) {
        NSString* value = StringOf(propertyList, plistKey);
        if (!value)
            continue;
        // For a language shown as "C" the comment prefix is registered under "CommentPrefix_C" and
        // again under "CommentPrefix_C_Factory". A user setting for the first key hides its
        // registered value, while the second still gives the one from the property list.
        NSString* key = NSString::stringWithUTF8String(preference)->stringByAppendingString(fPreferenceSuffix);
        defaults->setObject(value, key);
        defaults->setObject(value, key->stringByAppendingString(NSSTR("_Factory")));
    }
    if (defaults->count() > 0)
        NSUserDefaults::standardUserDefaults()->registerDefaults(defaults);
}

OSErr CPlugInLanguageModule::Dispatch(XQLMParamBlock* block) {
    if (!fEntry)
        return paramErr;
    // The block is checked before it reaches plug-in code, and a failed check is returned without
    // calling the entry point.
    if (OSErr err = XQLMCheckParamBlock(block))
        return err;
    return fEntry(block, XQLMHostCallbacks(), nullptr);
}

XQLMParamBlock CPlugInLanguageModule::NewBlock(UInt16 message) const {
    // Zeroing comes first, so that fields a request does not set are 0 or null; CopyLinePattern
    // relies on this to see that a module gave no pattern.
    XQLMParamBlock block = {};
    block.signature = kXQLMParamBlockSignature;
    block.version = kXQLMParamBlockVersion;
    block.length = kXQLMParamBlockLength;
    block.message = message;
    block.language = fLanguage;
    return block;
}

// Lends the module the storage's own buffer, so the block is good just until the text or its gap
// changes. Function and fold scans ask for the gap to be removed; colouring keeps it where
// AdjustRescanStart has put it.
void CPlugInLanguageModule::FillText(XQLMParamBlock* block, CTextStorage* storage, bool removeGap) {
    if (removeGap)
        storage->RemoveGap();
    // The gap and text fields are read after the gap has been removed, since removing it changes
    // them.
    PERec* record = storage->GetRecord();
    block->text = record->text;
    block->textLength = UInt32(record->textLength);
    block->gapStart = UInt32(record->gapStart);
    block->gapLength = UInt32(record->gapLength);
    block->hostTextStorage = storage;
}

OSErr CPlugInLanguageModule::SendInit() {
    XQLMParamBlock block = NewBlock(kXQLMMessageInit);
    return Dispatch(&block);
}

// Nothing to guess from, or a module that cannot guess, is not an error: the result is noErr and
// the score keeps the caller's value.
OSErr CPlugInLanguageModule::GuessLanguage(CTextStorage* storage, UInt16* score) {
    if (!storage || !(fFeatures & kXQLMCanGuessLanguage) || storage->GetTextLength() == 0)
        return noErr;
    storage->RemoveGap();
    return GuessLanguageOfText(storage->GetRecord()->text, UInt32(storage->GetTextLength()), storage, score);
}

// Also works on text without a storage, which may be null. The text must be in one piece, because
// the gap fields of the block stay 0.
OSErr CPlugInLanguageModule::GuessLanguageOfText(const UniChar* text, UInt32 length, CTextStorage* storage,
                                                 UInt16* score) {
    if (!(fFeatures & kXQLMCanGuessLanguage) || length == 0 || !text)
        return noErr;
    XQLMParamBlock block = NewBlock(kXQLMMessageGuessLanguage);
    block.text = text;
    block.textLength = length;
    block.hostTextStorage = storage;
    // A module that refuses the message leaves the score untouched, and the caller still gets
    // noErr.
    if (Dispatch(&block) == noErr && score)
        *score = block.data.guessLanguage.score;
    return noErr;
}

// One matching pattern is enough; entries of the list that are not strings are passed over.
bool CPlugInLanguageModule::MatchesFileName(NSString* fileName) const {
    if (!fileName || fileName->length() == 0 || !fFileNamesToMatch)
        return false;
    for (NSUInteger i = 0; i < fFileNamesToMatch->count(); ++i)
        if (auto* pattern = dynamic_cast<NSString*>(fFileNamesToMatch->objectAtIndex(i)))
            if (NSStringTextUtils::matchesNamePattern(fileName, pattern, false))
                return true;
    return false;
}

bool CPlugInLanguageModule::MatchesEmacsModeName(NSString* name) const {
    if (!name)
        return false;
    // The names in the list are tried first, then the one derived from the display name; case is
    // ignored in both.
    if (fEmacsModeNames)
        for (NSUInteger i = 0; i < fEmacsModeNames->count(); ++i)
            if (auto* mode = dynamic_cast<NSString*>(fEmacsModeNames->objectAtIndex(i)))
                if (mode->caseInsensitiveCompare(name) == NSOrderedSame)
                    return true;
    return fEmacsName && fEmacsName->caseInsensitiveCompare(name) == NSOrderedSame;
}

// Replaces the function list and its names with the module's answer. The folds are cleared and
// refilled just when the module reports them during this scan; otherwise the caller's fold list is
// left as it was.
OSErr CPlugInLanguageModule::ScanFunctions(CTextStorage* storage, UInt32 options, VArray<XQLMProcInfo>* functions,
                                           XQLMTokenBuffer* tokens, CFoldList* folds) {
    if (!storage || !functions)
        return paramErr;
    OSErr err = functions->RemoveAllItems();
    if (err == noErr)
        err = XQLMTokenBufferReset(tokens);
    const bool withFolds = (fFeatures & kXQLMFunctionScannerDoesFoldsToo) && folds;
    if (err == noErr && withFolds)
        err = folds->RemoveAll();
    if (err != noErr)
        return err;
    // Runs that the module might add during a function scan are collected here and thrown away, so
    // they do not reach the storage's colouring.
    RunArray* scratch = nullptr;
    RunArrayCreate(&scratch);
    std::unique_ptr<RunArray> owned(scratch);
    {
        StCallbackScope scope(&scratch, nullptr, withFolds ? folds : nullptr, storage->GetTextLength());
        XQLMParamBlock block = NewBlock(kXQLMMessageScanFunctions);
        FillText(&block, storage, true);
        block.data.scanFunctions.tokens = tokens;
        block.data.scanFunctions.functions = functions;
        block.data.scanFunctions.options = options;
        err = Dispatch(&block);
    }
    // A failed scan leaves an empty list and no names rather than half of the functions.
    if (err != noErr) {
        functions->RemoveAllItems();
        if (tokens)
            tokens->usedSize = 0;
    }
    return err;
}

// The list is emptied even when the module has no separate fold scan. A caller that got its folds
// from ScanFunctions loses them by passing the same list here.
OSErr CPlugInLanguageModule::ScanFoldRanges(CTextStorage* storage, CFoldList* folds) {
    if (!storage || !folds)
        return paramErr;
    if (OSErr err = folds->RemoveAll())
        return err;
    if (!(fFeatures & kXQLMScansForFoldRanges))
        return noErr;
    StCallbackScope scope(nullptr, nullptr, folds, storage->GetTextLength());
    XQLMParamBlock block = NewBlock(kXQLMMessageScanFoldRanges);
    FillText(&block, storage, true);
    return Dispatch(&block);
}

OSErr CPlugInLanguageModule::CalculateAllRuns(CTextStorage* storage, RunArray** runs) {
    // Pending slices refer to this run array, so they are cancelled before it is disposed.
    CSlicedColouring::Shared().Cancel(runs);
    RunArrayDispose(runs);
    RunArrayCreate(runs);
    if (!*runs)
        return memFullErr;
    // Without syntax colouring the caller gets an empty run array, not a null one.
    if (!(fFeatures & kXQLMColorsSyntax) || !storage)
        return noErr;
    // Gives the module the chance to move the gap before FillText records where it is.
    AdjustRescanStart(storage, 0);
    ColouringReach reach;
    OSErr err;
    {
        StCallbackScope scope(runs, nullptr, nullptr, 0);
        // Only the storage's own module colours in slices: it is the one the
        // storage tells when the runs go (DisposeRuns), which ends them.
        if (storage->GetLanguageModule() == this)
            scope.StopAt(FirstSliceEnd(storage), fLanguage);
        XQLMParamBlock block = NewBlock(kXQLMMessageCalculateRuns);
        FillText(&block, storage, false);
        block.data.calculateRuns.start = 0;
        block.data.calculateRuns.runLanguage = fLanguage;
        err = Dispatch(&block);
        // The callback state belongs to the scope, so the stop flag is copied out before the scope
        // closes.
        reach.stopped = XQLMCurrentCallbackState().stopped;
    }
    fLastRecalculated = (*runs)->count();
    // The module was halted at the slice end, not finished: the rest is scheduled from the end of
    // the last run, and the caller sees success.
    if (reach.stopped && err == noErr) {
        CSlicedColouring::Shared().Schedule(runs, storage, this, EndOfRuns(*runs));
        return noErr;
    }
    return err;
}

// Makes the first slice long enough for the text in view, so that the panes are coloured at once.
// If the first slice were 1000 units and the farthest reach 5000, text shown up to 3000 would give
// 3000, and text shown up to 9000 would give 1000.
SInt32 CPlugInLanguageModule::FirstSliceEnd(CTextStorage* storage) {
    // The text the panes show, when it lies near enough to the start.
    SInt32 shownEnd = 0;
    if (PERec* record = storage->GetRecord())
        for (PEView* pane : record->views.panes)
            if (pane && pane->group)
                shownEnd = std::max(shownEnd, PaneShownEnd(pane, record));
    const CSlicedColouring::Sizes& sizes = CSlicedColouring::SliceSizes();
    if (shownEnd > sizes.firstSliceFarthest)
        shownEnd = 0;
    return std::max(sizes.firstSlice, shownEnd);
}

// The runs are in ascending order, so the last one ends farthest; no runs give 0.
SInt32 CPlugInLanguageModule::EndOfRuns(const RunArray* runs) {
    if (!runs || runs->empty())
        return 0;
    const XQLMRunRec last = runs->back();
    return last.start + last.length;
}

// Asks the module whether the restart should move and returns the run to start from. The runs are
// still those from before the edit, and endIndex is changed together with the restart or not at
// all.
SInt32 CPlugInLanguageModule::AdjustRestart(CTextStorage* storage, RunArray* runs, SInt32 first, SInt32 last,
                                            SInt32 restart, SInt32* endIndex, SInt32 delta) {
    const SInt32 count = runs->count();
    XQLMParamBlock block = NewBlock(kXQLMMessageAdjustRange);
    FillText(&block, storage, false);
    block.data.adjustRange.firstRun = restart;
    block.data.adjustRange.endRun = *endIndex;
    const bool single = first == last && first < count;
    // A run is named to the module just when the whole edit lies in it; -1 stands for an edit
    // across runs or behind the last one.
    block.data.adjustRange.editRun = single ? first : -1;
    if (single) {
        block.data.adjustRange.editRunRecord = runs->at(first);
        // Applied to the copy in the block, so the module sees the length after the edit: a run of
        // 10 units with 3 inserted is reported as 13, while the array keeps 10.
        block.data.adjustRange.editRunRecord.length += delta;
    }
    OSErr err;
    {
        // The module reads the runs it adjusts through the run callbacks.
        RunArray* current = runs;
        StCallbackScope scope(&current, nullptr, nullptr, 0);
        err = Dispatch(&block);
    }
    if (err != noErr)
        return restart;
    SInt32 newFirst = block.data.adjustRange.firstRun;
    SInt32 newEnd = block.data.adjustRange.endRun;
    // An answer outside the runs, or with the end before the start, is discarded as a whole and
    // the restart chosen by the caller stands.
    if (newFirst < 0 || newFirst > count || newEnd > count || newFirst > newEnd)
        return restart;
    *endIndex = newEnd;
    return newFirst;
}

// Called after the text has changed but while the runs still describe the old text: oldLength
// units at editOffset have become newLength units. Colours what the edit affects and keeps the
// schedule for uncoloured text in step.
OSErr CPlugInLanguageModule::RecalculateRuns(SInt32 oldLength, SInt32 newLength, SInt32 editOffset,
                                             CTextStorage* storage, RunArray** runs, SInt32* endOffset) {
    if (endOffset)
        *endOffset = 0;
    fLastRecalculated = 0;
    if (!(fFeatures & kXQLMColorsSyntax) || !runs || !*runs || !storage)
        return noErr;
    CSlicedColouring& sliced = CSlicedColouring::Shared();
    // An offset in the old text up to which colouring has come; a negative value means that no
    // slices are pending.
    const SInt32 frontier = sliced.FrontierOf(runs);
    if (frontier >= 0 && editOffset + oldLength >= frontier) {
        // The edit reaches the text still to be coloured. The runs behind
        // the frontier are dropped: those from before an earlier edit could
        // otherwise meet the new runs and stand for text that changed since.
        const SInt32 kept = DropRunsFrom(runs, std::min(editOffset, frontier));
        sliced.Schedule(runs, storage, this, kept);
        return noErr;
    }
    ColouringReach reach;
    OSErr err = Recolour(oldLength, newLength, editOffset, storage, runs, CSlicedColouring::SliceSizes().editRecolour, endOffset, &reach);
    // A pass that was stopped continues from where it got to. One that met old runs before the
    // frontier leaves the rest as pending as before, so the frontier just moves with the text:
    // 5000 becomes 5003 after 3 inserted units. Otherwise the colouring has reached the end and
    // nothing stays scheduled.
    if (reach.stopped)
        sliced.Schedule(runs, storage, this, reach.reached);
    else if (frontier >= 0 && reach.met && reach.reached <= frontier + newLength - oldLength)
        sliced.Schedule(runs, storage, this, frontier + newLength - oldLength);
    else
        sliced.Cancel(runs);
    return err;
}

OSErr CPlugInLanguageModule::ColourSlice(CTextStorage* storage, RunArray** runs, SInt32 frontier, SInt32 units,
                                         ColouringReach* reach) {
    SInt32 end = 0;
    // A slice is an edit of length zero at the frontier. Recolour tells it from a real edit by the
    // two zero lengths and then leaves out the attempt to recolour inside another language's
    // block.
    return Recolour(0, 0, frontier, storage, runs, units, &end, reach);
}

// Removes the runs that reach past the offset, including one that straddles it, and returns where
// the remaining ones end. With runs 0 to 4, 4 to 9 and 9 to 12, an offset of 6 keeps the first
// alone and returns 4.
SInt32 CPlugInLanguageModule::DropRunsFrom(RunArray** runs, SInt32 offset) {
    const RunArray& all = **runs;
    SInt32 keep = all.count();
    while (keep > 0 && all.at(keep - 1).start + all.at(keep - 1).length > offset)
        --keep;
    // Zero-length markers at the offset go with the runs behind it.
    while (keep > 0 && all.at(keep - 1).length == 0 && all.at(keep - 1).start >= offset)
        --keep;
    RunArrayRemoveRuns(runs, keep, all.count() - keep);
    return EndOfRuns(*runs);
}

// Works in three steps: chooses the run to restart from, dispatches the colouring with a limit on
// its length, and joins the new runs to the old ones. Offsets into the runs refer to the old text
// and offsets into the storage to the new one; delta converts between them. What happened is
// reported through reach.
OSErr CPlugInLanguageModule::Recolour(SInt32 oldLength, SInt32 newLength, SInt32 editOffset, CTextStorage* storage,
                                      RunArray** runs, SInt32 units, SInt32* endOffset, ColouringReach* reach) {
    *reach = ColouringReach{};
    if (endOffset)
        *endOffset = 0;
    fLastRecalculated = 0;
    const SInt32 delta = newLength - oldLength;
    const SInt32 count = (*runs)->count();
    SInt32 restartOffset = editOffset;
    SInt32 endIndex = 0;
    SInt32 spliceAt = -1;  // the first run recalculated, when there are runs
    SInt32 oldFirst = 0;   // the first old run behind the edit
    if (count > 0) {
        SInt32 first = RunArrayFindRunAtOffset(runs, editOffset);
        SInt32 last = RunArrayFindRunAtOffset(runs, editOffset + oldLength);
        // No run holds the edit's start, so all runs count as affected and the restart is looked
        // for from the first one.
        if (first < 0) {
            first = 0;
            last = count;
        }
        if (last < 0)
            last = count;
        endIndex = last;
        // A run that the edit's end cuts into is affected too. With runs 0 to 5, 5 to 12 and 12 to
        // 20 and an edit replacing 3 to 7, last is 1, that run starts before 7, and endIndex
        // becomes 2.
        if (last < count && (*runs)->at(last).start < editOffset + oldLength)
            ++endIndex;
        const RunArray& all = **runs;
        SInt32 restart = first;
        // An edit exactly at a run's start may lengthen the run before it, as a letter typed right
        // behind a word does, so that run is recoloured as well. The same step is taken at the
        // border to another language.
        if (first > 0 && (all.at(first).start == editOffset ||
                          all.at(first).language != all.at(first - 1).language))
            --restart;
        // An edit (not a slice) inside another language's block is first
        // recoloured by that language from the edit; when that cannot settle
        // it, the restart moves back in front of the block, so that this
        // module colours the block from its start.
        if (restart < count && all.at(restart).language != fLanguage && (oldLength > 0 || newLength > 0)) {
            OSErr err = noErr;
            if (RecolourInsideBlock(storage, runs, restart, first, last, endIndex, delta, endOffset, reach, &err))
                return err;
        }
        // This module can restart only in a run of its own language, or at the very first run.
        while (restart > 0 && all.at(restart).language != fLanguage)
            --restart;
        if (restart < count && all.at(restart).language == fLanguage)
            restart = AdjustRestart(storage, *runs, first, last, restart, &endIndex, delta);
        // A scan that starts just behind a code run of this language starts
        // at that run instead, so that the code it begins with joins it (as
        // it would in a colouring from scratch) rather than splitting it.
        if (restart > 0 && restart <= count && all.at(restart - 1).language == fLanguage &&
            all.at(restart - 1).kind && all.at(restart - 1).kind->isEqualToString(kXQLMCodeRunKind))
            --restart;
        restartOffset = restart < count ? (*runs)->at(restart).start : editOffset;
        // With no run left to restart from, the scan starts at the edit but not behind the end of
        // the last run, so that no uncoloured stretch is left between them.
        if (restart == count && count > 0)
            restartOffset = std::min(editOffset, all.at(count - 1).start + all.at(count - 1).length);
        spliceAt = restart;
        oldFirst = endIndex;
    }
    reach->restart = restartOffset;
    // Comes before FillText, because the module may move the gap and the block has to carry its
    // new place.
    AdjustRescanStart(storage, restartOffset);
    OSErr err;
    {
        // The runs stay in place; the new ones gather apart and replace the
        // old ones up to where they meet (or, when they never meet, the rest).
        std::unique_ptr<RunArray> fresh;
        // With no old runs there is nothing to meet, and the new runs go straight into the
        // caller's array.
        if (spliceAt >= 0) {
            RunArray* gathered = nullptr;
            RunArrayCreate(&gathered);
            fresh.reset(gathered);
        } else {
            spliceAt = (*runs)->count();
        }
        const bool inPlace = fresh != nullptr;
        std::optional<StCallbackScope> scope;
        if (inPlace)
            scope.emplace(runs, fresh.get(), spliceAt, oldFirst, delta);
        else
            scope.emplace(runs, nullptr, nullptr, 0);
        // Counted from the later of the restart and the end of the new text, so that the edited
        // text is coloured before the pass can stop. The sum is formed in 64 bits because a large
        // unit count could overflow 32.
        const SInt64 stopAt = SInt64(std::max(restartOffset, editOffset + newLength)) + units;
        // A limit at or behind the text end is not set, so a short text is coloured in one go.
        if (stopAt < storage->GetTextLength())
            scope->StopAt(SInt32(stopAt), fLanguage);
        XQLMParamBlock block = NewBlock(kXQLMMessageCalculateRuns);
        FillText(&block, storage, false);
        block.data.calculateRuns.start = restartOffset;
        block.data.calculateRuns.runLanguage = fLanguage;
        err = Dispatch(&block);
        XQLMCallbackState& state = XQLMCurrentCallbackState();
        // Meeting the old runs outranks the stop: there is then nothing left to continue from this
        // pass.
        reach->stopped = state.stopped && !state.spliced;
        reach->met = state.spliced;
        SInt32 newEnd = inPlace ? storage->GetTextLength() : editOffset + oldLength;
        // Three endings: the new runs met old ones, and the meeting point is the end; the limit
        // was hit, and just the old runs already passed are replaced; or the scan ran through, and
        // all old runs from the restart on are replaced.
        if (inPlace) {
            if (state.spliced) {
                newEnd = state.metOffset;  // where the new runs met the old ones
            } else if (reach->stopped) {
                // The old runs not passed stay, moved, for the next slice to meet.
                const SInt32 passed = state.oldRunCursor - spliceAt;
                newEnd = EndOfRuns(fresh.get());
                RunArraySplice(runs, spliceAt, passed, fresh.get());
                // The old runs kept behind the new ones still have offsets from before the edit
                // and are shifted by the change in length.
                RunArrayOffsetRuns(runs, spliceAt + fresh->count(), delta);
            } else {
                RunArraySplice(runs, spliceAt, (*runs)->count() - spliceAt, fresh.get());
            }
            fLastRecalculated = fresh->count();
        } else {
            fLastRecalculated = (*runs)->count() - spliceAt;
            if (reach->stopped)
                newEnd = EndOfRuns(*runs);
        }
        reach->reached = reach->met ? state.metOffset : newEnd;
        if (endOffset)
            *endOffset = newEnd;
    }
    // The new runs are already in place at this point; an error just leaves out the question about
    // the redraw end.
    if (err != noErr)
        return err;
    XQLMParamBlock adjust = NewBlock(kXQLMMessageAdjustEnd);
    FillText(&adjust, storage, false);
    adjust.data.adjustEnd.redrawEnd = endOffset ? *endOffset : 0;
    // The module may move the end of the range to redraw. A refusal, or an answer outside the
    // text, leaves the computed end as it is, and neither makes the recolouring fail.
    if (Dispatch(&adjust) == noErr && endOffset && adjust.data.adjustEnd.redrawEnd >= 0 &&
        adjust.data.adjustEnd.redrawEnd <= storage->GetTextLength())
        *endOffset = adjust.data.adjustEnd.redrawEnd;
    return noErr;
}

// Each output pointer may be null when the caller does not need that value. When no run holds the
// offset the result is false and the outputs are not written.
bool CPlugInLanguageModule::GetRunAtOffset(const RunArray* runs, SInt32 offset, OSType* language, CFStringRef* kind,
                                           SInt32* start, SInt32* length) const {
    // The search takes a pointer to a modifiable array pointer; the array is not changed here.
    RunArray* array = const_cast<RunArray*>(runs);
    SInt32 index = RunArrayFindRunAtOffset(&array, offset);
    if (index < 0 || index >= (runs ? runs->count() : 0))
        return false;
    const XQLMRunRec run = runs->at(index);
    if (language)
        *language = run.language;
    if (kind)
        *kind = run.kind;
    if (start)
        *start = run.start;
    if (length)
        *length = run.length;
    return true;
}

// Accepts the plain key and the key with this language's suffix. For a language shown as "C",
// "CommentPrefix" is matched by "CommentPrefix" and "CommentPrefix_C", but not by
// "CommentPrefix_Perl" or "CommentPrefix_C_Factory".
bool CPlugInLanguageModule::IsLanguageSpecificPreferenceKey(CFStringRef changedKey, CFStringRef key) const {
    if (!changedKey || !key || !changedKey->hasPrefix(key))
        return false;
    if (changedKey->isEqualToString(key))
        return true;
    return fPreferenceSuffix && changedKey->isEqualToString(key->stringByAppendingString(fPreferenceSuffix));
}

// Null for any message other than the two line patterns, for a refused message and for a module
// that sets no pattern.
NSString* CPlugInLanguageModule::CopyLinePattern(SInt32 message, OSType language, bool forDeletion) {
    if (message != kXQLMMessageLineStartPattern && message != kXQLMMessageLineEndPattern)
        return nullptr;
    XQLMParamBlock block = NewBlock(UInt16(message));
    block.data.linePattern.runLanguage = language;
    block.data.linePattern.flag = forDeletion ? 1 : 0;
    if (Dispatch(&block) != noErr || !block.data.linePattern.pattern)
        return nullptr;
    // The new string holds its own copy of the characters, so the module's C string need not
    // outlive the call.
    return NSString::stringWithUTF8String(block.data.linePattern.pattern);
}

void CPlugInLanguageModule::DisposeRuns(RunArray** runs) {
    // Slices still pending for these runs are ended first, because they would otherwise go on
    // writing to a disposed array.
    CSlicedColouring::Shared().Cancel(runs);
    RunArrayDispose(runs);
}
