#pragma once
// CDocumentNavigationMenuHost: what a window offers for moving between its
// documents: previous and next, and a pop-up menu of its open documents (the
// navigation bar's documents item, the Previous/Next Document commands and
// the swipe use it). The base offers nothing; multi-document windows
// override it.
//
// The items of a documents menu name their documents by the documents'
// unique IDs (property '!Qlt'/'Docu'), never by address: an item that
// outlives its document then names nothing, and the window resolves the ID
// through its own list. Main thread only.

#include "HIToolbox/Menus.h"

class CDocument;
class CWindow;

class CDocumentNavigationMenuHost {
public:
    CDocumentNavigationMenuHost() = default;
    virtual ~CDocumentNavigationMenuHost() = default;
    CDocumentNavigationMenuHost(const CDocumentNavigationMenuHost&) = delete;
    CDocumentNavigationMenuHost& operator=(const CDocumentNavigationMenuHost&) = delete;

    // The object as a window, or null.
    virtual CWindow* GetWindow();
    // The window's current document (not counted), or null.
    virtual CDocument* GetNavigationCurrentDocument();
    virtual bool CanGoToPreviousDocument() { return false; }
    virtual bool CanGoToNextDocument() { return false; }
    virtual void GoToPreviousDocument() {}
    virtual void GoToNextDocument() {}
    // The menu of the open documents, kept by the host (the caller does not
    // release it), or null.
    virtual MenuRef CopyDocumentsMenu() { return nullptr; }
    // The item of the current document in that menu (1 when none).
    virtual MenuItemIndex GetCurrentDocumentMenuItem() { return 0; }
};

// The properties of a documents-menu item.
constexpr PropertyCreator kDocumentMenuPropertyCreator = '!Qlt';
constexpr PropertyTag kDocumentMenuItemDocumentTag = 'Docu';
constexpr PropertyTag kDocumentMenuItemLocationTipTag = 'NTip';
// A location-tip property of another size than one byte.
constexpr OSStatus kMenuItemPropertySizeErr = -30591;

// The item stands for the document (its unique ID is stored); the status.
OSStatus SetMenuItemDocument(MenuRef menu, MenuItemIndex item, CDocument* document);
// The unique ID of the document the item stands for; the status
// (menuItemPropertyNotFoundErr for an item without one).
OSStatus GetMenuItemDocumentID(MenuRef menu, MenuItemIndex item, UInt32* outID);
OSStatus SetMenuItemShowsLocationTip(MenuRef menu, MenuItemIndex item, bool shows);
OSStatus GetMenuItemShowsLocationTip(MenuRef menu, MenuItemIndex item, bool* outShows);
