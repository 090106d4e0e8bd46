#pragma once
// The find request the tool sends: Apple event 'Q*lt'/'Find', addressed to
// the application's process ('kpid', the stand-in here for a process serial
// number of another process), with a return ID of its own. Its parameters,
// in this order:
//   'Recu' 'Invi' 'Cmp?' 'TxtO'  the search-scope entries that were given, in
//                                the order they first appeared ('true'/'fals',
//                                no data)
//   '----'  the search string as 'utxt' (UTF-16, host order, no terminator)
//   'Opts'  {'Case': true, 'SMod': enum 'Grep', 'Wrds': true, 'Npat': list of
//           'utxt'} each only when given, then 'Rrsl' and 'Orsl': results
//           returned in the reply (true, false), or with --gui shown in a
//           window of the application (false, true)
//   'FnIn'  a list with one file URL ('furl', absolute, a folder's ending in
//           "/") for each path, in order. Alias records do not exist on this
//           system and a file reference ('fsrf') holds only within one
//           process, so a file URL is the file reference that travels.

#include "FindToolCommandLine.h"
#include "StAEDesc.h"

#include <string>
#include <sys/types.h>
#include <vector>

// A path to search, made absolute and checked to exist.
struct FindToolPath {
    std::string path;
    bool isFolder = false;
};

OSStatus BuildFindRequest(const FindToolCommandLine& commandLine, const std::vector<FindToolPath>& paths,
                          pid_t application, StAEDesc* event);
