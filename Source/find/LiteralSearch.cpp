/*
 * Finds a target by comparing folded units: the constructor folds the target once, and the text is
 * folded as it is read. Forward uses the skip table built there, while Backward steps one unit at
 * a time.
 */
#include "find/LiteralSearch.h"

#include "find/UnitCaseMap.h"

#include <mutex>
#include <vector>

const UniChar* CaseFoldingTable() {
    static std::vector<UniChar> table;
    static std::once_flag once;
    // call_once lets several threads construct their first searches together.
    std::call_once(once, [] {
        table.resize(65536);
        for (size_t unit = 0; unit < table.size(); ++unit)
            table[unit] = LowercaseUnit(UppercaseUnit(static_cast<UniChar>(unit)));
    });
    return table.data();
}

LiteralSearch::LiteralSearch(std::u16string_view target, bool caseSensitive)
    : folding_(caseSensitive ? nullptr : CaseFoldingTable()) {
    target_.reserve(target.size());
    for (UniChar unit : target)
        target_.push_back(Fold(unit));
    const long length = Length();
    skip_.fill(length > 0 ? length : 1);
    // For abcab the skips are a 1, b 3, c 2 and 5 for the rest. The last unit is left out, as its
    // skip would be 0 and Forward would stall. Units sharing a low byte keep the smaller skip, so
    // no match is jumped over.
    for (long i = 0; i + 1 < length; ++i)
        skip_[target_[static_cast<size_t>(i)] & 0xFF] = length - 1 - i;
}

bool LiteralSearch::MatchesAt(const UniChar* at) const {
    for (size_t i = 0; i < target_.size(); ++i)
        if (Fold(at[i]) != target_[i])
            return false;
    return true;
}

long LiteralSearch::Forward(const UniChar* text, long length, long start) const {
    const long count = Length();
    // Subtracting from length avoids the overflow that start + count could cause.
    if (!text || count == 0 || start < 0 || start > length || count > length - start)
        return -1;
    const UniChar last = target_.back();
    for (long at = start; at <= length - count;) {
        const UniChar unit = Fold(text[at + count - 1]);
        if (unit == last && MatchesAt(text + at))
            return at;
        at += skip_[unit & 0xFF];
    }
    return -1;
}

long LiteralSearch::Backward(const UniChar* text, long end) const {
    const long count = Length();
    if (!text || count == 0)
        return -1;
    for (long at = end - count; at >= 0; --at)
        if (MatchesAt(text + at))
            return at;
    return -1;
}
