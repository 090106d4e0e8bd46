// CTextView: Insert File Contents, Insert File Paths and Insert Folder
// Listing. Each asks for its items in an open panel run as a sheet on the
// view's window, with the options in its accessory view (set as the
// choices were last stored). Chosen files are read as text, never run.

#include "textview/CTextView.h"

#include "AppKit/NSOpenPanel.h"
#include "CoreServices/Files.h"
#include "documents/TextFileReader.h"
#include "foundation/AppIdentity.h"
#include "foundation/CPrefManager.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/Exception.h"
#include "foundation/FSRefHolder.h"
#include "foundation/FolderScanning.h"
#include "foundation/ObjectRef.h"
#include "textview/InsertPanelDelegates.h"
#include "textview/TextViewCommands.h"
#include "windows/CWindow.h"

#include <algorithm>
#include <filesystem>

namespace {

// Turns the items chosen in an open panel into a single insertion of text. RunInsertPanel sets up
// the panel and its options and returns while the sheet is still open; the sheet's completion
// block then stores the options, calls InsertFiles, InsertListing or InsertPaths, and hands the
// status to ShowErrorAlert. InsertFiles and InsertListing gather their whole text before they
// touch the document, so one unreadable item leaves it unchanged.
const char16_t kSeparatorLine[] =
    u"--------------------------------------------------------------------------------\n";

// The name travels with the text because files are sorted after reading and the separator heading
// needs it. Its length is 0 when it could not be converted.
struct FileText {
    HFSUniStr255 name{};
    std::u16string text;
};

CFStringRef const kSeparatorsKey = CFSTR("InsertFilesIncludesSeparators");
CFStringRef const kInvisiblesKey = CFSTR("InsertListingShowInvisibles");
CFStringRef const kFlatStyleKey = CFSTR("InsertListingUseFlatStyle");

bool Preference(CFStringRef key) {
    CPrefManager* prefs = CPrefManager::Shared();
    return prefs && prefs->GetBoolean(key);
}

void StorePreference(CFStringRef key, bool value) {
    if (CPrefManager* prefs = CPrefManager::Shared())
        prefs->SetBoolean(key, value);
}

// The caller owns the result, and a null means that the string could not be made; the UTF-16 units
// are copied.
CFStringRef CreateString(const std::u16string& text) {
    return CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(text.data()), CFIndex(text.size()));
}

// The file's text in the program's reading, or *err.
bool ReadFileText(const std::string& path, FileText* out, OSStatus* err) {
    auto url = Adopt(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                             CFIndex(path.size()), false));
    if (!url) {
        *err = fnfErr;
        return false;
    }
    UniCharCount length = 0;
    bool borrowed = false;
    TextEncoding encoding = 0;
    *err = noErr;
    UniChar* chars = ReadTextFileFromURLWithDefaults(url.Get(), &length, &borrowed, &encoding, err);
    // A null buffer is an error only when a length was reported: null with length 0 is an empty
    // file, which succeeds with empty text.
    if (!chars && *err == noErr && length > 0)
        *err = memFullErr;
    if (*err != noErr)
        return false;
    if (chars)
        out->text.assign(reinterpret_cast<const char16_t*>(chars), size_t(length));
    // The characters have been copied by now. A borrowed buffer belongs to someone else and must
    // not be deleted; otherwise this function has to free it.
    if (!borrowed)
        delete[] chars;
    auto name = Adopt(CFStringCreateWithUTF8(std::filesystem::path(path).filename().string()));
    // A name that cannot be converted does not fail the read; the file is then sorted and headed
    // with an empty name.
    if (!name || FSGetHFSUniStrFromString(name.Get(), &out->name) != noErr)
        out->name.length = 0;
    return true;
}

std::u16string NameText(const HFSUniStr255& name) {
    return std::u16string(reinterpret_cast<const char16_t*>(name.unicode), name.length);
}

}  // namespace

OSStatus CTextView::RunInsertPanel(UInt32 command) {
    NSOpenPanel* panel = NSOpenPanel::openPanel();
    panel->setAllowsMultipleSelection(true);
    // File contents allow only files and a listing only folders, while paths may be of either
    // kind. For a listing, packages open like folders, so that a folder inside one can be chosen.
    panel->setCanChooseFiles(command != kCmdInsertFolderListing);
    panel->setCanChooseDirectories(command != kCmdInsertFileContents);
    panel->setTreatsFilePackagesAsDirectories(command == kCmdInsertFolderListing);
    // The options are the accessory's, starting from the choices last stored.
    ObjectRef<InsertFilesPanelDelegate*> files;
    // At most one of the two delegates is set, and the completion block tells the commands apart
    // by which one it is. Capturing these references keeps the accessory's controls alive until
    // the sheet is answered.
    ObjectRef<InsertListingPanelDelegate*> listing;
    if (command == kCmdInsertFileContents) {
        files = Adopt(new InsertFilesPanelDelegate(Preference(kSeparatorsKey)));
        panel->setAccessoryView(files->accessoryView());
    } else if (command == kCmdInsertFolderListing) {
        listing = Adopt(new InsertListingPanelDelegate(Preference(kInvisiblesKey), Preference(kFlatStyleKey)
                                                                                       ? kListingStyleFlat
                                                                                       : kListingStyleIndented));
        panel->setAccessoryView(listing->accessoryView());
    }
    CWindow* window = CView::GetWindow();
    if (!window)
        return paramErr;
    // The noErr returned below means only that the sheet was started; errors of the insertion
    // itself appear later, through the alert.
    panel->beginSheetForWindowRef(window->GetWindowRef(), [this, panel, command, files,
                                                           listing](NSOpenPanelResponse response) {
        // The view can be closed while the sheet is up, so this check must come before any use of
        // its members. Cancelling leaves the stored options as they were.
        if (response != NSModalResponseOK || !IsLiveView(this))
            return;
        const std::vector<std::string>& paths = panel->paths();
        OSStatus status = noErr;
        try {
            if (files) {
                const bool separators = files->includeSeparators()->boolValue();
                StorePreference(kSeparatorsKey, separators);
                status = InsertFiles(paths, separators);
            } else if (listing) {
                const bool invisibles = listing->showInvisibles()->boolValue();
                const bool flat = listing->listingStyle()->integerValue() == kListingStyleFlat;
                StorePreference(kInvisiblesKey, invisibles);
                StorePreference(kFlatStyleKey, flat);
                status = InsertListing(paths, invisibles, flat);
            } else {
                status = InsertPaths(paths);
            }
        } catch (const Exception& exception) {
            status = exception.GetError();
        }
        ShowErrorAlert(status);
    });
    return noErr;
}

OSErr CTextView::InsertFiles(const std::vector<std::string>& paths, bool withSeparators) {
    std::vector<FileText> files(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        OSStatus err = noErr;
        // The first file that fails ends the command before anything is inserted.
        if (!ReadFileText(paths[i], &files[i], &err))
            return OSErr(err);
    }
    // The order follows the names, not the order of choosing. The sort is stable, so files of the
    // same name from different folders keep the order in which the panel gave them.
    std::stable_sort(files.begin(), files.end(),
                     [](const FileText& a, const FileText& b) { return CompareHFSNames(&a.name, &b.name) < 0; });
    std::u16string inserted;
    for (const FileText& file : files) {
        // A file named a.txt that holds "x" adds the dashed line, then "a.txt:" on a line of its
        // own, then "x". Without separators the texts follow each other directly.
        if (withSeparators)
            inserted += kSeparatorLine + NameText(file.name) + u":\n";
        inserted += file.text;
    }
    auto text = Adopt(CreateString(inserted));
    if (!text)
        return memFullErr;
    const OSStatus status = InsertText(text.Get(), CFSTR("Insert File"), true);
    if (status == noErr)
        ScrollSelectionIntoView(false, false);
    return OSErr(status);
}

OSStatus CTextView::InsertPaths(const std::vector<std::string>& paths) {
    if (paths.empty()) {
        PlayAlertSound();
        return noErr;
    }
    std::string joined;
    // The newline goes only between paths: "/a" and "/b" give "/a", a newline and "/b", with none
    // at the end.
    for (const std::string& path : paths)
        joined += (joined.empty() ? "" : "\n") + path;
    auto text = Adopt(CFStringCreateWithUTF8(joined));
    if (!text)
        return memFullErr;
    SInt32 start = 0;
    GetSelection(&start, nullptr);
    // The start of the selection is passed for both ends, which makes the range empty: the paths
    // go in front of the selected text instead of replacing it.
    return ReplaceRange(text.Get(), start, start, CFSTR("Insert Path"), true);
}

OSStatus CTextView::InsertListing(const std::vector<std::string>& folders, bool showInvisibles, bool flat) {
    // Subfolders are always listed; the flat style differs by asking for full paths.
    UInt32 flags = kFolderListingRecursive;
    if (showInvisibles)
        flags |= kFolderListingInvisibles;
    if (flat)
        flags |= kFolderListingFullPaths;
    auto listing = Adopt(CFStringCreateMutable(nullptr, 0));
    for (const std::string& folder : folders) {
        OSStatus err = noErr;
        auto url = Adopt(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(folder.data()),
                                                                 CFIndex(folder.size()), true));
        NSString* one = url ? CreateFolderListing(const_cast<NSURL*>(url.Get()), flags, &err)
                            : nullptr;
        // When the URL could not be made, err is still noErr, so fnfErr stands in for it.
        // Returning noErr here would hide the failure from the user.
        if (!one)
            return err ? err : OSStatus(fnfErr);
        CFStringAppend(listing.Get(), one);
    }
    if (CFStringGetLength(listing.Get()) == 0) {
        PlayAlertSound();
        return noErr;
    }
    // With at most one selected range a plain insertion is enough. With more, the listing goes in
    // at several places, and the steps below select the inserted copies afterwards.
    if (CountSelectedRanges() < 2)
        return InsertText(listing.Get(), CFSTR("Insert Listing"), false);
    std::u16string chars(size_t(CFStringGetLength(listing.Get())), u'\0');
    CFStringGetCharacters(listing.Get(), CFRangeMake(0, CFIndex(chars.size())), reinterpret_cast<UniChar*>(chars.data()));
    CRangeList* made = nullptr;
    // The ranges must be worked out before InsertText, while the selection still shows where the
    // text will go. They are applied only after the insertion has succeeded, because they refer to
    // the changed text.
    if (OSErr err = MakeInsertionRanges(reinterpret_cast<const UniChar*>(chars.data()), SInt32(chars.size()), &made,
                                        false))
        return err;
    std::unique_ptr<CRangeList> ranges(made);
    if (OSStatus status = InsertText(listing.Get(), CFSTR("Insert Listing"), false))
        return status;
    return ranges ? SetSelectionRanges(ranges.get()) : OSStatus(noErr);
}
