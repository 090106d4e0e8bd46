/*
 * Runs a panel that lets the user fill in a script's arguments, built from an interface file that
 * is first copied into a cache folder laid out as a bundle. Make prepares that copy and the
 * optional descriptions; one of the two run methods then keeps the completion and shows the panel.
 * Setting up the dialog ties controls to argument keys by their identifiers and fills them from
 * fArguments, the dictionary shared by all later steps. File choosers write to it at once, other
 * controls when OK or Cancel is pressed. Both ways of ending meet in Finish, which hands copies to
 * the completion.
 */
#include "pipeline/XQUserScriptPanelController.h"

#include "AppKit/NSOpenPanel.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFPreferences.h"
#include "CoreFoundation/CFPropertyList.h"
#include "CoreServices/Folders.h"
#include "HIToolbox/HIView.h"
#include "HIToolbox/NibFiles.h"
#include "HIToolbox/StandardControls.h"
#include "foundation/ObjectRef.h"
#include "windows/CWindow.h"

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

constexpr char kCompiledNibName[] = "Panel";
// Command of the first chooser button; later ones count up from it, so the second gets 'UsA1'.
constexpr UInt32 kFirstChooserCommand = 'UsA0';
const std::string kBoundPrefix = "args.";
const std::string kChooserPrefix = "chooseFilePath_";

// Gives the absolute path, or an empty string for a null URL or a path that does not fit in
// PATH_MAX bytes.
std::string PathOfURL(CFURLRef url) {
    char path[PATH_MAX] = {};
    if (!url || !CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof path))
        return {};
    return path;
}

CFURLRef URLOfPath(const std::string& path, bool folder) {
    return CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                   CFIndex(path.size()), folder);
}

// A view without an identifier gives an empty string, which matches none of the tests in
// ConnectViews.
std::string Identifier(HIViewRef view) {
    auto identifier = Adopt(CopyNibViewIdentifier(view));
    return identifier ? CFStringGetUTF8(identifier) : std::string();
}

// The descriptions beside the interface file: "<name>-arguments.plist".
CFDictionaryRef CopyArgumentDescriptions(const std::string& interfaceFile) {
    const std::filesystem::path file(interfaceFile);
    // Only the last extension is dropped: "Resize.ui" leads to "Resize-arguments.plist" in the
    // same folder.
    const std::filesystem::path plist = file.parent_path() / (file.stem().string() + "-arguments.plist");
    std::ifstream in(plist, std::ios::binary);
    if (!in)
        return nullptr;
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string data = bytes.str();
    auto cfData = Adopt(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(data.data()), CFIndex(data.size())));
    CFPropertyListRef list =
        CFPropertyListCreateWithData(nullptr, cfData, kCFPropertyListImmutable, nullptr, nullptr);
    // A property list may also have an array or a plain value at its top; only a dictionary is
    // handed on, and the caller owns it.
    if (list && CFGetTypeID(list) != CFDictionaryGetTypeID()) {
        CFRelease(list);
        return nullptr;
    }
    return CFDictionaryRef(list);
}

// Whether the file is a window layout the loader can read.
bool LoadsAsPanel(const std::string& folder) {
    IBNibRef nib = nullptr;
    auto bundle = Adopt(CFBundleCreate(nullptr, Adopt(URLOfPath(folder, true))));
    auto name = Adopt(CFStringCreateWithUTF8(kCompiledNibName));
    if (!bundle || CreateNibReferenceWithCFBundle(bundle, name, &nib) != noErr)
        return false;
    // The window is created only to prove that the layout can be built, and is disposed of
    // straight away.
    WindowRef window = nullptr;
    const OSStatus status = CreateWindowFromNib(nib, name, &window);
    DisposeNibReference(nib);
    if (window)
        DisposeWindow(window);
    return status == noErr;
}

}  // namespace

// The whole source path is repeated below the cache folder, so files of the same name in different
// folders do not collide. "/Scripts/Resize.ui" becomes a folder
// ".../CachedCompiledNibs/Scripts/Resize.ui". A relative path is refused because it is appended
// without a separator.
std::string XQUserScriptPanelController::CompiledNibCachePath(const std::string& interfaceFile) {
    const std::string caches = Folders::PathOf(Folders::Place::kCaches);
    if (caches.empty() || interfaceFile.empty() || interfaceFile[0] != '/')
        return {};
    return caches + "/CachedCompiledNibs" + interfaceFile;
}

// Returns an owned URL of the cache folder, or null on failure. The interface file ends up inside
// it as "Panel.nib/Panel.ui", the layout that the bundle lookup by the name "Panel" relies on.
CFURLRef XQUserScriptPanelController::CopyCompiledNib(CFURLRef interfaceFile) {
    namespace fs = std::filesystem;
    const std::string source = PathOfURL(interfaceFile);
    std::error_code error;
    const fs::file_time_type date = fs::last_write_time(source, error);
    const std::string cache = CompiledNibCachePath(source);
    if (source.empty() || error || cache.empty())
        return nullptr;
    const fs::path compiled = fs::path(cache) / (std::string(kCompiledNibName) + ".nib") / (std::string(kCompiledNibName) + ".ui");
    std::error_code cachedError;
    // The dates must be equal, not merely newer, so putting an older interface file back also
    // replaces the cached copy.
    if (fs::exists(compiled, cachedError) && fs::last_write_time(compiled, cachedError) == date && !cachedError)
        return URLOfPath(cache, true);
    fs::create_directories(compiled.parent_path(), error);
    if (error)
        return nullptr;
    fs::copy_file(source, compiled, fs::copy_options::overwrite_existing, error);
    if (error || !LoadsAsPanel(cache)) {
        // A copy that failed or does not load is removed, so that the cache does not keep it.
        fs::remove(compiled, error);
        return nullptr;
    }
    // The source's date is set last, after the load test: a matching date therefore marks a copy
    // that has passed it. If this step fails, the caller gets null.
    fs::last_write_time(compiled, date, error);
    return error ? nullptr : URLOfPath(cache, true);
}

// The caller owns the result. Null means that nothing usable is stored, while a stored dictionary
// without usable entries gives an empty one.
CFDictionaryRef XQUserScriptPanelController::CopyRememberedArguments(const std::string& scriptPath) {
    auto key = Adopt(CFStringCreateWithUTF8("UserScriptArguments_" + scriptPath));
    auto kept = Adopt(CFPreferencesCopyAppValue(key, kCFPreferencesCurrentApplication));
    if (!kept || CFGetTypeID(kept) != CFDictionaryGetTypeID())
        return nullptr;
    CFMutableDictionaryRef values =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFDictionaryApplyFunction(
        CFDictionaryRef(kept.Get()),
        [](const void* name, const void* value, void* into) {
            const CFTypeID type = CFGetTypeID(value);
            // Keeps only string keys with string, number or Boolean values, the kinds ShowArgument
            // can display, and drops other entries without failing the rest.
            if (CFGetTypeID(name) == CFStringGetTypeID() &&
                (type == CFStringGetTypeID() || type == CFNumberGetTypeID() || type == CFBooleanGetTypeID()))
                CFDictionarySetValue(static_cast<CFMutableDictionaryRef>(into), name, value);
        },
        values);
    return values;
}

// Returns null when the interface file cannot be copied or loaded. Missing descriptions do not
// prevent the panel; the completion then gets a null info dictionary.
XQUserScriptPanelController* XQUserScriptPanelController::Make(CFURLRef interfaceFile, CFDictionaryRef initial) {
    auto compiled = Adopt(CopyCompiledNib(interfaceFile));
    auto bundle = Adopt(compiled ? CFBundleCreate(nullptr, compiled) : nullptr);
    if (!bundle)
        return nullptr;
    auto info = Adopt(CopyArgumentDescriptions(PathOfURL(interfaceFile)));
    return new XQUserScriptPanelController(bundle, initial, info);
}

// The initial arguments are copied, so edits in the panel never reach the caller's dictionary.
XQUserScriptPanelController::XQUserScriptPanelController(CFBundleRef compiled, CFDictionaryRef initial,
                                                         CFDictionaryRef info)
    : XTNibDialogController(CFSTR("Panel"), CFSTR("Panel"), kXTNibDialogDeleteWhenDone, compiled),
      fArguments(Adopt(initial ? CFDictionaryCreateMutableCopy(nullptr, 0, initial)
                               : CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                           &kCFTypeDictionaryValueCallBacks))),
      fArgumentsInfo(info) {}

OSStatus XQUserScriptPanelController::RunModalWithCompletion(Completion completion) {
    fCompletion = std::move(completion);
    return RunModal();
}

// Without a window to attach to, the panel runs as an ordinary modal dialog instead of a sheet.
OSStatus XQUserScriptPanelController::RunModalForWindow(CWindow* window, Completion completion) {
    fCompletion = std::move(completion);
    return window && window->GetWindowRef() ? BeginSheetForWindow(window) : RunModal();
}

CFDictionaryRef XQUserScriptPanelController::CopyArguments() const {
    return CFDictionaryCreateCopy(nullptr, fArguments);
}

CFDictionaryRef XQUserScriptPanelController::CopyArgumentsInfo() const {
    return fArgumentsInfo ? CFDictionaryCreateCopy(nullptr, fArgumentsInfo) : nullptr;
}

// The buttons that end the panel are looked for among the content's direct
// children only; bound controls and choosers anywhere.
void XQUserScriptPanelController::ConnectViews(HIViewRef parent, bool direct) {
    // Walks the tree depth first and descends into every view, matched or not. If two views are
    // bound to the same key, the one visited later replaces the earlier.
    for (HIViewRef view = HIViewGetFirstSubview(parent); view; view = HIViewGetNextView(view)) {
        const std::string identifier = Identifier(view);
        WindowRef window = HIViewGetWindow(view);
        if (direct && identifier == "okButton") {
            SetControlCommandID(view, kHICommandOK);
            SetWindowDefaultButton(window, view);
        } else if (direct && identifier == "cancelButton") {
            SetControlCommandID(view, kHICommandCancel);
            SetWindowCancelButton(window, view);
        } else if (identifier.compare(0, kBoundPrefix.size(), kBoundPrefix) == 0) {
            fBoundViews[identifier.substr(kBoundPrefix.size())] = view;
        } else if (identifier.compare(0, kChooserPrefix.size(), kChooserPrefix) == 0) {
            std::string key = identifier.substr(kChooserPrefix.size());
            // The key ends at the next underscore, then loses trailing colons and spaces:
            // "chooseFilePath_input:_2" gives "input". This lets several buttons serve one key,
            // but a key containing an underscore cannot be named here.
            key = key.substr(0, key.find('_'));
            while (!key.empty() && (key.back() == ':' || key.back() == ' '))
                key.pop_back();
            // Entries are only added during the walk, so the map's size is always the next unused
            // number.
            const UInt32 command = kFirstChooserCommand + UInt32(fChoosers.size());
            SetControlCommandID(view, command);
            fChoosers[command] = Adopt(CFStringCreateWithUTF8(key));
        }
        ConnectViews(view, false);
    }
}

// Does nothing when the key has no control or no value, which leaves the control as the interface
// file set it.
void XQUserScriptPanelController::ShowArgument(CFStringRef key) {
    auto found = fBoundViews.find(CFStringGetUTF8(key));
    if (found == fBoundViews.end())
        return;
    CFTypeRef value = CFDictionaryGetValue(fArguments, key);
    if (!value)
        return;
    if (CFGetTypeID(value) == CFURLGetTypeID()) {
        auto path = Adopt(CFStringCreateWithUTF8(PathOfURL(CFURLRef(value))));
        // The path is set both as title and as edit text, and the results are ignored, since the
        // bound control may support just one of them.
        SetControlTitleWithCFString(found->second, path);
        CFStringRef text = path.Get();
        SetControlData(found->second, 0, kControlEditTextCFStringTag, sizeof text, &text);
    } else if (CFGetTypeID(value) == CFStringGetTypeID()) {
        CFStringRef text = CFStringRef(value);
        SetControlData(found->second, 0, kControlEditTextCFStringTag, sizeof text, &text);
    } else if (CFGetTypeID(value) == CFNumberGetTypeID() || CFGetTypeID(value) == CFBooleanGetTypeID()) {
        SInt32 number = 0;
        if (CFGetTypeID(value) == CFBooleanGetTypeID())
            number = CFBooleanGetValue(CFBooleanRef(value)) ? 1 : 0;
        else
            CFNumberGetValue(CFNumberRef(value), kCFNumberSInt32Type, &number);
        SetControl32BitValue(found->second, number);
    }
}

OSStatus XQUserScriptPanelController::SetUpDialog(XTNibDialog* dialog) {
    HIViewRef content = nullptr;
    HIViewFindByID(HIViewGetRoot(dialog->GetWindow()), kHIViewWindowContentID, &content);
    // Views and command numbers belong to one dialog, so both maps start empty before the new tree
    // is walked.
    fBoundViews.clear();
    fChoosers.clear();
    ConnectViews(content ? content : HIViewGetRoot(dialog->GetWindow()), true);
    for (const auto& [key, view] : fBoundViews) {
        auto name = Adopt(CFStringCreateWithUTF8(key));
        ShowArgument(name);
    }
    return noErr;
}

// Writes a value for each bound control, touched or not. Text is tried first; a control without it
// gives its 32-bit value, so a check box filled from a Boolean true comes back as the number 1.
void XQUserScriptPanelController::TakeBoundValues() {
    for (const auto& [key, view] : fBoundViews) {
        auto name = Adopt(CFStringCreateWithUTF8(key));
        CFStringRef text = nullptr;
        if (GetControlData(view, 0, kControlEditTextCFStringTag, sizeof text, &text, nullptr) == noErr && text) {
            auto held = Adopt(text);
            // A chosen file stays a URL while its field shows its path.
            CFTypeRef current = CFDictionaryGetValue(fArguments, name);
            // With a URL for "/tmp/a" stored, a field still reading "/tmp/a" keeps the URL; one
            // edited to "/tmp/b" replaces it with a string.
            const bool chosen = current && CFGetTypeID(current) == CFURLGetTypeID() &&
                                PathOfURL(CFURLRef(current)) == CFStringGetUTF8(text);
            if (!chosen)
                CFDictionarySetValue(fArguments, name, text);
            continue;
        }
        const SInt32 value = GetControl32BitValue(view);
        auto number = Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &value));
        CFDictionarySetValue(fArguments, name, number);
    }
}

void XQUserScriptPanelController::ChooseFilePathForKey(CFStringRef key) {
    if (!key)
        return;
    NSOpenPanel* panel = NSOpenPanel::openPanel();
    panel->setCanChooseFiles(true);
    panel->setCanChooseDirectories(true);
    panel->setAllowsMultipleSelection(false);
    CFTypeRef current = CFDictionaryGetValue(fArguments, key);
    if (current && CFGetTypeID(current) == CFURLGetTypeID())
        panel->setDirectoryURL(CFURLRef(current));
    if (panel->runModal() != NSModalResponseOK || !panel->URL())
        return;
    // The URL is stored before the field is refreshed from it, so TakeBoundValues later finds
    // matching text. A key without a bound control still reaches the completion this way.
    CFDictionarySetValue(fArguments, key, panel->URL());
    ShowArgument(key);
}

OSStatus XQUserScriptPanelController::HandleCommand(XTNibDialog* dialog, HICommand* command) {
    if (command) {
        auto chooser = fChoosers.find(command->commandID);
        // Chooser commands stop here and are not passed to the base class.
        if (chooser != fChoosers.end()) {
            ChooseFilePathForKey(chooser->second);
            return noErr;
        }
        if (command->commandID == kHICommandOK || command->commandID == kHICommandCancel)
            TakeBoundValues();  // before the panel goes
    }
    return XTNibDialogController::HandleCommand(dialog, command);
}

OSStatus XQUserScriptPanelController::ModalDialogEnded(XTNibDialog*, HICommand* command) {
    Finish(command);
    return noErr;
}

OSStatus XQUserScriptPanelController::SheetEnded(XTNibDialog*, HICommand* command) {
    Finish(command);
    return noErr;
}

void XQUserScriptPanelController::Finish(const HICommand* command) {
    // The completion is moved out and the member cleared before the call, so it runs at most once
    // even if Finish is entered again.
    Completion completion = std::move(fCompletion);
    fCompletion = nullptr;
    if (!completion)
        return;
    auto arguments = Adopt(CopyArguments());
    auto info = Adopt(CopyArgumentsInfo());
    // The first argument is true only for OK; a null command counts as cancelled. The arguments
    // are passed in both cases, and both dictionaries are released after the call, so a completion
    // that needs them longer must retain them.
    completion(command && command->commandID == kHICommandOK, arguments, info);
}
