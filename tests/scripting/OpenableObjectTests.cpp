// Openable objects: serial ids, the id specifier, the close, save, revert and
// select chains served as events, the save panel (modal and as a sheet) and
// the standard close sheet.

#include "CoreFoundation/ModalAnswers.h"
#include "ScriptingTestSupport.h"
#include "TestSupport.h"
#include "foundation/Exception.h"
#include "scripting/AEDispatcher.h"
#include "scripting/AEObjectModelCodes.h"
#include "scripting/AEResolveState.h"
#include "scripting/AEUtilities.h"
#include "scripting/CAEObjectSpecifier.h"
#include "scripting/CAERecord.h"
#include "scripting/MAEOpenableObject.h"
#include "scripting/TAEServerEvent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr DescType kTestClass = 'TOpn';

// The caller owns the returned string and must release it or pass the ownership on, as the Copy
// methods below do.
CFStringRef MakeString(const char* text) { return CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8); }

class TestDelegate : public AESavePanelDelegate {
public:
    // ConfigureSavePanelDelegate stores the 7 from GetSaveOptions here, and ReadSavePanelDelegate
    // returns it plus one. An applied value of 8 therefore shows that the options passed through
    // the delegate in both directions.
    SInt32 shown = 0;  // the options value the delegate was given
};

// Stands in for a document or window: plain fields decide what the overrides answer, and counters
// and lists record what the base class asked of it, in order.
class TestOpenable : public MAEOpenableObject {
public:
    DescType GetClass() override { return kTestClass; }
    bool IsKindOfClass(DescType cls) override {
        // Setting isWindow makes the same object count as a window, which the tests use to give it
        // a sheet parent.
        return cls == kTestClass || (isWindow && cls == 'cwin') || MAEOpenableObject::IsKindOfClass(cls);
    }
    bool IsDirty() override { return dirty; }
    // Counts the attempt and clears the dirty flag even when saveWorks is false; only the result
    // tells the caller that the save failed.
    bool Save(AEFileRecord* file, TAEServerEvent*) override {
        ++saves;
        savedToFile = file && file->IsSet();
        // Cleared first, so that a save without a file does not leave the path of an earlier one
        // behind.
        savedPath.clear();
        if (savedToFile)
            if (NSURL* url = file->GetURL())
                savedPath = CFStringGetUTF8(CFURLGetString(reinterpret_cast<CFURLRef>(url)));
        dirty = false;
        return saveWorks;
    }
    bool Revert(AEFileRecord*, TAEServerEvent*) override {
        ++reverts;
        dirty = false;
        return true;
    }
    bool CloseAfterEvent(int savingOption, TAEServerEvent* event) override {
        // The option is noted before the base class acts, so a close that is then cancelled still
        // appears in the list.
        closedWith.push_back(savingOption);
        return MAEOpenableObject::CloseAfterEvent(savingOption, event);
    }
    // An empty name gives null, which lets a test play an object that has no name to offer.
    CFStringRef CopyDisplayName() override { return name.empty() ? nullptr : MakeString(name.c_str()); }
    CFStringRef CopyDefaultSaveName() override { return saveName.empty() ? nullptr : MakeString(saveName.c_str()); }
    CFURLRef CopyDefaultSaveDirectory() override {
        if (folder.empty())
            return nullptr;
        CFStringRef path = MakeString(folder.c_str());
        // The last argument marks the path as a directory, as this is the folder and not the file.
        CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, true);
        CFRelease(path);
        return url;
    }
    CFArrayRef CopyAllowedFileTypes() override {
        if (types.empty())
            return nullptr;
        CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        for (const std::string& type : types) {
            CFStringRef text = MakeString(type.c_str());
            // The array retains what is appended, so the local reference is released right after.
            CFArrayAppendValue(array, text);
            CFRelease(text);
        }
        return array;
    }
    AESavePanelDelegate* CreateSavePanelDelegate() override {
        // Without withDelegate there is no delegate, and no options pass through the panel.
        return withDelegate ? (new TestDelegate)->initWithObject(this) : nullptr;
    }
    void GetSaveOptions(AERecord& options) override {
        // The record is made before anything is put in it, since the caller's descriptor may not
        // be a record yet.
        CAERecord::Over(options).MakeRecord(0);
        CAERecord::Over(options).PutSInt32('ptxe', 7, 0);
    }
    void ConfigureSavePanelDelegate(AESavePanelDelegate* delegate, const AERecord& options) override {
        static_cast<TestDelegate*>(delegate)->shown = CAERecord::Over(options).GetSInt32('ptxe', 0, 0);
    }
    void ReadSavePanelDelegate(AESavePanelDelegate* delegate, AERecord& options) override {
        CAERecord::Over(options).MakeRecord(0);
        CAERecord::Over(options).PutSInt32('ptxe', static_cast<TestDelegate*>(delegate)->shown + 1, 0);
    }
    void ApplySaveOptions(const AERecord& options) override {
        appliedEncoding = CAERecord::Over(options).GetSInt32('ptxe', 0, kAEFlagQuiet);
    }
    void CloseSheetAnswered(int answer) override { sheetAnswers.push_back(answer); }

    bool dirty = false;
    bool isWindow = false;
    bool saveWorks = true;
    bool savedToFile = false;
    std::string savedPath;  // the saved file's URL
    bool withDelegate = false;
    int saves = 0;
    int reverts = 0;
    SInt32 appliedEncoding = 0;
    std::vector<int> closedWith;
    std::vector<int> sheetAnswers;
    std::string name = "thing";
    std::string saveName;
    std::string folder;
    std::vector<std::string> types;
};

class OpenableEvents : public ::testing::Test {
protected:
    void TearDown() override { AEDisposeDesc(&fEvent); }

    // Serves the event to the object as its resolved target; the status, or the status raised.
    template <class... Args>
    OSStatus Serve(AEEventClass eventClass, AEEventID eventID, const char* format, Args... args) {
        // Frees the previous event, so a test may call Serve several times. The latest event stays
        // in fEvent afterwards, and a test can look at what handling added to it.
        AEDisposeDesc(&fEvent);
        EXPECT_EQ(noErr, AEBuildSelfEvent(&fEvent, eventClass, eventID, format, args...));
        // A null reply descriptor is what a handler gets when the sender wants no answer.
        AppleEvent noReply{typeNull, nullptr};
        SmartPtr<TAEServerEvent> server = TAEServerEvent::New(fEvent, noReply, &fDispatcher);
        // The target is filled in by hand as already resolved, so the events need no direct object
        // and no lookup is involved.
        AEResolveState target;
        target.resolved = fObject.Get();
        target.status = kAEValueStatusDeliver;
        try {
            return fObject->HandleEvent(*server, target, 0, nullptr);
        } catch (const Exception& e) {
            // Failures may come back as a status or as an exception; folding both into one value
            // lets the tests compare a single code.
            return e.GetError();
        }
    }

    SmartPtr<TestOpenable> fObject{new TestOpenable};
    AEDispatcher fDispatcher;
    AppleEvent fEvent{typeNull, nullptr};
};

}  // namespace

TEST(OpenableIdentity, IdsCountUpAcrossClassesAndAreNeverReused) {
    // Nothing here assumes that numbering starts at 1, because other tests in the same process may
    // have used ids already. Only the steps after firstID are checked.
    SmartPtr<TestOpenable> first(new TestOpenable);
    UInt32 firstID = first->GetUniqueID();
    EXPECT_GE(firstID, 1u);
    first = nullptr;  // gone: its id is not given again
    SmartPtr<TestOpenable> second(new TestOpenable);
    SmartPtr<TestOpenable> third(new TestOpenable);
    EXPECT_EQ(firstID + 1, second->GetUniqueID());
    EXPECT_EQ(firstID + 2, third->GetUniqueID());

    CAETempDesc id;
    // The id is also readable as a property. It is unsigned in the object but travels as a signed
    // long, hence the casts in the comparisons.
    EXPECT_EQ(typeSInt32, third->GetPropertyData('ID  ', id, typeWildCard, 0, nullptr, nullptr));
    EXPECT_EQ(SInt32(third->GetUniqueID()), id.GetSInt32());
    DescType type = 0;
    int size = 0;
    EXPECT_EQ(7, third->GetPropertyInfo('ID  ', typeWildCard, &type, &size, 0, nullptr));
    EXPECT_EQ(typeSInt32, type);
    EXPECT_EQ(4, size);
}

TEST(OpenableIdentity, TheIdSpecifierNamesTheClassAndIdInsideTheGivenContainer) {
    SmartPtr<TestOpenable> object(new TestOpenable);
    CAEObjectSpecifier specifier;  // the application: the null container
    // The specifier is both input and output: what it holds on entry becomes the container of the
    // new level.
    ASSERT_TRUE(object->MakeUniqueIDSpecifier(specifier));
    EXPECT_EQ(kTestClass, specifier.GetDesiredClass());
    CAETempDesc key;
    EXPECT_EQ(formUniqueID, specifier.GetKeyFormAndData(key));
    EXPECT_EQ(SInt32(object->GetUniqueID()), key.GetSInt32());
    CAETempDesc container;
    specifier.GetContainer(container);
    EXPECT_EQ(typeNull, container.GetType());

    // Wrapped once more: the inner specifier becomes the container.
    SmartPtr<TestOpenable> outer(new TestOpenable);
    ASSERT_TRUE(outer->MakeUniqueIDSpecifier(specifier));
    CAEObjectSpecifier inner;
    specifier.GetContainer(inner);
    CAETempDesc innerKey;
    EXPECT_EQ(formUniqueID, inner.GetKeyFormAndData(innerKey));
    EXPECT_EQ(SInt32(object->GetUniqueID()), innerKey.GetSInt32());
}

TEST_F(OpenableEvents, CloseFollowsEachSavingOption) {
    struct Case {
        const char* savo;
        bool dirty;
        int answer;  // the button the close question gets (none is asked for the base)
        OSStatus status;
        int saves;
        std::vector<int> closedWith;
    };
    // For a changed object, 'yes ' saves first and then closes with the option not to save, so
    // that the file is written once and not twice. An event without the parameter behaves as
    // "ask", and an unknown code such as 'mayb' fails before anything is saved or closed.
    const Case cases[] = {
        {"'savo':'yes '", true, 0, 0, 1, {kAESaveOptionDontSave}},
        // Clean: nothing is saved for the close, the base close itself saves with option 0.
        {"'savo':'yes '", false, 0, 0, 1, {kAESaveOptionSave}},
        {"'savo':'no  '", true, 0, 0, 0, {kAESaveOptionDontSave}},
        // Asking: the base has no question to ask, so a changed object is not closed...
        {"'savo':'ask '", true, 0, userCanceledErr, 0, {}},
        // ...and neither is a clean one, when the close itself resolves "ask".
        {"", false, 0, userCanceledErr, 0, {kAESaveOptionAsk}},
        {"'savo':'mayb'", true, 0, errAEEventFailed, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.savo);
        // A new object for each case starts the counters and lists from empty.
        fObject = SmartPtr<TestOpenable>(new TestOpenable);
        fObject->dirty = c.dirty;
        EXPECT_EQ(c.status, Serve('core', 'clos', c.savo));
        EXPECT_EQ(c.saves, fObject->saves);
        EXPECT_EQ(c.closedWith, fObject->closedWith);
    }
}

TEST_F(OpenableEvents, ASaveThatFailsDuringCloseStopsTheClose) {
    fObject->dirty = true;
    // The save is attempted and reports failure. The empty list below shows that the close was not
    // reached, so unsaved changes are not thrown away.
    fObject->saveWorks = false;
    EXPECT_EQ(errAEEventFailed, Serve('core', 'clos', "'savo':'yes '"));
    EXPECT_TRUE(fObject->closedWith.empty());
}

TEST_F(OpenableEvents, SaveWithAFileSavesThereAndWithoutOneAsksForAPlace) {
    auto folder = testsupport::MakeTemporaryFolder("openable-save");
    CFStringRef path = MakeString((folder / "out.txt").c_str());
    CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, false);
    CAETempDesc file;
    file.SetCFURL(url, typeWildCard);
    CFRelease(url);
    CFRelease(path);
    {
        // A file in the event leaves nothing to ask, so a question here is a failure. The
        // responder still answers with the cancel button so that the panel can end.
        StModalResponder never([](const ModalQuestion& q) {
            ADD_FAILURE() << "asked " << q.title;
            return q.cancelButton;
        });
        // The @ in the format takes a descriptor by pointer, so the file goes into the event with
        // the type it already has.
        EXPECT_EQ(0, Serve('core', 'save', "'kfil':@", file.Ptr()));
        EXPECT_TRUE(fObject->savedToFile);
    }
    fObject->saveName = "chosen.txt";
    fObject->folder = folder.string();
    fObject->withDelegate = true;
    // Counts the questions, because a responder that is not called at all would otherwise pass
    // unnoticed.
    int asked = 0;
    {
        StModalResponder cancel([&](const ModalQuestion& q) {
            ++asked;
            EXPECT_EQ(ModalQuestion::Kind::panel, q.kind);
            EXPECT_TRUE(fObject->IsSavePanelUp());
            return q.cancelButton;
        });
        EXPECT_EQ(userCanceledErr, Serve('core', 'save', ""));
    }
    EXPECT_EQ(1, asked);
    // Still the one save from the first event: cancelling the panel must not reach Save.
    EXPECT_EQ(1, fObject->saves);
    EXPECT_FALSE(fObject->IsSavePanelUp());
    // A second request while the panel is up is refused; the first panel stays marked.
    StModalResponder nested([&](const ModalQuestion&) {
        // Runs while the outer panel is waiting for its answer, which is the only moment at which
        // the refusal can be seen.
        EXPECT_EQ(kAESavePanelBusyErr, scripting_test::RaisedStatus([&] {
                      AEFileRecord inner;
                      fObject->RunModalSavePanel(nullptr, inner);
                  }));
        // The refused inner call must not clear the mark on its way out, since the outer panel is
        // still up.
        EXPECT_TRUE(fObject->IsSavePanelUp());
        return 0;
    });
    EXPECT_EQ(0, Serve('core', 'save', ""));
    EXPECT_EQ(2, fObject->saves);
    EXPECT_TRUE(fObject->savedToFile);
    EXPECT_NE(fObject->savedPath.find("/chosen.txt"), std::string::npos) << fObject->savedPath;
    // The options went through the delegate: shown 7, read back as 8.
    EXPECT_EQ(8, fObject->appliedEncoding);
    // The chosen options are put into the event as well as applied to the object, so code that
    // sees the event later finds the same 8.
    EXPECT_EQ(8, CAERecord::Over(fEvent).GetSInt32('ptxe', 0, kAEFlagQuiet));
    EXPECT_FALSE(fObject->IsSavePanelUp());
}

TEST_F(OpenableEvents, TheSavePanelSavesWhereThePersonChose) {
    const auto folder = testsupport::MakeTemporaryFolder("openable-choose");
    fObject->saveName = "suggested.txt";
    fObject->withDelegate = true;
    fObject->folder = folder.string();
    const std::filesystem::path elsewhere = folder / "elsewhere";
    // The folder has to exist before the panel is asked to pick a file in it.
    std::filesystem::create_directories(elsewhere);
    StModalResponder choose([&](const ModalQuestion& q) {
        EXPECT_EQ(std::filesystem::path(q.directory), folder);
        // A relative path is refused and leaves the choice unchanged; the absolute path on the
        // next line is taken.
        EXPECT_FALSE(q.choosePath("relative.txt"));
        EXPECT_TRUE(q.choosePath((elsewhere / "picked.txt").string()));
        return q.defaultButton;
    });
    EXPECT_EQ(0, Serve('core', 'save', ""));
    // The picked folder and name replace both suggestions, "suggested.txt" and the starting
    // folder.
    EXPECT_NE(fObject->savedPath.find("/elsewhere/picked.txt"), std::string::npos) << fObject->savedPath;
    std::filesystem::remove_all(folder);
}

TEST_F(OpenableEvents, RevertWithoutOptionRevertsAndOtherOptionsFailOrCancel) {
    fObject->dirty = true;
    // 'no  ' is a failure and 'ask ' a cancellation, and neither may call Revert. The count is
    // checked before the two events that do revert.
    EXPECT_EQ(errAEEventFailed, Serve('misc', 'rvrt', "'revo':'no  '"));
    EXPECT_EQ(userCanceledErr, Serve('misc', 'rvrt', "'revo':'ask '"));
    EXPECT_EQ(0, fObject->reverts);
    EXPECT_EQ(0, Serve('misc', 'rvrt', "'revo':'yes '"));
    // Without the parameter the event reverts as with 'yes ', unlike a close without 'savo', which
    // asks.
    EXPECT_EQ(0, Serve('misc', 'rvrt', ""));
    EXPECT_EQ(2, fObject->reverts);
}

TEST_F(OpenableEvents, SelectAndPrintFailInTheBase) {
    EXPECT_EQ(errAEEventFailed, Serve('misc', 'slct', ""));
    EXPECT_EQ(errAEEventFailed, Serve('aevt', 'pdoc', ""));
    // Opening succeeds in the base although select and print fail, so a derived class need not
    // override it to accept the event.
    EXPECT_EQ(0, Serve('aevt', 'odoc', ""));
}

TEST(OpenableSavePanel, OnlyOneOwnTypeRestrictsThePanel) {
    struct Case {
        std::vector<std::string> types;
        bool restricted;
    };
    // A single type of the application's own is the one case that restricts the panel. A public
    // type, a second type or an empty list leaves the person free to choose another extension.
    const Case cases[] = {
        {{"com.orvane.zendrel.text"}, true},
        {{"com.orvane.zendrel.text", "public.plain-text"}, false},
        {{"public.plain-text"}, false},
        {{}, false},
    };
    for (const Case& c : cases) {
        SmartPtr<TestOpenable> object(new TestOpenable);
        object->types = c.types;
        AESavePanel panel;
        CFStringRef name = MakeString("a.txt");
        object->ConfigureSavePanel(name, &panel);
        CFRelease(name);
        EXPECT_EQ(c.restricted, panel.allowedFileTypes != nullptr);
        // The two settings must move together: a list of types with other types still allowed
        // would not restrict the choice.
        EXPECT_EQ(!c.restricted, panel.allowsOtherFileTypes);
        EXPECT_FALSE(panel.extensionHidden);
    }
    // Without a name nothing is configured.
    SmartPtr<TestOpenable> unnamed(new TestOpenable);
    unnamed->types = {"com.orvane.zendrel.text"};
    AESavePanel panel;
    unnamed->ConfigureSavePanel(nullptr, &panel);
    // The type alone would have restricted the panel, so the untouched fields show that the
    // missing name stops the configuration early.
    EXPECT_EQ(nullptr, panel.nameFieldStringValue);
    EXPECT_TRUE(panel.allowsOtherFileTypes);
}

TEST(OpenableSavePanel, TheSheetCompletesLaterWithTheFileOrCancelled) {
    auto folder = testsupport::MakeTemporaryFolder("openable-sheet");
    struct Result {
        // -1 marks a completion that has not run yet; the wait below depends on no real answer
        // having this value.
        int answer = -1;
        bool hadFile = false;
        bool hadOptions = false;
    };
    // Button 0 saves and button 1 cancels. A file and options are handed over only with the first.
    for (int button : {0, 1}) {
        SmartPtr<TestOpenable> object(new TestOpenable);
        object->saveName = "sheet.txt";
        object->folder = folder.string();
        object->withDelegate = true;
        Result result;
        StModalResponder answer([&](const ModalQuestion& q) {
            EXPECT_EQ(ModalQuestion::Kind::sheet, q.kind);
            return button;
        });
        // The completion is a plain function pointer, so the lambda captures nothing and finds its
        // result through the context pointer.
        auto completion = [](int answered, const AEFileRecord* file, const AERecord* options, void* context) {
            auto* r = static_cast<Result*>(context);
            r->answer = answered;
            r->hadFile = file && file->IsSet();
            r->hadOptions = options != nullptr;
        };
        // A missing completion is refused at once, since the answer would have nowhere to go.
        EXPECT_EQ(paramErr, object->RunSavePanel(nullptr, &result));
        EXPECT_EQ(noErr, object->RunSavePanel(completion, &result));
        EXPECT_EQ(-1, result.answer);  // not from inside the sheet's end
        EXPECT_FALSE(object->IsSavePanelUp());
        // Drops the test's own reference while the completion is still queued. If the queued call
        // did not hold one itself, it would run on a deleted object.
        object = nullptr;  // the pending completion keeps the object
        // The completion comes from the main loop, so the loop has to run before the result can be
        // read. The result is a local and must outlive the wait.
        EXPECT_TRUE(testsupport::RunMainLoopUntil([&] { return result.answer != -1; }));
        EXPECT_EQ(button == 0 ? kAEAnswerSave : kAEAnswerCancel, result.answer);
        EXPECT_EQ(button == 0, result.hadFile);
        EXPECT_EQ(button == 0, result.hadOptions);
    }
}

TEST(OpenableCloseSheet, CommandsMapToAnswersAndUnknownOnesLeaveItUp) {
    struct Case {
        int button;
        int answer;
    };
    // The buttons count from 0 in the order Save, Don't Save, Cancel. A sheet that ends without a
    // button, -1, counts as cancelled, so nothing is lost.
    const Case cases[] = {{0, kAEAnswerSave}, {1, kAEAnswerDontSave}, {2, kAEAnswerCancel}, {-1, kAEAnswerCancel}};
    CWindow* parent = reinterpret_cast<CWindow*>(uintptr_t(0x10));  // only compared with null
    for (const Case& c : cases) {
        SmartPtr<TestOpenable> object(new TestOpenable);
        // The completion cannot capture, so it writes to statics. They keep their values between
        // cases and are reset below for each one.
        static int completed;
        static MAEOpenableObject* completedContext;
        completed = -1;
        completedContext = nullptr;
        StModalResponder answer([&](const ModalQuestion& q) {
            EXPECT_EQ(ModalQuestion::Kind::sheet, q.kind);
            EXPECT_EQ((std::vector<std::string>{"Save", "Don\u2019t Save", "Cancel"}), q.buttons);
            EXPECT_TRUE(object->IsCloseSheetUp());
            // A command the sheet does not know is told but leaves it up.
            EXPECT_EQ(eventNotHandledErr, object->HandleCloseSheetCommand('what'));
            EXPECT_TRUE(object->IsCloseSheetUp());
            return c.button;
        });
        auto completion = [](int answered, MAEOpenableObject* context) {
            completed = answered;
            completedContext = context;
        };
        // With neither a message nor a parent window the call is refused, and the completion is
        // not called.
        EXPECT_EQ(paramErr, object->ShowStandardCloseSheet(nullptr, nullptr, nullptr, nullptr, completion,
                                                           object.Get()));
        EXPECT_EQ(noErr, object->ShowStandardCloseSheet(nullptr, CFSTR("Save?"), nullptr, parent, completion,
                                                        object.Get()));
        EXPECT_EQ(c.answer, completed);
        EXPECT_EQ(object.Get(), completedContext);
        // The object is told twice: first the quiet stop for the unknown command, then the real
        // answer. The refused call above adds no entry.
        EXPECT_EQ((std::vector<int>{kAEAnswerStopQuietly, c.answer}), object->sheetAnswers);
        EXPECT_FALSE(object->IsCloseSheetUp());
        // Once the sheet is down even a command it knows is not handled, so a late click cannot
        // answer twice.
        EXPECT_EQ(eventNotHandledErr, object->HandleCloseSheetCommand(kAECloseSheetSaveCommand));
    }
}

TEST(OpenableCloseSheet, AsynchronousConfirmationAnswersAtOnceOrRefuses) {
    SmartPtr<TestOpenable> object(new TestOpenable);
    static int completed;
    completed = -1;
    auto completion = [](int answered, MAEOpenableObject*) { completed = answered; };
    // Both the object to pass back and the completion are required; leaving out either one is
    // refused.
    EXPECT_EQ(paramErr, object->ConfirmCloseAsync(kAESaveOptionSave, completion, nullptr));
    EXPECT_EQ(paramErr, object->ConfirmCloseAsync(kAESaveOptionSave, nullptr, object.Get()));
    object->dirty = true;
    // With a fixed option there is nothing to ask, so the completion runs before the call returns
    // and no main loop is needed.
    EXPECT_EQ(noErr, object->ConfirmCloseAsync(kAESaveOptionSave, completion, object.Get()));
    EXPECT_EQ(kAEAnswerSave, completed);
    // A clean object is closed without saving whatever the option.
    object->dirty = false;
    EXPECT_EQ(noErr, object->ConfirmCloseAsync(kAESaveOptionSave, completion, object.Get()));
    EXPECT_EQ(kAEAnswerDontSave, completed);
    // Asking needs a window to hang the sheet on.
    object->dirty = true;
    completed = -1;
    // Set by hand to show that a refused confirmation clears it; left set, it would carry over
    // into the next attempt to close.
    object->closeScriptRan = true;
    EXPECT_EQ(paramErr, object->ConfirmCloseAsync(kAESaveOptionAsk, completion, object.Get()));
    EXPECT_EQ(-1, completed);
    EXPECT_FALSE(object->closeScriptRan);
}

TEST(OpenableCloseSheet, AskingAWindowShowsTheCloseSheetOnIt) {
    static CWindow* const kWindow = reinterpret_cast<CWindow*>(uintptr_t(0x20));
    // The resolver is global, so it is removed again at the end. Left in place, it would give
    // later tests a window that does not exist.
    SetSheetWindowResolver([](AEValue*) { return kWindow; });
    SmartPtr<TestOpenable> object(new TestOpenable);
    object->dirty = true;
    object->name = "draft";
    // The resolver would return the window for any object; the null shows that the object must
    // also count as a window.
    EXPECT_EQ(nullptr, object->GetSheetParentWindow());  // not a window
    object->isWindow = true;
    EXPECT_EQ(kWindow, object->GetSheetParentWindow());
    static int completed;
    completed = -1;
    std::string asked;
    StModalResponder dontSave([&](const ModalQuestion& q) {
        // The title is copied out because the question is only at hand during the call.
        asked = q.title;
        return 1;  // Don’t Save
    });
    EXPECT_EQ(noErr, object->ConfirmCloseAsync(kAESaveOptionAsk, [](int answer, MAEOpenableObject*) {
        completed = answer;
    }, object.Get()));
    SetSheetWindowResolver(nullptr);
    EXPECT_EQ(kAEAnswerDontSave, completed);
    EXPECT_NE(std::string::npos, asked.find("draft")) << asked;
}

namespace {

struct ReceivedClose {
    // Tells an event that arrived without its parameters from one that did not arrive; the zeros
    // below stay if a parameter is missing.
    bool received = false;
    OSType savingOption = 0;
    DescType directType = 0;
};

OSErr CaptureClose(const AppleEvent* event, AppleEvent*, SRefCon refcon) {
    auto* seen = static_cast<ReceivedClose*>(refcon);
    seen->received = true;
    // Asks for the code as an enumeration and writes it straight into the field, so the buffer
    // size has to match the four bytes of the code.
    AEGetParamPtr(event, 'savo', typeEnumerated, nullptr, &seen->savingOption, sizeof seen->savingOption, nullptr);
    AEDesc direct{typeNull, nullptr};
    // AEGetParamDesc returns a copy that the handler owns, so it is disposed of below after its
    // type is noted.
    if (AEGetParamDesc(event, keyDirectObject, typeWildCard, &direct) == noErr)
        seen->directType = direct.descriptorType;
    AEDisposeDesc(&direct);
    return noErr;
}

}  // namespace

TEST(OpenableClosing, TheCloseEventSentToItselfCarriesTheObjectAndTheChoice) {
    ReceivedClose seen;
    // The handler goes into the application's own table, as the last argument is false, with the
    // local result as its refcon.
    ASSERT_EQ(noErr, AEInstallEventHandler('core', 'clos', &CaptureClose, &seen, false));
    SmartPtr<TestOpenable> object(new TestOpenable);
    object->SendCloseEvent(1);
    // The event is delivered through the main loop, so it has not yet been handled when
    // SendCloseEvent returns.
    EXPECT_TRUE(testsupport::RunMainLoopUntil([&] { return seen.received; }));
    // Removed before the function ends, because the table holds a pointer to a local; a later
    // close event would otherwise write through it.
    AERemoveEventHandler('core', 'clos', &CaptureClose, false);
    // The option 1 passed to SendCloseEvent travels as the code 'no  '.
    EXPECT_EQ(OSType('no  '), seen.savingOption);
    EXPECT_EQ(typeObjectSpecifier, seen.directType);
}
