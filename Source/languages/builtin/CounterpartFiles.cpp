#include "languages/builtin/CounterpartFiles.h"

#include "CoreServices/FileErrors.h"
#include "foundation/AbbreviationScoring.h"
#include "foundation/CPrefManager.h"
#include "foundation/ObjectRef.h"
#include "languages/XQLanguageMap.h"

#include <algorithm>
#include <filesystem>

#include <fnmatch.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

const char* const kBuiltInSiblingNames = "inc*, source, src, *priv*, Resources";

bool IsCFamily(OSType language) {
    return language == 'C   ' || language == 'C++ ' || language == 'ObjC' || language == 'ObC+';
}

OSType LanguageOfName(const std::string& name) {
    XQLanguageMap* map = XQLanguageMap::sharedLanguageMap();
    auto text = Adopt(CFStringCreateWithUTF8(name));
    return map && text ? map->languageCodeForFileName(const_cast<NSString*>(text.Get())) : 0;
}

std::string Trimmed(const std::string& text) {
    const char* space = " \t\r\n";
    const size_t first = text.find_first_not_of(space);
    return first == std::string::npos ? std::string()
                                      : text.substr(first, text.find_last_not_of(space) - first + 1);
}

std::vector<std::string> SplitAtCommas(const std::string& text) {
    std::vector<std::string> items;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find(',', start), text.size());
        if (std::string item = Trimmed(text.substr(start, end - start)); !item.empty())
            items.push_back(item);
        start = end + 1;
    }
    return items;
}

// The name without its last extension.
std::string Stem(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string Extension(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
}

bool IsRealFolder(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsFile(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// "name~" or "name~.ext" whose original ("name", "name.ext") lies beside it.
bool IsBackupOfPresentItem(const fs::path& folder, const std::string& name, bool isFolder) {
    std::string original;
    const size_t tilde = name.rfind('~');
    if (tilde == std::string::npos || tilde == 0)
        return false;
    if (tilde == name.size() - 1)
        original = name.substr(0, tilde);
    else if (name[tilde + 1] == '.' && name.find('~', tilde + 1) == std::string::npos)
        original = name.substr(0, tilde) + name.substr(tilde + 1);
    else
        return false;
    const std::string path = (folder / original).string();
    return isFolder ? IsRealFolder(path) : IsFile(path);
}

std::vector<std::string> EntryNames(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

float AbbreviationScore(const std::string& name, const std::string& base) {
    auto text = Adopt(CFStringCreateWithUTF8(name));
    auto abbreviation = Adopt(CFStringCreateWithUTF8(base));
    return text && abbreviation ? TextRanking::scoreForAbbreviation(text.Get(), abbreviation.Get(), nullptr) : 0;
}

}  // namespace

std::vector<std::string> FindCounterpartFiles(const std::string& path, UInt32 options, CFStringRef baseName,
                                              int* index, OSErr* err) {
    if (index)
        *index = -1;
    *err = noErr;
    if (path.empty()) {
        *err = paramErr;
        return {};
    }
    std::error_code error;
    const fs::path file = fs::absolute(path, error).lexically_normal();
    const fs::path folder = file.parent_path();
    if (error || !fs::is_directory(folder, error)) {
        *err = dirNFErr;
        return {};
    }
    const std::string fileName = file.filename().string();
    CPrefManager* prefs = CPrefManager::Shared();
    const bool derived = !baseName;
    const bool strict = (options & kCounterpartStrictLanguage) && derived && prefs &&
                        prefs->GetBoolean(CFSTR("StrictCounterpartMatchingForCLanguages")) &&
                        IsCFamily(LanguageOfName(fileName));
    std::string base;
    if (baseName)
        base = CFStringGetUTF8(baseName);
    else if (base = fileName.substr(0, fileName.find('.')); base.empty())
        base = Stem(fileName);
    const bool exactStem = (options & kCounterpartExactBaseName) && derived;

    // The file's own folder and its siblings with conventional names.
    std::vector<std::string> patterns = {Trimmed(folder.filename().string())};
    std::string siblings = kBuiltInSiblingNames;
    if (auto extra = Adopt(prefs ? prefs->CopyString(CFSTR("CounterpartSiblingSearchNames"), nullptr) : nullptr);
        extra && CFStringGetLength(extra.Get()))
        siblings += "," + CFStringGetUTF8(extra.Get());
    for (const std::string& name : SplitAtCommas(siblings))
        patterns.push_back(name);
    std::vector<fs::path> folders = {folder};
    const fs::path above = folder.parent_path();
    if (above != folder)
        for (const std::string& name : EntryNames(above)) {
            const fs::path candidate = above / name;
            if (candidate == folder || !IsRealFolder(candidate.string()) || IsBackupOfPresentItem(above, name, true))
                continue;
            if (std::any_of(patterns.begin(), patterns.end(), [&](const std::string& pattern) {
                    return !pattern.empty() && ::fnmatch(pattern.c_str(), name.c_str(), 0) == 0;
                }))
                folders.push_back(candidate);
        }

    std::vector<std::string> found;
    for (const fs::path& place : folders)
        for (const std::string& name : EntryNames(place)) {
            const fs::path candidate = place / name;
            if (candidate == file || !IsFile(candidate.string()) || IsBackupOfPresentItem(place, name, false))
                continue;
            bool qualifies;
            if (strict && !IsCFamily(LanguageOfName(name)))
                qualifies = false;
            else if (exactStem)
                qualifies = Stem(name) == base;
            else if (derived)
                qualifies = name.compare(0, base.size(), base) == 0;
            else
                qualifies = name == base;
            if (qualifies)
                found.push_back(candidate.string());
        }

    const std::string stem = Stem(base);
    std::sort(found.begin(), found.end(), [&](const std::string& a, const std::string& b) {
        const std::string nameA = fs::path(a).filename().string(), nameB = fs::path(b).filename().string();
        const bool sameA = Stem(nameA) == stem, sameB = Stem(nameB) == stem;
        if (sameA != sameB)
            return sameA;
        if (sameA) {
            if (const int order = Extension(nameA).compare(Extension(nameB)); order != 0)
                return order < 0;
        } else {
            const float scoreA = AbbreviationScore(nameA, stem), scoreB = AbbreviationScore(nameB, stem);
            if (scoreA != scoreB)
                return scoreA > scoreB;
            if (nameA != nameB)
                return nameA < nameB;
        }
        return a < b;
    });
    if (auto self = std::find(found.begin(), found.end(), file.string()); self != found.end()) {
        if (index)
            *index = int(self - found.begin());
        found.erase(self);
    }
    return found;
}
