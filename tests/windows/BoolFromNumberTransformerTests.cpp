// The bindings' number-to-boolean transformer, found by its registered name.

#include "windows/XQBoolFromNumberTransformer.h"

#include "CoreFoundation/CFNumber.h"

#include <gtest/gtest.h>

// Looks the transformer up by its registered name and sends values through it in both directions.
// A non-zero number gives true, while zero, null and a string give false. Calling initialize twice
// must do no harm.
TEST(BoolFromNumberTransformer, TurnsNumbersIntoBooleansBothWays) {
    XQBoolFromNumberTransformer::initialize();
    XQBoolFromNumberTransformer::initialize();  // once per process
    NSValueTransformer* transformer = NSValueTransformer::valueTransformerForName(NSSTR("XQBoolFromNumberTransformer"));
    ASSERT_NE(transformer, nullptr);
    EXPECT_TRUE(transformer->classAllowsReverseTransformation());
    EXPECT_EQ(XQBoolFromNumberTransformer::transformedValueClass(), CFNumberGetTypeID());
    struct Case {
        id value;
        bool expected;
    } cases[] = {
        {NSNumber::numberWithLong(0), false}, {NSNumber::numberWithLong(5), true},
        {NSNumber::numberWithDouble(-0.5), true}, {nullptr, false}, {NSSTR("1"), false},
    };
    for (const Case& c : cases) {
        // Both directions must give the same answer, and it must be an NSNumber even for null. The
        // string "1" is not parsed, so it counts as false.
        for (id answer : {transformer->transformedValue(c.value), transformer->reverseTransformedValue(c.value)}) {
            auto* number = dynamic_cast<NSNumber*>(answer);
            ASSERT_NE(number, nullptr);
            EXPECT_EQ(number->boolValue(), c.expected);
        }
    }
}
