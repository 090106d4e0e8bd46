/*
 * Shows an open panel with an extra view of options and turns the result into an 'odoc' Apple
 * event sent to this same process. The buttons call the delegate's setters while the panel runs;
 * RunOpenDialog reads the choices only after the panel has closed with OK and hands them, with the
 * paths, to SendOpenRequest. The delegate is the buttons' target, so it has to stay alive for the
 * whole modal run, which the local reference in RunOpenDialog ensures.
 */
#include "browser/XQOpenPanelDelegate.h"

#include "AppKit/NSButton.h"
#include "AppKit/NSView.h"
#include "foundation/CPrefManager.h"
#include "scripting/AEUtilities.h"
#include "scripting/CAEDesc.h"
#include "scripting/CAERecord.h"
#include "windows/CWindow.h"
#include "windows/MAEWindowManager.h"

namespace {

constexpr CGFloat kRowHeight = 22, kWidth = 340;

NSButton* AddButton(NSView* view, const char* title, NSButtonType type, bool on, NSObject* target,
                    NSControlAction action, int row) {
    // Row 0 starts at y 8 and row 5 at 118, ending at 140; the view is 148 high, which leaves the
    // same margin of 8 at the other end.
    auto* button = new NSButton(NSMakeRect(12, 8 + row * kRowHeight, kWidth - 24, kRowHeight));
    button->setButtonType(type);
    auto text = Adopt(CFStringCreateWithCString(nullptr, title, kCFStringEncodingUTF8));
    // Relies on the toll-free bridge between CFString and NSString.
    button->setTitle(const_cast<NSString*>(static_cast<const NSString*>(text.Get())));
    button->setState(on ? NSControlStateValueOn : NSControlStateValueOff);
    button->setTarget(target);
    button->setAction(action);
    view->addSubview(button);
    // The superview keeps the button from here on. The returned pointer is borrowed and is good
    // only while the button stays in that view.
    button->release();
    return button;
}

bool IsOn(NSObject* sender) {
    auto* button = dynamic_cast<NSButton*>(sender);
    return button && button->state() == NSControlStateValueOn;
}

// The fallback serves both when the key has no value and when there is no preference manager.
bool Preference(CFStringRef key, bool fallback) {
    CPrefManager* prefs = CPrefManager::Shared();
    return prefs ? prefs->GetBooleanWithDefault(key, fallback) : fallback;
}

}  // namespace

XQOpenPanelDelegate::XQOpenPanelDelegate(bool frontTextWindow) : fFrontTextWindow(frontTextWindow) {
    // Both preferences are read before the buttons are made, as they give the switches their first
    // state.
    fShowingInvisibles = Preference(CFSTR("OpenDialogShowsHiddenItems"), false);
    fTranslatingLineBreaks = Preference(CFSTR("PerformLineFeedTranslation"), true);
    fAccessoryView = new NSView(NSMakeRect(0, 0, kWidth, 16 + 6 * kRowHeight));
    AddButton(fAccessoryView, "Show hidden items", NSButtonTypeSwitch, fShowingInvisibles, this,
              [](NSObject* target, NSObject* sender) {
                  static_cast<XQOpenPanelDelegate*>(target)->setShowingInvisibles(IsOn(sender));
              },
              0);
    AddButton(fAccessoryView, "Translate line breaks", NSButtonTypeSwitch, fTranslatingLineBreaks, this,
              [](NSObject* target, NSObject* sender) {
                  static_cast<XQOpenPanelDelegate*>(target)->setTranslatingLineBreaks(IsOn(sender));
              },
              1);
    static const char* const kModes[4] = {"Open where it usually opens", "Open in the front window",
                                          "Open in a new window", "Open each in its own window"};
    // An action is a plain function pointer and cannot capture the mode, so each mode has its own
    // function with the number written in. The order must match kModes and the numbers
    // setOpenInMode takes.
    static const NSControlAction kChoose[4] = {
        [](NSObject* target, NSObject*) { static_cast<XQOpenPanelDelegate*>(target)->setOpenInMode(0); },
        [](NSObject* target, NSObject*) { static_cast<XQOpenPanelDelegate*>(target)->setOpenInMode(1); },
        [](NSObject* target, NSObject*) { static_cast<XQOpenPanelDelegate*>(target)->setOpenInMode(2); },
        [](NSObject* target, NSObject*) { static_cast<XQOpenPanelDelegate*>(target)->setOpenInMode(3); },
    };
    // The radio buttons fill rows 2 to 5, below the two switches in numbering, and mode 0 starts
    // on to agree with the initial fOpenInMode.
    for (int mode = 0; mode < 4; ++mode)
        fModeButtons[mode] =
            AddButton(fAccessoryView, kModes[mode], NSButtonTypeRadio, mode == 0, this, kChoose[mode], 2 + mode);
    fModeButtons[1]->setEnabled(fFrontTextWindow);
}

XQOpenPanelDelegate::~XQOpenPanelDelegate() {
    if (fAccessoryView)
        fAccessoryView->release();
}

// Stored at once and not when the panel closes, so the choice is kept even if the dialog is
// cancelled.
void XQOpenPanelDelegate::setShowingInvisibles(bool show) {
    fShowingInvisibles = show;
    if (CPrefManager* prefs = CPrefManager::Shared())
        prefs->SetBoolean(CFSTR("OpenDialogShowsHiddenItems"), show);
}

void XQOpenPanelDelegate::setOpenInMode(int mode) {
    // A refused mode leaves both the choice and the buttons as they were. Mode 1 is tested here as
    // well as by the disabled button, so a call from code cannot pick it without a text window.
    if (mode < 0 || mode > 3 || (mode == 1 && !fFrontTextWindow))
        return;
    fOpenInMode = mode;
    // Sets all four states from the one number, so exactly one button is on afterwards.
    for (int other = 0; other < 4; ++other)
        if (fModeButtons[other])
            fModeButtons[other]->setState(other == mode ? NSControlStateValueOn : NSControlStateValueOff);
}

// Compares the last path component exactly: "/a/.DS_Store" is refused, but "/a/.DS_Store.txt" and
// other dotted names can be chosen.
bool XQOpenPanelDelegate::shouldEnablePath(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (const char* finderFile : {".DS_Store", ".localized", ".VolumeIcon.icns", ".Trashes", ".fseventsd"})
        if (name == finderFile)
            return false;
    return true;
}

OSStatus SendOpenRequest(const std::vector<std::string>& paths, bool translateLineBreaks, int openInMode) {
    CAETempDesc files;
    OSStatus status = AECreateList(nullptr, 0, false, files.Ptr());
    for (const std::string& path : paths) {
        auto url = Adopt(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                                 CFIndex(path.size()), false));
        // A path that gives no URL is left out of the list and is not reported. After a first list
        // error nothing more is added, and that error is returned below.
        const std::string text = url ? CFStringGetUTF8(CFURLGetString(url)) : std::string();
        if (status == noErr && !text.empty())
            status = AEPutPtr(files.Ptr(), 0, typeFileURL, text.data(), Size(text.size()));
    }
    if (status != noErr)
        return status;
    // The open handler keeps line breaks as the documents' own settings say;
    // the choice is not a parameter it reads.
    (void)translateLineBreaks;
    static const char* const kPlaces[4] = {nullptr, "FrtW", "NewW", "SepW"};
    // Always to interact: each file that fails is told where it fails, and the others open.
    const AESendMode mode = kAEDontRecord | kAEAlwaysInteract;
    CAETempDesc reply;
    OSStatus err = noErr;
    // Keeps the null entry for mode 0, and numbers outside the table, away from the string
    // building. Mode 2 gives "'----':@, OpnI:enum('NewW')"; the @ stands for the list of files
    // passed after the format.
    if (openInMode > 0 && openInMode < 4) {
        const std::string format = std::string("'----':@, OpnI:enum('") + kPlaces[openInMode] + "')";
        err = AESendToSelf('aevt', 'odoc', mode, reply.Ptr(), format.c_str(), files.Ptr());
    } else {
        err = AESendToSelf('aevt', 'odoc', mode, reply.Ptr(), "'----':@", files.Ptr());
    }
    // A send can succeed while the handler reports a failure in its reply, so the error number is
    // taken from there. If the reply has none, the default 0 leaves the result at noErr.
    if (err == noErr && reply.GetType() != typeNull)
        err = OSStatus(CAERecord::Over(*reply.Ptr()).GetSInt32(keyErrorNumber, 0, kAEFlagQuiet | kAEFlagCoercionQuiet));
    return err;
}

OSStatus RunOpenDialog(const std::string& startFolder) {
    MAEWindowManager* windows = MAEWindowManager::Get();
    // Decided once, before the panel opens, and fixed for the life of the delegate.
    const bool frontText = windows && windows->GetNthWindow(1, 'TxtW');
    auto delegate = Adopt(new XQOpenPanelDelegate(frontText));
    NSOpenPanel* panel = NSOpenPanel::openPanel();
    panel->setAllowsMultipleSelection(true);
    panel->setCanChooseFiles(true);
    panel->setCanChooseDirectories(true);
    panel->setAccessoryView(delegate->accessoryView());
    // An item whose path cannot be had, or does not fit the buffer, counts as not selectable.
    panel->setShouldEnableURL([](CFURLRef url) {
        char path[4096] = {};
        return CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof path) &&
               XQOpenPanelDelegate::shouldEnablePath(path);
    });
    if (!startFolder.empty()) {
        auto folder = Adopt(CFURLCreateFromFileSystemRepresentation(
            nullptr, reinterpret_cast<const UInt8*>(startFolder.data()), CFIndex(startFolder.size()), true));
        panel->setDirectoryURL(folder);
    }
    // Cancelling is not an error, and an empty choice sends no event.
    if (panel->runModal() != NSModalResponseOK || panel->paths().empty())
        return noErr;
    return SendOpenRequest(panel->paths(), delegate->translatingLineBreaks(), delegate->openInMode());
}
