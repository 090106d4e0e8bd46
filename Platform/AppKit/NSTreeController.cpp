/*
 * Builds a tree of nodes around model objects and works out where a node sits in it. Parents
 * retain their children through the child array, while the link back up is a plain pointer, which
 * avoids a retain cycle. Index paths are not stored but computed from those links on request, so
 * they reflect the tree at the time of the call.
 */
#include "AppKit/NSTreeController.h"

NSIndexPath* NSIndexPath::indexPathWithIndexes(const NSUInteger* indexes, NSUInteger length) {
    auto* path = new NSIndexPath;
    // With a null pointer the path stays empty, whatever length says.
    if (indexes)
        path->fIndexes.assign(indexes, indexes + length);
    path->autorelease();
    return path;
}

bool NSIndexPath::isEqual(const NSObject* other) const {
    auto* path = dynamic_cast<const NSIndexPath*>(other);
    return path && path->fIndexes == fIndexes;
}

NSUInteger NSIndexPath::indexAtPosition(NSUInteger position) const {
    return position < fIndexes.size() ? fIndexes[position] : NSUInteger(NSNotFound);
}

NSTreeNode::NSTreeNode() : fChildren(NSMutableArray::array()) { fChildren->retain(); }

NSTreeNode::~NSTreeNode() {
    fChildren->release();
    if (fObject)
        fObject->release();
}

NSTreeNode* NSTreeNode::treeNodeWithRepresentedObject(const NSObject* object) {
    auto* node = new NSTreeNode;
    if (object)
        node->fObject = object->retain();
    node->autorelease();
    return node;
}

void NSTreeNode::addChildNode(NSTreeNode* child) {
    if (!child)
        return;
    child->fParent = this;
    fChildren->addObject(child);
}

// Climbs to the root, finding the node's position among its siblings at each level by pointer
// comparison. The positions come out deepest first: the second child of the first top-level node
// collects 1, 0 and yields the path 0, 1. The root has no parent, so its path is empty.
NSIndexPath* NSTreeNode::indexPath() const {
    std::vector<NSUInteger> reversed;
    for (const NSTreeNode* node = this; node->fParent; node = node->fParent) {
        const NSArray* siblings = node->fParent->fChildren;
        for (NSUInteger i = 0; i < siblings->count(); ++i)
            if (siblings->objectAtIndex(i) == node) {
                reversed.push_back(i);
                break;
            }
    }
    std::vector<NSUInteger> path(reversed.rbegin(), reversed.rend());
    return NSIndexPath::indexPathWithIndexes(path.data(), path.size());
}

// The factory returns an autoreleased node, so the controller retains it to keep the root for its
// own lifetime.
NSTreeController::NSTreeController() : fRoot(NSTreeNode::treeNodeWithRepresentedObject(nullptr)) { fRoot->retain(); }

NSTreeController::~NSTreeController() { fRoot->release(); }
