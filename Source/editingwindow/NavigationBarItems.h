#pragma once
// The navigation bar's items as a window makes them, and what the entries
// chosen from their pop-ups do to the attached text view: a function is
// selected and shown, a marker command is performed by the view and a
// marker selected, an included or counterpart file is opened through the
// opener installed with SetNavigationBarFileOpener (the alert sound
// without one).
//
// Main thread only.

#include "foundation/CListener.h"

#include <functional>

class CNavbarView;
class MNavbarDocumentSource;

// Makes, in the bar's order, the text options button, the documents pop-up,
// the function, marker, counterpart and include pop-ups and the document
// icon, each listening to the window's broadcaster; the pop-ups' choices go
// to the bar's choice handler. Raises the status of an item that could not
// be made.
void AddNavigationBarItems(CNavbarView* bar, MNavbarDocumentSource* host);

// Applies chosen entries (the listener of every navigation pop-up).
class NavigationBarChoices : public CListener {
public:
    void ListenToMessage(CFStringRef message, TObject* object, void* param) override;
};

// Opens a file a pop-up named (path in UTF-8); answers a status shown to the user.
using NavigationBarFileOpener = std::function<OSStatus(const char* path)>;
void SetNavigationBarFileOpener(NavigationBarFileOpener opener);
