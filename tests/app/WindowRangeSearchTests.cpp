// Find and replace over a range of windows, with the application's search
// installed as the application installs it: exactly the range's windows are
// searched and changed.

#include "AppleEvents/AEBuild.h"
#include "../scripting/InertApplication.h"
#include "AppleEvents/AESend.h"
#include "app/ApplicationHooks.h"
#include "documents/CTextDocument.h"
#include "foundation/Exception.h"
#include "scripting/AEAccessor.h"
#include "scripting/AEDispatcher.h"
#include "scripting/AEResolveState.h"
#include "scripting/CAEList.h"
#include "scripting/CAERecord.h"
#include "scripting/MAEApplication.h"
#include "scripting/TAEServerEvent.h"
#include "textengine/CTextStorage.h"
#include "windows/AEWindowRange.h"
#include "windows/CWindow.h"
#include "windows/MAEWindowManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

class PlainWindow : public CWindow {
public:
    explicit PlainWindow(const char* title) {
        QDRect bounds = {100, 100, 300, 400};
        // EXPECT and not ASSERT, because a fatal assertion returns from its function and cannot be
        // used in a constructor.
        EXPECT_EQ(noErr, Create(kDocumentWindowClass, kWindowStandardDocumentAttributes, bounds));
        CFStringRef text = CFStringCreateWithCString(nullptr, title, kCFStringEncodingUTF8);
        SetWindowTitleWithCFString(GetWindowRef(), text);
        CFRelease(text);
    }
};

// Turns a thrown Exception into its error number, so that a refusal can be compared like a
// returned status. Anything else that is thrown passes through and fails the test.
OSStatus ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& e) {
        return e.GetError();
    }
    return noErr;
}

// Takes the string (+1) and answers its text.
std::string Utf8(CFStringRef string) {
    if (!string)
        return "(null)";
    std::string text = CFStringGetUTF8(string);
    CFRelease(string);
    return text;
}

// Builds the surroundings a search needs, in order: an accessor, an application object, the window
// manager, then the application's hooks. OpenWithText adds to windows and documents together, so
// one index means the same pair in both.
class WindowRangeSearch : public ::testing::Test {
protected:
    void SetUp() override {
        // Being static, it is made by the first SetUp alone, and later tests find it in place.
        static AEAccessor* accessor = new AEAccessor(typeWildCard, typeWildCard);  // lives for the process
        (void)accessor;
        previousApplication = AEValue::GetApplication();
        application = SmartPtr<InertApplication>(new InertApplication);
        AEValue::SetApplication(application.Get());
        manager = std::make_unique<MAEWindowManager>();
        InstallApplicationHooks();
    }
    // Undoes SetUp from the end: the hooks go first, and the windows are closed while their
    // manager still exists. The documents are left changed by a replace, so closing must say not
    // to save.
    void TearDown() override {
        RemoveApplicationHooks();
        for (auto& window : windows)
            window->Close(kAESaveOptionDontSave, nullptr);
        windows.clear();
        manager.reset();
        AEValue::SetApplication(previousApplication.Get());
    }
    void OpenWithText(const char* title, CFStringRef text) {
        windows.push_back(SmartPtr<PlainWindow>(new PlainWindow(title)));
        EXPECT_TRUE(windows.back()->Open(nullptr));
        SmartPtr<CTextDocument> document = CTextDocument::New();
        EXPECT_EQ(noErr, document->GetTextStorage()->SetText(text));
        windows.back()->ShowDocument(document.Get(), false);
        documents.push_back(document);
    }

    SmartPtr<AEValue> previousApplication;
    SmartPtr<InertApplication> application;
    std::unique_ptr<MAEWindowManager> manager;
    std::vector<SmartPtr<PlainWindow>> windows;
    std::vector<SmartPtr<CTextDocument>> documents;
};

// Serves a 'Q*lt' search event to the range itself; the reply's direct object.
OSStatus SearchThroughRange(AEWindowRange* range, AEEventID id, const char* params, CAEDesc& result) {
    CAETempDesc event;
    ProcessSerialNumber self{0, kCurrentProcess};
    EXPECT_EQ(noErr, AEBuildAppleEvent('Q*lt', id, typeProcessSerialNumber, &self, sizeof self,
                                       kAutoGenerateReturnID, kAnyTransactionID, event.Ptr(), nullptr, params));
    // Asked to be waited for, as a script's event is: the search answers before it returns.
    const Boolean waited = true;
    AEPutAttributePtr(event.Ptr(), keyReplyRequestedAttr, typeBoolean, &waited, sizeof waited);
    const SInt16 sameProcess = 2;
    AEPutAttributePtr(event.Ptr(), keyEventSourceAttr, typeSInt16, &sameProcess, sizeof sameProcess);
    CAETempDesc reply;
    AEBuildAppleEvent('aevt', 'ansr', typeNull, nullptr, 0, kAutoGenerateReturnID, kAnyTransactionID, reply.Ptr(),
                      nullptr, "");
    AEDispatcher dispatcher;
    SmartPtr<TAEServerEvent> served = TAEServerEvent::New(*event.Ptr(), *reply.Ptr(), &dispatcher);
    AEResolveState target;
    // The container is the range and the key means the object itself, so the event is aimed at the
    // range as a whole and not at one window in it.
    target.container = SmartPtr<AEValue>(range);
    target.key.SetSelf('cwin');
    // When the search throws, the status check inside the lambda is skipped, and the caller has
    // only the error to compare.
    OSStatus err = ErrorOf([&] { EXPECT_EQ(kAEValueStatusDone, range->HandleEvent(*served, target, 0, nullptr)); });
    // Copied because served, and the result it holds, go away when this function returns.
    CAEDesc::AssignCopy(*served->GetTargetState().result.Ptr(), *result.Ptr());
    return err;
}

TEST_F(WindowRangeSearch, ASearchOfARangeTouchesExactlyItsWindows) {
    // The window opened last is number 1, so the range 1 to 2 below covers "First" and "Second".
    // "Third" also has the word "apple" and must come through untouched.
    OpenWithText("Third", CFSTR("apple pie"));
    OpenWithText("Second", CFSTR("an Apple\napple"));
    OpenWithText("First", CFSTR("pineapple, apple"));
    SmartPtr<AEWindowRange> range = AEWindowRange::New('cwin', 1, 2, 18, nullptr);

    CAETempDesc found;
    // Wrds keeps out the "apple" inside "pineapple", and without Case the capital "Apple" counts
    // too.
    SearchThroughRange(range.Get(), 'Find', "'----':“apple”, Opts:{Wrds:true(), Rrsl:true()}", found);
    const CAERecord& record = CAERecord::Over(found);
    EXPECT_TRUE(record.GetBoolean('Fnd?', false, 0));
    CAETempDesc matches;
    ASSERT_TRUE(record.GetParamDesc('MLst', matches, typeAEList, 0));
    EXPECT_EQ(3, matches.CountItemsOrOne());  // "apple" in First, "Apple" and "apple" in Second
    CAETempDesc second;
    ASSERT_TRUE(CAEList::Over(matches).GetNthDesc(3, second, typeAERecord, 0));
    // The third match is the "apple" on the second line of "an Apple\napple". Eight characters and
    // the line break come before it, so its start is 10, counted from 1 over the whole text and
    // not within its line.
    EXPECT_EQ(2, CAERecord::Over(second).GetSInt32('Elin', 0, 0));
    EXPECT_EQ(10, CAERecord::Over(second).GetSInt32('Estr', 0, 0));

    CAETempDesc replaced;
    // The options differ from the search above: Case leaves "Apple" alone, and without Wrds the
    // end of "pineapple" is replaced as well.
    SearchThroughRange(range.Get(), 'Repl', "'----':“apple”, Repl:“pear”, Opts:{Case:true(), Rrsl:true()}",
                       replaced);
    CAETempDesc changes;
    ASSERT_TRUE(CAERecord::Over(replaced).GetParamDesc('MLst', changes, typeAEList, 0));
    EXPECT_EQ(2, changes.CountItemsOrOne());  // a note per changed document
    auto text = [&](size_t i) { return Utf8(documents[i]->GetTextStorage()->CopyText(nullptr)); };
    struct Refused {
        const char* params;
        OSStatus error;
    };
    // A replace needs both the text to find and the replacement; each row lacks one. These calls
    // come before the texts are compared, so the comparisons also show that a refused replace
    // changed nothing.
    for (const Refused& refused : {Refused{"Repl:“x”", -1701}, Refused{"'----':“apple”", -1701}}) {
        CAETempDesc nothing;
        EXPECT_EQ(refused.error, SearchThroughRange(range.Get(), 'Repl', refused.params, nothing)) << refused.params;
    }
    // The documents are in the order of opening: 0 is "Third", 1 is "Second" and 2 is "First".
    EXPECT_EQ("apple pie", text(0));
    EXPECT_EQ("an Apple\npear", text(1));
    EXPECT_EQ("pinepear, pear", text(2));
    EXPECT_TRUE(documents[2]->IsDirty());
}

}  // namespace
