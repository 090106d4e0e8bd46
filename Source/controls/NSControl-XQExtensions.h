#pragma once
// The category XQExtensions on NSControl: the control's cell remade as a cell
// of another class, keeping every setting of the old one.

#include "AppKit/NSCell.h"

namespace NSControlXQExtensions {

// Nothing when the cell is of the class already. Otherwise the cell goes
// through a keyed archive and comes back as a cell of the class, with the old
// cell's target and action, and its delegate when both cells hold one; the
// new cell is installed. A class that is no cell class, or not one of the
// control's own cell class, is a programming error (NSInternalInconsistency-
// Exception).
void replaceCellWithCellOfClass(NSControl* control, const NSCellClass* cellClass);

}  // namespace NSControlXQExtensions
