// The small Cocoa views on real windows: the file well that takes a dropped
// URL of a scheme the application handles (a toolkit drop of a file and a
// driven drag of another scheme), its ring and its double click; the
// number-to-boolean transformer; the single focus ring of a text field in
// the key window; and the markup builder's panel.

#include "../controls/CocoaTestSupport.h"
#include "scripting/TAEServerEvent.h"
#include "../scripting/InertApplication.h"
#include "AppKit/NSTextField.h"
#include "CoreFoundation/CFNumber.h"
#include "HIToolbox/CarbonEventQueue.h"
#include "HIToolbox/Drag.h"
#include "HIToolbox/HIViewExtras.h"
#include "windows/XQBoolFromNumberTransformer.h"
#include "windows/XQDroppableFileView.h"
#include "windows/XQDroppablePathTextView.h"
#include "windows/XQMarkupBuilderPanel.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using cocoatest::CocoaWindow;
using cocoatest::Rgb;

namespace {

// Borrows the string and does not release it, so it can be given property values directly. Null
// becomes an empty text.
std::string Text(CFStringRef string) { return string ? CFStringGetUTF8(string) : ""; }

// Opens files and SFTP locations, nothing else.
class FileApplication : public InertApplication {
public:
    // The views' answer to a drag depends on this: sftp and file URLs are of interest to them, and
    // gopher in the tests below is not.
    bool HandlesURLScheme(CFStringRef scheme) override {
        return CFEqual(scheme, CFSTR("file")) || CFEqual(scheme, CFSTR("sftp"));
    }
};

// Stands at the receiving end of the file well and writes down what arrives: a dropped URL as
// "key=URL" and each action by its name. The tests compare these two lists.
class WellDelegate : public NSObject, public XQDroppableFileViewDelegate, public NSActionTarget {
public:
    void setValueForKey(NSObject* value, NSString* key) override {
        // A value that is not an NSURL is noted as "key=?", so a wrong type shows up as a plain
        // mismatch.
        auto* url = dynamic_cast<NSURL*>(value);
        values.push_back(Text(key) + "=" + (url ? Text(url->absoluteString()) : std::string("?")));
    }
    void performAction(SEL action, NSObject*) override { actions.push_back(action); }
    std::vector<std::string> values;
    std::vector<std::string> actions;
};

class SmallViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = AEValue::GetApplication();
        application = SmartPtr<FileApplication>(new FileApplication);
        AEValue::SetApplication(application.Get());
    }
    void TearDown() override {
        // The drag drivers set by the tests capture local variables by reference, so none may stay
        // installed after its test.
        SetDragTrackingDriver({});
        AEValue::SetApplication(previous.Get());
    }
    SmartPtr<AEValue> previous;
    SmartPtr<FileApplication> application;
};

// A file well in a window of its own, with the recorder as its delegate. The well covers x 40 to
// 160 and y 40 to 140 of the content, which explains the points used below: (10, 10) is outside
// and (100, 90) inside.
struct Well {
    CocoaWindow w{240, 200};
    XQDroppableFileView* view = new XQDroppableFileView(NSMakeRect(40, 40, 120, 100));
    WellDelegate* delegate = new WellDelegate();
    Well() {
        // This is the key under which the delegate receives the dropped URL.
        view->setURLPropertyID(NSSTR("sourceURL"));
        view->setDelegate(delegate);
        view->setAction("openDroppedFile:");
        w.Add(view);
        w.Settle();
    }
    ~Well() {
        // The view leaves its window and is released before the delegate that it points to.
        view->removeFromSuperview();
        view->release();
        delegate->release();
    }
    // Turns a point in the window's content into a global one by adding the content's top left
    // corner, because drags are tracked in global coordinates.
    HIPoint Global(NSPoint content) {
        QDRect bounds;
        GetWindowBounds(w.window->windowRef(), kWindowContentRgn, &bounds);
        return {bounds.left + content.x, bounds.top + content.y};
    }
    // Drags a URL over the well; answers the drop's status and whether the
    // well was ringed while the drag was over it.
    OSErr DragURL(const char* url, bool* ringed) {
        DragRef drag = nullptr;
        NewDrag(&drag);
        // The flavor holds the characters of the URL without the closing zero.
        AddDragItemFlavor(drag, 1, 'url ', url, Size(strlen(url)), 0);
        // The driver takes the place of the mouse and runs within TrackDrag below. It starts
        // outside the well and then moves in, so the view sees the drag enter.
        SetDragTrackingDriver([&](DragRef d) {
            DragDriverMoveTo(d, Global({10, 10}), 0);
            DragDriverMoveTo(d, Global({100, 90}), 0);
            // The ring is read from a picture of the window, so one has to be taken while the drag
            // is still over the well.
            w.Grab();
            *ringed = view->isHighlighted() && Ring(w);
            return DragDriverDrop(d, 0);
        });
        EventRecord down;
        // A QuickDraw point is written vertical first, hence y before x.
        down.where = {SInt16(Global({10, 10}).y), SInt16(Global({10, 10}).x)};
        const OSErr status = TrackDrag(drag, &down, nullptr);
        DisposeDrag(drag);
        return status;
    }
    // The ring's colour along the well's left edge.
    static bool Ring(const CocoaWindow& window) {
        // The well's left edge is at 40, so x = 42 lies just inside it. A pixel that is neither
        // black nor white counts as ring; the exact colour is left open.
        const Rgb edge = window.At(42, 90);
        return edge != Rgb{0, 0, 0} && edge != Rgb{255, 255, 255};
    }
};

TEST_F(SmallViewTest, TheFileWellTakesAURLOfAHandledSchemeAndHandsItOnByKey) {
    NSAutoreleasePool pool;
    Well well;
    // A scheme that is not handled gives no ring, a refused drop and no value. A handled one gives
    // all three, though this sftp URL names no local file.
    struct Case {
        const char* url;
        bool taken;
    } cases[] = {{"gopher://example.org/x", false}, {"sftp://example.org/notes.txt", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        well.delegate->values.clear();
        bool ringed = false;
        const OSErr status = well.DragURL(c.url, &ringed);
        EXPECT_EQ(c.taken, ringed);
        EXPECT_EQ(c.taken ? OSErr(noErr) : OSErr(dragNotAcceptedErr), status);
        EXPECT_EQ(c.taken ? std::vector<std::string>{std::string("sourceURL=") + c.url} : std::vector<std::string>{},
                  well.delegate->values);
        // The highlight must be gone after the drag, whether the drop was taken or not.
        EXPECT_FALSE(well.view->isHighlighted());
    }

    // A file dropped through the toolkit arrives as its path's URL.
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "well drop.txt";
    std::ofstream(file) << "x";
    well.delegate->values.clear();
    bool accepted = false;
    ASSERT_EQ(noErr, PlatformDeliverDrop(well.w.window->windowRef(), {100, 90}, {file.string()}, "", 0, &accepted));
    EXPECT_TRUE(accepted);
    ASSERT_EQ(1u, well.delegate->values.size());
    const std::string value = well.delegate->values[0];
    EXPECT_EQ(0u, value.find("sourceURL=file://")) << value;
    // "sourceURL=" is 10 characters long; what follows is the URL itself.
    NSURL* dropped = NSURL::URLWithString(NSString::stringWithUTF8String(value.substr(10).c_str()));
    ASSERT_NE(nullptr, dropped);
    EXPECT_EQ(file.string(), Text(dropped->path()));
    std::filesystem::remove(file);
}

// A path field's editor over its field: it takes a dropped file and hands its
// URL and the field to the callback; a URL of a scheme the application does
// not handle is not even offered, and a URL that is no existing file is
// refused at the drop.
struct PathEditor {
    CocoaWindow w{240, 120};
    NSTextField* field = new NSTextField(NSMakeRect(20, 40, 200, 24));
    XQDroppablePathTextView* editor = nullptr;
    std::vector<std::string> dropped;
    PathEditor() {
        w.Add(field);
        // The callback captures this object, so a PathEditor has to stay where it was made while
        // its editor lives. The prefix it records tells whether the right field was handed over.
        editor = new XQDroppablePathTextView(field, [this](NSURL* url, NSTextField* client) {
            dropped.push_back((client == field ? "field " : "other ") + Text(url->path()));
        });
        editor->setFrame(field->frame());  // where an editor edits its field
        w.Add(editor);
        w.Settle();
    }
    ~PathEditor() {
        editor->removeFromSuperview();
        editor->release();
    }
    HIPoint Global(NSPoint content) {
        QDRect bounds;
        GetWindowBounds(w.window->windowRef(), kWindowContentRgn, &bounds);
        return {bounds.left + content.x, bounds.top + content.y};
    }
    OSErr DragURL(const std::string& url, bool* highlighted) {
        DragRef drag = nullptr;
        NewDrag(&drag);
        AddDragItemFlavor(drag, 1, 'url ', url.data(), Size(url.size()), 0);
        SetDragTrackingDriver([&](DragRef d) {
            DragDriverMoveTo(d, Global({5, 5}), 0);
            // The field covers y 40 to 64, so (100, 52) is in the middle of its height and (5, 5)
            // is outside. The highlight is read between this move and the drop.
            DragDriverMoveTo(d, Global({100, 52}), 0);
            *highlighted = editor->isHighlighted();
            return DragDriverDrop(d, 0);
        });
        EventRecord down;
        down.where = {SInt16(Global({5, 5}).y), SInt16(Global({5, 5}).x)};
        const OSErr status = TrackDrag(drag, &down, nullptr);
        DisposeDrag(drag);
        return status;
    }
};

TEST_F(SmallViewTest, APathFieldsEditorTakesADroppedFileForItsField) {
    NSAutoreleasePool pool;
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "path field drop.txt";
    std::ofstream(file) << "x";
    const std::string fileURL = Text(NSURL::fileURLWithPath(NSString::stringWithUTF8String(file.c_str()))->absoluteString());
    PathEditor p;
    EXPECT_TRUE(p.editor->isFieldEditor());
    EXPECT_EQ(p.editor->client(), p.field);
    // Highlighting and taking are decided at different moments. The sftp URL and the missing file
    // have handled schemes, so they light up the editor, but the drop is then refused. Of the
    // four, the temporary file alone passes both steps.
    struct Case {
        std::string url;
        bool highlighted;
        bool taken;
    } cases[] = {
        {"gopher://example.org/x", false, false},
        {"sftp://example.org/notes.txt", true, false},
        {"file:///no/such/file.txt", true, false},
        {fileURL, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        p.dropped.clear();
        bool highlighted = false;
        const OSErr status = p.DragURL(c.url, &highlighted);
        EXPECT_EQ(highlighted, c.highlighted);
        EXPECT_EQ(status, c.taken ? OSErr(noErr) : OSErr(dragNotAcceptedErr));
        EXPECT_EQ(p.dropped, c.taken ? std::vector<std::string>{"field " + file.string()} : std::vector<std::string>{});
        EXPECT_FALSE(p.editor->isHighlighted());
    }

    // A file dropped through the toolkit arrives the same way.
    p.dropped.clear();
    bool accepted = false;
    ASSERT_EQ(noErr, PlatformDeliverDrop(p.w.window->windowRef(), {100, 52}, {file.string()}, "", 0, &accepted));
    EXPECT_TRUE(accepted);
    EXPECT_EQ(p.dropped, std::vector<std::string>{"field " + file.string()});
    std::filesystem::remove(file);
}

TEST_F(SmallViewTest, TheFileWellSendsItsActionOnADoubleClickOnly) {
    NSAutoreleasePool pool;
    Well well;
    // The system's interval is changed for this test and put back at its end.
    const double interval = PlatformDoubleClickInterval();
    PlatformSetDoubleClickInterval(0.3);
    well.w.Click({100, 90});
    EXPECT_TRUE(well.delegate->actions.empty());
    // The second click follows within 0.3 seconds and completes a double click, so the action is
    // sent once.
    well.w.Click({100, 90});
    EXPECT_EQ((std::vector<std::string>{"openDroppedFile:"}), well.delegate->actions);
    // Waiting 400 ms outlasts the 300 ms interval. The next click starts afresh and the count of
    // actions stays at 1.
    testsupport::RunMainLoopFor(std::chrono::milliseconds(400));
    well.w.Click({100, 90});
    EXPECT_EQ(1u, well.delegate->actions.size());
    PlatformSetDoubleClickInterval(interval);
}

TEST_F(SmallViewTest, TheTransformerTurnsNumbersIntoBooleansBothWays) {
    NSAutoreleasePool pool;
    // The lookup by name on the next line relies on this call having been made.
    XQBoolFromNumberTransformer::initialize();
    NSValueTransformer* transformer = NSValueTransformer::valueTransformerForName(NSSTR("XQBoolFromNumberTransformer"));
    ASSERT_NE(nullptr, transformer);
    EXPECT_EQ(NSNumber::TypeID(), XQBoolFromNumberTransformer::transformedValueClass());
    EXPECT_TRUE(transformer->classAllowsReverseTransformation());
    // A number is true when it is not zero. The -1 and 0.5 cases matter: a test for greater than
    // zero would lose the first, and cutting to a whole number the second. Null gives a false
    // number and not null.
    struct Case {
        NSObject* input;
        bool expected;
    } cases[] = {{NSNumber::numberWithInt(0), false},
                 {NSNumber::numberWithInt(5), true},
                 {NSNumber::numberWithInt(-1), true},
                 {NSNumber::numberWithDouble(0.5), true},
                 {nullptr, false}};
    for (const Case& c : cases) {
        // The reverse direction gives a boolean as well, so 5 does not come back as 5.
        for (id result : {transformer->transformedValue(c.input), transformer->reverseTransformedValue(c.input)}) {
            auto* number = dynamic_cast<NSNumber*>(result);
            ASSERT_NE(nullptr, number);
            EXPECT_EQ(c.expected, number->boolValue());
        }
    }
}

TEST_F(SmallViewTest, AFocusedTextFieldInTheKeyWindowShowsExactlyOneRing) {
    NSAutoreleasePool pool;
    CocoaWindow w{240, 120};
    auto* field = new NSTextField(NSMakeRect(20, 40, 200, 24));
    w.Add(field);
    // Grabbing the window draws it, and the count of rings is read for that drawing. This first
    // one is taken before the field has the focus.
    w.Grab();
    EXPECT_EQ(0, field->focusRingsDrawn());
    w.Click({60, 52});
    ASSERT_TRUE(field->isBeingEdited());
    w.Grab();
    EXPECT_EQ(1, field->focusRingsDrawn());
    // One band of the ring's colour across the field's left edge.
    const Rgb ring = w.At(21, 52);
    int bands = 0;
    bool inBand = false;
    // Counts runs of the ring's colour, not pixels: a run adds one where it begins, however wide
    // it is. Two rings with a gap between them would give 2.
    for (int x = 15; x < 40; ++x) {
        const bool ringColour = w.At(x, 52) == ring;
        bands += ringColour && !inBand;
        inBand = ringColour;
    }
    EXPECT_EQ(1, bands);
    // If the sampled colour were white, the run counted above could be mere background.
    EXPECT_NE((Rgb{255, 255, 255}), ring);

    // In a window that is not key it draws normally.
    {
        // Opening a second window takes the key state away from the first, which ends the editing
        // and, at the next drawing, the ring.
        CocoaWindow other{100, 100};
        w.Grab();
        EXPECT_FALSE(field->isBeingEdited());
        EXPECT_EQ(0, field->focusRingsDrawn());
    }
    field->removeFromSuperview();
    field->release();
}

TEST_F(SmallViewTest, BackspaceInATextFieldTakesAWholeCharacter) {
    NSAutoreleasePool pool;
    CocoaWindow w{240, 120};
    auto* field = new NSTextField(NSMakeRect(20, 40, 200, 24));
    w.Add(field);
    // The smile takes four bytes in UTF-8 and two units in UTF-16. Removing a single unit would
    // leave half a character behind, so the first backspace has to take both and leave "a".
    field->setStringValue(NSString::stringWithUTF8String("a\xF0\x9F\x98\x80"));  // a and an astral smile
    w.Click({60, 52});
    ASSERT_TRUE(field->isBeingEdited());
    PlatformDeliverKey(w.window->windowRef(), 0x08, 0, true);
    EXPECT_STREQ(field->stringValue()->UTF8String(), "a");
    PlatformDeliverKey(w.window->windowRef(), 0x08, 0, true);
    EXPECT_STREQ(field->stringValue()->UTF8String(), "");
    field->removeFromSuperview();
    field->release();
}

TEST_F(SmallViewTest, TheMarkupBuilderPanelIsBorderlessAtTheStatusLevelAndCanBeKey) {
    NSAutoreleasePool pool;
    // The panel is asked for a title bar and a close box, but it comes out borderless. Its frame
    // is thus as high as the content, 80, with nothing added for a title bar.
    XQMarkupBuilderPanel* panel = XQMarkupBuilderPanel::initWithContentRect(
        NSMakeRect(100, 100, 200, 80), NSWindowStyleMaskTitled | NSWindowStyleMaskClosable, NSBackingStoreBuffered, true);
    ASSERT_NE(nullptr, panel);
    EXPECT_EQ(NSWindowStyleMaskBorderless, panel->styleMask());
    EXPECT_EQ(panel->frame().size.height, 80);
    // Called by hand because the panel is not loaded from a nib here; the level is checked after
    // it.
    panel->awakeFromNib();
    EXPECT_EQ(CGWindowLevelForKey(kCGStatusWindowLevelKey), panel->level());
    // Cocoa does not let a borderless window become key or main by default, so the panel has to
    // allow both itself.
    EXPECT_TRUE(panel->canBecomeKeyWindow());
    EXPECT_TRUE(panel->canBecomeMainWindow());
    panel->makeKeyAndOrderFront();
    // The main loop gets a moment to run before the key state is read.
    testsupport::RunMainLoopFor(std::chrono::milliseconds(30));
    EXPECT_TRUE(panel->isKeyWindow());
    panel->orderOut();
    panel->release();
}

}  // namespace
