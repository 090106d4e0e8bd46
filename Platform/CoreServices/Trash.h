#pragma once
// Moving items to the Trash: the freedesktop.org trash.
//
// An item on the volume of the user's home trash (CoreServices/Folders.h,
// Place::kTrash: $XDG_DATA_HOME/Trash) goes there; an item on another volume
// goes to that volume's trash, "$topdir/.Trash/$uid" when the administrator
// made a shared ".Trash" (a real, sticky folder), else "$topdir/.Trash-$uid".
// The item moves into the trash's "files" folder under a name no other item
// there has ("name", then "name.2.ext", ...), and its record "info/<that
// name>.trashinfo" tells where it came from and when it was deleted. The
// record is made first (with O_EXCL, which reserves the name) and removed
// again when the move fails. Items are only ever renamed, never copied: an
// item whose volume has no usable trash is not moved (dirNFErr).

#include "CoreServices/Files.h"

enum : OptionBits {
    kFSFileOperationDefaultOptions = 0,
    kFSFileOperationOverwrite = 0x01,
    kFSFileOperationSkipSourcePermissionErrors = 0x02,
    kFSFileOperationDoNotMoveAcrossVolumes = 0x04,
    kFSFileOperationSkipPreflight = 0x08,
};

// Moves the item (a folder with its contents) to the Trash; `target`, when
// given, is then the trashed item. The options are accepted and change
// nothing (there is never an overwrite or a move across volumes). fnfErr
// for an item that no longer exists, dirNFErr when its volume has no trash,
// paramErr for the root folder or an item of a trash itself.
OSStatus FSMoveObjectToTrashSync(const FSRef* source, FSRef* target, OptionBits options);
