#pragma once
// Sheets attached to windows. A sheet is a window-modal question; while one
// is up the window is the target of a document-modal dialog.

#include "HIToolbox/MacWindows.h"

// Counts a sheet on (attached true) or off (false) the window.
void HIWindowNoteSheetAttached(WindowRef window, bool attached);
// Whether a sheet is up on the window; *outOwner (when given) is the window.
Boolean HIWindowIsDocumentModalTarget(WindowRef window, WindowRef* outOwner);
