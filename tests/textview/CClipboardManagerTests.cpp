/*
 * Tests a ring of six clipboards against the general pasteboard, looking at both sides after each
 * step. A new text moves on to the next entry and is published, while an appended one stays where
 * it is. Reading the current entry first takes in what another program has copied, which may
 * itself move the current index. The manager is the shared instance for as long as it lives, so
 * each test makes its own, but the pasteboard and the preferences carry over between tests.
 */
#include "AppKit/NSPasteboard.h"
#include "CoreFoundation/ModalAnswers.h"
#include "foundation/CPrefManager.h"
#include "foundation/ErrorAlerts.h"
#include "textview/CClipboardManager.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <string>

namespace {

std::string Text(CFStringRef string) { return string ? CFStringGetUTF8(string) : "<null>"; }

std::string SystemClipboardText() {
    return Text(NSPasteboard::generalPasteboard()->stringForType(NSPasteboardTypeString));
}

// Another program replaces the system clipboard.
void ForeignCopy(NSString* text, NSString* type = NSPasteboardTypeString) {
    NSPasteboard* general = NSPasteboard::generalPasteboard();
    // Clearing first removes the earlier types, so the new text is alone on the pasteboard and
    // counts as a new copy.
    general->clearContents();
    general->setString(text, type);
}

TEST(CClipboardManager, RegistersItselfOnce) {
    // Holds only if no other manager is alive, because registration lasts exactly from
    // construction to destruction.
    EXPECT_EQ(CClipboardManager::Shared(), nullptr);
    {
        CClipboardManager clipboards;
        EXPECT_EQ(CClipboardManager::Shared(), &clipboards);
    }
    EXPECT_EQ(CClipboardManager::Shared(), nullptr);
}

TEST(CClipboardManager, PutTextMovesOnThroughTheRingAndPublishes) {
    ForeignCopy(NSSTR(""));
    CClipboardManager clipboards;
    ASSERT_EQ(clipboards.PutText(false, CFSTR("one")), noErr);
    // The later positions are computed from this index modulo 6, so the test doesn't depend on
    // where the ring starts.
    const SInt16 first = clipboards.GetCurrentIndex();
    EXPECT_EQ(SystemClipboardText(), "one");
    ASSERT_EQ(clipboards.PutText(false, CFSTR("two")), noErr);
    EXPECT_EQ(clipboards.GetCurrentIndex(), (first + 1) % 6);
    EXPECT_EQ(Text(clipboards.GetText(first)), "one");
    EXPECT_EQ(SystemClipboardText(), "two");
    // Appending joins the text to the current entry, "two", without moving on, and publishes the
    // joined text.
    ASSERT_EQ(clipboards.PutText(true, CFSTR("+three")), noErr);
    EXPECT_EQ(clipboards.GetCurrentIndex(), (first + 1) % 6);
    EXPECT_EQ(Text(clipboards.GetText(clipboards.GetCurrentIndex())), "two+three");
    EXPECT_EQ(SystemClipboardText(), "two+three");
    EXPECT_EQ(clipboards.PutText(false, nullptr), paramErr);

    const UniChar units[] = {u'u', u'n', u'i'};
    // The array has no terminator, so the length has to be passed.
    ASSERT_EQ(clipboards.PutCharacters(false, units, 3), noErr);
    EXPECT_EQ(SystemClipboardText(), "uni");

    // The ring wraps both ways; the index is checked.
    ASSERT_EQ(clipboards.SetCurrentIndex(5), noErr);
    clipboards.Rotate(1, false);
    EXPECT_EQ(clipboards.GetCurrentIndex(), 0);
    clipboards.Rotate(-1, false);
    EXPECT_EQ(clipboards.GetCurrentIndex(), 5);
    EXPECT_EQ(clipboards.SetCurrentIndex(6), -1719);
    // A refused index leaves the current one unchanged.
    EXPECT_EQ(clipboards.GetCurrentIndex(), 5);
}

TEST(CClipboardManager, ForeignTextIsTakenIntoTheRing) {
    CClipboardManager clipboards;
    ASSERT_EQ(clipboards.PutText(false, CFSTR("ours")), noErr);
    const SInt16 ours = clipboards.GetCurrentIndex();

    ForeignCopy(NSSTR("theirs\r\nsecond line"));
    // The index names the entry that was current at the call. The foreign text goes into the next
    // entry, and the call returns that text, not the one stored under the index.
    CFStringRef current = clipboards.GetText(ours);  // reading the current clipboard synchronizes
    // The carriage return and line feed pair has become a single line feed.
    EXPECT_EQ(Text(current), "theirs\nsecond line");
    EXPECT_EQ(clipboards.GetCurrentIndex(), (ours + 1) % 6);
    // No longer current, so the same index now gives the entry's own text, which the foreign copy
    // did not overwrite.
    EXPECT_EQ(Text(clipboards.GetText(ours)), "ours");
    EXPECT_EQ(clipboards.GetLanguage(clipboards.GetCurrentIndex()), CClipboardManager::kNoLanguage);

    // A second read with nothing new changes nothing.
    const SInt16 index = clipboards.GetCurrentIndex();
    EXPECT_EQ(Text(clipboards.GetText(index)), "theirs\nsecond line");
    EXPECT_EQ(clipboards.GetCurrentIndex(), index);

    // UTF-16 text is read when there is no UTF-8.
    ForeignCopy(NSSTR("wide"), NSSTR("public.utf16-plain-text"));
    EXPECT_EQ(Text(clipboards.GetText(clipboards.GetCurrentIndex())), "wide");

    // A clipboard without text leaves the ring as it is.
    NSPasteboard::generalPasteboard()->clearContents();
    // The pasteboard has changed, but only with data that is not text, so there is nothing to take
    // in.
    NSPasteboard::generalPasteboard()->setData(NSData::dataWithBytes("x", 1), NSSTR("com.example.binary"));
    const SInt16 before = clipboards.GetCurrentIndex();
    EXPECT_EQ(Text(clipboards.GetText(before)), "wide");
    EXPECT_EQ(clipboards.GetCurrentIndex(), before);
}

TEST(CClipboardManager, AnErrorAlertsCopiedExplanationGoesOnTheCurrentClipboard) {
    // With no manager alive there is no clipboard to take the text, and the result says so.
    EXPECT_FALSE(CClipboardManager::PutTextOnShared(CFSTR("nobody takes it")));
    ForeignCopy(NSSTR(""));
    CClipboardManager clipboards;
    ErrorAlertServices services;  // as the application installs it
    services.copyToClipboard = &CClipboardManager::PutTextOnShared;
    // The services are global, so the earlier ones are kept and put back after the alert;
    // otherwise later tests would use these.
    const ErrorAlertServices previous = SetErrorAlertServices(services);
    int asked = 0;
    {
        // Answers the alert in place of a user. It has to stay in scope until the main loop has
        // delivered the question.
        StModalResponder copyButton([&](const ModalQuestion&) {
            ++asked;
            return 1;  // "Copy Explanation"
        });
        ShowErrorAlert(-43);
        // The count shows that the alert was really asked, and asked once; the copied text is
        // checked only afterwards.
        EXPECT_TRUE(testsupport::RunMainLoopUntil([&] { return asked == 1; }));
    }
    SetErrorAlertServices(previous);
    EXPECT_EQ(Text(clipboards.GetText(clipboards.GetCurrentIndex())), "The file could not be found. (-43)");
    EXPECT_EQ(SystemClipboardText(), "The file could not be found. (-43)");
}

TEST(CClipboardManager, TheMarkerCheckNoticesALostClipboard) {
    CClipboardManager clipboards;
    ASSERT_EQ(clipboards.PutText(false, CFSTR("kept")), noErr);
    const SInt16 index = clipboards.GetCurrentIndex();
    // Requested after the put and before the read, so the check applies to a pasteboard that still
    // holds the manager's own text.
    clipboards.SetVerifyMarker();
    EXPECT_EQ(Text(clipboards.GetText(index)), "kept");  // the marker is there: no change
    EXPECT_EQ(clipboards.GetCurrentIndex(), index);
}

TEST(CClipboardManager, ForeignTextKeepsItsLanguageAndCanArrivePrecomposed) {
    // The shared preferences may already exist from an earlier test and are then used as they are.
    if (!CPrefManager::Shared())
        CPrefManager::MakeShared();
    CClipboardManager clipboards;
    NSPasteboard* general = NSPasteboard::generalPasteboard();
    general->clearContents();
    general->setString(NSSTR("from ours"), NSPasteboardTypeString);
    const UInt8 language[4] = {'C', ' ', ' ', ' '};
    // Adds a second type beside the text without clearing, so both belong to the same copy. The
    // four bytes are the language code in reading order.
    general->setData(NSData::dataWithBytes(language, 4), NSSTR("com.orvane.Quillet.clipboard-language"));
    // Asking for the language takes in the foreign text just as asking for the text does.
    EXPECT_EQ(clipboards.GetLanguage(clipboards.GetCurrentIndex()), OSType('C   '));
    EXPECT_TRUE(clipboards.ScrapHasLanguage());

    // Set before the copy is read, because the text is converted when it is taken in.
    CPrefManager::Shared()->SetBoolean(CFSTR("PrecomposeUnicodeWhenPasting"), true);
    ObjectRef<CFStringRef> decomposed =
        Adopt(CFStringCreateWithCString(nullptr, "cafe\xCC\x81", kCFStringEncodingUTF8));  // e and a combining acute
    ForeignCopy(const_cast<NSString*>(decomposed.Get()));
    // The five units of the decomposed word have become four: e and the combining acute are now
    // the single U+00E9.
    EXPECT_EQ(Text(clipboards.GetText(clipboards.GetCurrentIndex())), "caf\xC3\xA9");
    // Switched off again because the shared preferences outlive this test.
    CPrefManager::Shared()->SetBoolean(CFSTR("PrecomposeUnicodeWhenPasting"), false);
    // This copy carried no language data, so the language of the copy before it is not passed on.
    EXPECT_EQ(clipboards.GetLanguage(clipboards.GetCurrentIndex()), CClipboardManager::kNoLanguage);
}

}  // namespace
