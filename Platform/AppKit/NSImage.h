#pragma once
// NSImage: a picture of a size in points, held as one or more bitmap
// representations (a picture at several sizes in one image). Images load
// from files (PNG, JPEG, GIF and what else the toolkit reads; PDF does not
// load here), are found by name, and are drawn into the current graphics
// context or, between lockFocus and unlockFocus, drawn into.

#include "AppKit/NSGraphicsContext.h"
#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFURL.h"
#include "Graphics/CGImage.h"

#include <memory>

class NSImageRep : public NSObject {
public:
    const char* className() const override { return "NSImageRep"; }
    NSSize size() const { return fSize; }  // in points
    NSInteger pixelsWide() const;
    NSInteger pixelsHigh() const;

    struct Pixels;  // inside the platform layer
    NSImageRep(std::shared_ptr<const Pixels> pixels, NSSize size);
    const Pixels& pixels() const { return *fPixels; }

protected:
    ~NSImageRep() override = default;

private:
    std::shared_ptr<const Pixels> fPixels;
    NSSize fSize;
};

class NSMutableArray;

class NSImage : public NSObject {
public:
    // initWithSize: an empty image (+1).
    explicit NSImage(NSSize size);
    // The picture in the file (+1), nil when it does not load.
    static NSImage* initWithContentsOfURL(NSURL* url);
    // The image registered under the name (setName), else one of that name
    // (with any image extension) among the main bundle's resources, which is
    // then kept; nil for none.
    static NSImage* imageNamed(NSString* name);

    const char* className() const override { return "NSImage"; }
    CFStringRef copyDescription() const override;
    // A new image (+1) of the same size and representations, without a name.
    NSObject* copy() const override;

    NSString* name() const { return fName; }
    // Registers the image under the name (nil: unregisters it). NO, with
    // nothing changed, when another image holds the name.
    bool setName(NSString* name);

    NSSize size() const { return fSize; }
    void setSize(NSSize size) { fSize = size; }
    NSArray* representations() const;  // of NSImageRep (autoreleased)
    void addRepresentation(NSImageRep* rep);
    void addRepresentations(NSArray* reps);

    // Drawing into the image: a bitmap of the image's size becomes the current
    // graphics context (unflipped), holding what the image showed; unlocking
    // makes it the image's only representation.
    void lockFocus();
    void unlockFocus();

    // Draws the part `from` of the image (NSZeroRect: all of it) into the
    // rectangle of the current context with the operation and the fraction as
    // opacity. With respectFlipped the picture stands upright in a flipped
    // context as well. The representation nearest above the size in pixels is
    // drawn. The interpolation is the context's.
    void drawInRect(NSRect rect, NSRect from, NSCompositingOperation operation, CGFloat fraction,
                    bool respectFlipped = true);
    void drawAtPoint(NSPoint point, NSRect from, NSCompositingOperation operation, CGFloat fraction);

    // A bitmap of the image drawn into the rectangle (the whole size when
    // null), autoreleased with the current pool; null without representations.
    CGImageRef CGImageForProposedRect(NSRect* rect);

protected:
    ~NSImage() override;

private:
    NSImageRep* bestRepresentationForPixels(CGFloat width, CGFloat height) const;

    NSSize fSize;
    NSMutableArray* fReps;
    NSString* fName = nullptr;
    struct Focus;
    std::unique_ptr<Focus> fFocus;
};
