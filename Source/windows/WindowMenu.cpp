/*
 * Builds the window items of a menu, with the documents of a window below or beside them, and
 * supplies the help tags of those items. Building and help tags meet only in properties stored on
 * each item: a window ID, sometimes a document ID, and a flag saying whether a tag is wanted. The
 * help callback reads them back and looks the objects up by ID, so an item holds no pointer to a
 * window or document that may have closed. Most failures while building just end the list early,
 * keeping the items already added.
 */
#include "windows/WindowMenu.h"

#include "documents/CDocument.h"
#include "documents/MAEDocManager.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/CPrefManager.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "scripting/MAEDocument.h"
#include "windows/CWindow.h"
#include "windows/CWindowManager.h"

namespace {

constexpr OSType kAnyTextDocumentClass = 'TxD*';
constexpr OSType kAnyClass = '****';
constexpr UInt32 kDocumentItemIndent = 2;
constexpr HMTagDisplaySide kTagOutsideRightCentred = HMTagDisplaySide(4);

bool Preference(CFStringRef key) {
    // Without a preference store every preference reads as false.
    CPrefManager* store = CPrefManager::Shared();
    return store && store->GetBoolean(key);
}

MenuItemAttributes WindowItemAttributes() {
    MenuItemAttributes attributes = kMenuItemAttrIgnoreMeta;
    if (Preference(CFSTR("MenuKeysAutorepeat")))
        attributes |= kMenuItemAttrAutoRepeat;
    return attributes;
}

OSStatus SetUInt32Property(MenuRef menu, MenuItemIndex item, PropertyTag tag, UInt32 value) {
    return SetMenuItemProperty(menu, item, kWindowMenuPropertyCreator, tag, sizeof value, &value);
}

OSStatus GetUInt32Property(MenuRef menu, MenuItemIndex item, PropertyTag tag, UInt32* out) {
    ByteCount size = 0;
    if (OSStatus status = GetMenuItemPropertySize(menu, item, kWindowMenuPropertyCreator, tag, &size))
        return status;
    // A value of another size is reported as absent, so callers handle it like an item that never
    // had the property.
    if (size != sizeof(UInt32))
        return menuItemPropertyNotFoundErr;
    UInt32 value = 0;
    if (OSStatus status =
            GetMenuItemProperty(menu, item, kWindowMenuPropertyCreator, tag, sizeof value, nullptr, &value))
        return status;
    // A null out only asks whether the property is there.
    if (out)
        *out = value;
    return noErr;
}

// For a pointer that arrives with a reference the caller must give back. The SmartPtr takes its
// own first, so the document cannot go away between the two steps; null gives an empty pointer.
SmartPtr<CDocument> AdoptDocument(CDocument* retained) {
    SmartPtr<CDocument> document(retained);
    if (retained)
        retained->Release();
    return document;
}

// "name (suggested title)" when the document has a suggested title.
CFStringRef CopyWithSuggestedTitle(CFStringRef name, CDocument* document) {
    // A document named "untitled" with the suggested title "Notes" gives "untitled (Notes)".
    // Without a suggestion the name itself is retained, so the caller owns the result either way.
    ObjectRef<CFStringRef> suggested = Adopt(document->CopySuggestedTitle());
    if (!suggested || CFStringGetLength(suggested) == 0)
        return CFStringRef(CFRetain(name));
    return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@ (%@)"), name, suggested.Get());
}

// Every item carries the same command ID, so the stored window ID is what tells them apart. The
// item index is passed back only when all steps succeed.
OSStatus AppendItem(MenuRef menu, CFStringRef text, MenuItemAttributes attributes, CWindow* window, bool shortened,
                    MenuItemIndex* outItem) {
    MenuItemIndex item = 0;
    if (OSStatus status =
            AppendMenuItemTextWithCFString(menu, text, attributes, kCommandSelectWindowMenuItem, &item))
        return status;
    if (OSStatus status = SetWindowMenuItemWindowID(menu, item, window->GetUniqueID()))
        return status;
    if (OSStatus status = SetWindowMenuItemShowsHelpTag(menu, item, shortened))
        return status;
    *outItem = item;
    return noErr;
}

CharParameter DocumentMark(CDocument* document, CDocument* current) {
    // Unsaved changes take precedence: a current document that is dirty gets the dirty mark, not
    // the key mark.
    if (document->IsDirty())
        return CharParameter(kWindowDirtyMark);
    if (document == current)
        return CharParameter(kWindowKeyMark);
    return noMark;
}

// The document items of a window with two or more text documents, in the
// submenu or indented below the window item. A failure ends the list.
void AppendDocumentItems(CWindow* window, CDocument* current, MenuRef menu, MenuItemIndex windowItem) {
    MenuRef target = menu;
    bool hierarchical = Preference(CFSTR("AllowHierarchicalWindowMenu"));
    if (hierarchical) {
        MenuRef submenu = nullptr;
        if (CreateNewMenu(0, kMenuAttrDoNotUseUserCommandKeys, &submenu) != noErr)
            return;
        OSStatus status = SetMenuItemHierarchicalMenu(menu, windowItem, submenu);
        ReleaseMenu(submenu);  // the parent item keeps the only reference
        if (status != noErr)
            return;
        // An item with a submenu cannot normally be chosen itself; this attribute keeps the window
        // item usable for selecting the window.
        if (ChangeMenuItemAttributes(menu, windowItem, kMenuItemAttrSubmenuParentChoosable, 0) != noErr)
            return;
        // The callback is installed per menu, so the submenu needs its own for its items to have
        // tags.
        if (InstallWindowMenuHelpTagCallback(submenu) != noErr)
            return;
        // Overrides the flag AppendItem stored on the window item, which now opens a submenu.
        if (SetWindowMenuItemShowsHelpTag(menu, windowItem, false) != noErr)
            return;
        target = submenu;
    }
    long count = 0;
    // The count and the look-up by index may throw; the exception stops here and leaves the menu
    // as built so far.
    try {
        // Counts documents of any class, while the caller's test for two or more counted text
        // documents only. The loop below then filters with CanShowDocument, so the number of items
        // can differ from both counts.
        count = window->CountDocumentsOfClass(kAnyClass);
    } catch (...) {
        return;
    }
    MenuItemAttributes attributes = WindowItemAttributes();
    // Document indexes start at 1.
    for (long index = 1; index <= count; ++index) {
        SmartPtr<MAEDocument> element;
        try {
            element = window->GetDocument(kAnyClass, index);
        } catch (...) {
            return;
        }
        auto* document = dynamic_cast<CDocument*>(element.Get());
        // An element that is no CDocument, or that the window does not show, is passed over; the
        // remaining ones still get items.
        if (!document || !window->CanShowDocument(document))
            continue;
        bool shortened = false;
        ObjectRef<CFStringRef> name = Adopt(CopyDocumentMenuName(document, &shortened));
        if (!name)
            return;
        ObjectRef<CFStringRef> text = Adopt(CopyWithSuggestedTitle(name, document));
        MenuItemIndex item = 0;
        if (AppendItem(target, text, attributes, window, shortened, &item) != noErr)
            return;
        // With this ID the help tag describes the item's own document instead of the window's
        // current one.
        if (SetWindowMenuItemDocumentID(target, item, document->GetUniqueID()) != noErr)
            return;
        SetItemMark(target, item, DocumentMark(document, current));
        if (!hierarchical && SetMenuItemIndent(target, item, kDocumentItemIndent) != noErr)
            return;
    }
}

}  // namespace

bool WindowMenuShowsFullPaths() { return Preference(CFSTR("Display_FullPathInWindowMenu")); }

OSStatus SetWindowMenuItemWindowID(MenuRef menu, MenuItemIndex item, UInt32 windowID) {
    return SetUInt32Property(menu, item, kWindowMenuWindowTag, windowID);
}

OSStatus GetWindowMenuItemWindowID(MenuRef menu, MenuItemIndex item, UInt32* outWindowID) {
    return GetUInt32Property(menu, item, kWindowMenuWindowTag, outWindowID);
}

OSStatus SetWindowMenuItemDocumentID(MenuRef menu, MenuItemIndex item, UInt32 documentID) {
    return SetUInt32Property(menu, item, kWindowMenuDocumentTag, documentID);
}

OSStatus GetWindowMenuItemDocumentID(MenuRef menu, MenuItemIndex item, UInt32* outDocumentID) {
    return GetUInt32Property(menu, item, kWindowMenuDocumentTag, outDocumentID);
}

OSStatus SetWindowMenuItemShowsHelpTag(MenuRef menu, MenuItemIndex item, bool shows) {
    UInt8 value = shows ? 1 : 0;
    return SetMenuItemProperty(menu, item, kWindowMenuPropertyCreator, kWindowMenuHelpTagTag, 1, &value);
}

OSStatus GetWindowMenuItemShowsHelpTag(MenuRef menu, MenuItemIndex item, bool* outShows) {
    ByteCount size = 0;
    if (OSStatus status = GetMenuItemPropertySize(menu, item, kWindowMenuPropertyCreator, kWindowMenuHelpTagTag, &size))
        return status;
    // The flag is stored as one byte, unlike the IDs, and a wrong size has its own error here. The
    // tag callback treats either error as no tag.
    if (size != 1)
        return errDataSizeMismatch;
    UInt8 value = 0;
    if (OSStatus status =
            GetMenuItemProperty(menu, item, kWindowMenuPropertyCreator, kWindowMenuHelpTagTag, 1, nullptr, &value))
        return status;
    if (outShows)
        *outShows = value != 0;
    return noErr;
}

bool HasUniqueName(CDocument* document) {
    MAEDocManager* registry = MAEDocManager::Get();
    ObjectRef<CFStringRef> name = Adopt(document->CopyDisplayName());
    // A missing or empty name cannot identify a document, so callers fall back to the path.
    // Without a document manager there is nothing to compare with, and the name counts as unique.
    if (!name || CFStringGetLength(name) == 0)
        return false;
    return registry ? registry->IsDisplayNameUnique(name) : true;
}

CFStringRef CopyDocumentMenuName(CDocument* document, bool* shortened) {
    // The bare name is used only when it is unambiguous and full paths are not asked for. It
    // counts as shortened, so that the item's help tag can show the full location; otherwise
    // CopyDisplayPath is handed the flag.
    if (!WindowMenuShowsFullPaths() && HasUniqueName(document)) {
        *shortened = true;
        return document->CopyDisplayName();
    }
    return document->CopyDisplayPath(0, shortened);
}

// Follows the rule of CopyDocumentMenuName for windows that list their document, except that the
// short form is the window's menu title. A window without a current document, or one that does not
// list it, gives its title unshortened and so gets no help tag.
CFStringRef CopyWindowMenuName(CWindow* window, CDocument* current, bool* shortened) {
    *shortened = false;
    if (current && window->ListsDocumentInWindowMenu()) {
        if (!WindowMenuShowsFullPaths() && HasUniqueName(current)) {
            *shortened = true;
            return window->CopyMenuTitle();
        }
        return current->CopyDisplayPath(0, shortened);
    }
    return window->CopyMenuTitle();
}

void AppendWindowMenuItems(const WindowEntry& entry, MenuRef menu, OSType& previousKind, bool groupByKind) {
    CWindow* window = entry.window;
    if (!window || !menu)
        return;
    SmartPtr<CDocument> current = AdoptDocument(window->GetCurrentDocument());
    bool shortened = false;
    ObjectRef<CFStringRef> name = Adopt(CopyWindowMenuName(window, current.Get(), &shortened));
    // Checked before the separator is added, so a window without a name leaves no stray separator
    // behind.
    if (!name)
        return;
    // A previousKind of 0 marks the first window item. Starting from 0 with grouping on, the kinds
    // 'TxtW', 'TxtW', 'Wlst' get separators before the first and third items; with grouping off,
    // only before the first.
    if (previousKind == 0 || (groupByKind && entry.kind != previousKind)) {
        if (AppendMenuItemTextWithCFString(menu, CFSTR(""), kMenuItemAttrSeparator, 0, nullptr) != noErr)
            return;
    }
    MenuItemIndex item = 0;
    if (AppendItem(menu, name, WindowItemAttributes(), window, shortened, &item) != noErr)
        return;
    if (current && window->ListsDocumentsAsMenuChildren() &&
        SetWindowMenuItemDocumentID(menu, item, current->GetUniqueID()) != noErr)
        return;
    // Going through UInt8 keeps marks of 128 and above positive in the wider parameter.
    SetItemMark(menu, item, CharParameter(UInt8(entry.menuMark)));
    // Updated only once the item is in place, so a window that failed earlier does not count as
    // the previous one and the next still gets its separator.
    previousKind = entry.kind;
    long textDocuments = 0;
    try {
        textDocuments = window->CountDocumentsOfClass(kAnyTextDocumentClass);
    } catch (...) {
        return;
    }
    if (textDocuments >= 2)
        AppendDocumentItems(window, current.Get(), menu, item);
}

OSStatus WindowMenuItemHelpTagCallback(MenuRef menu, MenuItemIndex item, const QDRect& itemBounds,
                                       HMContentRequest request, HMContentProvidedType* outProvided,
                                       HMHelpContentRec* ioContent) {
    if (!ioContent || !outProvided)
        return paramErr;
    // The Help Manager calls again with this request when it is done with the tag. The string
    // created below is released here, and the slots are cleared so that a repeated call releases
    // nothing twice.
    if (request == kHMDisposeContent) {
        for (HMHelpContent& slot : ioContent->content) {
            if (slot.contentType == kHMCFStringContent && slot.tagCFString)
                CFRelease(slot.tagCFString);
            slot.tagCFString = nullptr;
            slot.contentType = kHMNoContent;
        }
        return noErr;
    }
    *outProvided = kHMContentNotProvided;
    bool shows = false;
    // From here on, having nothing to show is not an error: the early returns give noErr with the
    // content marked as not provided.
    if (GetWindowMenuItemShowsHelpTag(menu, item, &shows) != noErr || !shows)
        return noErr;
    ioContent->version = kMacHelpVersion;
    ioContent->absHotRect = itemBounds;
    ioContent->tagSide = kTagOutsideRightCentred;
    // Both slots are reset so that a later dispose request finds no leftover string in the one not
    // filled.
    ioContent->content[0] = HMHelpContent();
    ioContent->content[1] = HMHelpContent();

    UInt32 documentID = 0;
    UInt32 windowID = 0;
    OSStatus documentStatus = GetWindowMenuItemDocumentID(menu, item, &documentID);
    OSStatus windowStatus = GetWindowMenuItemWindowID(menu, item, &windowID);
    // A missing ID is normal, as many items have no document ID; any other error gives up the tag.
    if ((documentStatus != noErr && documentStatus != menuItemPropertyNotFoundErr) ||
        (windowStatus != noErr && windowStatus != menuItemPropertyNotFoundErr))
        return noErr;
    ObjectRef<CFStringRef> text;
    MAEDocManager* registry = MAEDocManager::Get();
    // The sources are tried from the most exact: the item's own document, then the current
    // document of its window, then the window's menu title. Each step runs only if the one before
    // gave no text, for instance because the document has closed.
    if (documentStatus == noErr && registry) {
        if (SmartPtr<CDocument> document = registry->GetDocumentByID(documentID, kAnyClass))
            text = Adopt(document->CopyLocationString());
    }
    if (!text && windowStatus == noErr) {
        CWindowManager* manager = CWindowManager::Get();
        CWindow* window = manager ? manager->FindWindowByID(windowID) : nullptr;
        SmartPtr<CDocument> current = AdoptDocument(window ? window->GetCurrentDocument() : nullptr);
        if (current)
            text = Adopt(current->CopyLocationString());
        if (!text && window)
            text = Adopt(window->CopyMenuTitle());
    }
    if (!text)
        return noErr;
    ioContent->content[0].contentType = kHMCFStringContent;
    // The new string belongs to the help record until the dispose request. A path in the user's
    // home folder is shortened to a form such as "~/Documents/a.txt".
    ioContent->content[0].tagCFString = CFStringCreateByAbbreviatingWithTildeInPath(nullptr, text);
    *outProvided = kHMContentProvided;
    return noErr;
}

// Adapts the Help Manager's callback form by unpacking the menu, item and rectangle from the
// tracking data. The request is passed on unchanged, so dispose requests reach the release code
// too.
OSStatus WindowMenuItemHelpContentCallback(const MenuTrackingData* tracking, HMContentRequest request,
                                           HMContentProvidedType* outProvided, HMHelpContentRec* ioContent) {
    if (!tracking)
        return paramErr;
    return WindowMenuItemHelpTagCallback(tracking->menu, tracking->itemUnderMouse, tracking->itemRect, request,
                                         outProvided, ioContent);
}

OSStatus InstallWindowMenuHelpTagCallback(MenuRef menu) {
    return HMInstallMenuItemContentCallback(menu, WindowMenuItemHelpContentCallback);
}
