// The event dispatcher: the handler routine, the target search, the requested
// type, transactions, the save option and the file parameter.

#include "scripting/AEDispatcher.h"

#include "CoreServices/Volumes.h"
#include "foundation/CPrefManager.h"
#include "scripting/AEFileRecord.h"

#include "ServerTestObjects.h"

#include <filesystem>
#include <optional>

using namespace servertest;
using scripting_test::Code;
using scripting_test::RaisedStatus;

namespace {

constexpr DescType C(const char (&text)[5]) { return FourCharCodeFromText(text); }

// Gives "-" both for null and for a value of another class, which the tables below use as the mark
// for "nothing resolved".
std::string NameOf(AEValue* value) {
    auto* object = dynamic_cast<TestObject*>(value);
    return object ? object->name : std::string("-");
}

// ---------------------------------------------------------------------------
// The handler routine

class DispatcherTest : public ServerTest {};

// The hook would accept any event, so a count of zero shows that the request was turned away
// before the application was asked.
TEST_F(DispatcherTest, DynamicTerminologyRequestIsDeclinedWithoutServing) {
    app->onEvent = [](TAEServerEvent&, AEResolveState&) { return int(kAEValueStatusDone); };
    CAETempDesc event, reply;
    MakeEvent(event, kTestEventClass, C("gdut"), "");
    EXPECT_EQ(errAEEventNotHandled, SendAndWait(event, reply));
    EXPECT_EQ(0, app->eventsSeen);
}

// A handled event leaves its result under the direct object key and no error number at all, not
// even a zero.
TEST_F(DispatcherTest, HandledEventAnswersZeroAndItsResult) {
    app->onEvent = [](TAEServerEvent& event, AEResolveState&) {
        event.CheckForMissedParams();
        CAETempDesc result;
        result.SetSInt32(42);
        event.SetResultDesc(result, true);
        event.SetReplyType(typeWildCard, 0);
        return int(kAEValueStatusDone);
    };
    CAETempDesc event, reply;
    MakeEvent(event, kTestEventClass, C("answ"), "");
    EXPECT_EQ(noErr, SendAndWait(event, reply));
    EXPECT_EQ(1, app->eventsSeen);
    EXPECT_EQ(42, ReplyLong(reply, keyDirectObject));
    EXPECT_FALSE(ReplyHas(reply, keyErrorNumber));
}

// A failing event without a reply writes nothing, and its code is still the result.
TEST_F(DispatcherTest, FailureWithoutReplyIsTheHandlersResult) {
    // The return type is spelled out because the body only raises and has no return statement from
    // which it could be deduced as int.
    app->onEvent = [](TAEServerEvent&, AEResolveState&) -> int { RaiseOSErr(CODE_LOCATION, 12345); };
    CAETempDesc event;
    MakeEvent(event, kTestEventClass, C("fail"), "");
    SInt16 sameProcess = kAESameProcess;  // no alert for our own events
    ASSERT_EQ(noErr, AEPutAttributePtr(event.Ptr(), keyEventSourceAttr, typeSInt16, &sameProcess, sizeof sameProcess));
    AEEventHandlerUPP handler = nullptr;
    SRefCon record = nullptr;
    // Fetches the installed handler and calls it directly with a null descriptor as the reply.
    // Sent in the usual way, the event would be given a reply, and this case could not be reached.
    ASSERT_EQ(noErr, AEGetEventHandler(kTestEventClass, typeWildCard, &handler, &record, false));
    AppleEvent noReply{typeNull, nullptr};
    EXPECT_EQ(12345, handler(event.Ptr(), &noReply, record));
    // The reply must still be null in type and in data: the error is reported through the return
    // value alone.
    EXPECT_EQ(typeNull, noReply.descriptorType);
    EXPECT_EQ(nullptr, noReply.dataHandle);
}

// The log of received events goes through the redaction: no password in clear.
TEST_F(DispatcherTest, ReceivedEventLogHidesPasswords) {
    // The dispatcher reads its logging switch from the shared preferences, so they have to exist
    // before the event is sent. The test makes them and disposes them again at its end.
    ASSERT_EQ(noErr, CPrefManager::MakeShared());
    CPrefManager::Shared()->SetBoolean(CFSTR("DebugAppleEvents"), true);
    app->onEvent = [](TAEServerEvent& event, AEResolveState&) {
        CAETempDesc password;
        // Takes the password out of the event before CheckForMissedParams, which would otherwise
        // find a parameter nobody had read.
        CAERecord::Over(event.GetEvent()).GetParamDesc(C("pass"), password, typeWildCard, 0);
        event.CheckForMissedParams();
        return int(kAEValueStatusDone);
    };
    std::string log;
    {
        StCaptureLog capture;
        CAETempDesc event, reply;
        MakeEvent(event, kTestEventClass, C("logd"), "pass:" AE_TEXT("hunter2"));
        EXPECT_EQ(noErr, SendAndWait(event, reply));
        log = capture.Text();
    }
    CPrefManager::Shared()->SetBoolean(CFSTR("DebugAppleEvents"), false);
    CPrefManager::DisposeShared();
    // The log must show that the event was written and that something was hidden in it. Without
    // the first two checks an empty log would pass the third.
    EXPECT_NE(std::string::npos, log.find("Received event: ")) << log;
    EXPECT_NE(std::string::npos, log.find("<redacted>")) << log;
    EXPECT_EQ(std::string::npos, log.find("hunter2")) << log;
}

// ---------------------------------------------------------------------------
// The target

struct TargetCase {
    const char* label;
    const char* params;      // AEBuild parameters; @ stands for the specifier of `object`
    const char* object;      // the element the specifier names (nullptr: none given)
    // What FindTarget returns: the parameter that gave the target, or 0 when none did.
    DescType keyword;
    // The key form expected, or 0 to leave it unchecked. In the insertion rows the position, such
    // as kAEEnd, is expected in this field.
    DescType form;
    const char* container;   // name of the state's container
    const char* resolved;    // name of the resolved value, "-" for none
    // The number of items when the direct object is a list, otherwise -1.
    long count;
    DescType desiredClass;   // 0: not checked
};

// A direct object that names nothing, or is no specifier at all, still counts as the target
// parameter and becomes key data with formData. An insertion next to something missing is treated
// as if no target had been given: keyword 0 and formSelf. At the end of "a" the container is "a"
// itself, but before "b" it is the application, with "b" as the resolved neighbour.
const TargetCase kTargetCases[] = {
    {"no direct object", "", nullptr, 0, formSelf, "app", "-", -1, 0},
    {"direct object names an element", "'----':@", "b", keyDirectObject, 0, "app", "b", -1, 0},
    {"direct object names nothing", "'----':@", "zzz", keyDirectObject, formData, "app", "-", -1, 0},
    {"direct object is a list of specifiers", "'----':[@,@]", "a", keyDirectObject, formData, "app", "-", 2, 0},
    {"direct object is plain data", "'----':42", nullptr, keyDirectObject, formData, "app", "-", -1, 0},
    {"insertion at the end of an element", "insh:insl{kobj:@,kpos:enum('end ')},kocl:type(TObj)", "a",
     C("insh"), kAEEnd, "a", "-", -1, kTestObjectClass},
    {"insertion before an element", "insh:insl{kobj:@,kpos:enum(befo)},kocl:type(TObj)", "b", C("insh"),
     kAEBefore, "app", "b", -1, kTestObjectClass},
    {"insertion next to nothing", "insh:insl{kobj:@,kpos:enum(befo)}", "zzz", 0, formSelf, "app", "-", -1, 0},
};

TEST_F(DispatcherTest, FindTargetTable) {
    for (const TargetCase& c : kTargetCases) {
        SCOPED_TRACE(c.label);
        CAETempDesc specifier, event;
        if (c.object)
            NamedSpecifier(specifier, c.object);
        // The specifier is passed twice because the list row has two @ signs. Rows without an
        // object leave it null and have no @ to fill.
        MakeEvent(event, kTestEventClass, C("targ"), c.params, specifier.Ptr(), specifier.Ptr());
        AppleEvent noReply{typeNull, nullptr};
        SmartPtr<TAEServerEvent> server = TAEServerEvent::New(event, noReply, &TestDispatcher());
        AEResolveState target(kAEOperationContainerFirst);
        // The streamed call is evaluated only when the comparison fails, so in a passing run
        // FindTarget is called once for each state.
        EXPECT_EQ(c.keyword, TestDispatcher().FindTarget(*server, target, kAEFlagQuiet))
            << Code(TestDispatcher().FindTarget(*server, target, kAEFlagQuiet));
        if (c.form) {
            EXPECT_EQ(Code(c.form), Code(target.key.keyForm));
        }
        EXPECT_EQ(c.container, NameOf(target.container));
        EXPECT_EQ(c.resolved, NameOf(target.resolved));
        EXPECT_EQ(c.count, target.key.count);
        if (c.desiredClass) {
            EXPECT_EQ(Code(c.desiredClass), Code(target.key.desiredClass));
        }
    }
}

// An insertion location without a position cannot be understood at all. That raises even with the
// quiet flag, unlike a well-formed location whose object is missing.
TEST_F(DispatcherTest, InsertionLocationThatCannotBeSplitRaises) {
    CAETempDesc specifier, event;
    NamedSpecifier(specifier, "a");
    MakeEvent(event, kTestEventClass, C("targ"), "insh:insl{kobj:@}", specifier.Ptr());
    AppleEvent noReply{typeNull, nullptr};
    SmartPtr<TAEServerEvent> server = TAEServerEvent::New(event, noReply, &TestDispatcher());
    AEResolveState target;
    EXPECT_EQ(errAENotAnObjSpec, RaisedStatus([&] { TestDispatcher().FindTarget(*server, target, kAEFlagQuiet); }));
}

// One row for the requested type: what the event asks for, what the key holds, and the form and
// class the key has afterwards.
struct RequestedTypeCase {
    const char* label;
    const char* params;
    bool objectKey;          // the key data is the specifier of "b"
    DescType form;
    DescType desiredClass;
    const char* value;
};

// A key that names an object wins: the form becomes formSelf and the class is that of the object.
// Otherwise the class comes from the event: the wildcard for no type, the type itself for exactly
// one, and keyAERequestedType as a marker when there are several.
const RequestedTypeCase kRequestedTypeCases[] = {
    {"object key", "", true, formSelf, kTestObjectClass, "b"},
    {"no requested type", "", false, formData, typeWildCard, "-"},
    {"one requested type", "rtyp:[type(TEXT)]", false, formData, typeChar, "-"},
    {"several requested types", "rtyp:[type(TEXT),type(long)]", false, formData, keyAERequestedType, "-"},
};

TEST_F(DispatcherTest, GetRequestedTypeTable) {
    for (const RequestedTypeCase& c : kRequestedTypeCases) {
        SCOPED_TRACE(c.label);
        CAETempDesc event;
        MakeEvent(event, kTestEventClass, C("rtyp"), c.params);
        AppleEvent noReply{typeNull, nullptr};
        SmartPtr<TAEServerEvent> server = TAEServerEvent::New(event, noReply, &TestDispatcher());
        // The count starts at 5 so that the -1 expected below can only come from the call.
        AEObjectSpec key(DescType(0), 0, 5);
        // A plain integer serves as key data that names no object.
        if (c.objectKey)
            NamedSpecifier(key.BeginData(), "b");
        else
            key.BeginData().SetSInt32(7);
        SmartPtr<AEValue> value = TestDispatcher().GetRequestedType(*server, key);
        EXPECT_EQ(Code(c.form), Code(key.keyForm));
        EXPECT_EQ(Code(c.desiredClass), Code(key.desiredClass));
        EXPECT_EQ(-1, key.count);
        EXPECT_EQ(c.value, NameOf(value));
    }
}

// ---------------------------------------------------------------------------
// Transactions

TEST(AETransactionTest, IdsAreNeverZeroAndIncrease) {
    SInt32 first = AETransaction::NewID();
    SInt32 second = AETransaction::NewID();
    EXPECT_NE(0, first);
    EXPECT_EQ(first + 1, second);
}

// One transaction is current at a time. Beginning it again nests, and each begin needs its own end
// before another id can start.
TEST(AETransactionTest, SameIdNestsAndOthersWaitUntilTheLastEnd) {
    const SInt32 one = AETransaction::NewID();
    const SInt32 other = AETransaction::NewID();
    struct Step {
        enum { kBegin, kEnd } op;
        SInt32 id;
        bool expected;
    };
    // The first two steps bring "one" to depth 2, and "other" can neither begin nor end. One end
    // leaves depth 1, so "other" is still refused; the next end frees the place. A further end of
    // "one" fails, "other" now begins and ends, and id 0 is refused even though nothing is
    // current.
    const Step steps[] = {
        {Step::kBegin, one, true},  {Step::kBegin, one, true},    {Step::kBegin, other, false},
        {Step::kEnd, other, false}, {Step::kEnd, one, true},      {Step::kBegin, other, false},
        {Step::kEnd, one, true},    {Step::kEnd, one, false},     {Step::kBegin, other, true},
        {Step::kEnd, other, true},  {Step::kBegin, 0, false},
    };
    int index = 0;
    for (const Step& step : steps) {
        // The steps depend on each other, so the index in the trace tells which one went wrong
        // first.
        SCOPED_TRACE(index++);
        bool answer = step.op == Step::kBegin ? AETransaction::Begin(step.id) : AETransaction::End(step.id);
        EXPECT_EQ(step.expected, answer);
    }
    // The current transaction is shared by the whole process. Both ids must be closed here, or
    // later tests would find their own begin refused.
    EXPECT_FALSE(AETransaction::IsCurrent(one));
    EXPECT_FALSE(AETransaction::IsCurrent(other));
}

// ---------------------------------------------------------------------------
// The save option and the file parameter

TEST(AEParseSaveOptionTest, Table) {
    struct Case {
        const char* params;
        int expected;
    };
    // Yes, no and ask map to 0, 1 and 2. An event without the option counts as ask, while an
    // unknown value is not taken for the default but raises.
    const Case cases[] = {
        {"savo:enum('yes ')", 0}, {"savo:enum('no  ')", 1}, {"savo:enum('ask ')", 2}, {"", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        CAETempDesc event;
        MakeEvent(event, kAECoreSuite, C("clos"), c.params);
        EXPECT_EQ(c.expected, AEParseSaveOption(event));
    }
    CAETempDesc event;
    MakeEvent(event, kAECoreSuite, C("clos"), "savo:enum(what)");
    EXPECT_EQ(errAEEventFailed, RaisedStatus([&] { AEParseSaveOption(event); }));
}

// Finds a mounted volume on the machine running the test, since the HFS case needs a real name.
// Answers nothing when no volume is suitable, and the caller then leaves that case out.
std::optional<std::pair<std::string, std::string>> SomeVolumeNameAndRoot() {
    // The index starts at 1 and the loop has no limit of its own: it ends at the first index for
    // which no volume is reported.
    for (ItemCount index = 1;; ++index) {
        HFSUniStr255 name{};
        FSRef root{};
        if (FSGetVolumeInfo(kFSInvalidVolumeRefNum, index, nullptr, kFSVolInfoNone, nullptr, &name, &root) != noErr)
            return std::nullopt;
        std::string utf8 =
            scripting_test::Utf8(CFStringCreateWithCharacters(kCFAllocatorDefault, name.unicode, name.length));
        UInt8 path[4096];
        // A name with a colon, slash or tilde would be ambiguous inside a colon path, so it is
        // passed over. The path is asked for only after the name has been accepted.
        if (utf8.empty() || utf8.find_first_of(":/~") != std::string::npos ||
            FSRefMakePath(&root, path, sizeof path) != noErr)
            continue;
        return std::make_pair(utf8, std::string(reinterpret_cast<const char*>(path)));
    }
}

// "(none)" stands for a record without a URL, so that this outcome can be a row in the table too.
std::string PathOf(const AEFileRecord& file) {
    return file.GetURL() ? CFStringGetUTF8(file.GetURL()->path()) : std::string("(none)");
}

// Marks where the event claims to come from. The value is first stored as SInt16, because the
// attribute is written with that type and size whatever the size of the enumeration.
void PutSource(CAEDesc& event, AEEventSource source) {
    SInt16 value = source;
    ASSERT_EQ(noErr, AEPutAttributePtr(event.Ptr(), keyEventSourceAttr, typeSInt16, &value, sizeof value));
}

TEST(AEGetFileParameterTest, PathsUrlsAndMissingParameter) {
    NSAutoreleasePool pool;
    // Relative names in the table are expected under the current folder, so it is read once before
    // the cases are put together.
    const std::string cwd = std::filesystem::current_path().string();
    struct Case {
        const char* label;
        std::string params;
        std::string path;
        OSType fileType;
        int saveOption;
    };
    // Colons alone do not make an HFS path: "dir:file" and "nosuchvolume:b:c" stay file names in
    // the current folder because no mounted volume matches. The last two rows have no file, yet
    // the save option and the file type must still be read. Without a type the wildcard is
    // expected.
    std::vector<Case> cases = {
        {"POSIX path, standardized", "kfil:" AE_TEXT("/tmp/x/../y.txt") ",fltp:type(TEXT)", "/tmp/y.txt",
         C("TEXT"), 2},
        {"one colon is a POSIX name", "kfil:" AE_TEXT("dir:file"), cwd + "/dir:file", typeWildCard, 2},
        {"colons without a volume are a POSIX name", "kfil:" AE_TEXT("nosuchvolume:b:c"),
         cwd + "/nosuchvolume:b:c", typeWildCard, 2},
        {"file URL", "kfil:@,savo:enum('no  ')", "/tmp/z.txt", typeWildCard, 1},
        {"no file", "savo:enum('yes ')", "(none)", typeWildCard, 0},
        {"no file, a file type", "fltp:type(utxt)", "(none)", C("utxt"), 2},
    };
    if (auto volume = SomeVolumeNameAndRoot()) {
        // The root volume's path is already "/". Emptying it gives "/x/y.txt" instead of
        // "//x/y.txt"; another volume keeps its mount path in front.
        const std::string root = volume->second == "/" ? "" : volume->second;
        cases.push_back({"HFS path on a mounted volume", "kfil:\xE2\x80\x9C" + volume->first + ":x:y.txt\xE2\x80\x9D",
                         root + "/x/y.txt", typeWildCard, 2});
    }
    const std::string fileURL = "file:///tmp/z.txt";
    CAETempDesc url;
    ASSERT_EQ(noErr, AECreateDesc(typeFileURL, fileURL.data(), Size(fileURL.size()), url.Ptr()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CAETempDesc event;
        // The URL descriptor is handed to each event, but only the row with @ puts it in.
        MakeEvent(event, kAECoreSuite, C("save"), c.params.c_str(), url.Ptr());
        // The events are marked as coming from another process on this machine, so the table shows
        // which forms of a file such a sender may use.
        PutSource(event, kAELocalProcess);
        AEFileRecord file;
        EXPECT_EQ(c.saveOption, AEGetFileParameter(event, file));
        EXPECT_EQ(c.path, PathOf(file));
        EXPECT_EQ(Code(c.fileType), Code(file.GetFileType()));
    }
}

// Sends the same file reference twice, and only the source attribute differs. From another process
// it is refused as the wrong type of data, from this process it is accepted.
TEST(AEGetFileParameterTest, FileReferencesOnlyFromThisProcess) {
    NSAutoreleasePool pool;
    const std::filesystem::path folder = testsupport::MakeTemporaryFolder("kfil");
    const std::filesystem::path existing = folder / "there.txt";
    std::ofstream(existing) << "x";
    FSRef ref{};
    ASSERT_EQ(noErr, FSPathMakeRef(reinterpret_cast<const UInt8*>(existing.c_str()), &ref, nullptr));
    CAETempDesc reference;
    ASSERT_EQ(noErr, AECreateDesc(typeFSRef, &ref, sizeof ref, reference.Ptr()));

    CAETempDesc outside;
    MakeEvent(outside, kAECoreSuite, C("save"), "kfil:@", reference.Ptr());
    PutSource(outside, kAELocalProcess);
    AEFileRecord refused;
    EXPECT_EQ(errAEWrongDataType, RaisedStatus([&] { AEGetFileParameter(outside, refused); }));
    // The refusal must leave the record unset, so a caller that catches the error holds no
    // half-read file.
    EXPECT_FALSE(refused.IsSet());

    CAETempDesc own;
    MakeEvent(own, kAECoreSuite, C("save"), "kfil:@", reference.Ptr());
    PutSource(own, kAESameProcess);
    AEFileRecord accepted;
    // The event carries no save option, so the answer is 2, ask.
    EXPECT_EQ(2, AEGetFileParameter(own, accepted));
    // Both paths are made canonical before they are compared, since the temporary folder may be
    // reached through a symbolic link and the reference may give the resolved path.
    EXPECT_EQ(std::filesystem::canonical(existing).string(), std::filesystem::canonical(PathOf(accepted)).string());
}

// The descriptor has the file URL type, but its text is a web address. The type alone is not
// enough: the call has to raise, and the record stays unset.
TEST(AEGetFileParameterTest, UrlThatIsNoFileFails) {
    NSAutoreleasePool pool;
    CAETempDesc event;
    const std::string web = "http://example.com/a";
    CAETempDesc url;
    ASSERT_EQ(noErr, AECreateDesc(typeFileURL, web.data(), Size(web.size()), url.Ptr()));
    MakeEvent(event, kAECoreSuite, C("save"), "kfil:@", url.Ptr());
    AEFileRecord file;
    EXPECT_EQ(coreFoundationUnknownErr, RaisedStatus([&] { AEGetFileParameter(event, file); }));
    EXPECT_FALSE(file.IsSet());
}

}  // namespace
