/*
 * Finds where a model object sits in a tree controller by a recursive search of its arranged
 * nodes. The controller overload hands its top-level nodes to the array overload, which calls
 * itself for each level below.
 */
#include "controls/NSTreeController-XQExtensions.h"

namespace NSTreeControllerXQExtensions {

NSIndexPath* indexPathOfObject(const NSTreeController* self, const NSObject* object) {
    return self ? indexPathOfObject(object, self->arrangedObjects()->childNodes()) : nullptr;
}

NSIndexPath* indexPathOfObject(const NSObject* object, const NSArray* nodes) {
    for (NSTreeNode* node : NSArrayItems<NSTreeNode>(nodes)) {
        const NSObject* represented = node->representedObject();
        // A null object matches no node, so the whole tree is walked and the result is null.
        if (represented && object && represented->isEqual(object))
            return node->indexPath();
        if (node->childNodes()->count() != 0)
            if (NSIndexPath* found = indexPathOfObject(object, node->childNodes()))
                return found;
    }
    return nullptr;
}

}  // namespace NSTreeControllerXQExtensions
