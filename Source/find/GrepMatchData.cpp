/*
 * Keeps the captures of a match readable after the searched text has changed or gone. The absolute
 * offsets are rebased to the match start, and one stretch of text covering the groups is copied;
 * group reads then shift a relative pair into that copy. The same object is refilled from match to
 * match to save allocations.
 */
#include "find/GrepMatchData.h"

#include <algorithm>

namespace {

// Units of room the text copy keeps from one match to the next however short the next is.
constexpr size_t kKeptCapacity = 65536;

}  // namespace

PCREMatchData::PCREMatchData(const UniChar* text, const int* ovector, int pairCount,
                             std::shared_ptr<const GrepNamedGroups> names) {
    Assign(text, ovector, pairCount, names);
}

void PCREMatchData::Assign(const UniChar* text, const int* ovector, int pairCount,
                           const std::shared_ptr<const GrepNamedGroups>& names) {
    // Comparing first avoids touching the shared reference count when the pattern is the same.
    if (names_ != names)
        names_ = names;
    const long matchStart = ovector[0];
    long lowest = matchStart, furthest = ovector[1];
    pairs_.clear();
    pairs_.reserve(static_cast<size_t>(pairCount) * 2);
    for (int pair = 0; pair < pairCount; ++pair) {
        const long start = ovector[2 * pair], end = ovector[2 * pair + 1];
        const bool set = start >= 0 && end >= 0;
        pairs_.push_back(set ? start - matchStart : -1);
        pairs_.push_back(set ? end - matchStart : -1);
        if (set) {
            lowest = std::min(lowest, start);
            // The start counts here too, since \K inside a lookahead can put the match start after
            // its end.
            furthest = std::max({furthest, start, end});
        }
    }
    // For a match at 10 to 14 with a lookbehind group at 7 to 9, the copy starts at -3, holds 7
    // units, and the group's pair is -3 and -1.
    copyStart_ = lowest - matchStart;
    const auto length = static_cast<size_t>(furthest - lowest);
    if (text_.capacity() > kKeptCapacity && length < text_.capacity() / 4)
        std::u16string().swap(text_);  // a long match's room is not kept for short ones
    text_.assign(text + lowest, length);
}

bool PCREMatchData::GetPair(int index, long* start, long* end) const {
    *start = *end = -1;
    if (index < 0 || index >= PairCount())
        return false;
    const long s = pairs_[2 * index], e = pairs_[2 * index + 1];
    if (s == -1 && e == -1)
        return false;
    *start = s;
    *end = e;
    return true;
}

// The view points into the copy, so it is valid only until the next Assign or the object's end.
std::u16string_view PCREMatchData::GroupText(int index) const {
    long start, end;
    if (!GetPair(index, &start, &end) || end <= start)
        return {};
    const long from = std::clamp(start - copyStart_, 0L, static_cast<long>(text_.size()));
    const long to = std::clamp(end - copyStart_, from, static_cast<long>(text_.size()));
    return std::u16string_view(text_).substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
}

int PCREMatchData::NamedGroupNumber(std::u16string_view name) const {
    if (!names_)
        return -1;
    auto found = names_->find(name);
    return found == names_->end() ? -1 : found->second;
}

long PCREMatchData::SubpatternTextLength() const {
    long total = 0;
    // Group 0 is the whole match and is left out.
    for (int group = 1; group < PairCount(); ++group)
        total += static_cast<long>(GroupText(group).size());
    return total;
}

void PCREMatchData::AppendSubpatternText(std::u16string& out) const {
    for (int group = 1; group < PairCount(); ++group)
        out.append(GroupText(group));
}
