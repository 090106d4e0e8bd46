#include "app/XQHierFolderTreeItem.h"

#include "app/CHierFolderTree.h"

namespace {

ObjectRef<CFStringRef> CopyOf(CFStringRef text) { return Adopt(text ? CFStringCreateCopy(nullptr, text) : nullptr); }

ObjectRef<CFStringRef> StringOf(const std::string& utf8) {
    return Adopt(CFStringCreateWithCString(nullptr, utf8.c_str(), kCFStringEncodingUTF8));
}

}  // namespace

XQHierFolderTreeItem* XQHierFolderTreeItem::init() {
    auto* item = new XQHierFolderTreeItem;
    item->fChildren = Adopt(new NSMutableArray);
    return item;
}

XQHierFolderTreeItem* XQHierFolderTreeItem::initWithCHierFolderTreeItem(CHierFolderTreeItem* original) {
    auto* item = new XQHierFolderTreeItem;
    item->fOriginal = original;
    if (!original)
        return item;
    item->fName = StringOf(original->GetName());
    item->fFromPackage = original->IsFromPackage();
    if (!original->GetPath().empty())
        item->fFileURL = NSURL::fileURLWithPath(NSString::stringWithUTF8String(original->GetPath().c_str()),
                                                original->IsDirectory());
    item->fRelativePath = StringOf(original->GetDomainRootRelativePath());
    if (original->HasChildren())
        item->fChildren = Adopt(new NSMutableArray);
    return item;
}

XQHierFolderTreeItem* XQHierFolderTreeItem::hierFolderTreeItem(CHierFolderTreeItem* original) {
    return static_cast<XQHierFolderTreeItem*>(initWithCHierFolderTreeItem(original)->autorelease());
}

void XQHierFolderTreeItem::setName(CFStringRef name) { fName = CopyOf(name); }

void XQHierFolderTreeItem::setDomainRootRelativePath(CFStringRef path) { fRelativePath = CopyOf(path); }

ObjectRef<CFStringRef> XQHierFolderTreeItem::shortcut() const {
    if (!fOriginal)
        return ObjectRef<CFStringRef>(CFSTR(""));
    return KeystrokeDisplayString(fOriginal->GetShortcut());
}

CFStringRef XQHierFolderTreeItem::copyDescription() const {
    CFStringRef name = fName ? fName.Get() : CFSTR("");
    if (fChildren && fChildren->count() > 0)
        return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("\u25B8 %@"), name);
    return CFStringCreateCopy(nullptr, name);
}
