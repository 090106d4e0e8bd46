/*
 * Compiles grep patterns with PCRE's 16-bit library and runs them forwards or backwards under a
 * time limit and a cancel flag. A record carries the compiled pattern, its study data, the offset
 * vector, the limits and the last match, so it can serve only one match at a time. Compiling
 * clears the record, folds the pattern, waits for the library's start-up and fills the record once
 * everything has succeeded. A match sets the limits, loops over PCRE's exec and keeps an accepted
 * result, which the subpattern functions then read.
 */
#include "find/GrepPattern.h"

#include "CoreFoundation/CFPreferences.h"
#include "find/GrepCaseFolding.h"
#include "textengine/WordCharacters.h"

#include <pcre.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <mutex>
#include <vector>

namespace {

// PCRE's callout results that stop a match, and the callout number of automatic callouts.
constexpr int kCalloutTimedOut = -127;
// PCRE returns a negative callout result as the result of exec itself, so Forward() must test for
// these two values before it treats negatives as PCRE errors.
constexpr int kCalloutCancelled = -128;
constexpr int kAutomaticCallout = 255;
// A match-limit preference may raise PCRE's limit, never beyond this.
constexpr unsigned long kMatchLimitCeiling = 100'000'000;

const PCRE_UCHAR16* PCREUnits(const UniChar* units) { return reinterpret_cast<const PCRE_UCHAR16*>(units); }

// The steady clock is used so that setting the system time cannot shorten or extend a deadline.
std::uint64_t MonotonicMilliseconds() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void PCREWarmUp() {
    // The hook is global to the process. Matches wait for start-up, so it is installed before the
    // first exec.
    pcre16_callout = GrepCalloutHandler;
    std::u16string warmUp = u"^.+?[abcdef:punct:]\\d\\w\\s\\D\\W\\S$";
    const char* message = nullptr;
    int errorCode = 0, offset = 0;
    pcre16* compiled = pcre16_compile2(PCREUnits(warmUp.c_str()), PCRE_UCP | PCRE_AUTO_CALLOUT | PCRE_MULTILINE |
                                       PCRE_CASELESS, &errorCode, &message, &offset, nullptr);
    if (!compiled)
        return;
    pcre16_extra* study = pcre16_study(compiled, PCRE_STUDY_EXTRA_NEEDED, &message);
    pcre16_free_study(study);
    pcre16_free(compiled);
}

std::shared_future<void>& StartUp() {
    // Empty until StartPCREInitialization assigns it, and waiting on an empty future is undefined,
    // so start-up must be requested before the wait.
    static std::shared_future<void> startUp;
    return startUp;
}

void WaitForStartUp() {
    static std::atomic<bool> ready{false};
    if (ready.load(std::memory_order_acquire))
        return;  // every match after the first asks again
    // call_once returns only when the future has been assigned, even if another thread got there
    // first, so the wait below has something to wait on.
    StartPCREInitialization();
    StartUp().wait();
    ready.store(true, std::memory_order_release);
}

// The preference may raise PCRE's built-in match limit; 0 = no override.
unsigned long MatchLimitOverride() {
    static unsigned long limit = 0;
    static std::once_flag once;
    // Read once per process, so a changed preference takes effect at the next launch. With a
    // built-in limit of 10 million, a preference of 5 million is ignored, 50 million is used and
    // 500 million is cut to 100 million.
    std::call_once(once, [] {
        Boolean valid = false;
        const CFIndex wanted = CFPreferencesGetAppIntegerValue(CFSTR("PCREMatchLimitOverride"),
                                                               kCFPreferencesCurrentApplication, &valid);
        unsigned long builtIn = 0;
        pcre16_config(PCRE_CONFIG_MATCH_LIMIT, &builtIn);
        if (valid && wanted > 0 && static_cast<unsigned long>(wanted) > builtIn)
            limit = std::min(static_cast<unsigned long>(wanted), kMatchLimitCeiling);
    });
    return limit;
}

bool JITAvailable() {
    int available = 0;
    return pcre16_config(PCRE_CONFIG_JIT, &available) == 0 && available != 0;
}

std::shared_ptr<const GrepNamedGroups> ReadNamedGroups(const pcre16* compiled, const pcre16_extra* study) {
    auto names = std::make_shared<GrepNamedGroups>();
    int count = 0, entrySize = 0;
    PCRE_UCHAR16* table = nullptr;
    // If the table cannot be read, the result is an empty map, not null.
    if (pcre16_fullinfo(compiled, study, PCRE_INFO_NAMECOUNT, &count) != 0 ||
        pcre16_fullinfo(compiled, study, PCRE_INFO_NAMEENTRYSIZE, &entrySize) != 0 ||
        pcre16_fullinfo(compiled, study, PCRE_INFO_NAMETABLE, &table) != 0 || !table)
        return names;
    for (int entry = 0; entry < count; ++entry) {
        // Entry sizes count 16-bit units. A row holds the group number in its first unit and the
        // zero-terminated name after it.
        const PCRE_UCHAR16* row = table + static_cast<size_t>(entry) * entrySize;
        std::u16string name;
        for (const PCRE_UCHAR16* unit = row + 1; *unit; ++unit)
            name.push_back(static_cast<char16_t>(*unit));
        // When a name occurs more than once, emplace keeps the first row's number.
        names->emplace(std::move(name), static_cast<int>(row[0]));
    }
    return names;
}

}  // namespace

void RECntx::CompiledDeleter::operator()(real_pcre16* pattern) const { pcre16_free(pattern); }
// Study data may include JIT code, which pcre16_free_study releases along with the block.
void RECntx::StudyDeleter::operator()(pcre16_extra* extra) const { pcre16_free_study(extra); }

RECntx::RECntx() = default;
RECntx::~RECntx() = default;

void StartPCREInitialization() {
    static std::once_flag once;
    // launch::async starts the work on another thread at once; a deferred task would run only when
    // the first match waits for it.
    std::call_once(once, [] { StartUp() = std::async(std::launch::async, PCREWarmUp).share(); });
}

// PCRE calls this during a match for each automatic callout; 0 lets the match go on. Callouts
// written in the pattern itself carry other numbers and are ignored.
int GrepCalloutHandler(pcre16_callout_block* block) {
    if (block->callout_number != kAutomaticCallout || !block->callout_data)
        return 0;
    auto* pattern = static_cast<RECntx*>(block->callout_data);
    // Reading the clock at every callout would be slow, so it happens once per
    // kGrepCalloutsPerCheck. If that were 1000, the counter would be set to 999, 999 callouts
    // would count it down, and the next would check.
    if (pattern->calloutsToCheck_ > 0) {
        --pattern->calloutsToCheck_;
        return 0;
    }
    pattern->calloutsToCheck_ = kGrepCalloutsPerCheck - 1;
    if (pattern->timeLimit_ != 0 && MonotonicMilliseconds() - pattern->startTime_ > pattern->timeLimit_)
        return kCalloutTimedOut;
    // Relaxed order is enough, as the flag announces no other data; a cancel is just noticed at a
    // later check.
    if (pattern->cancelFlag_ && pattern->cancelFlag_->load(std::memory_order_relaxed))
        return kCalloutCancelled;
    return 0;
}

OSStatus GrepPatternCompileWithReporter(bool caseSensitive, bool anchored, std::u16string_view pattern,
                                        RECntx* out, const GrepCompileErrorReporter& reporter) {
    // Cleared first, so a compile that fails leaves the record empty instead of holding the
    // previous pattern.
    GrepPatternDispose(out);
    const GrepFoldedPattern folded = FoldCaseInGrepPattern(pattern, !caseSensitive);
    WaitForStartUp();
    // UCP makes \w, \d and the like follow Unicode properties, ANYCRLF accepts CR, LF or both as a
    // line end, and MULTILINE lets ^ and $ match at every line. AUTO_CALLOUT is what makes time
    // limits and cancelling work inside an exec.
    int options = PCRE_UCP | PCRE_NEWLINE_ANYCRLF | PCRE_AUTO_CALLOUT | PCRE_MULTILINE;
    if (anchored)
        options |= PCRE_ANCHORED;
    if (!caseSensitive)
        options |= PCRE_CASELESS;
    const char* message = nullptr;
    int errorCode = 0, offset = 0;
    std::unique_ptr<real_pcre16, RECntx::CompiledDeleter> compiled(
        pcre16_compile2(PCREUnits(folded.pattern.c_str()), options, &errorCode, &message, &offset, nullptr));
    if (!compiled) {
        const OSStatus status = static_cast<OSStatus>(kGrepCompileErrBase + errorCode);
        // PCRE's offset counts units of the folded pattern, so it is mapped back to the text the
        // user typed.
        if (reporter)
            reporter(status, folded.OriginalOffset(offset), message ? message : "");
        return status;
    }
    // EXTRA_NEEDED makes PCRE return a block even when studying finds nothing useful. The block is
    // needed to carry the callout data and match limit, and a null one can be taken as a failure.
    const int studyOptions = PCRE_STUDY_EXTRA_NEEDED | (JITAvailable() ? PCRE_STUDY_JIT_COMPILE : 0);
    std::unique_ptr<pcre16_extra, RECntx::StudyDeleter> study(pcre16_study(compiled.get(), studyOptions, &message));
    if (!study || message)
        return kGrepStudyErr;
    int captureCount = 0;
    pcre16_fullinfo(compiled.get(), study.get(), PCRE_INFO_CAPTURECOUNT, &captureCount);
    out->namedGroups_ = ReadNamedGroups(compiled.get(), study.get());
    out->captureCount_ = captureCount;
    // PCRE wants three ints per pair: the first two thirds receive the offsets and the last third
    // is its workspace. Two groups need 9 ints, of which 6 are results.
    out->ovector_.assign(3 * static_cast<size_t>(captureCount + 1), -1);
    study->callout_data = out;
    study->flags |= PCRE_EXTRA_CALLOUT_DATA;
    out->compiled_ = std::move(compiled);
    out->study_ = std::move(study);
    return noErr;
}

OSStatus GrepPatternCompile(bool caseSensitive, bool anchored, std::u16string_view pattern, RECntx* out) {
    return GrepPatternCompileWithReporter(caseSensitive, anchored, pattern, out, {});
}

OSStatus GrepPatternInitLiteral(std::u16string_view text, RECntx* out) {
    GrepPatternDispose(out);
    out->characters_.assign(text);
    // A flag of its own, so an empty literal still differs from a cleared record.
    out->hasCharacters_ = true;
    return noErr;
}

OSStatus GrepPatternDispose(RECntx* pattern) {
    pattern->lastMatch_.reset();
    pattern->study_.reset();
    pattern->compiled_.reset();
    pattern->namedGroups_.reset();
    pattern->captureCount_ = 0;
    pattern->ovector_.clear();
    pattern->cancelFlag_ = nullptr;
    pattern->startTime_ = pattern->timeLimit_ = 0;
    pattern->calloutsToCheck_ = 0;
    pattern->characters_.clear();
    pattern->hasCharacters_ = false;
    return noErr;
}

// The match loop around PCRE's exec. The record's cancel flag and time limit
// are set once per GrepPatternMatch call, so a backward search, made of many
// forward matches, is bounded by one deadline.
class GrepMatcher {
public:
    GrepMatcher(RECntx* pattern, bool entireWord, const UniChar* text)
        : pattern_(pattern), entireWord_(entireWord), text_(text), ovector_(pattern->ovector_) {
        pcre16_extra* study = pattern->study_.get();
        // Set again for each match, so the callout gets the record's present address even if the
        // record was moved since compiling.
        study->callout_data = pattern;
        study->flags |= PCRE_EXTRA_CALLOUT_DATA;
        if (unsigned long limit = MatchLimitOverride()) {
            study->flags |= PCRE_EXTRA_MATCH_LIMIT;
            study->match_limit = limit;
        }
    }

    // The length is measured from the beginning of the text, not from start, so lookbehinds can
    // see the units before start.
    OSStatus Forward(long start, long length, long* matchStart, long* matchEnd) {
        if (start < 0)
            return kGrepNoMatchErr;
        for (;;) {
            if (OSStatus stopped = Stopped())
                return stopped;
            // Cleared so that no offset of an earlier try can pass for a group set by this one.
            std::fill(ovector_.begin(), ovector_.end(), -1);
            const int result = pcre16_exec(pattern_->compiled_.get(), pattern_->study_.get(), PCREUnits(text_),
                                           static_cast<int>(length), static_cast<int>(start), 0, ovector_.data(),
                                           static_cast<int>(ovector_.size()));
            if (result == kCalloutTimedOut)
                return kGrepTimeLimitErr;
            if (result == kCalloutCancelled)
                return userCanceledErr;
            if (result < 0)
                return static_cast<OSStatus>(kGrepExecErrBase - result);
            // Zero means the offset vector was too small for the captures.
            if (result == 0)
                return kGrepOffsetVectorErr;
            *matchStart = ovector_[0];
            *matchEnd = ovector_[1];
            if (*matchStart > length || *matchEnd > length)
                return kGrepNoMatchErr;
            if (entireWord_ && !IsWholeWord(*matchStart, *matchEnd, length)) {
                // Retrying one unit after the match's start, not at its end, also finds candidates
                // that overlap the rejected one. For "a+" in "xaa aa", the matches at 1 and 2 are
                // rejected and the one at 4 is accepted.
                start = *matchStart + 1;
                if (start > length)
                    return kGrepNoMatchErr;
                continue;
            }
            KeepAsLastMatch();
            return noErr;
        }
    }

    // The last match ending at or before start: every match of text[0, start)
    // in turn, then the last one verified on its own.
    OSStatus Backward(long start, long* matchStart, long* matchEnd) {
        if (start <= 0)
            return kGrepNoMatchErr;
        long lastStart = -1, lastEnd = -1;
        // The text is cut at start, so no match can reach past it. Searching "ab ab ab" for "ab"
        // back from 6 finds 0 to 2, then 3 to 5, and keeps the latter.
        for (long position = 0; position < start;) {
            long s = 0, e = 0;
            OSStatus status = Forward(position, start, &s, &e);
            // Only running out of matches ends the walk normally; a timeout, cancel or PCRE error
            // is passed on.
            if (status == kGrepNoMatchErr)
                break;
            if (status != noErr)
                return status;
            lastStart = s;
            lastEnd = e;
            // After an empty match the position moves one further, or the same match would be
            // found for ever.
            position = e > s ? e : e + 1;
        }
        if (lastStart < 0)
            return kGrepNoMatchErr;
        long s = 0, e = 0;
        // Run with the text cut at the match's own end. It has to give the same range again,
        // otherwise the search reports no match.
        OSStatus status = Forward(lastStart, lastEnd, &s, &e);
        if (status != noErr)
            return status;
        if (s != lastStart || e != lastEnd)
            return kGrepNoMatchErr;
        *matchStart = s;
        *matchEnd = e;
        return noErr;
    }

private:
    // Before the first exec the clock is not read again: the start time was just taken.
    OSStatus Stopped() {
        // Checked before each exec, since no callout runs between one exec and the next.
        if (pattern_->cancelFlag_ && pattern_->cancelFlag_->load(std::memory_order_relaxed))
            return userCanceledErr;
        const bool first = !executed_;
        executed_ = true;
        if (!first && pattern_->timeLimit_ != 0 &&
            MonotonicMilliseconds() - pattern_->startTime_ >= pattern_->timeLimit_)
            return kGrepTimeLimitErr;
        return noErr;
    }

    // The record's last match made over (its buffers reused from match to match).
    void KeepAsLastMatch() {
        // One more than the capture count, because pair 0 is the whole match.
        const int pairCount = pattern_->captureCount_ + 1;
        if (pattern_->lastMatch_)
            pattern_->lastMatch_->Assign(text_, ovector_.data(), pairCount, pattern_->namedGroups_);
        else
            pattern_->lastMatch_ = std::make_unique<PCREMatchData>(text_, ovector_.data(), pairCount,
                                                                   pattern_->namedGroups_);
    }

    bool IsWholeWord(long start, long end, long length) const {
        // The length is the limit of this search, so in a backward search the boundary test is
        // given the cut, not the full text's end.
        const auto size = static_cast<SInt32>(length);
        return IsWordBoundary(text_, static_cast<SInt32>(start), size) &&
               IsWordBoundary(text_, static_cast<SInt32>(end), size);
    }

    RECntx* pattern_;
    bool entireWord_;
    const UniChar* text_;
    std::vector<int>& ovector_;
    bool executed_ = false;
};

// For a backward search, start is the upper limit and length is not used. The two results stay 0
// unless the status is noErr.
OSStatus GrepPatternMatch(RECntx* pattern, bool backwards, bool entireWord, const UniChar* text, long start,
                          long length, long* matchStart, long* matchEnd, const std::atomic<bool>* cancelFlag,
                          std::uint32_t timeLimitMs) {
    *matchStart = *matchEnd = 0;
    WaitForStartUp();
    if (!pattern->IsCompiled())
        return paramErr;
    // Only the pointer is kept, so the flag must outlive the call.
    pattern->cancelFlag_ = cancelFlag;
    pattern->timeLimit_ = timeLimitMs;
    // The countdown is set once per call and runs on across execs, so many short ones add up to a
    // check as well.
    pattern->calloutsToCheck_ = kGrepCalloutsPerCheck - 1;
    if (timeLimitMs != 0)
        pattern->startTime_ = MonotonicMilliseconds();
    GrepMatcher matcher(pattern, entireWord, text);
    long s = 0, e = 0;
    OSStatus status = backwards ? matcher.Backward(start, &s, &e) : matcher.Forward(start, length, &s, &e);
    if (status == noErr) {
        *matchStart = s;
        *matchEnd = e;
    }
    return status;
}

// Gives the number of units GrepPatternCopySubpatternText needs to copy every group in full.
long GrepPatternGetSubpatternTextLength(const RECntx* pattern) {
    return pattern->LastMatch() ? pattern->LastMatch()->SubpatternTextLength() : 0;
}

std::uint32_t GrepPatternCopySubpatternText(const RECntx* pattern, UniChar* buffer, std::uint32_t capacity) {
    if (!buffer || capacity == 0 || !pattern->LastMatch())
        return 0;
    std::u16string texts;
    pattern->LastMatch()->AppendSubpatternText(texts);
    // Text beyond the capacity is cut off, and no terminator is written; the caller relies on the
    // returned count.
    const auto count = static_cast<std::uint32_t>(std::min<size_t>(capacity, texts.size()));
    std::copy_n(texts.data(), count, buffer);
    return count;
}

bool GrepPatternGetSubpatternRange(const RECntx* pattern, int index, long range[2]) {
    // Set first, so the range reads -1/-1 when there is no match or the group is unset.
    range[0] = range[1] = -1;
    return pattern->LastMatch() && pattern->LastMatch()->GetPair(index, &range[0], &range[1]);
}

CFStringRef GrepPatternCopySubpatternString(const RECntx* pattern, const UniChar* textAtMatchStart, int index) {
    long range[2];
    if (!textAtMatchStart || !GrepPatternGetSubpatternRange(pattern, index, range) || range[1] < range[0])
        return nullptr;
    // Ranges are relative to the match, so the pointer must be at the match start in the caller's
    // text: a range of 2 to 5 reads three units from the third on. A lookbehind group has a
    // negative start and reads units before the pointer.
    CFStringRef text = CFStringCreateWithCharacters(kCFAllocatorDefault, textAtMatchStart + range[0],
                                                    range[1] - range[0]);
    // The string is autoreleased, so the caller must retain it to keep it and must not release it
    // otherwise.
    return text ? static_cast<CFStringRef>(CFAutorelease(text)) : nullptr;
}

int GrepPatternGetNamedSubpatternNumber(const RECntx* pattern, std::u16string_view name) {
    // The names come from compiling, not from a match, so this works before the first search.
    const GrepNamedGroups* names = pattern->NamedGroups();
    if (!names)
        return -1;
    auto found = names->find(name);
    return found == names->end() ? -1 : found->second;
}
