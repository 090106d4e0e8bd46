#pragma once
// A window's proxy that stands for a kind of file rather than a file: the
// creator and type of the documents a window without a file shows. It takes
// the one proxy slot of the window (HIWindowSetProxyFSRef and
// RemoveWindowProxy of WindowEvents.h replace and remove it; for it
// HIWindowGetProxyFSRef answers errWindowDoesNotHaveProxy). Main thread only.

#include "HIToolbox/WindowEvents.h"

// errInvalidWindowRef for a window that is not alive.
OSStatus SetWindowProxyCreatorAndType(WindowRef window, OSType fileCreator, OSType fileType, SInt16 vRefNum);

// Ours: the creator and type of the proxy; errWindowDoesNotHaveProxy without
// one or for a proxy that is a file.
OSStatus _GetWindowProxyCreatorAndType(WindowRef window, OSType* outCreator, OSType* outType);
