#pragma once
// The navigation palettes: the jump points panel (the front text view's
// jump-back list, then its jump-forward list), the markers panel (the
// document's named markers) and the functions panel (the document's
// function list with line numbers, the row of the function holding the
// caret kept selected after 0.5 seconds of idleness), and the palette
// windows that make each panel (and the character inspector) scriptable.
//
// Each palette has one window at a time: its get function makes the panel
// on first use and answers the palette's window (a counted reference, null
// when the panel could not be made); closing the panel lets the window go,
// and the next request makes a new panel. Main thread only.

#include "CoreFoundation/CFString.h"
#include "editingwindow/XQDocumentNavigationWindowController.h"
#include "foundation/SmartPtr.h"
#include "HIToolbox/CarbonEventLoop.h"
#include "windows/CWindow.h"

class CTextStorage;
class MAEWindowManager;

// Palette codes: window kind, application property and position key.
enum : OSType {
    kJumpPointsPaletteKind = 0xA64A6D70,  // pilcrow and "Jmp"
    kMarkersPaletteKind = 0xA64D6B72,     // pilcrow and "Mkr"
    kFunctionsPaletteKind = 0xA646636E,   // pilcrow and "Fcn"
    kCharacterInspectorKind = 'Asci',
};

class JumpPointsFloaterWindowController : public XQDocumentNavigationWindowController,
                                          public NSActionTarget,
                                          public NSTableViewWillDisplayCell {
public:
    JumpPointsFloaterWindowController();
    const char* className() const override { return "JumpPointsFloaterWindowController"; }
    OSType appPropertyID() const override { return kJumpPointsPaletteKind; }
    NSArray* navigationPointsForTextView(CTextView* view) override;
    // A row was clicked: the view jumps there without recording a jump point.
    void jumpToPosition(NSTableView* table);
    void performAction(SEL action, NSObject* sender) override;
    // The row's cell draws the row's place.
    void tableViewWillDisplayCell(NSTableView* table, NSCell* cell, NSTableColumn* column, NSInteger row) override;
    // Zooming fits the rows as the other panels do, keeping the current width.
    NSRect windowWillUseStandardFrame(NSWindow* window, NSRect defaultFrame) override;

protected:
    NSWindow* loadWindow() override;
    void windowDidLoad() override;
};

class MarkersFloaterWindowController : public XQDocumentNavigationWindowController {
public:
    MarkersFloaterWindowController();
    const char* className() const override { return "MarkersFloaterWindowController"; }
    OSType appPropertyID() const override { return kMarkersPaletteKind; }
    NSArray* navigationPointsForTextView(CTextView* view) override;
};

class FunctionsFloaterWindowController : public XQDocumentNavigationWindowController {
public:
    static constexpr EventTimerInterval kIdleDelay = 0.5;

    FunctionsFloaterWindowController();
    const char* className() const override { return "FunctionsFloaterWindowController"; }
    OSType appPropertyID() const override { return kFunctionsPaletteKind; }
    NSArray* navigationPointsForTextView(CTextView* view) override;
    XQNavigationPointDescriptor* navPointDescriptorForCurrentSelection(CTextView* view) override;
    void selectionChanged(CTextView* view) override;
    void functionListChanged(CTextStorage* storage);
    bool hasPendingUpdate() const { return fReloadTimer != nullptr; }
    // The idle timer's work (kEventLoopIdleTimerStarted only).
    void idleTimerFired(EventLoopIdleTimerMessage message);

protected:
    ~FunctionsFloaterWindowController() override;
    void windowDidLoad() override;

private:
    void startIdleTimer();
    void stopIdleTimer();
    // The last arranged row holding offset, or -1.
    NSInteger rowHoldingOffset(SInt32 offset) const;

    EventLoopTimerRef fReloadTimer = nullptr;
    bool fFunctionListDidChange = false;
    bool fSelectionDidChange = false;
};

// The palette window of a panel: scripting class 'FWin', shown through its
// controller, zoomed by its delegate's frame or to the panel's minimum size
// (maximum size when zooming to the maximum), positioned by its code.
class CPaletteFloater : public CWindow {
public:
    CPaletteFloater(NSObject* controller, OSType code, CPaletteFloater** slot);
    ~CPaletteFloater() override;
    using CWindow::GetClass;
    DescType GetClass() override { return 'FWin'; }
    void Show() override;
    // Opening the palette (a script's or the menu's "open") shows its panel.
    bool Open(TAEServerEvent* event) override;
    SInt16 GetZoomedWidth() const override;
    using CWindow::GetZoomedHeight;
    short GetZoomedHeight() override;
    using CWindow::GetPositionKey;
    OSType GetPositionKey() override { return fCode; }

private:
    OSType fCode;
    CPaletteFloater** fSlot;  // the get function's remembered window
};

SmartPtr<CWindow> GetJumpPointsFloater();
SmartPtr<CWindow> GetMarkersFloater();
SmartPtr<CWindow> GetFunctionsFloater();
SmartPtr<CWindow> GetCharacterInspectorFloater();
// The palette of a code (one of the four above), or null.
SmartPtr<CWindow> GetPaletteFloater(OSType code);

// Registers the four palette window kinds with their factories.
void RegisterPaletteWindowFactories(MAEWindowManager* manager);
