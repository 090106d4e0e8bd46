/*
 * Reads the metadata of one item through Linux file calls, turns it into display strings and
 * writes edits back. The constructor fills the values of a local item at once, while the folder
 * size and word counts are worked out on a background queue and arrive later through the main
 * queue. Edits to owner, group and mode gather in working fields beside the values last read, and
 * savePermissions applies the difference. Background results are dropped once the shared alive
 * flag is cleared, and the destructor clears it before it waits for the tasks and releases their
 * semaphores.
 */
#include "editingwindow/FileInfoModel.h"

#include "CoreFoundation/CFDate.h"
#include "CoreFoundation/CFDateFormatter.h"
#include "CoreFoundation/CFError.h"
#include "CoreFoundation/CFNumberFormatter.h"
#include "Foundation/NSError.h"
#include "foundation/CPrefManager.h"
#include "textengine/CTextStorage.h"
#include "textview/CTextView.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <pwd.h>
#include <set>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace {

const char16_t kEmDash[] = u"\u2014";
constexpr UInt32 kFirstRegularAccount = 1000;
constexpr UInt32 kNobody = 65534;
constexpr long kMsdosMagic = 0x4d44;
constexpr long kExfatMagic = 0x2011BAB0;

CFStringRef CreateEmDash() { return CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(kEmDash), 1); }

CFStringRef CreateDecimalString(SInt64 value) {
    static CFNumberFormatterRef formatter = CFNumberFormatterCreate(nullptr, nullptr, kCFNumberFormatterDecimalStyle);
    if (formatter)
        return CFNumberFormatterCreateStringWithValue(nullptr, formatter, kCFNumberSInt64Type, &value);
    return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%lld"), static_cast<long long>(value));
}

// Memory style: 1024-based units.
CFStringRef CreateByteCountString(int64_t bytes) {
    if (bytes < 1024)
        return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%lld bytes"), static_cast<long long>(bytes));
    const char* units[] = {"KB", "MB", "GB", "TB", "PB"};
    double value = double(bytes) / 1024;
    int unit = 0;
    while (value >= 1024 && unit < 4) {
        value /= 1024;
        ++unit;
    }
    return CFStringCreateWithFormat(nullptr, nullptr, value < 10 ? CFSTR("%.1f %s") : CFSTR("%.0f %s"), value,
                                    units[unit]);
}

CFStringRef CreateDateString(const timespec& when) {
    static CFDateFormatterRef formatter =
        CFDateFormatterCreate(nullptr, nullptr, kCFDateFormatterLongStyle, kCFDateFormatterMediumStyle);
    // Unix time counts from 1970 and CFAbsoluteTime from 2001, so the seconds between the two
    // epochs are taken off.
    const CFAbsoluteTime at = double(when.tv_sec) + when.tv_nsec / 1e9 - kCFAbsoluteTimeIntervalSince1970;
    return CFDateFormatterCreateStringWithAbsoluteTime(nullptr, formatter, at);
}

CFErrorRef CreatePOSIXError(int error, const std::string& path) {
    const void* keys[] = {NSLocalizedDescriptionKey};
    // The description is the system's message followed by the path, while the numeric code stays
    // available as the error's code.
    auto description = Adopt(CFStringCreateWithUTF8(std::string(strerror(error)) + ": " + path));
    const void* values[] = {description.Get()};
    auto info = Adopt(CFDictionaryCreate(nullptr, keys, values, 1, &kCFTypeDictionaryKeyCallBacks,
                                         &kCFTypeDictionaryValueCallBacks));
    return CFErrorCreate(nullptr, NSPOSIXErrorDomain, error, info.Get());
}

// Judged by file system type alone, FAT and exFAT being the ones recognised. When statfs fails the
// volume counts as case-sensitive.
bool IsCaseInsensitiveVolume(const std::string& path) {
    struct statfs volume {};
    if (statfs(path.c_str(), &volume) != 0)
        return false;
    return long(volume.f_type) == kMsdosMagic || long(volume.f_type) == kExfatMagic;
}

// Describes a symbolic link itself and not its target. Asking for STATX_BTIME does not guarantee a
// birth time, so callers must test stx_mask before using it.
bool StatxOf(const std::string& path, struct statx* out) {
    return statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, out) == 0;
}

timespec TimespecOf(const statx_timestamp& t) { return timespec{time_t(t.tv_sec), long(t.tv_nsec)}; }

bool IsLineBreak(UniChar c) { return c == '\r' || c == '\n'; }

// The line of the offset counted as the statistics count lines.
SInt32 LineIndexOf(CTextView* view, SInt32 offset, bool hard) {
    return hard ? view->GetHardLineIndex(offset) : view->GetLineIndex(offset);
}

}  // namespace

FileInfoModel::FileInfoModel(CFURLRef location) : fLocation(location) {
    fTaskGroup = dispatch_group_create();
    auto scheme = Adopt(location ? CFURLCopyScheme(location) : nullptr);
    // Schemes compare without regard to case, so "FILE" counts as local too. Any other location
    // gets only a name, and its path, size, dates and mode stay unset.
    fIsFile = scheme && CFStringCompare(scheme.Get(), CFSTR("file"), kCFCompareCaseInsensitive) == kCFCompareEqualTo;
    if (fIsFile) {
        readLocalItem();
    } else if (location) {
        fName = Adopt(CFURLCopyLastPathComponent(location));
    }
}

FileInfoModel::~FileInfoModel() {
    *fAlive = false;
    // Must come before the releases below: the blocks hold the word-count semaphores as plain
    // pointers, without a retain of their own. The flag is cleared first so that results already
    // queued on the main thread find it false and leave the destroyed model alone.
    cancelTasks();
    for (dispatch_object_t object : {dispatch_object_t(fTaskGroup), dispatch_object_t(fDocumentCancel),
                                     dispatch_object_t(fSelectionCancel), dispatch_object_t(fFolderCancel)})
        if (object)
            dispatch_release(object);
}

// Resolves a relative URL against its base. The result is empty when there is no location or when
// its path does not fit the buffer.
std::string FileInfoModel::path() const {
    char buffer[PATH_MAX];
    if (!fLocation || !CFURLGetFileSystemRepresentation(fLocation.Get(), true, reinterpret_cast<UInt8*>(buffer),
                                                        sizeof buffer))
        return {};
    return buffer;
}

void FileInfoModel::changed(const char* key) {
    if (fChanged)
        fChanged(key);
}

void FileInfoModel::reportErrno(int error) {
    auto failure = Adopt(CreatePOSIXError(error, path()));
    if (fReportError)
        fReportError(failure.Get());
}

// Runs inside the constructor, before a change handler can be set, so the changed calls made from
// here reach nobody. When the item cannot be read, the name and path are still filled in.
void FileInfoModel::readLocalItem() {
    const std::string itemPath = path();
    fFullPath = Adopt(CFStringCreateWithUTF8(itemPath));
    fName = Adopt(CFStringCreateWithUTF8(std::filesystem::path(itemPath).filename().string()));
    fCaseSensitive = !IsCaseInsensitiveVolume(itemPath);
    updateModeAndOwnershipFromFile();
    struct statx info {};
    if (!StatxOf(itemPath, &info))
        return;
    fIsDirectory = S_ISDIR(info.stx_mode);
    refreshDateDisplay();
    if (fIsDirectory)
        startFolderSize();
    else
        fSize = Adopt(CreateByteCountString(int64_t(info.stx_size)));
}

void FileInfoModel::startFolderSize() {
    fFolderCancel = dispatch_semaphore_create(0);
    dispatch_semaphore_t cancel = fFolderCancel;
    // A C++ lambda copies the pointer without retaining it, so the block gets its own reference
    // and releases it after the walk. The folder path is copied as well, which keeps the walk
    // independent of fLocation if the item is renamed meanwhile.
    dispatch_retain(cancel);
    std::weak_ptr<bool> alive = fAlive;
    const std::string folder = path();
    dispatch_group_async(fTaskGroup, dispatch_get_global_queue(0, 0), [this, alive, folder, cancel] {
        const int64_t total = computeFolderSize(folder, cancel);
        dispatch_release(cancel);
        dispatch_async(dispatch_get_main_queue(), [this, alive, total] {
            // Runs on the main thread, as the destructor does, so the model cannot vanish between
            // this test and the lines after it. The background part needs no such test because the
            // destructor waits for it.
            if (auto living = alive.lock(); !living || !*living)
                return;
            fSize = Adopt(total < 0 ? CreateEmDash() : CreateByteCountString(total));
            changed("size");
        });
    });
}

int64_t FileInfoModel::computeFolderSize(const std::string& folder, dispatch_semaphore_t cancel) {
    namespace fs = std::filesystem;
    int64_t total = 0;
    std::error_code error;
    fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied, error);
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        // Polls without blocking before each entry; a result of 0 means the semaphore was
        // signalled. One signal is enough, because the walk ends at the first one it takes.
        if (cancel && dispatch_semaphore_wait(cancel, DISPATCH_TIME_NOW) == 0)
            return -1;
        std::error_code statError;
        // symlink_status looks at the entry itself, so a link to a file is not a regular file here
        // and its target's bytes are not added.
        const fs::file_status status = walk->symlink_status(statError);
        if (!statError && fs::is_regular_file(status))
            total += int64_t(walk->file_size(statError));
    }
    return total;
}

void FileInfoModel::refreshDateDisplay() {
    struct statx info {};
    if (!StatxOf(path(), &info))
        return;
    // Not every file system records a birth time; the mask says whether this one supplied it, and
    // a dash stands in when it did not.
    fCreationDate = Adopt((info.stx_mask & STATX_BTIME) ? CreateDateString(TimespecOf(info.stx_btime)) : CreateEmDash());
    fModificationDate = Adopt(CreateDateString(TimespecOf(info.stx_mtime)));
    changed("creationDate");
    changed("modificationDate");
}

// --- Renaming ---------------------------------------------------------------------

bool FileInfoModel::IsAcceptableFileName(CFStringRef text) {
    if (!text || CFStringGetLength(text) == 0)
        return false;
    if (CFEqual(text, CFSTR(".")) || CFEqual(text, CFSTR("..")))
        return false;
    for (CFIndex i = 0; i < CFStringGetLength(text); ++i) {
        const UniChar c = CFStringGetCharacterAtIndex(text, i);
        if (c == '/' || c == 0)
            return false;
    }
    return true;
}

bool FileInfoModel::validateName(CFStringRef text) const {
    if (!IsAcceptableFileName(text) || !fName)
        return false;
    // On a case-insensitive volume "Readme" and "README" are the same name and the change is
    // refused; on a case-sensitive one it is accepted.
    const CFStringCompareFlags flags = fCaseSensitive ? kCFCompareLocalized : kCFCompareCaseInsensitive;
    return CFStringCompare(text, fName.Get(), flags) != kCFCompareEqualTo;
}

bool FileInfoModel::setName(CFStringRef name) {
    if (!fIsFile || !validateName(name))
        return false;
    const std::filesystem::path from = path();
    const std::filesystem::path to = from.parent_path() / CFStringGetUTF8(name);
    // RENAME_NOREPLACE makes the check for an existing target and the move one atomic step. A
    // separate check beforehand would leave a gap in which another process could create the
    // target.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        // Saved at once, since the change handler called next may run system calls that overwrite
        // errno.
        const int error = errno;
        changed("name");  // the field shows the old name again
        reportErrno(error);
        return false;
    }
    const std::string moved = to.string();
    // The model's location must follow the item, because path() derives from it and every later
    // stat, chmod or touch would otherwise use the old name. The directory flag keeps a folder's
    // URL in folder form.
    fLocation = Adopt(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(moved.c_str()),
                                                              CFIndex(moved.size()), fIsDirectory));
    fName = ObjectRef<CFStringRef>(name);
    fFullPath = Adopt(CFStringCreateWithUTF8(moved));
    changed("name");
    changed("fullPath");
    return true;
}

// --- Dates ------------------------------------------------------------------------

bool FileInfoModel::touchCreation() {
    // Linux keeps the birth time to itself: no call sets it.
    reportErrno(ENOTSUP);
    return false;
}

bool FileInfoModel::touchModification() {
    // The first entry is the access time, which is left as it is; the second sets the modification
    // time to now.
    const timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
    if (!fIsFile || utimensat(AT_FDCWD, path().c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
        // For a location that is not a file the system call is skipped, so errno would hold an
        // unrelated value and ENOTSUP is reported instead.
        reportErrno(fIsFile ? errno : ENOTSUP);
        return false;
    }
    refreshDateDisplay();
    return true;
}

// --- Mode and ownership -----------------------------------------------------------

void FileInfoModel::updateModeAndOwnershipFromFile() {
    struct stat info {};
    if (lstat(path().c_str(), &info) != 0)
        return;
    fHasMode = true;
    // Keeps the nine permission bits only. Mode 0644 turns on ru, wu, rg and ro, and
    // permissionsFromSwitches adds them up again: 0400 + 0200 + 040 + 04. The working owner and
    // group are reset along with the originals, so edits not yet saved are discarded and the model
    // is no longer dirty.
    fOriginalMode = UInt16(info.st_mode & 0777);
    for (int i = 0; i < 9; ++i)
        fSwitches[i] = (fOriginalMode & kSwitchBits[i]) != 0;
    fOriginalOwner = fUID = info.st_uid;
    fOriginalGroup = fGID = info.st_gid;
    changed("permissions");
}

void FileInfoModel::setPermissionSwitch(Switch which, bool on) {
    fSwitches[which] = on;
    changed("permissionsAreDirty");
}

void FileInfoModel::setUID(UInt32 uid) {
    fUID = uid;
    changed("permissionsAreDirty");
}

void FileInfoModel::setGID(UInt32 gid) {
    fGID = gid;
    changed("permissionsAreDirty");
}

UInt16 FileInfoModel::permissionsFromSwitches() const {
    UInt16 mode = 0;
    for (int i = 0; i < 9; ++i)
        if (fSwitches[i])
            mode |= kSwitchBits[i];
    return mode;
}

bool FileInfoModel::permissionsAreDirty() const {
    // Until a stat has succeeded there are no original values to compare with, so nothing counts
    // as dirty and savePermissions does nothing.
    return fHasMode &&
           (permissionsFromSwitches() != fOriginalMode || fUID != fOriginalOwner || fGID != fOriginalGroup);
}

bool FileInfoModel::savePermissions() {
    if (!permissionsAreDirty())
        return true;
    const std::string itemPath = path();
    const bool ownerChanged = fUID != fOriginalOwner;
    const bool groupChanged = fGID != fOriginalGroup;
    if (ownerChanged || groupChanged) {
        // An id of -1 tells the system to leave that half alone, so changing only the group does
        // not also request a change of owner.
        if (fchownat(AT_FDCWD, itemPath.c_str(), ownerChanged ? uid_t(fUID) : uid_t(-1),
                     groupChanged ? gid_t(fGID) : gid_t(-1), AT_SYMLINK_NOFOLLOW) != 0) {
            reportErrno(errno);
            return false;
        }
    }
    if (permissionsFromSwitches() != fOriginalMode) {
        struct stat info {};
        // The mode is read again after the ownership change, because chown can clear the
        // set-user-ID and set-group-ID bits. The 07000 bits present at that moment, the sticky bit
        // among them, are carried over, since the switches do not cover them: switches of 0755 on
        // a file of mode 01777 give 01755.
        if (lstat(itemPath.c_str(), &info) != 0 ||
            fchmodat(AT_FDCWD, itemPath.c_str(), (info.st_mode & 07000) | permissionsFromSwitches(),
                     AT_SYMLINK_NOFOLLOW) != 0) {
            reportErrno(errno);
            return false;
        }
    }
    updateModeAndOwnershipFromFile();
    return true;
}

// --- Text statistics --------------------------------------------------------------

void FileInfoModel::computeTextStatisticsForView(CTextView* view) {
    if (fStatisticsDone || !view || !view->GetTextStorage())
        return;
    // Set before any work starts, so a repeated call can neither queue second counts nor overwrite
    // semaphores still in use. A call without a view or storage returns earlier and leaves the
    // model ready for a later one.
    fStatisticsDone = true;
    CTextStorage* storage = view->GetTextStorage();
    CPrefManager* prefs = CPrefManager::Shared();
    const bool hard = prefs && prefs->GetBoolean(CFSTR("UseHardLineNumbersInSoftWrappedViews"));
    const SInt32 length = storage->GetTextLength();
    fDocumentChars = length;
    fDocumentLines = hard ? view->GetHardLineCount() : view->GetLineCount();

    std::vector<std::pair<SInt32, SInt32>> ranges;
    SInt32 s = 0, e = 0;
    // Collects every non-empty range of a multiple selection. The view's plain selection is used
    // only when this yields none; if that is empty too, the three selection values become dashes.
    for (int i = 0; view->GetSelectionRangeAt(i, &s, &e); ++i)
        if (e > s)
            ranges.emplace_back(s, e);
    view->GetSelection(&s, &e);
    if (ranges.empty() && e > s)
        ranges.emplace_back(s, e);
    if (ranges.empty()) {
        fSelectionChars = Adopt(CreateEmDash());
        fSelectionWords = Adopt(CreateEmDash());
        fSelectionLines = Adopt(CreateEmDash());
    } else {
        s = ranges.front().first;
        e = ranges.back().second;
        SInt64 chars = 0;
        for (const auto& [start, end] : ranges)
            chars += end - start;
        // Characters are summed range by range, but lines run from the start of the first range to
        // the end of the last, including those between. The difference misses a last line without
        // a line break: selecting all of "a\nb\nc" gives 2 - 0 = 2, and the step below makes it 3.
        SInt32 lines = LineIndexOf(view, e, hard) - LineIndexOf(view, s, hard);
        if (e == length && !IsLineBreak(storage->GetCharacter(e - 1)))
            ++lines;
        fSelectionChars = Adopt(CreateDecimalString(chars));
        fSelectionLines = Adopt(CreateDecimalString(lines));
    }

    // Done on the main thread before either count is queued, so the gap has already been moved
    // when the background reads begin.
    storage->MoveGapToEnd();
    // Each block captures this reference, which keeps the storage alive even if the view lets go
    // of it during a count.
    SmartPtr<CTextStorage> held(storage);
    std::weak_ptr<bool> alive = fAlive;
    fDocumentCancel = dispatch_semaphore_create(0);
    dispatch_group_async(fTaskGroup, dispatch_get_global_queue(0, 0), [this, held, alive, length,
                                                                        cancel = fDocumentCancel] {
        const SInt32 words = held->CountWords(0, length, cancel);
        dispatch_async(dispatch_get_main_queue(), [this, alive, words] {
            if (auto living = alive.lock(); living && *living) {
                fDocumentWords = words;
                changed("documentWords");
            }
        });
    });
    if (ranges.empty())
        return;
    // The selection has its own semaphore because a signal is used up by the wait that takes it;
    // one shared between both counts could stop just one of them.
    fSelectionCancel = dispatch_semaphore_create(0);
    dispatch_group_async(fTaskGroup, dispatch_get_global_queue(0, 0), [this, held, alive, ranges,
                                                                        cancel = fSelectionCancel] {
        SInt64 words = 0;
        for (const auto& [start, end] : ranges)
            words += held->CountWords(start, end, cancel);
        dispatch_async(dispatch_get_main_queue(), [this, alive, words] {
            if (auto living = alive.lock(); living && *living) {
                fSelectionWords = Adopt(CreateDecimalString(words));
                changed("selectionWords");
            }
        });
    });
}

void FileInfoModel::cancelTasks() {
    if (!fTaskGroup)
        return;
    for (dispatch_semaphore_t semaphore : {fDocumentCancel, fSelectionCancel, fFolderCancel})
        if (semaphore)
            dispatch_semaphore_signal(semaphore);
    // Waiting on the main thread does not deadlock: the blocks sent to the main queue are not part
    // of the group, so the group empties without them. They may therefore still be pending when
    // this returns.
    dispatch_group_wait(fTaskGroup, DISPATCH_TIME_FOREVER);
}

bool FileInfoModel::hasRunningTasks() const {
    // A zero timeout makes this a poll, with non-zero meaning the group is not yet empty. False
    // does not mean the results have arrived, as their main-queue blocks are not counted.
    return fTaskGroup && dispatch_group_wait(fTaskGroup, DISPATCH_TIME_NOW) != 0;
}

// --- Identities -------------------------------------------------------------------

namespace {

FileInfoIdentity MakeIdentity(const char* posixName, const char* gecos, UInt32 id) {
    FileInfoIdentity identity;
    identity.posixName = posixName ? posixName : "";
    identity.id = id;
    std::string full = gecos ? gecos : "";
    // The full name is the part of the gecos field before its first comma. For the account
    // "guest", "Guest Account,Room 1" gives the title "guest (Guest Account)"; an empty full name,
    // or one equal to the account name, gives just "guest".
    full = full.substr(0, full.find(','));
    identity.name = full.empty() || full == identity.posixName ? identity.posixName
                                                               : identity.posixName + " (" + full + ")";
    identity.system = identity.posixName.starts_with("_") || id < kFirstRegularAccount || id == kNobody;
    return identity;
}

}  // namespace

std::vector<FileInfoIdentity> SortedIdentities(bool groups) {
    std::vector<FileInfoIdentity> identities;
    std::set<std::string> seen;
    std::vector<char> buffer(16384);
    auto keep = [&](FileInfoIdentity identity) {
        // The first entry with a given name wins; later duplicates, empty names and names starting
        // with "com.apple" are left out.
        if (identity.posixName.empty() || identity.posixName.starts_with("com.apple") ||
            !seen.insert(identity.posixName).second)
            return;
        identities.push_back(std::move(identity));
    };
    if (groups) {
        // The enumeration position belongs to the whole process, so it is rewound before the loop
        // and closed after it. The strings in each entry point into the shared buffer, and
        // MakeIdentity copies them before the next read overwrites it.
        setgrent();
        group entry{};
        group* found = nullptr;
        while (getgrent_r(&entry, buffer.data(), buffer.size(), &found) == 0 && found)
            keep(MakeIdentity(found->gr_name, nullptr, found->gr_gid));
        endgrent();
    } else {
        setpwent();
        passwd entry{};
        passwd* found = nullptr;
        while (getpwent_r(&entry, buffer.data(), buffer.size(), &found) == 0 && found)
            keep(MakeIdentity(found->pw_name, found->pw_gecos, found->pw_uid));
        endpwent();
    }
    // Letter case is ignored, and the stable sort keeps names that differ only in case in database
    // order.
    std::stable_sort(identities.begin(), identities.end(), [](const FileInfoIdentity& a, const FileInfoIdentity& b) {
        if (a.system != b.system)
            return !a.system;
        return strcasecmp(a.posixName.c_str(), b.posixName.c_str()) < 0;
    });
    return identities;
}

FileInfoIdentity IdentityForID(bool groups, UInt32 id) {
    std::vector<char> buffer(16384);
    if (groups) {
        group entry{};
        group* found = nullptr;
        if (getgrgid_r(gid_t(id), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
            return MakeIdentity(found->gr_name, nullptr, id);
    } else {
        passwd entry{};
        passwd* found = nullptr;
        if (getpwuid_r(uid_t(id), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
            return MakeIdentity(found->pw_name, found->pw_gecos, id);
    }
    // An id without an account still gets a usable title: 5000 becomes "5000", and is not marked
    // as system because it is at least 1000.
    const std::string number = std::to_string(id);
    return MakeIdentity(number.c_str(), nullptr, id);
}
