/*
 * Checks the C pasteboard calls, the NSPasteboard class and the Qt system clipboard against one
 * another. A test usually clears a pasteboard to become its owner, puts flavors on numbered items,
 * then synchronizes a second reference and reads the bytes back through it. The helpers wrap that
 * round trip and handle the Core Foundation ownership. Tests that use the clipboard share one
 * process-wide state, so they clear, replace or synchronize it before relying on its contents.
 * Later tests cover writes from a worker thread, malformed data and promised flavors supplied by a
 * callback.
 */
#include "AppKit/NSPasteboard.h"
#include "CoreFoundation/CFPropertyList.h"
#include "HIToolbox/Pasteboard.h"
#include "HIToolbox/PasteboardStore.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

// A pasteboard reference released at the end of the test.
struct StPasteboard {
    PasteboardRef ref = nullptr;
    // EXPECT is used because the ASSERT macros return from the enclosing function with a value
    // expression that a constructor does not allow.
    explicit StPasteboard(CFStringRef name) { EXPECT_EQ(PasteboardCreate(name, &ref), noErr); }
    ~StPasteboard() { CFRelease(ref); }
    // Lets the wrapper stand in for the raw reference in calls. The reference is only borrowed, so
    // it must not be used after the wrapper goes out of scope.
    operator PasteboardRef() const { return ref; }
};

// The caller owns the result and must release it. The length is passed explicitly, so zero bytes
// inside the string survive.
CFDataRef Data(const std::string& bytes) {
    return CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), static_cast<CFIndex>(bytes.size()));
}

// Reads one flavor as a string. A failure gives an empty string, which looks the same as an empty
// flavor, so tests that expect a failure pass `err` and check the status.
std::string Bytes(PasteboardRef pasteboard, PasteboardItemID item, CFStringRef flavor, OSStatus* err = nullptr) {
    CFDataRef data = nullptr;
    OSStatus status = PasteboardCopyItemFlavorData(pasteboard, item, flavor, &data);
    if (err)
        *err = status;
    if (status != noErr)
        return {};
    // Built from pointer and length, because UTF-16 flavors contain zero bytes that would cut a C
    // string short.
    std::string out(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), static_cast<size_t>(CFDataGetLength(data)));
    CFRelease(data);
    return out;
}

// Items are named by small integers cast to the opaque identifier type; they are labels chosen by
// the writer and are not dereferenced here. The flags default to none.
OSStatus Put(PasteboardRef pasteboard, uintptr_t item, CFStringRef flavor, const std::string& bytes,
             PasteboardFlavorFlags flags = kPasteboardFlavorNoFlags) {
    CFDataRef data = Data(bytes);
    OSStatus status = PasteboardPutItemFlavor(pasteboard, reinterpret_cast<PasteboardItemID>(item), flavor, data, flags);
    // Drops this function's own reference whether or not the put succeeded.
    CFRelease(data);
    return status;
}

TEST(Pasteboard, OwnershipSynchronizationAndItems) {
    StPasteboard writer(CFSTR("com.quillet.test.ownership"));
    // Two references to one name act as two clients, so a single process can test both the owner's
    // and the reader's view.
    StPasteboard reader(CFSTR("com.quillet.test.ownership"));

    // Nobody may write before clearing.
    EXPECT_EQ(Put(writer, 1, CFSTR("public.utf8-plain-text"), "x"), notPasteboardOwnerErr);
    ASSERT_EQ(PasteboardClear(writer), noErr);
    EXPECT_EQ(Put(writer, 1, CFSTR("public.utf8-plain-text"), "one"), noErr);
    // A second put of the same flavor on the same item is an error, not an overwrite.
    EXPECT_EQ(Put(writer, 1, CFSTR("public.utf8-plain-text"), "again"), duplicatePasteboardFlavorErr);
    EXPECT_EQ(Put(writer, 2, CFSTR("public.url"), "https://example.org/"), noErr);
    // The exact comparison also shows that the owner's own writes are not reported to it as a
    // modification.
    EXPECT_EQ(PasteboardSynchronize(writer), kPasteboardClientIsOwner);

    // The reader sees the change once it synchronizes, and is not the owner.
    EXPECT_EQ(PasteboardSynchronize(reader), kPasteboardModified);
    // The change is reported once: the call before this one consumed it, and the reader has no
    // owner flag to return either.
    EXPECT_EQ(PasteboardSynchronize(reader), 0u);
    ItemCount count = 0;
    ASSERT_EQ(PasteboardGetItemCount(reader, &count), noErr);
    ASSERT_EQ(count, 2u);
    PasteboardItemID second = nullptr;
    ASSERT_EQ(PasteboardGetItemIdentifier(reader, 2, &second), noErr);
    // Position and identifier are separate things. They are both 2 here only because the writer
    // numbered its items in the order it added them.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(second), 2u);
    EXPECT_EQ(Bytes(reader, second, CFSTR("public.url")), "https://example.org/");
    OSStatus err = noErr;
    // Item 2 exists but carries only a URL, so the flavor is at fault; the unknown item 7 below
    // gives the item error instead.
    Bytes(reader, second, CFSTR("public.utf8-plain-text"), &err);
    EXPECT_EQ(err, badPasteboardFlavorErr);
    Bytes(reader, reinterpret_cast<PasteboardItemID>(7), CFSTR("public.url"), &err);
    EXPECT_EQ(err, badPasteboardItemErr);
    PasteboardItemID none = nullptr;
    // Positions run from 1 to the item count, so with two items both 3 and 0 are out of range.
    EXPECT_EQ(PasteboardGetItemIdentifier(reader, 3, &none), badPasteboardIndexErr);
    EXPECT_EQ(PasteboardGetItemIdentifier(reader, 0, &none), badPasteboardIndexErr);

    // Once the reader clears, the writer has lost ownership.
    ASSERT_EQ(PasteboardClear(reader), noErr);
    EXPECT_EQ(Put(writer, 1, CFSTR("public.utf8-plain-text"), "late"), notPasteboardOwnerErr);
    EXPECT_EQ(PasteboardSynchronize(writer), kPasteboardModified);
    ASSERT_EQ(PasteboardGetItemCount(writer, &count), noErr);
    EXPECT_EQ(count, 0u);
}

TEST(Pasteboard, UniquePasteboardsAreSeparateAndNamesAreShared) {
    StPasteboard a(kPasteboardUniqueName);
    StPasteboard b(kPasteboardUniqueName);
    CFStringRef nameA = nullptr, nameB = nullptr;
    ASSERT_EQ(PasteboardCopyName(a, &nameA), noErr);
    ASSERT_EQ(PasteboardCopyName(b, &nameB), noErr);
    EXPECT_FALSE(CFEqual(nameA, nameB));
    // Opening the generated name reaches the same pasteboard as `a`, which is how a unique
    // pasteboard can be handed to another client.
    StPasteboard again(nameA);
    ASSERT_EQ(PasteboardClear(a), noErr);
    ASSERT_EQ(Put(a, 1, CFSTR("com.example.flavor"), "data"), noErr);
    PasteboardSynchronize(again);
    PasteboardItemID item = nullptr;
    ASSERT_EQ(PasteboardGetItemIdentifier(again, 1, &item), noErr);
    EXPECT_EQ(Bytes(again, item, CFSTR("com.example.flavor")), "data");
    // Starts at 1 so that the check for zero passes only if the call really stores a count.
    ItemCount count = 1;
    PasteboardSynchronize(b);
    ASSERT_EQ(PasteboardGetItemCount(b, &count), noErr);
    EXPECT_EQ(count, 0u);
    CFRelease(nameA);
    CFRelease(nameB);
    EXPECT_EQ(PasteboardCreate(nullptr, nullptr), paramErr);
}

TEST(Pasteboard, ClipboardIsPublishedToTheSystemClipboard) {
    StPasteboard clipboard(kPasteboardClipboard);
    ASSERT_EQ(PasteboardClear(clipboard), noErr);
    // The two escaped bytes are the UTF-8 form of one accented letter, so this also catches a
    // conversion through the wrong encoding.
    ASSERT_EQ(Put(clipboard, 1, CFSTR("public.utf8-plain-text"), "caf\xC3\xA9"), noErr);
    ASSERT_EQ(Put(clipboard, 1, CFSTR("public.url"), "https://example.org/a"), noErr);
    ASSERT_EQ(Put(clipboard, 1, CFSTR("com.quillet.secret"), "mine", kPasteboardFlavorSenderOnly), noErr);
    ASSERT_EQ(Put(clipboard, 2, CFSTR("public.file-url"), "file:///tmp/x%20y"), noErr);

    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_EQ(mime->text(), QString::fromUtf8("caf\xC3\xA9"));
    EXPECT_EQ(mime->data("text/plain;charset=utf-8"), QByteArray("caf\xC3\xA9"));
    // Each item gives one URL, in item order: the web address from item 1, then the file from item
    // 2, whose %20 reads back as a space in the local path.
    ASSERT_EQ(mime->urls().size(), 2);
    EXPECT_EQ(mime->urls()[0], QUrl("https://example.org/a"));
    EXPECT_EQ(mime->urls()[1].toLocalFile(), QString("/tmp/x y"));
    // The private form carries every item, without the sender-only flavour.
    std::vector<platform::pasteboard::Item> items;
    const QByteArray blob = mime->data("application/x-quillet-pasteboard-items");
    ASSERT_TRUE(platform::pasteboard::DecodeItems(reinterpret_cast<const UInt8*>(blob.constData()),
                                                  static_cast<size_t>(blob.size()), &items));
    ASSERT_EQ(items.size(), 2u);
    // Three flavors were put on item 1; leaving out the sender-only one makes two.
    EXPECT_EQ(items[0].flavors.size(), 2u);
    EXPECT_EQ(items[0].find("com.quillet.secret"), nullptr);
}

TEST(Pasteboard, ForeignClipboardDataBecomesItems) {
    StPasteboard clipboard(kPasteboardClipboard);
    // Takes in any earlier change first, so that the modification reported below comes from the
    // new clipboard data.
    PasteboardSynchronize(clipboard);
    auto* mime = new QMimeData;
    mime->setText("two files");
    mime->setUrls({QUrl::fromLocalFile("/tmp/one"), QUrl("https://example.org/two")});
    // The clipboard takes ownership of `mime`, so the test must not delete it.
    QGuiApplication::clipboard()->setMimeData(mime);

    EXPECT_EQ(PasteboardSynchronize(clipboard) & kPasteboardModified, kPasteboardModified);
    ItemCount count = 0;
    ASSERT_EQ(PasteboardGetItemCount(clipboard, &count), noErr);
    // Each of the two URLs becomes an item, and the text joins the first one. The local file
    // arrives as a file URL and the web address as a plain URL.
    ASSERT_EQ(count, 2u);
    PasteboardItemID first = nullptr, second = nullptr;
    ASSERT_EQ(PasteboardGetItemIdentifier(clipboard, 1, &first), noErr);
    ASSERT_EQ(PasteboardGetItemIdentifier(clipboard, 2, &second), noErr);
    EXPECT_EQ(Bytes(clipboard, first, CFSTR("public.utf8-plain-text")), "two files");
    EXPECT_EQ(Bytes(clipboard, first, CFSTR("public.file-url")), "file:///tmp/one");
    EXPECT_EQ(Bytes(clipboard, second, CFSTR("public.url")), "https://example.org/two");
    OSStatus err = noErr;
    Bytes(clipboard, second, CFSTR("public.file-url"), &err);
    EXPECT_EQ(err, badPasteboardFlavorErr);
    // Nobody of ours wrote it: this reference does not own it and may not add to it.
    EXPECT_EQ(PasteboardSynchronize(clipboard) & kPasteboardClientIsOwner, 0u);
    EXPECT_EQ(Put(clipboard, 1, CFSTR("public.url"), "x"), notPasteboardOwnerErr);
}

TEST(Pasteboard, WritesFromAnotherThreadArePublishedOnTheMainLoop) {
    std::thread([] {
        StPasteboard clipboard(kPasteboardClipboard);
        // A failed ASSERT returns from this lambda only; the test body still goes on after the
        // join.
        ASSERT_EQ(PasteboardClear(clipboard), noErr);
        ASSERT_EQ(Put(clipboard, 1, CFSTR("public.utf8-plain-text"), "from a worker"), noErr);
    }).join();
    // Readers of the pasteboard see it at once; the system clipboard on the next turn.
    StPasteboard reader(kPasteboardClipboard);
    PasteboardSynchronize(reader);
    PasteboardItemID item = nullptr;
    ASSERT_EQ(PasteboardGetItemIdentifier(reader, 1, &item), noErr);
    EXPECT_EQ(Bytes(reader, item, CFSTR("public.utf8-plain-text")), "from a worker");
    // Runs the main loop until the text arrives, since the worker's write reaches the system
    // clipboard from there.
    EXPECT_TRUE(testsupport::RunMainLoopUntil(
        [] { return QGuiApplication::clipboard()->text() == QStringLiteral("from a worker"); }));
    // Synchronizing again after publication must still leave the item readable at position 1 with
    // the same text.
    PasteboardSynchronize(reader);
    ASSERT_EQ(PasteboardGetItemIdentifier(reader, 1, &item), noErr);
    EXPECT_EQ(Bytes(reader, item, CFSTR("public.utf8-plain-text")), "from a worker");
}

TEST(Pasteboard, PrivateFormRefusesMalformedData) {
    std::vector<platform::pasteboard::Item> items;
    const std::string garbage = "not a property list";
    EXPECT_FALSE(platform::pasteboard::DecodeItems(reinterpret_cast<const UInt8*>(garbage.data()), garbage.size(), &items));
    // A property list of the wrong shape.
    CFDataRef wrong = CFPropertyListCreateData(nullptr, CFSTR("text"), kCFPropertyListBinaryFormat_v1_0, 0, nullptr);
    ASSERT_NE(wrong, nullptr);
    // These bytes parse as a property list, but the top level is a string, so the check on the
    // shape has to reject them.
    EXPECT_FALSE(platform::pasteboard::DecodeItems(CFDataGetBytePtr(wrong), static_cast<size_t>(CFDataGetLength(wrong)), &items));
    CFRelease(wrong);
    EXPECT_FALSE(platform::pasteboard::DecodeItems(nullptr, 0, &items));
}

TEST(NSPasteboard, SharesTheCarbonPasteboardOfItsName) {
    NSPasteboard* general = NSPasteboard::generalPasteboard();
    EXPECT_EQ(NSPasteboard::pasteboardWithName(NSGeneralPboard), general);
    // Compared relative to this value, because earlier use of the shared pasteboard may already
    // have raised the count.
    const NSInteger before = general->changeCount();
    general->clearContents();
    EXPECT_GT(general->changeCount(), before);
    ASSERT_TRUE(general->setString(NSSTR("from cocoa"), NSPasteboardTypeString));
    EXPECT_FALSE(general->setString(NSSTR("twice"), NSPasteboardTypeString));
    ASSERT_TRUE(general->setString(NSSTR("wide"), NSSTR("public.utf16-external-plain-text")));

    StPasteboard clipboard(kPasteboardClipboard);
    PasteboardSynchronize(clipboard);
    PasteboardItemID item = nullptr;
    ASSERT_EQ(PasteboardGetItemIdentifier(clipboard, 1, &item), noErr);
    EXPECT_EQ(Bytes(clipboard, item, CFSTR("public.utf8-plain-text")), "from cocoa");
    const std::string wide = Bytes(clipboard, item, CFSTR("public.utf16-external-plain-text"));
    // Two bytes for the mark plus four units of two bytes make 10.
    ASSERT_EQ(wide.size(), 10u);  // a byte-order mark, then four units

    EXPECT_TRUE(CFEqual(general->stringForType(NSSTR("public.utf16-external-plain-text")), CFSTR("wide")));
    // The URL type is asked for first but is absent, so the answer falls through to the string
    // type.
    EXPECT_TRUE(CFEqual(general->availableTypeFromArray(NSArray::arrayWithObjects(NSSTR("public.url"),
                                                                                  NSPasteboardTypeString)),
                        NSPasteboardTypeString));
    // The refused second string added nothing, leaving the plain and the wide text types.
    EXPECT_EQ(general->types()->count(), 2u);
    EXPECT_EQ(general->dataForType(NSPasteboardTypeURL), nullptr);

    NSPasteboard* unique = NSPasteboard::pasteboardWithUniqueName();
    unique->clearContents();
    ASSERT_TRUE(unique->setPropertyList(NSArray::arrayWithObjects(NSSTR("a"), NSSTR("b")), NSSTR("com.example.list")));
    auto* list = NSDynamicCast<NSArray>(unique->propertyListForType(NSSTR("com.example.list")));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 2u);
}

TEST(NSPasteboard, PropertyListsWithTooManySharedObjectsAreRefused) {
    NSAutoreleasePool pool;
    NSPasteboard* pasteboard = NSPasteboard::pasteboardWithUniqueName();
    pasteboard->clearContents();
    auto put = [&](NSString* type, const std::string& bytes) {
        return pasteboard->setData(NSData::dataWithBytes(bytes.data(), bytes.size()), type);
    };
    // Storing raw data succeeds for both lists; the refusal comes only when `propertyListForType`
    // decodes the bytes.
    ASSERT_TRUE(put(NSSTR("com.example.hostile"), testsupport::SharedReferenceBinaryPropertyList(30, 2)));
    ASSERT_TRUE(put(NSSTR("com.example.shared"), testsupport::SharedReferenceBinaryPropertyList(1, 100)));
    EXPECT_EQ(pasteboard->propertyListForType(NSSTR("com.example.hostile")), nullptr);
    auto* shared = NSDynamicCast<NSArray>(pasteboard->propertyListForType(NSSTR("com.example.shared")));
    ASSERT_NE(shared, nullptr);
    // Shared references alone are no reason to refuse: this list of 100 entries is still returned
    // whole.
    EXPECT_EQ(shared->count(), 100u);
}

}  // namespace

namespace {

// A promise keeper that counts its calls. Its address is registered as the callback context, so it
// must stay alive as long as the pasteboard may call it.
struct Keeper {
    int calls = 0;
    static OSStatus Keep(PasteboardRef pasteboard, PasteboardItemID item, CFStringRef flavor, void* context) {
        auto* self = static_cast<Keeper*>(context);
        ++self->calls;
        // Keeps the promise by putting real bytes under the same item and flavor. The call number
        // in the text shows which call produced it, such as "kept 1" for the first.
        return Put(pasteboard, reinterpret_cast<uintptr_t>(item), flavor, "kept " + std::to_string(self->calls));
    }
};

TEST(Pasteboard, PromisesAreKeptWhenReadAndAllAtOnceWhenResolved) {
    StPasteboard writer(kPasteboardClipboard);
    StPasteboard reader(kPasteboardClipboard);
    const auto item = reinterpret_cast<PasteboardItemID>(1);
    ASSERT_EQ(PasteboardClear(writer), noErr);
    // No keeper yet: nothing may be promised.
    EXPECT_EQ(PasteboardPutItemFlavor(writer, item, CFSTR("public.utf8-plain-text"), kPasteboardPromisedData, 0),
              noPasteboardPromiseKeeperErr);
    Keeper keeper;
    // The reader did not clear the pasteboard, so it is not the owner and may not register a
    // keeper.
    EXPECT_EQ(PasteboardSetPromiseKeeper(reader, &Keeper::Keep, &keeper), notPasteboardOwnerErr);
    ASSERT_EQ(PasteboardSetPromiseKeeper(writer, &Keeper::Keep, &keeper), noErr);
    ASSERT_EQ(PasteboardPutItemFlavor(writer, item, CFSTR("public.utf8-plain-text"), kPasteboardPromisedData, 0),
              noErr);
    ASSERT_EQ(PasteboardPutItemFlavor(writer, item, CFSTR("com.example.other"), kPasteboardPromisedData, 0), noErr);
    // Promising two flavors does not call the keeper; the data is made only on demand.
    EXPECT_EQ(keeper.calls, 0);

    PasteboardSynchronize(reader);
    PasteboardFlavorFlags flags = 0;
    ASSERT_EQ(PasteboardGetItemFlavorFlags(reader, item, CFSTR("public.utf8-plain-text"), &flags), noErr);
    EXPECT_TRUE(flags & kPasteboardFlavorPromised);
    EXPECT_EQ(Bytes(reader, item, CFSTR("public.utf8-plain-text")), "kept 1");
    EXPECT_EQ(Bytes(reader, item, CFSTR("public.utf8-plain-text")), "kept 1");  // kept once
    // Another program reading the system clipboard has the promise kept too.
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->text(), QString("kept 1"));
    // Only the promise still open is resolved. The text was kept by the earlier read, so the count
    // goes from 1 to 2 and the other flavor holds "kept 2".
    ASSERT_EQ(PasteboardResolvePromises(writer), noErr);
    EXPECT_EQ(keeper.calls, 2);
    EXPECT_EQ(Bytes(reader, item, CFSTR("com.example.other")), "kept 2");
}

}  // namespace
