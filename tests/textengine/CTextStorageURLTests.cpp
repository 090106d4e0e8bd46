/*
 * Checks FindURLAt, which looks for the URL around an offset and names the scheme to put before it
 * when the text has none. Ask turns each answer into a comparable value, and the tests hold these
 * against expected ranges. They also pin down where the scan begins (the offset's line, or the
 * first offset shown in a pane) and how far it reaches.
 */
#include "PaneTestSupport.h"
#include "TextStorageTestSupport.h"

#include <gtest/gtest.h>

using namespace panetest;

namespace {

SmartPtr<CTextStorage> MakeStorage(const std::u16string& text) {
    SmartPtr<CTextStorage> storage = CTextStorage::Create(nullptr);
    CFStringRef string = MakeString(text);
    EXPECT_EQ(storage->SetText(string), noErr);
    CFRelease(string);
    return storage;
}

struct Answer {
    bool found;
    SInt32 start, end;
    std::u16string scheme;
    bool operator==(const Answer&) const = default;
};

Answer Ask(CTextStorage* storage, SInt32 offset) {
    Answer answer{false, -1, -1, u"<none>"};
    // Starts as a marker text, so a hit that leaves the scheme unset shows up as a wrong answer. A
    // null scheme is turned into an empty string below.
    CFStringRef scheme = CFSTR("untouched");
    answer.found = storage->FindURLAt(offset, &answer.start, &answer.end, &scheme);
    if (answer.found)
        answer.scheme = scheme ? ToU16(scheme) : u"";
    else
        answer = {false, -1, -1, u"<none>"};
    return answer;
}

TEST(CTextStorageURLs, TheURLHoldingTheOffsetWithTheSchemeToAdd) {
    //                                 0         1         2         3         4         5         6         7
    //                                 0123456789012345678901234567890123456789012345678901234567890123456789012345
    SmartPtr<CTextStorage> storage = MakeStorage(u"see http://u@host/a_(b).html, mail bob@example.com or www.example.org.");
    // The comma at 28 and the full stop at 69 are not part of the URLs, while the brackets inside
    // the first one are. An offset equal to the end still counts, one further does not.
    struct Row {
        SInt32 offset;
        Answer expected;
    } rows[] = {
        {4, {true, 4, 28, u""}},            // the URL's first character
        {12, {true, 4, 28, u""}},           // the address inside the URL is not the answer
        {28, {true, 4, 28, u""}},           // its end still holds
        {29, {false, -1, -1, u"<none>"}},
        {40, {true, 35, 50, u"mailto"}},
        {60, {true, 54, 69, u"http"}},
        {69, {true, 54, 69, u"http"}},
        {70, {false, -1, -1, u"<none>"}},
        {0, {false, -1, -1, u"<none>"}},
        {-1, {false, -1, -1, u"<none>"}},
        {500, {false, -1, -1, u"<none>"}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Ask(storage.Get(), row.offset), row.expected) << row.offset;
}

TEST(CTextStorageURLs, TheScanStartsAtTheFirstOffsetShownInThePane) {
    // A quoted URL that goes on on the next line.
    SmartPtr<CTextStorage> storage = MakeStorage(u"open \"http://host/a\n   b/c\" now");
    // Without panes the scan starts at the offset's line: the URL's start is not seen.
    EXPECT_FALSE(Ask(storage.Get(), 24).found);
    RecordingDelegate delegate(Rect(0, 0, 400, 600));
    PEView* pane = PENewView(&delegate, nullptr, storage->GetRecord(), nullptr);
    ASSERT_EQ(pane->firstVisibleOffset, 0);
    // The range takes in the line break and the spaces, and ends before the closing quote at 26.
    EXPECT_EQ(Ask(storage.Get(), 24), (Answer{true, 6, 26, u""}));
    PEDisposeView(pane, storage->GetRecord());
}

TEST(CTextStorageURLs, AtMost0x40000UnitsAreScanned) {
    // The URL starts three units before the limit. There are no line breaks, so the offset's line
    // starts at 0.
    std::u16string text(0x40000 - 3, u' ');
    text += u"http://host/x";
    SmartPtr<CTextStorage> storage = MakeStorage(text);
    // The scan from 0 sees "htt" only.
    EXPECT_FALSE(Ask(storage.Get(), 0x40000 + 2).found);
    // Ten units replace ten, so the text stays longer than the limit; a URL near its start is
    // still found.
    text.replace(0, 10, u"http://a/ ");
    storage = MakeStorage(text);
    EXPECT_EQ(Ask(storage.Get(), 3), (Answer{true, 0, 9, u""}));
}

}  // namespace
