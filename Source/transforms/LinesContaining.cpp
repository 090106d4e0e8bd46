/*
 * Walks a text line by line, tests each line against a literal or grep search, and gathers the
 * matched lines and the text left after deleting them. FindLinesContaining clears the caller's
 * slots, prepares a LineMatcher, lets SplitLines fill a LineSplit and turns its buffers into
 * strings. The matcher must be prepared successfully before it is asked for a match. The LineSplit
 * outlives the try block, so the count is reported even when the pass fails midway.
 */
#include "transforms/LinesContaining.h"

#include "find/GrepPattern.h"
#include "find/LiteralSearch.h"
#include "foundation/ObjectRef.h"
#include "textengine/PERec.h"
#include "transforms/LineCommandProgress.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr UInt32 kLinesBetweenProgressReports = 1024;

// Whether a line contains the search string: literally or by the grep pattern.
class LineMatcher {
public:
    // Sets up exactly one of the two searches, and Matches chooses by whether fLiteral is filled.
    // An empty target is refused before either is built.
    OSErr Prepare(CFStringRef searchString, const LinesContainingOptions& options) {
        const std::u16string target = CFStringGetU16(searchString);
        if (target.empty())
            return paramErr;
        fCancelFlag = options.cancelFlag;
        if (!options.useGrep) {
            fLiteral.emplace(target, options.caseSensitive);
            return noErr;
        }
        fPattern = std::make_unique<RECntx>();
        return OSErr(GrepPatternCompile(options.caseSensitive, false, target, fPattern.get()));
    }

    bool Matches(const UniChar* line, UInt32 length) {
        // The length test keeps an empty line from matching literally; the grep branch has no such
        // test, since a pattern may match nothing at all.
        if (fLiteral)
            return length > 0 && fLiteral->Forward(line, long(length), 0) >= 0;
        long start = 0, end = 0;
        // Any status other than noErr counts as no match.
        return GrepPatternMatch(fPattern.get(), false, false, line, 0, long(length), &start, &end, fCancelFlag, 0) ==
               noErr;
    }

private:
    std::optional<LiteralSearch> fLiteral;
    std::unique_ptr<RECntx> fPattern;
    const std::atomic<bool>* fCancelFlag = nullptr;
};

struct LineSplit {
    std::u16string remaining;
    std::u16string matched;
    int count = 0;
};

OSErr SplitLines(const UniChar* text, UInt32 length, LineMatcher& matcher, const LinesContainingOptions& options,
                 bool wantRemaining, bool wantMatched, LineSplit& split) {
    LineCommandProgress progress(options.progressQueue, options.progress, options.cancelFlag);
    // The total is the line feeds plus one for a last line without its own: "a\nb" and "a\nb\n"
    // both announce 2.
    if (OSErr err = progress.Announce(PECountLineFeeds(text, length) +
                                      (length > 0 && text[length - 1] != u'\n' ? 1 : 0)))
        return err;
    const auto* units = reinterpret_cast<const char16_t*>(text);
    // Unmatched lines are not copied one at a time; the run since the last deletion is appended
    // whole. Deleting X from "a\nX\nb" appends units 0 to 2, moves this to 4, and the final append
    // adds "b".
    UInt32 keptFrom = 0;  // where the text after the last deleted line begins
    UInt32 index = 0;
    for (UInt32 offset = 0; offset < length; ++index) {
        if (progress.CancelRequested())
            return userCanceledErr;
        if (index % kLinesBetweenProgressReports == 0)
            if (OSErr err = progress.Advance(SInt32(index)))
                return err;
        const UInt32 end = UInt32(std::find(text + offset, text + length, UniChar(u'\n')) - text);
        const UInt32 next = end < length ? end + 1 : length;
        if (matcher.Matches(text + offset, end - offset)) {
            ++split.count;
            if (wantMatched) {
                split.matched.append(units + offset, end - offset);
                // Added even when the matched line ended the text without a line feed, so the
                // matched lines never run together.
                split.matched.push_back(u'\n');
            }
            if (options.deleteMatchedLines) {
                if (wantRemaining)
                    split.remaining.append(units + keptFrom, offset - keptFrom);
                keptFrom = next;
            }
        }
        offset = next;
    }
    // Adds the tail after the last deletion, or the whole text when nothing matched. Without
    // deletion the remaining text stays empty.
    if (wantRemaining && options.deleteMatchedLines)
        split.remaining.append(units + keptFrom, length - keptFrom);
    return noErr;
}


}  // namespace

OSErr FindLinesContaining(const UniChar* text, UInt32 length, CFStringRef searchString,
                          const LinesContainingOptions& options, CFStringRef* outRemaining, CFStringRef* outMatched,
                          int* count) {
    LineSplit split;
    if (count)
        *count = 0;
    if (outRemaining)
        *outRemaining = nullptr;
    if (outMatched)
        *outMatched = nullptr;
    OSErr status = noErr;
    try {
        LineMatcher matcher;
        status = matcher.Prepare(searchString, options);
        if (!status)
            status = SplitLines(text, length, matcher, options, outRemaining != nullptr, outMatched != nullptr, split);
    } catch (const std::bad_alloc&) {
        status = memFullErr;
    }
    if (count)
        *count = split.count;
    if (status)
        return status;
    // Both strings are held here before either slot is set, so if one cannot be made the other is
    // released and the caller gets neither.
    ObjectRef<CFStringRef> remaining = outRemaining ? Adopt(CreateEngineString(std::move(split.remaining))) : ObjectRef<CFStringRef>();
    ObjectRef<CFStringRef> matched = outMatched ? Adopt(CreateEngineString(std::move(split.matched))) : ObjectRef<CFStringRef>();
    if ((outRemaining && !remaining) || (outMatched && !matched))
        return memFullErr;
    if (outRemaining)
        *outRemaining = remaining.Detach();
    if (outMatched)
        *outMatched = matched.Detach();
    return noErr;
}
