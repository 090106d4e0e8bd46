/*
 * Lists the files an Xcode project refers to, and answers the calls meant for a running Xcode with
 * fixed, empty results. A project is read by loading its project.pbxproj as a property list,
 * through CoreFoundation for the XML and binary forms and through a small recursive parser for the
 * old text form. The objects table is then walked from the main group down, with each group
 * passing its folder to its children, and nested projects are read by the same route. The parser
 * and the walk give up at the first error they cannot skip, and a partial result is dropped.
 */
#include "languages/builtin/XcodeIntegration.h"

#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFPropertyList.h"
#include "CoreFoundation/CFString.h"
#include "CoreServices/FileErrors.h"
#include "foundation/ObjectRef.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sys/stat.h>

namespace {

// Xcode does not run on this system: every handler fails quietly.
constexpr OSErr kXcodeNotRunning = 0;

bool IsEmpty(CFStringRef string) { return !string || CFStringGetLength(string) == 0; }

std::string PathOf(CFURLRef url) { return url ? _CFURLGetFileSystemPath(url) : std::string(); }

// Returns a reference the caller owns, or null when the string cannot be made.
CFURLRef NewFileURL(const std::string& path, bool folder) {
    auto string = Adopt(CFStringCreateWithUTF8(path));
    return string ? CFURLCreateWithFileSystemPath(nullptr, string, kCFURLPOSIXPathStyle, folder) : nullptr;
}

// --- The old text form of property lists ---------------------------------------------------------

class OldStyleParser {
public:
    explicit OldStyleParser(const std::string& text) : fText(text) {}

    // Accepts exactly one value with nothing but space and comments around it; anything left over
    // rejects the whole text. The value is a plain owned reference here, so it is released by hand
    // on that path. The comment line that usually opens a project.pbxproj is passed by the first
    // SkipSpace.
    CFPropertyListRef ParseDocument() {
        SkipSpace();
        CFPropertyListRef value = ParseValue();
        SkipSpace();
        if (!value || fPosition != fText.size()) {
            if (value)
                CFRelease(value);
            return nullptr;
        }
        return value;
    }

private:
    // The cast matters because isalnum is undefined for negative char values. The slash is a bare
    // character, so a path such as a//b is read whole: comments are recognised only between
    // tokens, where SkipSpace runs.
    static bool IsBareCharacter(char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("_$+/:.-", c) != nullptr;
    }

    // Spaces and both kinds of comment.
    void SkipSpace() {
        while (fPosition < fText.size()) {
            const char c = fText[fPosition];
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++fPosition;
            } else if (fText.compare(fPosition, 2, "/*") == 0) {
                const size_t end = fText.find("*/", fPosition + 2);
                // An unclosed comment runs to the end of the text. npos needs its own case, since
                // npos + 2 would wrap round to 1 and start the text again.
                fPosition = end == std::string::npos ? fText.size() : end + 2;
            } else if (fText.compare(fPosition, 2, "//") == 0) {
                const size_t end = fText.find('\n', fPosition);
                fPosition = end == std::string::npos ? fText.size() : end + 1;
            } else {
                return;
            }
        }
    }

    // Skips space and comments first, and that move stays even when the answer is false; the
    // expected character is consumed only on a match.
    bool Take(char expected) {
        SkipSpace();
        if (fPosition < fText.size() && fText[fPosition] == expected) {
            ++fPosition;
            return true;
        }
        return false;
    }

    // Returns an owned value, or null on any error. The position after an error means nothing,
    // because every caller passes the null on and the parse ends.
    CFPropertyListRef ParseValue() {
        SkipSpace();
        // The outermost value has depth 1, so a value at depth 513 is refused. This return leaves
        // fDepth raised, which does no harm as the whole parse fails with it.
        if (fPosition >= fText.size() || ++fDepth > kMaximumDepth)
            return nullptr;
        CFPropertyListRef value = nullptr;
        switch (fText[fPosition]) {
        case '{':
            value = ParseDictionary();
            break;
        case '(':
            value = ParseArray();
            break;
        case '"':
            value = ParseQuoted();
            break;
        case '<':
            value = ParseData();
            break;
        default:
            value = ParseBare();
            break;
        }
        --fDepth;
        return value;
    }

    // Entered on the opening brace. Each pair needs its semicolon, the last one too: {a = 1; b =
    // 2;} is read and {a = 1} is refused. At the end of the text Take fails and ParseValue gives
    // null, which ends the loop.
    CFPropertyListRef ParseDictionary() {
        ++fPosition;
        auto dictionary = Adopt(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                          &kCFTypeDictionaryValueCallBacks));
        while (!Take('}')) {
            auto key = Adopt(ParseValue());
            // ParseValue can also yield data, arrays or dictionaries, and only a string may serve
            // as a key.
            if (!key || CFGetTypeID(key) != CFStringGetTypeID() || !Take('='))
                return nullptr;
            auto value = Adopt(ParseValue());
            if (!value || !Take(';'))
                return nullptr;
            // A repeated key replaces the earlier value. The dictionary retains both objects, and
            // the two holders release their own references at the end of the turn.
            CFDictionarySetValue(dictionary, key, value);
        }
        return dictionary.Detach();
    }

    // Entered on the opening parenthesis. After a comma the loop tests for the closing one again,
    // so (a, b,) and (a, b) give the same two elements, while (a b) is refused.
    CFPropertyListRef ParseArray() {
        ++fPosition;
        auto array = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
        while (!Take(')')) {
            auto value = Adopt(ParseValue());
            if (!value)
                return nullptr;
            CFArrayAppendValue(array, value);
            if (!Take(',')) {
                if (!Take(')'))
                    return nullptr;
                break;
            }
        }
        return array.Detach();
    }

    // Entered on the opening quote and left one past the closing one. After a backslash n, t and r
    // become control characters and any other character stands for itself, so an escaped quote
    // does not end the string.
    CFPropertyListRef ParseQuoted() {
        ++fPosition;
        std::string out;
        while (fPosition < fText.size() && fText[fPosition] != '"') {
            char c = fText[fPosition++];
            if (c == '\\' && fPosition < fText.size()) {
                const char escaped = fText[fPosition++];
                c = escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped == 'r' ? '\r' : escaped;
            }
            out += c;
        }
        // The text ended before the closing quote.
        if (fPosition >= fText.size())
            return nullptr;
        ++fPosition;
        return CFStringCreateWithUTF8(out);
    }

    // Numbers come out as strings too: 46 gives the string 46. A character that cannot start a
    // value, such as = or a closing parenthesis, leaves the run empty and so fails.
    CFPropertyListRef ParseBare() {
        const size_t start = fPosition;
        while (fPosition < fText.size() && IsBareCharacter(fText[fPosition]))
            ++fPosition;
        if (fPosition == start)
            return nullptr;
        return CFStringCreateWithUTF8(fText.substr(start, fPosition - start));
    }

    // Reads pairs of hexadecimal digits up to the closing bracket, with space allowed between any
    // two digits. pending holds the first digit of a pair, or -1 between pairs: for 0f it becomes
    // 0, then 0 * 16 + 15 adds the byte 15.
    CFPropertyListRef ParseData() {
        ++fPosition;
        std::string bytes;
        int pending = -1;
        while (fPosition < fText.size() && fText[fPosition] != '>') {
            const char c = fText[fPosition++];
            if (std::isspace(static_cast<unsigned char>(c)))
                continue;
            if (!std::isxdigit(static_cast<unsigned char>(c)))
                return nullptr;
            const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
            if (pending < 0) {
                pending = digit;
            } else {
                bytes += char(pending * 16 + digit);
                pending = -1;
            }
        }
        // A digit without a partner is refused, as is a missing closing bracket.
        if (fPosition >= fText.size() || pending >= 0)
            return nullptr;
        ++fPosition;
        return CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), CFIndex(bytes.size()));
    }

    static constexpr int kMaximumDepth = 512;  // a hostile file cannot exhaust the stack
    // Held by reference: the text has to outlive the parser.
    const std::string& fText;
    size_t fPosition = 0;
    int fDepth = 0;
};

// --- The reader ----------------------------------------------------------------------------------

CFDictionaryRef DictionaryIn(CFDictionaryRef in, CFStringRef key) {
    // A null dictionary, a missing key and a value of another type all give null, so lookups can
    // be chained without tests in between. The result is borrowed from the dictionary.
    auto value = in ? CFDictionaryGetValue(in, key) : nullptr;
    return value && CFGetTypeID(value) == CFDictionaryGetTypeID() ? static_cast<CFDictionaryRef>(value) : nullptr;
}

CFStringRef StringIn(CFDictionaryRef in, CFStringRef key) {
    auto value = in ? CFDictionaryGetValue(in, key) : nullptr;
    return value && CFGetTypeID(value) == CFStringGetTypeID() ? static_cast<CFStringRef>(value) : nullptr;
}

// Text means no zero byte among the first 1024 bytes. An empty file passes, and a file that cannot
// be opened does not.
bool LooksLikeText(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    char head[1024];
    const size_t length = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    return std::memchr(head, 0, length) == nullptr;
}

// What one project's walk shares between its groups. The references are borrowed from ReadProject,
// which keeps the property list and the array alive until the walk is over; a nested project gets
// a walk of its own with its own source root.
struct ProjectWalk {
    CFDictionaryRef objects;
    std::string sourceRoot;
    UInt32 options;
    CFMutableArrayRef found;
    int nesting;
};

// Declared ahead because WalkGroup and ReadProject call each other for nested projects.
CFArrayRef ReadProject(CFURLRef project, UInt32 options, OSStatus* error, int nesting);

// The folder an item's path is taken from ("" for none: the path stands as it is).
OSStatus BaseOf(CFDictionaryRef item, const std::string& group, const ProjectWalk& walk, std::string* base) {
    CFStringRef tree = StringIn(item, CFSTR("sourceTree"));
    if (!tree)
        return kXcodeItemWithoutSourceTreeErr;
    const std::string name = CFStringGetUTF8(tree);
    if (name == "<group>")
        *base = group;
    else if (name == "SOURCE_ROOT")
        *base = walk.sourceRoot;
    else
        base->clear();  // absolute, built products, or a source tree not known here
    return noErr;
}

// An absolute path ignores the base: /p/Src with a.c gives /p/Src/a.c, but with /x/a.c it gives
// /x/a.c.
std::string Joined(const std::string& base, const std::string& path) {
    if (base.empty() || (!path.empty() && path[0] == '/'))
        return path;
    return base + "/" + path;
}

// The result is written only on success. A missing path is reported ahead of a missing source
// tree.
OSStatus FileLocation(CFDictionaryRef item, const std::string& group, const ProjectWalk& walk, std::string* out) {
    CFStringRef path = StringIn(item, CFSTR("path"));
    if (!path)
        return kXcodeFileWithoutPathErr;
    std::string base;
    if (OSStatus status = BaseOf(item, group, walk, &base))
        return status;
    *out = Joined(base, CFStringGetUTF8(path));
    return noErr;
}

// Goes depth first and appends to walk.found in the order of the children. folder is this group's
// own resolved folder, the base for children whose source tree is <group>. An error returns at
// once and leaves what was found so far in the array, which ReadProject then drops.
OSStatus WalkGroup(CFDictionaryRef group, const std::string& folder, ProjectWalk& walk) {
    auto children = group ? CFDictionaryGetValue(group, CFSTR("children")) : nullptr;
    if (!children || CFGetTypeID(children) != CFArrayGetTypeID())
        return kXcodeGroupWithoutChildrenErr;
    auto list = static_cast<CFArrayRef>(children);
    for (CFIndex i = 0, n = CFArrayGetCount(list); i < n; ++i) {
        CFTypeRef id = CFArrayGetValueAtIndex(list, i);
        auto child = static_cast<CFDictionaryRef>(CFDictionaryGetValue(walk.objects, id));
        if (!child || CFGetTypeID(child) != CFDictionaryGetTypeID()) {
            auto description = Adopt(CFCopyDescription(id));
            std::fprintf(stderr, "Project group member not found: ID %s\n",
                         description ? CFStringGetUTF8(description).c_str() : "?");
            // An ID without an object is logged and skipped, whereas an object without isa, below,
            // fails the whole walk.
            continue;
        }
        CFStringRef isa = StringIn(child, CFSTR("isa"));
        if (!isa)
            return kXcodeChildWithoutKindErr;
        const std::string kind = CFStringGetUTF8(isa);
        if (kind == "PBXGroup" || kind == "PBXVariantGroup") {
            std::string base;
            if (OSStatus status = BaseOf(child, folder, walk, &base))
                return status;
            CFStringRef path = StringIn(child, CFSTR("path"));
            // A group's path is optional; without one its children resolve against the same base
            // as the group itself.
            const std::string inner = path ? Joined(base, CFStringGetUTF8(path)) : base;
            if (OSStatus status = WalkGroup(child, inner, walk))
                return status;
        } else if (kind == "PBXFileReference") {
            std::string location;
            if (OSStatus status = FileLocation(child, folder, walk, &location))
                return status;
            // This opens the file on disk, so with the option set a missing file drops out of the
            // list; without it the file is listed unseen.
            if ((walk.options & kXcodeReadTextFilesOnly) && !LooksLikeText(location))
                continue;
            if (auto url = Adopt(NewFileURL(location, false)))
                CFArrayAppendValue(walk.found, url);
        } else if (kind == "PBXProject" && (walk.options & kXcodeReadNestedProjects)) {
            std::string location;
            if (OSStatus status = FileLocation(child, folder, walk, &location))
                return status;
            OSStatus status = noErr;
            // The nested project resolves its paths against its own location, not this group's
            // folder. If it cannot be read, its error becomes the error of the outer project too.
            auto nested = Adopt(ReadProject(Adopt(NewFileURL(location, true)), walk.options, &status,
                                            walk.nesting + 1));
            if (!nested)
                return status;
            CFArrayAppendArray(walk.found, nested, CFRangeMake(0, CFArrayGetCount(nested)));
        }
    }
    return noErr;
}

// The form is told by the leading bytes, not by the file name. Returns an owned value, or null for
// a file that cannot be opened or parsed; compare copes with texts shorter than the prefixes.
CFPropertyListRef ReadProjectFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return nullptr;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.compare(0, 5, "<?xml") == 0 || text.compare(0, 8, "bplist00") == 0) {
        auto data = Adopt(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(text.data()), CFIndex(text.size())));
        return data ? CFPropertyListCreateWithData(nullptr, data, kCFPropertyListImmutable, nullptr, nullptr)
                    : nullptr;
    }
    return CreatePropertyListFromOldStyleText(text);
}

// Returns an owned array, or null with the reason in error, which must not be null.
CFArrayRef ReadProject(CFURLRef project, UInt32 options, OSStatus* error, int nesting) {
    *error = noErr;
    const std::string bundle = PathOf(project);
    struct stat info;
    // Levels 0 to 16 are read and level 17 is refused, which ends the recursion when projects
    // contain each other. WalkGroup hands that refusal up through all the levels.
    if (bundle.empty() || stat(bundle.c_str(), &info) != 0 || nesting > 16) {
        *error = paramErr;
        return nullptr;
    }
    const std::string file = bundle + "/project.pbxproj";
    if (stat(file.c_str(), &info) != 0) {
        *error = fnfErr;
        return nullptr;
    }
    // A file that is not a property list has no objects to read.
    auto list = Adopt(ReadProjectFile(file));
    if (!list || CFGetTypeID(list) != CFDictionaryGetTypeID()) {
        *error = kXcodeNoObjectsErr;
        return nullptr;
    }
    auto root = static_cast<CFDictionaryRef>(list.Get());
    // Each lookup depends on the one before and gives null once a link is missing. The chain of
    // conditions below tests them in the same order, so that the first missing link is the one
    // reported.
    CFDictionaryRef objects = DictionaryIn(root, CFSTR("objects"));
    CFStringRef rootID = StringIn(root, CFSTR("rootObject"));
    CFDictionaryRef rootObject = objects && rootID ? DictionaryIn(objects, rootID) : nullptr;
    CFStringRef mainID = StringIn(rootObject, CFSTR("mainGroup"));
    CFDictionaryRef mainGroup = objects && mainID ? DictionaryIn(objects, mainID) : nullptr;
    *error = !objects      ? kXcodeNoObjectsErr
             : !rootID     ? kXcodeNoRootObjectErr
             : !rootObject ? kXcodeBadRootObjectErr
             : !mainID     ? kXcodeNoMainGroupErr
             : !mainGroup  ? kXcodeBadMainGroupErr
                           : OSStatus(noErr);
    if (*error)
        return nullptr;
    // The source root is the folder that holds the bundle. Searching from the last but one
    // character passes a trailing slash: /p/App.xcodeproj/ finds the slash at 2 and gives /p. A
    // bare App.xcodeproj has none and gives the current folder.
    const size_t slash = bundle.find_last_of('/', bundle.size() > 1 ? bundle.size() - 2 : 0);
    auto found = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    ProjectWalk walk{objects, slash == std::string::npos ? std::string(".") : bundle.substr(0, slash), options,
                     found, nesting};
    // Assigns and tests in one step. The main group starts at the source root, and on failure the
    // holder releases the partial array.
    if ((*error = WalkGroup(mainGroup, walk.sourceRoot, walk)))
        return nullptr;
    return CFArrayCreateCopy(nullptr, found);
}

}  // namespace

CFPropertyListRef CreatePropertyListFromOldStyleText(const std::string& text) {
    // The parser lives only within this expression, so its reference to text stays valid.
    return OldStyleParser(text).ParseDocument();
}

// --- The bridge ----------------------------------------------------------------------------------

OSErr RunXcodeScriptHandler(CFStringRef handler, CFStringRef scriptFile, CFStringRef argument) {
    // A null argument is allowed and means none, but an empty one is an error, as is a null or
    // empty script or handler.
    if ((argument && IsEmpty(argument)) || IsEmpty(scriptFile) || IsEmpty(handler))
        return paramErr;
    return kXcodeNotRunning;
}

namespace {

// True with nothing appended for a name or for null, false for an empty name.
bool CopyFileRefs(CFStringRef argument) {
    const OSErr status = RunXcodeScriptHandler(CFSTR("FileRefs"), CFSTR("Xcode.scpt"), argument);
    return status == kXcodeNotRunning;  // nothing to append
}

}  // namespace

bool XcodeCopyFileRefsForName(CFStringRef name, VArray<FSRef>&) { return CopyFileRefs(name); }

bool XcodeCopyFileRefsForBaseName(CFStringRef name, VArray<FSRef>&) { return CopyFileRefs(name); }

// The answer is false in every case, and error tells only whether the call was well formed:
// paramErr for an empty path, else 0. A 0 therefore does not mean that the file was found.
bool XcodeTestFilePath(const std::string& path, OSErr* error) {
    auto argument = Adopt(CFStringCreateWithUTF8(path));
    const OSErr status = RunXcodeScriptHandler(CFSTR("TestFile"), CFSTR("Xcode.scpt"), argument);
    if (error)
        *error = status;
    return false;
}

bool XcodeTestFileRef(const FSRef& file, OSErr* error) {
    auto url = Adopt(CFURLCreateFromFSRef(nullptr, &file));
    // Without a URL there is no path to ask about, so this reports fnfErr and not the paramErr an
    // empty path would give.
    if (!url) {
        if (error)
            *error = fnfErr;
        return false;
    }
    return XcodeTestFilePath(PathOf(url), error);
}

// The result is null even when error is 0, so callers have to test the array itself.
CFArrayRef XcodeCopyStringList(CFStringRef string, OSErr* error) {
    const OSErr status = RunXcodeScriptHandler(CFSTR("StringList"), CFSTR("Xcode.scpt"), string);
    if (error)
        *error = status;
    return nullptr;
}

CFURLRef XcodeCopyLocation() { return nullptr; }

void StartRecentXcodeProjectsQuery() {}

// An empty array and not null, owned by the caller, so it can be counted and has to be released.
CFArrayRef CopyRecentXcodeProjects() { return CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks); }

OSErr AddRecentXcodeProjectsToList(VArray<FSRef>&) { return noErr; }

// Needs a real folder on disk whose name ends in the suffix, compared with case. A null URL gives
// an empty path and so false.
bool IsXcodeProject(CFURLRef url) {
    const std::string path = PathOf(url);
    struct stat info;
    const std::string suffix = ".xcodeproj";
    std::string trimmed = path;
    // Folder paths may end in a slash, which would hide the suffix: /p/App.xcodeproj/ is compared
    // as /p/App.xcodeproj. The size test keeps the root / intact.
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    return trimmed.size() > suffix.size() && trimmed.compare(trimmed.size() - suffix.size(), suffix.size(), suffix) == 0 &&
           stat(trimmed.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

CFArrayRef ReadXcodeProjectFiles(CFURLRef project, UInt32 options, OSStatus* error) {
    OSStatus ignored = noErr;
    // ReadProject writes through error without testing it, so a null from the caller is replaced
    // by a local.
    return ReadProject(project, options, error ? error : &ignored, 0);
}

// Turns the file list into dictionaries with Location and LeafName, in the list's order. The
// caller owns the result; null means the read failed, with the reason in error.
CFArrayRef CopyXcodeProjectFileEntries(CFURLRef project, UInt32 options, OSStatus* error) {
    auto files = Adopt(ReadXcodeProjectFiles(project, options, error));
    if (!files)
        return nullptr;
    auto entries = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    std::set<std::string> seen;
    for (CFIndex i = 0, n = CFArrayGetCount(files); i < n; ++i) {
        auto url = static_cast<CFURLRef>(CFArrayGetValueAtIndex(files, i));
        // A file can be listed by several groups or by a nested project as well; its first entry
        // stays and later ones with the same path are dropped.
        if (!seen.insert(PathOf(url)).second)
            continue;
        auto leaf = Adopt(CFURLCopyLastPathComponent(url));
        const void* keys[] = {CFSTR("Location"), CFSTR("LeafName")};
        const void* values[] = {url, leaf.Get()};
        // The dictionary retains its values, so url stays valid in the entry after files is
        // released.
        auto entry = Adopt(CFDictionaryCreate(nullptr, keys, values, 2, &kCFTypeDictionaryKeyCallBacks,
                                              &kCFTypeDictionaryValueCallBacks));
        CFArrayAppendValue(entries, entry);
    }
    return CFArrayCreateCopy(nullptr, entries);
}
