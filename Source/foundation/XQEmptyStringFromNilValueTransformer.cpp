/*
 * Maps nil to the empty string in both directions through one shared helper and registers a single
 * instance under the name that transformerName returns.
 */
#include "foundation/XQEmptyStringFromNilValueTransformer.h"

#include <mutex>

namespace {

// A value that is not nil passes through as the same object, whatever its class.
id EmptyStringIfNil(id value) { return value ? value : NSSTR(""); }

}  // namespace

void XQEmptyStringFromNilValueTransformer::initialize() { registerTransformerName(); }

void XQEmptyStringFromNilValueTransformer::registerTransformerName() {
    static std::once_flag once;
    // Repeated or concurrent calls create and register just one instance.
    std::call_once(once, [] {
        auto* transformer = new XQEmptyStringFromNilValueTransformer();
        NSValueTransformer::setValueTransformer(transformer, transformerName());
        // Balances the new above, leaving the registration to hold the transformer.
        transformer->release();
    });
}

NSString* XQEmptyStringFromNilValueTransformer::transformerName() {
    return NSSTR("XQEmptyStringFromNilValueTransformer");
}

CFTypeID XQEmptyStringFromNilValueTransformer::transformedValueClass() { return NSString::TypeID(); }

id XQEmptyStringFromNilValueTransformer::transformedValue(id value) const { return EmptyStringIfNil(value); }

id XQEmptyStringFromNilValueTransformer::reverseTransformedValue(id value) const { return EmptyStringIfNil(value); }
