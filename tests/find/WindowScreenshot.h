#pragma once
// A window's content saved as a PPM image under $QL_SCREENSHOT_DIR (nothing
// without it), for looking at what a test drew.

#include "HIToolbox/HIViewExtras.h"

#include <TestSupport.h>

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
