#pragma once
// The value transformer that turns nil into the empty string, both ways, so
// that a bound text field never shows or stores nil.

#include "Foundation/NSValueTransformer.h"

class XQEmptyStringFromNilValueTransformer : public NSValueTransformer {
public:
    XQEmptyStringFromNilValueTransformer() = default;

    // Registers the transformer under its name, once per process. Call it
    // before the first binding names the transformer.
    static void initialize();
    static void registerTransformerName();
    // "XQEmptyStringFromNilValueTransformer".
    static NSString* transformerName();
    static CFTypeID transformedValueClass();  // NSString
    static bool allowsReverseTransformation() { return true; }

    // The value, or "" for nil.
    id transformedValue(id value) const override;
    id reverseTransformedValue(id value) const override;
    bool classAllowsReverseTransformation() const override { return allowsReverseTransformation(); }

protected:
    ~XQEmptyStringFromNilValueTransformer() override = default;
};
