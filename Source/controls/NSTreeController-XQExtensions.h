#pragma once
// The category XQExtensions on NSTreeController: the index path of the node
// that represents a model object, so that an owner can select or reveal the
// object in an outline bound to the controller. Main thread only.

#include "AppKit/NSTreeController.h"

namespace NSTreeControllerXQExtensions {

// The first node, depth first in array order (a parent before its children,
// an earlier sibling's subtree before a later sibling), whose represented
// object isEqual the object; nil for none.
NSIndexPath* indexPathOfObject(const NSTreeController* self, const NSObject* object);
NSIndexPath* indexPathOfObject(const NSObject* object, const NSArray* nodes);

}  // namespace NSTreeControllerXQExtensions
