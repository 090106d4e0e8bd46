// Recolouring after an edit inside a block of another language (a script in
// a page, PHP in markup): the block's own module starts near the edit and
// colours up to the block's end, which the module of the language around the
// block tells; when its runs meet the old ones before that end, nothing else
// is recoloured. Anything it cannot tell leaves the runs as they were, and
// the caller colours the block from its start.

#include "languages/CPlugInLanguageModule.h"
#include "languages/RunArray.h"
#include "languages/XQLMCallbacks.h"
#include "languages/XQLanguageMap.h"
#include "textengine/CTextStorage.h"

#include <memory>

namespace {

bool IsKind(NSString* kind, NSString* wanted) { return kind && kind->isEqualToString(wanted); }

// The embedded languages whose modules are told they colour inside markup.
OSType HostLanguageFor(OSType embedded, OSType own) {
    switch (embedded) {
    case 'CSS ':
    case 'HTML':
    case 'JSP ':
    case 'JScr':
    case 'PHTM':
    case 'RHTM':
    case 'SCSS':
    case 'VBSc':
        return 'HTML';
    default:
        return own;
    }
}

// The run that opened the block of language that holds run index: the
// nearest embedded-start marker of that language before it; -1 when none.
SInt32 BlockOpener(const RunArray* runs, SInt32 index, OSType language) {
    for (SInt32 j = index; j >= 0; --j) {
        const XQLMRunRec run = runs->at(j);
        if (run.language == language && IsKind(run.kind, kXQLMEmbeddedStartRunKind))
            return j;
    }
    return -1;
}

// Where the block holding run index ended before the edit, in the edited
// text's offsets: the first run behind the edit (index endIndex on) that is
// in the language around the block or closes it; the text's end when the
// block ran to it. -1 when the block ended inside the edited stretch.
SInt32 OldBlockEnd(const RunArray* runs, SInt32 index, SInt32 endIndex, OSType language, OSType around,
                   SInt32 delta, SInt32 textLength) {
    const SInt32 count = runs->count();
    for (SInt32 k = index + 1; k < count; ++k) {
        const XQLMRunRec run = runs->at(k);
        const bool closes = run.language == around || (run.language == language && IsKind(run.kind, kXQLMEmbeddedEndRunKind));
        if (closes)
            return k >= endIndex ? run.start + delta : -1;
    }
    return textLength;
}

}  // namespace

SInt32 CPlugInLanguageModule::FindBlockEnd(CTextStorage* storage, const RunArray* runs, SInt32 opener,
                                           OSType language, SInt32 restartOffset) const {
    const OSType around = opener > 0 ? runs->at(opener - 1).language : fLanguage;
    CPlugInLanguageModule* aroundModule =
        around == fLanguage ? const_cast<CPlugInLanguageModule*>(this)
                            : XQLanguageMap::sharedLanguageMap()->moduleForCode(around);
    if (!aroundModule)
        return -1;
    XQLMParamBlock block = NewBlock(kXQLMMessageFindEmbeddedEnd);
    FillText(&block, storage, false);
    block.data.findEmbeddedEnd.restart = restartOffset;
    block.data.findEmbeddedEnd.embeddedStart = runs->at(opener).start;
    block.data.findEmbeddedEnd.embeddedLanguage = language;
    block.data.findEmbeddedEnd.enclosingLanguage = around;
    if (aroundModule->Dispatch(&block) != noErr)
        return -1;
    const SInt32 end = block.data.findEmbeddedEnd.embeddedEnd;
    return end > restartOffset && end <= storage->GetTextLength() ? end : -1;
}

bool CPlugInLanguageModule::RecolourInsideBlock(CTextStorage* storage, RunArray** runs, SInt32 restart,
                                                SInt32 first, SInt32 last, SInt32 endIndex, SInt32 delta,
                                                SInt32* endOffset, ColouringReach* reach, OSErr* err) {
    const OSType language = (*runs)->at(restart).language;
    CPlugInLanguageModule* inner = XQLanguageMap::sharedLanguageMap()->moduleForCode(language);
    const SInt32 opener = BlockOpener(*runs, restart, language);
    if (!inner || opener < 0 || !(inner->GetFeatures() & kXQLMColorsSyntax))
        return false;
    const OSType around = opener > 0 ? (*runs)->at(opener - 1).language : fLanguage;
    const SInt32 blockEnd = FindBlockEnd(storage, *runs, opener, language, (*runs)->at(restart).start);
    // The old runs behind the block stand only when the block still ends where it did.
    if (blockEnd < 0 ||
        blockEnd != OldBlockEnd(*runs, restart, endIndex, language, around, delta, storage->GetTextLength()))
        return false;
    restart = inner->AdjustRestart(storage, *runs, first, last, restart, &endIndex, delta);
    const RunArray& all = **runs;
    if (restart <= opener || restart >= (*runs)->count() || all.at(restart).language != language)
        return false;
    // As for this module's own runs: a scan behind a code run starts at it.
    if (restart - 1 > opener && all.at(restart - 1).language == language &&
        IsKind(all.at(restart - 1).kind, const_cast<NSString*>(kXQLMCodeRunKind)))
        --restart;
    const SInt32 restartOffset = all.at(restart).start;
    inner->AdjustRescanStart(storage, restartOffset);

    RunArray* gathered = nullptr;
    RunArrayCreate(&gathered);
    std::unique_ptr<RunArray> fresh(gathered);
    if (!fresh)
        return false;
    OSErr answer;
    SInt32 metOffset;
    {
        StCallbackScope scope(runs, fresh.get(), restart, endIndex, delta);
        XQLMParamBlock block = inner->NewBlock(kXQLMMessageCalculateRuns);
        FillText(&block, storage, false);
        block.language = HostLanguageFor(language, fLanguage);
        block.textLength = UInt32(blockEnd);
        block.data.calculateRuns.start = restartOffset;
        block.data.calculateRuns.runLanguage = language;
        answer = inner->Dispatch(&block);
        const XQLMCallbackState& state = XQLMCurrentCallbackState();
        if (!state.spliced)
            return false;  // the gathered runs go; the old ones were not touched
        metOffset = state.metOffset;
    }
    fLastRecalculated = fresh->count();
    *reach = ColouringReach{restartOffset, metOffset, false, true};
    if (endOffset)
        *endOffset = metOffset;
    *err = answer;
    if (answer != noErr)
        return true;
    XQLMParamBlock adjust = inner->NewBlock(kXQLMMessageAdjustEnd);
    FillText(&adjust, storage, false);
    adjust.data.adjustEnd.redrawEnd = metOffset;
    if (inner->Dispatch(&adjust) == noErr && endOffset && adjust.data.adjustEnd.redrawEnd >= 0 &&
        adjust.data.adjustEnd.redrawEnd <= storage->GetTextLength())
        *endOffset = adjust.data.adjustEnd.redrawEnd;
    return true;
}
