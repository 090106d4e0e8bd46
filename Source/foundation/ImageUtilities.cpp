#include "foundation/ImageUtilities.h"

#include "Graphics/ImageIO.h"
#include "HIToolbox/WindowImages.h"
#include "foundation/ObjectRef.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

struct ColorSpaceRelease {
    void operator()(CGColorSpaceRef space) const { CGColorSpaceRelease(space); }
};
struct ContextRelease {
    void operator()(CGContextRef context) const { CGContextRelease(context); }
};

// The main bundle's images by "name/type" (or name), each held once.
std::map<std::string, CGImageRef>& ImageCache() {
    static std::map<std::string, CGImageRef> cache;
    return cache;
}

std::string CacheKey(CFStringRef name, CFStringRef type) {
    return type ? CFStringGetUTF8(name) + "/" + CFStringGetUTF8(type) : CFStringGetUTF8(name);
}

CGImageRef ReadFirstImage(CFURLRef url) {
    auto source = Adopt(CGImageSourceCreateWithURL(url, nullptr));
    return source ? CGImageSourceCreateImageAtIndex(source.Get(), 0, nullptr) : nullptr;
}

}  // namespace

CGImageRef CreateImageByDrawing(size_t width, size_t height, bool flipped, const ImageDrawingCallback& draw) {
    if (width == 0 || height == 0)
        return nullptr;
    std::vector<UInt8> pixels(width * height * 4, 0);
    std::unique_ptr<CGColorSpace, ColorSpaceRelease> space(CGColorSpaceCreateDeviceRGB());
    if (!space)
        return nullptr;
    std::unique_ptr<CGContext, ContextRelease> context(
        CGBitmapContextCreate(pixels.data(), width, height, 8, width * 4, space.get(),
                              kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little));
    if (!context)
        return nullptr;
    CGContextClearRect(context.get(), CGRectMake(0, 0, CGFloat(width), CGFloat(height)));
    if (!flipped) {
        CGContextTranslateCTM(context.get(), 0, CGFloat(height));
        CGContextScaleCTM(context.get(), 1, -1);
    }
    if (draw)
        draw(context.get(), width, height);
    return CGBitmapContextCreateImage(context.get());
}

CGImageRef CopyWindowSnapshotImage(WindowRef window, const Rect* part) {
    const CGWindowID number = HIWindowGetCGWindowID(window);
    auto image = Adopt(CGWindowListCreateImage(CGRectNull, kCGWindowListOptionIncludingWindow, number,
                                               kCGWindowImageBoundsIgnoringFraming));
    if (!image)
        return nullptr;
    QDRect structure, content;
    if (GetWindowBounds(window, kWindowStructureRgn, &structure) != noErr ||
        GetWindowBounds(window, kWindowContentRgn, &content) != noErr)
        return image.Detach();
    // The content in window coordinates.
    const CGFloat left = content.left - structure.left;
    const CGFloat top = content.top - structure.top;
    CGRect crop = CGRectMake(left, top, content.right - content.left, content.bottom - content.top);
    if (part)
        crop = CGRectMake(left + part->left, top + part->top, part->right - part->left, part->bottom - part->top);
    return CGImageCreateWithImageInRect(image.Get(), crop);
}

bool WriteImageAsPNG(CGImageRef image, CFURLRef url) {
    auto destination = Adopt(CGImageDestinationCreateWithURL(url, kUTTypePNG, 1, nullptr));
    if (!destination)
        return false;
    CGImageDestinationAddImage(destination.Get(), image, nullptr);
    return CGImageDestinationFinalize(destination.Get());
}

CGImageRef CopyBundleImage(CFBundleRef bundle, CFStringRef name, CFStringRef type, bool noCache) {
    if (!bundle || !name)
        return nullptr;
    const bool caching = !noCache && bundle == CFBundleGetMainBundle();
    const std::string key = caching ? CacheKey(name, type) : std::string();
    if (caching)
        if (auto found = ImageCache().find(key); found != ImageCache().end())
            return CGImageRetain(found->second);
    auto url = Adopt(CFBundleCopyResourceURL(bundle, name, type, nullptr));
    CGImageRef image = url ? ReadFirstImage(url.Get()) : nullptr;
    if (image && caching)
        ImageCache().emplace(key, CGImageRetain(image));
    return image;
}

CGImageRef CopyMainBundleImage(CFStringRef name, bool noCache) {
    return CopyBundleImage(CFBundleGetMainBundle(), name, nullptr, noCache);
}

void FlushBundleImageCache() {
    for (auto& [key, image] : ImageCache())
        CGImageRelease(image);
    ImageCache().clear();
}
