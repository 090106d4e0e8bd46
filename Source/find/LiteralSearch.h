#pragma once
// Literal search for a run of UTF-16 units, exact or through the one-unit
// case folding of UnitCaseMap (each unit compared by its folded form, so a
// match is always as long as the target). Forward search skips by the
// Horspool rule over the folded units' low bytes.
//
// Life: a LiteralSearch copies the target; it may be reused over any texts.
// Any thread. Indexes are UTF-16 offsets; -1 means none.

#include "CoreFoundation/CFBase.h"

#include <array>
#include <string>
#include <string_view>

class LiteralSearch {
public:
    LiteralSearch(std::u16string_view target, bool caseSensitive);

    // The first occurrence starting at or after start within text[0, length).
    long Forward(const UniChar* text, long length, long start) const;
    // The start of the last occurrence ending at or before end.
    long Backward(const UniChar* text, long end) const;
    long Length() const { return static_cast<long>(target_.size()); }

private:
    UniChar Fold(UniChar unit) const { return folding_ ? folding_[unit] : unit; }
    bool MatchesAt(const UniChar* at) const;

    std::u16string target_;              // folded
    const UniChar* folding_ = nullptr;   // null: exact comparison
    std::array<long, 256> skip_{};
};

// The shared one-unit case folding (upper then lower case of each unit).
const UniChar* CaseFoldingTable();
