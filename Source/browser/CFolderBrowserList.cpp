/*
 * Shows folders on disk and the members of zip and tar archives as one outline that can be
 * expanded, selected and dragged. A disk folder is read when it is expanded and emptied when it is
 * collapsed, while an archive's whole listing is turned into nodes as soon as its file is added.
 * Refreshing deletes nodes and builds new ones, so state is carried across as URLs: collect them,
 * rebuild, expand, then select. A watched folder that changes starts a short timer, and the timer
 * does the refresh. Trouble with an archive is kept as a message in the list until the owner takes
 * it.
 */
#include "browser/CFolderBrowserList.h"

#include "CoreFoundation/CFNumber.h"
#include "Graphics/NSFont.h"
#include "HIToolbox/HITheme.h"
#include "documents/CFolderSubscription.h"
#include "files/TarArchiveReader.h"
#include "files/ZipArchiveReader.h"
#include "files/ZipReaderHelper.h"
#include "foundation/CPrefManager.h"
#include "foundation/FileTypeTests.h"
#include "controls/DragUtilities.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <unicode/ucol.h>
#include <unicode/ustring.h>

namespace {

// Long enough to gather a burst of changes in a folder into one refresh, as a node runs one timer
// at a time.
constexpr double kRefreshDelay = 0.05;

bool EndsWithNoCase(const std::string& text, const char* suffix) {
    const size_t length = std::strlen(suffix);
    // The length is tested first, since a shorter text would put the pointer before its start.
    return text.size() >= length && strcasecmp(text.c_str() + text.size() - length, suffix) == 0;
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    // "/a/b.zip" gives "b.zip"; a path without a slash is its own name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name to show: UTF-8 as it is, other bytes as Latin-1 (a name that is
// not valid UTF-8 still shows and still opens by its own bytes).
ObjectRef<CFStringRef> DisplayName(const std::string& bytes) {
    CFStringRef text = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(bytes.data()),
                                               CFIndex(bytes.size()), kCFStringEncodingUTF8, false);
    if (!text)
        text = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), CFIndex(bytes.size()),
                                       kCFStringEncodingISOLatin1, false);
    return Adopt(text);
}

// The caller releases the URL. Whether it is a folder is taken from the argument and not looked up
// on disk.
CFURLRef FileURLOfPath(const std::string& path, bool isFolder) {
    return CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                   CFIndex(path.size()), isFolder);
}

// Gives null for a missing value or one of another type, so an odd listing entry is skipped and
// not misread. The string still belongs to the dictionary.
CFStringRef StringValue(CFDictionaryRef entry, CFStringRef key) {
    CFTypeRef value = entry ? CFDictionaryGetValue(entry, key) : nullptr;
    return value && CFGetTypeID(value) == CFStringGetTypeID() ? static_cast<CFStringRef>(value) : nullptr;
}

CFArrayRef ArrayValue(CFDictionaryRef entry, CFStringRef key) {
    CFTypeRef value = entry ? CFDictionaryGetValue(entry, key) : nullptr;
    return value && CFGetTypeID(value) == CFArrayGetTypeID() ? static_cast<CFArrayRef>(value) : nullptr;
}

// Zip and tar listings have the same shape under different keys; with this table one piece of code
// can walk both.
struct ArchiveKeys {
    CFStringRef type, name, path, items, directory, file;
};

// Every kind but tar gets the zip keys, so a caller has to deal with plain items and notes before
// asking.
ArchiveKeys KeysOf(FolderItemKind kind) {
    if (kind == FolderItemKind::kTar)
        return {kTarTypeKey, kTarNameKey, kTarPathKey, kTarItemsKey, kTarTypeDirectory, kTarTypeFile};
    return {kZipEntryTypeKey, kZipEntryNameKey, kZipEntryPathKey, kZipItemsKey, kZipTypeDirectory, kZipTypeFile};
}

// One folder's entries read in one pass: names with whether each is a folder
// (links followed; a dangling link is a file).
struct FolderEntry {
    std::string name;
    bool isFolder;
};

// The limit counts entries as read, before any filtering. A folder that can't be opened looks the
// same as an empty one.
std::vector<FolderEntry> ReadFolder(const std::string& path, size_t limit, bool* truncated) {
    std::vector<FolderEntry> entries;
    *truncated = false;
    DIR* folder = opendir(path.c_str());
    if (!folder)
        return entries;
    const int fd = dirfd(folder);
    while (dirent* entry = readdir(folder)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        // Tested when a further entry turns up, so a folder with exactly the limit is not called
        // truncated.
        if (entries.size() >= limit) {
            *truncated = true;
            break;
        }
        bool isFolder = entry->d_type == DT_DIR;
        // Most systems give the type with the entry; only links and unknown types cost an extra
        // look, which follows the link.
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            isFolder = fstatat(fd, entry->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
        }
        entries.push_back({entry->d_name, isFolder});
    }
    // This closes fd as well, so it must not be closed on its own.
    closedir(folder);
    return entries;
}

// The Finder's order: by name, numbers by value, case and accents aside.
// Each name gets its collation key once, so sorting compares bytes.
class NameOrder {
public:
    NameOrder() {
        UErrorCode error = U_ZERO_ERROR;
        fCollator = ucol_open("", &error);
        if (fCollator) {
            // Compares digits as numbers, so "file2" comes before "file10"; the strength below
            // leaves case out.
            ucol_setAttribute(fCollator, UCOL_NUMERIC_COLLATION, UCOL_ON, &error);
            ucol_setStrength(fCollator, UCOL_SECONDARY);
        }
    }
    ~NameOrder() {
        if (fCollator)
            ucol_close(fCollator);
    }
    // Without a collator, or when the conversion fails, the name itself is the key, so sorting
    // still works, by plain bytes.
    std::string KeyOf(const std::string& name) const {
        if (!fCollator)
            return name;
        UErrorCode error = U_ZERO_ERROR;
        // UTF-16 never needs more units than UTF-8 has bytes, so this size, with one more for the
        // end, is enough.
        std::vector<UChar> units(name.size() + 1);
        int32_t length = 0;
        u_strFromUTF8Lenient(units.data(), int32_t(units.size()), &length, name.data(), int32_t(name.size()), &error);
        if (U_FAILURE(error))
            return name;
        std::string key(64, '\0');
        int32_t needed = ucol_getSortKey(fCollator, units.data(), length, reinterpret_cast<uint8_t*>(key.data()),
                                         int32_t(key.size()));
        // The first call reports the length it needs even when the buffer is too small: a key of
        // 100 bytes doesn't fit into 64 and is made again at full size.
        if (needed > int32_t(key.size())) {
            key.resize(size_t(needed));
            needed = ucol_getSortKey(fCollator, units.data(), length, reinterpret_cast<uint8_t*>(key.data()), needed);
        }
        // Cut to the bytes really used, so the unused zeros of the buffer don't take part in the
        // comparison.
        key.resize(needed > 0 ? size_t(needed) : 0);
        return key;
    }

private:
    UCollator* fCollator = nullptr;
};

// Gives the end of the sentence that NoteArchiveProblem builds; a status without words of its own
// shows as its number.
std::string Describe(OSStatus status) {
    switch (status) {
        case kZipBadArchiveErr: return "it is damaged or not a zip archive";
        case kZipSuspectRatioErr: return "an entry would inflate far past its stored size";
        case memFullErr: return "an entry is too large";
        case kTarTruncatedMemberErr: return "it ends inside a member";
        case kZipCRCErr: return "an entry does not match its checksum";
        default: return "error " + std::to_string(status);
    }
}

}  // namespace

// --- CFolderBrowserNode ----------------------------------------------------------------------

CFolderBrowserNode::CFolderBrowserNode(CFolderBrowserList* list, FolderItemKind kind, std::string path,
                                       CFDictionaryRef entry, bool isFolder, CFStringRef name)
    : CHierNode(list, isFolder),
      fBrowser(list),
      fKind(kind),
      fPath(std::move(path)),
      fEntry(entry),
      fName(name),
      fIsFolder(isFolder) {}

CFolderBrowserNode::~CFolderBrowserNode() {
    // Deleted with the node, so that it can't fire for one that is gone.
    delete fRefreshTimer;
    // An extracted copy lives only as long as its node. Refreshing or collapsing can delete the
    // node, so a path from MaterializeMember is not one to keep for long.
    if (!fMemberFile.empty() && IsArchiveMember())
        unlink(fMemberFile.c_str());
}

// Disk items and the archive file itself get a file URL, members get one that names both the
// archive and the place inside it, and notes get null. The caller releases it.
CFURLRef CFolderBrowserNode::CopyURL() const {
    // The top row acts as a folder in the tree but is a file on disk, so its URL is made without
    // the folder flag.
    if (fKind == FolderItemKind::kPlain || fIsTop)
        return FileURLOfPath(fPath, fIsFolder && !fIsTop);
    if (fKind == FolderItemKind::kNote)
        return nullptr;
    const ArchiveKeys keys = KeysOf(fKind);
    auto archive = Adopt(FileURLOfPath(fPath, false));
    CFStringRef path = StringValue(fEntry.Get(), keys.path);
    CFStringRef name = StringValue(fEntry.Get(), keys.name);
    OSStatus status = noErr;
    if (!path)
        return nullptr;
    return fKind == FolderItemKind::kTar ? CreateTarballMemberURL(archive.Get(), path, name, &status)
                                         : CreateZipFileURL(archive.Get(), path, name, &status);
}

// Gives a path that can be opened: the item's own on disk, or a temporary copy for a member. The
// copy is made at the first call and reused after that.
std::string CFolderBrowserNode::MaterializeMember(OSStatus* status) {
    *status = noErr;
    if (!IsArchiveMember())
        return fPath;
    if (!fMemberFile.empty())
        return fMemberFile;
    auto url = Adopt(CopyURL());
    FSRef file{};
    *status = !url ? paramErr
                   : fKind == FolderItemKind::kTar ? ExtractTarballMemberToTemporaryFile(url.Get(), &file)
                                                   : ExtractZipEntryToTemporaryFile(url.Get(), &file, nullptr);
    // Set only on success, so after a failure the next call tries the extraction again.
    if (*status == noErr)
        fMemberFile = _FSRefGetPath(&file);
    return fMemberFile;
}

// Finds a link that leads back to a folder already open above it. With /a in the list and
// /a/b/back linking to /a, "back" resolves to /a, which is its own ancestor.
bool CFolderBrowserNode::IsLoopingLink() const {
    char resolved[PATH_MAX] = {};
    // A path that can't be resolved is not taken for a loop; reading it then simply finds nothing.
    if (!realpath(fPath.c_str(), resolved))
        return false;
    const std::string target = resolved;
    for (CHierNode* node = GetParentNode(); node && !node->IsRoot(); node = node->GetParentNode()) {
        auto* folder = dynamic_cast<CFolderBrowserNode*>(node);
        char ancestor[PATH_MAX] = {};
        if (folder && folder->fKind == FolderItemKind::kPlain && realpath(folder->fPath.c_str(), ancestor) &&
            target == ancestor)
            return true;
    }
    return false;
}

// Reads the folder, drops what the filter refuses, sorts the rest and adds one node for each.
// Archive nodes return at once, as AddItem has already built their members.
OSStatus CFolderBrowserNode::LoadChildren() {
    if (fKind != FolderItemKind::kPlain || !fIsFolder)
        return noErr;
    // Emptied first, so that reading a folder twice doesn't list its items twice.
    DeleteChildren();
    // A looping link stays an empty folder; otherwise it could be opened inside itself without
    // end.
    if (IsLoopingLink())
        return noErr;
    bool truncated = false;
    std::vector<FolderEntry> entries = ReadFolder(fPath, kFolderListingLimit, &truncated);
    // Filtered before sorting, so collation keys are made only for names that will show.
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const FolderEntry& entry) {
                                     return !fBrowser->IncludeItem(fPath + "/" + entry.name, entry.name, entry.isFolder);
                                 }),
                  entries.end());
    // Opened once, at the first listing, and shared by all folders after that.
    static const NameOrder order;
    // Holds pointers into entries, so entries must not grow or shrink from here on.
    std::vector<std::pair<std::string, const FolderEntry*>> keyed;
    keyed.reserve(entries.size());
    for (const FolderEntry& entry : entries)
        keyed.push_back({order.KeyOf(entry.name), &entry});
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    StBigListUpdate batch(fBrowser->GetRecord());
    for (const auto& [key, entry] : keyed)
        fBrowser->AddItem(this, fPath + "/" + entry->name, entry->isFolder);
    if (truncated) {
        // The number is what was read from disk, so with a filter in force fewer rows than that
        // may stand above the note.
        auto note = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("(only the first %zu items are shown)"),
                                                   kFolderListingLimit));
        auto* node = new CFolderBrowserNode(fBrowser, FolderItemKind::kNote, fPath, nullptr, false, note.Get());
        // Rows are made only when this folder is itself visible and open; otherwise the node waits
        // for the next expansion.
        HasRow() && fExpanded ? AddLastChildWithRows(node) : AddLastChild(node);
    }
    return noErr;
}

// Builds nodes for a whole archive folder, with its subfolders by recursion, in the order of the
// listing. The panel's filter is not asked; the two flags stand in for the show mode.
void CFolderBrowserNode::AddArchiveMembers(CFArrayRef items, FolderItemKind kind, bool textOnly, bool showHidden) {
    const ArchiveKeys keys = KeysOf(kind);
    size_t added = 0;
    for (CFIndex i = 0; items && i < CFArrayGetCount(items); ++i) {
        // Counts the members kept in this one folder, so skipped entries don't use up the limit
        // and each subfolder has its own.
        if (added == kFolderListingLimit) {
            // An archive folder of very many members lists as many as a disk folder does.
            auto note = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("(only the first %zu items are shown)"),
                                                       kFolderListingLimit));
            AddLastChild(new CFolderBrowserNode(fBrowser, FolderItemKind::kNote, fPath, nullptr, false, note.Get()));
            break;
        }
        auto entry = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(items, i));
        // An entry that is no dictionary, or lacks a name or type, is passed over and the rest
        // still lists.
        if (!entry || CFGetTypeID(entry) != CFDictionaryGetTypeID())
            continue;
        CFStringRef name = StringValue(entry, keys.name);
        CFStringRef type = StringValue(entry, keys.type);
        // Mac zip files keep resource forks and other metadata in a "__MACOSX" folder, which is of
        // no use to the reader of the list.
        if (!name || !type || (kind == FolderItemKind::kZip && CFEqual(name, CFSTR("__MACOSX"))))
            continue;
        if (!showHidden && CFStringHasPrefix(name, CFSTR(".")))
            continue;
        const bool isFolder = CFEqual(type, keys.directory);
        // The name alone decides here, since looking at the contents would mean extracting each
        // member. Folders stay in, even when none of their members pass.
        if (textOnly && !isFolder && !FileNameIsText(name))
            continue;
        // The node gets the archive's path and its own entry; CopyURL needs both to name the
        // member.
        auto* node = new CFolderBrowserNode(fBrowser, kind, fPath, entry, isFolder, name);
        AddLastChild(node);
        ++added;
        if (isFolder)
            node->AddArchiveMembers(ArrayValue(entry, keys.items), kind, textOnly, showHidden);
    }
}

// The children are read before the base class is called, because that is what opens the rows for
// them.
void CFolderBrowserNode::Expand(bool recursive) {
    if (fKind == FolderItemKind::kPlain && fIsFolder && !fExpanded) {
        LoadChildren();
        // Made only when there is none yet. A folder for which no reference can be made still
        // opens but isn't watched.
        if (!fSubscription && GetList()) {
            FSRef ref{};
            if (_FSPathMakeRef(fPath, 0, &ref, nullptr) == noErr)
                fSubscription.reset(CFolderSubscription::Create(&ref, kFolderSubscriptionWatch |
                                                                          kFolderSubscriptionPollWhenWatchFails,
                                                                this));
        }
        if (!HasChildren() && HasRow()) {
            // An empty folder keeps its triangle open.
            SetTwist(2, true);
            fExpanded = true;
            return;
        }
    }
    CHierNode::Expand(recursive);
}

void CFolderBrowserNode::Collapse(bool recursive) {
    // The counterpart to the empty folder in Expand: there are no rows to take away, only the
    // triangle and the watch.
    if (fKind == FolderItemKind::kPlain && fIsFolder && fExpanded && !HasChildren() && HasRow()) {
        fExpanded = false;
        SetTwist(1, true);
        fSubscription.reset();
        return;
    }
    // The base class closes the rows first, and only then are the nodes deleted.
    CHierNode::Collapse(recursive);
    if (fKind == FolderItemKind::kPlain && fIsFolder) {
        // Emptied so that the next Expand reads the folder afresh. Archive folders keep their
        // nodes, as nothing would load them again.
        DeleteChildren();
        fSubscription.reset();
        SetTwist(1, false);
    }
}

CHierListItem* CFolderBrowserNode::NewListItem() {
    auto* item = new CFolderBrowserListItem(fBrowser, this);
    // The triangle starts in the node's present state, so a row made anew for an open folder
    // doesn't look closed.
    item->SetTwistState(fIsFolder ? (fExpanded ? CTwistListItem::kTwistExpanded : CTwistListItem::kTwistCollapsed)
                                  : CTwistListItem::kNoTwist,
                        false);
    return item;
}

void CFolderBrowserNode::ListenToMessage(CFStringRef message, TObject*, void*) {
    if (CFStringCompare(message, CFSTR("FolderSubscription_FolderModified"), 0) != kCFCompareEqualTo)
        return;
    // A closed folder needs no refresh, as it is read again when opened. With a timer already
    // waiting, a further message adds nothing.
    if (fExpanded && !fRefreshTimer)
        fRefreshTimer = CTimer::NewTimer(this, 0, nullptr, kRefreshDelay, true);
}

void CFolderBrowserNode::TimerFired(CTimer*, UInt32, void*) {
    // A refresh would delete nodes that the click may still be using, so the timer is left running
    // and tries again.
    if (fBrowser && fBrowser->IsTrackingClick())
        return;  // again in 0.05 s
    // The field is cleared before the refresh, so a change that comes in meanwhile can start a new
    // timer. The old one is deleted at the end through the local copy.
    CTimer* timer = fRefreshTimer;
    fRefreshTimer = nullptr;
    Refresh();
    delete timer;
}

void CFolderBrowserNode::Refresh() {
    if (!fBrowser || !fExpanded)
        return;
    // Taken for the whole list and before anything is deleted; the nodes below this folder won't
    // survive, but their URLs do. The 3 means files and folders.
    const auto selected = fBrowser->CopySelectedURLs(3);
    const auto expanded = fBrowser->CopyExpandedURLs();
    {
        StBigListUpdate batch(fBrowser->GetRecord());
        // Calls the base class directly, past this class's own handling of empty folders; the
        // lines below clear children, watch and state in either case.
        CHierNode::Collapse(false);
        DeleteChildren();
        fSubscription.reset();
        // Must be false before the folder is opened again, as Expand reads the disk only for a
        // closed folder.
        fExpanded = false;
        // This folder was open, so its own URL is normally in the list and it is opened here along
        // with the folders below it.
        fBrowser->RestoreExpandedURLs(expanded);
        // Catches the case where its URL found no match, so the folder never ends up closed by a
        // refresh.
        if (!fExpanded)
            Expand(false);
        fBrowser->SelectURLs(selected);
    }
    fBrowser->InvalidateAll();
}

// --- CFolderBrowserListItem -------------------------------------------------------------------

CFolderBrowserListItem::CFolderBrowserListItem(CBigList* list, CFolderBrowserNode* node)
    : CHierListItem(list, node) {}

void CFolderBrowserListItem::Draw(Rect& rowRect, HIShapeRef update, CGContextRef context) {
    CHierListItem::Draw(rowRect, update, context);
    auto* node = static_cast<CFolderBrowserNode*>(GetNode());
    if (!node || !node->GetName())
        return;
    ObjectRef<CFStringRef> name(node->GetName());
    // An application folder such as "Tool.app" is drawn as "Tool". Only the drawn text changes;
    // the node keeps its full name for copying.
    if (!node->IsArchiveMember() && node->IsFolder() && CFStringHasSuffix(name, CFSTR(".app")))
        name = Adopt(CFStringCreateWithSubstring(nullptr, name, CFRangeMake(0, CFStringGetLength(name) - 4)));
    const Rect content = GetContentRect(rowRect);
    HIThemeTextInfo info;
    info.fontID = kThemeSmallSystemFont;
    info.truncationPosition = kHIThemeTextTruncationEnd;
    info.truncationMaxLines = 1;
    CGFloat width = 0, height = 0, baseline = 0;
    HIThemeGetTextDimensions(name, 0, &info, &width, &height, &baseline);
    const float left = content.left + 5;
    const float available = content.right - left;
    // Worked out anew at each draw, so it follows the width of the column.
    fTruncated = float(width) > available;
    // Centres the text in the row: in a row from 0 to 18, text 12 high starts at 3.
    const float top = (rowRect.top + rowRect.bottom - float(height)) / 2;
    const HIRect box = CGRectMake(left, top, available, float(height) + 1);
    // Selection is tested first, so a selected note is white like any other selected row and not
    // grey.
    if (IsSelected())
        HIThemeSetTextFill(kThemeTextColorWhite, nullptr, context, kHIThemeOrientationNormal);
    else if (node->IsNote())
        CGContextSetRGBFillColor(context, 0.45f, 0.45f, 0.45f, 1);
    else
        CGContextSetRGBFillColor(context, 0, 0, 0, 1);
    HIThemeDrawTextBox(name, &box, &info, context, kHIThemeOrientationNormal);
}

// --- CFolderBrowserList -----------------------------------------------------------------------

CFolderBrowserList::CFolderBrowserList(Rect bounds, BigListGraphicsDelegate* delegate)
    : CHierList(bounds, delegate, true, 18, true, true, 'FBLD') {}

CFolderBrowserList::~CFolderBrowserList() = default;

OSStatus CFolderBrowserList::Create(bool acceptsDrops) {
    const OSStatus status = CHierList::Create(acceptsDrops);
    // Done only after the base class has made the list successfully.
    if (status == noErr)
        SetAlternatingRowColors(true);
    return status;
}

CHierNode* CFolderBrowserList::CreateRootNode() {
    // A nameless folder with an empty path; SetRootFolder gives it a real one later, and the other
    // nodes hang below it.
    return new CFolderBrowserNode(this, FolderItemKind::kPlain, std::string(), nullptr, true, nullptr);
}

bool CFolderBrowserList::IncludeItem(const std::string& path, const std::string& name, bool isFolder) const {
    // Without a filter everything is listed.
    return !fFilter || fFilter(path, name, isFolder);
}

// Makes the node for one path: a plain item, or an archive with all its members. Null means that
// there was no parent or that the archive couldn't be listed.
CFolderBrowserNode* CFolderBrowserList::AddItem(CFolderBrowserNode* parent, const std::string& path, bool isFolder) {
    if (!parent)
        return nullptr;
    const std::string name = BaseName(path);
    // Rows are needed only when the parent is on screen and open; in a closed parent the node
    // alone is enough.
    const bool withRows = parent->HasRow() && parent->IsExpanded();
    auto add = [&](CFolderBrowserNode* node) {
        withRows ? parent->AddLastChildWithRows(node) : parent->AddLastChild(node);
        return node;
    };
    // Archives are told by their names first, so that a large folder is not opened file by file.
    const bool zipName = EndsWithNoCase(name, ".zip") || EndsWithNoCase(name, ".epub") || EndsWithNoCase(name, ".jar");
    const bool tarName = EndsWithNoCase(name, ".tar") || EndsWithNoCase(name, ".tgz") || EndsWithNoCase(name, ".tbz") ||
                         EndsWithNoCase(name, ".tar.gz") || EndsWithNoCase(name, ".tar.bz2");
    // A folder named "x.zip" stays a folder. A file with such a name must also pass the test of
    // its contents, or it ends as a plain item at the bottom.
    if (!isFolder && (zipName || tarName)) {
        FSRef ref{};
        const bool resolved = _FSPathMakeRef(path, 0, &ref, nullptr) == noErr;
        const bool isZip = resolved && zipName && FSRefIsZipArchive(&ref, nullptr);
        const bool isTar = resolved && !isZip && tarName && PathIsTarArchive(path.c_str());
        if (isZip || isTar) {
            OSStatus status = noErr;
            const FolderItemKind kind = isZip ? FolderItemKind::kZip : FolderItemKind::kTar;
            auto listing = Adopt(isZip ? CopyZipArchiveListing(&ref, &status) : CopyTarArchiveListing(&ref, &status));
            if (!listing) {
                // The file gets no row, and the owner learns of it through CopyArchiveProblem.
                NoteArchiveProblem(path, status);
                return nullptr;
            }
            auto* top = new CFolderBrowserNode(this, kind, path, listing.Get(), true, DisplayName(name).Get());
            // Marks the node as the archive file itself, so CopyURL and MaterializeMember treat it
            // as an item on disk and not as a member.
            top->fIsTop = true;
            CFArrayRef items = ArrayValue(listing.Get(), KeysOf(kind).items);
            // A single folder at the top shows its contents directly.
            if (items && CFArrayGetCount(items) == 1) {
                auto only = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(items, 0));
                CFStringRef type = StringValue(only, KeysOf(kind).type);
                CFArrayRef inner = ArrayValue(only, KeysOf(kind).items);
                // An archive holding only "src" lists what is in "src". This goes one level down
                // and no further, and an empty single folder is shown itself, so the archive
                // doesn't look empty.
                if (type && CFEqual(type, KeysOf(kind).directory) && inner && CFArrayGetCount(inner) > 0)
                    items = inner;
            }
            // Mode 1 keeps only names that look like text, mode 2 also shows names with a leading
            // dot, and mode 0 shows all but those.
            top->AddArchiveMembers(items, kind, fShowMode == 1, fShowMode == 2);
            if (isTar)
                if (CFTypeRef unsafe = CFDictionaryGetValue(listing.Get(), kTarUnsafeCountKey)) {
                    long count = 0;
                    CFNumberGetValue(static_cast<CFNumberRef>(unsafe), kCFNumberLongType, &count);
                    auto words = Adopt(CFStringCreateWithFormat(
                        nullptr, nullptr, CFSTR("%ld members with absolute names or \"..\" in them were left out of \u201C%@\u201D."),
                        count, DisplayName(name).Get()));
                    fArchiveProblem = words;
                }
            // Hung into the parent last, when its members are already in place.
            return add(top);
        }
    }
    return add(new CFolderBrowserNode(this, FolderItemKind::kPlain, path, nullptr, isFolder, DisplayName(name).Get()));
}

void CFolderBrowserList::SetRootFolder(const std::string& folder) {
    StBigListUpdate batch(fRecord);
    auto* root = static_cast<CFolderBrowserNode*>(fRoot);
    // Always takes the first child until none is left, since each deletion changes the chain. The
    // root node itself stays.
    while (CHierNode* child = root->GetFirstChildNode())
        child->Delete();
    // The path has to be set before LoadChildren, which reads the folder it names.
    root->fPath = folder;
    root->LoadChildren();
    InvalidateAll();
}

void CFolderBrowserList::SetRootItems(const std::vector<std::string>& paths) {
    StBigListUpdate batch(fRecord);
    auto* root = static_cast<CFolderBrowserNode*>(fRoot);
    while (CHierNode* child = root->GetFirstChildNode())
        child->Delete();
    // The items keep the order they are given in, and the filter isn't asked about them.
    for (const std::string& path : paths) {
        struct stat info {};
        const bool isFolder = stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        AddItem(root, path, isFolder);
    }
    // A single item, such as an archive taken as the root, opens at once so that its contents
    // show. When it couldn't be read there is no child to open.
    if (paths.size() == 1)
        if (CHierNode* only = root->GetFirstChildNode())
            only->Expand(false);
    InvalidateAll();
}

CFolderBrowserNode* CFolderBrowserList::GetBrowserNode(int row) const {
    return dynamic_cast<CFolderBrowserNode*>(GetNodeOfRow(row));
}

std::vector<CFolderBrowserNode*> CFolderBrowserList::SelectedNodes() const {
    std::vector<CFolderBrowserNode*> nodes;
    // Goes from top to bottom; the search resumes at row + 1, as it would otherwise find the same
    // row again, and a negative row ends it.
    for (int row = BigListGetFirstSelectedRow(fRecord); row >= 0; row = BigListNextSelectedRow(fRecord, row + 1))
        if (CFolderBrowserNode* node = GetBrowserNode(row); node && !node->IsNote())
            nodes.push_back(node);
    return nodes;
}

std::vector<ObjectRef<CFURLRef>> CFolderBrowserList::CopySelectedURLs(int flags) const {
    std::vector<ObjectRef<CFURLRef>> urls;
    for (CFolderBrowserNode* node : SelectedNodes()) {
        const bool folder = node->IsFolder();
        // Bit 1 asks for files and bit 2 for folders, so 3 takes both. The top row of an archive
        // counts as a folder.
        if ((folder && (flags & 2)) || (!folder && (flags & 1)))
            if (auto url = Adopt(node->CopyURL()))
                urls.push_back(url);
    }
    return urls;
}

// Two URLs match when their absolute text is the same or, for file URLs, when their paths are. A
// missing URL matches nothing.
bool FolderBrowserURLsMatch(CFURLRef a, CFURLRef b) {
    if (!a || !b)
        return false;
    auto absoluteA = Adopt(CFURLCopyAbsoluteURL(a));
    auto absoluteB = Adopt(CFURLCopyAbsoluteURL(b));
    auto textA = Adopt(CFURLCopyFileSystemPath(absoluteA, kCFURLPOSIXPathStyle));
    auto textB = Adopt(CFURLCopyFileSystemPath(absoluteB, kCFURLPOSIXPathStyle));
    if (CFStringCompare(CFURLGetString(absoluteA), CFURLGetString(absoluteB), 0) == kCFCompareEqualTo)
        return true;
    auto schemeA = Adopt(CFURLCopyScheme(absoluteA));
    auto schemeB = Adopt(CFURLCopyScheme(absoluteB));
    const bool files = schemeA && schemeB && CFEqual(schemeA, CFSTR("file")) && CFEqual(schemeB, CFSTR("file"));
    return files && textA && textB && CFEqual(textA, textB);
}

std::vector<ObjectRef<CFURLRef>> CFolderBrowserList::CopyExpandedURLs() const {
    std::vector<ObjectRef<CFURLRef>> urls;
    // Walks the nodes and not the rows; the root is left out, as it is listed anew in any case.
    const_cast<CFolderBrowserList*>(this)->ForEachNode(fRoot, [&](CHierNode* node) -> OSErr {
        auto* folder = dynamic_cast<CFolderBrowserNode*>(node);
        if (folder && !folder->IsRoot() && folder->IsExpanded())
            if (auto url = Adopt(folder->CopyURL()))
                urls.push_back(url);
        return noErr;
    });
    return urls;
}

// Opens the folders whose URLs are given. With /a and /a/b wanted, b has no node until /a is
// opened, so children join the end of the queue after their parent is handled.
void CFolderBrowserList::RestoreExpandedURLs(const std::vector<ObjectRef<CFURLRef>>& urls) {
    std::vector<ObjectRef<CFURLRef>> left = urls;
    // Children read by an expansion come after their parent in the walk.
    std::vector<CHierNode*> pending;
    for (CHierNode* child = fRoot->GetFirstChildNode(); child; child = child->GetNextNode())
        pending.push_back(child);
    // Goes by index because the vector grows inside the loop, which would break an iterator. It
    // stops early once every wanted folder is found.
    for (size_t i = 0; i < pending.size() && !left.empty(); ++i) {
        auto* node = dynamic_cast<CFolderBrowserNode*>(pending[i]);
        if (!node || !node->IsFolder())
            continue;
        auto url = Adopt(node->CopyURL());
        auto match = std::find_if(left.begin(), left.end(),
                                  [&](const ObjectRef<CFURLRef>& candidate) {
                                      return FolderBrowserURLsMatch(candidate.Get(), url.Get());
                                  });
        if (match != left.end()) {
            // Struck off when found, so what remains are folders that are gone or not yet reached.
            left.erase(match);
            if (!node->IsExpanded())
                node->Expand(false);
        }
        for (CHierNode* child = node->GetFirstChildNode(); child; child = child->GetNextNode())
            pending.push_back(child);
    }
}

// Adds to the selection and doesn't clear what was selected before. Only items with a row are
// found, so folders must be opened first.
void CFolderBrowserList::SelectURLs(const std::vector<ObjectRef<CFURLRef>>& urls) {
    for (int row = 0; row < CountRows(); ++row) {
        CFolderBrowserNode* node = GetBrowserNode(row);
        if (!node)
            continue;
        // Null for a note, which then matches none of the wanted URLs.
        auto url = Adopt(node->CopyURL());
        for (const ObjectRef<CFURLRef>& wanted : urls)
            if (FolderBrowserURLsMatch(wanted.Get(), url.Get())) {
                if (CBigListItem* item = GetItem(row))
                    item->SetSelected(true);
                break;
            }
    }
}

CFStringRef CFolderBrowserList::CopyArchiveProblem() {
    // Hands the message to the caller, who releases it, and leaves none behind, so a second call
    // gives null.
    CFStringRef problem = fArchiveProblem.Detach();
    return problem;
}

void CFolderBrowserList::NoteArchiveProblem(const std::string& path, OSStatus status) {
    // Reads, for example: “a.zip” could not be read: it is damaged or not a zip archive.
    fArchiveProblem = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("\u201C%@\u201D could not be read: %s."),
                                                     DisplayName(BaseName(path)).Get(), Describe(status).c_str()));
}

OSErr CFolderBrowserList::AddDragFlavors(DragRef drag) {
    // Forgets the nodes of the last drag before this one's are gathered.
    ClearDragged();
    DragItemRef reference = 1;
    for (CFolderBrowserNode* node : SelectedNodes()) {
        // A row inside a selected folder goes with the folder.
        bool insideSelected = false;
        // Looks at all ancestors, not just the parent: with /a and /a/b/c selected, only /a is
        // dragged, so c doesn't arrive twice.
        for (CHierNode* parent = node->GetParentNode(); parent && !parent->IsRoot(); parent = parent->GetParentNode())
            if (parent->GetItem() && parent->GetItem()->IsSelected())
                insideSelected = true;
        if (insideSelected)
            continue;
        PushDragged(node);
        auto url = Adopt(node->CopyURL());
        if (!url)
            continue;
        // Drag items are numbered from 1 without gaps, because the number moves on only for a node
        // that has a URL. The first error ends the drag's preparation.
        if (OSErr err = AddURLFlavorsToDragItem(drag, reference++, url.Get()))
            return err;
    }
    return noErr;
}
