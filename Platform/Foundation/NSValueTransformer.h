#pragma once
// NSValueTransformer: converts values for bindings, with the process-wide
// registry of transformers by name.
//
// The class-side answers of a transformer (`+allowsReverseTransformation`,
// `+transformedValueClass`) are static members, hidden by each subclass; the
// base class reaches its subclass's answer through the virtual
// `classAllowsReverseTransformation`, which a subclass overrides alongside.

#include "CoreFoundation/CFBase.h"
#include "CoreFoundation/CFString.h"

class NSArray;

class NSValueTransformer : public NSObject {
public:
    NSValueTransformer() = default;

    // --- The registry (any thread) -------------------------------------------
    // Registers the transformer (retained) under the name, replacing the one
    // registered before; a null transformer removes the name.
    static void setValueTransformer(NSValueTransformer* transformer, const NSString* name);
    // The transformer registered under the name, or null (not retained for the caller).
    static NSValueTransformer* valueTransformerForName(const NSString* name);
    // The registered names (autoreleased).
    static NSArray* valueTransformerNames();

    // --- Class-side answers of the base class ----------------------------------
    static bool allowsReverseTransformation() { return true; }
    // The type of the values transformedValue answers (any object for the base).
    static CFTypeID transformedValueClass() { return 0; }

    // --- Transforming ------------------------------------------------------------
    // The base answers the value itself.
    virtual id transformedValue(id value) const;
    // The base answers transformedValue(value), or raises
    // NSInvalidArgumentException when the class refuses reverse transformation.
    virtual id reverseTransformedValue(id value) const;
    virtual bool classAllowsReverseTransformation() const { return allowsReverseTransformation(); }

protected:
    ~NSValueTransformer() override = default;
};
