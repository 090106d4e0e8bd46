#pragma once
// The find tool's command line: options, the search string and the paths in
// any order, taken one argument at a time. "--" ends the options; a long
// option ("--grep") or a group of letters ("-ngw") is looked up in the option
// table; any other argument is the search string (the first) or a path to
// search (every later one).
//
// Messages (a second "--", an argument or letter that is no option) go to the
// error stream as they are met; parsing goes on after them. Each path is
// handed to the resolver at once, in command-line order; a resolver status
// other than noErr stops the parse with that status.

#include "CoreFoundation/CFBase.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// An entry of the options record ('Case', 'SMod', 'Wrds') or a search-scope
// parameter of the event ('Recu', 'Invi', 'Cmp?', 'TxtO'): a keyword and its
// boolean, kept in the order the option first appeared.
struct FindToolFlagEntry {
    OSType keyword;
    bool value;
};

struct FindToolCommandLine {
    std::string programPath;
    std::string searchString;                   // empty when none was given
    std::vector<FindToolFlagEntry> options;     // 'Case' true, 'SMod' (true: 'Grep'), 'Wrds' true
    std::vector<std::string> namePatterns;      // 'Npat', in command-line order
    std::vector<FindToolFlagEntry> scope;       // event parameters
    bool help = false;
    bool version = false;
    bool shortVersion = false;
    bool debug = false;
    bool count = false;
    bool nullTerminators = false;   // -Z
    bool suppressContext = false;   // -S
    bool editorCommands = false;    // -E (implies suppressContext)
    bool gui = false;
    bool background = false;
    bool nulSeparatedInput = false;  // -0
    bool searchStringGiven = false;
    bool pathGiven = false;
    bool optionGiven = false;
    bool unrecognizedSeen = false;    // exit status 1 once parsing is done
    bool namePatternMissing = false;  // "--name-pattern" was the last argument
};

// Resolves one path argument (and records it); noErr, or the status that ends the program.
using FindToolPathResolver = std::function<OSStatus(const std::string& argument)>;

// Parses arguments[1...] (arguments[0] is the program path); noErr, or the
// resolver's status that stopped it.
OSStatus ParseFindToolCommandLine(const std::vector<std::string>& arguments, const FindToolPathResolver& resolvePath,
                                  std::FILE* errors, FindToolCommandLine* commandLine);

// The usage text for the program path.
std::string FindToolUsageText(const std::string& programPath);
