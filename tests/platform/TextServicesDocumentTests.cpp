// Text Services documents keep the properties set on them.

#include "HIToolbox/TextServices.h"

#include <gtest/gtest.h>

namespace {

// Follows one property from unset to set to a deleted document, with a distinct error for each way
// of failing.
TEST(TextServicesDocument, KeepsEachPropertyAsSet) {
    TSMDocumentID document = nullptr;
    const OSStatus made = NewTSMDocument(nullptr, &document);
    // tsmScriptHasNoIMErr is accepted because the document is still made, as the next line
    // demands.
    ASSERT_TRUE(made == noErr || made == tsmScriptHasNoIMErr) << made;
    ASSERT_TRUE(document);
    UInt32 value = 0, size = 0;
    EXPECT_EQ(TSMGetDocumentProperty(document, 'dapy', sizeof value, &size, &value), tsmDocPropertyNotFoundErr);
    const UInt32 set = 7;
    ASSERT_EQ(TSMSetDocumentProperty(document, 'dapy', sizeof set, &set), noErr);
    EXPECT_EQ(TSMGetDocumentProperty(document, 'dapy', sizeof value, &size, &value), noErr);
    EXPECT_EQ(value, 7u);
    EXPECT_EQ(size, sizeof set);
    UInt8 small = 0;
    // One byte is offered for a four-byte value, which must be refused and not cut short.
    EXPECT_EQ(TSMGetDocumentProperty(document, 'dapy', 1, &size, &small), tsmDocPropertyBufferTooSmallErr);
    EXPECT_EQ(TSMSetDocumentProperty(document, 'dapy', 4, nullptr), paramErr);
    ASSERT_EQ(DeleteTSMDocument(document), noErr);
    // The deleted identifier must be recognised as invalid, not reported as lacking the property.
    EXPECT_EQ(TSMGetDocumentProperty(document, 'dapy', sizeof value, &size, &value), tsmInvalidDocIDErr);
}

}  // namespace
