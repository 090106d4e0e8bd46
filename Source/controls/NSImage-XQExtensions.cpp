/*
 * Finds and loads images through two caches, and draws scaled, tinted, rotated and transformed
 * copies. Named images with small representations and images loaded from a folder share one cache,
 * so a name stored by either route answers the other. The second cache holds one group per source
 * name, and the group holds the images by transform number. A cache's mutex stays locked from the
 * lookup through the making to the insertion, so two threads cannot build the same entry twice.
 * The copies that need drawing are made by one helper that pairs lockFocus with unlockFocus.
 */
#include "controls/NSImage-XQExtensions.h"

#include "controls/XQUUID.h"
#include "foundation/ObjectRef.h"
#include "foundation/SynchronizedRegion.h"

#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/NSLog.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>

namespace {

// Objects by name, the most recently used first, at most `limit` names. An
// object pushed out is autoreleased, so what was handed out lasts until the
// pool drains.
class NamedObjectCache {
public:
    explicit NamedObjectCache(size_t limit) : fLimit(limit) {}

    // Callers lock this around find and insert together, not around each, so that a miss and the
    // insertion that follows form one step.
    std::recursive_mutex& mutex() { return fMutex; }

    // The object for the name (not retained), or null. Caller holds the mutex.
    NSObject* find(const NSString* name) {
        auto found = fIndex.find(Key(name));
        if (found == fIndex.end())
            return nullptr;
        // Splicing moves the list node without copying it, so the iterator stored in the index
        // still points at this entry.
        fOrder.splice(fOrder.begin(), fOrder, found->second);
        return found->second->second;
    }

    // Keeps the object (retained) under the name. Caller holds the mutex.
    void insert(const NSString* name, NSObject* object) {
        // This is the cache's own reference, balanced by the autorelease when the object is
        // replaced or pushed out.
        object->retain();
        std::u16string key = Key(name);
        // A name already present keeps its node and only changes its object, so the list never
        // holds two entries for one name and the limit counts names.
        if (auto found = fIndex.find(key); found != fIndex.end()) {
            found->second->second->autorelease();
            found->second->second = object;
            fOrder.splice(fOrder.begin(), fOrder, found->second);
            return;
        }
        fOrder.emplace_front(key, object);
        fIndex[key] = fOrder.begin();
        // With a limit of 256, the 257th name pushes out the entry at the back, the one unused for
        // longest. The index entry must go first, because its key is read from the node that
        // pop_back destroys.
        while (fOrder.size() > fLimit) {
            fIndex.erase(fOrder.back().first);
            fOrder.back().second->autorelease();
            fOrder.pop_back();
        }
    }

private:
    static std::u16string Key(const NSString* name) { return std::u16string(name->view()); }

    using Entry = std::pair<std::u16string, NSObject*>;
    std::recursive_mutex fMutex;
    const size_t fLimit;
    // The front is the most recently used entry. Each entry owns one reference to its object.
    std::list<Entry> fOrder;
    // Holds one iterator into fOrder for each entry there; the two must change together.
    std::unordered_map<std::u16string, std::list<Entry>::iterator> fIndex;
};

NamedObjectCache& NamedImageCache() {
    // Allocated once and never deleted, so no destructor runs at exit while the cache may still be
    // in use.
    static auto* const cache = new NamedObjectCache(NSImageXQExtensions::kNamedImageCacheLimit);
    return *cache;
}

// The transformed images of one source name, by transform number.
class TransformedImages : public NSObject {
public:
    const char* className() const override { return "TransformedImages"; }
    // Guards fImages. It is taken after the cache's mutex, and that order must be kept to avoid a
    // deadlock.
    std::recursive_mutex mutex;
    NSImage* find(unsigned transform) const {
        auto found = fImages.find(transform);
        return found == fImages.end() ? nullptr : found->second.Get();
    }
    void insert(unsigned transform, NSImage* image) {  // takes the reference
        fImages[transform] = Adopt(image);
    }

protected:
    ~TransformedImages() override = default;

private:
    std::map<unsigned, ObjectRef<NSImage*>> fImages;
};

NamedObjectCache& TransformedImageCache() {
    static auto* const cache = new NamedObjectCache(NSImageXQExtensions::kTransformedImageCacheLimit);
    return *cache;
}

NSImage* Autoreleased(NSObject* object) { return static_cast<NSImage*>(object->autorelease()); }

NSImage* CopyOf(const NSImage* image) { return Autoreleased(image->copy()); }

NSRect WholeImage(NSSize size) { return NSMakeRect(0, 0, size.width, size.height); }

// A new image (+1) of the size, drawn into by `draw` between lockFocus and unlockFocus.
template <class Draw> NSImage* NewImageByDrawing(NSSize size, Draw draw) {
    auto* image = new NSImage(size);
    image->lockFocus();
    // A return inside the lambda leaves only the lambda, so unlockFocus still runs.
    draw();
    image->unlockFocus();
    return image;
}

// The source, drawn at the origin with copy compositing, covered where
// opaque with white or black at half strength.
NSImage* NewTransformedImage(NSImage* source, unsigned transform) {
    return NewImageByDrawing(source->size(), [&] {
        source->drawAtPoint(CGPointZero, NSZeroRect, NSCompositeCopy, 1.0);
        NSColor* cover = nullptr;
        // Lighter wins when both bits are set, so 3 gives white. A value such as 4 has neither bit
        // and leaves the cover null.
        if (transform & NSImageXQExtensions::kImageTransformLighter)
            cover = NSColor::colorWithCalibratedWhite(1.0, 0.5);
        else if (transform & NSImageXQExtensions::kImageTransformDarker)
            cover = NSColor::colorWithCalibratedWhite(0.0, 0.5);
        if (cover) {
            cover->set();
            // Source-atop keeps the alpha already drawn, so transparent pixels stay clear. An
            // opaque grey of 0.4 becomes 0.7 under white and 0.2 under black.
            NSRectFillUsingOperation(WholeImage(source->size()), NSCompositeSourceAtop);
        }
    });
}

void NameIfUnnamed(NSImage* image) {
    // The name becomes a cache key, so the test and the naming are one locked step; otherwise two
    // threads could each give the image a different name.
    StSynchronizedRegion region(image);
    if (!image->name())
        image->setName(XQUUID::UUIDString());
}

}  // namespace

namespace NSImageXQExtensions {

// ---------------------------------------------------------------------------
// Loading

NSImage* imageNamed(NSString* name, bool loadSmallRepresentations) {
    if (!loadSmallRepresentations)
        return NSImage::imageNamed(name);
    if (!name)
        return nullptr;
    NamedObjectCache& cache = NamedImageCache();
    std::lock_guard lock(cache.mutex());
    if (NSObject* cached = cache.find(name))
        return static_cast<NSImage*>(cached);
    NSImage* image = NSImage::imageNamed(name);
    NSImage* small = NSImage::imageNamed(NSString::stringWithFormat(NSSTR("%@_small"), name));
    // Nothing is cached on this path, so the next call looks up both names again.
    if (!image || !small)
        return image;
    // The small representations go into a copy, which leaves the image registered under the
    // platform's name unchanged.
    auto* combined = static_cast<NSImage*>(image->copy());
    combined->addRepresentations(small->representations());
    cache.insert(name, combined);
    // The cache took its own reference in insert, so the pointer returned below stays valid.
    combined->release();
    return combined;
}

NSImage* imageFromMainBundleResource(NSString* name) {
    return imageFromResource(name, NSBundle::mainBundle()->resourceURL());
}

NSImage* imageFromResource(NSString* name, NSURL* folder) {
    if (!name || !folder)
        return nullptr;
    if (name->pathExtension()->length() > 0) {
        NSLog(NSSTR("imageFromMainBundleResource: a path extension was supplied: %@. Please don't do this."), name);
        // From here "add.png" is just "add", so add.tiff is tried first even though the caller
        // named the other format.
        name = name->stringByDeletingPathExtension();
    }
    NamedObjectCache& cache = NamedImageCache();
    std::lock_guard lock(cache.mutex());
    if (NSObject* cached = cache.find(name))
        return static_cast<NSImage*>(cached);
    for (NSString* format : {NSSTR("%@.tiff"), NSSTR("%@.png"), NSSTR("%@.jpg"), NSSTR("%@.pdf")}) {
        NSURL* url = folder->URLByAppendingPathComponent(NSString::stringWithFormat(format, name));
        if (NSImage* image = url ? NSImage::initWithContentsOfURL(url) : nullptr) {
            cache.insert(name, image);
            image->release();
            return image;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Transforms

NSImage* imageByScalingToSize(NSImage* self, NSSize size) {
    if (!self)
        return nullptr;
    const NSSize own = self->size();
    if (CGSizeEqualToSize(own, size))
        return CopyOf(self);
    NSArray* reps = self->representations();
    // A representation of exactly the wanted size makes resampling unnecessary: the copy keeps all
    // its representations and only its nominal size changes.
    for (NSUInteger i = 0; i < reps->count(); ++i) {
        if (CGSizeEqualToSize(static_cast<NSImageRep*>(reps->objectAtIndex(i))->size(), size)) {
            NSImage* copy = CopyOf(self);
            copy->setSize(size);
            return copy;
        }
    }
    // Keeps zero out of the divisions below; a source without area gives a blank image of the
    // requested size.
    if (own.width <= 0 || own.height <= 0)
        return Autoreleased(new NSImage(size));
    // The smaller ratio keeps the proportions and fits both sides. A 40 x 20 source in 20 x 15 has
    // ratios 0.5 and 0.75, is drawn at 20 x 10, and starts at y = ceil(2.5) = 3, a whole
    // coordinate.
    const CGFloat scale = std::min(size.width / own.width, size.height / own.height);
    const NSSize drawn = NSMakeSize(own.width * scale, own.height * scale);
    const NSRect target = NSMakeRect(std::ceil((size.width - drawn.width) * 0.5),
                                     std::ceil((size.height - drawn.height) * 0.5), drawn.width, drawn.height);
    return Autoreleased(NewImageByDrawing(size, [&] {
        NSGraphicsContext::saveGraphicsState();
        NSGraphicsContext::currentContext()->setImageInterpolation(NSImageInterpolationHigh);
        NSColor::clearColor()->set();
        NSRectFill(target);
        self->drawInRect(target, NSZeroRect, NSCompositeCopy, 1.0);
        NSGraphicsContext::restoreGraphicsState();
    }));
}

NSImage* imageByApplyingTransform(NSImage* self, unsigned transform) {
    if (!self)
        return nullptr;
    if (transform == kImageTransformNone)
        return CopyOf(self);
    // Must come before the name is read, since the name is the key of the group.
    NameIfUnnamed(self);
    NSString* name = self->name();
    NamedObjectCache& cache = TransformedImageCache();
    // Held to the end, drawing included, so a second thread asking for the same transform waits
    // and then finds it cached.
    std::lock_guard outer(cache.mutex());
    auto* images = static_cast<TransformedImages*>(cache.find(name));
    if (!images) {
        images = new TransformedImages;
        cache.insert(name, images);
        images->release();
    }
    std::lock_guard inner(images->mutex);
    if (NSImage* cached = images->find(transform))
        return cached;
    NSImage* made = NewTransformedImage(self, transform);
    // The group takes over the +1 from NewTransformedImage, hence neither a release nor an
    // autorelease here.
    images->insert(transform, made);
    return made;
}

NSImageRep* smallestRepresentation(const NSImage* self) {
    if (!self)
        return nullptr;
    NSArray* reps = self->representations();
    NSImageRep* smallest = nullptr;
    CGFloat smallestArea = 0;
    for (NSUInteger i = 0; i < reps->count(); ++i) {
        auto* rep = static_cast<NSImageRep*>(reps->objectAtIndex(i));
        const CGFloat area = rep->size().width * rep->size().height;
        // The first representation is accepted whatever its area; after that the strict comparison
        // keeps the earlier of two equal ones. Sizes 32 x 32, then 16 x 16, compare as 1024 and
        // 256, so the second is chosen. An image without representations gives nil.
        if (!smallest || area < smallestArea) {
            smallest = rep;
            smallestArea = area;
        }
    }
    return smallest;
}

NSImage* imageTintedWithColor(NSImage* self, NSColor* color) {
    if (!self)
        return nullptr;
    if (!color)
        return CopyOf(self);
    // A fully opaque colour would hide the image behind a flat shape, so it is halved; one with
    // alpha 0.8 is used as given.
    NSColor* cover = color->alphaComponent() == 1.0 ? color->colorWithAlphaComponent(0.5) : color;
    return Autoreleased(NewImageByDrawing(self->size(), [&] {
        self->drawAtPoint(CGPointZero, NSZeroRect, NSCompositeCopy, 1.0);
        cover->set();
        NSRectFillUsingOperation(WholeImage(self->size()), NSCompositeSourceAtop);
    }));
}

NSImage* imageTintedAsFinderIconWithColor(NSImage* self, NSColor* color, NSSize size) {
    if (!self)
        return nullptr;
    if (!color)
        return CopyOf(self);
    return Autoreleased(NewImageByDrawing(size, [&] {
        NSRect whole = WholeImage(size);
        self->drawInRect(whole, NSZeroRect, NSCompositeCopy, 1.0);
        CGImageRef mask = self->CGImageForProposedRect(&whole);
        // Without a mask the image stays as drawn, untinted. The return comes before saveGState,
        // so the save and restore stay paired.
        if (!mask)
            return;
        NSGraphicsContext* context = NSGraphicsContext::currentContext();
        context->saveGState();
        // The fill below covers the whole rectangle, and this clip is what limits it to the mask.
        // Restoring the state removes the clip again.
        CGContextClipToMask(context->CGContext(), whole, mask);
        color->set();
        NSRectFillUsingOperation(whole, NSCompositePlusDarker);
        context->restoreGState();
    }));
}

NSImage* imageRotatedByDegrees(NSImage* self, float degrees) {
    if (!self)
        return nullptr;
    // The remainder keeps its sign: 450 becomes 90, -90 stays -90 and 720 becomes 0.
    const float angle = std::fmod(degrees, 360.0f);
    if (angle == 0)
        return self;
    const NSSize own = self->size();
    NSSize canvas;
    // Only the size of the turn matters for the canvas, so -90 and 270 both swap the sides. A 32 x
    // 16 image gets 16 x 32 at 90 degrees and a 52 x 52 square at 45.
    const float turn = std::fabs(angle);
    if (turn == 90 || turn == 270)
        canvas = NSMakeSize(own.height, own.width);
    else if (turn == 180)
        canvas = own;
    else
        canvas = NSMakeSize(std::max(own.width, own.height) + 20, std::max(own.width, own.height) + 20);
    return Autoreleased(NewImageByDrawing(canvas, [&] {
        // Points are rotated about the origin, then moved to the canvas centre.
        NSAffineTransform* transform = NSAffineTransform::transform();
        transform->translateXBy(canvas.width / 2, canvas.height / 2);
        transform->rotateByDegrees(angle);
        transform->concat();
        // The rectangle is centred on the origin, so the rotation turns the image about its own
        // middle.
        self->drawInRect(NSMakeRect(-own.width / 2, -own.height / 2, own.width, own.height), NSZeroRect,
                         NSCompositeCopy, 1.0);
    }));
}

// ---------------------------------------------------------------------------
// Drawing

void drawInCGContext(NSImage* self, CGContextRef context, const Rect& qdBounds, float fraction) {
    CGRect bounds = qdBounds.ToCGRect();
    drawInCGContext(self, context, &bounds, fraction);
}

void drawInCGContext(NSImage* self, CGContextRef context, const CGRect* hiBounds, float fraction) {
    if (!self || !context || !hiBounds)
        return;
    // Retained because replacing the current context could otherwise let the old one go before it
    // is put back.
    NSGraphicsContext* kept = NSGraphicsContext::currentContext();
    if (kept)
        kept->retain();
    // The context is declared flipped, and the final argument of drawInRect makes the image
    // respect that, which keeps it upright.
    NSGraphicsContext::setCurrentContext(NSGraphicsContext::graphicsContextWithCGContext(context, true));
    self->drawInRect(*hiBounds, NSZeroRect, NSCompositeSourceOver, fraction, true);
    // Also runs when there was no context before, so the temporary one does not stay current.
    NSGraphicsContext::setCurrentContext(kept);
    if (kept)
        kept->release();
}

}  // namespace NSImageXQExtensions
