/*
 * Checks what becomes of an uncaught exception, with a responder answering the question in place
 * of a person. Answer 0, "Continue", makes HandleUncaughtException return 0, and answer 1, "Quit",
 * ends the process. The exception's text is left in __crashreporter_info__, a pointer shared by
 * the whole process. The paths that abort are run as death tests, in a child process, so that the
 * test run itself survives.
 */
#include "CrashReporter/CrashReporterInfo.h"
#include "CoreFoundation/NSException.h"
#include "CoreFoundation/ModalAnswers.h"
#include "app/CrashReporterMessage.h"
#include "app/UncaughtExceptions.h"
#include "foundation/UncaughtException.h"

#include <gtest/gtest.h>

#include <string>

namespace {

NSException* MakeException() {
    return NSException::exceptionWithName(NSSTR("TestException"), NSSTR("something broke"));
}

TEST(UncaughtExceptions, ContinueReturnsZeroAndRecordsTheCrashMessage) {
    InstallUncaughtExceptionHandler();
    NSAutoreleasePool pool;
    // Declared before the responder, whose lambda writes to it by reference.
    ModalQuestion seen;
    StModalResponder responder([&](const ModalQuestion& q) {
        seen = q;
        return 0;
    });
    EXPECT_EQ(HandleUncaughtException(MakeException()), 0);
    EXPECT_EQ(seen.title, "Uncaught Exception");
    EXPECT_EQ(seen.buttons, (std::vector<std::string>{"Continue", "Quit"}));
    ASSERT_NE(__crashreporter_info__, nullptr);
    EXPECT_NE(std::string(__crashreporter_info__).find("something broke"), std::string::npos);
}

TEST(UncaughtExceptions, CrashMessageTakesAnyObjectsDescription) {
    SetCrashReporterMessage(const_cast<NSString*>(CFSTR("plain text")));
    EXPECT_STREQ(__crashreporter_info__, "plain text");
}

TEST(UncaughtExceptionsDeathTest, QuitAborts) {
    // This style starts the test program afresh for the child instead of carrying on from a bare
    // fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            SetModalResponder([](const ModalQuestion&) { return 1; });  // "Quit"
            InstallUncaughtExceptionHandler();
            NSAutoreleasePool pool;
            HandleUncaughtException(MakeException());
        },
        "Uncaught Exception: TestException");
}

TEST(UncaughtExceptionsDeathTest, TheInstalledHandlerLogsAndAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    InstallUncaughtExceptionHandler();
    ASSERT_EQ(NSGetUncaughtExceptionHandler(), &TerminateOnUncaughtException);
    ASSERT_EQ(SetUncaughtExceptionHook(&AskAboutUncaughtException), &AskAboutUncaughtException);
    EXPECT_DEATH(
        {
            NSAutoreleasePool pool;
            NSGetUncaughtExceptionHandler()(MakeException());
        },
        "Uncaught Exception: TestException.*backtrace follows");
}

}  // namespace
