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
    std::map<std::tuple<NSString*, Container, UInt32>, NSString*> kinds;
    std::unordered_map<const void*, Placement> placements;
};

Tables& SharedTables() {
    static Tables* tables = new Tables;  // kept for the process, like the kinds it holds
    return *tables;
}

NSString* MakeKind(NSString* base, Container container, UInt32 depth) {
    Tables& tables = SharedTables();
    std::lock_guard<std::mutex> guard(tables.lock);
    NSString*& kind = tables.kinds[{base, container, depth}];
    if (!kind) {
        const CFIndex length = CFStringGetLength(base);
        std::vector<UniChar> units(static_cast<size_t>(length));
        CFStringGetCharacters(base, CFRangeMake(0, length), units.data());
        kind = const_cast<NSString*>(CFStringCreateWithCharacters(nullptr, units.data(), length));
        tables.placements[kind] = Placement{base, container, depth};
    }
    return kind;
}

int SlotOf(NSString* base, Container container) {
    const int type = base == kJsRunIsBlockOpen ? 0 : base == kJsRunIsArrayOpen ? 1 : 2;
    return type * 3 + int(container);
}

}  // namespace

NSString* KindFor(NSString* base, Container container, UInt32 depth) {
    if (depth > kMaxRecordedDepth)
        return base;
    // Each thread keeps the kinds it has used; the shared table is only
    // asked for a kind once per thread.
    thread_local std::vector<NSString*> cache;
    const size_t slot = size_t(SlotOf(base, container)) * (kMaxRecordedDepth + 1) + depth;
    if (cache.size() <= slot)
        cache.resize(slot + 1, nullptr);
    if (!cache[slot])
        cache[slot] = MakeKind(base, container, depth);
    return cache[slot];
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
    if (!kind || kind == runkinds::kCode || kind == runkinds::kKeyword || kind == runkinds::kNumber ||
        kind == runkinds::kDoubleString || kind == kJsRunIsBlockClose || kind == kJsRunIsArrayClose || kind == kJsRunIsColon ||
        kind == kJsRunIsError || kind == kJsRunIsComma || kind == kJsRunIsBlockOpen || kind == kJsRunIsArrayOpen)
        return false;
    return CFStringGetLength(kind) == CFStringGetLength(base) && kind->isEqualToString(base);
}

}  // namespace jsonkinds
