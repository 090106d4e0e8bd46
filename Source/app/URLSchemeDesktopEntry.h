#pragma once
// The desktop entry that registers the program for its URL schemes: the
// desktop hands "txmt:", "editor:", the program's own "x-quillet:" and
// "x-zendrel:" URLs and the documentation schemes "x-perldoc:", "x-pydoc:"
// and "x-rubydoc:" (a word looked up) to the program named in it, which
// passes them to the running instance ('GURL'). It is written at each launch when missing or
// different, under the XDG data home ($XDG_DATA_HOME, or ~/.local/share
// without it) as "applications/com.orvane.Quillet.desktop", atomically and
// readable by the user alone; the program's path is quoted as the desktop
// entry format says. "file:" and the remote schemes are not claimed: other
// programs keep those. Main thread; failures answer an errno value and
// change nothing.

#include <string>
#include <vector>

// The schemes the entry claims, in its order.
extern const char* const kDesktopEntryURLSchemes[7];

// The path of the entry in the current environment; empty without a data home.
std::string URLSchemeDesktopEntryPath();
// The entry's text for the program at the path.
std::string URLSchemeDesktopEntryText(const std::string& programPath);
// The installed program's entry: the same, with its icon and the document
// MIME types it opens listed before the URL schemes.
std::string URLSchemeDesktopEntryText(const std::string& programPath, const std::vector<std::string>& documentTypes);
// Writes the entry for this process's program when its text differs; 0 or errno.
int WriteURLSchemeDesktopEntry();
