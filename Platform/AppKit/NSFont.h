#pragma once
// NSFont and NSFontDescriptor over the system's installed fonts.
//
// A font is a family, a face (the style name the font database gives, such as
// "Bold"; empty for the family's regular face) and a size in points. Its name
// is the family, or "family-face" for another face. Only installed fonts can
// be made: asking for a family the system does not have answers nil, so that
// callers can fall back as they do for a missing font.
//
// Where the platform keeps a keyed archive of a font descriptor, this system
// keeps its own small dictionary {"family": string, "face": string, "size":
// number} (see NSFontDescriptor::archivedDictionary).

#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFString.h"
#include "Graphics/CGGeometry.h"

#include <string>

class NSFontDescriptor : public NSObject {
public:
    NSFontDescriptor(NSString* family, NSString* face, CGFloat size);

    static CFTypeID TypeID();
    CFTypeID typeID() const override;
    CFHashCode hash() const override;
    bool isEqual(const NSObject* other) const override;
    CFStringRef copyDescription() const override;
    const char* className() const override { return "NSFontDescriptor"; }

    // A descriptor for a font name ("family" or "family-face"), autoreleased;
    // the name is not checked against the installed fonts.
    static NSFontDescriptor* fontDescriptorWithName(NSString* name, CGFloat size);

    NSString* family() const { return fFamily; }
    NSString* face() const { return fFace; }
    CGFloat pointSize() const { return fSize; }

    // The stored form (autoreleased).
    NSDictionary* archivedDictionary() const;
    // A descriptor from the stored form; nil unless it is a dictionary with a
    // non-empty "family" string (a "face" must be a string and a "size" a
    // number when present).
    static NSFontDescriptor* fontDescriptorWithArchivedDictionary(const NSObject* archive);

protected:
    ~NSFontDescriptor() override;

private:
    NSString* fFamily;
    NSString* fFace;
    CGFloat fSize;
};

class NSFont : public NSObject {
public:
    static CFTypeID TypeID();
    CFTypeID typeID() const override;
    CFHashCode hash() const override;
    // Same family, face and size.
    bool isEqual(const NSObject* other) const override;
    CFStringRef copyDescription() const override;
    const char* className() const override { return "NSFont"; }

    // Makers (autoreleased; nil when no such font is installed). A size of 0
    // or less means 12 points.
    static NSFont* fontWithName(NSString* fontName, CGFloat size);
    // Size 0: the descriptor's size (12 when it has none).
    static NSFont* fontWithDescriptor(NSFontDescriptor* descriptor, CGFloat size);
    // The system's fixed-pitch font (the installed family it resolves to).
    // Size 0: that font's own size.
    static NSFont* userFixedPitchFontOfSize(CGFloat size);

    NSString* fontName() const;
    NSString* familyName() const;
    NSString* faceName() const;
    CGFloat pointSize() const { return fSize; }
    NSFontDescriptor* fontDescriptor() const;  // autoreleased
    bool isFixedPitch() const;

    // Metrics in points: ascender above the baseline (positive), descender
    // below it (negative, as the platform gives it), the line gap, and the
    // widest advance of any glyph (height 0).
    CGFloat ascender() const;
    CGFloat descender() const;
    CGFloat leading() const;
    CGSize maximumAdvancement() const;
    // The bounding box of the text set in this font alone (zero for empty text).
    CGSize sizeOfString(const NSString* text) const;

protected:
    NSFont(std::string family, std::string face, CGFloat size);
    ~NSFont() override = default;

private:
    std::string fFamily;
    std::string fFace;
    CGFloat fSize;
};
