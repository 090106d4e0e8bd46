#pragma once
// Runs the real qlfind program of the build as a shell would: its argument
// vector (argv[0] may be another name for it, a link), bytes on its standard
// input, a working folder. The main loop runs meanwhile, so that a server of
// this test process can answer the tool's request.

#include <filesystem>
#include <string>
#include <vector>

namespace qlfindtest {

struct ToolRun {
    int exitStatus = -1;  // its exit status (the low eight bits of its result), -1 when it did not exit
    std::string output;   // standard output
    std::string errors;   // standard error
};

// The tool's path in the build.
std::string ToolPath();

// Runs the tool with the arguments after argv[0] (the tool's path unless `program` is given).
ToolRun RunTool(const std::vector<std::string>& arguments, const std::string& input = {},
                const std::filesystem::path& folder = {}, const std::string& program = {});

// A link to the tool under another name, in a fresh folder.
std::string ToolLinkNamed(const std::string& name);

// The exit status a shell sees for a status the tool answers.
constexpr int ShellStatus(int status) { return status & 0xFF; }

}  // namespace qlfindtest
