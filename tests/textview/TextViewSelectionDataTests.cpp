// The selection as data: counts and ranges of single and multiple
// selections, whole lines, the selected characters, hard lines and visual
// columns, on a real window.

#include "TextViewTestSupport.h"

#include "foundation/CRangeList.h"

#include <cstdlib>

using namespace textviewtest;

namespace {

// Checks how a view reports its selection: as ranges, characters, whole lines or a scripting
// object. Tests set it with SetSelection or, for two ranges, with this helper, which makes carets
// when length is 0 and runs of that length otherwise. A failed ASSERT_EQ leaves only the helper,
// so the calling test would go on with its earlier selection. Copied results belong to the caller:
// character buffers go to std::free, strings to Adopt.
void SelectTwoCarets(TextViewWindow& w, SInt32 a, SInt32 b, SInt32 length = 0) {
    CRangeList ranges;
    ranges.AddRange(a, a + length);
    ranges.AddRange(b, b + length);
    ASSERT_EQ(w.view->SetSelectionRanges(&ranges), noErr);
}

TEST(TextViewSelectionData, CountsAndRangesOfSingleAndMultipleSelections) {
    TextViewWindow w("ab[cd]ef");
    EXPECT_EQ(w.view->CountSelectedRanges(), 1);
    SInt32 start = -7, end = -7;
    EXPECT_TRUE(w.view->GetSelectionRangeAt(0, &start, &end));
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 4);
    // -7 can be no offset, so it shows below whether the refused call wrote to its outputs.
    start = end = -7;
    EXPECT_FALSE(w.view->GetSelectionRangeAt(1, &start, &end));
    EXPECT_EQ(start, -7);  // untouched
    EXPECT_TRUE(w.view->GetSelectionRangeAt(0, nullptr, nullptr));

    SelectTwoCarets(w, 1, 5);
    EXPECT_FALSE(w.view->HasNonEmptySelection());
    EXPECT_EQ(w.view->CountSelectedRanges(), 2);
    EXPECT_TRUE(w.view->GetSelectionRangeAt(1, &start, &end));
    EXPECT_EQ(start, 5);
    // Out of range with several ranges, the call returns false but still fills both outputs,
    // unlike the single selection above. Callers must go by the result and not by the values.
    EXPECT_FALSE(w.view->GetSelectionRangeAt(2, &start, &end));
    EXPECT_EQ(start, 1);  // the selection's start and end
    EXPECT_EQ(end, 5);

    w.view->SetSelection(3, 3, -1, false, true);
    // A lone caret counts as no range, although two carets count as two.
    EXPECT_EQ(w.view->CountSelectedRanges(), 0);
}

TEST(TextViewSelectionData, SelectedCharacters) {
    TextViewWindow w("abcdef");
    SelectTwoCarets(w, 0, 3, 2);
    SInt32 length = 0;
    OSErr err = noErr;
    UniChar* joined = w.view->CopySelectedCharacters(true, &length, &err);
    ASSERT_NE(joined, nullptr);
    // The ranges are 0 to 2 and 3 to 5. With true, a line feed follows each of them, the last
    // included.
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(joined), size_t(length)), u"ab\nde\n");
    std::free(joined);
    // With false, the same two ranges yield an empty buffer and not null, so it still has to be
    // freed.
    UniChar* none = w.view->CopySelectedCharacters(false, &length, &err);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(length, 0);
    std::free(none);

    w.view->SetSelection(1, 4, -1, false, true);
    ObjectRef<CFStringRef> text = Adopt(w.view->CopySelectedCharactersAsString(false, &err));
    EXPECT_EQ(CFStringGetUTF8(text), "bcd");
    ObjectRef<CFStringRef> copied = Adopt(w.view->CopySelectionString());
    EXPECT_EQ(CFStringGetUTF8(copied), "bcd");
}

TEST(TextViewSelectionData, WholeLines) {
    struct Row {
        const char* before;
        bool keepBreak;
        const char* after;
    };
    // In these rows keepBreak makes no difference while text follows the line; false leaves the
    // break out where a second line feed comes right after it.
    const Row rows[] = {
        {"one\nt[w]o\nthree", true, "one\n[two\n]three"},
        {"one\nt[w]o\nthree", false, "one\n[two\n]three"},
        {"one\nt[w]o\n\nx", false, "one\n[two]\n\nx"},  // a line feed after the line's break goes
        {"one\ntwo\nth[re]e", true, "one\ntwo\n[three]"},
        {"one\nt|wo", true, "[one\ntwo]"},  // an empty selection: the whole text
    };
    for (const Row& row : rows) {
        TextViewWindow w(row.before);
        SInt32 start = 0, end = 0;
        w.view->SelectWholeLines(&start, &end, 0, row.keepBreak);
        EXPECT_EQ(w.Marked(), row.after) << row.before;
    }
}

TEST(TextViewSelectionData, HardLinesAndColumns) {
    TextViewWindow empty("|");
    EXPECT_EQ(empty.view->GetHardLineCount(), 1);
    TextViewWindow w("\tab\nx\n|");
    EXPECT_EQ(w.view->GetHardLineCount(), 3);  // the empty last line counts
    EXPECT_EQ(w.view->GetHardLineIndex(5), 1);
    EXPECT_EQ(w.view->GetHardLineOffset(1), 4);
    EXPECT_EQ(w.view->GetHardLineStart(5), 4);
    w.view->SetTabWidth(4);
    // With tab stops every 4 columns the tab reaches column 4, and a and b bring offset 3 to
    // column 6.
    EXPECT_EQ(w.view->GetColumn(3, true), 6);
    EXPECT_EQ(w.view->GetColumn(99, true), 0);  // past the end: the empty last line
}

}  // namespace

#include "scripting/AEValue.h"
#include "scripting/CAEDesc.h"
#include "foundation/Exception.h"

namespace {

std::string ObjectText(const SmartPtr<AEValue>& object) {
    CAETempDesc out;
    object->GetData(out, typeUnicodeText, 0, nullptr);
    ObjectRef<CFStringRef> text = Adopt(out.CopyCFString(0));
    return text ? CFStringGetUTF8(text) : "<none>";
}

TEST(TextViewSelectionData, TheSelectionAsAScriptingObject) {
    TextViewWindow w("ab[cd]ef");
    EXPECT_EQ(ObjectText(w.view->CopySelectionObject()), "cd");
    EXPECT_EQ(ObjectText(w.view->CopySelectionOrAllObject()), "cd");
    w.view->SetSelection(1, 1, -1, false, true);
    EXPECT_EQ(ObjectText(w.view->CopySelectionObject()), "");
    EXPECT_EQ(ObjectText(w.view->CopySelectionOrAllObject()), "abcdef");  // a caret: the whole text

    w.view->SetSelection(2, 4, -1, false, true);
    CAETempDesc data;
    data.SetCFString(CFSTR("XYZ"));
    EXPECT_TRUE(w.view->SetSelectionData(*data.Ptr()));
    EXPECT_EQ(UTF8(w.Text()), "abXYZef");

    w.view->SetModifiable(false);
    OSStatus err = noErr;
    // A locked view raises the error instead of returning false, so the code is taken from the
    // exception.
    try {
        w.view->SetSelectionData(*data.Ptr());
    } catch (const Exception& e) {
        err = e.GetError();
    }
    EXPECT_EQ(err, errAENotModifiable);
}

}  // namespace
