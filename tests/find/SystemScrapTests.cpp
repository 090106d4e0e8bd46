// The scrap helpers over the real clipboard of the platform (another
// pasteboard reference stands for another program), and the bevelled box
// drawn into a real bitmap.
#include "HIToolbox/Pasteboard.h"
#include "find/BevelledBox.h"
#include "find/SystemScrap.h"
#include "foundation/ObjectRef.h"

#include <TestBitmap.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {

// Another program replacing the clipboard with a text flavour.
void ReplaceClipboardElsewhere(const char* text) {
    PasteboardRef other = nullptr;
    ASSERT_EQ(PasteboardCreate(kPasteboardClipboard, &other), noErr);
    PasteboardSynchronize(other);
    // Clearing takes ownership for this reference, which putting a flavour requires. It also drops
    // the flavours of the earlier claim, its mark included.
    ASSERT_EQ(PasteboardClear(other), noErr);
    auto data = Adopt(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(text), CFIndex(std::strlen(text))));
    PasteboardPutItemFlavor(other, reinterpret_cast<PasteboardItemID>(7), CFSTR("public.utf8-plain-text"), data, 0);
    CFRelease(other);
}

TEST(SystemScrap, AClaimedScrapCarriesTheOwnMarkUntilAnotherProgramReplacesIt) {
    ASSERT_EQ(ClaimScrap(), noErr);
    ScrapFlavorFlags flags = 0;
    EXPECT_TRUE(ScrapHasFlavor(kOwnScrapMarkFlavor, &flags));
    EXPECT_EQ(flags & kPasteboardFlavorSenderOnly, kPasteboardFlavorSenderOnly);
    ASSERT_EQ(PutScrapFlavorData('TEXT', 5, "hello"), noErr);
    Size size = 0;
    EXPECT_EQ(GetScrapFlavorSizeFromCurrentScrap('TEXT', &size), noErr);
    EXPECT_EQ(size, 5);
    ScrapRef seen = 0;
    // The record starts at 0, so the first call reports a change and stores the current scrap; the
    // next two calls then find nothing new. Passing true also asks whether the scrap still carries
    // the own mark.
    EXPECT_TRUE(ScrapChangedSince(&seen, false));  // records the claimed scrap
    EXPECT_FALSE(ScrapChangedSince(&seen, false));
    EXPECT_FALSE(ScrapChangedSince(&seen, true));

    ReplaceClipboardElsewhere("elsewhere");
    EXPECT_TRUE(ScrapChangedSince(&seen, false)) << "changed once";
    EXPECT_FALSE(ScrapChangedSince(&seen, false));
    // The previous call has already recorded this scrap, so the answer here comes from the missing
    // mark and not from a change.
    EXPECT_TRUE(ScrapChangedSince(&seen, true)) << "not ours: the mark is missing";
    EXPECT_FALSE(ScrapHasFlavor(kOwnScrapMarkFlavor, nullptr));
    OSStatus err = noErr;
    // The other program wrote UTF-8 text alone, and it is not offered as 'TEXT'.
    EXPECT_EQ(CopyScrapFlavorData('TEXT', &err), nullptr);
    EXPECT_EQ(err, noTypeErr);
    EXPECT_EQ(PutScrapFlavorData('TEXT', 1, "x"), notPasteboardOwnerErr) << "not claimed: nothing is written";
}

TEST(BevelledBox, TwoGreyHalvesInAFrameByStyle) {
    // Grey levels expected for the frame and the two halves. Style 7 is drawn with the same greys
    // as style 1.
    struct Row {
        int style;
        int frame, first, second;
    } rows[] = {{0, 181, 249, 242}, {2, 127, 175, 168}, {1, 179, 250, 239}, {7, 179, 250, 239}};
    for (const Row& row : rows) {
        // A fresh bitmap for each row keeps the previous style from showing through.
        testsupport::Bitmap bitmap(20, 20);
        DrawBevelledBox(bitmap, 0, 0, 20, 20, row.style);
        // In a box 20 pixels high, 5 and 15 are the middles of the two halves, and 0 lies on the
        // frame. A tolerance of 1 allows for rounding in the drawing.
        EXPECT_NEAR(bitmap.at(10, 5)[0], row.first, 1) << row.style;
        EXPECT_NEAR(bitmap.at(10, 15)[0], row.second, 1) << row.style;
        EXPECT_NEAR(bitmap.at(0, 10)[0], row.frame, 1) << row.style;
        EXPECT_EQ(bitmap.at(10, 5)[3], 255);
    }
}

}  // namespace
