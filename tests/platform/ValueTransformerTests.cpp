/*
 * Checks the registry of named value transformers and the rule for transforming backwards, using a
 * small subclass that puts strings in upper case. The registry test follows one name through
 * setting, replacing and removal, and reads retain counts to show who holds each transformer.
 * Registrations are process-wide, so the test ends with its name removed again.
 */
#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/NSException.h"
#include "Foundation/NSValueTransformer.h"

#include <gtest/gtest.h>

namespace {

// Answers the value's description in upper case; refuses to go back.
class UppercaseTransformer : public NSValueTransformer {
public:
    static bool allowsReverseTransformation() { return false; }
    id transformedValue(id value) const override {
        auto* string = NSDynamicCast<NSString>(value);
        // A value that is not a string, null included, gives null.
        return string ? string->uppercaseString() : nullptr;
    }
    bool classAllowsReverseTransformation() const override { return allowsReverseTransformation(); }
};

bool HasName(const NSString* name) {
    for (id member : NSArrayItems<NSObject>(NSValueTransformer::valueTransformerNames())) {
        if (CFEqual(member, name))
            return true;
    }
    return false;
}

TEST(ValueTransformer, RegistryFindsReplacesAndRemovesByName) {
    NSAutoreleasePool pool;
    NSString* name = NSSTR("UppercaseTransformerForTest");
    EXPECT_EQ(NSValueTransformer::valueTransformerForName(name), nullptr);

    auto* first = new UppercaseTransformer();
    auto* second = new UppercaseTransformer();
    NSValueTransformer::setValueTransformer(first, name);
    EXPECT_EQ(first->retainCount(), 2);  // the registry holds it
    // A separately built string with the same characters finds the entry, so names are compared by
    // content.
    EXPECT_EQ(NSValueTransformer::valueTransformerForName(NSStringWithU16(u"UppercaseTransformerForTest")), first);
    EXPECT_TRUE(HasName(name));

    NSValueTransformer::setValueTransformer(second, name);
    EXPECT_EQ(NSValueTransformer::valueTransformerForName(name), second);
    // Replacing gave back the registry's reference; the 1 left is the test's own, released at the
    // end.
    EXPECT_EQ(first->retainCount(), 1);

    NSValueTransformer::setValueTransformer(nullptr, name);
    EXPECT_EQ(NSValueTransformer::valueTransformerForName(name), nullptr);
    EXPECT_FALSE(HasName(name));
    EXPECT_EQ(second->retainCount(), 1);
    first->release();
    second->release();
}

TEST(ValueTransformer, ReverseTransformationFollowsTheClassAnswer) {
    NSAutoreleasePool pool;
    auto* plain = new NSValueTransformer();
    EXPECT_EQ(plain->reverseTransformedValue(NSSTR("x")), NSSTR("x"));
    plain->release();

    auto* upper = new UppercaseTransformer();
    auto* result = NSDynamicCast<NSString>(upper->transformedValue(NSSTR("abc")));
    ASSERT_TRUE(result);
    EXPECT_EQ(std::u16string(result->view()), u"ABC");
    // The subclass does not override the reverse method. The inherited one asks
    // classAllowsReverseTransformation and throws on false, and the exception travels as a
    // pointer.
    EXPECT_THROW(upper->reverseTransformedValue(NSSTR("abc")), NSException*);
    upper->release();
}

}  // namespace
