// The scriptable clipboards: contents, length, index and language of the
// manager's entries by index, writes that publish only the current one,
// 'slct' making a clipboard current, the record of all properties, and the
// errors for a clipboard outside 1-6.

#include "AppKit/NSPasteboard.h"
#include "AppleEvents/AEBuild.h"
#include "AppleEvents/AEDataModel.h"
#include "AppleEvents/AESend.h"
#include "foundation/Exception.h"
#include "scripting/AEResolveState.h"
#include "scripting/CAEDesc.h"
#include "scripting/CAERecord.h"
#include "scripting/TAEServerEvent.h"
#include "textview/CAEClipboard.h"
#include "textview/CClipboardManager.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Null gets a text of its own, so a failed expectation can tell a missing string from an empty
// one.
std::string Text(CFStringRef string) { return string ? CFStringGetUTF8(string) : "<null>"; }

std::string SystemClipboardText() {
    return Text(NSPasteboard::generalPasteboard()->stringForType(NSPasteboardTypeString));
}

// Turns a thrown Exception into its error code, so that a test can compare it like a returned
// status. Exceptions of other types pass through.
OSStatus StatusOf(const std::function<void()>& block) {
    try {
        block();
    } catch (const Exception& e) {
        return e.GetError();
    }
    return noErr;
}

// Reads through the scripting property, as a script would, and not through the manager, so the
// property code is tested as well.
std::string Contents(CAEClipboard& clipboard) {
    CAETempDesc out;
    clipboard.GetPropertyData('pcnt', out, typeUnicodeText, 0, nullptr, nullptr);
    ObjectRef<CFStringRef> text = Adopt(out.CopyCFString(0));
    return Text(text);
}

SInt32 Long(CAEClipboard& clipboard, DescType property) {
    CAETempDesc out;
    clipboard.GetPropertyData(property, out, typeSInt32, 0, nullptr, nullptr);
    // Preset to -1, so a read that delivers nothing shows up as a wrong number and not as a
    // plausible 0.
    SInt32 value = -1;
    AEGetDescData(out.Ptr(), &value, sizeof value);
    return value;
}

// Writes through SetProperty, the counterpart of Contents.
void SetContents(CAEClipboard& clipboard, const char* text) {
    CAETempDesc value;
    ObjectRef<CFStringRef> string = Adopt(CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8));
    value.SetCFString(string);
    clipboard.SetProperty('pcnt', *value.Ptr(), 0, nullptr);
}

TEST(CAEClipboard, ReadsAndWritesTheEntriesByIndex) {
    // The pasteboard is shared by the tests; text left there could be taken into the ring as
    // another program's copy.
    NSPasteboard::generalPasteboard()->clearContents();
    CClipboardManager clipboards;
    ASSERT_EQ(clipboards.PutText(false, CFSTR("first")), noErr);
    ASSERT_EQ(clipboards.PutText(false, CFSTR("second")), noErr);  // clipboard 2 is current
    // Scripting counts clipboards from 1 and the manager from 0, so clipboard 1 is the manager's
    // entry 0. One made without a number stands for the current clipboard, here 2.
    CAEClipboard one(1), two(2), current;
    EXPECT_EQ(current.GetIndex(), 2);
    EXPECT_EQ(Contents(one), "first");
    EXPECT_EQ(Long(one, 'leng'), 5);
    EXPECT_EQ(Long(two, 'pidx'), 2);

    // Writing a clipboard that is not current changes the ring only.
    SetContents(one, "changed by a script");
    EXPECT_EQ(Text(clipboards.GetText(0)), "changed by a script");
    EXPECT_EQ(SystemClipboardText(), "second");
    // The current one shows at once on the system clipboard.
    SetContents(two, "now");
    EXPECT_EQ(SystemClipboardText(), "now");

    // Text another program copied is what the current clipboard reads.
    NSPasteboard::generalPasteboard()->clearContents();
    NSPasteboard::generalPasteboard()->setString(NSSTR("foreign"), NSPasteboardTypeString);
    CAEClipboard third(3);
    // This has to be read before clipboard 2: reading the current clipboard takes in the foreign
    // text and stores it in 3, which would then no longer be empty.
    EXPECT_EQ(Contents(third), "");  // not current: unchanged
    EXPECT_EQ(Contents(two), "foreign");  // clipboard 2 was current; the text went on to 3
    // Counted from 0, this is clipboard 3: taking in the text also made it current.
    EXPECT_EQ(clipboards.GetCurrentIndex(), 2);

    // A clipboard filled by a script has no language.
    CAETempDesc language;
    // The wildcard leaves the choice of type to the property, and a missing language comes back as
    // a type descriptor.
    one.GetPropertyData('SoLn', language, typeWildCard, 0, nullptr, nullptr);
    EXPECT_EQ(language.GetType(), DescType(typeType));
}

TEST(CAEClipboard, TheRecordOfAllProperties) {
    NSPasteboard::generalPasteboard()->clearContents();
    CClipboardManager clipboards;
    ASSERT_EQ(clipboards.PutText(false, CFSTR("abc")), noErr);
    CAEClipboard one(1);
    CAETempDesc record;
    // With a wildcard type the object answers with a record, whose fields are then fetched one by
    // one in the type each check needs.
    one.GetData(record, typeWildCard, 0, nullptr);
    ASSERT_EQ(record.GetType(), DescType(typeAERecord));
    CAETempDesc contents, length, index;
    CAERecord::Over(*record.Ptr()).GetParamDesc('pcnt', contents, typeUnicodeText, 0);
    CAERecord::Over(*record.Ptr()).GetParamDesc('leng', length, typeSInt32, 0);
    CAERecord::Over(*record.Ptr()).GetParamDesc('pidx', index, typeSInt32, 0);
    ObjectRef<CFStringRef> text = Adopt(contents.CopyCFString(0));
    EXPECT_EQ(Text(text), "abc");
    SInt32 value = 0;
    AEGetDescData(length.Ptr(), &value, sizeof value);
    EXPECT_EQ(value, 3);
    // The same variable is read again. It still holds 3, so a read that failed here could not pass
    // for index 1.
    AEGetDescData(index.Ptr(), &value, sizeof value);
    EXPECT_EQ(value, 1);
}

TEST(CAEClipboard, SelectMakesAClipboardCurrentAndSevenIsNoClipboard) {
    NSPasteboard::generalPasteboard()->clearContents();
    CClipboardManager clipboards;
    for (const CFStringRef text : {CFSTR("1"), CFSTR("2"), CFSTR("3"), CFSTR("4")})
        ASSERT_EQ(clipboards.PutText(false, text), noErr);
    // Going back to the first entry makes the later change visible, since the last PutText had
    // already left clipboard 4 current.
    ASSERT_EQ(clipboards.SetCurrentIndex(0), noErr);
    SmartPtr<CAEClipboard> four(new CAEClipboard(4));

    // Addresses the event to this process. It is never sent: the test calls HandleEvent itself.
    ProcessSerialNumber self{0, kCurrentProcess};
    CAETempDesc event, reply;
    ASSERT_EQ(AEBuildAppleEvent('misc', 'slct', typeProcessSerialNumber, &self, sizeof self, kAutoGenerateReturnID,
                                kAnyTransactionID, event.Ptr(), nullptr, ""),
              noErr);
    SmartPtr<TAEServerEvent> server = TAEServerEvent::New(event, reply, nullptr);
    // Plays the part of the resolver: the target is marked for delivery and refers to the same
    // clipboard object that handles the event.
    AEResolveState target(0);
    target.status = kAEValueStatusDeliver;
    target.resolved = SmartPtr<AEValue>(four.Get());
    EXPECT_EQ(four->HandleEvent(*server, target, 0, nullptr), kAEValueStatusDone);
    // Entry 3 is clipboard 4. Selecting it also puts its text on the system clipboard, as the next
    // check shows.
    EXPECT_EQ(clipboards.GetCurrentIndex(), 3);
    EXPECT_EQ(SystemClipboardText(), "4");

    // The constructor itself refuses a number on either side of 1-6 by throwing. An explicit 0 is
    // an error and does not mean the current clipboard.
    EXPECT_EQ(StatusOf([] { CAEClipboard seven(7); }), errAENoSuchObject);
    EXPECT_EQ(StatusOf([] { CAEClipboard none(0); }), errAENoSuchObject);
    // All six, in order.
    SmartPtr<AEValue> all = CAEClipboard::MakeAllClipboardsList();
    // Empty clipboards count too: only four were filled.
    EXPECT_EQ(all->CountItems(), 6);
}

}  // namespace
