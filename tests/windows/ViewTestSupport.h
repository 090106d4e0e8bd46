/*
 * Opens a real window for each test and fills it with views that write down what reaches them. Add
 * creates a view that shares the fixture's journal; input then passes through the window's view
 * manager to the view's overrides, which append an entry and answer from plain fields or from
 * callbacks the test has set. Queued input is handled on the main loop, so a test calls Settle
 * before it reads the results. Draws and layouts are counted, not journalled, so a repaint does
 * not disturb the expected order of events.
 */
#pragma once
// A window with views for the view tests: a real Carbon window on the
// offscreen platform, views that record what reaches them.

#include "HIToolbox/HIViewExtras.h"
#include "windows/CView.h"
#include "windows/CViewManager.h"
#include "windows/CWindow.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace viewtest {

// What the views saw, in order: "name:event".
using Journal = std::vector<std::string>;

class TestView : public CView {
public:
    TestView(CWindow* window, std::string name, Journal* journal, Rect frame)
        : CView(window), name(std::move(name)), journal(journal) {
        SetFrame(frame);
    }
    // Writes through the journal pointer, so the journal has to outlive the view.
    ~TestView() override { Note("deleted"); }

    void Draw(CGContextRef context) override {
        ++draws;
        // The default alpha of 0 leaves the view unpainted until a test sets a fill.
        if (fill[3] > 0) {
            CGContextSetRGBFillColor(context, fill[0], fill[1], fill[2], fill[3]);
            CGContextFillRect(context, GetFrame().ToCGRect());
        }
        if (onDraw)
            onDraw(context);
    }
    bool DrawsOwnBackground() override { return transparent; }
    bool MouseDown(const FloatPoint* where, UInt32, double) override {
        Note(IsInContextualClick() ? "contextual-down" : "down");
        lastDown = *where;
        // A callback replaces handlesClicks altogether. The press is already noted by now, so a
        // declined click shows in the journal too.
        return onMouseDown ? onMouseDown(*where) : handlesClicks;
    }
    bool HandleKeyDown(UniChar character, UInt32, UInt32, double) override {
        Note(std::string("key ") + char(character));
        return true;
    }
    bool CanStartDragAt(FloatPoint) override { return allowsContextualMenu; }
    OSStatus AddContextualMenuItems(MenuRef menu) override {
        Note("add-items");
        return addItems ? addItems(this, menu) : noErr;
    }
    void ContextualMenuClosed() override { Note("menu-closed"); }
    OSStatus HandleContextualMenuCommand(const AEDesc*, UInt32, UInt32 command) override {
        Note("command " + std::to_string(command));
        return noErr;
    }
    void TakeFocus() override {
        CView::TakeFocus();
        Note("take-focus");
    }
    void RemovingFromViewManager() override { Note("removing"); }
    void Layout() override { ++layouts; }
    bool GetHelpTagContent(FloatPoint where, CFStringRef* mainText, CFStringRef* extendedText, Rect* area,
                           short* placement) override {
        // Run for what it may store in the out parameters; its result is dropped, and helpText
        // alone decides the answer.
        CView::GetHelpTagContent(where, mainText, extendedText, area, placement);
        if (!helpText)
            return false;
        *mainText = CFStringCreateCopy(nullptr, helpText);
        return true;
    }

    void Note(const std::string& what) {
        if (journal)
            journal->push_back(name + ":" + what);
    }

    std::string name;
    Journal* journal;
    float fill[4] = {0, 0, 0, 0};
    bool transparent = false;
    bool handlesClicks = true;
    bool allowsContextualMenu = true;
    int draws = 0;
    int layouts = 0;
    CFStringRef helpText = nullptr;
    FloatPoint lastDown;
    std::function<bool(FloatPoint)> onMouseDown;
    std::function<void(CGContextRef)> onDraw;
    std::function<OSStatus(TestView*, MenuRef)> addItems;
};

class ViewWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fields run top, left, bottom, right: 500 - 100 is the width, 400 - 100 the height.
        const QDRect content = {100, 100, 400, 500};  // 400 x 300
        ASSERT_EQ(window.Create(kDocumentWindowClass, kWindowStandardDocumentAttributes, content), noErr);
        window.Show();
        SelectWindow(window.GetWindowRef());
        testsupport::RunMainLoopUntil([&] { return window.IsActive(); });
        testsupport::RunMainLoopFor(std::chrono::milliseconds(30));  // shown and drawn once
    }

    TestView* Add(const std::string& name, Rect frame, CView* parent = nullptr, bool focusable = true) {
        auto* view = new TestView(&window, name, &journal, frame);
        manager()->AddView(view, parent, nullptr, focusable);
        return view;
    }
    CViewManager* manager() { return window.GetViewManager(); }
    std::string FocusName() {
        // The cast gives null for no focus as well as for a focused view of another class, so both
        // read as "none".
        auto* view = dynamic_cast<TestView*>(manager()->GetFocusView());
        return view ? view->name : "none";
    }
    // Runs the main loop until the queued input has been handled.
    void Settle() { testsupport::RunMainLoopFor(std::chrono::milliseconds(30)); }

    // Declared before the window and so destroyed after it: a view deleted while the window goes
    // can still note that.
    Journal journal;
    CWindow window;
};

}  // namespace viewtest
