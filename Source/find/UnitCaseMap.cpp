/*
 * Builds two tables of 65,536 entries, upper and lower case, on first use, after which each lookup
 * is a plain array read.
 */
#include "find/UnitCaseMap.h"

#include "CoreFoundation/CFString.h"
#include "foundation/ObjectRef.h"

#include <mutex>
#include <vector>

namespace {

constexpr size_t kUnitCount = 65536;

struct UnitCaseTables {
    std::vector<UniChar> upper, lower;
};

// One unit mapped through a string case map; the unit itself when the form
// is longer (or shorter) than one unit, or the unit is a lone surrogate.
UniChar MapUnit(CFMutableStringRef scratch, UniChar unit, bool upper) {
    // Half of a surrogate pair has no case form by itself.
    if (unit >= 0xD800 && unit <= 0xDFFF)
        return unit;
    // One scratch string is emptied and reused for all 131,072 mappings.
    CFStringDelete(scratch, CFRangeMake(0, CFStringGetLength(scratch)));
    CFStringAppendCharacters(scratch, &unit, 1);
    if (upper)
        CFStringUppercase(scratch, nullptr);
    else
        CFStringLowercase(scratch, nullptr);
    // U+00DF uppercases to "SS", two units, so it stays U+00DF.
    return CFStringGetLength(scratch) == 1 ? CFStringGetCharacterAtIndex(scratch, 0) : unit;
}

const UnitCaseTables& Tables() {
    static UnitCaseTables tables;
    static std::once_flag once;
    // Threads arriving during the build wait here until both tables are full.
    std::call_once(once, [] {
        tables.upper.resize(kUnitCount);
        tables.lower.resize(kUnitCount);
        auto scratch = Adopt(CFStringCreateMutable(kCFAllocatorDefault, 0));
        for (size_t unit = 0; unit < kUnitCount; ++unit) {
            tables.upper[unit] = MapUnit(scratch, static_cast<UniChar>(unit), true);
            tables.lower[unit] = MapUnit(scratch, static_cast<UniChar>(unit), false);
        }
    });
    return tables;
}

}  // namespace

// No range check is needed: a UniChar cannot exceed 65,535, the last index.
UniChar UppercaseUnit(UniChar unit) { return Tables().upper[unit]; }
UniChar LowercaseUnit(UniChar unit) { return Tables().lower[unit]; }
const UniChar* UppercaseUnitTable() { return Tables().upper.data(); }
