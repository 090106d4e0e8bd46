#pragma once
// The navigation bar's items as a window makes them; the entries chosen
// from their pop-ups go to the attached text view, which applies them
// (CTextView::ObeyPopupChoice).
//
// Main thread only.

#include "foundation/CListener.h"

class CNavbarView;
class MNavbarDocumentSource;

// Makes, in the bar's order, the text options button, the documents pop-up,
// the function, marker, counterpart and include pop-ups and the document
// icon, each listening to the window's broadcaster; the pop-ups' choices go
// to the bar's choice handler. Raises the status of an item that could not
// be made.
void AddNavigationBarItems(CNavbarView* bar, MNavbarDocumentSource* host);

// Hands chosen entries to the pop-up's view (the listener of every navigation pop-up).
class NavigationBarChoices : public CListener {
public:
    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;
};

