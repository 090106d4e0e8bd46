#pragma once
// NSArrayController: an ordered collection of model objects (its content,
// arranged as held, or sorted by a comparator: the sort descriptor; no
// filtering here) with a selection of them. With a comparator and automatic
// rearranging on, every change keeps the arranged objects sorted (stable:
// equal objects keep their order); without automatic rearranging they are
// sorted only by rearrangeObjects. There are no bindings here: a view that shows the controller is
// wired to it by hand (NSTableView::bindContent) and hears of selection
// changes through the one selection observer the controller keeps.
// Objects are compared by identity. Main thread only.

#include "CoreFoundation/CFArray.h"
#include "Foundation/NSIndexSet.h"

#include <functional>
#include <utility>
#include <vector>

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

    // The sort order (objects that compare NSOrderedAscending come first); none: as held.
    using Comparator = std::function<NSComparisonResult(NSObject*, NSObject*)>;
    void setSortComparator(Comparator comparator) { fComparator = std::move(comparator); }
    bool automaticallyRearrangesObjects() const { return fAutoRearranges; }
    void setAutomaticallyRearrangesObjects(bool rearranges);
    // Sorts the content by the comparator (an object changed in place moves
    // to its new place); the selection keeps its objects.
    void rearrangeObjects();

    // Observers of "arrangedObjects": called after every change of the content
    // or its order (setContent, addObject, removal, rearranging). The token
    // removes the observer again.
    using ContentObserver = std::function<void(NSArrayController*)>;
    int addArrangedObjectsObserver(ContentObserver observer);
    void removeArrangedObjectsObserver(int token);

    // Called after every change of the selection; one observer (a bound view).
    using SelectionObserver = std::function<void(NSArrayController*)>;
    void setSelectionObserver(SelectionObserver observer) { fObserver = std::move(observer); }

protected:
    ~NSArrayController() override;

private:
    void SelectObjects(std::vector<NSObject*> selected);
    void ContentChanged();
    void SortContent();
    NSMutableArray* fContent;        // owned
    NSMutableIndexSet* fSelection;   // owned
    SelectionObserver fObserver;
    Comparator fComparator;
    bool fAutoRearranges = false;
    std::vector<std::pair<int, ContentObserver>> fContentObservers;
    int fNextObserverToken = 1;
};
