// The system services of a text view on a real window: the types it offers
// and takes, the text a service hands back (UTF-8 before UTF-16, line breaks
// made internal, malformed data refused) and the text given to a service.

#include "TextViewTestSupport.h"

#include "HIToolbox/Pasteboard.h"
#include "foundation/CRangeList.h"

using namespace textviewtest;

namespace {

// Exchanges text with a view through private pasteboards that hold one item, whose identifier is
// this constant. Scrap fills such a pasteboard for ServicePaste, and Flavor reads back what
// ServiceCopy wrote. Both get their flavour names from FlavorName and must use the same item, or
// the data would not be found.
const PasteboardItemID kItem = reinterpret_cast<PasteboardItemID>(uintptr_t(1));

ObjectRef<CFStringRef> FlavorName(OSType type) {
    // The four characters become eight hex digits: 'utf8' gives "CorePasteboardFlavorType
    // 0x75746638".
    return Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("CorePasteboardFlavorType 0x%08X"), unsigned(type)));
}

// A scrap of its own holding the flavours' bytes.
ObjectRef<PasteboardRef> Scrap(const std::vector<std::pair<OSType, std::string>>& flavors) {
    PasteboardRef scrap = nullptr;
    // A unique pasteboard leaves the user's clipboard alone.
    EXPECT_EQ(PasteboardCreate(kPasteboardUniqueName, &scrap), noErr);
    ObjectRef<PasteboardRef> held = Adopt(scrap);
    // A pasteboard has to be cleared by its writer before items can be put on it; without this the
    // puts below would fail.
    PasteboardClear(scrap);
    for (const auto& [type, bytes] : flavors) {
        ObjectRef<CFDataRef> data =
            Adopt(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), CFIndex(bytes.size())));
        EXPECT_EQ(PasteboardPutItemFlavor(scrap, kItem, FlavorName(type).Get(), data.Get(), 0), noErr);
    }
    return held;
}

std::string Flavor(PasteboardRef scrap, OSType type) {
    CFDataRef data = nullptr;
    if (PasteboardCopyItemFlavorData(scrap, kItem, FlavorName(type).Get(), &data) != noErr)
        return "<none>";
    std::string bytes(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), size_t(CFDataGetLength(data)));
    CFRelease(data);
    return bytes;
}

std::string UTF16Bytes(const std::u16string& text) {
    // The size is given in bytes, two for each unit, because UTF-16 text such as "ab" contains
    // zero bytes that would end a plain C string.
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

TEST(TextViewServices, TheTypesOfferedFollowTheSelectionAndTheLock) {
    struct Row {
        const char* text;
        bool twoRanges;
        bool modifiable;
        bool copies;
        bool pastes;
    };
    // A single caret has nothing to copy, yet two carets do offer the copy types. A locked view
    // still copies but takes nothing.
    for (const Row& row : {Row{"ab|c", false, true, false, true}, Row{"a[b]c", false, true, true, true},
                           Row{"abc|", true, true, true, true}, Row{"a[b]c", false, false, true, false}}) {
        TextViewWindow w(row.text);
        if (row.twoRanges) {
            CRangeList ranges;
            ranges.AddRange(0, 0);
            ranges.AddRange(2, 2);
            ASSERT_EQ(w.view->SetSelectionRanges(&ranges), noErr);
        }
        w.view->SetModifiable(row.modifiable);
        std::vector<OSType> copyTypes, pasteTypes;
        OSStatus err = -1;
        EXPECT_EQ(w.view->GetServiceCopyTypes(&copyTypes, &err), row.copies) << row.text;
        EXPECT_EQ(err, noErr);
        EXPECT_EQ(copyTypes, row.copies ? (std::vector<OSType>{'utf8', 'utxt'}) : std::vector<OSType>());
        // Reset to -1 to show whether the call writes it: a refused paste leaves it alone, while
        // the copy query above sets noErr even when it answers false.
        err = -1;
        EXPECT_EQ(w.view->GetServicePasteTypes(&pasteTypes, &err), row.pastes) << row.text;
        EXPECT_EQ(err, row.pastes ? noErr : -1);
        EXPECT_EQ(pasteTypes, row.pastes ? (std::vector<OSType>{'utxt', 'utf8'}) : std::vector<OSType>());
    }
}

TEST(TextViewServices, TextHandedBackReplacesTheSelection) {
    struct Row {
        const char* name;
        std::vector<std::pair<OSType, std::string>> flavors;
        OSStatus status;
        const char* after;
    };
    // Three bytes cannot be whole UTF-16 units, so that row gives paramErr; an empty scrap gives
    // noTypeErr. In both, the selected b must survive.
    const Row rows[] = {
        {"UTF-8 is read before UTF-16", {{'utxt', UTF16Bytes(u"sixteen")}, {'utf8', "eight"}}, noErr, "aeight|c"},
        {"UTF-16 alone", {{'utxt', UTF16Bytes(u"sixteen")}}, noErr, "asixteen|c"},
        {"line breaks become line feeds", {{'utf8', "x\r\ny\r\n"}}, noErr, "ax\ny\n|c"},
        {"an odd UTF-16 byte count changes nothing", {{'utxt', "abc"}}, paramErr, "a[b]c"},
        {"a scrap without text", {}, noTypeErr, "a[b]c"},
    };
    for (const Row& row : rows) {
        TextViewWindow w("a[b]c");
        ObjectRef<PasteboardRef> scrap = Scrap(row.flavors);
        EXPECT_EQ(w.view->ServicePaste(scrap.Get()), row.status) << row.name;
        EXPECT_EQ(w.Marked(), row.after) << row.name;
        if (row.status == noErr) {
            // One Undo must bring back "abc", so removing the selection and inserting the text
            // count as a single step.
            ASSERT_EQ(w.view->Undo(), noErr);
            EXPECT_EQ(UTF8(w.Text()), "abc") << row.name;
        }
    }
}

TEST(TextViewServices, TheSelectionGoesToTheServiceInBothForms) {
    TextViewWindow w("x[h\u00e9\nllo]y");
    ObjectRef<PasteboardRef> scrap = Scrap({});
    ASSERT_EQ(w.view->ServiceCopy(scrap.Get()), noErr);
    // The é takes two bytes here but one unit in UTF-16, so the six characters make 7 bytes in
    // this form and 12 in the other. Neither form has a byte order mark, and the line feed stays
    // as it is.
    EXPECT_EQ(Flavor(scrap.Get(), 'utf8'), "h\u00e9\nllo");
    EXPECT_EQ(Flavor(scrap.Get(), 'utxt'), UTF16Bytes(u"h\u00e9\nllo"));
}

}  // namespace
