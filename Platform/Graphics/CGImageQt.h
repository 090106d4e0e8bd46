#pragma once
// Inside the platform layer: images over QImage.

#include "Graphics/CGImage.h"

#include <QImage>

#include <atomic>

class CGImage {
public:
    explicit CGImage(QImage image) : fImage(std::move(image)) {}
    const QImage& Image() const { return fImage; }
    std::atomic<int> fCount{1};

private:
    QImage fImage;
};

// A new image (+1) of the pixels.
inline CGImageRef CGImageCreateWithQImage(const QImage& image) {
    return new CGImage(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}
