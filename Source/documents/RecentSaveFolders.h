#pragma once
// The folders the program saved files into lately, so that the temporaries of
// saves that were killed there can be swept at the next launch.
//
// Each atomic save writes a hidden temporary beside its file (see
// Posix/AtomicFileReplacement.h). A save that is killed leaves it; the next
// save of the same file removes it, and the launch sweep below removes the
// leftovers of every file in the folders saved into lately, even those that
// are never saved again.
//
// The list is a small text file in the caches folder ("Recently Saved
// Folders": absolute paths, one a line, the latest first, at most
// kRecentSaveFolderLimit). Losing it loses nothing but a sweep. A list that
// cannot be read or written is ignored; nothing here reports failures, because
// nothing a user does depends on it. Safe to call from any thread.

#include <string>
#include <vector>

constexpr size_t kRecentSaveFolderLimit = 32;

// Notes that a file at this absolute path was just saved.
void NoteSavedFile(const std::string& filePath);

// The folders noted, the latest first.
std::vector<std::string> RecentSaveFolders();

// Removes the stale save temporaries of ours in every folder noted; the number
// removed. Temporaries a live save holds, other users' files and anything not
// named as ours stay.
int RemoveStaleTemporariesInRecentSaveFolders();
