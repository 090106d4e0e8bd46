// Events to this process, targets of received events, splitting specifiers
// and locations, and the coercion handlers of the object model.

#include "ScriptingTestSupport.h"

#include "TestSupport.h"
#include "CoreServices/Files.h"
#include "scripting/AEUtilities.h"
#include "scripting/CAEObjectSpecifier.h"
#include "scripting/CTempAppleEvent.h"

#include <atomic>
#include <filesystem>
#include <fstream>

using namespace scripting_test;
using namespace testsupport;
using namespace std::chrono_literals;

namespace {

constexpr AEEventClass kTestClass = FourCharCodeFromText("QLut");
constexpr DescType kDocument = FourCharCodeFromText("docu");
constexpr DescType kWord = FourCharCodeFromText("cwor");

std::atomic<int> gHandled{0};
std::atomic<SInt32> gLastValue{0};

// Answers the direct object's 'long' plus one as the result; 'fail' answers errn -50.
OSErr EchoHandler(const AppleEvent* event, AppleEvent* reply, SRefCon) {
    ++gHandled;
    SInt32 value = 0;
    AEGetParamPtr(event, keyDirectObject, typeSInt32, nullptr, &value, sizeof value, nullptr);
    gLastValue = value;
    if (value < 0)
        return OSErr(value);
    SInt32 result = value + 1;
    if (reply && reply->descriptorType != typeNull)
        AEPutParamPtr(reply, keyDirectObject, typeSInt32, &result, sizeof result);
    return noErr;
}

struct EchoInstalled {
    explicit EchoInstalled(AEEventID id) : fID(id) {
        EXPECT_EQ(noErr, AEInstallEventHandler(kTestClass, id, EchoHandler, 0, false));
    }
    ~EchoInstalled() { AERemoveEventHandler(kTestClass, fID, EchoHandler, false); }
    AEEventID fID;
};

void MakeWordOfDocument(CAEObjectSpecifier& word) {
    word.SetIndex(kDocument, 2, 0);
    word.SetIndex(kWord, 3, 0);
}

}  // namespace

TEST(AESendToSelf, RoundTrips) {
    EchoInstalled echo(FourCharCodeFromText("echo"));
    gHandled = 0;
    CTempAppleEvent reply;
    EXPECT_EQ(noErr, AESendToSelf(kTestClass, echo.fID, 0, reply.Ptr(), "'----':41"));
    EXPECT_EQ(42, reply.GetSInt32(keyDirectObject, 0, 0));
    EXPECT_EQ(1, gHandled.load());

    // No reply holder: queued on the main loop.
    EXPECT_EQ(noErr, AESendToSelf(kTestClass, echo.fID, 0, nullptr, "'----':7"));
    EXPECT_TRUE(RunMainLoopUntil([] { return gHandled.load() == 2; }));
    EXPECT_EQ(7, gLastValue.load());

    EXPECT_EQ(noErr, AESendToSelfAsync(kTestClass, echo.fID, 0, "'----':9"));
    EXPECT_TRUE(RunMainLoopUntil([] { return gHandled.load() == 3; }));
    EXPECT_EQ(9, gLastValue.load());

    CTempAppleEvent built;
    CAETempDesc direct;
    direct.SetSInt32(5);
    ASSERT_EQ(noErr, AECreateSelfEvent(kTestClass, echo.fID, built.Ptr(), direct.Ptr()));
    EXPECT_EQ(5, built.GetSInt32(keyDirectObject, 0, 0));
    CTempAppleEvent bare;
    EXPECT_EQ(noErr, AEBuildSelfEvent(bare.Ptr(), kTestClass, echo.fID, nullptr));
    EXPECT_EQ(errAEBuildSyntaxError, AESendToSelf(kTestClass, echo.fID, 0, nullptr, "'----':{"));
}

TEST(AESendToSelf, ScriptCommentsAreNotExecuted) {
    EchoInstalled comment(FourCharCodeFromText("cmnt"));
    gHandled = 0;
    // There is no recorder to take the comment; nothing is handled.
    EXPECT_EQ(noErr, AERecordScriptCommentCString("a comment"));
    RunMainLoopFor(50ms);
    EXPECT_EQ(0, gHandled.load());
}

TEST(CTempAppleEvent, SendsAndRaisesTheReplysError) {
    EchoInstalled echo(FourCharCodeFromText("tmp1"));
    OSErr err = 1;
    CTempAppleEvent event(kTestClass, echo.fID, &err);
    ASSERT_EQ(noErr, err);
    EXPECT_TRUE(event.fIgnoreTimeout);
    event.BuildParameters("'----':@", [] {
        static CAETempDesc d;
        d.SetSInt32(1);
        return d.Ptr();
    }());
    CTempAppleEvent reply;
    gHandled = 0;
    event.Send(reply.Ptr(), 0, kAENormalPriority, kNoTimeOut);  // mode 0 waits for the reply
    EXPECT_EQ(1, gHandled.load());
    EXPECT_EQ(2, reply.GetSInt32(keyDirectObject, 0, 0));

    CTempAppleEvent failing(kTestClass, echo.fID, &err);
    failing.BuildParameters("'----':-50");
    CTempAppleEvent failReply;
    EXPECT_EQ(-50, RaisedStatus([&] { failing.Send(failReply.Ptr(), 0, kAENormalPriority, kNoTimeOut); }));
    EXPECT_EQ(-50, RaisedStatus([&] { failing.SendDiscardingReply(kAEWaitReply); }));

    CTempAppleEvent byPid(kTestClass, echo.fID, getpid(), &err);
    ASSERT_EQ(noErr, err);
    EXPECT_FALSE(byPid.fIgnoreTimeout);
    EXPECT_EQ(0, RaisedStatus([&] { byPid.SendDiscardingReply(kAEWaitReply); }));
    EXPECT_EQ(errAEBuildSyntaxError, RaisedStatus([&] { byPid.BuildParameters("'----':["); }));
}

namespace {

AppleEvent gSuspended{typeNull, nullptr};
AppleEvent gSuspendedReply{typeNull, nullptr};

// Keeps the event unanswered until the test resumes it.
OSErr SuspendingHandler(const AppleEvent* event, AppleEvent* reply, SRefCon) {
    gSuspended = *event;
    gSuspendedReply = *reply;
    return AESuspendTheCurrentEvent(event);
}

void ResumeSuspended() {
    EXPECT_EQ(noErr, AEResumeTheCurrentEvent(&gSuspended, &gSuspendedReply, kAENoDispatch, 0));
    gSuspended = gSuspendedReply = AppleEvent{typeNull, nullptr};
}

}  // namespace

TEST(CTempAppleEvent, ATimeOutCountsOnlyForOtherAddresses) {
    const AEEventID id = FourCharCodeFromText("slow");
    ASSERT_EQ(noErr, AEInstallEventHandler(kTestClass, id, SuspendingHandler, 0, false));
    OSErr err = 1;
    CTempAppleEvent toSelf(kTestClass, id, &err);
    ASSERT_EQ(noErr, err);
    CTempAppleEvent reply;
    EXPECT_EQ(0, RaisedStatus([&] { toSelf.Send(reply.Ptr(), kAEWaitReply, kAENormalPriority, 2); }));
    ResumeSuspended();

    CTempAppleEvent byPid(kTestClass, id, getpid(), &err);
    ASSERT_EQ(noErr, err);
    CTempAppleEvent pidReply;
    EXPECT_EQ(errAETimeout, RaisedStatus([&] { byPid.Send(pidReply.Ptr(), kAEWaitReply, kAENormalPriority, 2); }));
    ResumeSuspended();
    AERemoveEventHandler(kTestClass, id, SuspendingHandler, false);
}

TEST(AEGetEventTarget, FindsTheTargetWhereverItIs) {
    ASSERT_EQ(noErr, AEInstallCoercionsOnce(nullptr, nullptr));
    CAEObjectSpecifier word;
    MakeWordOfDocument(word);

    CTempAppleEvent textOnly;
    ASSERT_EQ(noErr, AEBuildSelfEvent(textOnly.Ptr(), kTestClass, FourCharCodeFromText("targ"), "'----':" AE_TEXT("x")));
    CAETempDesc out;
    AEKeyword keyword = 1;
    DescType madeClass = 1;
    EXPECT_EQ(errAEDescNotFound, AEGetEventTarget(textOnly, out.Ptr(), &madeClass, 0, &keyword));
    EXPECT_EQ(0u, keyword);

    CTempAppleEvent direct;
    ASSERT_EQ(noErr, AEBuildSelfEvent(direct.Ptr(), kTestClass, FourCharCodeFromText("targ"), "'----':@", word.Ptr()));
    EXPECT_EQ(noErr, AEGetEventTarget(direct, out.Ptr(), nullptr, 0, &keyword));
    EXPECT_EQ(keyDirectObject, keyword);
    EXPECT_EQ(typeObjectSpecifier, out.GetType());

    CTempAppleEvent create;
    ASSERT_EQ(noErr, AEBuildSelfEvent(create.Ptr(), kAECoreSuite, kAECreateElement, "kocl:type(docu)"));
    EXPECT_EQ(noErr, AEGetEventTarget(create, out.Ptr(), &madeClass, 0, &keyword));
    EXPECT_EQ(keyAEInsertHere, keyword);
    EXPECT_EQ(kDocument, madeClass);
    EXPECT_EQ(typeNull, out.GetType());

    CTempAppleEvent createInDirect;
    ASSERT_EQ(noErr, AEBuildSelfEvent(createInDirect.Ptr(), kAECoreSuite, kAECreateElement, "'----':@", word.Ptr()));
    EXPECT_EQ(noErr, AEGetEventTarget(createInDirect, out.Ptr(), &madeClass, 0, &keyword));
    EXPECT_EQ(keyDirectObject, keyword);

    // A location in 'insh' without 'kocl': the class is the one the direct object wants.
    CAETempDesc location;
    ASSERT_EQ(noErr, AECoerceDesc(word.Ptr(), typeInsertionLoc, location.Ptr()));
    CTempAppleEvent createAt;
    ASSERT_EQ(noErr, AEBuildSelfEvent(createAt.Ptr(), kAECoreSuite, kAECreateElement, "insh:@,'----':@",
                                      location.Ptr(), word.Ptr()));
    EXPECT_EQ(noErr, AEGetEventTarget(createAt, out.Ptr(), &madeClass, 0, &keyword));
    EXPECT_EQ(keyAEInsertHere, keyword);
    EXPECT_EQ(kWord, madeClass);
    EXPECT_EQ(typeInsertionLoc, out.GetType());
    // With the flag the direct object comes before 'insh'.
    EXPECT_EQ(noErr, AEGetEventTarget(createAt, out.Ptr(), nullptr, kAETargetDirectObjectFirst, &keyword));
    EXPECT_EQ(keyDirectObject, keyword);

    CTempAppleEvent dispatched;
    ASSERT_EQ(noErr, AEBuildSelfEvent(dispatched.Ptr(), kTestClass, FourCharCodeFromText("targ"), "'----':@", word.Ptr()));
    CAETempDesc text;
    SetText(text, u"anything");
    ASSERT_EQ(noErr, AEPutAttributeDesc(dispatched.Ptr(), keyAEDispatchTarget, text.Ptr()));
    EXPECT_EQ(noErr, AEGetEventTarget(dispatched, out.Ptr(), nullptr, 0, &keyword));
    EXPECT_EQ(keyAEDispatchTarget, keyword) << "'disp' is the target whatever its type";
}

TEST(AESplitInsertionLocation, Cases) {
    CAEObjectSpecifier document;
    document.SetIndex(kDocument, 1, 0);
    CAEObjectSpecifier word(document);
    word.ApplyCoercion();
    word.SetIndex(kWord, 3, 0);

    CAETempDesc container, object;
    DescType position = 0, wordClass = 0;
    EXPECT_EQ(noErr, AESplitInsertionLocation(word, container.Ptr(), &position, object.Ptr(), &wordClass));
    EXPECT_EQ(kAEInside, position);
    EXPECT_EQ(Print(word), Print(container));

    CAETempDesc after;
    DescType afte = kAEAfter;
    ASSERT_EQ(noErr, AEBuildDesc(after.Ptr(), nullptr, "insl{kpos:enum(@),kobj:@}", Size(sizeof afte), &afte,
                                 word.Ptr()));
    EXPECT_EQ(noErr, AESplitInsertionLocation(after, container.Ptr(), &position, object.Ptr(), &wordClass));
    EXPECT_EQ(kAEAfter, position);
    EXPECT_EQ(kWord, wordClass);
    EXPECT_EQ(Print(word), Print(object));
    EXPECT_EQ(Print(document), Print(container));

    CAETempDesc beginning;
    DescType bgng = kAEBeginning;
    ASSERT_EQ(noErr, AEBuildDesc(beginning.Ptr(), nullptr, "{kpos:enum(@),kobj:@}", Size(sizeof bgng), &bgng,
                                 document.Ptr()));
    // The location may be one of the outputs.
    EXPECT_EQ(noErr, AESplitInsertionLocation(beginning, beginning.Ptr(), &position, object.Ptr(), nullptr));
    EXPECT_EQ(kAEBeginning, position);
    EXPECT_EQ(Print(document), Print(beginning));
    EXPECT_EQ(typeNull, object.GetType());

    CAETempDesc odd, missing, text;
    DescType weird = FourCharCodeFromText("wxyz");
    ASSERT_EQ(noErr, AEBuildDesc(odd.Ptr(), nullptr, "{kpos:enum(@),kobj:@}", Size(sizeof weird), &weird,
                                 document.Ptr()));
    Build(missing, "{kpos:'befo'}");
    Build(text, AE_TEXT("x"));
    EXPECT_EQ(errAEWrongDataType, AESplitInsertionLocation(odd, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(errAENotAnObjSpec, AESplitInsertionLocation(missing, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(errAENotAnObjSpec, AESplitInsertionLocation(text, nullptr, nullptr, nullptr, nullptr));
}

TEST(AESplitObjectSpecifier, Fields) {
    CAEObjectSpecifier word;
    MakeWordOfDocument(word);
    DescType wanted = 0, form = 0;
    CAETempDesc container, key;
    EXPECT_EQ(noErr, AESplitObjectSpecifier(word, &wanted, container.Ptr(), &form, key.Ptr()));
    EXPECT_EQ(kWord, wanted);
    EXPECT_EQ(formAbsolutePosition, form);
    EXPECT_EQ(3, key.GetSInt32());
    EXPECT_EQ(typeObjectSpecifier, container.GetType());

    CAETempDesc partial;
    Build(partial, "{form:indx,seld:4}");
    EXPECT_EQ(errAENotAnObjSpec, AESplitObjectSpecifier(partial, &wanted, container.Ptr(), &form, key.Ptr()));
    EXPECT_EQ(formAbsolutePosition, form) << "later fields are still read";
    EXPECT_EQ(4, key.GetSInt32());

    // An insertion location: container, position as form, reference as key data.
    CAETempDesc before, reference;
    DescType befo = kAEBefore;
    ASSERT_EQ(noErr, AEBuildDesc(before.Ptr(), nullptr, "insl{kpos:enum(@),kobj:@}", Size(sizeof befo), &befo,
                                 word.Ptr()));
    EXPECT_EQ(noErr, AESplitObjectSpecifier(before, &wanted, container.Ptr(), &form, reference.Ptr()));
    EXPECT_EQ(kAEBefore, form);
    EXPECT_EQ(kWord, wanted);
    EXPECT_EQ(Print(word), Print(reference));

    CAETempDesc application;
    EXPECT_EQ(noErr, AESplitObjectSpecifier(application, &wanted, nullptr, &form, key.Ptr()));
    EXPECT_EQ(formSelf, form);
    EXPECT_EQ(typeNull, key.GetType());
    CAETempDesc text;
    Build(text, AE_TEXT("x"));
    EXPECT_EQ(errAENotAnObjSpec, AESplitObjectSpecifier(text, nullptr, nullptr, nullptr, nullptr));
}

TEST(AEGetCommonItemType, Lists) {
    CAEObjectSpecifier word;
    MakeWordOfDocument(word);
    struct Case {
        const char* items;
        DescType start;
        DescType expected;
        DescType kind;
    };
    const Case cases[] = {
        {"[]", typeObjectSpecifier, typeObjectSpecifier, typeObjectSpecifier},
        {"[]", typeWildCard, typeWildCard, typeObjectSpecifier},
        {"[@,@]", 0, typeObjectSpecifier, typeObjectSpecifier},
        {"[@,[@,[@]]]", typeObjectSpecifier, typeObjectSpecifier, typeObjectSpecifier},
        {"[@," AE_TEXT("x") "]", typeObjectSpecifier, 0, 0},
        {"[1,2]", typeBest, typeSInt32, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.items);
        CAETempDesc list;
        ASSERT_EQ(noErr, AEBuildDesc(list.Ptr(), nullptr, c.items, word.Ptr(), word.Ptr(), word.Ptr()));
        EXPECT_EQ(c.expected, AEGetCommonItemType(list, c.start));
        EXPECT_EQ(c.kind, AEGetSpecifierKind(list));
    }
    CAETempDesc text;
    Build(text, AE_TEXT("x"));
    EXPECT_EQ(0u, AEGetSpecifierKind(text));
    EXPECT_EQ(typeObjectSpecifier, AEGetSpecifierKind(word));
}

TEST(AEDescToFSRef, PathsAndFolders) {
    auto folder = MakeTemporaryFolder("fsref");
    auto file = folder / "notes.txt";
    std::ofstream(file) << "x";
    struct Case {
        std::string path;
        OSErr status;
        bool isFolder;
    };
    const Case cases[] = {
        {file.string(), noErr, false},
        {folder.string(), noErr, true},
        {(folder / "missing").string(), fnfErr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        CAETempDesc text;
        ASSERT_EQ(noErr, AECreateDesc(typeUTF8Text, c.path.data(), Size(c.path.size()), text.Ptr()));
        FSRef ref{};
        bool isFolder = !c.isFolder;
        EXPECT_EQ(c.status, AEDescToFSRef(text, &ref, &isFolder));
        if (c.status == noErr) {
            EXPECT_EQ(c.isFolder, isFolder);
        }
    }
    CAETempDesc number;
    number.SetSInt32(3);
    FSRef ref{};
    EXPECT_NE(noErr, AEDescToFSRef(number, &ref, nullptr));
}

TEST(AETypeCoercions, Handlers) {
    ASSERT_EQ(noErr, AEInstallCoercionsOnce(nullptr, nullptr));
    EXPECT_EQ(noErr, AEInstallCoercionsOnce(nullptr, nullptr));
    EXPECT_EQ(nullptr, AEGetSendIdleProc());

    CAEObjectSpecifier property;
    property.SetProperty(FourCharCodeFromText("pnam"));
    CAEObjectSpecifier word;
    MakeWordOfDocument(word);
    CAETempDesc enumerated, shortType, text;
    enumerated.SetFourCharCode(FourCharCodeFromText("abcd"), typeEnumerated);
    shortType.SetData("ab", 2, typeType);
    Build(text, AE_TEXT("x"));

    struct Case {
        const char* name;
        const AEDesc* from;
        DescType to;
        OSErr status;
        OSType code;
    };
    const Case cases[] = {
        {"property specifier to pID", property.Ptr(), typePropertyID, noErr, FourCharCodeFromText("pnam")},
        {"property specifier to cID", property.Ptr(), typeClassID, noErr, FourCharCodeFromText("pnam")},
        {"element specifier to pID", word.Ptr(), typePropertyID, errAECoercionFail, 0},
        {"enum to cID", enumerated.Ptr(), typeClassID, noErr, FourCharCodeFromText("abcd")},
        {"short code to pID", shortType.Ptr(), typePropertyID, noErr, 0},
        {"text to pID", text.Ptr(), typePropertyID, errAECoercionFail, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CAETempDesc result;
        EXPECT_EQ(c.status, AECoerceDesc(c.from, c.to, result.Ptr()));
        if (c.status == noErr) {
            EXPECT_EQ(c.to, result.GetType());
            EXPECT_EQ(c.code, result.GetFourByteValue(c.to, 0));
            CAETempDesc asType;
            ASSERT_EQ(noErr, AECoerceDesc(result.Ptr(), typeType, asType.Ptr()));
            EXPECT_EQ(typeType, asType.GetType());
            EXPECT_EQ(c.code, asType.GetFourByteValue(typeType, 0));
        }
    }

    CAETempDesc location;
    ASSERT_EQ(noErr, AECoerceDesc(word.Ptr(), typeInsertionLoc, location.Ptr()));
    EXPECT_EQ(typeInsertionLoc, location.GetType());
    CAETempDesc container;
    DescType position = 0;
    EXPECT_EQ(noErr, AESplitInsertionLocation(location, container.Ptr(), &position, nullptr, nullptr));
    EXPECT_EQ(kAEInside, position);
    EXPECT_EQ(Print(word), Print(container));

    auto folder = MakeTemporaryFolder("fss");
    std::string path = folder.string();
    CAETempDesc pathText;
    ASSERT_EQ(noErr, AECreateDesc(typeUTF8Text, path.data(), Size(path.size()), pathText.Ptr()));
    CAEObjectSpecifier posixFile;
    posixFile.SetKeyData(cPOSIXFile, formName, typeUTF8Text, path.data(), Size(path.size()));
    CAETempDesc fss;
    ASSERT_EQ(noErr, AECoerceDesc(posixFile.Ptr(), typeFSS, fss.Ptr()));
    EXPECT_EQ(typeFSS, fss.GetType());
    EXPECT_EQ(Size(sizeof(FSRef)), AEGetDescDataSize(fss.Ptr()));
    CAETempDesc wrong;
    EXPECT_EQ(errAECoercionFail, AECoerceDesc(word.Ptr(), typeFSS, wrong.Ptr()));
}
