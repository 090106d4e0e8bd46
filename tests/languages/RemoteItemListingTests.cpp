// The name, kind and icon columns of remote folder listings.

#include "TestBitmap.h"
#include "languages/RemoteItemListing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

NSString* S(const char* text) { return NSString::stringWithUTF8String(text); }

// A null name is passed on as a null string, which lets a case build an entry without one. The
// adopted temporary lives until the end of the full expression, so the raw pointer that Get()
// hands to a call stays valid for that call.
ObjectRef<FTPItemRecord*> Item(const char* name, int kind) { return Adopt(new FTPItemRecord(name ? S(name) : nullptr, kind)); }

std::string KindText(const char* name, int kind) {
    ObjectRef<NSString*> text = Adopt(CopyRemoteItemKindText(Item(name, kind).Get()));
    return text->UTF8String();
}

// The icon drawn into a small bitmap, as bytes.
std::vector<UInt8> Drawn(IconRef icon) {
    testsupport::Bitmap bitmap(32, 32);
    const CGRect rect = CGRectMake(0, 0, 32, 32);
    EXPECT_EQ(PlotIconRefInContext(bitmap.context(), &rect, kAlignNone, kTransformNone, nullptr,
                                   kPlotIconRefNormalFlags, icon),
              noErr);
    const UInt8* first = bitmap.Pixel(0, 0);
    // Copies 32 whole rows by the context's stride, so any padding at the row ends is compared
    // too. The bytes have to be copied because the bitmap goes away on return.
    return std::vector<UInt8>(first, first + 32 * CGBitmapContextGetBytesPerRow(bitmap.context()));
}

std::vector<UInt8> SystemIconDrawn(OSType type) {
    IconRef icon = nullptr;
    // The reference obtained here is released after drawing; the returned bytes no longer depend
    // on the icon.
    EXPECT_EQ(GetIconRef(kOnSystemDisk, kSystemIconsCreator, type, &icon), noErr);
    std::vector<UInt8> bytes = Drawn(icon);
    ReleaseIconRef(icon);
    return bytes;
}

TEST(RemoteItemListing, NamesSortHiddenFirstThenInFinderOrder) {
    struct Case {
        const char *a, *b;
        NSComparisonResult expected;
    };
    const Case cases[] = {
        {".profile", "README", NSOrderedAscending},
        {"README", ".profile", NSOrderedDescending},
        {".a", ".b", NSOrderedAscending},
        {"b", "a", NSOrderedDescending},
        {"same", "same", NSOrderedSame},
    };
    // Both entries get kind 3, so only the names can decide the order.
    for (const Case& c : cases)
        EXPECT_EQ(CompareRemoteItemNames(Item(c.a, 3).Get(), Item(c.b, 3).Get()), c.expected) << c.a << " " << c.b;
}

TEST(RemoteItemListing, KindTextsDescribeTheTypeOrTheKind) {
    struct Case {
        const char* name;
        int kind;
        const char* expected;  // null: the desktop's description of the type
    };
    const Case cases[] = {
        {"src", 1, "Folder"},
        {"link", 4, "Alias"},
        {"Makefile", 3, "Document"},
        {"odd", 7, ""},
        {"notes.txt", 3, nullptr},
    };
    for (const Case& c : cases) {
        const std::string text = KindText(c.name, c.kind);
        if (c.expected) {
            EXPECT_EQ(text, c.expected) << c.name;
        } else {
            // The description comes from the desktop and may differ between systems, so the test
            // only requires that there is one and that it is not the fallback used for Makefile.
            EXPECT_FALSE(text.empty()) << c.name;
            EXPECT_NE(text, "Document") << c.name;
        }
    }
    // An entry with a kind text comes before one without; two without are equal.
    EXPECT_EQ(CompareRemoteItemKinds(Item("src", 1).Get(), Item("odd", 7).Get()), NSOrderedAscending);
    EXPECT_EQ(CompareRemoteItemKinds(Item("odd", 7).Get(), Item("src", 1).Get()), NSOrderedDescending);
    EXPECT_EQ(CompareRemoteItemKinds(Item("odd", 7).Get(), Item("odder", 8).Get()), NSOrderedSame);
    // By number, 4 would come after 1. The expected order follows the texts instead: "Alias"
    // before "Folder".
    EXPECT_EQ(CompareRemoteItemKinds(Item("link", 4).Get(), Item("src", 1).Get()), NSOrderedAscending);
}

TEST(RemoteItemListing, IconsShowFoldersDocumentsAndAliases) {
    // Starts from a non-null dummy, so the null check below proves that a failed call clears the
    // output rather than leaving it alone.
    IconRef icon = reinterpret_cast<IconRef>(1);
    EXPECT_EQ(GetRemoteItemIcon(Item(nullptr, 3).Get(), &icon), kRemoteItemWithoutNameErr);
    EXPECT_EQ(icon, nullptr);

    const std::vector<UInt8> folder = SystemIconDrawn(kGenericFolderIcon);
    const std::vector<UInt8> document = SystemIconDrawn(kGenericDocumentIcon);
    // If the two system icons drew alike, the comparisons below could not tell a folder from a
    // document.
    EXPECT_NE(folder, document);
    struct Case {
        const char* name;
        int kind;
        const std::vector<UInt8>* same;  // null: neither the folder nor the plain document
    };
    const Case cases[] = {
        {"src", 1, &folder},
        {"other", 9, &document},
        {"Makefile", 3, &document},
        {"link", 4, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These two checks are assertions because the lines after them draw and release the icon,
        // which needs a valid reference.
        ASSERT_EQ(GetRemoteItemIcon(Item(c.name, c.kind).Get(), &icon), noErr);
        ASSERT_NE(icon, nullptr);
        const std::vector<UInt8> drawn = Drawn(icon);
        // The variable is reused by the next case, so this case's reference is given up once its
        // pixels have been copied.
        ReleaseIconRef(icon);
        if (c.same) {
            EXPECT_EQ(drawn, *c.same);
        } else {
            EXPECT_NE(drawn, folder);
            EXPECT_NE(drawn, document);
        }
    }
}

}  // namespace
