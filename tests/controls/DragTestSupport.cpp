/*
 * Gives the drag tests a real window whose content view passes control drag events to a
 * TestDragManager, along with queued mouse events and clipping data. The constructor installs one
 * static handler with the window object as its user data, and the handler casts it back to reach
 * the manager. The manager must outlive the window object, whose destructor detaches it before
 * disposing of the window.
 */
#include "DragTestSupport.h"

#include "ResourceForkFixture.h"
#include "TestSupport.h"


namespace dragtest {

namespace {

using Bytes = std::string;
using testsupport::Put16;
using testsupport::Put32;

}  // namespace

DragTestWindow::DragTestWindow(TestDragManager* manager) : fManager(manager) {
    const QDRect bounds = {SInt16(kWindowTop), SInt16(kWindowLeft), SInt16(kWindowTop + 300),
                           SInt16(kWindowLeft + 400)};
    CreateNewWindow(kDocumentWindowClass, kWindowCompositingAttribute, &bounds, &fWindow);
    ShowWindow(fWindow);
    HIViewRef content = nullptr;
    HIViewFindByID(HIViewGetRoot(fWindow), kHIViewWindowContentID, &content);
    static const EventTypeSpec kDragEvents[] = {{kEventClassControl, kEventControlDragEnter},
                                                {kEventClassControl, kEventControlDragWithin},
                                                {kEventClassControl, kEventControlDragLeave},
                                                {kEventClassControl, kEventControlDragReceive}};
    // The handler keeps the raw pointer to this object, so the object must not move; the header
    // deletes its copy operations.
    InstallControlEventHandler(content, HandleDragEvent, GetEventTypeCount(kDragEvents), kDragEvents, this, nullptr);
    // Tracking is needed on both levels: for this control, and for the window that sends drag
    // events to its controls.
    SetControlDragTrackingEnabled(content, true);
    SetAutomaticControlDragTrackingEnabledForWindow(fWindow, true);
    manager->SetWindow(fWindow);
}

DragTestWindow::~DragTestWindow() {
    fManager->DetachWindow();
    DisposeWindow(fWindow);
}

OSStatus DragTestWindow::HandleDragEvent(EventHandlerCallRef, EventRef event, void* userData) {
    auto* self = static_cast<DragTestWindow*>(userData);
    DragRef drag = nullptr;
    GetEventParameter(event, kEventParamDragRef, typeDragRef, nullptr, sizeof drag, nullptr, &drag);
    switch (GetEventKind(event)) {
    case kEventControlDragEnter: {
        const Boolean likes = self->fManager->DragEnter(drag);
        // The manager's answer travels back in this parameter; noErr says just that the event was
        // handled.
        SetEventParameter(event, kEventParamControlWouldAcceptDrop, typeBoolean, sizeof likes, &likes);
        return noErr;
    }
    case kEventControlDragWithin:
        self->fManager->DragWithin(drag);
        return noErr;
    case kEventControlDragLeave:
        self->fManager->DragLeave(drag);
        return noErr;
    case kEventControlDragReceive:
        // The drop's own status is returned, so a failure reaches the sender.
        return self->fManager->Drop(drag);
    default:
        return eventNotHandledErr;
    }
}

void PostMouseEvent(UInt32 kind, HIPoint global) {
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassMouse, kind, 0, kEventAttributeUserEvent, &event);
    SetEventParameter(event, kEventParamMouseLocation, typeHIPoint, sizeof global, &global);
    PostEventToQueue(GetMainEventQueue(), event, kEventPriorityStandard);
    // The queue holds its own reference, so this gives up just the creator's.
    ReleaseEvent(event);
}

std::filesystem::path FileWithResourceFork(const std::vector<ForkResource>& resources) {
    return testsupport::FileWithResourceForkBytes(testsupport::BuildResourceFork(resources).bytes);
}

std::string ClippingDirectory(const std::vector<std::pair<FlavorType, ResID>>& entries, UInt32 version,
                              UInt32 second, int storedCount) {
    // A 16-byte header, then 16 bytes an entry: two entries make 48 bytes, the second starting at
    // 32. Bytes not set stay zero.
    Bytes directory(16, '\0');
    Put32(&directory, 0, version);
    Put32(&directory, 4, second);
    // A negative storedCount writes the true number; another value can disagree with the entries.
    Put16(&directory, 14, storedCount < 0 ? UInt32(entries.size()) : UInt32(storedCount));
    for (const auto& [type, id] : entries) {
        const size_t at = directory.size();
        directory.append(16, '\0');
        Put32(&directory, at, type);
        Put16(&directory, at + 6, static_cast<UInt16>(id));
    }
    return directory;
}

}  // namespace dragtest
