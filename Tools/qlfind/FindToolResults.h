#pragma once
// The results of the find request as the tool prints them. The reply's
// direct object is a record: 'Fnd?' (whether anything matched) and, when
// it is true, 'MLst', a list of result records {'Ersl' the kind, 'Elin' the
// line number, 'Efil' the file URL, 'Etxt' the line's text}.
//
// Forms, one line for each result in order, each ended by a line feed or,
// with -Z, a NUL byte:
//   default  "<path>:<line>: <text>"
//   -S       "<path>:<line>"
//   -E       "edit <path>:<line>" (Zendrel: "zendrel "), the path escaped for a shell
// With -c only the number of results and a line feed.

#include "FindToolApplication.h"
#include "FindToolCommandLine.h"

#include "AppleEvents/AEDataModel.h"

#include <cstdio>
#include <string>

// The path with a backslash before each character a shell would take as
// special (backslash, space, < > ( ) [ ] { } & | ' " ` * ? $ ;), and before a
// tab; a line feed becomes a quoted line feed ('\n' between apostrophes), so
// that a file name cannot end the command and start another.
std::string EscapedForEditorCommand(const std::string& path);

// Prints the results of the reply; the exit status: 0 after printing, 1
// when nothing matched (nothing is printed), -4960 for a file URL that is
// not UTF-8, -108 for one without a path, or the status of a record that
// cannot be read (what was printed before it stays). The results are taken
// out of the reply (not copied) as they are read.
int PrintFindResults(AppleEvent& reply, const FindToolCommandLine& commandLine,
                     const FindToolApplication& application, std::FILE* output);
