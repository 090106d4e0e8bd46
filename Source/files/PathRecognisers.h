#pragma once
// What a piece of typed or selected text stands for: a URL of a scheme the
// program handles, an absolute path, a path below a home folder, or a path
// relative to some folder; and, for open-by-name queries, the folder a query
// starts from and the line and column it names ("main.c:12:5").
//
// Pure functions (ParsePathQuery also reads the account database and the
// file system); any thread.

#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"

#include <string>

// Begins (case aside) with "file://", "http://", "https://", "ftp://",
// "sftp:", "sftp://", "x-zendrel:", "editor:" or "txmt".
bool PathIsURL(CFStringRef text);
// Not empty and begins with "/".
bool PathIsAbsolute(CFStringRef text);
// Begins with "~/", or its first component is "~" and letters or digits.
bool PathIsTildePath(CFStringRef text);
// Begins with "./" or "../", or its first component holds something other
// than tab, line feed, form feed and space.
bool PathIsRelative(CFStringRef text);

// The path left of the query (+1): "~" and "~/" give the home folder's path;
// "~/x" gives "x" with the home folder as *outBase; "~user/x" gives "x" with
// that account's home folder (when it exists); a trailing ":line[:column]"
// (and a compiler's final ":") goes into *outLine and *outColumn (0 when
// absent). *outBase is a new file URL or null.
CFStringRef ParsePathQuery(CFStringRef query, SInt32* outLine, SInt32* outColumn, CFURLRef* outBase);

// The same on UTF-8 text, for callers below CoreFoundation.
bool PathTextIsURL(const std::string& text);
bool PathTextIsTildePath(const std::string& text);
bool PathTextIsRelative(const std::string& text);
struct PathQuery {
    std::string path;
    std::string base;  // a folder, or "" for none
    SInt32 line = 0, column = 0;
};
PathQuery ParsePathQueryText(const std::string& query);
