/*
 * Holds a view's buttons as an owning list that each button enters from its constructor and leaves
 * from its destructor; DeleteButtons depends on this, as its loop ends only when the destructors
 * have emptied the list.
 */
#include "windows/CButtonManager.h"

#include "windows/CButton.h"

#include <algorithm>

CButtonManager::~CButtonManager() { DeleteButtons(); }

void CButtonManager::AddButton(CButton* button) {
    if (button && std::find(fButtons.begin(), fButtons.end(), button) == fButtons.end())
        fButtons.push_back(button);
}

void CButtonManager::RemoveButton(CButton* button) { std::erase(fButtons, button); }

void CButtonManager::DeleteButtons() {
    while (!fButtons.empty())
        delete fButtons.front();  // its destructor takes it off the list
}

void CButtonManager::ButtonsFollowOwnerVisibility() {
    // Walks a copy, so a button added or removed on the way cannot upset the loop.
    for (CButton* button : std::vector<CButton*>(fButtons))
        button->ApplyVisibility();
}

void CButtonManager::ButtonsSetActive(bool active) {
    for (CButton* button : std::vector<CButton*>(fButtons))
        button->SetActive(active);
}

bool CButtonManager::ButtonsHelpTagContent(FloatPoint where, CFStringRef* help, CFStringRef* extendedHelp,
                                           Rect* area) {
    for (CButton* button : fButtons)
        if (button->GetHelpTagContent(where, help, extendedHelp, area))
            return true;
    return false;
}
