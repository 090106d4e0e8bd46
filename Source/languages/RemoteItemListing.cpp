/*
 * Works out what a remote listing shows for an entry and how two entries are ordered, from the
 * item's name and kind alone. The kind text and a file's icon both start from the name's
 * extension, looked up in the system's type and icon services, with a fixed word or a generic icon
 * as the fallback. Ordering by kind compares the very text that CopyRemoteItemKindText gives, so
 * it agrees with the column. Nothing is kept between calls, and the texts and icons handed out
 * belong to the caller.
 */
#include "languages/RemoteItemListing.h"

#include "CoreServices/UTType.h"

namespace {

// A missing item, a missing name and an empty extension all give null, so callers need one test.
NSString* ExtensionOf(const FTPItemRecord* item) {
    NSString* name = item ? item->name() : nullptr;
    NSString* extension = name ? name->pathExtension() : nullptr;
    return extension && extension->length() > 0 ? extension : nullptr;
}

// The description of the extension's type; null when there is none.
ObjectRef<CFStringRef> TypeDescription(NSString* extension) {
    if (!extension)
        return nullptr;
    ObjectRef<CFStringRef> type =
        Adopt(UTTypeCreatePreferredIdentifierForTag(kUTTagClassFilenameExtension, extension, nullptr));
    if (!type)
        return nullptr;
    return Adopt(UTTypeCopyDescription(type.Get()));
}

OSStatus SystemIcon(OSType type, IconRef* icon) { return GetIconRef(kOnSystemDisk, kSystemIconsCreator, type, icon); }

OSStatus AliasIcon(IconRef* outIcon) {
    IconRef document = nullptr, badge = nullptr;
    if (OSStatus err = SystemIcon(kGenericDocumentIcon, &document))
        return err;
    // The badge is released whether or not the composite is made. The document is released just
    // when the composite replaces it; otherwise it becomes the caller's reference.
    if (SystemIcon(kAliasBadgeIcon, &badge) == noErr) {
        IconRef composite = nullptr;
        const bool composed = CompositeIconRef(document, badge, &composite) == noErr;
        ReleaseIconRef(badge);
        if (composed) {
            ReleaseIconRef(document);
            *outIcon = composite;
            return noErr;
        }
    }
    *outIcon = document;  // the plain document when compositing fails
    return noErr;
}

OSStatus FileIcon(const FTPItemRecord* item, IconRef* outIcon) {
    NSString* extension = ExtensionOf(item);
    if (extension) {
        IconRef icon = nullptr;
        const OSStatus err =
            GetIconRefFromTypeInfo(kSystemIconsCreator, 0, extension, nullptr, kIconServicesNormalUsageFlag, &icon);
        if (err == noErr) {
            *outIcon = icon;
            return noErr;
        }
        // Having no icon for the extension leads to the generic document; another error goes back
        // to the caller.
        if (err != noSuchIconErr)
            return err;
    }
    return SystemIcon(kGenericDocumentIcon, outIcon);
}

}  // namespace

NSComparisonResult CompareRemoteItemNames(const FTPItemRecord* a, const FTPItemRecord* b) {
    NSString* left = a && a->name() ? a->name() : NSSTR("");
    NSString* right = b && b->name() ? b->name() : NSSTR("");
    const bool leftHidden = left->hasPrefix(NSSTR("."));
    const bool rightHidden = right->hasPrefix(NSSTR("."));
    // When one name is hidden and the other is not, the dot decides: ".profile" comes before
    // "Apps". Otherwise the names are compared with numbers by value, "file2" before "file10".
    if (leftHidden != rightHidden)
        return leftHidden ? NSOrderedAscending : NSOrderedDescending;
    return left->localizedStandardCompare(right);
}

NSString* CopyRemoteItemKindText(const FTPItemRecord* item) {
    // The extension is tried before the kind, so a folder named "notes.txt" shows the description
    // for txt if there is one.
    if (ObjectRef<CFStringRef> description = TypeDescription(ExtensionOf(item)))
        return static_cast<NSString*>(const_cast<NSString*>(description.Get())->retain());
    const char* text = "";
    switch (item ? item->kind() : 0) {
    case FTPItemRecord::kFolder: text = "Folder"; break;
    case FTPItemRecord::kAlias: text = "Alias"; break;
    case FTPItemRecord::kFile: text = "Document"; break;
    default: break;
    }
    return const_cast<NSString*>(CFStringCreateWithUTF8(text));
}

NSComparisonResult CompareRemoteItemKinds(const FTPItemRecord* a, const FTPItemRecord* b) {
    ObjectRef<NSString*> left = Adopt(CopyRemoteItemKindText(a));
    ObjectRef<NSString*> right = Adopt(CopyRemoteItemKindText(b));
    const bool hasLeft = left->length() > 0, hasRight = right->length() > 0;
    if (!hasLeft || !hasRight)
        return hasLeft == hasRight ? NSOrderedSame : hasLeft ? NSOrderedAscending : NSOrderedDescending;
    return left->localizedStandardCompare(right.Get());
}

OSStatus GetRemoteItemIcon(const FTPItemRecord* item, IconRef* outIcon) {
    if (!outIcon)
        return paramErr;
    *outIcon = nullptr;
    if (!item || !item->name())
        return kRemoteItemWithoutNameErr;
    switch (item->kind()) {
    case FTPItemRecord::kFolder: return SystemIcon(kGenericFolderIcon, outIcon);
    case FTPItemRecord::kFile: return FileIcon(item, outIcon);
    case FTPItemRecord::kAlias: return AliasIcon(outIcon);
    default: return SystemIcon(kGenericDocumentIcon, outIcon);
    }
}
