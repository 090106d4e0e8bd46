#pragma once
// The find tool from its command line to its exit status: parse the
// arguments, collect the paths (from the command line, else from standard
// input), find or start the application, send it the find request and print
// the results from the reply. Messages go to standard error; results,
// counts, usage and version go to standard output.
//
// Exit status: 0 after success, usage or version; 1 when nothing matched,
// after an unrecognized option or without any path; otherwise the status of
// the step that failed (the shell sees its low eight bits).

#include <string>
#include <vector>

int RunFindTool(const std::vector<std::string>& arguments);
