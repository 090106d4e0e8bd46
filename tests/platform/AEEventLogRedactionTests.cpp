// Descriptors of incoming events as the logs show them: without secrets.

#include "AEEventTestSupport.h"

#include "AppleEvents/AEBuild.h"
#include "AppleEvents/AERedaction.h"

#include <gtest/gtest.h>

using namespace aetest;

TEST(AEEventLogRedaction, URLPasswordsAreMasked) {
    const std::pair<std::string, std::string> cases[] = {
        {"sftp://me:hunter2@example.org/dir/file", "sftp://me:***@example.org/dir/file"},
        {"ftp://me:p@ss@host:21/x", "ftp://me:***@host:21/x"},  // the last '@' of the authority ends it
        {"see ftp://a:b@h and http://c:d@i/", "see ftp://a:***@h and http://c:***@i/"},
        {"ftp://me@host/path", "ftp://me@host/path"},
        {"http://host/a:b@c", "http://host/a:b@c"},  // past the authority
        {"no url at all", "no url at all"},
        {"://:x@", "://:***@"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(AERedactURLCredentials(text), expected) << text;
}

TEST(AEEventLogRedaction, PasswordKeywordsAndURLsAreRedactedAtAnyDepth) {
    EXPECT_TRUE(AEIsSecretKeyword(FourCharCodeFromText("ArGp")));
    EXPECT_TRUE(AEIsSecretKeyword(FourCharCodeFromText("PASS")));
    EXPECT_TRUE(AEIsSecretKeyword(FourCharCodeFromText("pwd ")));
    EXPECT_FALSE(AEIsSecretKeyword(FourCharCodeFromText("ArGU")));
    EXPECT_FALSE(AEIsSecretKeyword(FourCharCodeFromText("Sekr")));
    AERegisterSecretKeyword(FourCharCodeFromText("Sekr"));
    EXPECT_TRUE(AEIsSecretKeyword(FourCharCodeFromText("Sekr")));

    Desc event;
    ASSERT_EQ(MakeSelfEvent(FourCharCodeFromText("core"), FourCharCodeFromText("setd"), event.get()), noErr);
    Desc url;
    ASSERT_EQ(MakeUnicode(u"sftp://me:hunter2@example.org/", url.get()), noErr);
    ASSERT_EQ(AEBuildParameters(event.get(), nullptr,
                                "'----':[{FTPh:“example.org”, ArGU:“me”, ArGp:“hunter2”}], "
                                "data:{Sekr:[“deep secret”], pswd:42, ArUR:@}",
                                url.get()),
              noErr);
    Desc redacted;
    ASSERT_EQ(AECopyRedactedDesc(event.get(), redacted.get()), noErr);
    std::string printed = AEPrintDescToString(redacted.get());
    EXPECT_EQ(printed.find("hunter2"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("deep secret"), std::string::npos) << printed;
    EXPECT_NE(printed.find("example.org"), std::string::npos) << printed;
    EXPECT_NE(printed.find("“me”"), std::string::npos) << printed;
    EXPECT_NE(printed.find("<redacted>"), std::string::npos) << printed;
    EXPECT_NE(printed.find("me:***@example.org"), std::string::npos) << printed;
    EXPECT_EQ(AEPrintRedactedDescToString(event.get()), printed);

    // The event itself is left as it was.
    EXPECT_NE(AEPrintDescToString(event.get()).find("hunter2"), std::string::npos);
}
