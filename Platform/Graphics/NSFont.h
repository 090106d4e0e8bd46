#pragma once
// NSFont and NSFontDescriptor over the system's installed fonts.
//
// A font is a family, a face (the style name the font database gives, such as
// "Bold"; empty for the family's regular face) and a size in points. Its name
// is the family, or "family-face" for another face. Only installed fonts can
// be made by name: asking for a family the system does not have answers nil,
// so that callers can fall back as they do for a missing font.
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
    NSFont(std::string family, CGFloat pointSize, bool fixedPitch);
    NSFont(std::string family, std::string face, CGFloat pointSize, bool fixedPitch);

    static CFTypeID TypeID();
    CFTypeID typeID() const override;
    CFHashCode hash() const override;
    // Same family, face and size.
    bool isEqual(const NSObject* other) const override;
    CFStringRef copyDescription() const override;
    const char* className() const override { return "NSFont"; }

    // Makers (autoreleased). A size of 0 or less is the system font size.
    // Nil when the system has no family (or face) of that name.
    static NSFont* fontWithName(NSString* name, CGFloat size);
    // Size 0: the descriptor's size (else the system font size).
    static NSFont* fontWithDescriptor(NSFontDescriptor* descriptor, CGFloat size);
    static NSFont* systemFontOfSize(CGFloat size);
    // The system's fixed-pitch font (the installed family it resolves to).
    static NSFont* userFixedPitchFontOfSize(CGFloat size);
    static CGFloat systemFontSize();       // 13
    static CGFloat smallSystemFontSize();  // 11

    NSString* fontName() const;
    NSString* familyName() const;
    NSString* faceName() const;
    CGFloat pointSize() const { return fPointSize; }
    bool isFixedPitch() const { return fFixedPitch; }
    NSFontDescriptor* fontDescriptor() const;  // autoreleased

    // Metrics in points: ascender above the baseline (positive), descender
    // below it (negative, as the platform gives it), the line gap, and the
    // widest advance of any glyph (height 0).
    CGFloat ascender() const;
    CGFloat descender() const;
    CGFloat leading() const;
    CGSize maximumAdvancement() const;

    // The width of the string set in this font with no other attributes (its
    // advance); 0 for an empty or nil string.
    CGFloat widthOfString(const NSString* string) const;
    // The rectangle the string takes set on one line in this font with no
    // size limit (origin at the baseline's start, y up: the origin's y is
    // the descender); CGRectZero for an empty or nil string.
    CGRect boundingRectOfString(const NSString* string) const;

protected:
    ~NSFont() override = default;

private:
    std::string fFamily;
    std::string fFace;
    CGFloat fPointSize;
    bool fFixedPitch;
};
