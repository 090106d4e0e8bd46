// The shared steps of the text commands: lines of a text, the reply a sender
// wants, a missing text, and a target that may not be changed.

#include "TextCommandTestSupport.h"
#include "documents/DocumentTextView.h"
#include "transforms/TabConversion.h"

#include <gtest/gtest.h>

using transformtest::Document;
using transformtest::Outcome;
using transformtest::Units;

namespace {

// The length leaves out the line feed, which is reported by its own flag. In "a\n\nbc" the empty
// line starts at 2 with length 0, and the last line starts at 3 with length 2 and no line feed.
TEST(TextLines, AFinalLineFeedStartsNoFurtherLine) {
    struct Case {
        const char* text;
        std::vector<std::vector<size_t>> lines;  // start, length, line feed
    } cases[] = {
        {"", {}},
        {"a", {{0, 1, 0}}},
        {"a\n", {{0, 1, 1}}},
        {"a\n\nbc", {{0, 1, 1}, {2, 0, 1}, {3, 2, 0}}},
        {"\n", {{0, 0, 1}}},
    };
    for (const Case& c : cases) {
        std::vector<std::vector<size_t>> got;
        for (const TextLine& line : SplitTextLines(Units(c.text)))
            got.push_back({line.start, line.length, size_t(line.hasLineFeed)});
        EXPECT_EQ(got, c.lines) << c.text;
    }
}

// The line feed is at 2, so the second line starts at 3. The end of a line is the index of its
// line feed, not the place after it. Offsets outside the text are moved to its nearest end first:
// 99 becomes 5, which lies on the second line, so its start is 3.
TEST(TextLines, LineStartAndEndClampTheOffset) {
    const std::u16string text = u"ab\ncd";
    const auto* units = reinterpret_cast<const UniChar*>(text.data());
    const long length = long(text.size());
    EXPECT_EQ(FindLineStart(length, units, 4), 3);
    EXPECT_EQ(FindLineEnd(length, units, 1), 2);
    EXPECT_EQ(FindLineStart(length, units, -5), 0);
    EXPECT_EQ(FindLineEnd(length, units, 99), length);
    EXPECT_EQ(FindLineStart(length, units, 99), 3);
}

TEST(TextCommandEvents, ADirectCallWithoutReplyRequestLeavesTheReplyEmpty) {
    // Marks the event as a direct call. The handler then leaves the result out of the reply, as no
    // reply was asked for; the same event without this attribute is answered.
    const auto directCall = [](CAERecord& event) {
        SInt16 source = kAEDirectCall;
        AEPutAttributePtr(event.Ptr(), keyEventSourceAttr, typeSInt16, &source, sizeof source);
    };
    EXPECT_EQ(transformtest::RunOnString(HandleNormalizeLineEndingsEvent, kAENormalizeLineEndings, "a\rb", directCall)
                  .reply,
              "(none)");
    EXPECT_EQ(transformtest::RunOnString(HandleNormalizeLineEndingsEvent, kAENormalizeLineEndings, "a\rb").reply,
              "a\nb");
}

// With neither a target nor a direct object, the error from reading the missing parameter is
// passed on as it is.
TEST(TextCommandEvents, WithoutATextTheEventFailsWithTheReadsError) {
    EXPECT_EQ(transformtest::RunWithoutText(HandleNormalizeLineEndingsEvent, kAENormalizeLineEndings).status,
              errAEDescNotFound);
}

// A view that shows the text and refuses every change.
class ReadOnlyView : public DocumentTextView {
public:
    // Keeps a plain pointer to the storage, so the document has to outlive the view. In the test
    // below it is declared first and therefore destroyed last.
    explicit ReadOnlyView(CTextStorage* storage) : fStorage(storage) {}
    // This answer is what the test is about; the remaining overrides do the least the base class
    // accepts.
    bool CanModifyText() override { return false; }
    CTextStorage* GetTextStorage() override { return fStorage; }
    OSErr CopySelectionRanges(CRangeList&) override { return noErr; }
    void ApplyDocumentState(CFDictionaryRef, const AERecord*, CFArrayRef, CFArrayRef) override {}
    CFDictionaryRef CopyDocumentState() override { return nullptr; }

private:
    CTextStorage* fStorage;
};

// The text contains a pair that normalizing would replace, so an unchanged text shows a refusal
// and not a lack of work. The handler is called directly with a text object made here, because the
// one inside Document is created without a view and so has nothing to refuse the change.
TEST(TextCommandEvents, ATextThatMayNotChangeRefusesAndStaysAsItWas) {
    Document document("a\r\nb");
    ReadOnlyView view(document.Storage());
    SmartPtr<CAEText> shown = CAEText::Create(document.Storage(), &view, kAETextClassText, 1);
    OSErr made = noErr;
    CTempAppleEvent event(kTextCommandEventClass, kAENormalizeLineEndings, &made);
    ASSERT_EQ(made, noErr);
    CAETempRecord reply;
    EXPECT_EQ(HandleNormalizeLineEndingsEvent(*event.Ptr(), *reply.Ptr(), shown.Get()), errAENotModifiable);
    EXPECT_EQ(document.Text(), "a\r\nb");
    EXPECT_EQ(document.Storage()->CountUndoSteps(), 0);
}

}  // namespace
