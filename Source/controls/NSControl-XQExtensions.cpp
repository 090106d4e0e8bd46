/*
 * Swaps a control's cell for one of another class by encoding the old cell into a dictionary and
 * decoding that into a fresh instance. The class checks run before anything is built, so a refused
 * class leaves the control as it was. Target, action and delegate are then carried over directly
 * from cell to cell, before the control receives the new one.
 */
#include "controls/NSControl-XQExtensions.h"

#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/NSException.h"

namespace NSControlXQExtensions {

namespace {

// The archive of the cell under "cell", read back as a cell of the class (+1).
NSCell* RemadeCell(const NSCell* cell, const NSCellClass* cellClass) {
    NSMutableDictionary* archive = NSMutableDictionary::dictionary();
    NSMutableDictionary* settings = NSMutableDictionary::dictionary();
    cell->encodeWithCoder(settings);
    archive->setObject(settings, NSSTR("cell"));

    NSCell* remade = cellClass->make();
    remade->initWithCoder(static_cast<NSDictionary*>(archive->objectForKey(NSSTR("cell"))));
    return remade;
}

void CopyConnections(const NSCell* from, NSCell* to) {
    to->setTarget(from->target());
    to->setAction(from->action());
    // Either cast gives null for a cell that holds no delegate, and the delegate is then not
    // carried over.
    auto* oldHolder = dynamic_cast<const NSCellDelegateHolder*>(from);
    auto* newHolder = dynamic_cast<NSCellDelegateHolder*>(to);
    if (oldHolder && newHolder)
        newHolder->setDelegate(oldHolder->delegate());
}

}  // namespace

void replaceCellWithCellOfClass(NSControl* control, const NSCellClass* cellClass) {
    if (!control)
        return;
    NSCell* cell = control->cell();
    if (cell->cellClass() == cellClass)
        return;
    if (!cellClass || !cellClass->isSubclassOfClass(NSCell::Class()))
        NSException::raise(NSInternalInconsistencyException, NSSTR("cellClass must be subclass of NSCell."));
    const NSCellClass* expected = control->controlCellClass();
    if (!cellClass->isSubclassOfClass(expected))
        NSException::raise(NSInternalInconsistencyException, NSSTR("Excepted subclass of %@, but got %@"),
                           NSString::stringWithUTF8String(expected->name),
                           NSString::stringWithUTF8String(cellClass->name));
    NSCell* remade = RemadeCell(cell, cellClass);
    CopyConnections(cell, remade);
    // The connections are already in place here, so the control never shows a cell without its
    // target and action.
    control->setCell(remade);
    // Gives up the +1 from RemadeCell; the cell must not be used here afterwards.
    remade->release();
}

}  // namespace NSControlXQExtensions
