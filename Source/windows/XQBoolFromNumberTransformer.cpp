/*
 * Turns numbers into boolean NSNumbers and registers one shared instance.
 */
#include "windows/XQBoolFromNumberTransformer.h"

#include "CoreFoundation/CFNumber.h"

#include <mutex>

void XQBoolFromNumberTransformer::initialize() {
    static std::once_flag once;
    std::call_once(once, [] {
        auto* transformer = new XQBoolFromNumberTransformer();
        NSValueTransformer::setValueTransformer(transformer, transformerName());
        // Gives up the creating reference; from here the registration keeps the transformer alive.
        transformer->release();
    });
}

NSString* XQBoolFromNumberTransformer::transformerName() { return NSSTR("XQBoolFromNumberTransformer"); }

CFTypeID XQBoolFromNumberTransformer::transformedValueClass() { return NSNumber::TypeID(); }

id XQBoolFromNumberTransformer::transformedValue(id value) const {
    // The cast yields null for nil and non-numbers, so both become NO.
    auto* number = dynamic_cast<const NSNumber*>(static_cast<const NSObject*>(value));
    return NSNumber::numberWithBool(number && number->boolValue());
}
