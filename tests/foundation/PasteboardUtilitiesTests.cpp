#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFPropertyList.h"
#include "foundation/PasteboardUtilities.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A private pasteboard of the test, cleared and owned by this reference.
class PasteboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(PasteboardCreate(kPasteboardUniqueName, &fPasteboard), noErr);
        ASSERT_EQ(PasteboardClear(fPasteboard), noErr);
    }
    void TearDown() override { CFRelease(fPasteboard); }

    static PasteboardItemID Item(uintptr_t n) { return reinterpret_cast<PasteboardItemID>(n); }

    void Put(uintptr_t item, CFStringRef flavor, const std::string& bytes) {
        CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()),
                                      static_cast<CFIndex>(bytes.size()));
        ASSERT_EQ(PasteboardPutItemFlavor(fPasteboard, Item(item), flavor, data, 0), noErr);
        CFRelease(data);
    }
    void PutText(uintptr_t item, const std::string& utf8) { Put(item, CFSTR("public.utf8-plain-text"), utf8); }

    // The URLs with titles as (url, name) pairs; the status in *err.
    std::vector<std::pair<std::string, std::string>> URLsWithTitles(OSStatus* err) {
        CFMutableArrayRef list = nullptr;
        *err = PasteboardCopyURLsWithTitles(fPasteboard, &list);
        std::vector<std::pair<std::string, std::string>> out;
        if (!list)
            return out;
        for (CFIndex i = 0; i < CFArrayGetCount(list); ++i) {
            auto entry = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(list, i));
            out.emplace_back(CFStringGetUTF8(static_cast<CFStringRef>(CFDictionaryGetValue(entry, kPasteboardURLKey))),
                             CFStringGetUTF8(static_cast<CFStringRef>(CFDictionaryGetValue(entry, kPasteboardNameKey))));
        }
        CFRelease(list);
        return out;
    }

    std::string ReadText(uintptr_t item, UInt32 options, OSStatus* err) {
        CFStringRef text = PasteboardCopyItemText(fPasteboard, Item(item), options, err);
        if (!text)
            return "<null>";
        std::string out = CFStringGetUTF8(text);
        CFRelease(text);
        return out;
    }

    PasteboardRef fPasteboard = nullptr;
};

TEST_F(PasteboardTest, PutTextReadsBackIdentically) {
    const std::string text = "line one\r\nline two \xE2\x80\x94 caf\xC3\xA9";
    CFStringRef string = CFStringCreateWithUTF8(text);
    ASSERT_EQ(PasteboardPutItemText(fPasteboard, Item(1), string, 0), noErr);
    CFRelease(string);
    OSStatus err = -1;
    EXPECT_EQ(ReadText(1, 0, &err), text);
    EXPECT_EQ(err, noErr);
    // Stored as UTF-8 without a byte-order mark.
    CFDataRef data = nullptr;
    ASSERT_EQ(PasteboardCopyItemFlavorData(fPasteboard, Item(1), CFSTR("public.utf8-plain-text"), &data), noErr);
    EXPECT_EQ(static_cast<size_t>(CFDataGetLength(data)), text.size());
    CFRelease(data);
    EXPECT_EQ(PasteboardPutItemText(nullptr, Item(1), CFSTR("x"), 0), paramErr);
    EXPECT_EQ(PasteboardPutItemText(fPasteboard, Item(1), nullptr, 0), paramErr);
}

TEST_F(PasteboardTest, ReadingTextConvertsLineBreaksAndComposes) {
    struct Case {
        std::string bytes;
        UInt32 options;
        std::string expected;
    };
    const Case cases[] = {
        {"a\r\nb\r\nc", 0, "a\r\nb\r\nc"},
        {"a\r\nb\r\nc", kPasteboardTextConvertLineBreaks, "a\nb\nc"},
        {"a\rb\rc", kPasteboardTextConvertLineBreaks, "a\nb\nc"},
        // Only breaks of the first break's kind are converted.
        {"a\rb\r\nc", kPasteboardTextConvertLineBreaks, "a\nb\r\nc"},
        {"e\xCC\x81", 0, "e\xCC\x81"},
        {"e\xCC\x81", kPasteboardTextPrecompose, "\xC3\xA9"},
        {"e\xCC\x81\r\n", kPasteboardTextPrecompose | kPasteboardTextConvertLineBreaks, "\xC3\xA9\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        ASSERT_EQ(PasteboardClear(fPasteboard), noErr);
        PutText(1, c.bytes);
        OSStatus err = -1;
        EXPECT_EQ(ReadText(1, c.options, &err), c.expected);
        EXPECT_EQ(err, noErr);
    }
}

TEST_F(PasteboardTest, TextFlavourIsChosenOnTheFirstItem) {
    // UTF-16 with a byte-order mark ("hi" big-endian), Mac OS Roman 0x8E ("é").
    Put(1, CFSTR("public.utf16-external-plain-text"), std::string("\xFE\xFF\x00h\x00i", 6));
    Put(2, CFSTR("com.apple.traditional-mac-plain-text"), "\x8E");
    Put(2, CFSTR("public.utf16-external-plain-text"), std::string("\xFF\xFEo\x00k\x00", 6));
    OSStatus err = -1;
    EXPECT_EQ(ReadText(1, 0, &err), "hi");
    EXPECT_EQ(ReadText(2, 0, &err), "ok");  // the first item decides: UTF-16 external

    ASSERT_EQ(PasteboardClear(fPasteboard), noErr);
    Put(1, CFSTR("com.apple.traditional-mac-plain-text"), "caf\x8E");
    EXPECT_EQ(ReadText(1, 0, &err), "caf\xC3\xA9");
    Put(2, CFSTR("public.utf8-plain-text"), "other");
    EXPECT_EQ(ReadText(2, 0, &err), "<null>");  // item 2 lacks the chosen flavour
    EXPECT_EQ(err, badPasteboardFlavorErr);

    ASSERT_EQ(PasteboardClear(fPasteboard), noErr);
    Put(1, CFSTR("public.utf16-plain-text"), std::string("h\0i\0", 4));
    EXPECT_EQ(ReadText(1, 0, &err), "<null>");
    EXPECT_EQ(err, -102);
    // Any text flavour serves PasteboardItemCopyText, in the table's order.
    CFStringRef text = PasteboardItemCopyText(fPasteboard, Item(1));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(CFEqual(text, CFSTR("hi")));
    CFRelease(text);
    EXPECT_TRUE(PasteboardItemHasTextFlavor(fPasteboard, Item(1)));

    ASSERT_EQ(PasteboardClear(fPasteboard), noErr);
    PutText(1, "\xFF\xFE bad");
    EXPECT_EQ(ReadText(1, 0, &err), "<null>");
    EXPECT_EQ(err, -4960);
}

TEST_F(PasteboardTest, FlavourModesAndFirstFlavour) {
    EXPECT_FALSE(PasteboardHasFlavor(fPasteboard, CFSTR("public.url"), 1));  // empty
    Put(1, CFSTR("public.url"), "https://a.example/");
    PutText(1, "a");
    PutText(2, "b");
    struct Case {
        CFStringRef flavor;
        int mode;
        bool expected;
    };
    const Case cases[] = {
        {CFSTR("public.url"), 0, true},  {CFSTR("public.url"), 1, true},
        {CFSTR("public.url"), 2, false},  // one item lacks it
        {CFSTR("public.utf8-plain-text"), 2, true}, {CFSTR("public.file-url"), 1, false},
        {CFSTR("public.url"), 3, false},  {CFSTR("public.url"), -1, false},
        {nullptr, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PasteboardHasFlavor(fPasteboard, c.flavor, c.mode), c.expected)
            << (c.flavor ? CFStringGetUTF8(c.flavor) : "null") << " mode " << c.mode;
    EXPECT_FALSE(PasteboardHasFlavor(nullptr, CFSTR("public.url"), 0));
    EXPECT_TRUE(PasteboardItemHasFlavor(fPasteboard, Item(2), CFSTR("public.utf8-plain-text")));
    EXPECT_FALSE(PasteboardItemHasFlavor(fPasteboard, Item(9), CFSTR("public.utf8-plain-text")));

    CFArrayRef wanted = NSArray::arrayWithObjects(NSSTR("public.file-url"), NSSTR("public.utf8-plain-text"),
                                                  NSSTR("public.url"));
    CFStringRef first = PasteboardItemCopyFirstFlavorOf(fPasteboard, Item(1), wanted);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(CFEqual(first, CFSTR("public.utf8-plain-text")));
    CFRelease(first);
    EXPECT_EQ(PasteboardItemCopyFirstFlavorOf(fPasteboard, Item(2), NSArray::arrayWithObject(NSSTR("public.url"))),
              nullptr);
}

TEST_F(PasteboardTest, ItemURLs) {
    OSStatus err = -1;
    EXPECT_EQ(PasteboardCopyItemURL(fPasteboard, Item(1), &err), nullptr);
    EXPECT_EQ(err, -102);
    Put(1, CFSTR("public.file-url"), "file:///tmp/a%20b");
    CFURLRef url = PasteboardCopyItemURL(fPasteboard, Item(1), &err);
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(err, noErr);
    EXPECT_TRUE(CFEqual(CFURLGetString(url), CFSTR("file:///tmp/a%20b")));
    CFRelease(url);
    // The flavour is chosen on the first item; another item must have it too.
    Put(2, CFSTR("public.url"), "https://example.org/");
    EXPECT_EQ(PasteboardCopyItemURL(fPasteboard, Item(2), &err), nullptr);
    EXPECT_EQ(err, badPasteboardFlavorErr);
}

TEST_F(PasteboardTest, URLsWithTitlesFromItems) {
    struct Case {
        std::vector<std::string> texts;  // one UTF-8 text item each
        bool hasURL;
        OSStatus status;
        std::vector<std::pair<std::string, std::string>> entries;
    };
    const Case cases[] = {
        {{"https://example.org/page"}, true, noErr, {{"https://example.org/page", "https://example.org/page"}}},
        {{"hello world"}, false, -102, {}},
        {{"example.org"}, false, -102, {}},  // no scheme
        {{"hello world", "ftp://files.example/x"}, false, noErr, {{"ftp://files.example/x", "ftp://files.example/x"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texts.front());
        ASSERT_EQ(PasteboardClear(fPasteboard), noErr);
        uintptr_t item = 1;
        for (const std::string& text : c.texts)
            PutText(item++, text);
        EXPECT_EQ(PasteboardHasURL(fPasteboard), c.hasURL);
        OSStatus err = -1;
        EXPECT_EQ(URLsWithTitles(&err), c.entries);
        EXPECT_EQ(err, c.status);
    }
    // URL items with and without names; an item without a URL is skipped.
    ASSERT_EQ(PasteboardClear(fPasteboard), noErr);
    Put(1, CFSTR("public.url"), "https://a.example/");
    Put(1, CFSTR("public.url-name"), "Page \xC3\xA0");
    PutText(2, "plain words");
    Put(3, CFSTR("public.url"), "https://b.example/");
    EXPECT_TRUE(PasteboardHasURL(fPasteboard));
    OSStatus err = -1;
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"https://a.example/", "Page \xC3\xA0"}, {"https://b.example/", "https://b.example/"}};
    EXPECT_EQ(URLsWithTitles(&err), expected);
    EXPECT_EQ(err, noErr);

    ASSERT_EQ(PasteboardClear(fPasteboard), noErr);
    EXPECT_EQ(URLsWithTitles(&err).size(), 0u);
    EXPECT_EQ(err, -102);
    CFMutableArrayRef out = nullptr;
    EXPECT_EQ(PasteboardCopyURLsWithTitles(nullptr, &out), paramErr);
}

TEST_F(PasteboardTest, URLsWithTitlesFromTheWebList) {
    auto putList = [&](CFTypeRef plist) {
        ASSERT_EQ(PasteboardClear(fPasteboard), noErr);
        CFDataRef data = CFPropertyListCreateData(nullptr, plist, kCFPropertyListXMLFormat_v1_0, 0, nullptr);
        ASSERT_NE(data, nullptr);
        ASSERT_EQ(PasteboardPutItemFlavor(fPasteboard, Item(1), CFSTR("WebURLsWithTitlesPboardType"), data, 0), noErr);
        CFRelease(data);
    };
    putList(NSArray::arrayWithObjects(NSArray::arrayWithObjects(NSSTR("https://a.example/"), NSSTR("https://b.example/")),
                                      NSArray::arrayWithObjects(NSSTR("A"), NSSTR("B"))));
    EXPECT_TRUE(PasteboardHasURL(fPasteboard));
    OSStatus err = -1;
    const std::vector<std::pair<std::string, std::string>> expected = {{"https://a.example/", "A"},
                                                                       {"https://b.example/", "B"}};
    EXPECT_EQ(URLsWithTitles(&err), expected);
    EXPECT_EQ(err, noErr);

    // Malformed lists: unequal lengths, not two arrays.
    putList(NSArray::arrayWithObjects(NSArray::arrayWithObjects(NSSTR("https://a.example/")), NSArray::array()));
    EXPECT_TRUE(URLsWithTitles(&err).empty());
    EXPECT_EQ(err, paramErr);
    putList(NSArray::arrayWithObjects(NSArray::array()));
    URLsWithTitles(&err);
    EXPECT_EQ(err, paramErr);

    ASSERT_EQ(PasteboardClear(fPasteboard), noErr);
    Put(1, CFSTR("WebURLsWithTitlesPboardType"), "garbage");
    URLsWithTitles(&err);
    EXPECT_EQ(err, -102);
}

}  // namespace
