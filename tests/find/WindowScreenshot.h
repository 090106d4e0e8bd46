#pragma once
// A window's content saved as a PPM image under $QL_SCREENSHOT_DIR (nothing
// without it), for looking at what a test drew; and the ink read back from it.

#include "HIToolbox/HIViewExtras.h"
#include "foundation/Rect.h"

#include <TestSupport.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

inline void SaveScreenshot(WindowRef window, const char* name) {
    const char* folder = std::getenv("QL_SCREENSHOT_DIR");
    if (!folder)
        return;
    std::vector<UInt32> pixels;
    int width = 0, height = 0;
    PlatformCopyWindowPixels(window, &pixels, &width, &height);
    std::string bytes = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    for (UInt32 p : pixels)
        bytes += {char((p >> 16) & 0xFF), char((p >> 8) & 0xFF), char(p & 0xFF)};
    testsupport::WriteFile(std::filesystem::path(folder) / name, bytes);
}

// How many pixels of the window inside the frame are dark (the sum of their
// channels below 3 x threshold).
inline int DarkPixelsOf(WindowRef window, const Rect& frame, int threshold = 100) {
    std::vector<UInt32> pixels;
    int width = 0, height = 0;
    PlatformCopyWindowPixels(window, &pixels, &width, &height);
    int count = 0;
    for (int y = std::max(0, int(frame.top)); y < int(frame.bottom) && y < height; ++y)
        for (int x = std::max(0, int(frame.left)); x < int(frame.right) && x < width; ++x) {
            const UInt32 p = pixels[size_t(y) * size_t(width) + size_t(x)];
            count += int(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) < 3 * threshold;
        }
    return count;
}
