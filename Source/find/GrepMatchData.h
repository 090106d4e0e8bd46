#pragma once
// The captures of one grep match (PCREMatchData) and a pattern's named groups.
//
// Life: made by the matcher from PCRE's offset vector, owned by the RECntx
// whose last match it is, destroyed by the next successful match or dispose.
// Pairs are relative to the match start; an unset group holds -1/-1. The text
// copy covers every set pair (from the lowest start, which a lookbehind or \K
// group may put before the match start, to the furthest end), so every group's
// whole text can be read from it.

#include "CoreFoundation/CFString.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Name to group number, built once at compile time and shared by the matches.
using GrepNamedGroups = std::map<std::u16string, int, std::less<>>;

class PCREMatchData {
public:
    // ovector: PCRE's absolute offsets, pairCount pairs; text is the subject.
    PCREMatchData(const UniChar* text, const int* ovector, int pairCount,
                  std::shared_ptr<const GrepNamedGroups> names);
    // Made over for another match, reusing its buffers.
    void Assign(const UniChar* text, const int* ovector, int pairCount,
                const std::shared_ptr<const GrepNamedGroups>& names);

    int PairCount() const { return static_cast<int>(pairs_.size() / 2); }
    // Group index relative to the match start; false when out of range or unset.
    bool GetPair(int index, long* start, long* end) const;
    // The group's text from the copy (empty when unset or out of range).
    std::u16string_view GroupText(int index) const;
    // The named group's number, -1 without one.
    int NamedGroupNumber(std::u16string_view name) const;
    // Total length of groups 1 .. n-1, and their texts appended to out.
    long SubpatternTextLength() const;
    void AppendSubpatternText(std::u16string& out) const;

private:
    std::vector<long> pairs_;   // relative to the match start
    long copyStart_ = 0;        // relative start of text_ (0 or below)
    std::u16string text_;
    std::shared_ptr<const GrepNamedGroups> names_;
};
