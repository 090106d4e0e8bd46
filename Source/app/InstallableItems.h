#pragma once
// Packages and language modules the user opens are offered for installation
// into the support folder, where the package loader and the language map
// find them at the next launch:
//   'XQPK' a folder whose name ends in ".xqpackage" (any case), into "Packages";
//   'XQLM' a bundle whose Info.plist has "com.orvane.xqlminfo" (a dictionary
//          or an array) and whose executable passes the preflight, into
//          "Language Modules";
//   'XQTL', 'XQXT' (older kinds, by the item's file type) are refused with
//          an explanation.
// The preflight reads the executable's ELF header and never loads it (a
// load would run its constructors): a shared object of this process's
// class, byte order and machine passes.
//
// Installing asks first, naming the item's path, identifier and version;
// nothing is copied or replaced before the answer. An item already there
// under the same name goes to the Trash (MoveToTrashAskingToDelete) before
// the copy; the destination name is the item's last path component. A
// source that anyone may write to is refused. Main thread; the questions
// are application-modal.

#include "CoreServices/Files.h"

#include <string>

// Sets *outType to 0, then to 'XQPK' or 'XQLM'; false for anything else.
bool IsInstallableItem(const FSRef* item, OSType* outType);
// Whether the executable at the path is an ELF shared object this process could load.
bool PassesBundlePreflight(const std::string& executablePath);

// The item's version text: the integer part of its bundle's "CFBundleVersion"
// ("n/a" when there is none, or it is no bundle).
std::string InstalledItemVersionText(const std::string& path);

// True when the item was installed. Raises userCanceledErr when the user
// cancels, the item is refused or it is the installed copy itself; other
// statuses (support folder, Trash, copy, relaunch) as they come.
bool InstallItem(const FSRef* item, OSType type);
