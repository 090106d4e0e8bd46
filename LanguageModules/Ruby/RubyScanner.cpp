/*
 * Lays coloured runs for Ruby text and widens the range to recolour after an edit. While scanning,
 * tokens come one by one from the tokenizer; a string, number, comment or heredoc first has the
 * plain code before it laid as a run, then its own. fRunEnd marks where the last run ended, so
 * runs must be laid in text order and leave no gaps. fAccepting turns false once the host wants no
 * more runs, and the scan then stops. The range adjustment reads the host's existing runs instead
 * and only rewrites the indexes in the parameter block.
 */
#include "Ruby/RubyScanner.h"

#include "languages/CommonRunKinds.h"

#include <stdexcept>

extern "C" {
NSString* const kRubyRunIsSymbol = NSSTR("lm-ruby.symbol");
NSString* const kRubyRunIsRegExp = NSSTR("lm-ruby.regexp");
NSString* const kRubyRunIsGenDelim = NSSTR("lm-ruby.gen-delim");
NSString* const kRubyRunIsHereDoc = NSSTR("com.orvane.xqlm.heredoc-string");
NSString* const kRubyRunIsHereDocTag = NSSTR("lm-ruby.heredoc-tag");
NSString* const kRubyRunIsHereDocContent = NSSTR("lm-ruby.heredoc-content");
NSString* const kRubyRunIsHereDocComment = NSSTR("lm-ruby.heredoc-comment");
}

using namespace runkinds;
using xqlmchars::IsLineBreak;

using RunInfo = RubyScanner::RunInfo;

namespace {

// Gives false when the host supplies no getRun callback, so the callers handle that like a run
// that cannot be read.
bool GetRun(const XQLMCallbackBlock& callbacks, SInt32 index, RunInfo* run) {
    return callbacks.getRun && callbacks.getRun(index, &run->language, &run->kind, &run->start, &run->length);
}

bool IsKind(const RunInfo& run, NSString* kind) { return run.kind && run.kind->isEqualToString(kind); }

bool IsHereDocKind(const RunInfo& run) {
    return IsKind(run, kRubyRunIsHereDoc) || IsKind(run, kRubyRunIsHereDocTag) ||
           IsKind(run, kRubyRunIsHereDocContent) || IsKind(run, kRubyRunIsHereDocComment);
}

}  // namespace

// Members are initialized in the order of their declaration: fRunEnd copies fStartOffset and
// fUtils takes fIterator, so those two must stay declared first. Without a text the tokenizer gets
// length 0.
RubyScanner::RubyScanner(XQLMParamBlock& block, const XQLMCallbackBlock& callbacks)
    : fStartOffset(block.message == kXQLMMessageCalculateRuns ? block.data.calculateRuns.start : 0),
      fRunEnd(fStartOffset),
      fIterator(block),
      fBlock(block),
      fCurrentKind(kCode),
      fCallbacks(callbacks),
      fUtils(block, callbacks, fIterator),
      fTokenizer(block, callbacks, fStartOffset, SInt32(block.text ? block.textLength : 0)) {}

// Every run passes through here. Empty or negative lengths are dropped, which lets callers lay a
// run without testing for a gap first.
void RubyScanner::addRunAt(NSString* kind, SInt32 start, SInt32 length) {
    if (length <= 0 || !fAccepting)
        return;
    SInt32 end = start + length;
    // A run wholly before the start offset is not reported but still moves fRunEnd. One that
    // straddles it is clipped: with start offset 10, a run from 6 to 14 is sent as 10 to 14.
    if (end <= fStartOffset) {
        fRunEnd = end;
        return;
    }
    if (start < fStartOffset)
        start = fStartOffset;
    fRunEnd = end;
    if (!fCallbacks.addRun) {
        fAccepting = false;
        return;
    }
    // The host's answer decides whether the scan goes on; false means no further run is sent.
    fAccepting = fCallbacks.addRun(fBlock.data.calculateRuns.runLanguage, kind, start, end - start, fHoldOldRuns);
}

// Fills the gap between the last run and end. Does nothing when the token begins right at fRunEnd,
// as with two strings side by side.
void RubyScanner::LayCodeTo(SInt32 end) { addRunAt(fCurrentKind, fRunEnd, end - fRunEnd); }

OSErr RubyScanner::scan() {
    fCurrentKind = kCode;
    if (!fAccepting)
        return noErr;
    try {
        for (;;) {
            const RubyToken token = fTokenizer.nextToken();
            switch (token.type) {
            case kRubyTokSymbol:
            case kRubyTokSingleString:
            case kRubyTokDoubleString:
            case kRubyTokGenDelim:
            case kRubyTokRegExp:
                scanString(token);
                break;
            case kRubyTokHereDoc:
            case kRubyTokHereDocGroup:
                scanHereDoc(token);
                break;
            case kRubyTokLineComment:
            case kRubyTokCommentBlock:
            case kRubyTokPragma:
            case kRubyTokFixme:
                scanComment(token);
                break;
            case kRubyTokIdentifier:
                // Numbers arrive as identifier tokens with a flag. Other identifiers lay nothing
                // and become part of the next code run.
                if (token.isNumber)
                    scanNumber(token);
                break;
            case kRubyTokEOF:
                // The code behind the last coloured token has no token of its own to lay it, so it
                // is laid here.
                LayCodeTo(token.start);
                return noErr;
            default:
                break;
            }
            if (!fAccepting)
                return noErr;
        }
    } catch (const std::out_of_range&) {
        return paramErr;
    }
}

void RubyScanner::scanString(const RubyToken& token) {
    if (!fAccepting)
        return;
    NSString* kind = kDoubleString;
    SInt32 codeEnd = token.start;
    switch (token.type) {
    case kRubyTokSymbol:
        kind = kRubyRunIsSymbol;
        break;
    case kRubyTokSingleString:
        kind = kSingleString;
        break;
    case kRubyTokRegExp:
        kind = kRubyRunIsRegExp;
        break;
    case kRubyTokGenDelim:
        // The first token.extra units of a %-literal stay in the code run before it, and the unit
        // after the percent sign picks the colour: r gives a regular expression.
        // WidenToSafeRestart relies on this split to find the prefix again.
        kind = fIterator.UnitAtOffset(token.start + 1) == 'r' ? kRubyRunIsRegExp : kRubyRunIsGenDelim;
        codeEnd = token.start + token.extra;
        break;
    default:
        break;
    }
    LayCodeTo(codeEnd);
    if (fAccepting)
        addRunAt(kind, fRunEnd, (token.end() > 0 ? token.end() : 0) - fRunEnd);
}

void RubyScanner::scanNumber(const RubyToken& token) {
    if (!fAccepting)
        return;
    LayCodeTo(token.start);
    if (fAccepting)
        addRunAt(kNumber, fRunEnd, token.end() - fRunEnd);
}

void RubyScanner::scanComment(const RubyToken& token) {
    if (!fAccepting)
        return;
    LayCodeTo(token.start);
    if (fAccepting)
        addRunAt(token.type == kRubyTokCommentBlock ? kBlockComment : kLineComment, fRunEnd, token.end() - fRunEnd);
}

// Splits the token into tags, the text between them, an optional comment and the rest. For
// "<<-EOS, <<B # x" the runs are tag 0 to 6, content 6 to 8, tag 8 to 11, content 11 to 12,
// comment 12 to 15, then one heredoc run up to the token's end.
void RubyScanner::scanHereDoc(const RubyToken& token) {
    if (!fAccepting)
        return;
    LayCodeTo(token.start);
    if (!fAccepting)
        return;
    fHoldOldRuns = true;  // the opening line's runs may equal the old ones while a body changed
    const SInt32 tokenEnd = token.end();
    SInt32 at = token.start;
    auto c = [&](SInt32 offset) { return fIterator.UnitAtOffset(offset); };
    while (fAccepting && at < tokenEnd) {
        // One tag: "<<" or "<<-", then a quoted string or a word.
        const SInt32 prefix = c(at + 2) == '-' || c(at + 2) == '~' ? 3 : 2;
        SInt32 tagEnd = at + prefix;
        const UniChar q = c(tagEnd);
        // This iterator starts at the tag's name and stops at the token's end, so index counts
        // from tagEnd and is added to it below.
        XQLMTextIterator from(fBlock, tagEnd, tokenEnd - tagEnd);
        SInt32 index = 0;
        if (q == '"' || q == '\'') {
            SInt32 lines = 0;
            fUtils.skipStringCountingLinesByIndex(from, false, lines, index);
        } else {
            fUtils.skipWordByIndex(from, index);
        }
        tagEnd += index;
        addRunAt(kRubyRunIsHereDocTag, fRunEnd, tagEnd - fRunEnd);
        at = tagEnd;
        while (at < tokenEnd && fUtils.isInlineWhiteChar(c(at)))
            ++at;
        if (c(at) == ',' && at < tokenEnd) {
            ++at;
            while (at < tokenEnd && fUtils.isInlineWhiteChar(c(at)))
                ++at;
        }
        addRunAt(kRubyRunIsHereDocContent, fRunEnd, at - fRunEnd);
        if (c(at) == '#' && at < tokenEnd) {
            while (at < tokenEnd && !IsLineBreak(c(at)))
                ++at;
            addRunAt(kRubyRunIsHereDocComment, fRunEnd, at - fRunEnd);
            break;
        }
        // Only another "<" right after the separator starts a further tag; anything else belongs
        // to the final heredoc run.
        if (IsLineBreak(c(at)) || at >= tokenEnd || c(at) != '<')
            break;
    }
    fHoldOldRuns = false;
    addRunAt(kRubyRunIsHereDoc, fRunEnd, tokenEnd - fRunEnd);
}

void RubyScanner::WidenToSafeRestart() {
    XQLMAdjustRangeData& data = fBlock.data.adjustRange;
    SInt32 i = data.firstRun;
    RunInfo run;
    if (!GetRun(fCallbacks, i, &run))
        return;
    // An edit behind a number can change where that number ends, so the restart moves onto it,
    // also across one code run between. With firstRun 7, run 6 code and run 5 a number, firstRun
    // becomes 5.
    if (i > 0 && !IsKind(run, kNumber)) {
        RunInfo before, further;
        if (GetRun(fCallbacks, i - 1, &before)) {
            SInt32 moved = i;
            if (IsKind(before, kNumber))
                moved = i - 1;
            else if (IsKind(before, kCode) && i >= 2 && GetRun(fCallbacks, i - 2, &further) && IsKind(further, kNumber))
                moved = i - 2;
            if (moved != i) {
                i = moved;
                data.firstRun = i;
                // run must be read again, since the tests below decide by the kind of the run now
                // first.
                GetRun(fCallbacks, i, &run);
            }
        }
    }
    if (IsKind(run, kRubyRunIsRegExp) || IsKind(run, kRubyRunIsGenDelim)) {
        RunInfo before;
        if (i < 1 || !GetRun(fCallbacks, i - 1, &before) || !IsKind(before, kCode))
            return;
        // The prefix of a %-literal sits at the end of the code run before, so that run has to be
        // read again too. A regular expression needs this only in the % form: after the code "x =
        // %r", six units long, the unit at offset 4 is the percent sign.
        if (IsKind(run, kRubyRunIsGenDelim) || fIterator.UnitAtOffset(before.start + before.length - 2) == '%')
            i -= 1;
        data.firstRun = i;
        return;
    }
    if (IsHereDocKind(run)) {
        // Walks back to the first run of the heredoc, as its later runs cannot be read without the
        // opening tag. A number right before it is included; reaching run 0 restarts there.
        SInt32 j = i;
        for (; j > 0; --j) {
            RunInfo at;
            if (!GetRun(fCallbacks, j, &at))
                return;
            if (!IsHereDocKind(at)) {
                i = IsKind(at, kNumber) ? j : j + 1;
                break;
            }
        }
        if (j == 0)
            i = 0;
        data.firstRun = i;
        const SInt32 count = fCallbacks.countRuns ? fCallbacks.countRuns() : 0;
        // The end moves forward over the remaining heredoc runs, since a changed tag changes where
        // the body stops.
        for (SInt32 m = data.endRun;; ++m) {
            if (m >= count) {
                data.endRun = m;
                return;
            }
            RunInfo at;
            if (!GetRun(fCallbacks, m, &at))
                return;
            if (!IsHereDocKind(at)) {
                data.endRun = m;  // the host's end is the first run behind: never before the edit's
                return;
            }
        }
    }
    return;
}

// The run to restart at must begin where the tokenizer needs no tokens
// before it: at the start of a line, after a run that cannot grow into it
// (a comment gains the comment lines after it, a number its digits, a
// heredoc its body). A fresh tokenizer decides "/", "<<" and "%" there as
// the whole text's tokenizer did. The walk back is bounded (a long line of
// many runs restarts a few runs back).
void RubyScanner::WidenToLineStart() {
    XQLMAdjustRangeData& data = fBlock.data.adjustRange;
    SInt32 i = data.firstRun;
    for (int steps = 0; steps < kMaxRestartWalk && i > 0; ++steps) {
        RunInfo run, before;
        if (!GetRun(fCallbacks, i, &run) || !GetRun(fCallbacks, i - 1, &before))
            break;
        if (IsRestartPoint(run, before))
            break;
        --i;
    }
    // Also reached when the walk hits its limit or a run cannot be read; the restart is then the
    // last run reached.
    data.firstRun = i;
}

// Says whether run begins at a line start, or with the line break that ends a line, and whether
// before is complete there. A break between "\r" and "\n" is not a line start: the line then
// begins after the "\n".
bool RubyScanner::IsRestartPoint(const RunInfo& run, const RunInfo& before) const {
    auto c = [this](SInt32 offset) { return fIterator.UnitAtOffset(offset); };
    const SInt32 s = run.start;
    if (s <= 0)
        return true;
    // The line the restart reads first.
    SInt32 line;
    if (IsLineBreak(c(s - 1)) && !(c(s - 1) == '\r' && c(s) == '\n'))
        line = s;
    else if (IsLineBreak(c(s)))
        line = s + ((c(s) == '\r' && c(s + 1) == '\n') ? 2 : 1);
    else
        return false;
    if (IsKind(before, kNumber) || IsHereDocKind(before))
        return false;
    if (IsKind(before, kLineComment) || IsKind(before, kBlockComment)) {
        while (fUtils.isInlineWhiteChar(c(line)) && c(line) != 0)
            ++line;
        return c(line) != '#';  // a comment line there would join the comment before
    }
    return true;
}

OSErr RubyScanner::adjustRescanRange() {
    // This order matters: the walk to a line start begins at the firstRun that the first step
    // leaves behind.
    WidenToSafeRestart();
    WidenToLineStart();
    return noErr;
}
