#include "DragTestSupport.h"

#include "TestSupport.h"

#include <fstream>
#include <map>

namespace dragtest {

namespace {

using Bytes = std::string;

void Put16(Bytes* out, size_t at, UInt32 value) {
    (*out)[at] = static_cast<char>((value >> 8) & 0xFF);
    (*out)[at + 1] = static_cast<char>(value & 0xFF);
}
void Put24(Bytes* out, size_t at, UInt32 value) {
    (*out)[at] = static_cast<char>((value >> 16) & 0xFF);
    Put16(out, at + 1, value);
}
void Put32(Bytes* out, size_t at, UInt32 value) {
    Put16(out, at, value >> 16);
    Put16(out, at + 2, value);
}
void Append32(Bytes* out, UInt32 value) {
    out->append(4, '\0');
    Put32(out, out->size() - 4, value);
}

// A resource fork in the classic layout: header, data, map.
Bytes BuildFork(const std::vector<ForkResource>& resources) {
    Bytes fork(16, '\0');
    std::vector<UInt32> dataOffsets;
    for (const ForkResource& r : resources) {
        dataOffsets.push_back(static_cast<UInt32>(fork.size() - 16));
        Append32(&fork, static_cast<UInt32>(r.bytes.size()));
        fork += r.bytes;
    }
    const size_t dataLength = fork.size() - 16;
    std::vector<ResType> types;
    std::map<ResType, std::vector<size_t>> byType;
    for (size_t i = 0; i < resources.size(); ++i) {
        if (!byType.count(resources[i].type))
            types.push_back(resources[i].type);
        byType[resources[i].type].push_back(i);
    }
    const size_t mapStart = fork.size();
    fork.append(28, '\0');
    Put16(&fork, mapStart + 24, 28);
    const size_t typeList = fork.size();
    fork.append(2 + 8 * types.size(), '\0');
    Put16(&fork, typeList, static_cast<UInt32>(types.size() - 1));
    for (size_t t = 0; t < types.size(); ++t) {
        const size_t entry = typeList + 2 + 8 * t;
        const std::vector<size_t>& members = byType[types[t]];
        Put32(&fork, entry, types[t]);
        Put16(&fork, entry + 4, static_cast<UInt32>(members.size() - 1));
        Put16(&fork, entry + 6, static_cast<UInt32>(fork.size() - typeList));
        for (size_t index : members) {
            const size_t reference = fork.size();
            fork.append(12, '\0');
            Put16(&fork, reference, static_cast<UInt16>(resources[index].id));
            Put16(&fork, reference + 2, 0xFFFF);
            Put24(&fork, reference + 5, dataOffsets[index]);
        }
    }
    Put32(&fork, 0, 16);
    Put32(&fork, 4, static_cast<UInt32>(mapStart));
    Put32(&fork, 8, static_cast<UInt32>(dataLength));
    Put32(&fork, 12, static_cast<UInt32>(fork.size() - mapStart));
    return fork;
}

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
    InstallControlEventHandler(content, HandleDragEvent, GetEventTypeCount(kDragEvents), kDragEvents, this, nullptr);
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
    ReleaseEvent(event);
}

std::filesystem::path FileWithResourceFork(const std::vector<ForkResource>& resources) {
    static int serial = 0;
    const Bytes fork = BuildFork(resources);
    const std::filesystem::path folder = testsupport::MakeTemporaryFolder("clip");
    const std::filesystem::path file = folder / ("clipping" + std::to_string(++serial));
    std::ofstream(file).close();
    // The AppleDouble companion with one entry: the resource fork.
    Bytes companion;
    Append32(&companion, 0x00051607);
    Append32(&companion, 0x00020000);
    companion.append(16, '\0');
    companion += std::string("\0\1", 2);
    Append32(&companion, 2);
    Append32(&companion, 38);
    Append32(&companion, static_cast<UInt32>(fork.size()));
    companion += fork;
    std::ofstream(folder / ("._" + file.filename().string()), std::ios::binary)
        .write(companion.data(), static_cast<std::streamsize>(companion.size()));
    return file;
}

std::string ClippingDirectory(const std::vector<std::pair<FlavorType, ResID>>& entries, UInt32 version,
                              UInt32 second, int storedCount) {
    Bytes directory(16, '\0');
    Put32(&directory, 0, version);
    Put32(&directory, 4, second);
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
