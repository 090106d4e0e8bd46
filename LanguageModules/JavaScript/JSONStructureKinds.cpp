/*
 * Interns run kinds by placement: each distinct combination of base, container, depth and path
 * gets one string object, and a second table, keyed by that object's address, leads back from it
 * to the placement. KindFor fills both tables and PlacementOf reads the second, all under one
 * mutex. IsKind compares the strings themselves and takes no lock.
 */
#include "JavaScript/JSONStructureKinds.h"

#include "JavaScript/JSRunKinds.h"

#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace jsonkinds {

namespace {

struct Tables {
    std::mutex lock;
    std::map<std::tuple<NSString*, Container, UInt32, UInt64>, NSString*> kinds;
    std::unordered_map<const void*, Placement> placements;
};

Tables& SharedTables() {
    static Tables* tables = new Tables;  // kept for the process, like the kinds it holds
    return *tables;
}

NSString* MakeKind(NSString* base, Container container, UInt32 depth, UInt64 path) {
    Tables& tables = SharedTables();
    std::lock_guard<std::mutex> guard(tables.lock);
    const auto found = tables.kinds.find({base, container, depth, path});
    if (found != tables.kinds.end())
        return found->second;
    // A full table still serves the placements it already holds; only new ones fall back to base,
    // for which PlacementOf returns false.
    if (tables.kinds.size() >= kMaxKinds)
        return base;
    NSString*& kind = tables.kinds[{base, container, depth, path}];
    {
        // The characters are copied out and a new string made from them because CFStringCreateCopy
        // may hand back the same immutable object, and placements are told apart by address alone.
        const CFIndex length = CFStringGetLength(base);
        std::vector<UniChar> units(static_cast<size_t>(length));
        CFStringGetCharacters(base, CFRangeMake(0, length), units.data());
        kind = const_cast<NSString*>(CFStringCreateWithCharacters(nullptr, units.data(), length));
        tables.placements[kind] = Placement{base, container, depth, path};
    }
    return kind;
}

}  // namespace

NSString* KindFor(NSString* base, Container container, UInt32 depth, UInt64 path) {
    // Depth 4096 is still recorded; 4097 gives base.
    if (depth > kMaxRecordedDepth)
        return base;
    return MakeKind(base, container, depth, path);
}

bool PlacementOf(NSString* kind, Placement* placement) {
    Tables& tables = SharedTables();
    std::lock_guard<std::mutex> guard(tables.lock);
    const auto it = tables.placements.find(kind);
    if (it == tables.placements.end())
        return false;
    *placement = it->second;
    return true;
}

bool IsKind(NSString* kind, NSString* base) {
    if (kind == base)
        return true;
    // Null must be turned away before CFStringGetLength. The listed kinds are settled by address,
    // which leaves the comparison of characters to placed forms and kinds not named here.
    if (!kind || kind == runkinds::kCode || kind == runkinds::kKeyword || kind == runkinds::kNumber ||
        kind == runkinds::kDoubleString || kind == kJsRunIsBlockClose || kind == kJsRunIsArrayClose || kind == kJsRunIsColon ||
        kind == kJsRunIsError || kind == kJsRunIsComma || kind == kJsRunIsBlockOpen || kind == kJsRunIsArrayOpen)
        return false;
    return CFStringGetLength(kind) == CFStringGetLength(base) && kind->isEqualToString(base);
}

}  // namespace jsonkinds
