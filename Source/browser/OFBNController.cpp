/*
 * Runs the search window: loadWindow builds the views and points the field and the table back at
 * the controller. Each edit goes to searchStringChanged, which replaces fResults, fLine and
 * fColumn; the table reads its rows from fResults, and openSelection uses the same row number to
 * find the file. Opening is done by an 'odoc' event the program sends to itself. gWindow points to
 * the scriptable window without owning it: the window's constructor sets it and its destructor
 * clears it.
 */
#include "browser/OFBNController.h"

#include "controls/XQFieldAboveTableView.h"
#include "AppKit/NSWindow.h"
#include "Foundation/NSIndexSet.h"
#include "foundation/CPrefManager.h"
#include "scripting/AEUtilities.h"
#include "scripting/CAEDesc.h"

#include <algorithm>

namespace {

OpenFileByNameWindow* gWindow = nullptr;
constexpr CGFloat kWidth = 520, kHeight = 380, kFieldHeight = XQFieldAboveTableView::kFieldHeight;

// Bytes that are not valid UTF-8 give null, so the result must be tested before use.
ObjectRef<CFStringRef> StringOf(const std::string& text) {
    return Adopt(CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text.data()), CFIndex(text.size()),
                                         kCFStringEncodingUTF8, false));
}

}  // namespace

OFBNController::OFBNController() = default;
OFBNController::~OFBNController() = default;

NSWindow* OFBNController::loadWindow() {
    NSPanel* panel = NSPanel::panelWithContentRect(NSMakeRect(120, 160, kWidth, kHeight),
                                                   NSWindowStyleMaskTitled | NSWindowStyleMaskClosable |
                                                       NSWindowStyleMaskResizable);
    if (!panel)
        return nullptr;
    panel->setMinSize(NSMakeSize(240, 140));
    auto table = Adopt(new NSTableView(NSMakeRect(0, 0, kWidth, kHeight)));
    auto name = Adopt(new NSTableColumn(NSSTR("name")));
    name->setWidth(kWidth * 0.4);
    name->setEditable(false);
    auto folder = Adopt(new NSTableColumn(NSSTR("folder")));
    // The columns take 208 and 309 of the 520 points, 3 short of the full width.
    folder->setWidth(kWidth * 0.6 - 3);
    folder->setEditable(false);
    table->addTableColumn(name);
    table->addTableColumn(folder);
    table->setDataSource(this);
    table->setDelegate(this);
    table->setTarget(this);
    table->setDoubleAction("openSelection:");
    auto field = Adopt(new NSSearchField(NSMakeRect(0, 0, kWidth, kFieldHeight)));
    field->setChangeHandler([this](NSTextField* changed) { searchStringChanged(changed->stringValue()); });
    field->setCommandHandler([this](NSSearchField*, SEL command) { return doCommand(command); });
    auto content = Adopt(new XQFieldAboveTableView(NSMakeRect(0, 0, kWidth, kHeight), field.Get(), table.Get()));
    panel->setContentView(content.Get());
    // Both must be set before the saved text is restored below, since searchStringChanged reloads
    // fTable and selects in it. They are plain pointers and keep nothing alive.
    fTable = table.Get();
    fField = field.Get();
    SetWindowTitleWithCFString(panel->windowRef(), CFSTR("Open File by Name"));
    if (CPrefManager* prefs = CPrefManager::Shared())
        if (auto last = Adopt(prefs->CopyString(CFSTR("LastOpenByNameString"), nullptr)); last && CFStringGetLength(last)) {
            fField->setStringValue(const_cast<NSString*>(static_cast<const NSString*>(last.Get())));
            searchStringChanged(fField->stringValue());
        }
    panel->makeFirstResponder(fField);
    return panel;
}

// Search also writes the line and column, so fLine and fColumn belong to the latest text. The
// table is reloaded before a row is selected, because its old row count may not match the new
// results. Null text searches for the empty string.
void OFBNController::searchStringChanged(NSString* text) {
    const std::string query = text ? CFStringGetUTF8(text) : std::string();
    OpenByNameEngine& engine = OpenByNameEngine::Shared();
    engine.UpdateSearchRoot();
    engine.StartLoadingHeaderLists();
    fResults = engine.Search(query, false, &fLine, &fColumn);
    if (CPrefManager* prefs = CPrefManager::Shared())
        prefs->SetCFString(CFSTR("LastOpenByNameString"), text ? static_cast<CFStringRef>(text) : CFSTR(""));
    if (fTable) {
        fTable->reloadData();
        selectRow(fResults.empty() ? -1 : 0);
    }
}

void OFBNController::selectRow(NSInteger row) {
    if (!fTable)
        return;
    if (row < 0) {
        fTable->deselectAll(nullptr);
        return;
    }
    fTable->selectRowIndexes(NSIndexSet::indexSetWithIndex(NSUInteger(row)), false);
    fTable->scrollRowToVisible(row);
}

// Answers true for a command it has dealt with, false to leave it to the field. Without a
// selection current is -1, so up gives max(0, -2) = 0 and down gives min(rows - 1, 0) = 0; in 5
// rows, down from row 4 stays at min(4, 5) = 4. With no rows the arrows are left to the field.
bool OFBNController::doCommand(SEL command) {
    const std::string name = command ? command : "";
    const NSInteger rows = NSInteger(fResults.size());
    const NSInteger current = selectedRow();
    if (name == "moveUp:" && rows > 0) {
        selectRow(std::max<NSInteger>(0, current - 1));
        return true;
    }
    if (name == "moveDown:" && rows > 0) {
        selectRow(std::min<NSInteger>(rows - 1, current + 1));
        return true;
    }
    if (name == "insertNewline:") {
        // The window closes only when the request went through; Return is taken either way.
        if (openSelection() == noErr)
            close();
        return true;
    }
    if (name == "cancelOperation:") {
        close();
        return true;
    }
    return false;
}

void OFBNController::performAction(SEL action, NSObject*) {
    if (action && std::string(action) == "openSelection:" && openSelection() == noErr)
        close();
}

OSStatus OFBNController::openSelection() {
    const NSInteger row = selectedRow();
    if (row < 0 || row >= NSInteger(fResults.size()) || !fResults[size_t(row)].url)
        return fnfErr;
    const std::string text = CFStringGetUTF8(CFURLGetString(fResults[size_t(row)].url));
    CAETempDesc files;
    OSStatus status = AECreateList(nullptr, 0, false, files.Ptr());
    // Index 0 appends to the list, which ends up with this one URL as UTF-8 text.
    if (status == noErr)
        status = AEPutPtr(files.Ptr(), 0, typeFileURL, text.data(), Size(text.size()));
    if (status != noErr)
        return status;
    // A line (and column) the text named goes with the request.
    if (fLine > 0)
        return AESendToSelf('aevt', 'odoc', kAENormalPriority, nullptr, "'----': @, SLln: long(@), SLco: long(@)",
                            files.Ptr(), long(fLine), long(fColumn));
    return AESendToSelf('aevt', 'odoc', kAENormalPriority, nullptr, "'----': @", files.Ptr());
}

NSInteger OFBNController::numberOfRowsInTableView(NSTableView*) { return NSInteger(fResults.size()); }

NSObject* OFBNController::tableViewObjectValue(NSTableView*, NSTableColumn* column, NSInteger row) {
    if (row < 0 || row >= NSInteger(fResults.size()))
        return nullptr;
    const OpenByNameResult& result = fResults[size_t(row)];
    // A column other than "name" shows the path.
    const bool isName = column && column->identifier() && CFEqual(column->identifier(), CFSTR("name"));
    ObjectRef<CFStringRef> text = StringOf(isName ? result.leafName : result.displayPath);
    if (!text)
        return nullptr;
    auto* value = const_cast<NSString*>(static_cast<const NSString*>(text.Get()));
    // text gives up its reference on return; the extra retain, handed to the autorelease pool,
    // keeps the string alive for the table.
    value->retain();
    value->autorelease();
    return value;
}

// --- OpenFileByNameWindow ---------------------------------------------------------------------

OpenFileByNameWindow::OpenFileByNameWindow(NSObject* controller) {
    windowController = controller;
    gWindow = this;
}

OpenFileByNameWindow::~OpenFileByNameWindow() {
    // A newer window may have taken gWindow over; an older one going away must not clear that
    // pointer.
    if (gWindow == this)
        gWindow = nullptr;
}

OpenFileByNameWindow* OpenFileByNameWindow::Current() { return gWindow; }

OFBNController* OpenFileByNameWindow::controller() const {
    return dynamic_cast<OFBNController*>(windowController.Get());
}

void OpenFileByNameWindow::Show() {
    if (OFBNController* controller = this->controller())
        controller->showWindow(nullptr);
}

// window() is called for what it brings about: loading makes the OpenFileByNameWindow, whose
// constructor sets gWindow. If that does not happen the answer is null and nothing is retained.
OpenFileByNameWindow* GetOpenFileByNameWindow() {
    if (!gWindow) {
        auto* controller = new OFBNController();
        controller->autorelease();
        controller->window();
    }
    if (gWindow)
        gWindow->Retain();
    return gWindow;
}

SmartPtr<CWindow> CreateOpenFileByNameWindow(NSObject* controller) {
    return SmartPtr<CWindow>(new OpenFileByNameWindow(controller));
}
