#pragma once
// The one module that knows where the application's places are on this system.
//
// The user's Library folders of the Mac map onto the XDG base folders, each with
// a folder of our own inside, so that nothing of ours lands beside another
// program's files:
//
//   Preferences          $XDG_CONFIG_HOME/quillet   (~/.config/quillet)
//   Application Support  $XDG_DATA_HOME/quillet     (~/.local/share/quillet)
//   Library              the same folder as Application Support
//   Caches               $XDG_CACHE_HOME/quillet    (~/.cache/quillet)
//   Temporary items      $TMPDIR/quillet-<uid>      (a 0700 folder of the user)
//   Trash                $XDG_DATA_HOME/Trash       (the freedesktop home trash)
//   Current user         $HOME
//
// Every place can be overridden by an environment variable holding an absolute
// path: QUILLET_CONFIG_DIR, QUILLET_DATA_DIR, QUILLET_LIBRARY_DIR,
// QUILLET_CACHE_DIR, QUILLET_TEMP_DIR, QUILLET_TRASH_DIR. Relative values are
// ignored, as the XDG rules ask. The local (all-users) domain maps onto the
// first folder of $XDG_CONFIG_DIRS / $XDG_DATA_DIRS and /var/cache.

#include "CoreFoundation/CFBase.h"

#include <string>

namespace Folders {

enum class Place {
    kHome,
    kLibrary,
    kPreferences,
    kApplicationSupport,
    kCaches,
    kTemporaryItems,
    kTrash,
};

enum class Domain {
    kUser,
    kLocal,
};

// The folder's absolute path, without a trailing "/" and without creating it.
// Empty when it cannot be determined (no home folder).
std::string PathOf(Place place, Domain domain = Domain::kUser);

// The folder's path, created when missing (parents included). The user's own
// folders are made 0700. The temporary-items folder is always made (and
// checked) safely: a directory owned by the user, not a symbolic link, mode
// 0700; when the usual one is held by someone else, a fresh private folder is
// made for the process instead. Answers noErr or a File Manager status.
OSStatus MakeFolder(Place place, Domain domain, std::string* outPath);

// The safe per-user temporary folder (made when missing); empty on failure.
std::string TemporaryItemsFolder();
// The path the temporary-items folder has when nobody interferes:
// $QUILLET_TEMP_DIR, else $TMPDIR/quillet-<uid> (/tmp without TMPDIR); not
// made or checked.
std::string UsualTemporaryItemsPath();

// The user's home folder: $HOME, else the password database's entry.
std::string HomeFolder();

}  // namespace Folders
