/*
 * Checks drags from three sides: the items and flavors they carry, the tracking messages and drops
 * windows receive, and drags that arrive as Qt events. The data tests read flavors back through
 * FlavorBytes, and also look at the pasteboard belonging to the drag. The window tests share a
 * fixture with two windows whose handlers write to one log; a scripted driver takes the place of
 * the mouse inside TrackDrag, so the log can be compared word for word.
 */
#include "HIToolbox/Drag.h"

#include "HIToolbox/HIView.h"
#include "HIToolbox/MacWindowInternal.h"
#include "TestSupport.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Asks for the size, then for the bytes, and turns a failure of either step into text such as "err
// -1852" so that one comparison covers data and errors alike.
std::string FlavorBytes(DragRef drag, DragItemRef item, FlavorType type, UInt32 offset = 0) {
    Size size = 0;
    if (OSErr status = GetFlavorDataSize(drag, item, type, &size); status != noErr)
        return "err " + std::to_string(status);
    std::string bytes(size_t(size), '\0');
    // Size goes in as the room available and comes out as the bytes copied. For "hello" at offset
    // 3 it goes in as 5 and comes out as 2, and the resize below trims the string to "lo".
    if (OSErr status = GetFlavorData(drag, item, type, bytes.data(), &size, offset); status != noErr)
        return "err " + std::to_string(status);
    bytes.resize(size_t(size));
    return bytes;
}

TEST(DragManager, FlavorsRoundTrip) {
    DragRef drag = nullptr;
    ASSERT_EQ(NewDrag(&drag), noErr);
    // The caller picks the item reference numbers, and an item comes into being with its first
    // flavor. 0xBEEF gets two flavors and 7 gets one, which makes two items.
    ASSERT_EQ(AddDragItemFlavor(drag, 0xBEEF, 'TEXT', "hello", 5, 0), noErr);
    ASSERT_EQ(AddDragItemFlavor(drag, 0xBEEF, 'priv', "p", 1, flavorSenderOnly), noErr);
    // Empty data with a real pointer is a kept flavor of zero bytes; a null pointer would make it
    // a promise. It also occupies the type, so adding it again is refused.
    ASSERT_EQ(AddDragItemFlavor(drag, 7, 'TEXT', "", 0, 0), noErr);
    EXPECT_EQ(AddDragItemFlavor(drag, 7, 'TEXT', "again", 5, 0), duplicateFlavorErr);

    UInt16 count = 0;
    ASSERT_EQ(CountDragItems(drag, &count), noErr);
    EXPECT_EQ(count, 2);
    DragItemRef item = 0;
    // Items are indexed from 1, so with two items index 3 is out of range.
    ASSERT_EQ(GetDragItemReferenceNumber(drag, 1, &item), noErr);
    EXPECT_EQ(item, 0xBEEFu);
    EXPECT_EQ(GetDragItemReferenceNumber(drag, 3, &item), badDragItemErr);

    EXPECT_EQ(FlavorBytes(drag, 0xBEEF, 'TEXT'), "hello");
    EXPECT_EQ(FlavorBytes(drag, 0xBEEF, 'TEXT', 3), "lo");
    EXPECT_EQ(FlavorBytes(drag, 7, 'TEXT'), "");
    // The two errors differ: -1852 is a known item without that flavor, -1851 is an unknown item.
    EXPECT_EQ(FlavorBytes(drag, 7, 'none'), "err -1852");
    EXPECT_EQ(FlavorBytes(drag, 99, 'TEXT'), "err -1851");
    FlavorFlags flags = 0;
    ASSERT_EQ(GetFlavorFlags(drag, 0xBEEF, 'priv', &flags), noErr);
    EXPECT_EQ(flags, flavorSenderOnly);

    // Replacing and extending bytes from an offset.
    ASSERT_EQ(SetDragItemFlavorData(drag, 0xBEEF, 'TEXT', "p!", 2, 4), noErr);
    // Writing "p!" at offset 4 replaces the "o" and grows the data from 5 to 6 bytes.
    EXPECT_EQ(FlavorBytes(drag, 0xBEEF, 'TEXT'), "hellp!");
    // Setting data does not create a flavor; it has to be added first.
    EXPECT_EQ(SetDragItemFlavorData(drag, 0xBEEF, 'none', "x", 1, 0), badDragFlavorErr);

    // The pasteboard of the drag: one item per drag item, flavours by name.
    PasteboardRef pasteboard = nullptr;
    ASSERT_EQ(GetDragPasteboard(drag, &pasteboard), noErr);
    ItemCount items = 0;
    PasteboardGetItemCount(pasteboard, &items);
    ASSERT_EQ(items, 2u);
    PasteboardItemID first = nullptr;
    PasteboardGetItemIdentifier(pasteboard, 1, &first);
    // The reference number itself serves as the pasteboard item identifier, cast to a pointer.
    EXPECT_EQ(first, reinterpret_cast<PasteboardItemID>(0xBEEF));
    CFArrayRef names = nullptr;
    ASSERT_EQ(PasteboardCopyItemFlavors(pasteboard, first, &names), noErr);
    ASSERT_EQ(CFArrayGetCount(names), 2);
    // A type without a name of its own is spelled out in hexadecimal: 54 45 58 54 are the
    // character codes of TEXT.
    EXPECT_EQ(CFStringGetUTF8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(names, 0))),
              "CorePasteboardFlavorType 0x54455854");
    CFRelease(names);

    ASSERT_EQ(DisposeDrag(drag), noErr);
    // A disposed drag must be recognised as invalid and give an error.
    EXPECT_EQ(CountDragItems(drag, &count), badDragRefErr);
}

TEST(DragManager, PromisesAreKeptBySendProc) {
    DragRef drag = nullptr;
    NewDrag(&drag);
    // Null data promises the flavor: its bytes are asked for when someone first reads them.
    ASSERT_EQ(AddDragItemFlavor(drag, 1, 'prom', nullptr, 0, 0), noErr);
    ASSERT_EQ(AddDragItemFlavor(drag, 1, 'brkn', nullptr, 0, 0), noErr);
    // No send proc: the promise cannot be kept.
    EXPECT_EQ(FlavorBytes(drag, 1, 'prom'), "err -1854");
    int calls = 0;
    SetDragSendProc(
        drag,
        [](FlavorType type, void* refcon, DragItemRef item, DragRef d) -> OSErr {
            // The callback is a plain function pointer and cannot capture, so the counter travels
            // through refcon.
            ++*static_cast<int*>(refcon);
            if (type == 'brkn')
                return noErr;  // claims success but keeps nothing
            // Storing the data on the drag is what keeps the promise; the returned status alone
            // does not.
            return SetDragItemFlavorData(d, item, type, "kept", 4, 0);
        },
        &calls);
    EXPECT_EQ(FlavorBytes(drag, 1, 'prom'), "kept");
    EXPECT_EQ(FlavorBytes(drag, 1, 'prom'), "kept");
    // The second read was answered from the stored bytes, without calling the send proc again.
    EXPECT_EQ(calls, 1);
    // Despite the noErr from the send proc, the missing data is noticed and reported as a failure.
    EXPECT_EQ(FlavorBytes(drag, 1, 'brkn'), "err -1854");
    // The pasteboard holds only kept flavours.
    PasteboardRef pasteboard = nullptr;
    GetDragPasteboard(drag, &pasteboard);
    CFArrayRef names = nullptr;
    PasteboardCopyItemFlavors(pasteboard, reinterpret_cast<PasteboardItemID>(1), &names);
    EXPECT_EQ(CFArrayGetCount(names), 1);
    CFRelease(names);
    DisposeDrag(drag);
}

TEST(DragManager, ForeignDragsHaveNoSenderOnlyFlavors) {
    CFDataRef bytes = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>("abc"), 3);
    DragRef drag = nullptr;
    // The outer list holds items and the inner lists their flavors. The items are numbered 1 and 2
    // in the order given.
    ASSERT_EQ(NewForeignDrag({{{'TEXT', bytes}, {'TEXT', bytes}}, {{'furl', bytes}}}, &drag), noErr);
    // The drag still answers "abc" further down, so it does not depend on the reference dropped
    // here.
    CFRelease(bytes);
    UInt16 count = 0;
    CountDragItems(drag, &count);
    EXPECT_EQ(count, 2);
    UInt16 flavors = 0;
    CountDragItemFlavors(drag, 1, &flavors);
    EXPECT_EQ(flavors, 1);  // a repeated type once
    // Starts at 1 so that the 0 checked below must have been written by the call.
    FlavorFlags flags = 1;
    GetFlavorFlags(drag, 2, 'furl', &flags);
    EXPECT_EQ(flags, 0u);
    EXPECT_EQ(FlavorBytes(drag, 2, 'furl'), "abc");
    // Only drags made here are tracked by TrackDrag.
    EventRecord event;
    EXPECT_EQ(TrackDrag(drag, &event, nullptr), paramErr);
    DisposeDrag(drag);
}

// Two shown windows side by side; every tracking message and receive is logged.
class DragOverWindows : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 2; ++i) {
            // The order is top, left, bottom, right. The windows span 100 to 500 and 600 to 1000
            // across, both 100 to 300 down, so x = 150 hits the first, x = 650 the second, and x =
            // 550 would hit neither.
            const QDRect bounds = {100, SInt16(100 + 500 * i), 300, SInt16(500 + 500 * i)};
            CreateNewWindow(kDocumentWindowClass, kWindowCompositingAttribute, &bounds, &windows[i]);
            ShowWindow(windows[i]);
            InstallTrackingHandler(Track, windows[i], this);
            InstallReceiveHandler(Receive, windows[i], this);
        }
    }
    void TearDown() override {
        // The drivers capture locals of the tests by reference, so none may stay installed after a
        // test ends.
        SetDragTrackingDriver({});
        for (WindowRef window : windows) {
            RemoveTrackingHandler(Track, window);
            RemoveReceiveHandler(Receive, window);
            DisposeWindow(window);
        }
    }
    int IndexOf(WindowRef window) const { return window == windows[0] ? 0 : window == windows[1] ? 1 : -1; }
    // Writes the window index, the message number and an L once the drag has left the sender
    // window, so "1:3L " is message 3 in the second window. The fixture arrives through refcon
    // because the callback is static.
    static OSErr Track(DragTrackingMessage message, WindowRef window, void* refcon, DragRef drag) {
        auto* self = static_cast<DragOverWindows*>(refcon);
        DragAttributes attributes = 0;
        GetDragAttributes(drag, &attributes);
        self->log += std::to_string(self->IndexOf(window)) + ":" + std::to_string(message) +
                     ((attributes & kDragHasLeftSenderWindow) ? "L" : "") + " ";
        return noErr;
    }
    static OSErr Receive(WindowRef window, void* refcon, DragRef drag) {
        auto* self = static_cast<DragOverWindows*>(refcon);
        SInt16 up = 0;
        // Only the modifiers at mouse-up are asked for; the others are passed as null.
        GetDragModifiers(drag, nullptr, nullptr, &up);
        self->log += std::to_string(self->IndexOf(window)) + ":drop" + std::to_string(up) + " ";
        // This status decides the outcome of the drop, which lets a test make the window refuse
        // it.
        return self->receiveStatus;
    }

    WindowRef windows[2] = {};
    std::string log;
    OSErr receiveStatus = noErr;
};

TEST_F(DragOverWindows, TrackingMessagesFollowTheMouseAcrossWindows) {
    DragRef drag = nullptr;
    NewDrag(&drag);
    AddDragItemFlavor(drag, 1, 'TEXT', "t", 1, 0);
    // TrackDrag calls this driver in place of following the mouse, and what the driver returns
    // ends the tracking.
    SetDragTrackingDriver([&](DragRef d) {
        DragDriverMoveTo(d, HIPoint{150, 150}, 0);
        DragDriverMoveTo(d, HIPoint{160, 150}, 0);
        DragDriverMoveTo(d, HIPoint{650, 150}, 0);
        DragDriverMoveTo(d, HIPoint{150, 150}, 0);
        return DragDriverDrop(d, optionKey);
    });
    EventRecord down;
    down.where = {150, 140};
    // The first move enters window 0 with messages 1, 2 and 3, and the second adds another 3.
    // Crossing over sends 4 and 5 to the old window before the new one hears 1. The L stays after
    // the drag returns home. On the drop, message 4 comes before the receive handler and 5 after
    // it; 2048 is optionKey.
    EXPECT_EQ(TrackDrag(drag, &down, nullptr), noErr);
    EXPECT_EQ(log,
              "0:1 0:2 0:3 0:3 0:4 0:5 "      // enter, in window twice, leave
              "1:1L 1:2L 1:3L 1:4L 1:5L "    // the other window: the drag has left the sender
              "0:1L 0:2L 0:3L 0:4L 0:drop2048 0:5L ");
    Point mouse = {0, 0};
    // The last mouse position can still be read after tracking has ended.
    GetDragMouse(drag, &mouse, nullptr);
    EXPECT_EQ(mouse.h, 150);
    DisposeDrag(drag);
}

TEST_F(DragOverWindows, DropStatuses) {
    struct Case {
        HIPoint where;
        OSErr receive;
        OSErr expected;
    };
    // The second case is refused by the receive handler. The third drops outside both windows, so
    // no handler is asked and the noErr set for it has no effect.
    for (const Case& c : {Case{{150, 150}, noErr, noErr}, Case{{150, 150}, dragNotAcceptedErr, dragNotAcceptedErr},
                          Case{{2000, 2000}, noErr, dragNotAcceptedErr}}) {
        receiveStatus = c.receive;
        DragRef drag = nullptr;
        NewDrag(&drag);
        SetDragTrackingDriver([&](DragRef d) {
            DragDriverMoveTo(d, c.where, 0);
            return DragDriverDrop(d, 0);
        });
        EventRecord down;
        down.where = {150, 150};
        EXPECT_EQ(TrackDrag(drag, &down, nullptr), c.expected);
        DisposeDrag(drag);
    }
    // Without a driver the offscreen display runs no drags.
    SetDragTrackingDriver({});
    DragRef drag = nullptr;
    NewDrag(&drag);
    EventRecord down;
    EXPECT_EQ(TrackDrag(drag, &down, nullptr), unsupportedForPlatformErr);
    DisposeDrag(drag);
}

TEST_F(DragOverWindows, ToolkitDropFromElsewhereBecomesAForeignDrag) {
    // The test goes beneath the window to its Qt widget, so that the events take the path of a
    // drop from another program.
    QWidget* widget = MacWindowOf(windows[0])->widget;
    ASSERT_NE(widget, nullptr);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile("/tmp/a b.txt"), QUrl("https://example.org/x")});
    mime.setText("plain");
    std::vector<std::string> seen;
    // Kept in a variable because the same function pointer is needed later to remove the handler.
    const DragReceiveHandlerUPP reader = [](WindowRef, void* refcon, DragRef drag) -> OSErr {
            auto* out = static_cast<std::vector<std::string>*>(refcon);
            UInt16 count = 0;
            CountDragItems(drag, &count);
            for (UInt16 index = 1; index <= count; ++index) {
                DragItemRef item = 0;
                GetDragItemReferenceNumber(drag, index, &item);
                // Probes three types on each item. A missing type comes back as text starting with
                // "err" and is skipped, so seen gets only the flavors that exist, followed by one
                // line about the sender.
                for (FlavorType type : {FlavorType('furl'), FlavorType('url '), FlavorType('utf8')})
                    if (std::string bytes = FlavorBytes(drag, item, type); bytes.rfind("err", 0) != 0)
                        out->push_back(std::string(reinterpret_cast<const char*>(&type), 4) + "=" + bytes);
            }
            DragAttributes attributes = 0;
            GetDragAttributes(drag, &attributes);
            const bool inside = attributes & kDragInsideSenderApplication;
            out->push_back(std::string("inside sender ") + (inside ? "yes" : "no"));
            return noErr;
    };
    // Installed after the fixture's own Receive on the same window. Only this one is asked for the
    // drop, so the log below has no drop entry.
    ASSERT_EQ(InstallReceiveHandler(reader, windows[0], &seen), noErr);
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &enter);
    EXPECT_TRUE(enter.isAccepted());
    // The drop lands at another point than the enter, and the handlers run while sendEvent is
    // still at work, so seen is complete when it returns.
    QDropEvent drop(QPointF(25, 25), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // Three flavors, for the file, the web address and the text, plus the sender line.
    ASSERT_EQ(seen.size(), 4u);
    // Four-character codes are stored in host order: compare without them.
    EXPECT_NE(seen[0].find("=file:///tmp/a%20b.txt"), std::string::npos);
    EXPECT_NE(seen[1].find("=https://example.org/x"), std::string::npos);
    EXPECT_NE(seen[2].find("=plain"), std::string::npos);
    EXPECT_EQ(seen[3], "inside sender no");
    // The newest receive handler took the drop; the window heard of the drag.
    EXPECT_EQ(log, "0:1 0:2 0:3 0:3 0:4 0:5 ");
    EXPECT_EQ(RemoveReceiveHandler(reader, windows[0]), noErr);
    // The first call removed the handler, so a second one finds nothing. The fixture's Receive
    // stays for TearDown to remove.
    EXPECT_EQ(RemoveReceiveHandler(reader, windows[0]), handlerNotFoundErr);
}

}  // namespace
