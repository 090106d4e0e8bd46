#pragma once
// Launch Services' handlers of URL schemes. Here the handlers are the
// desktop entries of the XDG applications folders ($XDG_DATA_HOME and each
// of $XDG_DATA_DIRS, under "applications") whose MimeType names
// "x-scheme-handler/<scheme>"; an entry is named by its desktop-file id
// (the path below "applications" with "/" made "-"). An id found in an
// earlier folder hides the same id in later ones; hidden entries count for
// nothing. The folders are indexed once and again when one of them changes.

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFString.h"

// The ids of every handler of the scheme (matched without regard to case),
// as a new array; null when there is none or for a null scheme.
CFArrayRef LSCopyAllHandlersForURLScheme(CFStringRef inURLScheme);
