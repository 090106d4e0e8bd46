// Error records, raising, logging, replies and the guards.

#include "foundation/Exception.h"

#include "AppleEvents/AEHelpers.h"
#include "CoreFoundation/CFError.h"
#include "CoreFoundation/NSException.h"
#include "foundation/AEMergeRecords.h"
#include "foundation/DebugLog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>

namespace {

// A key apart from the error keys used here, for parameters that should be stored and read back
// without special treatment.
constexpr AEKeyword kKeyOther = FourCharCodeFromText("othr");

// Owns one Apple event descriptor and disposes of it at the end of the scope. It starts as
// typeNull with no handle, so one that was never filled can be disposed of too. Copying is deleted
// because two owners would dispose of the same handle twice.
struct Desc {
    AEDesc d{typeNull, nullptr};
    Desc() = default;
    Desc(const Desc&) = delete;
    Desc& operator=(const Desc&) = delete;
    ~Desc() { AEDisposeDesc(&d); }
    // Hands out the address for calls that read or fill the descriptor. It does not dispose of
    // what is already held, so a filled one should not be passed as an output again.
    AEDesc* get() { return &d; }
};

// The true makes a record with keyed parameters rather than a plain list. The caller disposes of
// the result, normally by passing the address from a Desc.
OSErr MakeRecord(AEDesc* out) { return AECreateList(nullptr, 0, true, out); }

// Uses EXPECT and not ASSERT because a fatal assertion can only return from a void function. If
// the parameter is missing, the test is marked failed and 0 is returned.
SInt32 ErrorNumber(const AEDesc* reply) {
    SInt32 value = 0;
    EXPECT_EQ(noErr, AEGetParamPtr(reply, keyErrorNumber, typeSInt32, nullptr, &value, sizeof value, nullptr));
    return value;
}

// Reads the parameter in two steps. The wildcard fetch keeps the stored type, so actualType
// reports what was really put there, and only then is the value coerced to UTF-8 for comparing. A
// missing parameter fails the test, so a result of "" means the parameter exists and is empty.
std::string TextParam(const AEDesc* record, AEKeyword key, DescType* actualType = nullptr) {
    Desc value;
    EXPECT_EQ(noErr, AEGetParamDesc(record, key, typeWildCard, value.get()));
    if (actualType)
        *actualType = value.d.descriptorType;
    Desc utf8;
    EXPECT_EQ(noErr, AECoerceDesc(value.get(), typeUTF8Text, utf8.get()));
    // The string is sized from the descriptor because the data has no terminating zero.
    std::string text(size_t(AEGetDescDataSize(utf8.get())), '\0');
    AEGetDescData(utf8.get(), text.data(), Size(text.size()));
    return text;
}

// Runs raise and returns a copy of the StdException it throws, since the caught object ends with
// the handler. The copy has its own error record, which the callers inspect afterwards. Any other
// exception type passes through to the test framework.
template <class F> StdException CatchStd(F&& raise) {
    try {
        raise();
    } catch (const StdException& e) {
        return e;
    }
    ADD_FAILURE() << "nothing was raised";
    // Reached only after the failure is recorded; the function still has to return something, so
    // it gives an exception with error 0.
    return StdException(CODE_LOCATION, 0);
}

// Returns what the action writes to stderr. The capture is ended only after action returns, so an
// action that raises must catch the exception itself, as the EXPECT_THROW inside the lambdas does.
std::string LoggedBy(const std::function<void()>& action) {
    testing::internal::CaptureStderr();
    action();
    return testing::internal::GetCapturedStderr();
}

// A display procedure receives nothing but the exception, so CountingDisplay leaves its results in
// these globals. StDisplayProc zeroes them on installation, which lets each test count from 0.
int gDisplayed = 0;
OSStatus gDisplayedError = 0;
void CountingDisplay(Exception* e) {
    ++gDisplayed;
    gDisplayedError = e->GetError();
}
// Throws a C string, not an Exception, to show that a failure inside the display step is handled
// apart from the error being displayed.
void FailingDisplay(Exception*) { throw "the display failed"; }

// Installs a display procedure for one test.
struct StDisplayProc {
    // Setting a procedure returns the one it replaces, which is kept for the destructor.
    explicit StDisplayProc(ExceptionDisplayProc proc) : fPrevious(SetExceptionDisplayProc(proc)) {
        gDisplayed = 0;
        gDisplayedError = 0;
    }
    // Puts the former procedure back even when a failed ASSERT or an exception leaves the test
    // early, so later tests are not affected.
    ~StDisplayProc() { SetExceptionDisplayProc(fPrevious); }
    ExceptionDisplayProc fPrevious;
};

}  // namespace

TEST(ExceptionLogTest, RaisingLogsWhereExceptCancel) {
    // A cancel by the user is still raised like any other error; only the log line is left out.
    std::string log = LoggedBy([] { EXPECT_THROW(RaiseOSErr(CODE_LOCATION, userCanceledErr), StdException); });
    EXPECT_EQ("", log);

    // The raise on the next line records its own line number, so these two lines must stay next to
    // each other. Inserting a line between them breaks the expected text.
    int line = __LINE__ + 1;
    log = LoggedBy([] { EXPECT_THROW(RaiseOSErr(CODE_LOCATION, -43), StdException); });
    EXPECT_NE(std::string::npos, log.find("Exception: -43 (ExceptionTests.cpp:" + std::to_string(line) + ")"))
        << log;

    // Without a source path the log shows "(unknown file)" but keeps the line number.
    log = LoggedBy([] { StdException(LocationInCode{7, nullptr}, -50).Log(true); });
    EXPECT_NE(std::string::npos, log.find("Exception: -50 ((unknown file):7)")) << log;

    // An exception that carries noErr writes nothing, even when Log is called directly.
    log = LoggedBy([] { StdException(CODE_LOCATION, noErr).Log(true); });
    EXPECT_EQ("", log);
}

TEST(ExceptionLogTest, LocationAndErrorAtLocation) {
    // The two forms differ: the description holds the full path, while FileName gives only the
    // part after the last slash, as seen in the "Exception:" log lines.
    LocationInCode where{12, "/src/foundation/Thing.cpp"};
    CFStringRef description = where.CopyDescription();
    EXPECT_EQ("/src/foundation/Thing.cpp, line 12", CFStringGetUTF8(description));
    CFRelease(description);
    EXPECT_STREQ("Thing.cpp", where.FileName());

    // The error is returned unchanged, so a caller can log and return it in one expression.
    std::string log = LoggedBy([&] { EXPECT_EQ(-1700, LogErrorAtLocation(where, -1700)); });
    EXPECT_NE(std::string::npos, log.find("/src/foundation/Thing.cpp line 12: error -1700")) << log;
    log = LoggedBy([&] { LogErrorAtLocation(where, -1, "while building"); });
    EXPECT_NE(std::string::npos, log.find("line 12: error -1, while building")) << log;
    EXPECT_EQ("", DebugLogCopyPending());  // written at once
}

TEST(ExceptionReplyTest, MessageGoesIntoTheReply) {
    // The message is stored in the exception's own record when it is raised; the steps below only
    // copy it out, so the same exception can fill several replies.
    StdException e = CatchStd([] { RaiseOSErrWithMessage(CODE_LOCATION, -50, CFSTR("x")); });
    EXPECT_EQ(-50, e.GetError());

    Desc reply;
    ASSERT_EQ(noErr, MakeRecord(reply.get()));
    ASSERT_EQ(noErr, e.PutErrorInReply(reply.get(), false));
    EXPECT_EQ(-50, ErrorNumber(reply.get()));
    DescType type = 0;
    EXPECT_EQ("x", TextParam(reply.get(), keyErrorString, &type));
    // A CFString message is stored as Unicode text. A thrown C string takes another path and ends
    // up as typeChar, as the guard tests below show.
    EXPECT_EQ(typeUnicodeText, type);

    // The caller owns the returned string and must release it.
    CFStringRef text = e.CopyErrorString();
    ASSERT_NE(nullptr, text);
    EXPECT_EQ("x", CFStringGetUTF8(text));
    CFRelease(text);

    // A typeNull reply gets nothing unless asked to be made.
    Desc none;
    EXPECT_EQ(noErr, e.PutErrorInReply(none.get(), false));
    EXPECT_EQ(typeNull, none.d.descriptorType);
    // The second argument allows a typeNull reply to be turned into a record first. With false the
    // same call returned noErr and left the descriptor alone.
    ASSERT_EQ(noErr, e.PutErrorInReply(none.get(), true));
    EXPECT_EQ(-50, ErrorNumber(none.get()));
}

TEST(ExceptionReplyTest, StringListMessages) {
    // The message is looked up by list number and index, here list 205, entry 77.
    StdException e = CatchStd([] { RaiseOSErrWithStringListMessage(CODE_LOCATION, -36, 205, 77); });
    EXPECT_EQ(-36, e.GetError());
    EXPECT_EQ("The operation could not be completed.", TextParam(&e.GetErrorRecord(), keyErrorString));
    // An entry that does not exist does not replace the error being raised: -36 is still raised,
    // with an empty message. The parameter itself is present, or TextParam would report a failure.
    StdException missing = CatchStd([] { RaiseOSErrWithStringListMessage(CODE_LOCATION, -36, 205, 999); });
    EXPECT_EQ("", TextParam(&missing.GetErrorRecord(), keyErrorString));
}

TEST(ExceptionReplyTest, ExistingErrorParametersAreKept) {
    StdException e = CatchStd([] { RaiseOSErrWithMessage(CODE_LOCATION, -50, CFSTR("outer")); });
    // One starting state of the reply and what it should hold afterwards. The number 1 stands for
    // "no errn put in", because 0 is itself a case: it means no error, so it is replaced.
    struct Row {
        const char* name;
        SInt32 existingNumber;  // 1 = none
        const char* existingText;
        SInt32 expectedNumber;
        const char* expectedText;
    };
    const Row rows[] = {
        {"empty reply", 1, nullptr, -50, "outer"},
        {"errn 5 stays", 5, nullptr, 5, "outer"},
        {"errn 0 is replaced", 0, nullptr, -50, "outer"},
        {"errs stays", 1, "inner", -50, "inner"},
    };
    for (const auto& row : rows) {
        Desc reply;
        ASSERT_EQ(noErr, MakeRecord(reply.get()));
        if (row.existingNumber != 1)
            AEPutParamPtr(reply.get(), keyErrorNumber, typeSInt32, &row.existingNumber, 4);
        if (row.existingText)
            AEPutParamPtr(reply.get(), keyErrorString, typeChar, row.existingText, Size(strlen(row.existingText)));
        // Number and text are decided separately. In the last row the reply has only a text, so it
        // gains the number -50 but keeps "inner" instead of taking "outer".
        ASSERT_EQ(noErr, e.PutErrorInReply(reply.get(), false)) << row.name;
        EXPECT_EQ(row.expectedNumber, ErrorNumber(reply.get())) << row.name;
        EXPECT_EQ(row.expectedText, TextParam(reply.get(), keyErrorString)) << row.name;
    }

    // Without a message the reply gets the number; the base record gives its number as text.
    StdException plain = CatchStd([] { RaiseOSErr(CODE_LOCATION, -43); });
    // No message gives a null string rather than an empty one, so callers must check before using
    // it.
    EXPECT_EQ(nullptr, plain.CopyErrorString());
    Desc reply;
    ASSERT_EQ(noErr, MakeRecord(reply.get()));
    ASSERT_EQ(noErr, plain.PutErrorInReply(reply.get(), false));
    EXPECT_EQ(-43, ErrorNumber(reply.get()));
    // Asking for the size is a way to test that the parameter is absent without fetching it.
    EXPECT_EQ(errAEDescNotFound, AESizeOfParam(reply.get(), keyErrorString, nullptr, nullptr));

    SilentException silent(CODE_LOCATION, -1708);
    CFStringRef number = silent.CopyErrorString();
    EXPECT_EQ("-1708", CFStringGetUTF8(number));
    CFRelease(number);
}

TEST(ExceptionReplyTest, SilentExceptionsStayQuiet) {
    // Installed so that the Display call below would be counted if it reached the procedure.
    StDisplayProc display(CountingDisplay);
    try {
        RaiseEventNotHandled();
    } catch (Exception& e) {
        EXPECT_TRUE(e.IsSilent());
        EXPECT_EQ(errAEEventNotHandled, e.GetError());
        Desc reply;
        ASSERT_EQ(noErr, MakeRecord(reply.get()));
        // Reports success but adds nothing, although the reply is a valid record and making one is
        // allowed.
        EXPECT_EQ(noErr, e.PutErrorInReply(reply.get(), true));
        // Starts at -1 so that a failed count cannot be taken for an empty record.
        long count = -1;
        AECountItems(reply.get(), &count);
        EXPECT_EQ(0, count);
        e.Display();
    }
    EXPECT_EQ(0, gDisplayed);

    // The guard does not fill a reply for -1708, whatever raised it.
    Desc reply;
    ASSERT_EQ(noErr, MakeRecord(reply.get()));
    // RaiseOSErr throws a StdException, not a silent one, so it is the error number that keeps the
    // reply empty. The status is still returned to the caller.
    EXPECT_EQ(errAEEventNotHandled,
              Exception::CatchAEErrors(reply.get(), [] { RaiseOSErr(CODE_LOCATION, errAEEventNotHandled); }));
    long count = -1;
    AECountItems(reply.get(), &count);
    EXPECT_EQ(0, count);
}

TEST(ExceptionParamTest, FirstRecordedParameterStaysUnlessOverwritten) {
    // No record exists yet; it is made when a parameter is first asked for or put in.
    StdException e(CODE_LOCATION, -1700);
    EXPECT_FALSE(e.HasExpectedType());
    // The second argument says whether an existing parameter may be overwritten. The question has
    // a side effect: it turns the null record into a real one, ready for the put that follows.
    EXPECT_TRUE(e.CanPutErrorParam(kAEErrorExpectedType, false));  // makes the record
    EXPECT_EQ(typeAERecord, e.GetErrorRecord().descriptorType);

    // The last argument is the overwrite flag. The first call stores typeSInt32, the second finds
    // it there and changes nothing, so the type recorded nearest to the failure is the one kept.
    e.SetExpectedType(typeSInt32, true, false);
    e.SetExpectedType(typeChar, true, false);
    EXPECT_FALSE(e.CanPutErrorParam(kAEErrorExpectedType, false));
    EXPECT_TRUE(e.CanPutErrorParam(kAEErrorExpectedType, true));
    DescType type = 0;
    AEGetParamPtr(&e.GetErrorRecord(), kAEErrorExpectedType, typeType, nullptr, &type, 4, nullptr);
    EXPECT_EQ(typeSInt32, type);
    // With true as the second argument, the first SetExpectedType also stored the type under this
    // second key.
    AEGetParamPtr(&e.GetErrorRecord(), kAEKeywordExpectedType, typeType, nullptr, &type, 4, nullptr);
    EXPECT_EQ(typeSInt32, type);
    // With overwriting allowed, typeChar now takes the place of typeSInt32.
    e.SetExpectedType(typeChar, false, true);
    AEGetParamPtr(&e.GetErrorRecord(), kAEErrorExpectedType, typeType, nullptr, &type, 4, nullptr);
    EXPECT_EQ(typeChar, type);

    // The keyword is stored in the offending object parameter with the type typeKeyword, so both
    // questions below are answered with yes.
    e.SetOffendingKeyword(keyDirectObject, false);
    EXPECT_TRUE(e.HasOffendingObject());
    EXPECT_TRUE(e.HasOffendingKeyword());
    Desc object;
    AECreateDesc(typeChar, "obj", 3, object.get());
    // The slot is already taken by the keyword and overwriting is off, so the text object is
    // dropped. That is why the stored type is still typeKeyword and not typeChar.
    e.SetOffendingObject(object.get(), false);
    DescType erobType = 0;
    AESizeOfParam(&e.GetErrorRecord(), kAEErrorOffendingObject, &erobType, nullptr);
    EXPECT_EQ(typeKeyword, erobType);

    // Copies carry their own record.
    StdException copy(e);
    // Adding to the copy must not show up in the original; if both used one handle, the second
    // disposal would also hit freed memory.
    copy.PutErrorParamPtr(kKeyOther, typeChar, "c", 1, true);
    EXPECT_TRUE(copy.HasErrorParam(kKeyOther));
    EXPECT_FALSE(e.HasErrorParam(kKeyOther));

    // The base record holds no parameters.
    SilentException silent(CODE_LOCATION, -1);
    // Even with overwriting allowed, the call has no effect on a SilentException and does not
    // fail.
    silent.SetExpectedType(typeChar, true, true);
    EXPECT_FALSE(silent.HasExpectedType());
}

TEST(ExceptionRaiseTest, ErrorParameterForms) {
    // With noErr both functions are plain calls that return, so they can follow an operation
    // without a test of its result. An exception here would end the test as a failure.
    RaiseOSErrWithErrorParam(CODE_LOCATION, noErr, kKeyOther, typeChar, "x", 1);  // returns
    RaiseAEParamError(CODE_LOCATION, noErr, typeChar, kKeyOther);                  // returns

    // RaiseAEParamError chooses what to record by the error. A missing descriptor records the
    // keyword that was looked for, and the type is left out because it was not the problem.
    StdException missing = CatchStd([] { RaiseAEParamError(CODE_LOCATION, errAEDescNotFound, typeChar, kKeyOther); });
    AEKeyword keyword = 0;
    DescType type = 0;
    // The wildcard type avoids a coercion, so the stored type can be checked as well as the value.
    ASSERT_EQ(noErr, AEGetParamPtr(&missing.GetErrorRecord(), kAEErrorOffendingObject, typeWildCard, &type, &keyword,
                                   4, nullptr));
    EXPECT_EQ(typeKeyword, type);
    EXPECT_EQ(kKeyOther, keyword);
    EXPECT_FALSE(missing.HasExpectedType());

    // A failed coercion is the opposite case: the value was there, so the type that was wanted is
    // recorded and the keyword is not.
    StdException coercion = CatchStd([] { RaiseAEParamError(CODE_LOCATION, errAECoercionFail, typeChar, kKeyOther); });
    DescType expected = 0;
    ASSERT_EQ(noErr, AEGetParamPtr(&coercion.GetErrorRecord(), kAEErrorExpectedType, typeWildCard, &type, &expected,
                                   4, nullptr));
    EXPECT_EQ(typeType, type);
    EXPECT_EQ(typeChar, expected);
    EXPECT_FALSE(coercion.HasOffendingObject());

    // Any error without such a rule, here paramErr, is raised with no record at all, though both
    // arguments were given.
    StdException other = CatchStd([] { RaiseAEParamError(CODE_LOCATION, paramErr, typeChar, kKeyOther); });
    EXPECT_EQ(paramErr, other.GetError());
    EXPECT_EQ(typeNull, other.GetErrorRecord().descriptorType);

    StdException single =
        CatchStd([] { RaiseOSErrWithErrorParam(CODE_LOCATION, -10000, kKeyOther, typeChar, "why", 3); });
    EXPECT_EQ("why", TextParam(&single.GetErrorRecord(), kKeyOther));

    Desc record;
    MakeRecord(record.get());
    AEPutParamPtr(record.get(), kKeyOther, typeChar, "r", 1);
    // The raise takes the record over and leaves the caller's descriptor null. The Desc destructor
    // then has nothing to dispose of, and the handle keeps a single owner, the exception.
    StdException adopted = CatchStd([&] { RaiseOSErrWithAERecord(CODE_LOCATION, -1, record.get()); });
    EXPECT_EQ(typeNull, record.d.descriptorType);  // taken over
    EXPECT_EQ(nullptr, record.d.dataHandle);
    EXPECT_TRUE(adopted.HasErrorParam(kKeyOther));
}

TEST(ExceptionRaiseTest, BuiltRecords) {
    Desc object;
    AECreateDesc(typeChar, "word", 4, object.get());
    // Both parts go into one record: the value that could not be used and the type that was
    // expected.
    StdException withObject =
        CatchStd([&] { RaiseExpectedTypeError(CODE_LOCATION, typeSInt32, object.get(), errAECoercionFail); });
    EXPECT_EQ(errAECoercionFail, withObject.GetError());
    EXPECT_EQ("word", TextParam(&withObject.GetErrorRecord(), kAEErrorOffendingObject));
    DescType expected = 0;
    AEGetParamPtr(&withObject.GetErrorRecord(), kAEErrorExpectedType, typeType, nullptr, &expected, 4, nullptr);
    EXPECT_EQ(typeSInt32, expected);

    // A null object is allowed and simply leaves out the offending object parameter.
    StdException withoutObject =
        CatchStd([] { RaiseExpectedTypeError(CODE_LOCATION, typeSInt32, nullptr, errAEWrongDataType); });
    EXPECT_TRUE(withoutObject.HasExpectedType());
    EXPECT_FALSE(withoutObject.HasOffendingObject());

    // Uses the same parameter and type as SetOffendingKeyword, so a reader of the record need not
    // know which way the keyword came in.
    StdException keyword = CatchStd([] { RaiseOffendingKeywordError(CODE_LOCATION, kKeyOther, -1715); });
    DescType type = 0;
    AESizeOfParam(&keyword.GetErrorRecord(), kAEErrorOffendingObject, &type, nullptr);
    EXPECT_EQ(typeKeyword, type);

    // Records the event next to the keyword. The event takes the expected type parameter, but as
    // an 'evnt' value instead of a typeType one.
    StdException event = CatchStd([] {
        RaiseOffendingKeywordEventError(CODE_LOCATION, kKeyOther, kAECoreSuite, FourCharCodeFromText("crel"), -1715);
    });
    // The value is two four-byte codes, event class first and event ID second, hence the 8 bytes
    // checked below.
    FourCharCode classAndID[2] = {};
    Size size = 0;
    ASSERT_EQ(noErr, AEGetParamPtr(&event.GetErrorRecord(), kAEErrorExpectedType, typeWildCard, &type, classAndID,
                                   sizeof classAndID, &size));
    EXPECT_EQ(FourCharCodeFromText("evnt"), type);
    EXPECT_EQ(8, size);
    EXPECT_EQ(kAECoreSuite, classAndID[0]);
    EXPECT_EQ(FourCharCodeFromText("crel"), classAndID[1]);

    // A format that does not build still raises the error (and logs why).
    std::string log;
    // Captured by hand because both the log and the returned exception are needed, and LoggedBy
    // returns only the log.
    testing::internal::CaptureStderr();
    // The format stops after the colon, where a value must follow, so the builder reports -1740.
    // That only goes to the log; the caller still gets -50, with a null record.
    StdException broken = CatchStd([] { RaiseOSErrWithAEBuild(CODE_LOCATION, -50, "{erob:", nullptr); });
    log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(-50, broken.GetError());
    EXPECT_EQ(typeNull, broken.GetErrorRecord().descriptorType);
    EXPECT_NE(std::string::npos, log.find("error -1740, aeBuildSyntaxBadEOF")) << log;
}

// ---------------------------------------------------------------------------
// Guards

TEST(ExceptionGuardTest, ForeignThrowsBecomeStatuses) {
    // A thrower and the status it should become. Each one that throws is run under two guards, so
    // it must behave the same on every call.
    struct Row {
        const char* name;
        std::function<void()> thrower;
        OSErr expected;
    };
    // Thrown integers are used as the status as they are: 42L gives 42 and -36 gives -36. A memory
    // failure becomes memFullErr, and types the guard cannot translate become
    // kForeignExceptionErr. The empty lambda returns nothing, which counts as noErr.
    const Row rows[] = {
        {"C string", [] { throw "something broke: caf\xC3\xA9"; }, kForeignExceptionErr},
        {"long", [] { throw 42L; }, 42},
        {"int", [] { throw -36; }, -36},
        {"bad_alloc", [] { throw std::bad_alloc(); }, memFullErr},
        {"other", [] { throw std::string("?"); }, kForeignExceptionErr},
        {"Exception", [] { RaiseOSErr(CODE_LOCATION, -39); }, -39},
        {"status", [] {}, noErr},
    };
    for (const auto& row : rows) {
        Desc reply;
        ASSERT_EQ(noErr, MakeRecord(reply.get()));
        testing::internal::CaptureStderr();
        OSErr err = Exception::CatchAEErrors(reply.get(), row.thrower);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(row.expected, err) << row.name;
        if (row.expected == noErr) {
            // Success must leave the reply without an error number, since a receiver may read its
            // mere presence as a failure.
            EXPECT_EQ(errAEDescNotFound, AESizeOfParam(reply.get(), keyErrorNumber, nullptr, nullptr));
            continue;
        }
        EXPECT_EQ(row.expected, ErrorNumber(reply.get())) << row.name;
        // The guard without a reply must translate the same throw to the same number.
        EXPECT_EQ(row.expected, Exception::CatchOSErrors(row.thrower)) << row.name;
    }

    // The C string is the reply's 'errs', as Mac OS Roman text.
    Desc reply;
    ASSERT_EQ(noErr, MakeRecord(reply.get()));
    // The source text is UTF-8, where the accented letter takes the two bytes C3 A9. In Mac OS
    // Roman it is the single byte 8E, so five bytes become four.
    Exception::CatchAEErrors(reply.get(), [] { throw "caf\xC3\xA9"; });
    Desc errs;
    ASSERT_EQ(noErr, AEGetParamDesc(reply.get(), keyErrorString, typeWildCard, errs.get()));
    EXPECT_EQ(typeChar, errs.d.descriptorType);
    char bytes[4] = {};
    AEGetDescData(errs.get(), bytes, 4);
    // Compares exactly four bytes, as the descriptor's text has no terminating zero.
    EXPECT_EQ(0, std::memcmp(bytes, "caf\x8E", 4));

    // Without a reply, or with an empty one, the status alone comes back.
    Desc nothing;
    // Unlike PutErrorInReply with true, the guard does not make a record out of a typeNull reply.
    EXPECT_EQ(-5, Exception::CatchAEErrors(nothing.get(), [] { throw -5; }));
    EXPECT_EQ(typeNull, nothing.d.descriptorType);
    EXPECT_EQ(-5, Exception::CatchAEErrors(nullptr, [] { throw -5; }));
}

TEST(ExceptionGuardTest, ResultsAndArguments) {
    // Arguments after the callable are passed on to it, and its result becomes the status: 3 + 4
    // gives 7 although nothing was thrown.
    EXPECT_EQ(7, Exception::CatchOSErrors([](int a, int b) { return a + b; }, 3, 4));
    EXPECT_EQ(0, Exception::CatchOSErrors([] {}));
    EXPECT_EQ(12, Exception::CallWithArguments([](int x) { return x * 2; }, 6));
    int touched = 0;
    // Arguments are passed on by reference, so the assignment reaches touched. A plain return of
    // -1 is handed back like an error that was thrown.
    EXPECT_EQ(-1, Exception::CatchAEErrors(nullptr, [](int& t) { t = 1; return -1; }, touched));
    EXPECT_EQ(1, touched);

    // The plain form: a procedure and a pointer to its arguments.
    int value = 20;
    // A lambda without captures can serve as a plain procedure here; it reads 20 through the
    // pointer and returns 21.
    EXPECT_EQ(21, Exception::CatchOSErrors([](void* p) { return *static_cast<int*>(p) + 1; }, &value));

    // CallConvertingForeign lets the system's own records through unchanged.
    try {
        Exception::CallWithArguments([] { RaiseOSErrWithMessage(CODE_LOCATION, -48, CFSTR("dup")); });
        FAIL();
    } catch (const StdException& e) {
        EXPECT_EQ(-48, e.GetError());
        // The location is still that of the raise in this test, so passing through the guard did
        // not wrap the exception in a new one.
        EXPECT_NE(std::string::npos, std::string(e.GetLocation().sourcePath).find("ExceptionTests.cpp"));
    }
}

TEST(ExceptionGuardTest, CocoaExceptionsAreLoggedAs10005) {
    // Cocoa objects made during the test may be autoreleased and need a pool to go to.
    NSAutoreleasePool pool;
    std::string log;
    testing::internal::CaptureStderr();
    // The exception does not leave the guard. Its name and reason survive only in the log, because
    // the caller gets nothing but the one status.
    OSErr err = Exception::CatchOSErrors([] { NSException::raise(NSInvalidArgumentException, NSSTR("bad")); });
    log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(kNSErrorAttachedErr, err);
    EXPECT_NE(std::string::npos,
              log.find("*** Unexpected NSException in Exception::CatchOSErrors: NSInvalidArgumentException: bad"))
        << log;
    EXPECT_NE(std::string::npos, log.find("Backtrace follows:"));

    Desc reply;
    MakeRecord(reply.get());
    testing::internal::CaptureStderr();
    err = Exception::CatchAEErrors(reply.get(), [] { NSException::raise(NSRangeException, NSSTR("r")); });
    log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(kNSErrorAttachedErr, err);
    // The log names the guard that caught the exception, so the two entry points can be told
    // apart.
    EXPECT_NE(std::string::npos, log.find("in Exception::CatchAEErrors"));
}

TEST(ExceptionGuardTest, DisplayingErrors) {
    {
        // Each block has its own display procedure, and leaving the block restores the former one
        // before the next is installed.
        StDisplayProc display(CountingDisplay);
        EXPECT_EQ(0, Exception::CallDisplayingErrors([] { return 0; }));
        EXPECT_EQ(0, gDisplayed);

        testing::internal::CaptureStderr();
        // A returned error is treated like a thrown one: -34 is raised as a StdException,
        // displayed once and then passed on to the caller.
        EXPECT_THROW(Exception::CallDisplayingErrors([] { return -34; }), StdException);
        // The silent exception also reaches the caller, but without being displayed, which is why
        // the count below is 1 and not 2.
        EXPECT_THROW(Exception::CallDisplayingErrors([] { RaiseEventNotHandled(); }), SilentException);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(1, gDisplayed);  // the silent one is not shown
        EXPECT_EQ(-34, gDisplayedError);
    }
    {
        // A display procedure that fails does not hide the error.
        StDisplayProc display(FailingDisplay);
        testing::internal::CaptureStderr();
        try {
            // Two errors meet here: -120 from the action and the C string from the display
            // procedure. The caller must get the first; the second is only logged, as 10004.
            Exception::CallDisplayingErrors([] { RaiseOSErr(CODE_LOCATION, -120); });
            ADD_FAILURE();
        } catch (const Exception& e) {
            EXPECT_EQ(-120, e.GetError());
        }
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(std::string::npos, log.find("Exception: 10004")) << log;
    }
    // The call returns the procedure that was in place. Null shows that both blocks restored the
    // state from before the test.
    EXPECT_EQ(nullptr, SetExceptionDisplayProc(nullptr));
}

// ---------------------------------------------------------------------------
// Record merge

TEST(AEMergeRecordsTest, MergesWithoutReplacingUnlessAsked) {
    Desc source, dest;
    MakeRecord(source.get());
    MakeRecord(dest.get());
    // The error number key is used here only as a key that both records have; its value is text so
    // that the two sides can be told apart.
    AEPutParamPtr(source.get(), keyErrorNumber, typeChar, "s1", 2);
    AEPutParamPtr(source.get(), kKeyOther, typeChar, "s2", 2);
    AEPutParamPtr(dest.get(), keyErrorNumber, typeChar, "d1", 2);

    // The shared key keeps "d1", while the key that only the source has is added. With true in the
    // second merge, "s1" replaces it.
    ASSERT_EQ(noErr, AEMergeRecords(source.d, dest.d, false));
    EXPECT_EQ("d1", TextParam(dest.get(), keyErrorNumber));
    EXPECT_EQ("s2", TextParam(dest.get(), kKeyOther));
    ASSERT_EQ(noErr, AEMergeRecords(source.d, dest.d, true));
    EXPECT_EQ("s1", TextParam(dest.get(), keyErrorNumber));

    // Into a typeNull destination: a copy, or an empty record.
    Desc fromNull, empty, emptyMerge;
    ASSERT_EQ(noErr, AEMergeRecords(source.d, fromNull.d, false));
    EXPECT_EQ(typeAERecord, fromNull.d.descriptorType);
    EXPECT_EQ("s2", TextParam(fromNull.get(), kKeyOther));
    // Even when both sides are null, the destination becomes a usable record, so the caller can
    // add to it without a check.
    ASSERT_EQ(noErr, AEMergeRecords(empty.d, emptyMerge.d, false));
    EXPECT_EQ(typeAERecord, emptyMerge.d.descriptorType);

    // Record types are coerced; an event takes parameters; text is refused.
    Desc spec, event, address, text;
    MakeRecord(spec.get());
    AEPutParamPtr(spec.get(), keyAEKeyData, typeChar, "k", 1);
    // Only the type label changes; the data is still that of a record. This makes a descriptor
    // that has parameters but is not typeAERecord.
    spec.d.descriptorType = typeObjectSpecifier;
    // Creating an event takes a target address. The process number only fills that place, as the
    // event is never sent.
    SInt32 pid = 1;
    AECreateDesc(typeKernelProcessID, &pid, 4, address.get());
    AECreateAppleEvent(kAECoreSuite, FourCharCodeFromText("getd"), address.get(), 1, 0, event.get());
    // The parameter is added to the event itself, which stays an event and is not replaced by a
    // record.
    ASSERT_EQ(noErr, AEMergeRecords(spec.d, event.d, false));
    EXPECT_EQ(typeAppleEvent, event.d.descriptorType);
    EXPECT_EQ("k", TextParam(event.get(), keyAEKeyData));
    AECreateDesc(typeChar, "t", 1, text.get());
    // Plain text has no keyed parameters and cannot be coerced to a record, so the merge reports
    // the failed coercion.
    EXPECT_EQ(errAECoercionFail, AEMergeRecords(text.d, dest.d, false));
}

TEST(ExceptionLogTest, AnAttachedNSErrorIsKeptAndLogged) {
    NSAutoreleasePool pool;
    NSError* error = NSError::errorWithDomain(NSSTR("TestDomain"), 7, nullptr);
    // The count is compared with later values and not with a fixed number, since other owners such
    // as the pool may hold the error too.
    CFIndex before = CFGetRetainCount(error);
    std::string log;
    testing::internal::CaptureStderr();
    try {
        RaiseNSError(CODE_LOCATION, error);
    } catch (const Exception& e) {
        // The capture ends inside the handler, so the log holds what was written up to the catch.
        log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(kNSErrorAttachedErr, e.GetError());
        EXPECT_EQ(error, e.GetNSError());
        EXPECT_LT(before, CFGetRetainCount(error));  // held by the record
    }
    // Checked after the handler, when the exception object is gone and its hold on the error must
    // have been given back. Inside the handler the count is still higher.
    EXPECT_EQ(before, CFGetRetainCount(error));
    EXPECT_NE(std::string::npos, log.find("Exception: 10005 (ExceptionTests.cpp:")) << log;
    EXPECT_NE(std::string::npos, log.find("NSError: Error Domain=TestDomain Code=7")) << log;
}
