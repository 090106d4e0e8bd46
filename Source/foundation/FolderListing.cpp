/*
 * Builds a folder's listing as one string on top of std::filesystem. CopyFolderListing checks the
 * path, writes the heading line and hands the string to AppendFolder, which goes down depth first.
 * At each level ReadEntries reads and sorts the whole folder before a line of it is written. The
 * text stays UTF-8 until the end, when it becomes a CFString.
 */
#include "foundation/FolderListing.h"

#include "CoreServices/Files.h"
#include "foundation/FSRefHolder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Entry {
    std::string name;
    // Converted once per item, so that the sort compares ready names.
    HFSUniStr255 hfsName{};
    bool folder = false;
};

HFSUniStr255 HFSName(const std::string& name) {
    HFSUniStr255 hfs{};
    if (auto text = CFStringCreateWithUTF8(name)) {
        FSGetHFSUniStrFromString(text, &hfs);
        CFRelease(text);
    }
    return hfs;
}

// The folder's items in the Finder's order; false when it cannot be read.
bool ReadEntries(const fs::path& folder, bool invisibles, std::vector<Entry>* out) {
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error)
        return false;
    for (fs::directory_iterator end; it != end; it.increment(error)) {
        if (error)
            return false;
        Entry entry;
        entry.name = it->path().filename().string();
        if (!invisibles && !entry.name.empty() && entry.name[0] == '.')
            continue;
        // is_directory follows links, so the second test is what makes a link to a folder a plain
        // item: no slash, no descent, and no endless recursion through a link cycle.
        entry.folder = it->is_directory(error) && !it->is_symlink(error);
        entry.hfsName = HFSName(entry.name);
        out->push_back(std::move(entry));
    }
    std::sort(out->begin(), out->end(),
              [](const Entry& a, const Entry& b) { return CompareHFSNames(&a.hfsName, &b.hfsName) < 0; });
    return true;
}

void AppendFolder(const fs::path& folder, const std::string& prefix, int depth, UInt32 flags, std::string* text) {
    std::vector<Entry> entries;
    if (!ReadEntries(folder, (flags & kFolderListingInvisibles) != 0, &entries))
        return;
    const bool flat = (flags & kFolderListingFlat) != 0;
    for (const Entry& entry : entries) {
        // For "a.txt" in "sub" of "Top", the flat style gives "Top/sub/a.txt", the indented one
        // two tabs and "a.txt".
        const std::string shown = entry.name + (entry.folder ? "/" : "");
        *text += flat ? prefix + shown : std::string(size_t(depth), '\t') + shown;
        *text += '\n';
        if (entry.folder && (flags & kFolderListingSubfolders))
            AppendFolder(folder / entry.name, prefix + shown, depth + 1, flags, text);
    }
}

}  // namespace

CFStringRef CopyFolderListing(const std::string& folder, UInt32 flags, OSStatus* err) {
    OSStatus ignored = noErr;
    if (!err)
        err = &ignored;
    std::error_code error;
    const fs::path path = fs::path(folder).lexically_normal();
    const fs::file_status status = fs::status(path, error);
    if (!fs::exists(status)) {
        *err = fnfErr;
        return nullptr;
    }
    if (!fs::is_directory(status)) {
        *err = dirNFErr;
        return nullptr;
    }
    // AppendFolder passes silently over a folder it cannot read, so this trial read is what tells
    // the caller about the top one.
    std::vector<Entry> probe;
    if (!ReadEntries(path, true, &probe)) {
        *err = afpAccessDenied;
        return nullptr;
    }
    // A path such as "/a/b/" keeps its final slash and has an empty filename; its parent path
    // "/a/b" then gives "b".
    std::string name = path.filename().string();
    if (name.empty())
        name = path.parent_path().filename().string();
    const std::string top = name + "/";
    std::string text = top + "\n";
    AppendFolder(path, top, 1, flags, &text);
    *err = noErr;
    CFStringRef listing = CFStringCreateWithUTF8(text);
    if (!listing)
        *err = memFullErr;
    return listing;
}
