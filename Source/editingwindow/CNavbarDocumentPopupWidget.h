#pragma once
// CNavbarDocumentPopupWidget ('DNav', command 11342): the item at the left
// of the navigation bar that shows where the current document lives (its
// 'DPth' display path, its file's path with "~" for the home folder, or its
// title) and pops up the window's list of open documents.
//
// MNavbarDocumentSource is what the widget asks of its window each time
// (it keeps nothing): the current document and the documents menu, whose
// items name their documents by unique ID ('!Qlt', 'Docu', a UInt32), never
// by pointer, so that a document closed while the menu is open cannot be
// reached through it; the window resolves the ID against its own list.
//
// Life: made by the window with its bar (which owns it). Main thread only.

#include "windows/CStatusBarItem.h"

class CDocument;
class CWindow;

class MNavbarDocumentSource {
public:
    virtual ~MNavbarDocumentSource() = default;
    virtual CWindow* GetNavbarWindow() = 0;
    // The document shown, not counted, or null.
    virtual CDocument* GetNavbarCurrentDocument() = 0;
    // A new menu of the documents (the caller releases it), or null.
    virtual MenuRef CopyDocumentsMenu() = 0;
    // The item of the current document in that menu (0: none).
    virtual MenuItemIndex GetCurrentDocumentMenuItem() = 0;
    // Selects the document of the ID: errAENoSuchObject (-1728) when it is
    // no longer among the window's documents.
    virtual OSStatus SelectDocumentFromMenu(UInt32 documentID) = 0;
};

enum : OSType { kDocumentItemCreator = '!Qlt', kDocumentItemTag = 'Docu' };

class CNavbarDocumentPopupWidget : public CStatusBarItem {
public:
    CNavbarDocumentPopupWidget(OSStatus* status, MStatusBarItemManager* bar, MNavbarDocumentSource* host);
    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;
    void Draw(Rect rect, bool pressed, CGContextRef context) override;
    void Click(Rect rect, FloatPoint where, UInt32 modifiers) override;
    float GetWidth() override;
    float GetContentWidth() override;

    // The document's place as the widget shows it (+1; "" without one).
    static CFStringRef CopyDocumentTitle(CDocument* document);
    // Where the documents menu's left edge goes for a click at the mouse's
    // position: there, unless the menu would pass the item's right edge
    // (then it ends at that edge) or the mouse is within one menu width of
    // the item's left edge (then it starts at that edge).
    static float PopupMenuLeft(Rect item, float mouse, float menuWidth);

private:
    MNavbarDocumentSource* fHost;  // not owned
};
