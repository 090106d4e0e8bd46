#pragma once
// Sheets attached to windows. A sheet is a window-modal question; while one
// is up the window is the target of a document-modal dialog.

#include "HIToolbox/MacWindows.h"

// Counts a sheet on (attached true) or off (false) the window.
void HIWindowNoteSheetAttached(WindowRef window, bool attached);
// Whether a sheet is up on the window; *outOwner (when given) is the window.
Boolean HIWindowIsDocumentModalTarget(WindowRef window, WindowRef* outOwner);

// Shows a window of a sheet class as the parent's sheet: its content is put
// at the top centre of the parent's content, it is counted on the parent
// (HIWindowNoteSheetAttached) and it becomes the active window. paramErr for a
// window that is not of a sheet class, a parent that is not a live window or
// a sheet already up; errInvalidWindowRef for a dead sheet.
OSStatus ShowSheetWindow(WindowRef sheet, WindowRef parent);
// The same for a window of any class (a Cocoa sheet is an ordinary window).
OSStatus ShowWindowAsSheet(WindowRef sheet, WindowRef parent);
// The sheet shown on the window (still attached or not), or null.
WindowRef GetWindowSheet(WindowRef parent);
// Hides the sheet and takes it off its parent (when still attached);
// paramErr for a window that is not a sheet up on a parent.
OSStatus HideSheetWindow(WindowRef sheet);
// Takes the sheet off its parent's count, leaving it shown; paramErr when it
// is not attached.
OSStatus DetachSheetWindow(WindowRef sheet);
// The window the sheet is attached to (null when none).
OSStatus GetSheetWindowParent(WindowRef sheet, WindowRef* outParent);
