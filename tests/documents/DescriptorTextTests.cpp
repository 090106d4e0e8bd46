/*
 * Checks how CopyDescTextAsUniChars turns Apple event descriptors into text with LF breaks, and
 * which break kind it reports. An object specifier goes through an accessor installed for the
 * test, while character and integer descriptors are coerced. The Copy helper owns the returned
 * array and uses the count as its length.
 */
#include "AppleEvents/AEObjectSupport.h"
#include "AppleEvents/AEPackObject.h"
#include "AppleEvents/AERegistry.h"
#include "documents/DescriptorText.h"
#include "foundation/Exception.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

const std::u16string kDocumentText = u"first\r\nsecond\r\n";

// The application's only text: its token is the text itself.
OSErr TextAccessor(DescType, const AEDesc*, DescType, DescType, const AEDesc*, AEDesc* value, SRefCon) {
    // The size is in bytes: 15 UTF-16 units make 30.
    return AECreateDesc(typeUnicodeText, kDocumentText.data(), static_cast<Size>(kDocumentText.size() * 2), value);
}

std::u16string Copy(const AEDesc* desc, LineBreakKind* kind) {
    UInt32 count = 0;
    std::unique_ptr<UniChar[]> text(CopyDescTextAsUniChars(desc, &count, kind));
    return std::u16string(text.get(), count);
}

TEST(DescriptorText, SpecifiersAreResolvedAndOtherDescriptorsCoerced) {
    ASSERT_EQ(AEInstallObjectAccessor('ctxt', typeNull, TextAccessor, 0, false), noErr);
    AEDesc application, index, specifier;
    AEInitializeDescInline(&application);
    SInt32 one = 1;
    ASSERT_EQ(AECreateDesc(typeSInt32, &one, sizeof one, &index), noErr);
    // The true argument makes the call dispose of the application and index descriptors, so only
    // the specifier is left to dispose of.
    ASSERT_EQ(CreateObjSpecifier('ctxt', &application, formAbsolutePosition, &index, true, &specifier), noErr);
    // Starts at a value that is no expected result, so a kind left unset shows. CRLF must give 2,
    // CR 0.
    LineBreakKind kind = -1;
    EXPECT_EQ(Copy(&specifier, &kind), u"first\nsecond\n");
    EXPECT_EQ(kind, 2);
    AEDisposeDesc(&specifier);
    AERemoveObjectAccessor('ctxt', typeNull, TextAccessor, false);

    AEDesc plain;
    const char bytes[] = "one\rtwo";
    // The length 7 leaves out the literal's terminator.
    ASSERT_EQ(AECreateDesc(typeChar, bytes, 7, &plain), noErr);
    EXPECT_EQ(Copy(&plain, &kind), u"one\ntwo");
    EXPECT_EQ(kind, 0);
    AEDisposeDesc(&plain);

    AEDesc number;
    SInt32 value = 42;
    ASSERT_EQ(AECreateDesc(typeSInt32, &value, sizeof value, &number), noErr);
    EXPECT_EQ(Copy(&number, &kind), u"42");
    EXPECT_EQ(kind, 1);  // no break: LF
    AEDisposeDesc(&number);

    EXPECT_THROW(CopyDescTextAsUniChars(nullptr, nullptr, nullptr), StdException);
}

}  // namespace
