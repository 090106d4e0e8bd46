#pragma once
// NSArrayController: an ordered collection of model objects (its content,
// arranged as held: no sorting or filtering here) with a selection of
// them. There are no bindings here: a view that shows the controller is
// wired to it by hand (NSTableView::bindContent) and hears of selection
// changes through the one selection observer the controller keeps.
// Objects are compared by identity. Main thread only.

#include "CoreFoundation/CFArray.h"
#include "Foundation/NSIndexSet.h"

#include <functional>

class NSArrayController : public NSObject {
public:
    // init (+1): no content, nothing selected.
    NSArrayController();
    const char* className() const override { return "NSArrayController"; }

    // The objects in order (the controller's own array: copy to keep).
    NSArray* arrangedObjects() const { return fContent; }
    // Replaces the content (copied); the selection is cleared.
    void setContent(NSArray* content);
    void addObject(NSObject* object);
    // Removes the objects at the indexes (those past the end are ignored);
    // the selection keeps the objects still held.
    void removeObjectsAtArrangedObjectIndexes(NSIndexSet* indexes);

    // The selection as indexes into the arranged objects (autoreleased copy).
    NSIndexSet* selectionIndexes() const;
    // Indexes past the end are dropped; answers whether the selection changed.
    bool setSelectionIndexes(NSIndexSet* indexes);
    // The selected objects in arranged order (autoreleased).
    NSArray* selectedObjects() const;
    // Selects the objects the controller holds (others are skipped).
    bool setSelectedObjects(NSArray* objects);

    // Called after every change of the selection; one observer (a bound view).
    using SelectionObserver = std::function<void(NSArrayController*)>;
    void setSelectionObserver(SelectionObserver observer) { fObserver = std::move(observer); }

protected:
    ~NSArrayController() override;

private:
    void SelectObjects(std::vector<NSObject*> selected);
    NSMutableArray* fContent;        // owned
    NSMutableIndexSet* fSelection;   // owned
    SelectionObserver fObserver;
};
