// The clipboard commands of a text view on a real window: copy and cut with
// their append forms through the six-clipboard ring, the paste forms (select,
// column, matching indentation), paste previous clipboard walking the ring,
// promised flavours delivered when read, and Select Line.

#include "TextViewTestSupport.h"

#include "AppKit/NSPasteboard.h"
#include "HIToolbox/Pasteboard.h"
#include "textview/CClipboardManager.h"
#include "foundation/CRangeList.h"

using namespace textviewtest;

namespace {

std::string Text(CFStringRef string) { return string ? CFStringGetUTF8(string) : "<null>"; }

std::string UndoTitle(CTextStorage* storage) {
    CFStringRef title = storage->CopyUndoTitle(storage->GetNewestUndoStep(), false);
    std::string out = Text(title);
    if (title)
        CFRelease(title);
    return out;
}

std::string SystemClipboardText() {
    return Text(NSPasteboard::generalPasteboard()->stringForType(NSPasteboardTypeString));
}

// Another program empties the system clipboard.
void ClearSystemClipboard() { NSPasteboard::generalPasteboard()->clearContents(); }

void ForeignCopy(NSString* text) {
    NSPasteboard* general = NSPasteboard::generalPasteboard();
    general->clearContents();
    general->setString(text, NSPasteboardTypeString);
}

// Every clipboard's text, the current one marked with '*' (read without synchronising).
std::string Ring(CClipboardManager& clipboards) {
    std::string out;
    const SInt16 current = clipboards.GetCurrentIndex();
    for (SInt16 i = 0; i < CClipboardManager::kClipboardCount; ++i)
        out += (i ? "," : "") + std::string(i == current ? "*" : "") + Text(clipboards.GetText(i));
    return out;
}

TEST(TextViewClipboard, CopyFillsTheRingAndMovesOnThroughIt) {
    ClearSystemClipboard();
    CClipboardManager clipboards;
    TextViewWindow w("[a]bcdefg");
    ASSERT_EQ(w.view->Copy(false, &clipboards), noErr);
    EXPECT_EQ(Ring(clipboards), "*a,,,,,");  // an empty current clipboard is filled
    for (SInt32 i = 1; i < 7; ++i) {
        w.view->SetSelection(i, i + 1, -1, false, false);
        ASSERT_EQ(w.view->Copy(false, &clipboards), noErr);
    }
    EXPECT_EQ(Ring(clipboards), "*g,b,c,d,e,f");  // after the sixth the first is overwritten
    EXPECT_EQ(SystemClipboardText(), "g");

    // Copy and append adds to the current clipboard without moving on, and
    // does not first take a changed system clipboard into the ring.
    ForeignCopy(NSSTR("theirs"));
    w.view->SetSelection(0, 2, -1, false, false);
    ASSERT_EQ(w.view->Copy(true, &clipboards), noErr);
    EXPECT_EQ(clipboards.GetCurrentIndex(), 0);
    EXPECT_EQ(SystemClipboardText(), "gab");
    // An empty selection copies nothing.
    w.view->SetSelection(3, 3, -1, false, false);
    ASSERT_EQ(w.view->Copy(false, &clipboards), noErr);
    EXPECT_EQ(Ring(clipboards), "*gab,b,c,d,e,f");
}

TEST(TextViewClipboard, PasteFormsInsertTheCurrentClipboard) {
    ClearSystemClipboard();
    CClipboardManager clipboards;
    ASSERT_EQ(clipboards.PutText(false, CFSTR("XY")), noErr);
    struct Row {
        const char* before;
        int form;  // 0 paste, 1 paste and select, 2 paste column
        const char* after;
    };
    const Row rows[] = {
        {"ab[c]d", 0, "abXY|d"},
        {"ab|cd", 1, "ab[XY]cd"},
        {"a|b\ncd\n", 2, "aXYb\ncd\n"},
    };
    for (const Row& row : rows) {
        TextViewWindow w(row.before);
        const OSStatus err = row.form == 0   ? w.view->Paste(false, &clipboards)
                             : row.form == 1 ? w.view->Paste(true, &clipboards)
                                             : w.view->PasteColumn(&clipboards);
        ASSERT_EQ(err, noErr) << row.before;
        if (row.form == 2)
            EXPECT_EQ(UTF8(w.Text()), row.after);
        else
            EXPECT_EQ(w.Marked(), row.after);
        EXPECT_EQ(UndoTitle(w.storage.Get()), row.form == 2 ? "Undo Paste Column" : "Undo Paste");
        w.view->Undo();
        SInt32 start = 0, end = 0;
        EXPECT_EQ(w.Text(), TextViewWindow::Unmark(row.before, &start, &end));
    }
    // A read-only view takes nothing and says so.
    TextViewWindow readOnly("ab|");
    readOnly.view->SetModifiable(false);
    EXPECT_EQ(readOnly.view->Paste(false, &clipboards), errAENotModifiable);
    EXPECT_EQ(UTF8(readOnly.Text()), "ab");
}

TEST(TextViewClipboard, PasteWithMatchingIndentation) {
    ClearSystemClipboard();
    CClipboardManager clipboards;
    struct Row {
        const char* clipboard;
        const char* before;
        const char* after;
    };
    const Row rows[] = {
        // The caret's line is the reference (one tab); the common indent of two spaces goes.
        {"  a\n    b\n", "\tx|\n", "\txa\n\t  b\n\n"},
        // A caret at column 0 of a line holding a space: that line's four spaces.
        {"a\nb", "|    two words\n", "    a\n    b    two words\n"},
        // A line without whitespace at the caret: the nearest non-empty line above.
        {"a\nb", "  up\n\n|word\n", "  up\n\n  a\n  bword\n"},
        // No such line: unchanged.
        {"a\nb", "|word\n", "a\nbword\n"},
    };
    for (const Row& row : rows) {
        ObjectRef<CFStringRef> text = Adopt(CFStringCreateWithCString(nullptr, row.clipboard, kCFStringEncodingUTF8));
        ASSERT_EQ(clipboards.PutText(false, text), noErr);
        TextViewWindow w(row.before);
        ASSERT_EQ(w.view->PasteWithMatchingIndentation(&clipboards), noErr) << row.before;
        EXPECT_EQ(UTF8(w.Text()), row.after) << row.before;
    }
}

TEST(TextViewClipboard, PastePreviousClipboardWalksBackThroughTheRing) {
    ClearSystemClipboard();
    CClipboardManager clipboards;
    TextViewWindow w("<|>");
    // Only the current clipboard holds text: nothing changes.
    ASSERT_EQ(clipboards.PutText(false, CFSTR("one")), noErr);
    ASSERT_EQ(w.view->PastePreviousClipboard(&clipboards), noErr);
    EXPECT_EQ(w.Marked(), "<|>");
    EXPECT_FALSE(w.view->HasOtherClipboardText());

    ASSERT_EQ(clipboards.PutText(false, CFSTR("two")), noErr);
    ASSERT_EQ(clipboards.PutText(false, CFSTR("three")), noErr);
    ASSERT_EQ(w.view->Paste(false, &clipboards), noErr);
    EXPECT_EQ(w.Marked(), "<three|>");
    EXPECT_TRUE(w.view->SelectionIsLastPaste());
    ASSERT_EQ(w.view->PastePreviousClipboard(&clipboards), noErr);
    EXPECT_EQ(w.Marked(), "<two|>");
    ASSERT_EQ(w.view->PastePreviousClipboard(&clipboards), noErr);
    EXPECT_EQ(w.Marked(), "<one|>");
    ASSERT_EQ(w.view->PastePreviousClipboard(&clipboards), noErr);  // wraps to the newest
    EXPECT_EQ(w.Marked(), "<three|>");
    EXPECT_EQ(SystemClipboardText(), "three");
    w.view->Undo();
    EXPECT_EQ(w.Marked(), "<|>");
}

TEST(TextViewClipboard, FlavoursArePromisedAndDeliveredWhenRead) {
    ClearSystemClipboard();
    PasteboardRef reader = nullptr;
    ASSERT_EQ(PasteboardCreate(kPasteboardClipboard, &reader), noErr);
    const PasteboardItemID item = reinterpret_cast<PasteboardItemID>(1);
    {
        CClipboardManager clipboards;
        TextViewWindow w("[kept]");
        ASSERT_EQ(w.view->Copy(false, &clipboards), noErr);
        PasteboardSynchronize(reader);
        PasteboardFlavorFlags flags = 0;
        ASSERT_EQ(PasteboardGetItemFlavorFlags(reader, item, CFSTR("public.utf8-plain-text"), &flags), noErr);
        EXPECT_TRUE(flags & kPasteboardFlavorPromised);  // nothing converted yet
        CFDataRef data = nullptr;
        ASSERT_EQ(PasteboardCopyItemFlavorData(reader, item, CFSTR("com.orvane.Quillet.clipboard-language"), &data),
                  noErr);
        EXPECT_EQ(CFDataGetLength(data), 4);
        CFRelease(data);
        // Reading our own delivery does not count as another program's copy.
        EXPECT_EQ(clipboards.GetCurrentIndex(), 0);
        EXPECT_EQ(Text(clipboards.GetText(0)), "kept");
        EXPECT_EQ(clipboards.GetCurrentIndex(), 0);
        EXPECT_FALSE(clipboards.IsClipboardEmpty());
    }
    // The manager is gone; every promise was kept first.
    EXPECT_EQ(SystemClipboardText(), "kept");
    CFRelease(reader);
}

TEST(TextViewClipboard, AClipboardWithoutTextPastesNothing) {
    CClipboardManager clipboards;
    NSPasteboard* general = NSPasteboard::generalPasteboard();
    general->clearContents();
    general->setData(NSData::dataWithBytes("\x89PNG", 4), NSSTR("public.png"));
    EXPECT_TRUE(clipboards.IsClipboardEmpty());
    TextViewWindow w("a|b");
    EXPECT_EQ(w.view->Paste(false, &clipboards), noErr);
    EXPECT_EQ(w.Marked(), "a|b");
    EXPECT_EQ(Text(clipboards.GetText(clipboards.GetCurrentIndex())), "");
}

TEST(TextViewClipboard, SelectLineSelectsTheLineWithItsBreak) {
    struct Row {
        const char* before;
        const char* after;
    };
    const Row rows[] = {
        {"one\nt|wo\nthree", "one\n[two\n]three"},
        {"one\ntwo\nth[re]e", "one\ntwo\n[three]"},
        {"|", "|"},
    };
    for (const Row& row : rows) {
        TextViewWindow w(row.before);
        w.view->SelectLine();
        EXPECT_EQ(w.Marked(), row.after) << row.before;
    }
}

TEST(TextViewClipboard, CutOfAMultipleSelectionTakesOnlyItsRangesAsOneStep) {
    ClearSystemClipboard();
    CClipboardManager clipboards;
    TextViewWindow w("alpha beta gamma|");
    CRangeList ranges;
    ranges.AddRange(0, 2);
    ranges.AddRange(6, 8);
    ASSERT_EQ(w.view->SetSelectionRanges(&ranges), noErr);
    ASSERT_EQ(w.view->Cut(false, &clipboards), noErr);
    EXPECT_EQ(UTF8(w.Text()), "pha ta gamma");
    EXPECT_EQ(Text(clipboards.GetText(clipboards.GetCurrentIndex())), "al\nbe\n");
    EXPECT_EQ(UndoTitle(w.storage.Get()), "Undo Cut");
    ASSERT_EQ(w.view->Undo(), noErr);
    EXPECT_EQ(UTF8(w.Text()), "alpha beta gamma");
}

}  // namespace
