/*
 * Reads image files into memory and writes single PNG files. A source decodes its file completely
 * when created, so its count and images later come from memory. A destination goes through three
 * steps in order: it is created with a path, given an image, and finalized, which is when the disk
 * is touched.
 */
#include "Graphics/ImageIO.h"

#include "Graphics/CGImageQt.h"

#include <QImageReader>
#include <QSaveFile>
#include <QString>

#include <vector>

CFStringRef const kUTTypePNG = CFSTR("public.png");

namespace {

// The path of a file URL, empty otherwise.
QString PathOf(CFURLRef url) {
    if (!url)
        return {};
    // A path that does not fit the buffer makes the conversion fail and is treated like a URL
    // without a path.
    UInt8 buffer[4096];
    if (!CFURLGetFileSystemRepresentation(url, true, buffer, sizeof buffer))
        return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(buffer));
}

}  // namespace

class CGImageSource : public NSObject {
public:
    explicit CGImageSource(std::vector<QImage> images) : fImages(std::move(images)) {}
    const char* className() const override { return "CGImageSource"; }
    const std::vector<QImage>& Images() const { return fImages; }

private:
    std::vector<QImage> fImages;
};

class CGImageDestination : public NSObject {
public:
    explicit CGImageDestination(QString path) : fPath(std::move(path)) {}
    const char* className() const override { return "CGImageDestination"; }

    void Add(CGImageRef image) {
        // The first non-null image is kept and later ones are ignored, in line with the count of 1
        // demanded at creation.
        if (image && fImage.isNull())
            fImage = image->Image();
    }
    bool Write() const {
        if (fImage.isNull())
            return false;
        // QSaveFile writes to a temporary file and puts it in place on commit. If encoding fails,
        // commit is not reached and a file already at the path stays as it was.
        QSaveFile file(fPath);
        return file.open(QIODevice::WriteOnly) && fImage.save(&file, "PNG") && file.commit();
    }

private:
    QString fPath;
    QImage fImage;
};

CGImageSourceRef CGImageSourceCreateWithURL(CFURLRef url, CFDictionaryRef) {
    const QString path = PathOf(url);
    if (path.isEmpty())
        return nullptr;
    QImageReader reader(path);
    std::vector<QImage> images;
    // A file may hold several images. Reading stops at the first one that fails to decode or when
    // there is no next one, and those read so far are kept.
    for (QImage image = reader.read(); !image.isNull(); image = reader.read()) {
        images.push_back(std::move(image));
        if (!reader.jumpToNextImage())
            break;
    }
    return images.empty() ? nullptr : new CGImageSource(std::move(images));
}

size_t CGImageSourceGetCount(CGImageSourceRef source) { return source ? source->Images().size() : 0; }

CGImageRef CGImageSourceCreateImageAtIndex(CGImageSourceRef source, size_t index, CFDictionaryRef) {
    // The index is unsigned, so the upper bound is the one check needed.
    if (!source || index >= source->Images().size())
        return nullptr;
    return CGImageCreateWithQImage(source->Images()[index]);
}

CGImageDestinationRef CGImageDestinationCreateWithURL(CFURLRef url, CFStringRef type, size_t count, CFDictionaryRef) {
    const QString path = PathOf(url);
    if (path.isEmpty() || count != 1 || !type || !CFEqual(type, kUTTypePNG))
        return nullptr;
    return new CGImageDestination(path);
}

void CGImageDestinationAddImage(CGImageDestinationRef destination, CGImageRef image, CFDictionaryRef) {
    if (destination)
        destination->Add(image);
}

bool CGImageDestinationFinalize(CGImageDestinationRef destination) { return destination && destination->Write(); }
