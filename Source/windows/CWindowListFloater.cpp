/*
 * Keeps the current windows palette floater reachable through gFloater, which the constructor sets
 * and the destructor clears. GetWindowListFloater makes one on demand by loading a new
 * controller's window, and Show passes on to the controller.
 */
#include "windows/CWindowListFloater.h"

#include "windows/XQWindowListPanelController.h"

#include <algorithm>

namespace {

CWindowListFloater* gFloater = nullptr;

}  // namespace

CWindowListFloater::CWindowListFloater(NSObject* controller) {
    windowController = controller;
    gFloater = this;
}

CWindowListFloater::~CWindowListFloater() {
    // A newer floater may already have taken the pointer; it must stay.
    if (gFloater == this)
        gFloater = nullptr;
}

CWindowListFloater* CWindowListFloater::Current() { return gFloater; }

XQWindowListPanelController* CWindowListFloater::controller() const {
    return dynamic_cast<XQWindowListPanelController*>(windowController.Get());
}

void CWindowListFloater::Show() {
    if (XQWindowListPanelController* palette = controller())
        palette->showWindow(nullptr);
}

CWindowListFloater* GetWindowListFloater() {
    if (!gFloater) {
        auto* controller = new XQWindowListPanelController();
        controller->autorelease();
        controller->window();
    }
    // Nothing above assigns gFloater: it is set only if loading the window constructed a floater.
    if (gFloater)
        gFloater->Retain();
    return gFloater;
}

SmartPtr<CWindow> CreateWindowListFloater(NSObject* controller) {
    return SmartPtr<CWindow>(new CWindowListFloater(controller));
}

SInt16 CWindowListFloater::GetZoomedWidth() const {
    // Limited before narrowing, so 40000 becomes 32767 and does not wrap.
    return SInt16(std::min<CGFloat>(PaletteZoomedSize(*this).width, 32767));
}

short CWindowListFloater::GetZoomedHeight() { return short(std::min<CGFloat>(PaletteZoomedSize(*this).height, 32767)); }
