/*
 * Gives the default answers for a host that offers document navigation, and keeps two properties
 * on the items of a documents menu: a document ID and a one-byte tip flag. Setter and getter of a
 * property share the same creator and tag, so what one writes the other finds. Failure is told by
 * the returned status, and the out values are written only on noErr.
 */
#include "editingwindow/CDocumentNavigationMenuHost.h"

#include "documents/CDocument.h"
#include "windows/CWindow.h"

CWindow* CDocumentNavigationMenuHost::GetWindow() { return dynamic_cast<CWindow*>(this); }

CDocument* CDocumentNavigationMenuHost::GetNavigationCurrentDocument() {
    CWindow* window = GetWindow();
    if (!window)
        return nullptr;
    // GetCurrentDocument hands over a counted reference, which is given back below, so the result
    // is borrowed and a caller must not release it.
    CDocument* document = window->GetCurrentDocument();
    if (document)
        TObjectRelease(document);  // the window keeps it
    return document;
}

OSStatus SetMenuItemDocument(MenuRef menu, MenuItemIndex item, CDocument* document) {
    // A null document is stored as ID 0, so the item still has the property and reading it back
    // gives 0.
    const UInt32 id = document ? document->GetUniqueID() : 0;
    return SetMenuItemProperty(menu, item, kDocumentMenuPropertyCreator, kDocumentMenuItemDocumentTag, sizeof id, &id);
}

OSStatus GetMenuItemDocumentID(MenuRef menu, MenuItemIndex item, UInt32* outID) {
    UInt32 id = 0;
    ByteCount size = 0;
    const OSStatus status = GetMenuItemProperty(menu, item, kDocumentMenuPropertyCreator, kDocumentMenuItemDocumentTag,
                                                sizeof id, &size, &id);
    if (status == noErr && size != sizeof id)
        return kMenuItemPropertySizeErr;
    if (status == noErr && outID)
        *outID = id;
    return status;
}

OSStatus SetMenuItemShowsLocationTip(MenuRef menu, MenuItemIndex item, bool shows) {
    const UInt8 value = shows ? 1 : 0;
    return SetMenuItemProperty(menu, item, kDocumentMenuPropertyCreator, kDocumentMenuItemLocationTipTag, 1, &value);
}

OSStatus GetMenuItemShowsLocationTip(MenuRef menu, MenuItemIndex item, bool* outShows) {
    UInt8 value = 0;
    ByteCount size = 0;
    // The size is asked for first, so a property of another length is refused before its value is
    // read.
    OSStatus status = GetMenuItemPropertySize(menu, item, kDocumentMenuPropertyCreator,
                                              kDocumentMenuItemLocationTipTag, &size);
    if (status == noErr && size != 1)
        return kMenuItemPropertySizeErr;
    if (status == noErr)
        status = GetMenuItemProperty(menu, item, kDocumentMenuPropertyCreator, kDocumentMenuItemLocationTipTag, 1,
                                     &size, &value);
    if (status == noErr && outShows)
        *outShows = value != 0;
    return status;
}
