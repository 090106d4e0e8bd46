#pragma once
// The value transformer that turns numbers into booleans for bindings, both
// ways: any non-zero number is YES. Registered once per process under its
// name, when the class is first used.

#include "Foundation/NSValueTransformer.h"

class XQBoolFromNumberTransformer : public NSValueTransformer {
public:
    XQBoolFromNumberTransformer() = default;

    // Registers the shared transformer under its name, once per process.
    static void initialize();
    // "XQBoolFromNumberTransformer".
    static NSString* transformerName();
    static CFTypeID transformedValueClass();  // NSNumber
    static bool allowsReverseTransformation() { return true; }

    // A number holding the input's boolValue (NO for nil or a non-number).
    id transformedValue(id value) const override;
    id reverseTransformedValue(id value) const override { return transformedValue(value); }
    bool classAllowsReverseTransformation() const override { return allowsReverseTransformation(); }

protected:
    ~XQBoolFromNumberTransformer() override = default;
};
