#pragma once
// CButtonManager: the buttons (CButton) a view embeds, in the order they
// were added. The manager owns them and deletes them with itself (or when
// the view deletes them); it keeps their visibility and activation in step
// with the view's and asks them for help tags. Main thread only.

#include "foundation/Rect.h"
#include "windows/ViewGeometry.h"

#include "CoreFoundation/CFString.h"

#include <vector>

class CButton;

class CButtonManager {
public:
    CButtonManager() = default;
    virtual ~CButtonManager();
    CButtonManager(const CButtonManager&) = delete;
    CButtonManager& operator=(const CButtonManager&) = delete;

    // Called by the button's constructor; the manager owns it from then on.
    void AddButton(CButton* button);
    // Called by the button's destructor.
    void RemoveButton(CButton* button);
    const std::vector<CButton*>& GetButtons() const { return fButtons; }
    // Deletes every button, first to last.
    void DeleteButtons();

protected:
    // The owner's visibility or activation changed: the buttons follow.
    void ButtonsFollowOwnerVisibility();
    void ButtonsSetActive(bool active);
    // The first button's help tag at the point, in list order.
    bool ButtonsHelpTagContent(FloatPoint where, CFStringRef* help, CFStringRef* extendedHelp, Rect* area);

private:
    std::vector<CButton*> fButtons;
};
