// ssh's questions reach the connection through the real askpass helper
// program and the connection's private socket.

#include "Posix/ChildProcess.h"
#include "remote/SFTPAskPass.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <poll.h>

namespace {

// Ask plays both ends: the helper runs as ssh would run it, while the test's own thread serves the
// connection's socket. The variable set here has to be in place before SFTPAskPass::Create, which
// the tests expect to return null when the helper program is missing.
class AskPass : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("QUILLET_HELPERS_DIR", QL_ASKPASS_HELPER_DIR, 1); }
    void TearDown() override { ::unsetenv("QUILLET_HELPERS_DIR"); }

    // Runs the helper with ssh's prompt in the environment the connection gives
    // ssh, answering on this thread; its result.
    static ChildProcessResult Ask(SFTPAskPass& askPass, const std::string& prompt,
                                  const std::string& token = {}) {
        std::vector<std::string> environment{"PATH=/usr/bin:/bin"};
        askPass.AddEnvironment(environment);
        // A given token takes the place of the real one. The old entry is erased first, since with
        // two entries of one name it would be unclear which the helper reads.
        if (!token.empty()) {
            std::erase_if(environment, [](const std::string& entry) { return entry.rfind("ZENDREL_CLIENT_UUID=", 0) == 0; });
            environment.push_back("ZENDREL_CLIENT_UUID=" + token);
        }
        std::string helper;
        // The helper's path is taken from the environment, as ssh takes it; "SSH_ASKPASS=" is 12
        // characters, so substr(12) is the path alone.
        for (const std::string& entry : environment)
            if (entry.rfind("SSH_ASKPASS=", 0) == 0)
                helper = entry.substr(12);
        ChildProcess process({helper, prompt});
        process.SetEnvironment(environment).SetTimeLimit(std::chrono::seconds(10));
        // The helper waits for its answer while this thread gives it, so running it here would
        // leave nobody to answer.
        auto run = std::async(std::launch::async, [&] { return process.Run(); });
        while (run.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
            pollfd ready{askPass.ListeningDescriptor(), POLLIN, 0};
            // The 20 ms limit lets the loop notice a helper that ended without asking anything.
            if (::poll(&ready, 1, 20) > 0)
                askPass.AnswerOneQuestion();
        }
        return run.get();
    }
};

TEST_F(AskPass, TheGivenPasswordAnswersTheFirstPasswordQuestionOnly) {
    std::unique_ptr<SFTPAskPass> askPass = SFTPAskPass::Create("example.org", "ann", "s3cret:@x");
    ASSERT_TRUE(askPass) << "the helper program is missing";
    ChildProcessResult first = Ask(*askPass, "ann@example.org's password: ");
    EXPECT_TRUE(first.ExitedWithStatusZero());
    EXPECT_EQ(first.standardOutput, "s3cret:@x\n");
    EXPECT_FALSE(askPass->WasRefused());
    ChildProcessResult second = Ask(*askPass, "Password:");
    EXPECT_EQ(second.exitStatus, 1);
    EXPECT_TRUE(second.standardOutput.empty());
    EXPECT_TRUE(askPass->WasRefused());
}

TEST_F(AskPass, QuestionsForAnythingElseAreRefused) {
    struct Case {
        const char* prompt;
        bool answered;
    };
    for (const Case& each : {Case{"Password:", true}, Case{"password:", true}, Case{"ann@example.org's password:", true},
                             Case{"bob@other.org's password:", false},
                             Case{"Enter passphrase for key '/root/.ssh/id': ", false},
                             Case{"Are you sure you want to continue connecting (yes/no/[fingerprint])? ", false}}) {
        // A given password is handed out once, so each case needs a fresh object; a shared one
        // would refuse every prompt after the first.
        std::unique_ptr<SFTPAskPass> askPass = SFTPAskPass::Create("example.org", "ann", "pw");
        ASSERT_TRUE(askPass);
        EXPECT_EQ(askPass->AnswerFor(each.prompt), each.answered ? "pw" : "") << each.prompt;
    }
}

TEST_F(AskPass, AHelperWithoutTheTokenGetsNoAnswer) {
    std::unique_ptr<SFTPAskPass> askPass = SFTPAskPass::Create("example.org", "ann", "pw");
    ASSERT_TRUE(askPass);
    // The prompt is one that would be answered with "pw", so only the wrong token can account for
    // the refusal.
    ChildProcessResult result = Ask(*askPass, "Password:", "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(result.standardOutput.empty());
}

}  // namespace
