/*
 * Keeps a newest-first list of folders in a text file and uses it to sweep out leftover
 * temporaries. Nothing is held in memory between calls: noting a save reads the whole list, moves
 * the folder to the front, trims it and writes the file again, under one lock. Reading the list
 * takes the same lock, while the sweep works on the returned copy, so other threads can note saves
 * while folders are being scanned.
 */
#include "documents/RecentSaveFolders.h"

#include "documents/StoredDocumentValues.h"

#include "CoreFoundation/CFData.h"
#include "CoreServices/Folders.h"
#include "Posix/AtomicFileReplacement.h"
#include "Posix/PathComponents.h"
#include "foundation/ObjectRef.h"

#include <algorithm>
#include <mutex>

namespace {

constexpr char kListName[] = "Recently Saved Folders";

// The local static is constructed on first use, which C++ makes thread-safe, so callers need no
// set-up. The mutex is not recursive: code that holds it must use ReadList, since
// RecentSaveFolders would lock it again.
std::mutex& ListLock() {
    static std::mutex lock;
    return lock;
}

std::string ListPath() {
    const std::string caches = Folders::PathOf(Folders::Place::kCaches);
    return caches.empty() ? std::string() : caches + "/" + kListName;
}

std::vector<std::string> ParseList(const UInt8* bytes, size_t length) {
    std::vector<std::string> folders;
    const std::string text(reinterpret_cast<const char*>(bytes), length);
    size_t start = 0;
    // The limit counts accepted folders, not lines read, so rejected lines take no place from
    // later ones.
    while (start < text.size() && folders.size() < kRecentSaveFolderLimit) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // Keeps absolute paths without a NUL byte, each once at its first and so newest place:
        // "/a", "b", "/a", "/c" gives "/a", "/c".
        if (!line.empty() && line[0] == '/' && line.find('\0') == std::string::npos &&
            std::find(folders.begin(), folders.end(), line) == folders.end())
            folders.push_back(std::move(line));
        // When the last line has no newline, end is the text's size, so start passes it and the
        // loop ends.
        start = end + 1;
    }
    return folders;
}

std::vector<std::string> ReadList(const std::string& path) {
    CFDataRef raw = nullptr;
    if (path.empty() || ReadStoredFile(path, &raw) != noErr)
        return {};
    ObjectRef<CFDataRef> data = Adopt(raw);
    return ParseList(CFDataGetBytePtr(data.Get()), static_cast<size_t>(CFDataGetLength(data.Get())));
}

void WriteList(const std::string& path, const std::vector<std::string>& folders) {
    std::string text;
    for (const std::string& folder : folders)
        text += folder + "\n";
    if (MakeStoredFolder(FolderOfPath(path)) != noErr)
        return;
    ObjectRef<CFDataRef> data =
        Adopt(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(text.data()), static_cast<CFIndex>(text.size())));
    if (data)
        WriteStoredFile(path, data.Get());
}

}  // namespace

void NoteSavedFile(const std::string& filePath) {
    const std::string folder = FolderOfPath(filePath);
    const std::string path = ListPath();
    // A folder name may legally hold a newline, but the list has one path a line, so it would read
    // back as two entries.
    if (folder.empty() || folder[0] != '/' || folder.find('\n') != std::string::npos || path.empty())
        return;
    std::lock_guard<std::mutex> hold(ListLock());
    std::vector<std::string> folders = ReadList(path);
    if (!folders.empty() && folders.front() == folder)
        return;  // the usual case: nothing to write
    // Erasing before inserting moves a known folder instead of listing it twice. With 32 others
    // listed, a new folder makes 33 and the resize drops the oldest.
    folders.erase(std::remove(folders.begin(), folders.end(), folder), folders.end());
    folders.insert(folders.begin(), folder);
    if (folders.size() > kRecentSaveFolderLimit)
        folders.resize(kRecentSaveFolderLimit);
    WriteList(path, folders);
}

std::vector<std::string> RecentSaveFolders() {
    std::lock_guard<std::mutex> hold(ListLock());
    return ReadList(ListPath());
}

int RemoveStaleTemporariesInRecentSaveFolders() {
    int removed = 0;
    for (const std::string& folder : RecentSaveFolders())
        removed += RemoveStaleReplacementTemporariesInFolder(folder);
    return removed;
}
