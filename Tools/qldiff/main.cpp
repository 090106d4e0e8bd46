// qldiff: asks the editor to compare two files or folders and show the
// differences; exits as diff does (CompareTool.h).

#include "CompareTool.h"

#include <string>
#include <vector>

int main(int argc, char** argv) { return RunCompareTool(std::vector<std::string>(argv, argv + argc)); }
