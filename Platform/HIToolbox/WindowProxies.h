#pragma once
// The proxy of a window: the file (or, for a window without a file, the
// creator and type of its kind of document) that the window's title stands
// for. The stand-in keeps it with the window; the title bar belongs to the
// display's window manager, so no icon is drawn and no proxy drag begins.
// Main thread only.

#include "CoreServices/Files.h"
#include "HIToolbox/MacWindows.h"

enum : OSStatus { errWindowDoesNotHaveProxy = -5609 };

// The proxy becomes the file; -50 for a null file, errInvalidWindowRef for a
// window that is not alive.
OSStatus HIWindowSetProxyFSRef(WindowRef window, const FSRef* file);
// The proxy becomes a file of that creator and type on the volume.
OSStatus SetWindowProxyCreatorAndType(WindowRef window, OSType fileCreator, OSType fileType, SInt16 vRefNum);
// No proxy any more (0 also when there was none).
OSStatus RemoveWindowProxy(WindowRef window);
// The proxy's file; errWindowDoesNotHaveProxy without one or for a proxy
// that is a creator and type.
OSStatus HIWindowGetProxyFSRef(WindowRef window, FSRef* outFile);

// Ours: the creator and type of the proxy; errWindowDoesNotHaveProxy
// without one or for a proxy that is a file.
OSStatus _GetWindowProxyCreatorAndType(WindowRef window, OSType* outCreator, OSType* outType);
