// A colour dropped on a page: CSS hex inside its style block, HTML hex in
// the markup, HSLA in plain text; a drag that carries text is no colour drop.

#include "BuiltInModuleHarness.h"
#include "Graphics/NSColor.h"
#include "AppKit/NSPasteboard.h"
#include "HIToolbox/Pasteboard.h"
#include "textview/TextViewColorDrops.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A drag whose pasteboard holds the colour, and text when asked.
struct StColourDrag {
    // The drag's pasteboard is opened a second time by its name as an NSPasteboard, so that the
    // colour object can write itself into the drag.
    explicit StColourDrag(bool withText) {
        NewDrag(&drag);
        PasteboardRef pasteboard = nullptr;
        GetDragPasteboard(drag, &pasteboard);
        CFStringRef name = nullptr;
        PasteboardCopyName(pasteboard, &name);
        // Green is 0x66 of 255, or 0.4, so the colour reads FF6600 in hex, the value that the
        // cases expect.
        NSColor::colorWithCalibratedRed(1, 0x66 / 255.0, 0, 1)
            ->writeToPasteboard(NSPasteboard::pasteboardWithName(const_cast<NSString*>(name)));
        CFRelease(name);
        if (withText) {
            // The 'utxt' flavour holds UTF-16 units and its size is given in bytes, here 2 for one
            // character.
            const UniChar text[] = {'x'};
            AddDragItemFlavor(drag, 1, 'utxt', text, sizeof text, 0);
        }
    }
    ~StColourDrag() { DisposeDrag(drag); }
    DragRef drag = nullptr;
};

// Turns a null result into "(none)", so that a refused drop differs from an empty text, and
// releases the string that the copy call hands over.
std::string DropText(DragRef drag, CTextStorage* storage, SInt32 offset, OSStatus* err) {
    CFStringRef text = CopyColorDropText(drag, storage, offset, err);
    std::string out = text ? CFStringGetUTF8(text) : "(none)";
    if (text)
        CFRelease(text);
    return out;
}

TEST(ColorDrops, TheColourIsWrittenForTheLanguageWhereItIsDropped) {
    LoadBuiltInLanguages();
    const std::string page = "<p class=x>a</p>\n<style>\np { color: red; }\n</style>\n";
    SmartPtr<CTextStorage> html = CTextStorage::Create(nullptr);
    html->SetText(Adopt(CFStringCreateWithUTF8(page)));
    html->SetLanguage('HTML', true);
    SmartPtr<CTextStorage> plain = CTextStorage::Create(nullptr);
    plain->SetText(Adopt(CFStringCreateWithUTF8("plain words\n")));
    struct Case {
        const char* name;
        CTextStorage* storage;
        SInt32 offset;
        std::string expected;
    };
    // Offset 3 falls inside the opening p tag, where the hex value comes with quotes. An empty
    // expected text selects the prefix check below instead of an exact comparison.
    const Case cases[] = {
        {"style block", html.Get(), SInt32(page.find("color")), "#FF6600"},
        {"markup", html.Get(), 3, "\"#FF6600\""},
        {"plain text", plain.Get(), 2, ""},  // an HSLA text
    };
    // One drag serves all three drops, so only the storage and the offset can change the text.
    StColourDrag colour(false);
    for (const Case& c : cases) {
        // Starts as a failure, so the check passes only if the call itself stores noErr.
        OSStatus err = -1;
        const std::string text = DropText(colour.drag, c.storage, c.offset, &err);
        EXPECT_EQ(err, noErr) << c.name;
        if (c.expected.empty())
            EXPECT_EQ(text.rfind("hsla(", 0), 0u) << c.name << ": " << text;
        else
            EXPECT_EQ(text, c.expected) << c.name;
    }
    StColourDrag withText(true);
    // Starts as noErr for the opposite reason: the refusal code must come from the call.
    OSStatus err = noErr;
    EXPECT_EQ(DropText(withText.drag, plain.Get(), 0, &err), "(none)");
    EXPECT_EQ(err, kColorDropNotAcceptedErr);
    // A drag without any flavour is refused with the same code as one that carries text.
    DragRef empty = nullptr;
    NewDrag(&empty);
    EXPECT_EQ(DropText(empty, plain.Get(), 0, &err), "(none)");
    EXPECT_EQ(err, kColorDropNotAcceptedErr);
    DisposeDrag(empty);
}

}  // namespace
