// The debug log buffer, backtraces and the debugger break.

#include "foundation/Backtrace.h"
#include "foundation/DebugLog.h"

#include "AppleEvents/AEDataModel.h"

#include <gtest/gtest.h>

#include <string>

// With flags 0 the pieces gather in a buffer shared by the whole process. The write-line flag
// sends out everything pending plus the new piece and a line end, and leaves the buffer empty.
TEST(DebugLogTest, PiecesAreWrittenAsOneLine) {
    testing::internal::CaptureStderr();
    DebugLogLong(7, 0);
    // A null string adds nothing here, whereas a null object below adds the text (null).
    DebugLogAppendString(0, nullptr);
    DebugLogAppendUTF8(0, " ");
    // Looking at the pending text does not consume it: the 7 is still part of the line written
    // next.
    EXPECT_EQ("7 ", DebugLogCopyPending());
    DebugLogObject(CFSTR("seven"), kDebugLogWriteLine);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, log.find("7 seven\n")) << log;
    EXPECT_EQ("", DebugLogCopyPending());

    DebugLogFourCharCode(FourCharCodeFromText("TEXT"));
    // Hex digits are written in upper case without a prefix.
    DebugLogHex(0xBEEF, 0);
    DebugLogObject(nullptr, 0);
    EXPECT_EQ("'TEXT'BEEF(null)", DebugLogCopyPending());
    testing::internal::CaptureStderr();
    // Writing at once also carries the pending pieces out, in the order they were added.
    DebugLogOSType(FourCharCodeFromText("utxt"), kDebugLogAtOnce);
    log = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, log.find("'TEXT'BEEF(null)'utxt'")) << log;
}

TEST(DebugLogTest, BacktraceAndBreakWithoutADebugger) {
    EXPECT_FALSE(CopyCallStackSymbols().empty());
    testing::internal::CaptureStderr();
    LogBacktrace();
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, log.find("Backtrace:\n")) << log;

    // The check comes before the break, since a debugger that is attached would stop the test run
    // there.
    if (DebuggerIsAttached())
        GTEST_SKIP() << "running under a debugger";
    testing::internal::CaptureStderr();
    BreakIntoDebugger("test");  // must not stop the process
    log = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, log.find("none is attached")) << log;
}

TEST(DebugLogTest, DescriptorsInTheBuildForm) {
    AEDesc record{typeNull, nullptr};
    ASSERT_EQ(noErr, AECreateList(nullptr, 0, true, &record));
    SInt32 code = -43;
    AEPutParamPtr(&record, keyErrorNumber, typeSInt32, &code, sizeof code);
    DebugLogAEDesc(&record, kDebugLogWriteLine);  // always appends with flags 0
    // The comparison is exact, so it relies on the earlier tests having left nothing pending in
    // the shared buffer.
    EXPECT_EQ("{errn:-43}", DebugLogCopyPending());
    testing::internal::CaptureStderr();
    // This call does obey its flag, and so sends out the record left pending above together with
    // its own (null).
    DebugLogDesc(nullptr, kDebugLogWriteLine);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, log.find("{errn:-43}(null)")) << log;
    AEDisposeDesc(&record);
}
