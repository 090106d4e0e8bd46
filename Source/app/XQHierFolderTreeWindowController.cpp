#include "app/XQHierFolderTreeWindowController.h"

#include "AppKit/NSEvent.h"
#include "AppKit/NSWindow.h"
#include "CoreServices/Events.h"
#include "HIToolbox/MacWindows.h"
#include "app/CMenuManager.h"
#include "app/MenuKeystrokes.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/ErrorAlerts.h"
#include "windows/CWindow.h"

#include <algorithm>
#include <set>

namespace {

constexpr CGFloat kPanelWidth = 260, kPanelHeight = 300, kButtonBand = 30, kButtonHeight = 22;
constexpr CGFloat kShortcutColumnWidth = 70;
constexpr UInt16 kPaletteReturnKey = 36, kPaletteEnterKey = 76, kPaletteEscapeKey = 53, kPaletteDeleteKey = 51,
                 kPaletteForwardDeleteKey = 117;

NSString* const kNameColumn = NSSTR("name");
NSString* const kShortcutColumn = NSSTR("shortcut");

struct ButtonSpec {
    NSInteger tag;
    NSString* title;
    void (XQHierFolderTreeWindowController::*action)(NSObject*);
};
const ButtonSpec kButtons[] = {
    {XQHierFolderTreeWindowController::kRunTag, NSSTR("Run"), &XQHierFolderTreeWindowController::run},
    {XQHierFolderTreeWindowController::kRunWithOptionsTag, NSSTR("Run\u2026"),
     &XQHierFolderTreeWindowController::runWithOptions},
    {XQHierFolderTreeWindowController::kEditTag, NSSTR("Edit"), &XQHierFolderTreeWindowController::edit},
    {XQHierFolderTreeWindowController::kRevealTag, NSSTR("Reveal"), &XQHierFolderTreeWindowController::revealInFinder},
    {XQHierFolderTreeWindowController::kSetShortcutTag, NSSTR("Key"), &XQHierFolderTreeWindowController::setShortcut},
};

// The outline above a row of buttons.
class PaletteContentView : public NSView {
public:
    PaletteContentView(NSRect frame, NSView* outline, std::vector<NSButton*> buttons)
        : NSView(frame), fOutline(outline), fButtons(std::move(buttons)) {
        addSubview(outline);
        for (NSButton* button : fButtons)
            addSubview(button);
        LayOut();
    }
    const char* className() const override { return "XQHierFolderTreePaletteContent"; }
    void setFrame(NSRect frame) override {
        NSView::setFrame(frame);
        LayOut();
    }

private:
    void LayOut() {
        const NSRect all = bounds();
        fOutline->setFrame(NSMakeRect(0, 0, all.size.width, std::max<CGFloat>(0, all.size.height - kButtonBand)));
        const CGFloat width = std::max<CGFloat>(20, (all.size.width - 4) / CGFloat(fButtons.size()));
        for (size_t i = 0; i < fButtons.size(); ++i)
            fButtons[i]->setFrame(NSMakeRect(2 + CGFloat(i) * width, all.size.height - kButtonBand + 4, width - 2,
                                             kButtonHeight));
    }
    NSView* fOutline;
    std::vector<NSButton*> fButtons;
};

XQHierFolderTreeRow* ItemOf(NSObject* object) { return dynamic_cast<XQHierFolderTreeRow*>(object); }

void Enumerate(const std::vector<ObjectRef<XQHierFolderTreeRow*>>& items,
               const std::function<void(XQHierFolderTreeRow*)>& block) {
    for (const auto& item : items) {
        block(item.Get());
        Enumerate(item->children, block);
    }
}

}  // namespace

// --- The outline --------------------------------------------------------------------------------

void XQHierFolderTreeOutlineView::keyDown(NSEvent* event) {
    if (!fController->handleKeyDown(event))
        NSOutlineView::keyDown(event);
}

// --- Creation and data --------------------------------------------------------------------------

XQHierFolderTreeWindowController::XQHierFolderTreeWindowController(CHierFolderTree* tree, CFStringRef title)
    : fTree(tree), fTitle(title) {
    if (fTree)
        fTree->AddListener(this);
    fRootItems = cloneTree(fTree);
}

// The listener's own end leaves the tree.
XQHierFolderTreeWindowController::~XQHierFolderTreeWindowController() = default;

ObjectRef<XQHierFolderTreeRow*> XQHierFolderTreeWindowController::subtreeForTreeItem(CHierFolderTreeItem* item) {
    auto made = Adopt(new XQHierFolderTreeRow());
    made->name = item->GetName();
    made->path = item->GetPath();
    if (item->IsDirectory()) {
        made->isFolder = true;
        item->EnumerateChildren([&](CHierFolderTreeItem* child, size_t, bool*) {
            made->children.push_back(subtreeForTreeItem(child));
        });
    } else {
        made->originalItemPointer = item;
    }
    return made;
}

std::vector<ObjectRef<XQHierFolderTreeRow*>> XQHierFolderTreeWindowController::cloneTree(CHierFolderTree* tree) {
    std::vector<ObjectRef<XQHierFolderTreeRow*>> top;
    fTree = tree;
    if (!tree)
        return top;
    for (int index = 0; index < tree->CountRoots(); ++index) {
        CHierFolderTreeItem* root = tree->GetRoot(SInt16(index));
        if (!root)
            continue;
        root->EnumerateChildren([&](CHierFolderTreeItem* child, size_t, bool*) {
            ObjectRef<XQHierFolderTreeRow*> item = subtreeForTreeItem(child);
            item->isFromPackage = root->IsFromPackage();
            top.push_back(item);
        });
    }
    return top;
}

void XQHierFolderTreeWindowController::enumerateOutlineItems(
    const std::function<void(XQHierFolderTreeRow*)>& block) const {
    Enumerate(fRootItems, block);
}

NSWindow* XQHierFolderTreeWindowController::loadWindow() {
    NSPanel* panel = NSPanel::panelWithContentRect(NSMakeRect(80, 160, kPanelWidth, kPanelHeight),
                                                   NSWindowStyleMaskTitled | NSWindowStyleMaskClosable |
                                                       NSWindowStyleMaskResizable | NSWindowStyleMaskUtilityWindow);
    if (!panel)
        return nullptr;
    panel->setMinSize(NSMakeSize(200, 120));
    auto outline = Adopt(new XQHierFolderTreeOutlineView(NSMakeRect(0, 0, kPanelWidth, kPanelHeight - kButtonBand), this));
    auto name = Adopt(new NSTableColumn(kNameColumn));
    name->setWidth(kPanelWidth - kShortcutColumnWidth - 8);
    name->setEditable(false);
    auto shortcut = Adopt(new NSTableColumn(kShortcutColumn));
    shortcut->setWidth(kShortcutColumnWidth);
    shortcut->setEditable(false);
    outline->addTableColumn(name);
    outline->addTableColumn(shortcut);
    std::vector<ObjectRef<NSButton*>> buttons;
    for (const ButtonSpec& spec : kButtons) {
        auto button = Adopt(new NSButton(NSMakeRect(0, 0, 50, kButtonHeight)));
        button->setTitle(spec.title);
        button->cell()->setTag(spec.tag);
        button->setTarget(this);
        button->setAction([](NSObject* target, NSObject* sender) {
            auto* palette = dynamic_cast<XQHierFolderTreeWindowController*>(target);
            auto* pressed = dynamic_cast<NSButton*>(sender);
            if (!palette || !pressed)
                return;
            for (const ButtonSpec& known : kButtons)
                if (known.tag == pressed->cell()->tag())
                    (palette->*known.action)(sender);
        });
        buttons.push_back(button);
    }
    std::vector<NSButton*> views;
    for (auto& button : buttons)
        views.push_back(button.Get());
    auto content = Adopt(new PaletteContentView(NSMakeRect(0, 0, kPanelWidth, kPanelHeight), outline.Get(), views));
    panel->setContentView(content.Get());
    fOutline = outline.Get();
    fButtons = views;
    if (fTitle)
        SetWindowTitleWithCFString(panel->windowRef(), fTitle);
    return panel;
}

void XQHierFolderTreeWindowController::windowDidLoad() {
    XQWindowController::windowDidLoad();
    if (!fOutline)
        return;
    fOutline->setDataSource(this);
    fOutline->setTarget(this);
    fOutline->setAction("select:");
    fOutline->setDoubleAction("run:");
    fOutline->reloadData();
    validateButtons();
}

NSButton* XQHierFolderTreeWindowController::buttonWithTag(NSInteger tag) const {
    for (NSButton* button : fButtons)
        if (button->cell()->tag() == tag)
            return button;
    return nullptr;
}

XQHierFolderTreeRow* XQHierFolderTreeWindowController::selectedItem() const {
    if (!fOutline || fOutline->numberOfSelectedRows() != 1)
        return nullptr;
    return ItemOf(fOutline->itemAtRow(fOutline->selectedRow()));
}

void XQHierFolderTreeWindowController::validateButtons() {
    const bool one = fOutline && fOutline->numberOfSelectedRows() == 1;
    const bool target = GetFrontWindowOfClass(kDocumentWindowClass, true) != nullptr;
    for (NSButton* button : fButtons) {
        const NSInteger tag = button->cell()->tag();
        button->setEnabled(tag == kRunTag || tag == kRunWithOptionsTag ? one && target : one);
    }
}

// --- Actions ------------------------------------------------------------------------------------

void XQHierFolderTreeWindowController::activate(UInt32 modifiers) {
    XQHierFolderTreeRow* item = selectedItem();
    if (!item || !fTree)
        return;
    if (!item->originalItemPointer) {
        ShowErrorAlert(paramErr);  // a folder row stands for no file
        return;
    }
    fTree->OpenItemWithModifiers(item->originalItemPointer, modifiers);
}

void XQHierFolderTreeWindowController::run(NSObject*) { activate(0); }
void XQHierFolderTreeWindowController::runWithOptions(NSObject*) { activate(cmdKey); }
void XQHierFolderTreeWindowController::edit(NSObject*) { activate(optionKey); }
void XQHierFolderTreeWindowController::revealInFinder(NSObject*) { activate(shiftKey); }

void XQHierFolderTreeWindowController::setShortcut(NSObject*) {
    XQHierFolderTreeRow* item = selectedItem();
    if (!item)
        return;
    if (!item->originalItemPointer) {
        ShowErrorAlert(paramErr);
        return;
    }
    fAwaitingShortcut = item->originalItemPointer;
    if (NSWindow* window = this->window()) {
        window->makeKeyAndOrderFront();
        window->makeFirstResponder(fOutline);
    }
    if (fOutline)
        fOutline->setNeedsDisplay(true);
}

bool XQHierFolderTreeWindowController::handleKeyDown(NSEvent* event) {
    const UInt16 code = event->keyCode();
    if (fAwaitingShortcut) {
        CHierFolderTreeItem* item = fAwaitingShortcut;
        fAwaitingShortcut = nullptr;
        if (code == kPaletteEscapeKey)
            return true;
        if (code == kPaletteDeleteKey || code == kPaletteForwardDeleteKey) {
            item->SetShortcut(KeystrokeRecord());
            return true;
        }
        KeystrokeRecord keystroke;
        keystroke.modifiers = SInt16(event->modifierFlags() & 0xFFFF);
        NSString* characters = event->charactersIgnoringModifiers();
        const UniChar first = characters && characters->length() ? characters->characterAtIndex(0) : 0;
        keystroke.character = first < 0x80 ? UInt8(first >= 'a' && first <= 'z' ? first - 'a' + 'A' : first) : 0;
        if (CMenuManager::IsUsableMenuKeystroke(keystroke))
            item->SetShortcut(keystroke);
        else
            ShowErrorAlert(paramErr);
        return true;
    }
    if (code == kPaletteReturnKey || code == kPaletteEnterKey) {
        run(nullptr);
        return true;
    }
    return false;
}

void XQHierFolderTreeWindowController::performAction(SEL action, NSObject* sender) {
    const std::string name = action ? action : "";
    if (name == "run:")
        run(sender);
    validateButtons();
}

// --- The tree's changes -------------------------------------------------------------------------

void XQHierFolderTreeWindowController::ListenToMessage(CFStringRef message, TObject*, void* param) {
    if (!message)
        return;
    if (CFEqual(message, kMsgBroadcasterDied)) {
        // The tree goes first (the menus are taken down): the palette empties.
        if (param && *static_cast<CBroadcaster**>(param) == static_cast<CBroadcaster*>(fTree)) {
            fTree = nullptr;
            fAwaitingShortcut = nullptr;
            fRootItems.clear();
            if (fOutline)
                fOutline->reloadData();
        }
        return;
    }
    if (CFEqual(message, kMsgCHierFolderTree_TreeChanged)) {
        if (param == fTree)
            treeDidChange();
    } else if (CFEqual(message, kMsgCHierFolderTree_NodeKeystrokeChanged)) {
        keystrokeDidChange();
    }
}

void XQHierFolderTreeWindowController::treeDidChange() {
    std::set<std::string> expanded;
    if (fOutline)
        enumerateOutlineItems([&](XQHierFolderTreeRow* item) {
            if (item->isFolder && fOutline->isItemExpanded(item))
                expanded.insert(item->path);
        });
    fAwaitingShortcut = nullptr;  // the tree item it named may be gone
    fRootItems = cloneTree(fTree);
    if (!fOutline)
        return;
    fOutline->reloadData();
    if (!expanded.empty()) {
        enumerateOutlineItems([&](XQHierFolderTreeRow* item) {
            if (expanded.count(item->path))
                fOutline->expandItem(item);
        });
    }
    fOutline->setNeedsDisplay(true);
    validateButtons();
}

void XQHierFolderTreeWindowController::keystrokeDidChange() {
    if (fOutline) {
        fOutline->reloadData();
        fOutline->setNeedsDisplay(true);
    }
}

// --- Data source --------------------------------------------------------------------------------

NSInteger XQHierFolderTreeWindowController::outlineViewNumberOfChildrenOfItem(NSOutlineView*, NSObject* object) {
    XQHierFolderTreeRow* item = ItemOf(object);
    return NSInteger(item ? item->children.size() : fRootItems.size());
}

NSObject* XQHierFolderTreeWindowController::outlineViewChildOfItem(NSOutlineView*, NSInteger index, NSObject* object) {
    XQHierFolderTreeRow* item = ItemOf(object);
    const auto& list = item ? item->children : fRootItems;
    return index >= 0 && size_t(index) < list.size() ? list[size_t(index)].Get() : nullptr;
}

bool XQHierFolderTreeWindowController::outlineViewIsItemExpandable(NSOutlineView*, NSObject* object) {
    XQHierFolderTreeRow* item = ItemOf(object);
    return item && item->isFolder;
}

NSObject* XQHierFolderTreeWindowController::outlineViewObjectValue(NSOutlineView*, NSTableColumn* column,
                                                                   NSObject* object) {
    XQHierFolderTreeRow* item = ItemOf(object);
    if (!item || !column)
        return nullptr;
    if (column->identifier()->isEqualToString(kNameColumn)) {
        auto text = Adopt(CFStringCreateWithUTF8(item->name));
        return (NSObject*)CFAutorelease(text.Detach());
    }
    if (!column->identifier()->isEqualToString(kShortcutColumn) || !item->originalItemPointer)
        return nullptr;
    if (item->originalItemPointer == fAwaitingShortcut)
        return NSSTR("…");
    const KeystrokeRecord& shortcut = item->originalItemPointer->GetShortcut();
    if (shortcut.IsEmpty())
        return nullptr;
    ObjectRef<CFStringRef> shown = KeystrokeDisplayString(shortcut);
    return shown ? (NSObject*)CFAutorelease(shown.Detach()) : nullptr;
}
