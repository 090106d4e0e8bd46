#pragma once
// The run kinds of JSON's opening brackets and commas as the scanner hands
// them to the host: strings equal to the exported kinds (so the host colours
// and compares them as those) but distinct objects that also record where
// the run stands, so that colouring which starts inside the text learns the
// containers around it from one run instead of walking back over every run
// before it. For an opening bracket: the container it stands in (none at the
// top level), how many containers enclose it and a hash of their kinds
// (object or array, from the outermost in); for a comma: its container and
// the same of the containers around it, its own included. Beyond a depth of
// kMaxRecordedDepth, or once kMaxKinds objects exist, the exported kind
// itself is used and records nothing. The objects are made once, on first
// use, and kept for the process.

#include "languages/XQLMInterface.h"

namespace jsonkinds {

enum class Container : UInt8 { kNone = 0, kObject = 1, kArray = 2 };

inline constexpr UInt32 kMaxRecordedDepth = 4096;
inline constexpr size_t kMaxKinds = 65536;

// The path hash of the top level, and of a path with one more container.
inline constexpr UInt64 kTopLevelPath = 0x243F6A8885A308D3ull;
inline UInt64 PathWith(UInt64 path, Container container) {
    return (path ^ (UInt64(container) + 0x9E3779B97F4A7C15ull + (path << 6) + (path >> 2))) * 0xFF51AFD7ED558CCDull;
}

struct Placement {
    NSString* base = nullptr;  // the exported kind
    Container container = Container::kNone;
    UInt32 depth = 0;
    UInt64 path = kTopLevelPath;
};

// The kind for a run of base (kJsRunIsBlockOpen, kJsRunIsArrayOpen or
// kJsRunIsComma) placed so.
NSString* KindFor(NSString* base, Container container, UInt32 depth, UInt64 path);
// Where a run of this kind stands; false for a kind that records nothing.
bool PlacementOf(NSString* kind, Placement* placement);
// Whether kind is base or one of its placed forms.
bool IsKind(NSString* kind, NSString* base);

}  // namespace jsonkinds
