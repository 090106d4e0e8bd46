#pragma once
// DiffSourceListNode: one row of a differences window's source list: a pair
// of items (new side, old side) or an item found on one side only. The
// folder comparison builds a tree of them (FolderComparison.h); its
// children are the differences inside a pair of folders. The root of a
// folder comparison holds the two folders; the root of a one-pair tree holds
// no URLs and has the pair as its only child (MakePairTree).
//
// Every node is a container (it takes children); a row shows a disclosure
// triangle only for a node that has some.
//
// Life: a node owns copies of its URLs. Nodes are destroyed by Delete (which
// takes the subtree); DiffTree owns a root that way until it is handed on.

#include "controls/CHierNode.h"
#include "foundation/ObjectRef.h"

#include "CoreFoundation/CFURL.h"

#include <memory>

class CDocument;

class DiffSourceListNode : public CHierNode {
public:
    DiffSourceListNode(CHierList* list, CFURLRef newURL, CFURLRef oldURL);

    CHierNode* NewNode() override;  // a copy of this node without children
    // Takes copies of the other node's URLs.
    void AssignFrom(const DiffSourceListNode& other);

    CFURLRef GetNewURL() const { return fNewURL.Get(); }  // null: only on the old side (or a pair tree's root)
    CFURLRef GetOldURL() const { return fOldURL.Get(); }  // null: only on the new side
    bool IsOneSided() const { return !fNewURL != !fOldURL; }

    // The open document for that side's URL, or null; not retained.
    CDocument* GetNewDocument() const;
    CDocument* GetOldDocument() const;

    DiffSourceListNode* GetFirstChildDiffNode() const {
        return static_cast<DiffSourceListNode*>(GetFirstChild());
    }
    DiffSourceListNode* GetNextDiffNode() const { return static_cast<DiffSourceListNode*>(GetNext()); }

private:
    ObjectRef<CFURLRef> fNewURL;
    ObjectRef<CFURLRef> fOldURL;
};

// Deletes a node with its subtree.
struct DeleteDiffSourceListNode {
    void operator()(DiffSourceListNode* node) const {
        if (node)
            node->Delete();
    }
};
using DiffTree = std::unique_ptr<DiffSourceListNode, DeleteDiffSourceListNode>;

// A root without URLs whose only child is the node (new, old).
DiffTree MakePairTree(CFURLRef newURL, CFURLRef oldURL);
