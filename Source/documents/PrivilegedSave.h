#pragma once
// Saving a file the user may not write: the contents are written into a new
// file in the user's private temporary folder (0700), which the privileged
// file helper then puts in place (files/XQAuthHelper.h): over an existing
// file as "DoSwapFile", which keeps that file's owner and mode and removes
// the temporary file; as a new file in a folder the user may not write as
// "DoCopyFile", owned by the user. The helper asks the user's authentication
// agent for the right, and the target's folder is given with its links
// resolved (the helper follows none).
//
// Failure: the writer's status, or the helper's (its refusals, or
// kAuthHelperNoReplyErr when none answers); the target is then as it was and
// the temporary file is gone.

#include "CoreFoundation/CFBase.h"

#include <functional>
#include <string>

class AEFileRecord;

// Writes through `write` into a temporary file, then has the helper put it at
// targetPath.
OSStatus WriteThroughPrivilegedHelper(const std::string& targetPath,
                                      const std::function<OSStatus(AEFileRecord& temporary)>& write);

// The statuses of a save the privileged helper could not do.
bool IsPrivilegedHelperFailure(OSStatus status);
