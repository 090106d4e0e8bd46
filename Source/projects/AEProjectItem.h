#pragma once
// AEProjectItem: the scriptable object of one project item (class 'GrpI';
// a collection is also 'GrpC'), made for each access and holding only its
// node, which it must not outlive (it is used within one event).
//
// Its elements are the node's children, by index (negative from the end), by
// name or by ID (this node and then its descendants in pre-order, case
// ignored, the first match), or all of them. Properties: 'pnam' the shown
// name, 'ID  ' the item ID (a transient row answers its file), 'file' the
// file of a file, folder or package item (else missing), 'pURL' its URL,
// 'pexp' whether it is expanded. It is specified by its ID inside its
// container, a transient row by its file; the container of a top-level item
// is the project document. Failures raise errAENoSuchObject (-1728) for
// missing items and the file's resolution errors.

#include "scripting/AEValue.h"

class CProjectItemNode;
class CProjectList;

constexpr DescType kClassProjectItem = 'GrpI';
constexpr DescType kClassProjectCollection = 'GrpC';

class AEProjectItem : public AEValue {
public:
    static SmartPtr<AEValue> New(CProjectItemNode* node);
    CProjectItemNode* GetNode() const { return fNode; }

    bool IsKindOfClass(DescType cls) override;
    DescType GetClass() override;
    SmartPtr<AEValue> GetContainer(OSErr errIfNone) override;
    DescType GetData(CAEDesc& out, DescType desired, AEFlags flags, AETypeList* requested) override;
    long CountElements(DescType cls, AEFlags flags, DescType containerClass) override;
    SmartPtr<AEValue> GetElement(long index, DescType cls, AEFlags flags, DescType containerClass = 0) override;
    AEValueKind GetPropertyInfo(DescType prop, DescType desired, DescType* outType, int* outSize, AEFlags flags,
                                void* context) override;
    DescType GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags, void* context,
                             AETypeList* requested) override;
    bool MakeKeySpecifier(CAEObjectSpecifier& inout, const AEObjectSpec* key, AEFlags flags, void* context,
                          AEValue* via) override;
    int ResolveKeyForm(AEResolveState& state, AEFlags flags, AEResolveState* location,
                       TAEServerEvent* event) override;
    int ResolveIndexKey(long index, AEResolveState& state, AEFlags flags, AEResolveState* location,
                        TAEServerEvent* event) override;

private:
    explicit AEProjectItem(CProjectItemNode* node) : fNode(node) {}
    CProjectItemNode* fNode;
};

// Whether the class names project items (their own classes or any object).
bool IsProjectItemClass(DescType cls);
// The node under `from` (itself first, then its descendants in pre-order)
// whose ID (byID) or shown name is the key, ignoring case; null for none.
CProjectItemNode* FindProjectNodeByKey(CProjectItemNode* from, CFStringRef key, bool byID, bool includeSelf);
// Resolves a name or ID key among the descendants of the root for the
// project document; kAEValueStatusNotHandled for other keys.
int ResolveProjectItemKey(CProjectItemNode* root, AEResolveState& state, bool includeSelf);
// The root's child at index (1-based, negative from the end) as an item; null
// (quiet) or errAENoSuchObject when there is none.
SmartPtr<AEValue> ProjectItemAt(CProjectItemNode* parent, long index, AEFlags flags);
