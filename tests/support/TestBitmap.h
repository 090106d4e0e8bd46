#pragma once
// A cleared 32-bit bitmap context to draw into, read back pixel by pixel.
// Pixels are stored as B, G, R, A bytes (premultiplied alpha); row 0 is the top.

#include "Graphics/CGContext.h"

#include <array>
#include <cstddef>

namespace testsupport {

class Bitmap {
public:
    Bitmap(size_t width, size_t height) : fWidth(width), fHeight(height) {
        CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
        fContext = CGBitmapContextCreate(nullptr, width, height, 8, 0, space,
                                         kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
        CGColorSpaceRelease(space);
    }
    ~Bitmap() { CGContextRelease(fContext); }
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    CGContextRef context() const { return fContext; }
    operator CGContextRef() const { return fContext; }
    size_t width() const { return fWidth; }
    size_t height() const { return fHeight; }

    // The pixel's four bytes: blue, green, red, alpha.
    const UInt8* Pixel(size_t x, size_t y) const {
        return static_cast<const UInt8*>(CGBitmapContextGetData(fContext)) + y * CGBitmapContextGetBytesPerRow(fContext) +
               x * 4;
    }
    // The pixel as red, green, blue, alpha.
    std::array<int, 4> at(size_t x, size_t y) const {
        const UInt8* bytes = Pixel(x, y);
        return {bytes[2], bytes[1], bytes[0], bytes[3]};
    }

private:
    size_t fWidth, fHeight;
    CGContextRef fContext = nullptr;
};

}  // namespace testsupport
