#pragma once
// Inside the platform layer: images over QImage.

#include "CoreFoundation/CFBase.h"
#include "Graphics/CGImage.h"

#include <QImage>

class CGImage : public NSObject {
public:
    explicit CGImage(QImage image) : fImage(std::move(image)) {}
    const char* className() const override { return "CGImage"; }
    const QImage& Image() const { return fImage; }

private:
    QImage fImage;
};

// A new image (+1) of the pixels.
inline CGImageRef CGImageCreateWithQImage(const QImage& image) {
    return new CGImage(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}
