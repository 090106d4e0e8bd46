#include "scripting/MAEWindow.h"

#include "scripting/MAEDocument.h"

namespace {
constexpr DescType kClassWindow = 'cwin';
constexpr DescType kClassFloatingWindow = 'FWin';
constexpr DescType kClassDocument = 'docu';
}  // namespace

MAEWindow::MAEWindow(NSObject* controller) {
    InitIdentity();
    if (controller)
        windowController = static_cast<NSObject*>(controller->retain());
}

MAEWindow::~MAEWindow() {
    if (windowController)
        windowController->release();
}

Rect MAEWindow::GetBounds() {
    HIRect bounds = {};
    if (!windowRef || HIWindowGetBounds(windowRef, kWindowContentRgn, kHICoordSpace72DPIGlobal, &bounds) != noErr)
        return Rect();
    return Rect(bounds);
}

bool MAEWindow::SetBounds(const Rect&) { return false; }

bool MAEWindow::IsOnScreen() { return windowRef && IsWindowVisible(windowRef); }

bool MAEWindow::IsVisible() { return IsOnScreen(); }

long MAEWindow::CountDocumentsOfClass(OSType) { return 0; }

SmartPtr<MAEDocument> MAEWindow::GetDocument(OSType, long) { return {}; }

bool MAEWindow::IsKindOfClass(DescType cls) {
    if (cls == kClassFloatingWindow)
        return isFloating;
    if (cls == kClassWindow)
        return !isFloating;
    return MAEOpenableObject::IsKindOfClass(cls);
}

bool MAEWindow::HasElementsOfClass(DescType cls) {
    return cls == kClassDocument || MAEOpenableObject::HasElementsOfClass(cls);
}

DescType MAEWindow::GetClass() { return kClassWindow; }

long MAEWindow::CountElements(DescType cls, AEFlags flags, DescType containerClass) {
    if (cls == kClassDocument)
        return CountDocumentsOfClass(kClassDocument);
    return MAEOpenableObject::CountElements(cls, flags, containerClass);
}
