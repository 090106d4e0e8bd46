/*
 * Replaces every match in a range of UTF-16 text, writing the result to a ReplaceBuffer and
 * leaving the input alone. ReplaceAllInTextToBuffer sets up one ReplaceAllRun, whose Run checks
 * the arguments and picks a way. Grep, whole-word and length-changing replacements are assembled
 * piece by piece, while literal ones of equal length are written over a copy of the whole text. On
 * failure or without a match the wrapper empties the buffer and restores the range, so the ways
 * themselves need not clean up.
 */
#include "find/ReplaceAll.h"

#include "find/GrepPattern.h"
#include "find/GrepReplacementTemplate.h"
#include "find/UnitCaseMap.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// In UTF-16 units, like every growth increment; ReplaceBuffer turns it into bytes.
constexpr long kDefaultIncrement = 65536;

// Everything one run needs; the output is built in out_.
class ReplaceAllRun {
public:
    ReplaceAllRun(const SearchParameters& parameters, RECntx* pattern, ReplaceAllRange* range, const UniChar* text,
                  long textLength, std::u16string_view search, std::u16string_view replacement,
                  const ReplaceAllProgress& progress, ReplaceBuffer* out)
        : parameters_(parameters), pattern_(pattern), range_(*range), rangeOut_(range), text_(text),
          textLength_(textLength), search_(search), replacement_(replacement), progress_(progress), out_(out) {}

    // Chooses the way by mode and lengths. The bounds are checked first, because the ways index
    // the text without checking again.
    OSErr Run() {
        if (parameters_.wrapAround || parameters_.backwards || parameters_.mode == 0)
            return paramErr;
        if (range_.rangeStart < 0 || range_.rangeEnd > textLength_ || range_.searchStart < range_.rangeStart)
            return paramErr;
        const bool grep = parameters_.mode == kSearchModeGrep;
        // A grep expansion can differ in length from match to match, and the one-unit loop has no
        // test for word limits, so both go the general way.
        if (grep || parameters_.entireWord)
            return ReplaceByMatches(kDefaultIncrement);
        if (search_.size() != replacement_.size()) {
            const long difference = static_cast<long>(replacement_.size()) - static_cast<long>(search_.size());
            // Growing text gets larger steps, up to a ceiling: 3 units replaced by 5 give 2 *
            // 32768 = 65536, and a difference of 10 would give 327680 but is held to 262144.
            // Shrinking text needs no more than its own length, so 1000 units give an increment of
            // 1000.
            const long increment = difference > 0 ? std::min(32768 * difference, 262144L)
                                                  : std::min(kDefaultIncrement, std::max(textLength_, 1L));
            OSErr err = ReplaceByMatches(increment);
            if (err == noErr && count_ > 0)
                err = Report();
            return err;
        }
        // The whole text is appended in one go, so an increment of its length makes the first
        // allocation fit exactly.
        out_->SetGrowthIncrement(textLength_ > 0 ? textLength_ : kDefaultIncrement);
        return search_.size() == 1 ? ReplaceUnitsInPlace() : ReplaceEqualLengthsInPlace();
    }

    long Count() const { return count_; }

private:
    OSErr Report() const { return progress_ ? progress_(count_) : noErr; }

    OSErr AppendText(long from, long to) { return out_->Append(text_ + from, to - from); }

    // For grep this reads the pattern's last match, so it must run after a successful FindMatch
    // and before the next one. The scratch string is kept between matches to reuse its memory.
    OSErr AppendReplacement() {
        if (parameters_.mode != kSearchModeGrep)
            return out_->Append(replacement_.data(), static_cast<long>(replacement_.size()));
        scratch_.clear();
        AppendGrepTemplateExpansion(*pattern_->LastMatch(), replacement_, scratch_);
        return out_->Append(scratch_.data(), static_cast<long>(scratch_.size()));
    }

    // The general way: the text between matches and the replacements, appended in turn.
    OSErr ReplaceByMatches(long increment) {
        out_->SetGrowthIncrement(increment);
        if (parameters_.mode == kSearchModeGrep && (!pattern_ || !pattern_->IsCompiled()))
            return paramErr;
        long selectionStart = range_.selectionStart, selectionEnd = range_.selectionEnd;
        // The text before the range goes out with the text before the first
        // match, so that nothing is copied when nothing matches.
        OSErr err = noErr;
        long copied = 0;
        for (long position = range_.searchStart; err == noErr && position < range_.rangeEnd;) {
            // start goes in as the place to search from and comes back as the start of the match.
            long start = position, end = 0;
            if (!parameters_.FindMatch(pattern_, text_, range_.rangeEnd, search_.data(),
                                       static_cast<long>(search_.size()), &start, &end, &err))
                break;
            // A failed reservation is ignored because Append grows the buffer by itself and
            // reports a real lack of memory.
            if (count_ == 0)
                (void)out_->Reserve(textLength_);  // most results come to about the text's length
            if ((err = AppendText(copied, start)) != noErr)
                break;
            const long before = out_->Count();
            if ((err = AppendReplacement()) != noErr)
                break;
            // Measured from the buffer, since only the expanded template's length counts.
            // Replacing 3 units by 5 at offset 10 gives 2, so a selection of 12 to 20 becomes 14
            // to 22. A match starting at 12 would move only the end.
            const long delta = (out_->Count() - before) - (end - start);
            if (start < range_.selectionStart)
                selectionStart += delta;
            if (start < range_.selectionEnd)
                selectionEnd += delta;
            copied = end;
            ++count_;
            if ((err = Report()) != noErr)
                break;
            // An empty match would be found again at the same place forever, so the search steps
            // one unit on. copied stays at end, so the skipped unit still goes out with the next
            // piece: after an empty match at 4 the search resumes at 5, and a match at 7 first
            // copies 4 to 7.
            position = end == start ? end + 1 : end;
        }
        if (err != noErr || count_ == 0)
            return err;
        // The last piece runs to the end of the text, not of the range, so what follows the range
        // is kept.
        if ((err = AppendText(copied, textLength_)) == noErr) {
            rangeOut_->selectionStart = selectionStart;
            rangeOut_->selectionEnd = selectionEnd;
        }
        return err;
    }

    // The pointer is taken after the append, which may move the characters; it holds only while
    // nothing more is appended.
    OSErr CopyWholeText(UniChar** copy) {
        OSErr err = AppendText(0, textLength_);
        *copy = out_->MutableCharacters();
        return err;
    }

    // Equal lengths leave every offset as it was, so the selection needs no change here or in
    // ReplaceEqualLengthsInPlace.
    OSErr ReplaceUnitsInPlace() {
        if (range_.rangeEnd < range_.rangeStart)
            return paramErr;
        UniChar* copy = nullptr;
        if (OSErr err = CopyWholeText(&copy))
            return err;
        const UniChar* upper = UppercaseUnitTable();
        const UniChar target = search_[0], wanted = upper[target], with = replacement_[0];
        for (long at = range_.searchStart; at < range_.rangeEnd; ++at) {
            const UniChar unit = copy[at];
            // Without case sensitivity both sides are compared in upper case: for target a, wanted
            // is A, and both a and A match.
            if (unit == target || (!parameters_.caseSensitive && upper[unit] == wanted)) {
                copy[at] = with;
                ++count_;
            } else if (unit == u'\n') {
                // Progress is reported at line ends instead of at each match, which keeps the loop
                // cheap and still gives the callback chances to stop it.
                if (OSErr err = Report())
                    return err;
            }
        }
        return noErr;
    }

    OSErr ReplaceEqualLengthsInPlace() {
        UniChar* copy = nullptr;
        if (OSErr err = CopyWholeText(&copy))
            return err;
        const long length = static_cast<long>(search_.size());
        for (long position = range_.searchStart;;) {
            long start = position, end = 0;
            OSErr err = noErr;
            // The one way out without a stop from Report: err is still noErr when there are simply
            // no more matches.
            if (!parameters_.FindMatch(pattern_, copy, range_.rangeEnd, search_.data(), length, &start, &end, &err))
                return err;
            std::memcpy(copy + start, replacement_.data(), static_cast<size_t>(length) * sizeof(UniChar));
            ++count_;
            if ((err = Report()) != noErr)
                return err;
            // The search runs over the copy being edited, so it must go on behind the replacement.
            // With ab replaced by ba, abb becomes bab, and the ab now at offset 1 is not matched.
            position = end;
        }
    }

    const SearchParameters& parameters_;
    RECntx* pattern_;
    // A copy, so that matches are compared with the original selection while the new one goes out
    // through rangeOut_.
    const ReplaceAllRange range_;
    ReplaceAllRange* rangeOut_;
    const UniChar* text_;
    long textLength_;
    std::u16string_view search_, replacement_;
    const ReplaceAllProgress& progress_;
    ReplaceBuffer* out_;
    std::u16string scratch_;
    long count_ = 0;
};

}  // namespace

OSErr ReplaceAllInTextToBuffer(const SearchParameters& parameters, RECntx* pattern, ReplaceAllRange* range,
                               const UniChar* text, long textLength, const UniChar* search, long searchLength,
                               const UniChar* replacement, long replacementLength,
                               const ReplaceAllProgress& progress, long* count, ReplaceBuffer* out) {
    *count = 0;
    ReplaceAllRun run(parameters, pattern, range, text, textLength,
                      std::u16string_view(search, static_cast<size_t>(std::max(searchLength, 0L))),
                      std::u16string_view(replacement, static_cast<size_t>(std::max(replacementLength, 0L))),
                      progress, out);
    // Kept because the run may already have written the new selection when the final progress
    // report stops it.
    const ReplaceAllRange before = *range;
    OSErr err = run.Run();
    if (err != noErr || run.Count() == 0) {
        *range = before;
        (void)out->Detach();
        return err;
    }
    *count = run.Count();
    return noErr;
}

CFStringRef ReplaceAllInTextToString(const SearchParameters& parameters, RECntx* pattern, ReplaceAllRange* range,
                                     const UniChar* text, long textLength, const UniChar* search, long searchLength,
                                     const UniChar* replacement, long replacementLength,
                                     const ReplaceAllProgress& progress, long* count, OSErr* err) {
    ReplaceBuffer out;
    *err = ReplaceAllInTextToBuffer(parameters, pattern, range, text, textLength, search, searchLength, replacement,
                                    replacementLength, progress, count, &out);
    if (*err != noErr || *count == 0)
        return nullptr;
    // Read before Detach, which sets the count to 0.
    const long length = out.Count();
    MallocUniChars characters = out.Detach();
    return CFStringCreateWithCharacters(kCFAllocatorDefault, characters.get(), length);
}
