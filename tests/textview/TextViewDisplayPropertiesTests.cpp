// The display-properties record of a text view: what Get writes, what Set
// applies and refuses, the soft-wrap update, and hard line breaks at the ends
// of soft-wrapped lines.

#include "TextViewTestSupport.h"

#include "foundation/CListener.h"
#include "scripting/CAERecord.h"

using namespace textviewtest;

namespace {

// Keeps every message in order of arrival, and beside it the keyword carried by each property
// change, so a test can check both order and number.
class MessageRecorder : public CListener {
public:
    void ListenToMessage(CFStringRef message, TObject*, void* param) override {
        const std::string name = CFStringGetUTF8(message);
        // Only this message has its param read as an AEKeyword; for other messages the pointer is
        // never followed, and a null one is skipped here too.
        if (name == "StatusBarVisibilityPropertyChange" && param)
            keys.push_back(*static_cast<AEKeyword*>(param));
        messages.push_back(name);
    }
    std::vector<AEKeyword> keys;
    std::vector<std::string> messages;
};

TEST(TextViewDisplayProperties, GetWritesTheViewsSettings) {
    TextViewWindow w("|abc", {{"EditingWindowShowLineNumbers", 1}});
    CAETempRecord record;
    w.view->GetDisplayProperties(&record);
    EXPECT_EQ(record.GetSInt16(kDisplayTabWidth, 0, kAEFlagQuiet), 4);
    EXPECT_TRUE(record.GetBoolean(kDisplayLineNumbers, false, kAEFlagQuiet));
    // The fallback is the opposite of the expected value, here and for the other booleans, so a
    // key that Get failed to write makes the test fail instead of passing by default.
    EXPECT_FALSE(record.GetBoolean(kDisplayGutter, true, kAEFlagQuiet));
    EXPECT_FALSE(record.GetBoolean(kDisplaySoftWrap, true, kAEFlagQuiet));
    EXPECT_EQ(record.GetEnum(kDisplayWrapMode, 0, kAEFlagQuiet), OSType(kWrapAtPageGuide));
    EXPECT_TRUE(record.HasKey(kDisplayFontData));
    EXPECT_TRUE(record.HasKey(kDisplayFontName));
    EXPECT_GT(record.GetSInt16(kDisplayFontSize, 0, kAEFlagQuiet), 0);
    EXPECT_TRUE(record.HasKey(kDisplaySplitPosition));  // the view is splittable
    EXPECT_FLOAT_EQ(record.GetDouble(kDisplayMagnification, 0, kAEFlagQuiet), 1.0f);
}

TEST(TextViewDisplayProperties, SetAppliesASubsetAndGetReadsItBack) {
    TextViewWindow w("|" + std::string(100, 'x'));
    CAETempRecord change;
    // Each value differs from the one a new view starts with, such as 8 against a tab width of 4,
    // so reading it back proves that it was applied.
    change.PutSInt16(kDisplayTabWidth, 8, 0);
    change.PutBoolean(kDisplayLineNumbers, true, 0);
    change.PutBoolean(kDisplaySoftWrap, true, 0);
    change.PutEnum(kDisplayWrapMode, kWrapAtCharacters, 0);
    change.PutSInt16(kDisplayWrapColumn, 20, 0);
    change.PutBoolean(kDisplayCurlyQuotes, true, 0);
    ASSERT_EQ(w.view->SetDisplayProperties(&change), noErr);
    EXPECT_EQ(w.view->GetTabWidth(), 8);
    EXPECT_TRUE(w.view->ShowsLineNumbers());
    EXPECT_EQ(w.view->GetLineNumberBarWidth(), 46);
    EXPECT_EQ(w.view->GetLineCount(), 5);  // 100 characters wrapped at 20
    CAETempRecord back;
    w.view->GetDisplayProperties(&back);
    EXPECT_EQ(back.GetSInt16(kDisplayTabWidth, 0, kAEFlagQuiet), 8);
    EXPECT_TRUE(back.GetBoolean(kDisplaySoftWrap, false, kAEFlagQuiet));
    EXPECT_EQ(back.GetEnum(kDisplayWrapMode, 0, kAEFlagQuiet), OSType(kWrapAtCharacters));
    EXPECT_EQ(back.GetSInt16(kDisplayWrapColumn, 0, kAEFlagQuiet), 20);
    EXPECT_TRUE(back.GetBoolean(kDisplayCurlyQuotes, false, kAEFlagQuiet));
    // The whole record set again changes nothing.
    EXPECT_EQ(w.view->SetDisplayProperties(&back), noErr);
    EXPECT_EQ(w.view->GetLineCount(), 5);
    EXPECT_EQ(w.view->GetTabWidth(), 8);
}

TEST(TextViewDisplayProperties, TheFontTravelsAsItsStoredForm) {
    TextViewWindow w("|abc");
    CAETempRecord record;
    w.view->GetDisplayProperties(&record);
    const SInt16 size = record.GetSInt16(kDisplayFontSize, 0, kAEFlagQuiet);
    CAETempRecord bigger;
    // The new size is relative to the size just read, so the test doesn't depend on which font the
    // preferences give.
    bigger.PutSInt16(kDisplayFontSize, SInt16(size + 6), 0);
    // Line height stands in for the font: it must grow with the bigger size and return exactly
    // when the old font is put back.
    const SInt16 height = w.view->GetLineHeight();
    ASSERT_EQ(w.view->SetDisplayProperties(&bigger), noErr);
    EXPECT_GT(w.view->GetLineHeight(), height);
    // Back through the 'NSTF' data of the first record.
    CAETempRecord font;
    // This record holds the font data alone, with no name or size key, so the old size can only
    // come back out of the data.
    font.PutNSData(kDisplayFontData, record.GetNSData(kDisplayFontData, kAEFlagQuiet), 0);
    ASSERT_EQ(w.view->SetDisplayProperties(&font), noErr);
    EXPECT_EQ(w.view->GetLineHeight(), height);
    // Data that is not the stored form is ignored.
    CAETempRecord junk;
    const char bytes[] = "not a property list";
    // The bytes are put in with the type typeData, so the record itself is well formed and only
    // the content is wrong. Set must still answer noErr and keep the font it has.
    junk.PutParamPtr(kDisplayFontData, bytes, sizeof bytes, typeData, 0);
    EXPECT_EQ(w.view->SetDisplayProperties(&junk), noErr);
    EXPECT_EQ(w.view->GetLineHeight(), height);
}

// Every record goes to the same view, so settings carry over from one step to the next; each step
// checks only what its own record touches.
TEST(TextViewDisplayProperties, EdgeValuesOfTheRecord) {
    TextViewWindow w("|abc");
    CAETempRecord zeroTab;
    // Zero is no usable tab width: it is passed over without an error and the width stays at 4.
    zeroTab.PutSInt16(kDisplayTabWidth, 0, 0);
    EXPECT_EQ(w.view->SetDisplayProperties(&zeroTab), noErr);
    EXPECT_EQ(w.view->GetTabWidth(), 4);

    CAETempRecord pageGuide;
    pageGuide.PutEnum(kDisplayWrapMode, kDisplayPageGuide, 0);
    EXPECT_EQ(w.view->SetDisplayProperties(&pageGuide), noErr);
    EXPECT_EQ(w.view->GetWrapInfo().style, OSType(kWrapAtPageGuide));

    CAETempRecord negativeColumn;
    negativeColumn.PutEnum(kDisplayWrapMode, kWrapAtCharacters, 0);
    // A negative column isn't stored as given; the width in characters reads 80 afterwards.
    negativeColumn.PutSInt16(kDisplayWrapColumn, -3, 0);
    EXPECT_EQ(w.view->SetDisplayProperties(&negativeColumn), noErr);
    EXPECT_EQ(w.view->GetWrapInfo().widthInCharacters, 80);

    CAETempRecord unknownMode;
    // Unlike the zero tab width or the negative column, an unknown wrap mode is reported to the
    // caller as paramErr.
    unknownMode.PutEnum(kDisplayWrapMode, 'Zzzz', 0);
    EXPECT_EQ(w.view->SetDisplayProperties(&unknownMode), paramErr);

    // Attached only now, so the count below covers the zero magnification and none of the earlier
    // records.
    MessageRecorder recorder;
    w.view->AddListener(&recorder);
    CAETempRecord noMagnification;
    noMagnification.PutDouble(kDisplayMagnification, 0);
    EXPECT_EQ(w.view->SetDisplayProperties(&noMagnification), noErr);
    EXPECT_FLOAT_EQ(w.view->GetMagnification(), 1.0f);
    EXPECT_EQ(std::count(recorder.messages.begin(), recorder.messages.end(), "TextViewMagnificationDidChange"), 0);
    // The recorder is declared after the window and so is destroyed before it; it is detached
    // while both still exist.
    w.view->RemoveListener(&recorder);
}

TEST(TextViewDisplayProperties, SoftWrapWithAMultipleSelectionIsRefusedAndChangesNothing) {
    TextViewWindow w("|abc def ghi");
    CRangeList ranges;
    ranges.AddRange(0, 1);
    ranges.AddRange(4, 5);
    ASSERT_EQ(PESetSelectionRanges(w.view->GetActivePEView(), &ranges), noErr);
    CAETempRecord change;
    // The tab width is itself valid and shares the record with the refused soft wrap. It must stay
    // at 4, which shows that the refusal comes before any item is applied.
    change.PutSInt16(kDisplayTabWidth, 8, 0);
    change.PutBoolean(kDisplaySoftWrap, true, 0);
    EXPECT_EQ(w.view->SetDisplayProperties(&change), kTextViewSoftWrapMultipleSelectionErr);
    EXPECT_EQ(w.view->GetTabWidth(), 4);
    EXPECT_FALSE(w.view->GetWrapInfo().softWrap);
}

TEST(TextViewDisplayProperties, EveryItemIsAnnouncedInRecordOrder) {
    TextViewWindow w("|abc");
    MessageRecorder recorder;
    w.view->AddListener(&recorder);
    CAETempRecord change;
    change.PutBoolean(kDisplayGutter, true, 0);
    change.PutSInt16(kDisplayTabWidth, 2, 0);
    change.PutBoolean('Stat', true, 0);
    EXPECT_EQ(w.view->SetDisplayProperties(&change), noErr);
    // Comparing whole vectors checks the order and also that no key is announced twice or left
    // out. 'Stat' is announced like the two display keys.
    EXPECT_EQ(recorder.keys, (std::vector<AEKeyword>{kDisplayGutter, kDisplayTabWidth, 'Stat'}));
    // Three items were set, yet this message goes out just once for the whole record.
    EXPECT_EQ(std::count(recorder.messages.begin(), recorder.messages.end(), "TextStatusBarTextViewLineBarChanged"),
              1);
    w.view->RemoveListener(&recorder);
}

TEST(TextViewDisplayProperties, UpdateSoftWrapHandsOnlyChangesToTheEngine) {
    TextViewWindow w("|" + std::string(50, 'x'));
    // 50 characters wrapped at 10 make the 5 lines expected next.
    w.view->SetWrapInfo({true, kWrapAtCharacters, 10, 0});
    EXPECT_EQ(w.view->GetLineCount(), 5);
    // Behind the view's back the engine unwraps; an unforced update sees no change.
    PESetWrap(w.view->GetActivePEView(), kPEWrapNone, 0, true);
    // The view compares with the settings it last handed over, which still say wrap at 10, so it
    // leaves the engine alone and the single line remains.
    EXPECT_EQ(w.view->UpdateSoftWrap(false), noErr);
    EXPECT_EQ(w.view->GetLineCount(), 1);
    // Forcing skips that comparison and hands the same settings over again, which brings back the
    // 5 lines.
    EXPECT_EQ(w.view->UpdateSoftWrap(true), noErr);
    EXPECT_EQ(w.view->GetLineCount(), 5);
}

TEST(TextViewDisplayProperties, LineBreaksReplaceSoftWrapsAsOneStep) {
    TextViewWindow w("|ab cd\n");
    w.view->SetWrapInfo({true, kWrapAtCharacters, 3, 0});
    // The wrap falls after the space, so the first line is "ab " and the second starts at offset
    // 3.
    ASSERT_EQ(w.view->GetLineOffset(1), 3);
    OSErr err = noErr;
    // The result is a new string, which Adopt takes over and releases.
    auto text = Adopt(w.view->CopyTextWithLineBreaks(0, 6, &err));
    ASSERT_TRUE(text);
    // The space at the soft wrap turns into the line break, so the length stays 6, and the line
    // that already ends in a hard break gets no second one.
    EXPECT_EQ(CFStringGetUTF8(text.Get()), "ab\ncd\n");
    w.view->SetSelection(0, 6, -1, false, true);
    EXPECT_EQ(w.view->AddLineBreaks(0, 6), noErr);
    EXPECT_EQ(w.Marked(), "[ab\ncd\n]");
    // A single Undo brings back the whole text, so the breaks must have been made as one step.
    w.view->Undo();
    EXPECT_EQ(UTF8(w.Text()), "ab cd\n");
}

}  // namespace
