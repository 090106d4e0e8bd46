#pragma once
// MAEWindow: the scriptable side of every window. It holds the Carbon window
// (or the Cocoa controller of a Cocoa window), the floating and open flags,
// and answers the window's scripting class, its standard capabilities, its
// bounds and visibility; its documents are its 'docu' elements.

#include "HIToolbox/MacWindows.h"
#include "foundation/Rect.h"
#include "scripting/MAEOpenableObject.h"

class MAEDocument;
class NSObject;

class MAEWindow : public MAEOpenableObject {
public:
    virtual bool HasCloseBox() { return true; }
    virtual bool IsTitled() { return true; }
    virtual bool IsModal() { return false; }
    virtual bool IsResizable() { return true; }
    virtual bool IsZoomable() { return true; }
    // The content region in screen pixels; a zero rectangle without a window.
    virtual Rect GetBounds();
    virtual bool SetBounds(const Rect& bounds);
    virtual bool IsZoomed() { return false; }
    virtual bool SetZoomed(bool) { return false; }
    virtual bool IsOnScreen();
    virtual bool IsVisible();
    virtual void Show() {}
    virtual void Hide() {}
    virtual long CountDocumentsOfClass(OSType docClass);
    virtual SmartPtr<MAEDocument> GetDocument(OSType docClass, long index);

    WindowRef GetWindowRef() const { return windowRef; }
    bool IsFloating() const { return isFloating; }

    // --- AEValue.
    bool IsKindOfClass(DescType cls) override;
    bool HasElementsOfClass(DescType cls) override;
    DescType GetClass() override;
    long CountElements(DescType cls, AEFlags flags, DescType containerClass) override;

    // Bounds ('pbnd', a QuickDraw rectangle), zoomed ('pzum') and name ('pnam').
    DescType GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags, void* context,
                             AETypeList* requested) override;
    bool SetProperty(DescType prop, const AEDesc& value, AEFlags flags, void* context) override;

protected:
    explicit MAEWindow(NSObject* controller = nullptr);
    ~MAEWindow() override;

    WindowRef windowRef = nullptr;
    NSObject* windowController = nullptr;  // retained; null for a Carbon window
    bool isFloating = false;
    bool isOpen = false;
    bool isOpening = false;  // only while Open runs
};
