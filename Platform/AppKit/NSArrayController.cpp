#include "AppKit/NSArrayController.h"

#include <vector>

NSArrayController::NSArrayController()
    : fContent(static_cast<NSMutableArray*>(NSMutableArray::array()->retain())),
      fSelection(static_cast<NSMutableIndexSet*>(NSMutableIndexSet::indexSet()->retain())) {}

NSArrayController::~NSArrayController() {
    fContent->release();
    fSelection->release();
}

void NSArrayController::setContent(NSArray* content) {
    fContent->setArray(content ? content : NSArray::array());
    setSelectionIndexes(nullptr);
}

void NSArrayController::addObject(NSObject* object) {
    if (object)
        fContent->addObject(object);
}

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
    for (NSUInteger i = fContent->count(); i-- > 0;)
        if (indexes->containsIndex(i))
            fContent->removeObjectAtIndex(i);
    SelectObjects(kept);
    for (NSObject* object : kept)
        object->release();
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
    NSIndexSet* previous = selectionIndexes();
    SelectObjects(selected);
    return !previous->isEqualToIndexSet(fSelection);
}
