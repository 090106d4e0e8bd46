// A folder's listing as text over a real folder: indented or flat, hidden
// items only when asked, names in the Finder's order, and the statuses of a
// folder that is not there or is a file.

#include "foundation/FolderListing.h"

#include "CoreServices/Files.h"
#include "foundation/ObjectRef.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

TEST(FolderListing, TheStylesAndHiddenItems) {
    const fs::path folder = testsupport::MakeTemporaryFolder("listing") / "top";
    fs::create_directories(folder / "sub");
    testsupport::WriteFile(folder / "item10", "");
    testsupport::WriteFile(folder / "item9", "");
    testsupport::WriteFile(folder / ".hidden", "");
    testsupport::WriteFile(folder / "sub" / "inner", "");
    struct Case {
        UInt32 flags;
        const char* listing;
    } cases[] = {
        {kFolderListingSubfolders, "top/\n\titem9\n\titem10\n\tsub/\n\t\tinner\n"},
        {0, "top/\n\titem9\n\titem10\n\tsub/\n"},
        {kFolderListingSubfolders | kFolderListingFlat, "top/\ntop/item9\ntop/item10\ntop/sub/\ntop/sub/inner\n"},
        {kFolderListingInvisibles, "top/\n\t.hidden\n\titem9\n\titem10\n\tsub/\n"},
    };
    for (const Case& c : cases) {
        OSStatus err = -1;
        auto listing = Adopt(CopyFolderListing(folder.string(), c.flags, &err));
        EXPECT_EQ(err, noErr) << c.flags;
        EXPECT_EQ(listing ? CFStringGetUTF8(listing.Get()) : "(null)", c.listing) << c.flags;
    }
}

TEST(FolderListing, AMissingFolderOrAFileGivesItsStatus) {
    const fs::path folder = testsupport::MakeTemporaryFolder("listing");
    testsupport::WriteFile(folder / "file", "x");
    const std::pair<fs::path, OSStatus> cases[] = {{folder / "missing", fnfErr}, {folder / "file", dirNFErr}};
    for (const auto& [path, status] : cases) {
        OSStatus err = noErr;
        EXPECT_EQ(CopyFolderListing(path.string(), kFolderListingSubfolders, &err), nullptr) << path;
        EXPECT_EQ(err, status) << path;
    }
}
