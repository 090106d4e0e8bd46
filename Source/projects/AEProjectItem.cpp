/*
 * Answers scripting requests about one node of a project's item tree. A script's key is matched
 * against the tree by name or ID, or counted out by index, and the node found is wrapped in a
 * fresh AEProjectItem. That object reads its class, data, properties and container from the node
 * at the time of the request, so it keeps no copy that could go stale. The search functions at
 * file level are shared with the project document, which starts them at the tree's root where an
 * item starts at its own node. Classes, key forms and properties not handled here go on to
 * AEValue.
 */
#include "projects/AEProjectItem.h"

#include "CoreServices/Files.h"
#include "foundation/Exception.h"
#include "projects/CProjectList.h"
#include "projects/CProjectWindow.h"
#include "scripting/AEObjectModelCodes.h"
#include "scripting/AEObjectSpecifierLevel.h"
#include "scripting/AEResolveState.h"
#include "scripting/CAEObjectSpecifier.h"

#include <new>

namespace {

constexpr int kVariableSize = -1;
constexpr AEValueKind kInAllProperties = 23, kNotInAllProperties = 7;
constexpr DescType kPropItemID = 'ID  ', kPropName = 'pnam', kPropFile = 'file', kPropURL = 'pURL',
                   kPropExpanded = 'pexp';

// Either out pointer may be null when the caller does not want that answer. The size is reported
// as variable even for the Boolean property.
AEValueKind Answer(DescType* outType, int* outSize, DescType type, AEValueKind kind) {
    if (outType)
        *outType = type;
    if (outSize)
        *outSize = kVariableSize;
    return kind;
}

bool IsFileKind(ProjectItemKind kind) {
    return kind == ProjectItemKind::file || kind == ProjectItemKind::folder || kind == ProjectItemKind::package;
}

// The node's file, raising fnfErr when it is not where the item says.
FSRef ResolvedFile(CProjectItemNode* node) {
    FSRef ref;
    // The URL is tested first because CFURLGetFSRef needs one. That call fails for a file that
    // does not exist, so an unset FSRef is never returned.
    if (!node->GetURL() || !node->IsAvailable() || !CFURLGetFSRef(node->GetURL(), &ref))
        RaiseOSErr(CODE_LOCATION, fnfErr);
    return ref;
}

// Counts direct children only; grandchildren belong to their own parent's count. ProjectItemAt
// relies on this number to bound its walk.
long CountChildren(CProjectItemNode* node) {
    long count = 0;
    for (CProjectItemNode* child = node->GetFirstChildItem(); child; child = child->GetNextItem())
        ++count;
    return count;
}

// A node without an ID cannot match by ID, and its name is not tried instead. The display name is
// a copy, so it is adopted to be released on return.
bool KeyMatches(CProjectItemNode* node, CFStringRef key, bool byID) {
    if (byID)
        return node->GetItemID() && CFStringCompare(node->GetItemID(), key, kCFCompareCaseInsensitive) == 0;
    auto name = Adopt(node->CopyDisplayName());
    return name && CFStringCompare(name, key, kCFCompareCaseInsensitive) == 0;
}

}  // namespace

// typeWildCard is not accepted here; the callers that allow it test for it themselves.
bool IsProjectItemClass(DescType cls) {
    return cls == kClassProjectItem || cls == kClassProjectCollection || cls == cObject;
}

// A null node gives an empty pointer, while a failed allocation raises memFullErr, so the two
// cases stay distinct for the caller.
SmartPtr<AEValue> AEProjectItem::New(CProjectItemNode* node) {
    if (!node)
        return {};
    auto* item = new (std::nothrow) AEProjectItem(node);
    if (!item)
        RaiseOSErr(CODE_LOCATION, memFullErr);
    return SmartPtr<AEValue>(item);
}

CProjectItemNode* FindProjectNodeByKey(CProjectItemNode* from, CFStringRef key, bool byID, bool includeSelf) {
    if (!from || !key)
        return nullptr;
    if (includeSelf && KeyMatches(from, key, byID))
        return from;
    // Each child is searched with its whole subtree before its next sibling. With A holding B,
    // followed by a sibling also named B, the B inside A is returned. The children are passed true
    // because includeSelf concerns the starting node alone.
    for (CProjectItemNode* child = from->GetFirstChildItem(); child; child = child->GetNextItem())
        if (CProjectItemNode* found = FindProjectNodeByKey(child, key, byID, true))
            return found;
    return nullptr;
}

int ResolveProjectItemKey(CProjectItemNode* root, AEResolveState& state, bool includeSelf) {
    const DescType form = state.key.keyForm;
    // "Not handled" lets the caller pass the key on to its base class, so it is kept for key forms
    // and classes that are not ours. A name or ID that matches nothing is a final answer, "no such
    // object".
    if ((form != formName && form != formUniqueID) || !IsProjectItemClass(state.key.desiredClass))
        return kAEValueStatusNotHandled;
    // The key is read quietly. If no string comes of it, the search gets null, finds nothing, and
    // the result is "no such object".
    auto key = Adopt(state.key.KeyData().CopyCFString(kAEFlagQuiet));
    CProjectItemNode* found = FindProjectNodeByKey(root, key, form == formUniqueID, includeSelf);
    if (!found)
        return kAEValueStatusNoSuchObject;
    return state.SetValue(AEProjectItem::New(found).Get(), kAEKindObject | kAEKindSingle);
}

SmartPtr<AEValue> ProjectItemAt(CProjectItemNode* parent, long index, AEFlags flags) {
    const long count = parent ? CountChildren(parent) : 0;
    // With 4 children, -1 becomes 4 and -4 becomes 1. -5 becomes 0 and is rejected by the range
    // test below, as is a plain 0.
    if (index < 0)
        index += count + 1;
    // A null parent has a count of 0, so it always ends here and is never dereferenced below.
    if (index < 1 || index > count) {
        if (flags & kAEFlagQuiet)
            return {};
        RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
    }
    CProjectItemNode* child = parent->GetFirstChildItem();
    for (long i = 1; i < index; ++i)
        child = child->GetNextItem();
    return AEProjectItem::New(child);
}

bool AEProjectItem::IsKindOfClass(DescType cls) {
    if (cls == kClassProjectItem)
        return true;
    // A collection answers to both classes, while GetClass names the more specific one.
    if (cls == kClassProjectCollection)
        return fNode->GetKind() == ProjectItemKind::collection;
    return AEValue::IsKindOfClass(cls);
}

DescType AEProjectItem::GetClass() {
    return fNode->GetKind() == ProjectItemKind::collection ? kClassProjectCollection : kClassProjectItem;
}

// A top-level item's container is the project document of the list's window.
SmartPtr<AEValue> AEProjectItem::GetContainer(OSErr errIfNone) {
    CProjectItemNode* parent = fNode->GetParentItem();
    // A node without a parent has no container. An errIfNone of 0 asks for an empty result instead
    // of an error.
    if (!parent) {
        if (errIfNone)
            RaiseOSErr(CODE_LOCATION, errIfNone);
        return {};
    }
    // The root is not shown to scripts as an item, so a child of the root goes on to the window's
    // document below.
    if (!parent->IsRoot())
        return AEProjectItem::New(parent);
    auto* list = static_cast<CProjectList*>(fNode->GetList());
    auto* window = list ? dynamic_cast<CProjectWindow*>(list->GetOwnerWindow()) : nullptr;
    // From here a missing window or document raises even when errIfNone is 0, because a top-level
    // item ought to have a container.
    if (!window || !window->GetProjectDocument())
        RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
    return SmartPtr<AEValue>(window->GetProjectDocument().Get());
}

DescType AEProjectItem::GetData(CAEDesc& out, DescType desired, AEFlags flags, AETypeList* requested) {
    const ProjectItemKind kind = fNode->GetKind();
    // The desired type is not consulted for file kinds: an FSRef is stored whatever was asked for.
    if (IsFileKind(kind)) {
        const FSRef file = ResolvedFile(fNode);
        return out.SetFSRef(&file);
    }
    if (kind == ProjectItemKind::remote || kind == ProjectItemKind::openDocument) {
        // Here a missing URL is an error, whereas the 'pURL' property answers 'msng' for it.
        if (!fNode->GetURL())
            RaiseOSErr(CODE_LOCATION, fnfErr);
        return out.SetCFURL(fNode->GetURL(), typeWildCard);
    }
    return AEValue::GetData(out, desired, flags, requested);
}

long AEProjectItem::CountElements(DescType cls, AEFlags flags, DescType containerClass) {
    // The wildcard counts children too. GetElement accepts the same classes, so an index up to
    // this count can be fetched with the class that was counted.
    if (IsProjectItemClass(cls) || cls == typeWildCard)
        return CountChildren(fNode);
    return AEValue::CountElements(cls, flags, containerClass);
}

SmartPtr<AEValue> AEProjectItem::GetElement(long index, DescType cls, AEFlags flags, DescType containerClass) {
    if (IsProjectItemClass(cls) || cls == typeWildCard)
        return ProjectItemAt(fNode, index, flags);
    return AEValue::GetElement(index, cls, flags, containerClass);
}

AEValueKind AEProjectItem::GetPropertyInfo(DescType prop, DescType desired, DescType* outType, int* outSize,
                                           AEFlags flags, void* context) {
    switch (prop) {
    case kPropName:
        // The name and file properties mirror each other: a persistent node has its file marked as
        // part of "all properties" and its name not, a transient one the reverse.
        return Answer(outType, outSize, 'TEXT', fNode->IsPersistent() ? kNotInAllProperties : kInAllProperties);
    case kPropItemID:
        return Answer(outType, outSize, 'TEXT', kNotInAllProperties);
    case kPropFile:
        return Answer(outType, outSize, 'alis', fNode->IsPersistent() ? kInAllProperties : kNotInAllProperties);
    case kPropURL:
        return Answer(outType, outSize, 'TEXT', kInAllProperties);
    case kPropExpanded:
        return Answer(outType, outSize, typeBoolean, kNotInAllProperties);
    default:
        return AEValue::GetPropertyInfo(prop, desired, outType, outSize, flags, context);
    }
}

DescType AEProjectItem::GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags, void* context,
                                        AETypeList* requested) {
    switch (prop) {
    case kPropName: {
        auto name = Adopt(fNode->CopyDisplayName());
        if (!name)
            RaiseOSErr(CODE_LOCATION, -4960);
        return out.SetCFString(name);
    }
    case kPropItemID:
        if (fNode->GetItemID())
            return out.SetCFString(fNode->GetItemID());
        if (flags & kAEFlagQuiet)
            RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
        [[fallthrough]];
    case kPropFile:
        // A kind other than file, folder or package answers the type 'msng' instead of raising. A
        // file kind whose file is gone still raises fnfErr.
        if (!IsFileKind(fNode->GetKind()))
            return out.SetFourCharCode('msng', typeType);
        {
            const FSRef file = ResolvedFile(fNode);
            return out.SetFSRef(&file);
        }
    case kPropURL:
        if (!fNode->GetURL())
            return out.SetFourCharCode('msng', typeType);
        // Asked as text, the URL's string.
        if (desired == 'TEXT' || desired == typeUTF8Text || desired == typeUnicodeText)
            return out.SetCFString(CFURLGetString(fNode->GetURL()));
        return out.SetCFURL(fNode->GetURL(), typeWildCard);
    case kPropExpanded:
        return out.SetBoolean(fNode->IsExpanded());
    default:
        return AEValue::GetPropertyData(prop, out, desired, flags, context, requested);
    }
}

// By ID inside the container; a transient row by its file.
bool AEProjectItem::MakeKeySpecifier(CAEObjectSpecifier& inout, const AEObjectSpec*, AEFlags, void*, AEValue*) {
    // The ID goes in as UTF-8 bytes with their length, without a terminator. ResolveProjectItemKey
    // reads the same formUniqueID back when the specifier is resolved.
    if (CFStringRef id = fNode->GetItemID()) {
        const std::string text = CFStringGetUTF8(id);
        inout.SetKeyData(GetClass(), formUniqueID, typeUTF8Text, text.data(), Size(text.size()));
        return true;
    }
    // Without an ID the file itself is the key, so this raises fnfErr if the file cannot be found.
    const FSRef file = ResolvedFile(fNode);
    inout.SetKeyData(GetClass(), 'data', typeFSRef, &file, Size(sizeof file));
    return true;
}

int AEProjectItem::ResolveKeyForm(AEResolveState& state, AEFlags flags, AEResolveState* location,
                                  TAEServerEvent* event) {
    // The search includes this node, unlike the project document's, which passes false because its
    // root is not an item.
    const int status = ResolveProjectItemKey(fNode, state, true);
    if (status != kAEValueStatusNotHandled)
        return status;
    return AEValue::ResolveKeyForm(state, flags, location, event);
}

int AEProjectItem::ResolveIndexKey(long index, AEResolveState& state, AEFlags flags, AEResolveState* location,
                                   TAEServerEvent* event) {
    if (!IsProjectItemClass(state.key.desiredClass))
        return AEValue::ResolveIndexKey(index, state, flags, location, event);
    // A bad index gives an empty pointer only under kAEFlagQuiet; otherwise ProjectItemAt has
    // already raised errAENoSuchObject.
    SmartPtr<AEValue> item = ProjectItemAt(fNode, index, flags);
    if (!item)
        return kAEValueStatusNoSuchObject;
    return state.SetValue(item.Get(), kAEKindObject | kAEKindSingle);
}
