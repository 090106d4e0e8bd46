/*
 * Makes the nodes of a differences window's source list and finds the open document for either of
 * a node's URLs; a node retains both URLs, so its callers keep their own references.
 */
#include "compare/DiffSourceListNode.h"

#include "documents/CDocument.h"
#include "documents/MAEDocManager.h"

namespace {

// Adopt takes over a reference, so one is added first and the caller's stays untouched; null
// passes through.
ObjectRef<CFURLRef> Retained(CFURLRef url) {
    if (url)
        CFRetain(url);
    return Adopt(url);
}

CDocument* OpenDocumentFor(CFURLRef url) {
    MAEDocManager* manager = url ? MAEDocManager::Get() : nullptr;
    if (!manager)
        return nullptr;
    // The manager keeps the document; the node hands out an unretained pointer.
    return manager->LookUpDocumentForURL(url, 'docu').Get();
}

}  // namespace

DiffSourceListNode::DiffSourceListNode(CHierList* list, CFURLRef newURL, CFURLRef oldURL)
    : CHierNode(list, true), fNewURL(Retained(newURL)), fOldURL(Retained(oldURL)) {}

CHierNode* DiffSourceListNode::NewNode() { return new DiffSourceListNode(GetList(), GetNewURL(), GetOldURL()); }

void DiffSourceListNode::AssignFrom(const DiffSourceListNode& other) {
    fNewURL = Retained(other.GetNewURL());
    fOldURL = Retained(other.GetOldURL());
}

CDocument* DiffSourceListNode::GetNewDocument() const { return OpenDocumentFor(GetNewURL()); }

CDocument* DiffSourceListNode::GetOldDocument() const { return OpenDocumentFor(GetOldURL()); }

// Neither node belongs to a list yet. The child goes with the root when DiffTree deletes it.
DiffTree MakePairTree(CFURLRef newURL, CFURLRef oldURL) {
    DiffTree root(new DiffSourceListNode(nullptr, nullptr, nullptr));
    root->AddLastChild(new DiffSourceListNode(nullptr, newURL, oldURL));
    return root;
}
