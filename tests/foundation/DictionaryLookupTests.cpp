// Looking up the selection or the word at the insertion point in the
// dictionary window, over a text view made of a plain string.

#include "HIToolbox/DictionaryWindow.h"
#include "foundation/DictionaryLookup.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What the fake text view holds.
struct FakeView {
    // Offsets into the text count UTF-16 units, and start equal to end means an insertion point.
    std::u16string text;
    SInt32 start = 0, end = 0, rangeCount = 1;
};

// The fake is passed off as a view by its address alone. The services below cast it back before
// use, so any code that touched it as a real CTextView would read wrong memory.
CTextView* AsView(FakeView* view) { return reinterpret_cast<CTextView*>(view); }
FakeView* Fake(CTextView* view) { return reinterpret_cast<FakeView*>(view); }

// Follows the Create rule: the receiver owns the string and has to release it.
CFStringRef CopyRange(const FakeView& view, SInt32 start, SInt32 end) {
    return CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(view.text.data()) + start,
                                        end - start);
}

// Only a space ends a word, so an apostrophe, straight or curly, stays inside it.
bool IsWordUnit(char16_t c) { return c != u' '; }

// Installs the fake services for the length of a scope and puts empty ones back at its end. The
// services are shared by the process, so leaving them in place would let one test change the
// result of another.
struct StServices {
    StServices() {
        DictionaryTextServices services;
        services.getSelection = [](CTextView* v, SInt32* start, SInt32* end, SInt32* count) {
            *start = Fake(v)->start;
            *end = Fake(v)->end;
            *count = Fake(v)->rangeCount;
        };
        services.copyText = [](CTextView* v, SInt32 start, SInt32 end, OSStatus* err) {
            *err = noErr;
            return CopyRange(*Fake(v), start, end);
        };
        services.copyWordText = [](CTextView* v, SInt32 start, SInt32, SInt32* wordStart, SInt32* wordEnd,
                                   OSStatus* err) -> CFStringRef {
            const std::u16string& text = Fake(v)->text;
            // Both ends start at the insertion point and move outwards until a space or the end of
            // the text. In "we don’t stop" at 3, the start stays at 3 because a space precedes it,
            // and the end runs to 8. Between two spaces neither end moves, which is the case with
            // no word.
            SInt32 a = start, b = start;
            while (a > 0 && IsWordUnit(text[size_t(a - 1)]))
                --a;
            while (b < SInt32(text.size()) && IsWordUnit(text[size_t(b)]))
                ++b;
            *wordStart = a;
            *wordEnd = b;
            *err = a == b ? OSStatus(-1728) : noErr;
            return a == b ? nullptr : CopyRange(*Fake(v), a, b);
        };
        services.font = [](CTextView*) -> const NSFont* { return nullptr; };
        // Each unit is taken as 7 wide, so the origin tells which offset the lookup asked for.
        services.textOriginForRange = [](CTextView*, SInt32 start, SInt32) { return CGPoint{CGFloat(start) * 7, 20}; };
        SetDictionaryTextServices(std::move(services));
    }
    ~StServices() { SetDictionaryTextServices({}); }
};

}  // namespace

TEST(DictionaryLookupTest, TheSelectionOrTheWordAtTheInsertionPointIsLookedUp) {
    StServices services;
    FakeView view{u"we don\u2019t stop", 3, 3, 1};  // the insertion point inside "don't"
    // The count covers the whole process, so only its growth is compared.
    const int before = HIDictionaryWindowRequestCount();
    ASSERT_EQ(ShowDictionaryForSelection(AsView(&view)), unimpErr);  // no dictionary panel here
    EXPECT_EQ(HIDictionaryWindowRequestCount(), before + 1);
    const DictionaryWindowRequest& request = HIDictionaryWindowLastRequest();
    // The view holds the curly apostrophe U+2019, but the request carries the straight one: it is
    // replaced before the lookup.
    EXPECT_EQ(request.text, u"don't");
    // The word has 5 units, and 5 / 2 gives 2.
    EXPECT_EQ(request.selectionRange.location, 2);  // the middle, with length 0
    EXPECT_EQ(request.selectionRange.length, 0);
    EXPECT_DOUBLE_EQ(request.textOrigin.x, 21);  // the word's start, 3 x 7
    EXPECT_FALSE(request.verticalText);

    view.start = 8;
    view.end = 13;
    ASSERT_EQ(ShowDictionaryForSelection(AsView(&view)), unimpErr);  // no dictionary panel here
    // A selection is taken as it stands, without being widened or trimmed: 8 to 13 includes the
    // leading space.
    EXPECT_EQ(HIDictionaryWindowLastRequest().text, u" stop");
}

TEST(DictionaryLookupTest, NoViewNoWordOrSeveralRangesAnswerParamErr) {
    EXPECT_EQ(ShowDictionaryForSelection(nullptr), paramErr);
    FakeView view{u"a  b", 2, 2, 1};
    // This call has to come before the guard below installs the services.
    EXPECT_EQ(ShowDictionaryForSelection(AsView(&view)), paramErr);  // no services yet
    StServices services;
    EXPECT_EQ(ShowDictionaryForSelection(AsView(&view)), -1728);     // the word finder's error
    view.rangeCount = 2;
    // At offset 0 the finder would return the word "a", so the refusal can come only from the two
    // ranges.
    view.start = view.end = 0;
    EXPECT_EQ(ShowDictionaryForSelection(AsView(&view)), paramErr);
}
