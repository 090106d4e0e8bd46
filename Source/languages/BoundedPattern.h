#pragma once
// BoundedPattern: one compiled regular expression (PCRE, 16-bit code units,
// Unicode properties, any CR/LF as newline, "^"/"$" at every line) whose
// every match is bounded, so that a pathological pattern in a module's
// property list cannot stall the editor: each search may take at most a
// budget of backtracking steps derived from the module's time-out (and a
// fixed recursion depth, so that it cannot exhaust the stack). Past the
// budget a search fails with PCRE_ERROR_MATCHLIMIT (or
// PCRE_ERROR_RECURSIONLIMIT), which callers log and treat as the end of that
// scan. A pattern that did not compile never matches. Owned by value;
// matching may run on any thread (the compiled form is only read).

#include "CoreFoundation/CFString.h"

#include <memory>
#include <string>
#include <vector>

struct real_pcre16;
struct pcre16_extra;

class BoundedPattern {
public:
    // A budget of this many steps stands for one millisecond of time-out.
    static constexpr unsigned long kStepsPerMillisecond = 10'000;
    // The bound when a module names no time-out (or 0): the longest allowed.
    static constexpr UInt32 kDefaultTimeoutMilliseconds = 750;

    struct Match {
        SInt32 start = -1;
        SInt32 end = -1;
        std::vector<int> groups;  // pairs of offsets per group, -1 when a group took no part
        bool GroupTookPart(int group) const {
            return group > 0 && size_t(2 * group + 1) < groups.size() && groups[size_t(2 * group)] >= 0;
        }
        SInt32 GroupStart(int group) const { return groups[size_t(2 * group)]; }
        SInt32 GroupEnd(int group) const { return groups[size_t(2 * group + 1)]; }
    };

    BoundedPattern() = default;
    BoundedPattern(BoundedPattern&&) noexcept = default;
    BoundedPattern& operator=(BoundedPattern&&) noexcept = default;

    // 0 when it compiled; otherwise PCRE's compile error number (> 0), and
    // *message (when given) its text. timeoutMilliseconds 0 = the default.
    int Compile(const std::u16string& pattern, bool caseSensitive, bool anchored, UInt32 timeoutMilliseconds,
                std::string* message = nullptr);
    bool IsReady() const { return fCompiled != nullptr; }
    void Dispose();

    // Searches subject[0, length) from start. 1 with *match filled; 0 when
    // nothing matches; a negative PCRE status when the search failed (the
    // budget ran out, or the pattern is not ready: PCRE_ERROR_NULL).
    int Search(const UniChar* subject, SInt32 length, SInt32 start, Match* match) const;
    // The number of a named group; -1 when the pattern has none of that name.
    int GroupNumber(const char* name) const;

private:
    struct Free {
        void operator()(real_pcre16* compiled) const;
        void operator()(pcre16_extra* extra) const;
    };
    std::unique_ptr<real_pcre16, Free> fCompiled;
    std::unique_ptr<pcre16_extra, Free> fExtra;
    int fGroupCount = 0;
};

// The text PCRE gives for a status of Search (a negative number).
std::string BoundedPatternErrorText(int status);
