#pragma once
// The grep pattern engine: compiles grep patterns with the editor's fixed
// option set over PCRE's 16-bit library and runs them over UTF-16 text,
// forwards or backwards, optionally for entire words only, stoppable by a
// cancel flag or a time limit (checked in PCRE's automatic callouts, once
// every kGrepCalloutsPerCheck of them: reading the clock at each would cost
// as much as the match itself).
//
// Life: a RECntx starts empty; compile (or init literal) fills it, matches
// replace its last match, GrepPatternDispose (or its destructor) empties it.
// It owns the compiled pattern, the study data, the last match and the
// literal characters. A RECntx belongs to one thread at a time; threads that
// search at once compile their own. Start-up (PCRE's lazily built tables) runs
// once, on first use from any thread, or at launch by StartPCREInitialization.
//
// Failure: every operation answers a status (kGrep... below, or paramErr,
// memFullErr, userCanceledErr); a failed compile leaves the record empty, a
// failed match leaves the previous last match in place.

#include "find/GrepMatchData.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

struct real_pcre16;
struct pcre16_extra;

// The engine's statuses.
enum : OSStatus {
    kGrepStudyErr = 12101,           // PCRE's study reported an error
    kGrepOffsetVectorErr = 12102,    // PCRE's exec found its offset vector too small
    kGrepTimeLimitErr = 12103,       // the time limit ran out before or during a match
    kGrepExecErrBase = 12150,        // 12150 - r for PCRE's negative exec result r
    kGrepNoMatchErr = 12151,         // no (further) match
    kGrepCompileErrBase = 12300,     // 12300 + PCRE's compile error number
};

// How many automatic callouts pass between two looks at the clock and the
// cancel flag while a match runs: some microseconds of matching.
constexpr std::uint32_t kGrepCalloutsPerCheck = 1024;

// Receives a compile error: the status, the offset into the pattern, PCRE's message.
using GrepCompileErrorReporter = std::function<void(OSStatus status, int offset, const char* message)>;

// The compiled-pattern record.
class RECntx {
public:
    RECntx();
    ~RECntx();
    RECntx(const RECntx&) = delete;
    RECntx& operator=(const RECntx&) = delete;

    bool IsCompiled() const { return compiled_ != nullptr; }
    const PCREMatchData* LastMatch() const { return lastMatch_.get(); }
    const std::u16string& Characters() const { return characters_; }
    bool HasCharacters() const { return hasCharacters_; }
    // The pattern's named groups (null while nothing is compiled).
    const GrepNamedGroups* NamedGroups() const { return namedGroups_.get(); }

private:
    friend OSStatus GrepPatternCompileWithReporter(bool, bool, std::u16string_view, RECntx*,
                                                   const GrepCompileErrorReporter&);
    friend OSStatus GrepPatternInitLiteral(std::u16string_view, RECntx*);
    friend OSStatus GrepPatternDispose(RECntx*);
    friend OSStatus GrepPatternMatch(RECntx*, bool, bool, const UniChar*, long, long, long*, long*,
                                     const std::atomic<bool>*, std::uint32_t);
    friend class GrepMatcher;
    friend int GrepCalloutHandler(struct pcre16_callout_block*);
    struct CompiledDeleter { void operator()(real_pcre16* pattern) const; };
    struct StudyDeleter { void operator()(pcre16_extra* extra) const; };

    std::unique_ptr<real_pcre16, CompiledDeleter> compiled_;
    std::unique_ptr<pcre16_extra, StudyDeleter> study_;
    std::unique_ptr<PCREMatchData> lastMatch_;
    std::shared_ptr<const GrepNamedGroups> namedGroups_;
    int captureCount_ = 0;
    std::vector<int> ovector_;      // PCRE's offset vector, kept from match to match
    const std::atomic<bool>* cancelFlag_ = nullptr;
    std::uint64_t startTime_ = 0;   // milliseconds of the monotonic clock
    std::uint64_t timeLimit_ = 0;   // milliseconds; 0 = none
    std::uint32_t calloutsToCheck_ = 0;  // callouts left before the clock and the flag are looked at
    std::u16string characters_;
    bool hasCharacters_ = false;
};

// Once per process: the warm-up that builds PCRE's tables, in the background.
// Calling it is optional; the first operation that needs PCRE waits for it.
void StartPCREInitialization();

// Compiles pattern into out (caseless unless caseSensitive; anchored at the
// start offset when anchored). Caseless parts fold non-ASCII letters as the
// literal find does (GrepCaseFolding.h). The reporter (may be empty) hears a
// compile error, its offset into pattern as given.
OSStatus GrepPatternCompileWithReporter(bool caseSensitive, bool anchored, std::u16string_view pattern, RECntx* out,
                                        const GrepCompileErrorReporter& reporter);
OSStatus GrepPatternCompile(bool caseSensitive, bool anchored, std::u16string_view pattern, RECntx* out);
// Empties out and keeps a copy of text (a replacement template or a literal).
OSStatus GrepPatternInitLiteral(std::u16string_view text, RECntx* out);
// Empties the record; always noErr.
OSStatus GrepPatternDispose(RECntx* pattern);

// Forwards: the first match at or after start; backwards: the last match ending
// at or before start, all within text[0, length). On noErr the match is
// [*matchStart, *matchEnd) and its captures are the record's last match.
// cancelFlag (may be null) stops the match with userCanceledErr once true;
// timeLimitMs (0 = none) bounds the whole call, kGrepTimeLimitErr beyond it.
OSStatus GrepPatternMatch(RECntx* pattern, bool backwards, bool entireWord, const UniChar* text, long start,
                          long length, long* matchStart, long* matchEnd, const std::atomic<bool>* cancelFlag,
                          std::uint32_t timeLimitMs);

// Replacement templates (a record made by GrepPatternInitLiteral) expanded
// against the pattern's last match: 0 / nothing without either.
long GrepPatternGetReplacementLength(const RECntx* pattern, const RECntx* replacement);
// Writes at most capacity units and answers how many it wrote.
std::uint32_t GrepPatternExpandReplacement(const RECntx* pattern, const RECntx* replacement, UniChar* buffer,
                                           std::uint32_t capacity);
// The expansion as a new autoreleased string (null without a last match or template).
CFStringRef GrepPatternCopyReplacementString(const RECntx* pattern, const RECntx* replacement);

// The texts of groups 1 .. n-1 of the last match, one after another.
long GrepPatternGetSubpatternTextLength(const RECntx* pattern);
std::uint32_t GrepPatternCopySubpatternText(const RECntx* pattern, UniChar* buffer, std::uint32_t capacity);
// Group index's range relative to the match start; false and -1/-1 when unavailable.
bool GrepPatternGetSubpatternRange(const RECntx* pattern, int index, long range[2]);
// The group's text read from the caller's text, positioned at the match start
// (a group before the match start reads before that pointer). Autoreleased; null when unavailable.
CFStringRef GrepPatternCopySubpatternString(const RECntx* pattern, const UniChar* textAtMatchStart, int index);
// The number of a named group; -1 when the pattern names no such group.
int GrepPatternGetNamedSubpatternNumber(const RECntx* pattern, std::u16string_view name);

// PCRE's global callout: stops a match at its record's time limit or cancel
// flag, which it looks at once every kGrepCalloutsPerCheck callouts.
int GrepCalloutHandler(struct pcre16_callout_block* block);
