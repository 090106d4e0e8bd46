/*
 * Runs the tool as a child process on a second thread while the calling thread turns the main
 * loop, then joins that thread and copies the exit status and both streams into a ToolRun.
 */
#include "QlfindToolRun.h"

#include "TestSupport.h"

#include "Posix/ChildProcess.h"

#include <atomic>
#include <thread>

namespace qlfindtest {

std::string ToolPath() { return QL_QLFIND_TOOL; }

ToolRun RunTool(const std::vector<std::string>& arguments, const std::string& input,
                const std::filesystem::path& folder, const std::string& program) {
    std::vector<std::string> argv{program.empty() ? ToolPath() : program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ChildProcess tool(argv);
    tool.SetStandardInput(input).SetTimeLimit(std::chrono::seconds(60));
    if (!folder.empty())
        tool.SetWorkingFolder(folder.string());
    ChildProcessResult result;
    std::atomic<bool> done{false};
    std::thread runner([&] {
        result = tool.Run();
        done = true;
    });
    // The child's limit of 60 seconds runs out before the 90 allowed here, so the wait outlasts a
    // hanging tool. The join must come before result is read, because the runner thread writes it.
    testsupport::RunMainLoopUntil([&] { return done.load(); }, std::chrono::seconds(90));
    runner.join();
    ToolRun run;
    run.exitStatus = result.ending == ChildEnding::kExited ? result.exitStatus : -1;
    run.output = result.standardOutput;
    run.errors = result.standardError;
    return run;
}

std::string ToolLinkNamed(const std::string& name) {
    const std::filesystem::path link = testsupport::MakeTemporaryFolder("link") / name;
    std::filesystem::create_symlink(ToolPath(), link);
    return link.string();
}

}  // namespace qlfindtest
