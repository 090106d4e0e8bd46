/*
 * Runs the two hex dump dialogs and starts the dumps they ask for. Settings travel as a
 * dictionary: read from the preferences, put into a form the controls can show, turned back when
 * the dialog ends, saved, and made into HexDumpOptions. A dump asked for in a dialog is queued on
 * the main queue, so what it needs is captured and kept until the job runs. One controller class
 * serves both dialogs, with fForFile choosing the nib, the bindings and the OK rule.
 */
#include "transforms/HexDumpDialogController.h"

#include "AppKit/NSOpenPanel.h"
#include "CoreServices/FileErrors.h"
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFURL.h"
#include "Dispatch/Dispatch.h"
#include "HIToolbox/HIView.h"
#include "HIToolbox/Menus.h"
#include "documents/CTextDocument.h"
#include "foundation/CPrefManager.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/Exception.h"
#include "textview/CTextView.h"
#include "transforms/HexDump.h"
#include "transforms/TextCommandEvents.h"
#include "transforms/TextTransformDialogController.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace ts = transformsettings;
using Binding = TextTransformDialogController::Binding;

namespace {

const CFStringRef kLastFileKey = CFSTR("HexDump_LastFileDumped");
const CFStringRef kEncodingKey = CFSTR("HexDump_ConversionEncoding");
const CFStringRef kBytesPerRowKey = CFSTR("HexDump_BytesPerRow");
const CFStringRef kBlankLinesKey = CFSTR("HexDump_BlankLines");
const CFStringRef kIntervalKey = CFSTR("HexDump_BlankLineInterval");
const CFStringRef kDotControlKey = CFSTR("HexDump_DotInPlaceOfControlCharacters");
const CFStringRef kDot8BitKey = CFSTR("HexDump_DotInPlaceOf8bitCharacters");
// Not a preference: this key holds the path text while the dialog is up, and CreateExternalized
// takes it out again.
const CFStringRef kPathKey = CFSTR("pathToRoot");

// These numbers, and 12 to 16 in Bindings, must agree with the control IDs in the nibs.
enum : SInt32 { kPathID = 10, kChooseID = 11, kEncodingID = 17 };

// The encodings with a byte-order mark are not offered.
const UInt32 kHiddenEncodings[] = {'utf8', 'ut16', '61tu', 0xFFFF};
constexpr UInt32 kUTF8WithoutMark = '08nb';

CPrefManager& Prefs() {
    CPrefManager* prefs = CPrefManager::Shared();
    if (!prefs)
        RaiseOSErr(CODE_LOCATION, paramErr);
    return *prefs;
}

std::string Home() {
    const char* home = std::getenv("HOME");
    return home && *home ? home : "/";
}

std::string PathOf(CFURLRef url) {
    auto path = Adopt(url ? CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle) : nullptr);
    return path ? CFStringGetUTF8(path.Get()) : std::string();
}

bool IsFileNotFolder(CFURLRef url) {
    struct stat info {};
    const std::string path = PathOf(url);
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

// The path with the home folder shown as "~".
ObjectRef<CFStringRef> AbbreviatedPath(CFURLRef url) {
    std::string path = PathOf(url);
    const std::string home = Home();
    // The character after the home folder must be a slash or the end, or a neighbour would match:
    // with home /Users/me, /Users/me/a.txt becomes ~/a.txt while /Users/me2/a.txt stays whole.
    if (home != "/" && path.compare(0, home.size(), home) == 0 && (path.size() == home.size() || path[home.size()] == '/'))
        path = "~" + path.substr(home.size());
    return Adopt(CFStringCreateWithUTF8(path));
}

// The order is tied to RowIndex and RowValue: the item at index i must read i * 8 + 8, so index 3
// is 32.
const std::vector<CFStringRef> kRowItems = {CFSTR("8"),  CFSTR("16"), CFSTR("24"), CFSTR("32"),
                                            CFSTR("40"), CFSTR("48"), CFSTR("56"), CFSTR("64")};

// A stored row number as the pop-up's index (8 is 0; rounded down) and back.
SInt32 RowIndex(SInt32 value) {
    // Numbers beyond the list are pulled to its ends: 20 gives 2 - 1 = 1 (shown as 16), 0 gives -1
    // and so 0, 100 gives 11 and so 7 (shown as 64).
    const SInt32 index = value / 8 - 1;
    return index < 0 ? 0 : index >= SInt32(kRowItems.size()) ? SInt32(kRowItems.size()) - 1 : index;
}
SInt32 RowValue(SInt32 index) { return index * 8 + 8; }

// Keeps the settings in two forms. Outside, the two row settings are plain numbers such as 16 and
// the file is a URL; inside, where Settings() is read and changed, they are pop-up indexes and an
// abbreviated path.
class HexDumpDialogController : public TextTransformDialogController {
public:
    explicit HexDumpDialogController(bool forFile)
        : TextTransformDialogController(forFile ? CFSTR("HexDumpFile") : CFSTR("HexDumpWindow"), Bindings(forFile)),
          fForFile(forFile) {}

protected:
    // Static because it runs while the base class is being constructed, before fForFile has its
    // value.
    static std::vector<ControlBinding> Bindings(bool forFile) {
        std::vector<ControlBinding> bindings = {{12, kBytesPerRowKey, Binding::popupIndex, kRowItems},
                                                {13, kBlankLinesKey, Binding::checkbox, {}},
                                                {14, kIntervalKey, Binding::popupIndex, kRowItems},
                                                {15, kDotControlKey, Binding::checkbox, {}},
                                                {16, kDot8BitKey, Binding::checkbox, {}}};
        if (forFile)
            bindings.push_back({kPathID, kPathKey, Binding::text, {}});
        return bindings;
    }
    // OK needs a file that is not a folder; the encoding form always allows it.
    bool ShouldEnableOKButton() override {
        if (!fForFile)
            return true;
        // The text is parsed by the same function as in CreateExternalized, so OK is judged by the
        // very file that will be stored.
        auto location = Adopt(CreateHexDumpLocation(ts::GetString(Settings(), kPathKey)));
        return location && IsFileNotFolder(location.Get());
    }
    CFMutableDictionaryRef CreateInternalized(CFDictionaryRef external) override {
        CFMutableDictionaryRef internal = ts::CreateMutableCopy(external);
        for (CFStringRef key : {kBytesPerRowKey, kIntervalKey})
            ts::SetInt(internal, key, RowIndex(ts::GetInt(external, key, 16)));
        CFTypeRef file = external ? CFDictionaryGetValue(external, kLastFileKey) : nullptr;
        if (file && CFGetTypeID(file) == CFURLGetTypeID())
            ts::SetString(internal, kPathKey, AbbreviatedPath(static_cast<CFURLRef>(file)).Get());
        return internal;
    }
    CFDictionaryRef CreateExternalized(CFDictionaryRef internal) override {
        CFMutableDictionaryRef external = ts::CreateMutableCopy(internal);
        for (CFStringRef key : {kBytesPerRowKey, kIntervalKey})
            ts::SetInt(external, key, RowValue(ts::GetInt(internal, key, 1)));
        CFDictionaryRemoveValue(external, kPathKey);
        if (auto location = Adopt(CreateHexDumpLocation(ts::GetString(internal, kPathKey))))
            CFDictionarySetValue(external, kLastFileKey, location.Get());
        return external;
    }
    OSStatus PrepareDialog(XTNibDialog* dialog) override {
        if (fForFile)
            return noErr;
        ControlRef popup = dialog->GetControl(kSignature, kEncodingID);
        MenuRef menu = nullptr;
        if (!popup || CreateNewMenu(0, 0, &menu) != noErr)
            return errUnknownControl;
        SInt32 current = ts::GetInt(Settings(), kEncodingKey, 0);
        OSStatus status = CTextDocument::BuildTextEncodingsMenu(menu, 0, 0, UInt32(current), kHiddenEncodings);
        MenuItemIndex chosen = 0;
        // Looks for the current encoding and holds the first kUTF8WithoutMark item as a fallback
        // until it turns up. With that item at 2 and the current encoding at 5, chosen goes from 2
        // to 5; the other way round it stays at 2.
        for (MenuItemIndex item = 1; item <= CountMenuItems(menu) && !status; ++item) {
            UInt32 encoding = 0;
            if (CTextDocument::GetChosenMenuEncoding(menu, item, &encoding) &&
                (encoding == UInt32(current) || (!chosen && encoding == kUTF8WithoutMark)))
                chosen = item;
        }
        if (!status)
            status = SetControlData(popup, 0, kControlPopupButtonMenuRefTag, sizeof menu, &menu);
        // The maximum goes first, since a control limits its value to its range.
        SetControl32BitMaximum(popup, CountMenuItems(menu));
        if (chosen) {
            SetControl32BitValue(popup, chosen);
            UInt32 encoding = 0;
            CTextDocument::GetChosenMenuEncoding(menu, chosen, &encoding);
            // The item may be the fallback, so the settings take over what the pop-up now shows.
            // Otherwise OK with the pop-up untouched would return an encoding that was not on
            // offer.
            ts::SetInt(Settings(), kEncodingKey, SInt32(encoding));
        }
        fEncodings = menu;
        UInt32 command = 0;
        if (GetControlCommandID(popup, &command) != noErr || command == 0)
            SetControlCommandID(popup, kXTNibBoundControlCommand);
        return status;
    }
    void OtherControlHit(SInt32 id, ControlRef control) override {
        if (id == kEncodingID && fEncodings) {
            UInt32 encoding = 0;
            if (CTextDocument::GetChosenMenuEncoding(fEncodings, MenuItemIndex(GetControl32BitValue(control)), &encoding))
                ts::SetInt(Settings(), kEncodingKey, SInt32(encoding));
        } else if (id == kChooseID) {
            NSOpenPanel* panel = NSOpenPanel::openPanel();
            panel->setCanChooseFiles(true);
            panel->setCanChooseDirectories(false);
            panel->setAllowsMultipleSelection(false);
            if (panel->runModal() == NSModalResponseOK && panel->URL()) {
                ts::SetString(Settings(), kPathKey, AbbreviatedPath(panel->URL()).Get());
                ShowSettings();
            }
        }
    }

public:
    ~HexDumpDialogController() override {
        if (fEncodings)
            ReleaseMenu(fEncodings);
    }

private:
    bool fForFile;
    // Owned, and released by the destructor; stays null in the file form.
    MenuRef fEncodings = nullptr;
};

void ShowStatus(OSStatus status) {
    if (status != noErr && status != userCanceledErr)
        ShowErrorAlert(status);
}

HexDumpOptions OptionsOf(CFDictionaryRef settings) {
    HexDumpOptions options;
    HexDumpOptionsFromSettings(settings, &options);
    return options;
}

OSStatus DumpFile(CFDictionaryRef settings) {
    CFTypeRef file = CFDictionaryGetValue(settings, kLastFileKey);
    if (!file || CFGetTypeID(file) != CFURLGetTypeID())
        return paramErr;
    CFURLRef url = static_cast<CFURLRef>(file);
    NSData* bytes = NSData::dataWithContentsOfURL(static_cast<const NSURL*>(url));
    // The read gives no reason when it fails, so the cause is worked out afterwards. The stat test
    // must come before the access test, since access also fails for a missing file and would
    // report it as a lack of permission.
    if (!bytes) {
        struct stat info {};
        if (::stat(PathOf(url).c_str(), &info) != 0)
            return fnfErr;
        return ::access(PathOf(url).c_str(), R_OK) != 0 ? OSStatus(afpAccessDenied) : OSStatus(ioErr);
    }
    auto name = Adopt(CFURLCopyLastPathComponent(url));
    return HexDumpDataAndShow(name ? name.Get() : CFSTR(""), bytes, OptionsOf(settings));
}

// On a later turn of the main loop, once the dialog has gone.
void Later(std::function<OSStatus()> dump) {
    // dispatch_async_f passes on one plain pointer, so the function moves to the heap and the job
    // takes it over.
    auto* job = new std::function<OSStatus()>(std::move(dump));
    dispatch_async_f(dispatch_get_main_queue(), job, [](void* context) {
        // The unique_ptr frees the function when the job ends, also when the dump raises.
        std::unique_ptr<std::function<OSStatus()>> owned(static_cast<std::function<OSStatus()>*>(context));
        ShowStatus((*owned)());
    });
}

}  // namespace

CFURLRef CreateHexDumpLocation(CFStringRef typed) {
    if (!typed || CFStringGetLength(typed) == 0)
        return nullptr;
    std::string text = CFStringGetUTF8(typed);
    // With HOME set to /Users/me, ~/a.txt becomes /Users/me/a.txt and goes on to the absolute path
    // case. A form like ~name/a.txt is not expanded; it has no scheme, so it ends as null.
    if (text[0] == '~' && (text.size() == 1 || text[1] == '/'))
        text = Home() + text.substr(1);
    if (text[0] == '/')
        return CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(text.data()),
                                                       CFIndex(text.size()), false);
    // What is left must be a URL with the scheme file, in any letter case. A relative path such as
    // a.txt parses without a scheme and is refused.
    auto url = Adopt(CFURLCreateWithString(nullptr, typed, nullptr));
    auto scheme = Adopt(url ? CFURLCopyScheme(url.Get()) : nullptr);
    if (!scheme || CFStringCompare(scheme.Get(), CFSTR("file"), kCFCompareCaseInsensitive) != kCFCompareEqualTo)
        return nullptr;
    return static_cast<CFURLRef>(CFRetain(url.Get()));
}

CFDictionaryRef CreateHexDumpSettingsFromPrefs() {
    CPrefManager& prefs = Prefs();
    auto settings = Adopt(ts::CreateMutable());
    ts::SetInt(settings.Get(), kEncodingKey, SInt32(prefs.GetUInt32(kEncodingKey)));
    for (CFStringRef key : {kBytesPerRowKey, kIntervalKey}) {
        const SInt16 value = prefs.GetShort(key);
        // A stored number below 8 becomes 16; larger ones pass unchanged here, and RowIndex fits
        // them to the list when the dialog opens.
        ts::SetInt(settings.Get(), key, value >= 8 ? value : 16);
    }
    for (CFStringRef key : {kBlankLinesKey, kDotControlKey, kDot8BitKey})
        ts::SetBool(settings.Get(), key, prefs.GetBoolean(key));
    if (NSURL* file = prefs.HasPref(kLastFileKey) ? prefs.GetFileURL(kLastFileKey) : nullptr)
        CFDictionarySetValue(settings.Get(), kLastFileKey, file);
    return CFDictionaryCreateCopy(nullptr, settings.Get());
}

void SaveHexDumpSettings(CFDictionaryRef settings) {
    CPrefManager& prefs = Prefs();
    prefs.SetUInt32(kEncodingKey, UInt32(ts::GetInt(settings, kEncodingKey, 0)));
    for (CFStringRef key : {kBytesPerRowKey, kIntervalKey})
        prefs.SetShort(key, SInt16(ts::GetInt(settings, key, 16)));
    for (CFStringRef key : {kBlankLinesKey, kDotControlKey, kDot8BitKey})
        prefs.SetBoolean(key, ts::GetBool(settings, key));
    CFTypeRef file = CFDictionaryGetValue(settings, kLastFileKey);
    if (file && CFGetTypeID(file) == CFURLGetTypeID())
        prefs.SetFileURL(kLastFileKey, const_cast<NSURL*>(static_cast<const NSURL*>(file)));
}

OSStatus RunHexDumpFileDialog() {
    auto settings = Adopt(CreateHexDumpSettingsFromPrefs());
    auto* controller = new HexDumpDialogController(true);
    // A null dictionary means no choice was made, so nothing is saved or dumped. Saving comes
    // before queuing, so the choice is remembered even if the dump fails.
    const OSStatus status = controller->Run(nullptr, settings.Get(), CFSTR("Dump"), false, [](CFDictionaryRef chosen) {
        if (!chosen)
            return;
        SaveHexDumpSettings(chosen);
        // The job runs after this callback has returned, so it carries its own reference to the
        // dictionary.
        ObjectRef<CFDictionaryRef> kept(chosen);
        Later([kept] { return DumpFile(kept.Get()); });
    });
    ShowStatus(status);
    return noErr;
}

OSStatus RunHexDumpFrontDocumentDialog(CTextView* view) {
    auto settings = Adopt(CreateHexDumpSettingsFromPrefs());
    auto internal = Adopt(ts::CreateMutableCopy(settings.Get()));
    // The dialog starts from the document's own encoding. The saved one stands when the view has
    // no document, and is what HexDumpFrontDocumentWithSavedSettings uses.
    if (CTextDocument* document = view->GetDocument())
        ts::SetInt(internal.Get(), kEncodingKey, SInt32(document->GetTextEncoding()));
    // The job keeps the text storage and not the view, since the window can close before the job
    // runs; it then looks for a view that still shows this storage.
    SmartPtr<CTextStorage> storage(view->GetTextStorage());
    auto* controller = new HexDumpDialogController(false);
    const OSStatus status = controller->Run(view->CView::GetWindow(), internal.Get(), CFSTR("Dump"), true,
                                            [storage](CFDictionaryRef chosen) {
                                                if (!chosen)
                                                    return;
                                                SaveHexDumpSettings(chosen);
                                                const HexDumpOptions options = OptionsOf(chosen);
                                                Later([storage, options]() -> OSStatus {
                                                    CTextView* live = CTextView::FindLiveViewOfStorage(storage.Get());
                                                    return live ? HexDumpFrontDocumentText(live, options)
                                                                : OSStatus(errAENoSuchObject);
                                                });
                                            });
    ShowStatus(status);
    return noErr;
}

// Dumps at once, without Later or ShowStatus, and hands the status to the caller.
OSStatus HexDumpFrontDocumentWithSavedSettings(CTextView* view) {
    if (!view)
        return paramErr;
    auto settings = Adopt(CreateHexDumpSettingsFromPrefs());
    return HexDumpFrontDocumentText(view, OptionsOf(settings.Get()));
}
