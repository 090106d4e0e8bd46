#pragma once
// The value transformer that normalises numbers to booleans for bindings:
// both ways it answers a number holding the input's boolean value (any
// non-zero number is YES; nil and other objects are NO). One shared
// instance is registered under its name on first use.

#include "Foundation/NSValueTransformer.h"

class XQBoolFromNumberTransformer : public NSValueTransformer {
public:
    XQBoolFromNumberTransformer() = default;

    // Registers the shared instance, once per process.
    static void initialize();
    // "XQBoolFromNumberTransformer".
    static NSString* transformerName();
    static CFTypeID transformedValueClass();  // NSNumber
    static bool allowsReverseTransformation() { return true; }

    id transformedValue(id value) const override;
    id reverseTransformedValue(id value) const override;
    bool classAllowsReverseTransformation() const override { return allowsReverseTransformation(); }

protected:
    ~XQBoolFromNumberTransformer() override = default;
};
