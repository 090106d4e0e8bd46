// Find & Mark over a real text storage, through the storage's own entry point
// with the search installed as the application installs it.
#include "find/FindAndMark.h"
#include "find/GrepPattern.h"
#include "foundation/ObjectRef.h"
#include "textengine/CTextStorage.h"
#include "textengine/TextStorageFindAndMark.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs marker searches on text storages through the storage's FindAndMark and compares the
// resulting markers, written as one string. The fixture installs the search function before each
// test, because the storage reaches it only through that installed function. Tests build a storage
// from UTF-16 text, run a pattern with a name template, then read back the markers, the result and
// the error. Strings made here are owned by the caller, so each is wrapped in Adopt.
CFStringRef String(std::u16string_view text) {
    return CFStringCreateWithCharacters(kCFAllocatorDefault, text.data(), static_cast<CFIndex>(text.size()));
}

// The buffer holds the longest name these tests expect: 256 UTF-16 units take at most 768 bytes in
// UTF-8, plus the terminator.
std::string UTF8(CFStringRef text) {
    char buffer[1024] = {};
    CFStringGetCString(text, buffer, sizeof buffer, kCFStringEncodingUTF8);
    return buffer;
}

// "name@start,end" of every marker, joined by spaces.
std::string Markers(CTextStorage* storage) {
    std::string out;
    for (SInt32 i = 0; i < storage->CountMarkers(); ++i) {
        SInt32 start = 0, end = 0;
        CFStringRef name = nullptr;
        storage->GetMarker(i, &start, &end, &name);
        out += (out.empty() ? "" : " ") + UTF8(name) + "@" + std::to_string(start) + "," + std::to_string(end);
    }
    return out;
}

class FindAndMark : public ::testing::Test {
protected:
    void SetUp() override { SetTextStorageFindAndMark(FindAndMarkInTextStorage); }
    // The installed function is not tied to one storage, so it is taken out again to keep it from
    // reaching later tests.
    void TearDown() override { SetTextStorageFindAndMark(nullptr); }
    SmartPtr<CTextStorage> Storage(std::u16string_view text) {
        SmartPtr<CTextStorage> storage = CTextStorage::Create(nullptr);
        EXPECT_EQ(storage->SetText(Adopt(String(text))), noErr);
        return storage;
    }
};

TEST_F(FindAndMark, MarksEveryNonEmptyMatchNamedByTheTemplate) {
    struct Row {
        std::u16string_view text, pattern, name;
        bool marked;
        std::string markers;
    } rows[] = {
        // Not case-sensitive; named groups and case changes in the name.
        {u"int main\nvoid Run\n", u"^(?P<type>\\w+) (\\w+)$", u"\\U\\2\\E: \\P<type>", true,
         "MAIN: int@0,8 RUN: void@9,17"},
        {u"TODO one\ntodo two", u"todo (\\w+)", u"\\1", true, "one@0,8 two@9,17"},
        // Empty matches make no marker; nothing matched is no error.
        {u"abc", u"x*", u"e", false, ""},
        {u"abc", u"zzz", u"n", false, ""},
        // A match at the very end of the text.
        {u"a;b;", u";$", u"end", true, "end@3,4"},
    };
    for (const Row& row : rows) {
        SmartPtr<CTextStorage> storage = Storage(row.text);
        // Starts as a non-zero value so that the noErr check below proves the call wrote it, even
        // when nothing matched.
        OSErr err = -1;
        EXPECT_EQ(storage->FindAndMark(Adopt(String(row.pattern)), Adopt(String(row.name)), true, &err), row.marked)
            << UTF8(Adopt(String(row.pattern)));
        EXPECT_EQ(err, noErr);
        EXPECT_EQ(Markers(storage.Get()), row.markers);
    }
}

TEST_F(FindAndMark, NamesAreCutAndOldMarkersStayUnlessCleared) {
    // The x run covers 0 to 300 and the space is at 300, so the y is at 301,302.
    SmartPtr<CTextStorage> storage = Storage(std::u16string(300, u'x') + u" y");
    OSErr err = noErr;
    ASSERT_EQ(storage->AddMarker(0, 1, CFSTR("old"), true), noErr);
    // Passing false keeps "old", so the new marker is the second one, at index 1. Its template
    // yields all 300 matched characters, which are cut to 256.
    EXPECT_TRUE(storage->FindAndMark(CFSTR("x+"), CFSTR("&"), false, &err));
    ASSERT_EQ(storage->CountMarkers(), 2);
    SInt32 start = 0, end = 0;
    CFStringRef name = nullptr;
    storage->GetMarker(1, &start, &end, &name);
    EXPECT_EQ(CFStringGetLength(name), 256);
    EXPECT_TRUE(storage->FindAndMark(CFSTR("y"), CFSTR("why"), true, &err));
    EXPECT_EQ(Markers(storage.Get()), "why@301,302");
}

TEST_F(FindAndMark, FailuresLeaveTheMarkersAsTheyWere) {
    // A long run of a's with no b makes the nested repeat in the last row backtrack until a limit
    // stops it.
    SmartPtr<CTextStorage> storage = Storage(std::u16string(20000, u'a'));
    ASSERT_EQ(storage->AddMarker(0, 1, CFSTR("kept"), true), noErr);
    struct Row {
        CFStringRef pattern, name;
        OSErr expected;  // 0: any grep status
    } rows[] = {
        {CFSTR("a(b"), CFSTR("n"), OSErr(kGrepCompileErrBase + 14)},  // missing ")"
        {nullptr, CFSTR("n"), paramErr},
        {CFSTR("a"), nullptr, paramErr},
        {CFSTR("(a*)*b"), CFSTR("n"), 0},  // stopped by PCRE's limit or the time limit
    };
    for (const Row& row : rows) {
        OSErr err = noErr;
        // Clearing is requested, yet "kept" must survive, so old markers may go only once the
        // search has succeeded.
        EXPECT_FALSE(storage->FindAndMark(row.pattern, row.name, true, &err));
        if (row.expected)
            EXPECT_EQ(err, row.expected);
        else
            EXPECT_GE(err, kGrepTimeLimitErr);
        EXPECT_EQ(Markers(storage.Get()), "kept@0,1");
    }
}

}  // namespace
