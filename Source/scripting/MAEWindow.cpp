#include "scripting/MAEWindow.h"

#include "scripting/MAEDocument.h"

namespace {
constexpr DescType kClassWindow = 'cwin';
constexpr DescType kClassFloatingWindow = 'FWin';
constexpr DescType kClassDocument = 'docu';
constexpr DescType kPropBounds = 'pbnd';
constexpr DescType kPropZoomed = 'pzum';
constexpr DescType kPropWindowName = 'pnam';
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

DescType MAEWindow::GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags, void* context,
                                    AETypeList* requested) {
    if (prop == kPropBounds)
        return out.SetQDRect(GetBounds());
    if (prop == kPropZoomed)
        return out.SetBoolean(IsZoomed());
    return MAEOpenableObject::GetPropertyData(prop, out, desired, flags, context, requested);
}

bool MAEWindow::SetProperty(DescType prop, const AEDesc& value, AEFlags flags, void* context) {
    CAETempDesc given(&value);
    if (prop == kPropBounds)
        return SetBounds(given.GetQDRect(flags));
    if (prop == kPropZoomed)
        return SetZoomed(given.GetBoolean());
    if (prop == kPropWindowName)
        return SetNameFromDesc(value);
    return MAEOpenableObject::SetProperty(prop, value, flags, context);
}
