#include "app/XQEmacsStatePanelController.h"

#include "AppKit/NSCell.h"
#include "AppKit/NSView.h"
#include "CoreFoundation/CFData.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSNotification.h"
#include "Foundation/NSValue.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CPrefManager.h"

#include <cstring>

namespace {

CEmacsStateFloater* gFloater = nullptr;  // not owned; cleared by the floater's destructor
EmacsKeyState gCurrentState;

const char* const kCommandNames[] = {
    "beginning-of-line", "backward-char", "backward-word", "delete-char", "delete-word", "end-of-line",
    "forward-char", "forward-word", "delete-forward-word", "keyboard-quit", "kill-line", "recenter",
    "next-line", "open-line", "previous-line", "isearch-backward", "isearch-forward", "transpose-chars",
    "universal-argument", "scroll-up", "kill-region", "yank", "undo", "save-buffers-kill-emacs", "find-file",
    "save-buffer", "write-file", "beginning-of-buffer", "end-of-buffer", "fill-paragraph", "scroll-down",
    "copy-region-as-kill", "yank-pop", "transpose-words",
};
constexpr UInt16 kCommandCount = sizeof kCommandNames / sizeof kCommandNames[0];

// The prefix names by table (0x8000 + n); n = 0 has none.
CFStringRef PrefixName(UInt16 table) {
    switch (table - 0x8000) {
    case 1: return CFSTR("C-x ");
    case 2: return CFSTR("M-");
    case 3: return CFSTR("C-u");
    default: return nullptr;
    }
}

// The state a notification's "param" carries: its bytes, or a pointer to them.
bool ReadState(NSNotification* notification, EmacsKeyState* out) {
    NSDictionary* info = notification ? notification->userInfo() : nullptr;
    NSObject* param = info ? info->objectForKey(NSSTR("param")) : nullptr;
    if (auto* data = dynamic_cast<const NSData*>(param); data && data->length() >= sizeof *out) {
        memcpy(out, data->bytes(), sizeof *out);
        return true;
    }
    if (auto* value = dynamic_cast<const NSValue*>(param); value && value->pointerValue()) {
        memcpy(out, value->pointerValue(), sizeof *out);
        return true;
    }
    return false;
}

}  // namespace

CFStringRef EmacsCommandName(UInt16 command) {
    static const std::vector<ObjectRef<CFStringRef>> names = [] {
        std::vector<ObjectRef<CFStringRef>> made;
        for (const char* name : kCommandNames)
            made.push_back(Adopt(CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8)));
        return made;
    }();
    return command >= 1 && command <= kCommandCount ? names[command - 1].Get() : CFSTR("");
}

CFStringRef CopyEmacsStateText(const EmacsKeyState& state, CFStringRef shown) {
    if (state.typingArgument)
        return state.count == 0 ? CFStringCreateCopy(nullptr, CFSTR("C-u"))
                                : CFStringCreateWithFormat(nullptr, nullptr, CFSTR("C-u %hu"), state.count);
    if (state.table == 0x8000)
        return CFStringCreateCopy(nullptr, EmacsCommandName(state.lastCommand));
    CFStringRef prefix = PrefixName(state.table);
    return CFStringCreateCopy(nullptr, prefix ? prefix : (shown ? shown : CFSTR("")));
}

void XQEmacsStatePanelController::SetCurrentEmacsKeyState(const EmacsKeyState& state) { gCurrentState = state; }

XQEmacsStatePanelController::XQEmacsStatePanelController() {
    _emacsStateString = Adopt(CFStringCreateCopy(nullptr, CFSTR("")));
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    center->addObserver(this, [this](NSNotification* n) { emacsStateDidChange(n); },
                        const_cast<NSString*>(kMsgApplicationDidChangeEmacsState), nullptr);
    _preferences.owner = this;
    if (CPrefManager* prefs = CPrefManager::Shared())
        prefs->AddListener(&_preferences);
    refreshEmacsState(&gCurrentState);
}

XQEmacsStatePanelController::~XQEmacsStatePanelController() {
    NSNotificationCenter::defaultCenter()->removeObserver(this);
}

NSString* XQEmacsStatePanelController::emacsStateString() const {
    std::lock_guard<std::mutex> hold(_lock);
    CFStringRef copy = CFStringCreateCopy(nullptr, _emacsStateString.Get());
    return static_cast<NSString*>(const_cast<NSObject*>(copy->autorelease()));
}

void XQEmacsStatePanelController::setEmacsStateString(CFStringRef text) {
    {
        std::lock_guard<std::mutex> hold(_lock);
        _emacsStateString = Adopt(CFStringCreateCopy(nullptr, text ? text : CFSTR("")));
    }
    showText();
}

void XQEmacsStatePanelController::refreshEmacsState(const EmacsKeyState* state) {
    if (!state)
        return;
    auto shown = ObjectRef<NSString*>(emacsStateString());
    auto text = Adopt(CopyEmacsStateText(*state, shown.Get()));
    setEmacsStateString(text.Get());
}

void XQEmacsStatePanelController::emacsStateDidChange(NSNotification* notification) {
    EmacsKeyState state;
    if (ReadState(notification, &state))
        refreshEmacsState(&state);
}

void XQEmacsStatePanelController::PreferenceListener::ListenToMessage(CFStringRef message, TObject*, void* param) {
    if (message == kMsgPrefChanged && param)
        owner->preferenceDidChange(static_cast<const PrefChangeParam*>(param)->key);
}

void XQEmacsStatePanelController::preferenceDidChange(CFStringRef key) {
    if (!key || (!CFEqual(key, CFSTR("DisplayEmacsStatusWindow")) && !CFEqual(key, CFSTR("EmulateEmacsKeyBindings"))))
        return;
    CPrefManager* prefs = CPrefManager::Shared();
    if (prefs && !prefs->GetBoolean(key) && windowIfLoaded())
        close();
}

void XQEmacsStatePanelController::showText() {
    if (!_label)
        return;
    std::lock_guard<std::mutex> hold(_lock);
    _label->cell()->setTitle(const_cast<NSString*>(_emacsStateString.Get()));
    _label->setNeedsDisplay(true);
}

NSWindow* XQEmacsStatePanelController::loadWindow() {
    NSPanel* panel =
        NSPanel::panelWithContentRect(NSMakeRect(40, 600, 220, 32), NSWindowStyleMaskTitled | NSWindowStyleMaskClosable |
                                                                        NSWindowStyleMaskUtilityWindow);
    if (!panel)
        return nullptr;
    _label = new NSControl(NSMakeRect(8, 6, 204, 20));
    auto cell = Adopt(new NSTextFieldCell);
    _label->setCell(cell.Get());
    _label->setIdentifier(NSSTR("emacsStateString"));
    panel->contentView()->addSubview(_label);
    _label->release();
    showText();
    return panel;
}

void XQEmacsStatePanelController::windowWillClose(NSNotification* notification) {
    XQWindowController::windowWillClose(notification);
    if (_open) {
        _open = false;
        autorelease();  // the open panel's reference
    }
}

// --- The library-side window ----------------------------------------------------------

CEmacsStateFloater::CEmacsStateFloater(NSObject* controller) { windowController = controller; }

CEmacsStateFloater::~CEmacsStateFloater() {
    if (gFloater == this)
        gFloater = nullptr;
}

XQEmacsStatePanelController* CEmacsStateFloater::Controller() const {
    return dynamic_cast<XQEmacsStatePanelController*>(windowController.Get());
}

void CEmacsStateFloater::Show() {
    if (XQEmacsStatePanelController* controller = Controller())
        controller->showWindow(nullptr);
}

SmartPtr<CWindow> CreateEmacsStateFloater(NSObject* controller) {
    return SmartPtr<CWindow>(new CEmacsStateFloater(controller));
}

SmartPtr<CWindow> GetEmacsStateFloater() {
    if (!gFloater) {
        auto* controller = new XQEmacsStatePanelController;  // the open panel holds it until it closes
        controller->_open = true;
        controller->window();
        gFloater = dynamic_cast<CEmacsStateFloater*>(controller->maeWindow());
        if (!gFloater)
            controller->close();
    }
    return SmartPtr<CWindow>(gFloater);
}
