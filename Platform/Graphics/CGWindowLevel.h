#pragma once
// Window levels by key, with the platform's numbers. The toolkit keeps
// floating windows above document windows by their window class; a level
// is what a window asks to stand at.

#include <cstdint>

using CGWindowLevel = int32_t;
enum CGWindowLevelKey : int32_t {
    kCGNormalWindowLevelKey = 4,
    kCGFloatingWindowLevelKey = 5,
    kCGStatusWindowLevelKey = 9,
};

inline CGWindowLevel CGWindowLevelForKey(CGWindowLevelKey key) {
    switch (key) {
        case kCGFloatingWindowLevelKey:
            return 3;
        case kCGStatusWindowLevelKey:
            return 25;
        default:
            return 0;
    }
}
