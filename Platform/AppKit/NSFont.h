#pragma once
// NSFont: a font family at a point size, and the width of text set in it.
// Only what the program measures with is here.

#include "CoreFoundation/CFString.h"

#include <string>

class NSFont : public NSObject {
public:
    NSFont(std::string family, CGFloat pointSize, bool fixedPitch);

    static CFTypeID TypeID();
    CFTypeID typeID() const override;
    CFHashCode hash() const override;
    bool isEqual(const NSObject* other) const override;
    CFStringRef copyDescription() const override;
    const char* className() const override { return "NSFont"; }

    // Autoreleased; nil when the system has no family of that name. A size of
    // 0 or less is the system font size.
    static NSFont* fontWithName(NSString* name, CGFloat size);
    static NSFont* systemFontOfSize(CGFloat size);
    static NSFont* userFixedPitchFontOfSize(CGFloat size);
    static CGFloat systemFontSize();       // 13
    static CGFloat smallSystemFontSize();  // 11

    NSString* fontName() const;
    NSString* familyName() const;
    CGFloat pointSize() const { return fPointSize; }
    bool isFixedPitch() const { return fFixedPitch; }

    // The width of the string set in this font with no other attributes (its
    // advance); 0 for an empty or nil string.
    CGFloat widthOfString(const NSString* string) const;

protected:
    ~NSFont() override = default;

private:
    std::string fFamily;
    CGFloat fPointSize;
    bool fFixedPitch;
};
