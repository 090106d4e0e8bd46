/*
 * Typed text is sorted into kinds by its first characters, and a query is split into path, base
 * folder, line and column. The work is done on UTF-8 strings; the CFString functions convert, call
 * these and wrap the results, treating null as no match or as an empty query. Query parsing
 * resolves the tilde first and cuts the line suffix afterwards, so the suffix is taken from what
 * is left of the path.
 */
#include "files/PathRecognisers.h"

#include "files/OwnedCF.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    const size_t length = std::strlen(prefix);
    return text.size() >= length && strncasecmp(text.c_str(), prefix, length) == 0;
}

std::string FirstComponent(const std::string& text) { return text.substr(0, text.find('/')); }

bool IsFolder(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// HOME wins when it is set and not empty; the account database is asked only otherwise. An empty
// string means that neither gave a folder.
std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return {};
}

std::string HomeFolderOf(const std::string& account) {
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwnam_r(account.c_str(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return {};
}

// Where a ":digits[:digits]" suffix starts when the text ends with one; npos otherwise.
size_t LineSuffixStart(const std::string& text, SInt32* line, SInt32* column) {
    std::vector<std::pair<size_t, size_t>> groups;  // [colon, end) of each ":digits" at the end
    size_t end = text.size();
    while (groups.size() < 2 && end > 0) {
        size_t start = end;
        while (start > 0 && std::isdigit(static_cast<unsigned char>(text[start - 1])))
            --start;
        if (start == end || start == 0 || text[start - 1] != ':')
            break;
        groups.insert(groups.begin(), {start - 1, end});
        end = start - 1;
    }
    if (groups.empty())
        return std::string::npos;
    auto value = [&](const std::pair<size_t, size_t>& group) {
        // The + 1 steps over the colon.
        return SInt32(std::strtol(text.substr(group.first + 1, group.second - group.first - 1).c_str(), nullptr, 10));
    };
    *line = value(groups[0]);
    *column = groups.size() > 1 ? value(groups[1]) : 0;
    return groups[0].first;
}

OwnedCF<CFStringRef> StringOf(const std::string& text) { return Own(CFStringCreateWithUTF8(text)); }

}  // namespace

bool PathTextIsURL(const std::string& text) {
    // "txmt" is listed without a colon, so any text beginning with those letters matches.
    static const char* const kPrefixes[] = {"file://", "http://",    "https://", "ftp://", "sftp:",
                                            "sftp://", "x-zendrel:", "editor:",  "txmt"};
    for (const char* prefix : kPrefixes)
        if (StartsWithNoCase(text, prefix))
            return true;
    return false;
}

bool PathTextIsTildePath(const std::string& text) {
    if (text.rfind("~/", 0) == 0)
        return true;
    const std::string first = FirstComponent(text);
    if (first.empty() || first[0] != '~')
        return false;
    // A lone "~" passes, since there is nothing to check after it; "~a.b/x" fails at the dot.
    for (size_t i = 1; i < first.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(first[i])))
            return false;
    return true;
}

bool PathTextIsRelative(const std::string& text) {
    if (text.rfind("./", 0) == 0 || text.rfind("../", 0) == 0)
        return true;
    // A text starting with "/" has an empty first component and is not relative. URLs and tilde
    // paths do pass, so a caller that tells the kinds apart has to test for those first.
    const std::string first = FirstComponent(text);
    for (char c : first)
        if (c != '\t' && c != '\n' && c != '\f' && c != ' ')
            return true;
    return false;
}

PathQuery ParsePathQueryText(const std::string& query) {
    PathQuery parsed;
    parsed.path = query;
    // Here the home folder is the path itself; base stays empty and no line suffix is looked for.
    if (query == "~" || query == "~/") {
        parsed.path = HomeFolder();
        return parsed;
    }
    if (query.size() > 2 && query[0] == '~') {
        if (query[1] == '/') {
            parsed.path = query.substr(2);
            parsed.base = HomeFolder();
        } else {
            // For "~user/a.c" the slash is at 5, so the account is the 4 characters after the
            // tilde and the path becomes "a.c". When the account has no existing home folder, the
            // query text stays as typed.
            const size_t slash = query.find('/');
            const std::string account = query.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
            const std::string home = HomeFolderOf(account);
            if (IsFolder(home)) {
                parsed.path = slash == std::string::npos ? std::string() : query.substr(slash + 1);
                parsed.base = home;
            }
        }
    }
    // A compiler's "name:12:" or "name:12:5:" loses its final colon.
    if (parsed.path.size() > 1 && parsed.path.back() == ':') {
        SInt32 line = 0, column = 0;
        const std::string without = parsed.path.substr(0, parsed.path.size() - 1);
        // This is a trial run with its own line and column: the final colon goes only if a line
        // suffix stands before it. "name:12:" loses it, while "name:" and ":12:" keep it.
        const size_t start = LineSuffixStart(without, &line, &column);
        if (start != std::string::npos && start != 0)
            parsed.path = without;
    }
    const size_t start = LineSuffixStart(parsed.path, &parsed.line, &parsed.column);
    if (start != std::string::npos)
        parsed.path.erase(start);
    return parsed;
}

bool PathIsURL(CFStringRef text) { return text && PathTextIsURL(CFStringGetUTF8(text)); }

bool PathIsAbsolute(CFStringRef text) {
    return text && CFStringGetLength(text) > 0 && CFStringGetCharacterAtIndex(text, 0) == '/';
}

bool PathIsTildePath(CFStringRef text) { return text && PathTextIsTildePath(CFStringGetUTF8(text)); }

bool PathIsRelative(CFStringRef text) { return text && PathTextIsRelative(CFStringGetUTF8(text)); }

CFStringRef ParsePathQuery(CFStringRef query, SInt32* outLine, SInt32* outColumn, CFURLRef* outBase) {
    const PathQuery parsed = ParsePathQueryText(query ? CFStringGetUTF8(query) : std::string());
    if (outLine)
        *outLine = parsed.line;
    if (outColumn)
        *outColumn = parsed.column;
    // The caller owns the URL, as it does the returned string.
    if (outBase)
        *outBase = parsed.base.empty()
                       ? nullptr
                       : CFURLCreateFromFileSystemRepresentation(
                             nullptr, reinterpret_cast<const UInt8*>(parsed.base.data()), CFIndex(parsed.base.size()), true);
    return StringOf(parsed.path).release();
}
