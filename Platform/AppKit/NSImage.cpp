/*
 * Loads images from files or by name, holds their bitmaps as representations, and draws the best
 * fitting one through the painter of the current context. Between lockFocus and unlockFocus the
 * thread's drawing goes into a new bitmap, which then replaces all earlier representations; the
 * two calls must pair on one thread, as the current context belongs to the thread. Named images
 * share one registry guarded by a lock. Sizes and source rectangles are in points, and are
 * converted to pixels for the chosen bitmap when drawing.
 */
#include "AppKit/NSImage.h"

#include "AppKit/NSGraphicsContextQt.h"
#include "CoreFoundation/CFBundle.h"
#include "Graphics/CGContextQt.h"
#include "Graphics/CGImageQt.h"

#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <cmath>
#include <map>
#include <mutex>

struct NSImageRep::Pixels {
    QImage image;  // ARGB32, premultiplied
};

namespace {

std::shared_ptr<const NSImageRep::Pixels> PixelsOf(QImage image) {
    auto pixels = std::make_shared<NSImageRep::Pixels>();
    pixels->image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return pixels;
}

// Images by name: those named with setName (not retained: an image leaves
// when it goes) and those loaded from the bundle (kept).
struct NamedImages {
    // Recursive because imageNamed holds it while calling setName, which locks it again.
    std::recursive_mutex mutex;
    std::map<std::u16string, NSImage*> registered;
};

// Allocated once and never deleted, so an image destroyed while the process exits can still reach
// the registry.
NamedImages& Named() {
    static auto* const named = new NamedImages;
    return *named;
}

std::u16string Key(const NSString* name) { return std::u16string(name->view()); }

}  // namespace

NSImageRep::NSImageRep(std::shared_ptr<const Pixels> pixels, NSSize size) : fPixels(std::move(pixels)), fSize(size) {}

NSInteger NSImageRep::pixelsWide() const { return fPixels->image.width(); }
NSInteger NSImageRep::pixelsHigh() const { return fPixels->image.height(); }

// ---------------------------------------------------------------------------

struct NSImage::Focus {
    // Declared before the painter that draws on it: members are destroyed in reverse order, so the
    // bitmap goes last.
    QImage bitmap;
    std::unique_ptr<QPainter> painter;
    CGContextRef context = nullptr;
    NSGraphicsContext* graphicsContext = nullptr;
    NSGraphicsContext* previous = nullptr;
};

NSImage::NSImage(NSSize size) : fSize(size), fReps(static_cast<NSMutableArray*>(NSMutableArray::array()->retain())) {}

NSImage::~NSImage() {
    if (fName) {
        NamedImages& named = Named();
        std::lock_guard lock(named.mutex);
        auto found = named.registered.find(Key(fName));
        // Erases the entry only if it points to this image, so another image's registration stays.
        if (found != named.registered.end() && found->second == this)
            named.registered.erase(found);
        fName->release();
    }
    fReps->release();
}

NSImage* NSImage::initWithContentsOfURL(NSURL* url) {
    NSString* path = url && url->isFileURL() ? url->path() : nullptr;
    if (!path)
        return nullptr;
    QImageReader reader(QString::fromUtf8(path->UTF8String()));
    // The format is taken from the data, so a PNG named with a .jpg ending still loads.
    reader.setDecideFormatFromContent(true);
    QImage loaded = reader.read();
    if (loaded.isNull())
        return nullptr;
    // One pixel counts as one point, whatever resolution the file states.
    NSSize size = NSMakeSize(loaded.width(), loaded.height());
    auto* image = new NSImage(size);
    auto* rep = new NSImageRep(PixelsOf(loaded), size);
    image->addRepresentation(rep);
    // The array holds its own reference, so the one from new is given up.
    rep->release();
    return image;
}

NSImage* NSImage::imageNamed(NSString* name) {
    if (!name || name->length() == 0)
        return nullptr;
    NamedImages& named = Named();
    // Held through the loading as well, so two threads asking for the same name do not both load
    // it.
    std::lock_guard lock(named.mutex);
    if (auto found = named.registered.find(Key(name)); found != named.registered.end())
        return found->second;
    // The order decides when several files share a name: a png is taken before a gif. A file that
    // cannot be read moves the search on to the next extension.
    for (const char* extension : {"png", "tiff", "tif", "jpg", "jpeg", "gif", "bmp"}) {
        NSURL* url = NSBundle::mainBundle()->URLForResource(name, NSString::stringWithUTF8String(extension));
        NSImage* image = url ? initWithContentsOfURL(url) : nullptr;
        if (!image)
            continue;
        image->setName(name);
        image->makeImmortal();  // bundle images are kept for the process
        return image;
    }
    return nullptr;
}

CFStringRef NSImage::copyDescription() const {
    NSString* text = NSString::stringWithFormat(NSSTR("<NSImage %p name=%@ size={%g, %g} reps=%lu>"), this, fName,
                                                fSize.width, fSize.height, static_cast<unsigned long>(fReps->count()));
    return static_cast<CFStringRef>(text->retain());
}

// The copy shares the representation objects but has its own list of them. It gets no name, since
// a name belongs to one image at a time.
NSObject* NSImage::copy() const {
    auto* image = new NSImage(fSize);
    image->fReps->addObjectsFromArray(fReps);
    return image;
}

bool NSImage::setName(NSString* name) {
    NamedImages& named = Named();
    std::lock_guard lock(named.mutex);
    // A name held by another image is refused before anything changes, so this image keeps its old
    // name. A null name only removes the present one.
    if (name) {
        auto found = named.registered.find(Key(name));
        if (found != named.registered.end() && found->second != this)
            return false;
    }
    if (fName) {
        named.registered.erase(Key(fName));
        fName->release();
        fName = nullptr;
    }
    if (name) {
        // The name is copied, so later changes to the caller's string cannot part it from its key
        // in the registry.
        fName = static_cast<NSString*>(name->copy());
        named.registered[Key(fName)] = this;
    }
    return true;
}

NSArray* NSImage::representations() const { return NSArray::arrayWithArray(fReps); }

void NSImage::addRepresentation(NSImageRep* rep) {
    if (rep)
        fReps->addObject(rep);
}

void NSImage::addRepresentations(NSArray* reps) {
    if (reps)
        fReps->addObjectsFromArray(reps);
}

// Picks the smallest bitmap that covers the request in both directions, or the largest when none
// does. With squares of 16, 32 and 64 pixels, a request for 20 gives 32 and one for 100 gives 64.
// Null only when there are no representations.
NSImageRep* NSImage::bestRepresentationForPixels(CGFloat width, CGFloat height) const {
    NSImageRep* best = nullptr;
    NSImageRep* largest = nullptr;
    for (NSUInteger i = 0; i < fReps->count(); ++i) {
        auto* rep = static_cast<NSImageRep*>(fReps->objectAtIndex(i));
        const NSInteger area = rep->pixelsWide() * rep->pixelsHigh();
        if (!largest || area > largest->pixelsWide() * largest->pixelsHigh())
            largest = rep;
        if (rep->pixelsWide() >= std::ceil(width) && rep->pixelsHigh() >= std::ceil(height) &&
            (!best || area < best->pixelsWide() * best->pixelsHigh()))
            best = rep;
    }
    return best ? best : largest;
}

void NSImage::lockFocus() {
    // A second call while focused does nothing, so a single unlockFocus ends the focus.
    if (fFocus)
        return;
    auto focus = std::make_unique<Focus>();
    // Rounded up and at least 1: a width of 10.2 gives 11 pixels, and an empty image still gets a
    // valid bitmap.
    const int width = std::max(1, static_cast<int>(std::ceil(fSize.width)));
    const int height = std::max(1, static_cast<int>(std::ceil(fSize.height)));
    focus->bitmap = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    focus->bitmap.fill(Qt::transparent);
    focus->painter = std::make_unique<QPainter>(&focus->bitmap);
    focus->painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    // The image's own space: the origin at the bottom-left corner.
    focus->painter->translate(0, height);
    // With a height of 10, y = 0 now falls on the lower edge of the bitmap and y = 10 on the upper
    // one.
    focus->painter->scale(1, -1);
    focus->context = CGContextCreateWithQPainter(focus->painter.get());
    focus->previous = NSGraphicsContext::currentContext();
    // Kept with a reference of its own, because making the new context current releases the one
    // held by the slot.
    if (focus->previous)
        focus->previous->retain();
    focus->graphicsContext = NSGraphicsContext::initWithCGContext(focus->context, false);
    NSGraphicsContext::setCurrentContext(focus->graphicsContext);
    fFocus = std::move(focus);
    // The existing content is drawn in first, so new drawing adds to it; unlockFocus can then drop
    // the old representations.
    if (fReps->count() > 0)
        drawInRect(NSMakeRect(0, 0, fSize.width, fSize.height), NSZeroRect, NSCompositeCopy, 1);
}

void NSImage::unlockFocus() {
    if (!fFocus)
        return;
    std::unique_ptr<Focus> focus = std::move(fFocus);
    // The contexts go before the painter they draw through.
    NSGraphicsContext::setCurrentContext(focus->previous);
    if (focus->previous)
        focus->previous->release();
    focus->graphicsContext->release();
    CGContextRelease(focus->context);
    // Painting must be finished before the bitmap is read for the new representation.
    focus->painter->end();
    auto* rep = new NSImageRep(PixelsOf(focus->bitmap), fSize);
    fReps->removeAllObjects();
    fReps->addObject(rep);
    rep->release();
}

void NSImage::drawInRect(NSRect rect, NSRect from, NSCompositingOperation operation, CGFloat fraction,
                         bool respectFlipped) {
    QPainter* painter = CurrentPainter();
    rect = CGRectStandardize(rect);
    if (!painter || CGRectIsEmpty(rect) || fSize.width <= 0 || fSize.height <= 0)
        return;
    const QTransform device = painter->worldTransform();
    // The lengths of the transformed axes give the scale even under rotation. At scale 2, a width
    // of 100 points asks for a bitmap 200 pixels wide.
    const CGFloat scaleX = std::hypot(device.m11(), device.m12()), scaleY = std::hypot(device.m21(), device.m22());
    NSImageRep* rep = bestRepresentationForPixels(rect.size.width * scaleX, rect.size.height * scaleY);
    if (!rep)
        return;
    const QImage& pixels = rep->pixels().image;
    if (CGRectIsEmpty(from))
        from = NSMakeRect(0, 0, fSize.width, fSize.height);
    // The part of the bitmap: the image's points run upward from the bottom.
    const CGFloat perPointX = pixels.width() / fSize.width, perPointY = pixels.height() / fSize.height;
    // Bitmap rows run downward, so the y origin is turned round. For a 10 by 10 point image with
    // 20 by 20 pixels, the lower half (0, 0, 10, 5) starts at pixel row (10 - 0 - 5) * 2 = 10.
    const QRectF source(from.origin.x * perPointX, (fSize.height - from.origin.y - from.size.height) * perPointY,
                        from.size.width * perPointX, from.size.height * perPointY);
    NSGraphicsContext* context = NSGraphicsContext::currentContext();
    const bool flipLocally = !context->isFlipped() || !respectFlipped;
    CompositeLayer(painter, operation, [&](QPainter& p) {
        // Multiplies the opacity already in force; a fraction outside 0 to 1 is clamped.
        p.setOpacity(p.opacity() * std::clamp<CGFloat>(fraction, 0, 1));
        if (context->imageInterpolation() != NSImageInterpolationDefault)
            p.setRenderHint(QPainter::SmoothPixmapTransform,
                            context->imageInterpolation() != NSImageInterpolationNone);
        if (flipLocally) {
            // Turns the y axis round within the target rectangle: with y 20 and height 30, local 0
            // falls on 50 and local 30 on 20, so the image still fills the same area.
            p.translate(rect.origin.x, rect.origin.y + rect.size.height);
            p.scale(1, -1);
            p.drawImage(QRectF(0, 0, rect.size.width, rect.size.height), pixels, source);
        } else {
            p.drawImage(QRectF(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height), pixels, source);
        }
    });
}

void NSImage::drawAtPoint(NSPoint point, NSRect from, NSCompositingOperation operation, CGFloat fraction) {
    // The target takes the size of the source part in points, so the image is drawn unscaled in
    // user space.
    NSSize size = CGRectIsEmpty(from) ? fSize : from.size;
    drawInRect(NSMakeRect(point.x, point.y, size.width, size.height), from, operation, fraction);
}

CGImageRef NSImage::CGImageForProposedRect(NSRect* rect) {
    // Only the size of the rectangle is used; the whole image is scaled into a bitmap of that
    // size, drawn from its origin.
    NSRect area = rect ? CGRectStandardize(*rect) : NSMakeRect(0, 0, fSize.width, fSize.height);
    if (fReps->count() == 0 || CGRectIsEmpty(area))
        return nullptr;
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef bitmap = CGBitmapContextCreate(nullptr, static_cast<size_t>(std::ceil(area.size.width)),
                                                static_cast<size_t>(std::ceil(area.size.height)), 8, 0, space,
                                                kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    CGColorSpaceRelease(space);
    if (!bitmap)
        return nullptr;
    // Brackets the change of context, so the caller's current context and its state come back
    // afterwards.
    NSGraphicsContext::saveGraphicsState();
    NSGraphicsContext::setCurrentContext(NSGraphicsContext::graphicsContextWithCGContext(bitmap, true));
    drawInRect(NSMakeRect(0, 0, area.size.width, area.size.height), NSZeroRect, NSCompositeCopy, 1);
    NSGraphicsContext::restoreGraphicsState();
    CGImageRef image = CGBitmapContextCreateImage(bitmap);
    CGContextRelease(bitmap);
    // Handed out with the pool, as the image's own bitmaps are.
    struct Holder : NSObject {
        // Takes over the reference from the create call without retaining again. The image lives
        // until the pool drains, and a caller that needs it longer must retain it.
        explicit Holder(CGImageRef held) : image(held) {}
        ~Holder() override { CGImageRelease(image); }
        CGImageRef image;
    };
    if (image)
        (new Holder(image))->autorelease();
    return image;
}
