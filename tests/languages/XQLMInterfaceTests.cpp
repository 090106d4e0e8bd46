// The 64-bit layout of the module interface and the refusal of blocks and
// modules of another layout.

#include "languages/XQLMInterface.h"

#include <gtest/gtest.h>

namespace {

// Compares the layout checks and field offsets with written-out numbers, so a change to the
// header's constants or packing fails here. The block check goes by signature, then version, then
// length: the row with 8 and 546 is wrong in both and answers with the version error. A null block
// gives paramErr, a null module record the signature error.
TEST(ModuleInterfaceTest, ABlockOfThisLayoutPassesAndEveryForeignWordIsNamed) {
    struct Row {
        UInt32 signature, version, length;
        OSErr expected;
    };
    const Row rows[] = {
        {'Q*lt', 9, 558, noErr},
        {'Q*lx', 9, 558, kXQLMForeignSignatureErr},
        {'Q*lt', 8, 558, kXQLMForeignVersionErr},
        {'Q*lt', 8, 546, kXQLMForeignVersionErr},  // the 32-bit layout
        {'Q*lt', 9, 546, kXQLMForeignLengthErr},
        {'!Qlt', 9, 558, kXQLMForeignSignatureErr},
    };
    for (const Row& row : rows) {
        XQLMParamBlock block = {};
        block.signature = row.signature;
        block.version = row.version;
        block.length = row.length;
        EXPECT_EQ(XQLMCheckParamBlock(&block), row.expected) << row.version << " " << row.length;
    }
    EXPECT_EQ(XQLMCheckParamBlock(nullptr), paramErr);
}

TEST(ModuleInterfaceTest, AModuleRecordMustDescribeBothBlocksOfThisLayout) {
    XQLMModuleInterface module = kXQLMThisModuleInterface;
    EXPECT_EQ(XQLMCheckModuleInterface(&module), noErr);
    module.callbackVersion = 7;
    EXPECT_EQ(XQLMCheckModuleInterface(&module), kXQLMForeignVersionErr);
    // Restores the version, so that the length is the one wrong word in the record.
    module = kXQLMThisModuleInterface;
    module.callbackLength = 72;
    EXPECT_EQ(XQLMCheckModuleInterface(&module), kXQLMForeignLengthErr);
    EXPECT_EQ(XQLMCheckModuleInterface(nullptr), kXQLMForeignSignatureErr);
}

TEST(ModuleInterfaceTest, UnalignedFieldsRoundTripThroughThePackedBlock) {
    XQLMParamBlock block = {};
    const UniChar text[] = {'a', 'b'};
    block.text = text;
    block.data.adjustRange.editRunRecord.start = 12345;
    // The block's own address serves as a recognisable pointer value and is not followed as a text
    // storage.
    block.hostTextStorage = reinterpret_cast<CTextStorage*>(&block);
    const auto* bytes = reinterpret_cast<const UInt8*>(&block);
    const UniChar* read = nullptr;
    // Offset 18 is no multiple of 8, so the pointer is copied out bytewise and not read through a
    // cast.
    memcpy(&read, bytes + 18, 8);
    EXPECT_EQ(read, text);
    SInt32 start = 0;
    memcpy(&start, bytes + 38 + 12 + 12, 4);  // run record at 50, its start at +12
    EXPECT_EQ(start, 12345);
    void* storage = nullptr;
    // The last field: 550 + 8 gives the block length of 558.
    memcpy(&storage, bytes + 550, 8);
    EXPECT_EQ(storage, &block);
}

}  // namespace
