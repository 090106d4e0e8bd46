/*
 * Runs the drag helpers against drags built in memory and clipping files written to disk. Most
 * tests fill a Drag through Add, call one helper, then compare its status or read the stored
 * flavours back with Read. The foreign-drop test goes further and sends its drag through the
 * driver to a view in a test window. Tables of cases build a fresh drag or file for each row, so
 * no result depends on an earlier row.
 */
#include "controls/DragUtilities.h"

#include "CoreServices/FileErrors.h"
#include "CoreServices/Files.h"
#include "DragTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

using namespace dragtest;

namespace {

// A drag made here, disposed with the fixture.
class Drag {
public:
    Drag() { NewDrag(&fDrag); }
    ~Drag() { DisposeDrag(fDrag); }
    Drag(const Drag&) = delete;
    Drag& operator=(const Drag&) = delete;
    operator DragRef() const { return fDrag; }

    // ASSERT_EQ leaves only this function when it fails: the test is marked as failed, but the
    // caller carries on with its next line.
    void Add(DragItemRef item, FlavorType type, const std::string& bytes, FlavorFlags flags = 0) {
        ASSERT_EQ(AddDragItemFlavor(fDrag, item, type, bytes.data(), Size(bytes.size()), flags), noErr);
    }
    std::string Read(DragItemRef item, FlavorType type) const {
        Size size = 0;
        if (GetFlavorDataSize(fDrag, item, type, &size) != noErr)
            return "<none>";
        std::string bytes(size_t(size), '\0');
        GetFlavorData(fDrag, item, type, bytes.data(), &size, 0);
        return bytes;
    }

private:
    DragRef fDrag = nullptr;
};

std::string PathOf(const FSRef& ref) {
    char path[1024] = {};
    FSRefMakePath(&ref, reinterpret_cast<UInt8*>(path), sizeof path);
    return path;
}

TEST(DragFlavorTests, SenderOnlyFlavorsCountOnlyWhenAskedFor) {
    Drag drag;
    drag.Add(1, 'TEXT', "a");
    drag.Add(2, 'Own!', "x", flavorSenderOnly);
    drag.Add(2, 'furl', "file:///tmp", flavorSenderOnly);
    EXPECT_TRUE(DragHasFlavor(drag, 'TEXT', false));
    EXPECT_FALSE(DragHasFlavor(drag, 'Own!', false));
    EXPECT_TRUE(DragHasFlavor(drag, 'Own!', true));
    EXPECT_TRUE(DragItemHasFlavor(drag, 2, 'Own!', true));
    EXPECT_FALSE(DragItemHasFlavor(drag, 1, 'Own!', true));
    EXPECT_FALSE(DragHasFlavor(drag, 'none', true));
    // A sender-only 'furl' is not a file flavour for receivers in general.
    EXPECT_FALSE(DragHasFileFlavor(drag));
    drag.Add(3, 'hfs ', "");
    EXPECT_TRUE(DragHasFileFlavor(drag));
    EXPECT_FALSE(DragActionIsDelete(drag));
    // Move is set along with delete, so the helper has to test for the delete bit and not for
    // equality.
    SetDragDropAction(drag, kDragActionMove | kDragActionDelete);
    EXPECT_TRUE(DragActionIsDelete(drag));
}

TEST(DragFlavorTests, ForeignDropOfTheOwnFlavorIsNotTrusted) {
    // Another program offers the bytes of a pointer under a list's own flavour.
    void* crafted = reinterpret_cast<void*>(uintptr_t(0x41414141));
    CFDataRef pointer = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(&crafted), sizeof crafted);
    DragRef foreign = nullptr;
    ASSERT_EQ(NewForeignDrag({{{'Own!', pointer}}}, &foreign), noErr);
    CFRelease(pointer);
    FlavorFlags flags = 0;
    ASSERT_EQ(GetFlavorFlags(foreign, 1, 'Own!', &flags), noErr);
    EXPECT_EQ(flags & flavorSenderOnly, 0u);
    // Only a drag of this process carries the flavour as sender-only.
    EXPECT_TRUE(DragHasFlavor(foreign, 'Own!', false));
    // Starts with every bit set, so the check below passes only if the call really writes the
    // attributes.
    DragAttributes attributes = ~0u;
    GetDragAttributes(foreign, &attributes);
    EXPECT_EQ(attributes & kDragInsideSenderApplication, 0u);

    // Dropped on a view: not from the drag source.
    TestDragManager manager;
    TestDragger view(&manager, "view", Rect(0, 0, 300, 400));
    DragTestWindow window(&manager);
    // The point lies inside the view's rectangle, so the view sees the drag enter before the drop;
    // its leave is logged after the drop.
    DragDriverMoveTo(foreign, Global(10, 10), 0);
    EXPECT_EQ(DragDriverDrop(foreign, 0), noErr);
    EXPECT_EQ(view.Log(), "enter, drop, leave");
    DisposeDrag(foreign);
}

TEST(DragFlavorTests, PasteboardItemsWalkInEitherOrderAndStop) {
    Drag drag;
    drag.Add(10, 'TEXT', "one");
    drag.Add(20, 'TEXT', "two");
    drag.Add(20, 'utf8', "two");
    drag.Add(30, 'TEXT', "three");
    // Packs the walk's status and each visited item, as index:item/flavour count, into one string,
    // so a single comparison covers order, extent and result. Indexes start at 1, so a stopAt of
    // -1 matches no item and the walk runs to the end.
    auto walk = [&](OptionBits options, CFIndex stopAt, OSStatus answer) {
        std::string seen;
        const OSStatus status = ForEachDragPasteboardItem(
            drag, options, [&](CFIndex index, PasteboardRef, PasteboardItemID item, CFArrayRef flavors, bool* stop) {
                seen += std::to_string(index) + ":" + std::to_string(uintptr_t(item)) + "/" +
                        std::to_string(CFArrayGetCount(flavors)) + " ";
                *stop = index == stopAt;
                return index == stopAt ? answer : OSStatus(noErr);
            });
        return std::to_string(status) + " " + seen;
    };
    EXPECT_EQ(walk(0, -1, noErr), "0 1:10/1 2:20/2 3:30/1 ");
    // Reversing changes the order of the visits but not the numbering: item 30 keeps index 3 and
    // comes first.
    EXPECT_EQ(walk(kForEachDragPasteboardItemReverse, -1, noErr), "0 3:30/1 2:20/2 1:10/1 ");
    EXPECT_EQ(walk(0, 2, noErr), "0 1:10/1 2:20/2 ");
    // The status given back with the stop becomes the result of the whole walk.
    EXPECT_EQ(walk(0, 2, -5), "-5 1:10/1 2:20/2 ");
    Drag empty;
    // The callback would answer -1, so noErr shows that it never ran.
    EXPECT_EQ(ForEachDragPasteboardItem(empty, 0, [](CFIndex, PasteboardRef, PasteboardItemID, CFArrayRef, bool*) {
                  return OSStatus(-1);
              }),
              noErr);
}

TEST(DragURLTests, FileURLsGetOnlyFurlOthersGetTheirTextAndName) {
    struct Case {
        const char* url;
        const char* furl;
        const char* urlFlavor;
        const char* urln;
    };
    // The scheme is matched without regard to case, while the URL's text is kept as given: "FILE:"
    // still yields 'furl' alone.
    const Case cases[] = {
        {"file:///tmp/some%20file.txt", "file:///tmp/some%20file.txt", "<none>", "<none>"},
        {"FILE:///tmp/x", "FILE:///tmp/x", "<none>", "<none>"},
        {"https://example.org/docs/read.me", "<none>", "https://example.org/docs/read.me", "read.me"},
    };
    for (const Case& c : cases) {
        Drag drag;
        CFStringRef string = CFStringCreateWithUTF8(c.url);
        EXPECT_EQ(AddURLStringFlavorsToDragItem(drag, 1, string), noErr) << c.url;
        CFRelease(string);
        EXPECT_EQ(drag.Read(1, 'furl'), c.furl);
        EXPECT_EQ(drag.Read(1, 'url '), c.urlFlavor);
        EXPECT_EQ(drag.Read(1, 'urln'), c.urln);
        const std::string utxt = drag.Read(1, 'utxt');
        if (std::string(c.urlFlavor) == "<none>") {
            EXPECT_EQ(utxt, "<none>");
        } else {
            // Asserted first because the cast below needs whole two-byte units. The https URL has
            // 32 characters and so takes 64 bytes, with no byte order mark or terminator.
            ASSERT_EQ(utxt.size(), std::strlen(c.url) * 2);
            const auto* units = reinterpret_cast<const char16_t*>(utxt.data());
            EXPECT_EQ(std::u16string(units, utxt.size() / 2), std::u16string(c.url, c.url + std::strlen(c.url)));
        }
    }
}

TEST(DragURLTests, BadURLsAreRefused) {
    Drag drag;
    EXPECT_EQ(AddURLFlavorsToDragItem(drag, 1, nullptr), paramErr);
    EXPECT_EQ(AddURLStringFlavorsToDragItem(drag, 1, nullptr), -4960);
    EXPECT_EQ(SetURLFlavorData(drag, 1, 'url ', nullptr), paramErr);
    // The URL of a promised flavour, filled in later.
    ASSERT_EQ(AddDragItemFlavor(drag, 2, 'url ', nullptr, 0, 0), noErr);
    NSAutoreleasePool pool;
    NSURL* url = NSURL::URLWithString(const_cast<NSString*>(CFSTR("http://a.b/c")));
    EXPECT_EQ(SetURLFlavorData(drag, 2, 'url ', url), noErr);
    EXPECT_EQ(drag.Read(2, 'url '), "http://a.b/c");
}

TEST(DraggedFileTests, FurlNamesAnExistingFile) {
    const auto folder = testsupport::MakeTemporaryFolder("dragged");
    const auto file = folder / "dropped file.txt";
    std::ofstream(file) << "x";
    // The space is written as %20, so the file is found only if the helper decodes the URL's path.
    const std::string fileURL = "file://" + folder.string() + "/dropped%20file.txt";

    struct Case {
        std::string furl;  // empty: no 'furl' flavour
        bool found;
        OSStatus status;
    };
    // False with noErr means the item carries no 'furl' at all; false with an error means it has
    // one that names no usable file. The last URL is a single character over the length limit and
    // gives paramErr, not fnfErr.
    const Case cases[] = {
        {fileURL, true, noErr},
        {"", false, noErr},
        {"file://" + folder.string() + "/missing.txt", false, fnfErr},
        {"https://example.org/dropped.txt", false, fnfErr},
        {std::string(size_t(kMaxDraggedFileURLLength) + 1, 'a'), false, paramErr},
    };
    for (const Case& c : cases) {
        Drag drag;
        // Makes item 1 exist even without a 'furl'; otherwise that case would meet badDragItemErr,
        // as item 9 does below.
        drag.Add(1, 'TEXT', "t");
        if (!c.furl.empty())
            drag.Add(1, 'furl', c.furl);
        FSRef ref;
        // No case expects 1, so the helper has to set the status even when it returns false.
        OSStatus status = 1;
        NSAutoreleasePool pool;
        EXPECT_EQ(GetDraggedFileRef(drag, 1, &ref, &status), c.found) << c.furl.substr(0, 80);
        EXPECT_EQ(status, c.status) << c.furl.substr(0, 80);
        if (c.found) {
            EXPECT_EQ(PathOf(ref), file.string());
        }
    }
    Drag drag;
    OSStatus status = 1;
    FSRef ref;
    EXPECT_FALSE(GetDraggedFileRef(drag, 9, &ref, &status));
    EXPECT_EQ(status, badDragItemErr);
}

TEST(ClippingTests, TextComesFromTheDragDirectoryInFlavorOrder) {
    const std::string utf16 = [] {
        const std::u16string text = u"wide \u00e9";
        return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    }();
    struct Case {
        const char* name;
        std::vector<ForkResource> resources;
        const char* expected;  // nullptr: nil
    };
    // 'utf8' is preferred to 'TEXT', and so is 'utxt', even though 'TEXT' is listed first; among
    // entries of one type the last wins. The malformed directories come with a good 'TEXT'
    // resource, which must not be used: with one entry present, a count of 2 is already refused.
    const Case cases[] = {
        {"utf8 first",
         {{'drag', 128, ClippingDirectory({{'TEXT', 256}, {'utf8', 256}})},
          {'TEXT', 256, "roman"},
          {'utf8', 256, "eight \xc3\xa9"}},
         "eight \u00e9"},
        {"utxt next",
         {{'drag', 128, ClippingDirectory({{'TEXT', 256}, {'utxt', 256}})},
          {'TEXT', 256, "roman"},
          {'utxt', 256, utf16}},
         "wide \u00e9"},
        {"only TEXT, Mac OS Roman", {{'drag', 128, ClippingDirectory({{'TEXT', 256}})}, {'TEXT', 256, "caf\x8e"}},
         "caf\u00e9"},
        {"a later entry wins",
         {{'drag', 128, ClippingDirectory({{'TEXT', 256}, {'TEXT', 257}})}, {'TEXT', 256, "a"}, {'TEXT', 257, "b"}},
         "b"},
        {"a listed resource that is missing", {{'drag', 128, ClippingDirectory({{'utf8', 300}})}}, nullptr},
        {"version 2", {{'drag', 128, ClippingDirectory({{'TEXT', 256}}, 2)}, {'TEXT', 256, "t"}}, nullptr},
        {"second word set", {{'drag', 128, ClippingDirectory({{'TEXT', 256}}, 1, 5)}, {'TEXT', 256, "t"}}, nullptr},
        {"no entries", {{'drag', 128, ClippingDirectory({})}, {'TEXT', 256, "t"}}, nullptr},
        {"count beyond the directory",
         {{'drag', 128, ClippingDirectory({{'TEXT', 256}}, 1, 0, 40)}, {'TEXT', 256, "t"}},
         nullptr},
        {"count beyond the directory by one entry",
         {{'drag', 128, ClippingDirectory({{'TEXT', 256}}, 1, 0, 2)}, {'TEXT', 256, "t"}},
         nullptr},
        {"truncated header", {{'drag', 128, std::string(10, '\0')}, {'TEXT', 256, "t"}}, nullptr},
        {"no directory", {{'TEXT', 256, "t"}}, nullptr},
    };
    for (const Case& c : cases) {
        NSAutoreleasePool pool;
        const auto file = FileWithResourceFork(c.resources);
        FSRef ref;
        ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(file.c_str()), &ref, nullptr), noErr);
        NSString* text = CopyTextClippingString(&ref);
        if (!c.expected) {
            EXPECT_EQ(text, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(text, nullptr) << c.name;
        EXPECT_STREQ(text->UTF8String(), c.expected) << c.name;
    }
    // A file without a resource fork.
    const auto plain = testsupport::MakeTemporaryFolder("plain") / "plain.txt";
    // The temporary stream closes at the end of this statement, so the file exists by the time a
    // reference to it is made.
    std::ofstream(plain) << "x";
    FSRef ref;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(plain.c_str()), &ref, nullptr), noErr);
    EXPECT_EQ(CopyTextClippingString(&ref), nullptr);
}

}  // namespace
