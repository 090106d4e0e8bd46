/*
 * Turns the text of a tags file into an array of dictionaries, one for each line that passes the
 * checks. ParseTagLines parses the lines in parallel through ParseTagLine, then collects the
 * entries in line order and sorts them if a comparator is given. AddNames finishes each entry with
 * its menu, display and completion strings, built from the signature by NormalizeTagSignature and
 * MakeArgumentPlaceholders. Strings and containers made here are returned with a reference the
 * caller must release, but TagKindToRunKind returns constants. CompareTagEntries orders entries by
 * the FilePath and LineNumber keys stored during parsing.
 */
#include "languages/builtin/TagEntryParser.h"

#include "foundation/ObjectRef.h"
#include "Dispatch/Dispatch.h"
#include "foundation/TextSplitting.h"
#include "languages/XQLanguageMap.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cwctype>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Ends the command in a line's third field; it and whatever follows it in that field are dropped.
constexpr std::string_view kTerminator = ";\"";
constexpr size_t kLinesPerTask = 512;

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

// Replaces a value already stored under the key. The dictionary retains the string, so the local
// reference may go; text that cannot be converted leaves the entry as it was.
void Put(CFMutableDictionaryRef entry, CFStringRef key, std::string_view value) {
    if (auto text = Adopt(CFStringCreateWithUTF8(value)))
        CFDictionarySetValue(entry, key, text.Get());
}

void Put(CFMutableDictionaryRef entry, CFStringRef key, CFStringRef value) {
    if (value)
        CFDictionarySetValue(entry, key, value);
}

// Returns a borrowed reference that lives only as long as the entry holds it. A value of another
// type counts as missing.
CFStringRef StringValue(CFDictionaryRef entry, CFStringRef key) {
    CFTypeRef value = entry ? CFDictionaryGetValue(entry, key) : nullptr;
    return value && CFGetTypeID(value) == CFStringGetTypeID() ? static_cast<CFStringRef>(value) : nullptr;
}

// Copies UTF-16 units, not characters; null gives an empty string.
std::u16string Units(CFStringRef text) {
    std::u16string units(text ? size_t(CFStringGetLength(text)) : 0, u'\0');
    if (!units.empty())
        CFStringGetCharacters(text, CFRangeMake(0, CFIndex(units.size())), reinterpret_cast<UniChar*>(units.data()));
    return units;
}

CFStringRef CreateString(const std::u16string& units) {
    return CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(units.data()), CFIndex(units.size()));
}

bool IsWhiteSpace(char16_t c) { return c < 128 ? std::isspace(int(c)) != 0 : std::iswspace(wint_t(c)) != 0; }

// The file field made absolute against the tags file's folder; false to skip the line.
bool ResolveFile(std::string_view file, const std::string& baseFolder, std::string* out) {
    if (file.empty())
        return false;
    // An absolute path, or any path when the folder is unknown, is taken as written. Otherwise it
    // is joined and tidied by text alone, without touching the disk: "../b.c" against "/src/a"
    // gives "/src/b.c".
    if (baseFolder.empty() || file.front() == '/') {
        *out = std::string(file);
        return true;
    }
    *out = std::filesystem::path(baseFolder + "/" + std::string(file)).lexically_normal().string();
    return !out->empty();
}

// The empty string returned without a URL or path makes ResolveFile keep file names as written.
std::string FolderOf(CFURLRef tagsFile) {
    if (!tagsFile)
        return {};
    auto path = Adopt(CFURLCopyFileSystemPath(tagsFile, kCFURLPOSIXPathStyle));
    return path ? std::filesystem::path(CFStringGetUTF8(path.Get())).parent_path().string() : std::string();
}

// For name "draw", class "View" and signature "(int x)", MenuName is "View::draw", SortName
// "draw", DisplayString "View::draw(int x)" and CompletionText "draw(<#int x#>)". ParseTagLine
// calls this last, so these keys override equal ones copied from the line's fields.
void AddNames(CFMutableDictionaryRef entry, std::string_view name, std::string_view className,
              std::string_view signature, std::string_view optionalArguments) {
    auto bare = Adopt(CFStringCreateWithUTF8(name));
    ObjectRef<CFStringRef> menuName = bare;
    if (!className.empty()) {
        auto owner = Adopt(CFStringCreateWithUTF8(className));
        menuName = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@::%@"), owner.Get(), bare.Get()));
        Put(entry, CFSTR("SortName"), bare.Get());
        Put(entry, CFSTR("class"), owner.Get());
    }
    Put(entry, CFSTR("MenuName"), menuName.Get());
    if (signature.empty()) {
        Put(entry, CFSTR("DisplayString"), menuName.Get());
        Put(entry, CFSTR("CompletionText"), bare.Get());
        return;
    }
    auto raw = Adopt(CFStringCreateWithUTF8(signature));
    auto cleaned = Adopt(NormalizeTagSignature(raw.Get(), true));
    // The cleaned text takes the place of the raw value ParseTagLine stored when the field's key
    // was spelled exactly this way.
    Put(entry, CFSTR("signature"), cleaned.Get());
    // The temporary returned by Adopt lives until the end of the statement, long enough for the
    // dictionary to retain its string.
    Put(entry, CFSTR("DisplayString"),
        Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@%@"), menuName.Get(), cleaned.Get())).Get());
    auto optional = optionalArguments.empty() ? ObjectRef<CFStringRef>() : Adopt(CFStringCreateWithUTF8(optionalArguments));
    auto placeholders = Adopt(MakeArgumentPlaceholders(raw.Get(), ParseOptionalArgumentsMask(optional.Get())));
    Put(entry, CFSTR("CompletionText"),
        placeholders
            ? Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@%@"), bare.Get(), placeholders.Get())).Get()
            : bare.Get());
}

bool IsCFamily(OSType code) { return code == 'C   ' || code == 'C++ ' || code == 'ObjC' || code == 'ObC+'; }

bool IsWebLanguage(OSType code) {
    switch (code) {
    case 'HTML': case 'JSP ': case 'JScr': case 'Java': case 'PHP ':
    case 'PHTM': case 'RHTM': case 'Ruby': case 'VBSc': case 'XML ':
        return true;
    default:
        return false;
    }
}

// The language of the file by its name; a file without a name passes.
bool FileLanguageMatches(OSType language, const std::string& file) {
    if (language == kAnyTagLanguage)
        return true;
    const std::string name = std::filesystem::path(file).filename().string();
    if (name.empty())
        return true;
    XQLanguageMap* map = XQLanguageMap::sharedLanguageMap();
    auto text = Adopt(CFStringCreateWithUTF8(name));
    // Without a map or a converted name the code is 0, which matches no request for a C-family or
    // web language.
    const OSType fileLanguage =
        map && text ? map->languageCodeForFileName(static_cast<NSString*>(const_cast<void*>(
                          static_cast<const void*>(text.Get()))))
                    : 0;
    return TagLanguageMatches(language, fileLanguage);
}

// What all lines of one parse have in common. The workers share a single instance by reference and
// only read it.
struct LineContext {
    std::string baseFolder;
    OSType language;
    bool navigationOnly;
};

// One line's entry (+1), or null when the line gives none.
CFMutableDictionaryRef ParseTagLine(std::string_view line, const LineContext& context) {
    const std::string& baseFolder = context.baseFolder;
    const bool navigationOnly = context.navigationOnly;
    const std::vector<std::string> fields = SplitText(line, '\t');
    // Name, file, command and at least one further field are required.
    if (fields.size() < 4)
        return nullptr;
    // A prefix test: rfind from position 0 can only match at the start. Entries for file patterns
    // such as "*.c" name no single file to go to.
    if (navigationOnly && fields[1].rfind("*.", 0) == 0)
        return nullptr;
    std::string file;
    if (!ResolveFile(fields[1], baseFolder, &file) || !FileLanguageMatches(context.language, file))
        return nullptr;
    // Without a terminator find gives npos and the whole field is kept; with one, 12;" becomes 12.
    const std::string command = fields[2].substr(0, fields[2].find(kTerminator));
    if (command.empty())
        return nullptr;
    // A command is either a search pattern, led by its delimiter, or a line number. Lines with
    // another kind of command give no entry.
    const bool pattern = command.front() == '/' || command.front() == '?';
    const bool number = command.front() >= '0' && command.front() <= '9';
    if (!pattern && !number)
        return nullptr;
    if (number && navigationOnly && command == "0")
        return nullptr;
    CFMutableDictionaryRef entry =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    if (!entry)
        return nullptr;
    Put(entry, CFSTR("FilePath"), file);
    Put(entry, pattern ? CFSTR("SearchPattern") : CFSTR("LineNumber"), command);
    std::string className, signature, optionalArguments;
    for (size_t i = 3; i < fields.size(); ++i) {
        const std::vector<std::string> parts = SplitText(fields[i], ':');
        // A field that does not split into exactly one key and one value is passed over, and the
        // rest of the line still counts.
        if (parts.size() != 2)
            continue;
        const std::string& key = parts[0];
        const std::string& value = parts[1];
        // Each pair is first stored under its own key, so fields unknown to the tests below still
        // reach the entry.
        if (auto rawKey = Adopt(CFStringCreateWithUTF8(key)))
            Put(entry, rawKey.Get(), value);
        if (EqualIgnoringCase(key, "class")) {
            className = value;
        } else if (EqualIgnoringCase(key, "line")) {
            // A line number from the command field wins; this field fills the gap for entries
            // located by a search pattern.
            if (!CFDictionaryContainsKey(entry, CFSTR("LineNumber")))
                Put(entry, CFSTR("LineNumber"), value);
        } else if (EqualIgnoringCase(key, "kind")) {
            auto kind = Adopt(CFStringCreateWithUTF8(value));
            Put(entry, CFSTR("SymbolType"), TagKindToRunKind(kind.Get()));
        } else if (EqualIgnoringCase(key, "signature")) {
            signature = value;
        } else if (EqualIgnoringCase(key, "optional_args")) {
            optionalArguments = value;
        }
    }
    AddNames(entry, fields[0], className, signature, optionalArguments);
    return entry;
}

// Compares rather than subtracts, since a difference of two longs can overflow.
CFComparisonResult Order(long a, long b) { return a < b ? kCFCompareLessThan : a > b ? kCFCompareGreaterThan : kCFCompareEqualTo; }

}  // namespace

// The test is not symmetric: a 'Rez ' request accepts C-family files, but a C request does not
// accept 'Rez ' ones. Within the C family and within the web group any member accepts any other,
// and the remaining languages match only themselves.
bool TagLanguageMatches(OSType language, OSType fileLanguage) {
    if (language == kAnyTagLanguage)
        return true;
    if (IsCFamily(language) || language == 'Rez ')
        return IsCFamily(fileLanguage);
    if (IsWebLanguage(language))
        return IsWebLanguage(fileLanguage);
    return fileLanguage == language;
}

// Null or empty text gives null, while text in which no line qualifies gives an empty array.
// Callers must be ready for both.
CFMutableArrayRef ParseTagLines(CFURLRef tagsFile, CFStringRef text, OSType language, bool navigationOnly,
                                TagEntryComparator comparator) {
    if (!text || CFStringGetLength(text) == 0)
        return nullptr;
    CFMutableArrayRef entries = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    if (!entries)
        return nullptr;
    const std::string bytes = CFStringGetUTF8(text);
    const LineContext context = {FolderOf(tagsFile), language, navigationOnly};
    const std::vector<std::string> lines = SplitText(bytes, '\n');
    // Each worker fills the slots of its own lines; the entries then go in
    // line order, so the result without a comparator is the lines' order.
    std::vector<ObjectRef<CFMutableDictionaryRef>> parsed(lines.size());
    const size_t chunks = (lines.size() + kLinesPerTask - 1) / kLinesPerTask;
    // Returns only when all chunks are done, so capturing locals by reference is sound. No lock is
    // needed, because parsed already has its full size and each slot is written by one worker.
    dispatch_apply(chunks, dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [&](size_t chunk) {
        const size_t end = std::min(lines.size(), (chunk + 1) * kLinesPerTask);
        for (size_t i = chunk * kLinesPerTask; i < end; ++i)
            parsed[i] = Adopt(ParseTagLine(lines[i], context));
    });
    std::vector<CFDictionaryRef> found;  // held by parsed
    for (const ObjectRef<CFMutableDictionaryRef>& entry : parsed)
        if (entry)
            found.push_back(entry.Get());
    // The stable sort leaves entries that compare equal in line order, so the result does not vary
    // from run to run.
    if (comparator)
        std::stable_sort(found.begin(), found.end(),
                         [comparator](CFDictionaryRef a, CFDictionaryRef b) { return comparator(a, b) < 0; });
    // The array retains each entry, which keeps it alive when parsed releases its own references
    // on return.
    for (CFDictionaryRef entry : found)
        CFArrayAppendValue(entries, entry);
    return entries;
}

// The match is case-sensitive: "t" is a typedef, "T" a text template. A null or unknown kind gives
// the identifier kind, never null.
CFStringRef TagKindToRunKind(CFStringRef kind) {
    struct KindName {
        const char* kind;
        CFStringRef run;
    };
    static const KindName kKinds[] = {
        {"c", CFSTR("com.orvane.xqlm.class")},      {"d", CFSTR("com.orvane.xqlm.#define")},
        {"e", CFSTR("com.orvane.xqlm.enumValue")},  {"f", CFSTR("com.orvane.xqlm.function")},
        {"g", CFSTR("com.orvane.xqlm.enumName")},   {"l", CFSTR("com.orvane.xqlm.localVar")},
        {"m", CFSTR("com.orvane.xqlm.member")},     {"n", CFSTR("com.orvane.xqlm.namespace")},
        {"p", CFSTR("com.orvane.xqlm.prototype")},  {"s", CFSTR("com.orvane.xqlm.struct")},
        {"t", CFSTR("com.orvane.xqlm.typedef")},    {"u", CFSTR("com.orvane.xqlm.union")},
        {"v", CFSTR("com.orvane.xqlm.globalVar")},  {"x", CFSTR("com.orvane.xqlm.externVar")},
        {"T", CFSTR("com.orvane.xqlm.text-template")},
    };
    const std::string name = kind ? CFStringGetUTF8(kind) : std::string();
    for (const KindName& known : kKinds)
        if (name == known.kind)
            return known.run;
    return CFSTR("com.orvane.xqlm.identifier");
}

// Drops line breaks and surplus white space. "(int a, char b)" stays as it is with
// outerParentheses and becomes "int a,char b" without, where the space after a comma goes too.
CFStringRef NormalizeTagSignature(CFStringRef signature, bool outerParentheses) {
    const std::u16string units = Units(signature);
    std::u16string out;
    int depth = 0;
    // The last unit read, whether or not it was copied, so a row of spaces after a word shrinks to
    // its first one.
    char16_t previous = 0;
    bool first = true;
    for (char16_t c : units) {
        bool copy = false, stop = false;
        if (c == u'\r' || c == u'\n') {
            copy = false;
        } else if (c == u'(') {
            copy = depth > 0 || outerParentheses;
            ++depth;
        } else if (c == u')') {
            --depth;
            copy = depth > 0 || outerParentheses;
            // Without the outer parentheses, copying ends at the one that closes the argument
            // list, and text after it is left out. With them it runs to the end of the signature.
            stop = depth == 0 && !outerParentheses;
        } else if (!IsWhiteSpace(c)) {
            copy = true;
        } else if (first) {
            copy = true;
        } else if (previous == u'(') {
            copy = depth == 1;
        } else if (previous == u')' || previous == u'<' || previous == u'>' || previous == u'[' || previous == u']') {
            copy = false;
        } else if (previous == u',') {
            copy = outerParentheses;
        } else {
            copy = !IsWhiteSpace(previous);
        }
        if (copy)
            out.push_back(c);
        previous = c;
        first = false;
        if (stop)
            break;
    }
    return CreateString(out);
}

// Reads a list of argument numbers counted from 1 into bits counted from 0: "(2,3)" sets bits 1
// and 2, giving 6. "(*)" sets all 32 bits; "(-)", and text that is not a non-empty list in
// parentheses, gives 0.
uint32_t ParseOptionalArgumentsMask(CFStringRef optionalArguments) {
    const std::string text = optionalArguments ? CFStringGetUTF8(optionalArguments) : std::string();
    if (text.size() < 3 || text.front() != '(' || text.back() != ')')
        return 0;
    const std::string inner = text.substr(1, text.size() - 2);
    if (inner == "-")
        return 0;
    if (inner == "*")
        return 0xFFFFFFFFu;
    uint32_t mask = 0;
    for (const std::string& part : SplitText(inner, ',')) {
        const long value = std::strtol(std::string(part).c_str(), nullptr, 10);
        // strtol answers 0 for text without a number and LONG_MAX or LONG_MIN on overflow; such
        // parts are skipped.
        if (value == 0 || value == LONG_MAX || value == LONG_MIN)
            continue;
        mask |= 1u << (uint32_t(value - 1) % 32);
    }
    return mask;
}

namespace {

// The mask has a bit for each of the first 32 arguments; past them an
// argument is optional only when every argument is.
bool IsOptionalArgument(uint32_t optionalMask, size_t index) {
    // The index is tested before the shift, because shifting a 32-bit value by 32 or more is
    // undefined.
    return index < 32 ? ((optionalMask >> index) & 1) != 0 : optionalMask == 0xFFFFFFFFu;
}

}  // namespace

// Wraps each argument in placeholder marks, with a star for an optional one: "(int a, int b)" with
// mask 2 gives "(<#int a#>, <#*int b#>)". An empty list, or "void" in any case, gives "()".
CFStringRef MakeArgumentPlaceholders(CFStringRef signature, uint32_t optionalMask) {
    auto cleaned = Adopt(NormalizeTagSignature(signature, false));
    const std::string list = cleaned ? CFStringGetUTF8(cleaned.Get()) : std::string();
    const std::vector<std::string> parts = SplitText(list, ',');
    std::string out;
    if (parts.size() < 2) {
        if (list.empty() || EqualIgnoringCase(list, "void"))
            out = "()";
        else
            out = "(<#" + list + "#>)";
    } else {
        out = "(";
        for (size_t i = 0; i < parts.size(); ++i) {
            out += i ? ", " : "";
            out += IsOptionalArgument(optionalMask, i) ? "<#*" : "<#";
            out += std::string(parts[i]) + "#>";
        }
        out += ")";
    }
    return CFStringCreateWithUTF8(out);
}

// Orders by file name, then by whole path, both ignoring case, then by line number, so "/b/A.c"
// comes before "/a/b.c". Equal is zero in CFComparisonResult, so the first step that finds a
// difference decides. An entry without a path skips the file name step.
CFComparisonResult CompareTagEntries(CFDictionaryRef a, CFDictionaryRef b) {
    auto path = [](CFDictionaryRef entry) {
        CFStringRef value = StringValue(entry, CFSTR("FilePath"));
        return value ? value : CFSTR("");
    };
    const std::filesystem::path pathA(CFStringGetUTF8(path(a))), pathB(CFStringGetUTF8(path(b)));
    if (pathA.has_filename() && pathB.has_filename()) {
        auto nameA = Adopt(CFStringCreateWithUTF8(pathA.filename().string()));
        auto nameB = Adopt(CFStringCreateWithUTF8(pathB.filename().string()));
        if (CFComparisonResult order = CFStringCompare(nameA.Get(), nameB.Get(), kCFCompareCaseInsensitive))
            return order;
    }
    if (CFComparisonResult order = CFStringCompare(path(a), path(b), kCFCompareCaseInsensitive))
        return order;
    auto line = [](CFDictionaryRef entry) {
        CFStringRef value = StringValue(entry, CFSTR("LineNumber"));
        return value ? std::strtol(CFStringGetUTF8(value).c_str(), nullptr, 10) : 0L;
    };
    return Order(line(a), line(b));
}
