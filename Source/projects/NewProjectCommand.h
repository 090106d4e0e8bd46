#pragma once
// The New Project command, up to the event that makes the project. The person
// chooses the project's place in a save panel titled "Create New Project"
// (button "Create", proposed name "untitled.xqprojectd"; a name without the
// extension gets it). A place that is already taken is used only once the
// person agreed to replace what is there, in the panel or in the question
// asked here ("Replace" / "Cancel", Cancel the default); what is there then
// goes to the Trash (a symbolic link itself, not what it points to), never
// deleted. A place where a document open in this program lives is refused
// (fBsyErr). The chosen place goes into the event as its file ('kfil'); the
// caller sends it, and opening the project makes the new package there
// (CProjectDocument). Main thread.

#include "AppleEvents/AEDataModel.h"

// Fills the prepared 'core'/'crel' event of class 'GrpD'. userCanceledErr when
// the panel or the question was cancelled (nothing changed); the Trash's
// status when what was there could not be moved there (it is still there).
OSStatus PrepareNewProjectEvent(AppleEvent* event);
