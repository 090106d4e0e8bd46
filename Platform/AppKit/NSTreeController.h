#pragma once
// NSIndexPath, NSTreeNode and NSTreeController, with only what the program
// uses: a tree of nodes that represent model objects, each knowing its
// index path from the root. The content is wired by hand (there are no
// bindings here): the controller's arranged objects are a root node whose
// child nodes the owner fills. Main thread only.

#include "CoreFoundation/CFArray.h"

#include <vector>

class NSIndexPath : public NSObject {
public:
    // Autoreleased.
    static NSIndexPath* indexPathWithIndexes(const NSUInteger* indexes, NSUInteger length);
    const char* className() const override { return "NSIndexPath"; }
    bool isEqual(const NSObject* other) const override;
    NSUInteger length() const { return fIndexes.size(); }
    // NSNotFound past the end.
    NSUInteger indexAtPosition(NSUInteger position) const;

private:
    std::vector<NSUInteger> fIndexes;
};

class NSTreeNode : public NSObject {
public:
    // Autoreleased; the node retains the object.
    static NSTreeNode* treeNodeWithRepresentedObject(const NSObject* object);
    const char* className() const override { return "NSTreeNode"; }
    NSObject* representedObject() const { return const_cast<NSObject*>(fObject); }
    NSArray* childNodes() const { return fChildren; }
    // Adds a child (retained) at the end and makes this node its parent.
    void addChildNode(NSTreeNode* child);
    NSTreeNode* parentNode() const { return fParent; }
    // The positions from the root's children down to this node; the root's
    // own path is empty (autoreleased).
    NSIndexPath* indexPath() const;
    bool isLeaf() const { return fChildren->count() == 0; }

protected:
    NSTreeNode();
    ~NSTreeNode() override;

private:
    const NSObject* fObject = nullptr;  // retained
    NSMutableArray* fChildren;          // owned
    NSTreeNode* fParent = nullptr;      // not retained
};

class NSTreeController : public NSObject {
public:
    NSTreeController();
    const char* className() const override { return "NSTreeController"; }
    // The root proxy node, whose child nodes are the top-level nodes.
    NSTreeNode* arrangedObjects() const { return fRoot; }

protected:
    ~NSTreeController() override;

private:
    NSTreeNode* fRoot;  // owned
};
