/*
 * Keeps an array of objects and a set of selected indexes in step. Sorting and removal note the
 * selected objects first, change the array, then look the objects up again in SelectObjects,
 * because indexes alone would point at different objects afterwards. Selection changes pass
 * through setSelectionIndexes, which drops indexes past the end and tells the selection observer;
 * content changes finish with ContentChanged, so content observers see the new order and selection
 * together.
 */
#include "AppKit/NSArrayController.h"

#include <algorithm>
#include <vector>

NSArrayController::NSArrayController()
    : fContent(static_cast<NSMutableArray*>(NSMutableArray::array()->retain())),
      fSelection(static_cast<NSMutableIndexSet*>(NSMutableIndexSet::indexSet()->retain())) {}

NSArrayController::~NSArrayController() {
    fContent->release();
    fSelection->release();
}

// Null content empties the array. The selection is cleared before the sort, so nothing has to be
// carried over to new places.
void NSArrayController::setContent(NSArray* content) {
    fContent->setArray(content ? content : NSArray::array());
    setSelectionIndexes(nullptr);
    if (fAutoRearranges)
        SortContent();
    ContentChanged();
}

void NSArrayController::addObject(NSObject* object) {
    if (!object)
        return;
    // The object goes in at the end, so the selected indexes stay right until a sort moves things.
    fContent->addObject(object);
    if (fAutoRearranges)
        rearrangeObjects();  // the selection keeps its objects while the new one sorts in
    else
        ContentChanged();
}

void NSArrayController::setAutomaticallyRearrangesObjects(bool rearranges) {
    fAutoRearranges = rearranges;
    if (rearranges)
        rearrangeObjects();
}

void NSArrayController::SortContent() {
    if (!fComparator)
        return;
    std::vector<NSObject*> objects;
    for (NSUInteger i = 0; i < fContent->count(); ++i)
        objects.push_back(static_cast<NSObject*>(fContent->objectAtIndex(i)));
    // Testing for NSOrderedAscending gives a strict "less than": equal objects answer false both
    // ways, which stable_sort requires and which keeps their order.
    std::stable_sort(objects.begin(), objects.end(),
                     [this](NSObject* a, NSObject* b) { return fComparator(a, b) == NSOrderedAscending; });
    NSMutableArray* sorted = NSMutableArray::array();
    for (NSObject* object : objects)
        sorted->addObject(object);
    fContent->setArray(sorted);
}

// With C and A held in that order and C selected, sorting moves the selection from index 0 to
// index 1. The objects are retained while the array is refilled and the selection observer runs.
void NSArrayController::rearrangeObjects() {
    std::vector<NSObject*> selected;
    fSelection->enumerateIndexesUsingBlock([&](NSUInteger i, bool*) {
        selected.push_back(static_cast<NSObject*>(fContent->objectAtIndex(i)));
    });
    for (NSObject* object : selected)
        object->retain();
    SortContent();
    SelectObjects(selected);
    for (NSObject* object : selected)
        object->release();
    ContentChanged();
}

int NSArrayController::addArrangedObjectsObserver(ContentObserver observer) {
    fContentObservers.emplace_back(fNextObserverToken, std::move(observer));
    return fNextObserverToken++;
}

void NSArrayController::removeArrangedObjectsObserver(int token) {
    std::erase_if(fContentObservers, [token](const auto& entry) { return entry.first == token; });
}

// A copy of the list, so that an observer may remove itself.
void NSArrayController::ContentChanged() {
    const auto observers = fContentObservers;
    // An observer removed during this round is still called from the copy; one added waits for the
    // next change.
    for (const auto& entry : observers)
        if (entry.second)
            entry.second(this);
}

// Objects no longer held are dropped, and an object held twice is selected at its first place.
void NSArrayController::SelectObjects(std::vector<NSObject*> selected) {
    NSMutableIndexSet* indexes = NSMutableIndexSet::indexSet();
    for (NSObject* object : selected)
        if (const NSUInteger index = fContent->indexOfObjectIdenticalTo(object); index != NSNotFound)
            indexes->addIndex(index);
    setSelectionIndexes(indexes);
}

void NSArrayController::removeObjectsAtArrangedObjectIndexes(NSIndexSet* indexes) {
    if (!indexes || indexes->count() == 0)
        return;
    std::vector<NSObject*> kept;
    fSelection->enumerateIndexesUsingBlock([&](NSUInteger i, bool*) {
        if (!indexes->containsIndex(i) && i < fContent->count())
            kept.push_back(static_cast<NSObject*>(fContent->objectAtIndex(i)));
    });
    for (NSObject* object : kept)
        object->retain();
    // Runs from the back so that a removal does not shift indexes still to be tested: for 1 and 3,
    // 3 goes first and 1 still names the same object.
    for (NSUInteger i = fContent->count(); i-- > 0;)
        if (indexes->containsIndex(i))
            fContent->removeObjectAtIndex(i);
    SelectObjects(kept);
    for (NSObject* object : kept)
        object->release();
    ContentChanged();
}

NSIndexSet* NSArrayController::selectionIndexes() const {
    return static_cast<NSIndexSet*>(fSelection->copy()->autorelease());
}

bool NSArrayController::setSelectionIndexes(NSIndexSet* indexes) {
    NSMutableIndexSet* wanted = NSMutableIndexSet::indexSet();
    if (indexes)
        indexes->enumerateIndexesUsingBlock([&](NSUInteger i, bool*) {
            if (i < fContent->count())
                wanted->addIndex(i);
        });
    // An unchanged selection stops here, so a view that writes the same indexes back from its
    // observer starts no loop.
    if (wanted->isEqualToIndexSet(fSelection))
        return false;
    fSelection->removeAllIndexes();
    fSelection->addIndexes(wanted);
    if (fObserver)
        fObserver(this);
    return true;
}

NSArray* NSArrayController::selectedObjects() const {
    NSMutableArray* objects = NSMutableArray::array();
    fSelection->enumerateIndexesUsingBlock([&](NSUInteger i, bool*) {
        objects->addObject(static_cast<NSObject*>(fContent->objectAtIndex(i)));
    });
    return objects;
}

bool NSArrayController::setSelectedObjects(NSArray* objects) {
    std::vector<NSObject*> selected;
    if (objects)
        for (NSUInteger i = 0; i < objects->count(); ++i)
            selected.push_back(static_cast<NSObject*>(objects->objectAtIndex(i)));
    // A copy, so it still shows the old selection once SelectObjects has changed fSelection in
    // place.
    NSIndexSet* previous = selectionIndexes();
    SelectObjects(selected);
    return !previous->isEqualToIndexSet(fSelection);
}
