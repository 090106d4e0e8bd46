/*
 * Wraps a PCRE pattern so that each search runs under a step limit and a recursion limit stored in
 * its study block. Compile has to succeed before Search or GroupNumber can give a result; it
 * discards the previous pattern first, so a failed compile leaves the object not ready.
 */
#include "languages/BoundedPattern.h"

#include <pcre.h>

namespace {

// Deep enough for real patterns, far from the end of a thread's stack.
constexpr unsigned long kRecursionLimit = 5'000;

PCRE_SPTR16 Units(const char16_t* units) { return reinterpret_cast<PCRE_SPTR16>(units); }

}  // namespace

void BoundedPattern::Free::operator()(real_pcre16* compiled) const { pcre16_free(compiled); }
void BoundedPattern::Free::operator()(pcre16_extra* extra) const { pcre16_free_study(extra); }

void BoundedPattern::Dispose() {
    fExtra.reset();
    fCompiled.reset();
    fGroupCount = 0;
}

int BoundedPattern::Compile(const std::u16string& pattern, bool caseSensitive, bool anchored,
                            UInt32 timeoutMilliseconds, std::string* message) {
    Dispose();
    int options = PCRE_UCP | PCRE_NEWLINE_ANYCRLF | PCRE_MULTILINE;
    if (anchored)
        options |= PCRE_ANCHORED;
    if (!caseSensitive)
        options |= PCRE_CASELESS;
    const char* error = nullptr;
    int errorCode = 0, errorOffset = 0;
    fCompiled.reset(pcre16_compile2(Units(pattern.c_str()), options, &errorCode, &error, &errorOffset, nullptr));
    if (!fCompiled) {
        if (message)
            *message = error ? error : "";
        // Makes sure a failure is never reported as 0, which means success.
        return errorCode > 0 ? errorCode : 1;
    }
    const char* studyError = nullptr;
    // The flag asks for a block even when studying finds nothing useful, because the limits below
    // need a place to live. A null result is therefore a real failure.
    fExtra.reset(pcre16_study(fCompiled.get(), PCRE_STUDY_EXTRA_NEEDED, &studyError));
    if (!fExtra) {
        Dispose();
        if (message)
            *message = studyError ? studyError : "out of memory";
        return 1;
    }
    const UInt32 milliseconds = timeoutMilliseconds ? timeoutMilliseconds : kDefaultTimeoutMilliseconds;
    fExtra->flags |= PCRE_EXTRA_MATCH_LIMIT | PCRE_EXTRA_MATCH_LIMIT_RECURSION;
    // With the default of 750 ms this comes to 7,500,000 steps; it counts work, not clock time.
    fExtra->match_limit = milliseconds * kStepsPerMillisecond;
    fExtra->match_limit_recursion = kRecursionLimit;
    pcre16_fullinfo(fCompiled.get(), fExtra.get(), PCRE_INFO_CAPTURECOUNT, &fGroupCount);
    return 0;
}

int BoundedPattern::Search(const UniChar* subject, SInt32 length, SInt32 start, Match* match) const {
    if (!fCompiled)
        return PCRE_ERROR_NULL;
    // PCRE wants three ints per group, the last third being its workspace. Two groups need 9 ints,
    // of which the first 6 are offsets.
    std::vector<int> vector(size_t(3 * (fGroupCount + 1)));
    const int found = pcre16_exec(fCompiled.get(), fExtra.get(), reinterpret_cast<PCRE_SPTR16>(subject), length,
                                  start, 0, vector.data(), int(vector.size()));
    if (found == PCRE_ERROR_NOMATCH)
        return 0;
    if (found < 0)
        return found;
    match->start = vector[0];
    match->end = vector[1];
    match->groups.assign(vector.begin(), vector.begin() + 2 * (fGroupCount + 1));
    // PCRE returns one more than the highest group that was set. For "(a)|(b)" on "a" that is 2,
    // so group 2 is marked as having taken no part.
    for (int group = found; group <= fGroupCount; ++group)
        match->groups[size_t(2 * group)] = match->groups[size_t(2 * group + 1)] = -1;
    return 1;
}

int BoundedPattern::GroupNumber(const char* name) const {
    if (!fCompiled)
        return -1;
    // Widens each byte to one unit, which suits ASCII group names.
    std::u16string units(name, name + std::char_traits<char>::length(name));
    const int number = pcre16_get_stringnumber(fCompiled.get(), Units(units.c_str()));
    return number > 0 ? number : -1;
}

std::string BoundedPatternErrorText(int status) {
    switch (status) {
    case PCRE_ERROR_MATCHLIMIT:
        return "the pattern took too long to match (match limit)";
    case PCRE_ERROR_RECURSIONLIMIT:
        return "the pattern nested too deeply (recursion limit)";
    case PCRE_ERROR_NULL:
        return "the pattern did not compile";
    case PCRE_ERROR_NOMEMORY:
        return "out of memory";
    default:
        return "PCRE error " + std::to_string(status);
    }
}
