// qlfind: searches files and folders for a string by asking the editor to
// do the search, and prints each match as "path:line: text" for shells and
// scripts (FindTool.h).

#include "FindTool.h"

#include <string>
#include <vector>

int main(int argc, char** argv) { return RunFindTool(std::vector<std::string>(argv, argv + argc)); }
