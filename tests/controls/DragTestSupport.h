#pragma once
// What the drag tests share: a shown window whose content view hands the
// control drag events to a drag manager (as the view manager's container
// does), draggers over rectangles of it that write down what they are told,
// mouse events for the drag threshold, and clipping files.

#include "ResourceForkFixture.h"
#include "CoreServices/Forks.h"
#include "HIToolbox/CarbonEventQueue.h"
#include "HIToolbox/Drag.h"
#include "HIToolbox/HIView.h"
#include "controls/CDragManager.h"
#include "foundation/Rect.h"

#include <filesystem>
#include <string>
#include <vector>

namespace dragtest {

// The window's content starts at this global point.
constexpr CGFloat kWindowLeft = 100;
constexpr CGFloat kWindowTop = 120;

// A global point of the window's content point (h, v).
inline HIPoint Global(CGFloat h, CGFloat v) { return {kWindowLeft + h, kWindowTop + v}; }

class TestDragManager : public CDragManager {
public:
    struct Hilite {
        CGRect bounds;
        bool show;
    };
    void ShowDragHilite(HIShapeRef shape, bool show) override {
        CGRect bounds;
        HIShapeGetBounds(shape, &bounds);
        hilites.push_back({bounds, show});
    }
    std::vector<Hilite> hilites;
};

class TestDragger : public CDragger {
public:
    TestDragger(CDragManager* manager, std::string name, Rect area)
        : CDragger(manager), fName(std::move(name)), fArea(area) {}

    OSErr AddDragFlavors(DragRef drag) override {
        log.push_back("add");
        if (addStatus != noErr)
            return addStatus;
        const std::string text = "text of " + fName;
        return AddDragItemFlavor(drag, 1, 'TEXT', text.data(), Size(text.size()), 0);
    }
    OSErr DeleteDragSource(DragRef) override {
        log.push_back("delete");
        return deleteStatus;
    }
    ObjectRef<HIShapeRef> CopyDragSourceShape() override { return Shape(); }
    bool ContainsDropPoint(Point where) override {
        return where.v >= fArea.top && where.v < fArea.bottom && where.h >= fArea.left && where.h < fArea.right;
    }
    bool CanAcceptDrag(DragRef) override {
        ++acceptQuestions;
        return accepts;
    }
    ObjectRef<HIShapeRef> CopyDragHiliteShape() override { return Shape(); }
    void DragEnter(DragRef) override { log.push_back("enter"); }
    void DragLeave(DragRef) override { log.push_back("leave"); }
    void DragWithin(DragRef) override { ++withinCount; }
    OSErr ReceiveDrop(DragRef drag, bool fromDragSource, bool optionKeyAtMouseUp) override {
        log.push_back(std::string("drop") + (fromDragSource ? " source" : "") + (optionKeyAtMouseUp ? " option" : ""));
        char text[64] = {};
        Size size = sizeof text - 1;
        if (GetFlavorData(drag, 1, 'TEXT', text, &size, 0) == noErr)
            received = std::string(text, size_t(size));
        return dropStatus;
    }
    void DragFinished(DragRef drag, OSErr status) override {
        log.push_back("finished " + std::to_string(status) + (drag ? "" : " nodrag"));
    }

    ObjectRef<HIShapeRef> Shape() const {
        const CGRect rect = fArea.ToCGRect();
        HIShapeRef shape = HIShapeCreateWithRect(&rect);
        ObjectRef<HIShapeRef> held(shape);
        CFRelease(shape);
        return held;
    }
    std::string Log() const {
        std::string text;
        for (const std::string& entry : log)
            text += (text.empty() ? "" : ", ") + entry;
        return text;
    }

    bool accepts = true;
    int acceptQuestions = 0;
    int withinCount = 0;
    OSErr addStatus = noErr;
    OSErr dropStatus = noErr;
    OSErr deleteStatus = noErr;
    std::vector<std::string> log;
    std::string received;

private:
    std::string fName;
    Rect fArea;
};

// A shown document window (content 400 x 300 at kWindowLeft, kWindowTop)
// whose content view tracks drags for the manager.
class DragTestWindow {
public:
    explicit DragTestWindow(TestDragManager* manager);
    ~DragTestWindow();
    DragTestWindow(const DragTestWindow&) = delete;
    DragTestWindow& operator=(const DragTestWindow&) = delete;

    WindowRef Window() const { return fWindow; }

private:
    static OSStatus HandleDragEvent(EventHandlerCallRef, EventRef event, void* userData);
    WindowRef fWindow = nullptr;
    TestDragManager* fManager;
};

// Queues a mouse event at a global point (the drag threshold reads them).
void PostMouseEvent(UInt32 kind, HIPoint global);

// A file whose resource fork holds the resources (type, id, bytes).
using ForkResource = testsupport::ForkResource;
std::filesystem::path FileWithResourceFork(const std::vector<ForkResource>& resources);

// A 'drag' 128 flavour directory: version, second word, count as stored,
// entries (type, id).
std::string ClippingDirectory(const std::vector<std::pair<FlavorType, ResID>>& entries, UInt32 version = 1,
                              UInt32 second = 0, int storedCount = -1);

}  // namespace dragtest
