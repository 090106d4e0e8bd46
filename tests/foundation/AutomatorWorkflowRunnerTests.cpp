// The workflow runner checks its arguments, then answers that workflows do
// not run here, without calling the completion.

#include "foundation/AutomatorWorkflowRunner.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <string>

namespace {

NSURL* FileURL(const std::string& path) {
    return const_cast<NSURL*>(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                   CFIndex(path.size()), false));
}

}  // namespace

TEST(AutomatorWorkflowRunner, ArgumentsAreCheckedThenTheRunIsUnsupported) {
    const auto folder = testsupport::MakeTemporaryFolder("workflow");
    const std::string workflow = (folder / "Tidy.workflow").string();
    testsupport::WriteFile(workflow, "<plist/>");
    NSURL* existing = FileURL(workflow);
    NSURL* missing = FileURL((folder / "Missing.workflow").string());
    NSURL* remote = const_cast<NSURL*>(CFURLCreateWithString(nullptr, CFSTR("https://example.com/Tidy.workflow"), nullptr));
    int completions = 0;
    const AutomatorWorkflowCompletion completion = [&](NSString*, NSError*) { ++completions; };
    struct Case {
        NSURL* url;
        CFTypeRef input;
        bool withCompletion;
        OSStatus expected;
    } cases[] = {
        {nullptr, nullptr, true, paramErr},
        {missing, nullptr, true, paramErr},
        {remote, nullptr, true, paramErr},
        {existing, CFSTR("text"), false, paramErr},  // input needs a completion
        {existing, CFSTR("text"), true, unimpErr},
        {existing, nullptr, false, unimpErr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunAutomatorWorkflow(c.url, c.input, c.withCompletion ? completion : nullptr), c.expected);
    testsupport::RunMainLoopFor(std::chrono::milliseconds(20));
    EXPECT_EQ(completions, 0);
    CFRelease(existing);
    CFRelease(missing);
    CFRelease(remote);
}
