/*
 * Represents a URL as the text it was made from, an optional retained base, and ranges that mark
 * the parts within that text. Text from outside is checked and parsed before an object is made,
 * while file paths are escaped byte by byte and given a "file" scheme or a base folder. Readers
 * either look at the URL's own text or first build its absolute form by resolving it against the
 * base, and which of the two applies differs by function. Path edits work on the absolute form and
 * build a new URL without a base. The NSURL methods mostly wrap the C functions and autorelease
 * what those return.
 */
#include "CoreFoundation/CFURL.h"

#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFURLEscaping.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace urlescaping;

namespace {

constexpr CFRange kAbsent{-1, 0};

// A negative location marks a part that is missing. A part that is there but empty, such as the
// query of "a?", has a real location and length 0, and the two must not be mixed up when a URL is
// put together again.
bool Present(CFRange range) { return range.location >= 0; }

// A scheme starts with a letter; digits, "+", "-" and "." may only follow. So "1a:b" has no scheme
// and is read as a relative path.
bool IsSchemeCharacter(char16_t c, bool first) {
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (first)
        return letter;
    return letter || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// Gives the text's length instead of npos when nothing is found, so the result can serve directly
// as the end of a part.
size_t FindFirstOf(std::u16string_view text, std::u16string_view set, size_t from) {
    size_t found = text.find_first_of(set, from);
    return found == std::u16string_view::npos ? text.size() : found;
}

// Turns a half-open pair of offsets into location and length. The end must not lie before the
// start, as the unsigned subtraction would wrap.
CFRange RangeOf(size_t start, size_t end) {
    return CFRange{static_cast<CFIndex>(start), static_cast<CFIndex>(end - start)};
}

// Splits the authority into user information, host and port. False for a
// port that is not a number of at most 65535.
bool ParseAuthority(std::u16string_view text, size_t start, size_t end, NSURL::Parts& parts) {
    parts.authority = RangeOf(start, end);
    std::u16string_view authority = text.substr(start, end - start);
    size_t hostStart = start;
    // The last "@" ends the user information, so "a@b@h" has the user "a@b" and the host "h".
    size_t at = authority.rfind('@');
    if (at != std::u16string_view::npos) {
        size_t userEnd = start + at;
        // The first ":" splits user from password, which lets the password hold further colons:
        // "u:p:q@h" gives "p:q".
        size_t colon = authority.substr(0, at).find(':');
        if (colon != std::u16string_view::npos) {
            parts.user = RangeOf(start, start + colon);
            parts.password = RangeOf(start + colon + 1, userEnd);
        } else {
            parts.user = RangeOf(start, userEnd);
        }
        hostStart = userEnd + 1;
    }
    size_t portColon = std::u16string_view::npos;
    // A bracketed host may hold colons of its own, so its end is found by the "]" and not by a
    // colon. The range leaves the brackets out: "[::1]:80" has the host "::1".
    if (hostStart < end && text[hostStart] == '[') {
        size_t close = text.substr(0, end).find(']', hostStart);
        if (close == std::u16string_view::npos)
            return false;
        parts.host = RangeOf(hostStart + 1, close);
        if (close + 1 < end) {
            // After the "]" only a port may follow; "[::1]x" is refused.
            if (text[close + 1] != ':')
                return false;
            portColon = close + 1;
        }
    } else {
        size_t colon = text.substr(0, end).rfind(':');
        if (colon != std::u16string_view::npos && colon >= hostStart)
            portColon = colon;
        parts.host = RangeOf(hostStart, portColon == std::u16string_view::npos ? end : portColon);
    }
    // A colon with nothing after it, as in "h:", is accepted and leaves the port missing.
    if (portColon != std::u16string_view::npos && portColon + 1 < end) {
        long value = 0;
        for (size_t i = portColon + 1; i < end; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return false;
            value = value * 10 + (text[i] - '0');
            // Testing after each digit keeps the value small however many digits follow, so it
            // can't overflow. 65535 passes and 65536 is refused.
            if (value > 65535)
                return false;
        }
        parts.port = RangeOf(portColon + 1, end);
    }
    return true;
}

// RFC 3986, appendix B, with the authority split further.
bool ParseURL(std::u16string_view text, NSURL::Parts& parts) {
    parts = NSURL::Parts{};
    size_t n = text.size();
    size_t i = 0;
    if (n && IsSchemeCharacter(text[0], true)) {
        size_t k = 1;
        while (k < n && IsSchemeCharacter(text[k], false))
            ++k;
        // Without a ":" straight after the scheme characters the run belongs to the path and
        // parsing starts again at 0. In "a/b:c" the run stops at the "/", so the later colon
        // doesn't make a scheme.
        if (k < n && text[k] == ':') {
            parts.scheme = RangeOf(0, k);
            i = k + 1;
        }
    }
    if (i + 1 < n && text[i] == '/' && text[i + 1] == '/') {
        size_t end = FindFirstOf(text, u"/?#", i + 2);
        if (!ParseAuthority(text, i + 2, end, parts))
            return false;
        i = end;
    }
    size_t pathEnd = FindFirstOf(text, u"?#", i);
    // The path is set even when it is empty, so after a successful parse it is never missing.
    parts.path = RangeOf(i, pathEnd);
    i = pathEnd;
    if (i < n && text[i] == '?') {
        // Only "#" ends the query; a further "?" is part of it.
        size_t end = FindFirstOf(text, u"#", i + 1);
        parts.query = RangeOf(i + 1, end);
        i = end;
    }
    if (i < n && text[i] == '#')
        parts.fragment = RangeOf(i + 1, n);
    return true;
}

// Only legal characters and well-formed escapes, and one "#" at most.
bool HasValidCharacters(std::u16string_view text) {
    bool sawFragment = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c == '%') {
            // Both digits must lie inside the text, so "%4" at the end is refused. The skip below
            // then steps over the two digits already checked.
            if (i + 2 >= text.size() || !IsHexDigit(text[i + 1]) || !IsHexDigit(text[i + 2]))
                return false;
            i += 2;
        } else if (c == '#') {
            if (sawFragment)
                return false;
            sawFragment = true;
        } else if (!IsLegal(c)) {
            return false;
        }
    }
    return true;
}

// Escapes what is illegal instead of refusing it; well-formed escapes stay.
std::u16string EscapeLeniently(std::u16string_view text) {
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        // Only the "%" is written in this pass; the two digits follow as ordinary characters in
        // the next passes.
        bool goodEscape = c == '%' && i + 2 < text.size() && IsHexDigit(text[i + 1]) && IsHexDigit(text[i + 2]);
        if (goodEscape || IsLegal(c)) {
            out.push_back(c);
            continue;
        }
        // A high surrogate is encoded together with the unit after it, because half a pair has no
        // UTF-8 form. D83D DE00 becomes the four bytes F0 9F 98 80, each escaped.
        size_t units = (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) ? 2 : 1;
        auto bytes = Encode(text.substr(i, units), kCFStringEncodingUTF8);
        // Text that can't be encoded is replaced by the UTF-8 bytes of U+FFFD, so the function has
        // a result for broken input too. The predicate escapes each byte, whatever its value.
        std::string escaped = EscapeBytes(bytes ? *bytes : std::string("\xEF\xBF\xBD"), [](unsigned char) { return true; });
        out += WidenASCII(escaped);
        // The loop itself adds one, so only the second unit of a pair is skipped here.
        i += units - 1;
    }
    return out;
}

// ---------------------------------------------------------------------------
// Resolution against a base (RFC 3986, 5.2).

std::u16string RemoveDotSegments(std::u16string_view input) {
    // Moves segments from the input to the output and takes the last one back for each "..".
    // "/a/b/../c" first puts out "/a/b", drops "/b" at the "..", and ends as "/a/c". Each pass
    // shortens the input, so the loop ends.
    std::u16string in(input), out;
    while (!in.empty()) {
        if (in.compare(0, 3, u"../") == 0) {
            in.erase(0, 3);
        } else if (in.compare(0, 2, u"./") == 0) {
            // The leading "/" of what follows is kept in the "/./" case below, because the next
            // segment is moved together with its slash.
            in.erase(0, 2);
        } else if (in.compare(0, 3, u"/./") == 0) {
            in.erase(0, 2);
        } else if (in == u"/.") {
            in = u"/";
        } else if (in.compare(0, 4, u"/../") == 0 || in == u"/..") {
            in = in.size() == 3 ? std::u16string(u"/") : in.substr(3);
            // Takes back the last segment with its slash. At the root there is nothing left to
            // take, so surplus ".." vanish: "/../a" gives "/a". A closing "/.." leaves a "/" in
            // the input, so "/a/b/.." ends as "/a/".
            size_t slash = out.rfind('/');
            out.erase(slash == std::u16string::npos ? 0 : slash);
        } else if (in == u"." || in == u"..") {
            in.clear();
        } else {
            // Moves one segment with its leading slash, up to but not including the next slash.
            // The search starts at 1 when the input begins with "/", or it would find that same
            // slash and move nothing.
            size_t next = in.find('/', in[0] == '/' ? 1 : 0);
            if (next == std::u16string::npos)
                next = in.size();
            out.append(in, 0, next);
            in.erase(0, next);
        }
    }
    return out;
}

// The parts as separate strings, so they can be swapped and joined again. An unset optional is a
// missing part and an empty string a present one; the path needs no such distinction.
struct Components {
    std::optional<std::u16string> scheme, authority, query, fragment;
    std::u16string path;
};

// The pieces are copies and stay valid after the URL they came from is released.
Components ComponentsOf(std::u16string_view text, const NSURL::Parts& parts) {
    Components c;
    auto piece = [&](CFRange r) { return std::u16string(text.substr(static_cast<size_t>(r.location), static_cast<size_t>(r.length))); };
    if (Present(parts.scheme))
        c.scheme = piece(parts.scheme);
    if (Present(parts.authority))
        c.authority = piece(parts.authority);
    if (Present(parts.path))
        c.path = piece(parts.path);
    if (Present(parts.query))
        c.query = piece(parts.query);
    if (Present(parts.fragment))
        c.fragment = piece(parts.fragment);
    return c;
}

std::u16string Recompose(const Components& c) {
    std::u16string out;
    if (c.scheme)
        out += *c.scheme + u":";
    if (c.authority)
        out += u"//" + *c.authority;
    out += c.path;
    if (c.query)
        out += u"?" + *c.query;
    if (c.fragment)
        out += u"#" + *c.fragment;
    return out;
}

std::u16string Resolve(const Components& base, const Components& ref) {
    Components target;
    if (ref.scheme) {
        target = ref;
        target.path = RemoveDotSegments(ref.path);
    } else {
        if (ref.authority) {
            target.authority = ref.authority;
            target.path = RemoveDotSegments(ref.path);
            target.query = ref.query;
        } else {
            // An empty path means the same document: "?q" keeps the base path with a new query,
            // and "#f" or an empty reference keeps the base query as well.
            if (ref.path.empty()) {
                target.path = base.path;
                target.query = ref.query ? ref.query : base.query;
            } else {
                if (ref.path[0] == '/') {
                    target.path = RemoveDotSegments(ref.path);
                } else {
                    std::u16string merged;
                    if (base.authority && base.path.empty()) {
                        merged = u"/" + ref.path;
                    } else {
                        // The base's last segment is replaced, not extended: "/a/b" with "c" gives
                        // "/a/c", while "/a/b/" gives "/a/b/c". This is why folder URLs need their
                        // trailing slash.
                        size_t slash = base.path.rfind('/');
                        merged = (slash == std::u16string::npos ? std::u16string() : base.path.substr(0, slash + 1)) + ref.path;
                    }
                    target.path = RemoveDotSegments(merged);
                }
                target.query = ref.query;
            }
            target.authority = base.authority;
        }
        target.scheme = base.scheme;
    }
    // The base's fragment is never taken over, even for an empty reference.
    target.fragment = ref.fragment;
    return Recompose(target);
}

// ---------------------------------------------------------------------------
// Helpers over CF objects.

std::u16string_view ViewOf(CFStringRef string) { return string ? string->view() : std::u16string_view(); }

// The caller owns the new string and must release it or pass it to Autoreleased.
CFStringRef MakeString(std::u16string_view text) { return new NSString(std::u16string(text)); }

CFStringRef MakeOptionalString(const std::optional<std::u16string>& text) {
    return text ? MakeString(*text) : nullptr;
}

// Hands the caller's reference to the autorelease pool, so the argument must be owned and must not
// be released again afterwards.
NSURL* Autoreleased(CFURLRef url) { return const_cast<NSURL*>(static_cast<const NSURL*>(CFAutorelease(url))); }
NSString* Autoreleased(CFStringRef string) {
    return const_cast<NSString*>(static_cast<const NSString*>(CFAutorelease(string)));
}

// The absolute form's text and parts, held for the length of a call.
struct Absolute {
    // Holds its own reference, which is null only for a null URL; test get() before using the
    // arrow if that can happen. Views taken through this object may point into a temporary URL, so
    // they must be copied before it goes out of scope.
    explicit Absolute(CFURLRef url) : fURL(CFURLCopyAbsoluteURL(url)) {}
    ~Absolute() {
        if (fURL)
            CFRelease(fURL);
    }
    // A copy would release the same reference twice.
    Absolute(const Absolute&) = delete;
    Absolute& operator=(const Absolute&) = delete;
    const NSURL* operator->() const { return fURL; }
    CFURLRef get() const { return fURL; }

private:
    CFURLRef fURL;
};

// A URL with a scheme but neither an authority nor a path from the root, such as "mailto:x", has
// no structure to split. "file:/a" and the scheme-less "a/b" do. The length test comes first so
// that an empty path is not indexed.
bool IsDecomposable(const NSURL* url) {
    const auto& parts = url->parts();
    if (!Present(parts.scheme))
        return true;
    return Present(parts.authority) || (parts.path.length > 0 && url->text()[static_cast<size_t>(parts.path.location)] == '/');
}

// The path without its parameters.
std::u16string_view PathOnly(const NSURL* url) {
    std::u16string_view path = url->component(url->parts().path);
    // The cut is made on the still escaped text. A ";" within a file name was escaped when the URL
    // was made, so it is not taken for the start of parameters.
    size_t semicolon = path.find(';');
    return semicolon == std::u16string_view::npos ? path : path.substr(0, semicolon);
}

// Text after the ";", or nothing if there is none. "/a;" gives an empty string, which lets
// WithPath put the lone ";" back.
std::optional<std::u16string> Parameters(const NSURL* url) {
    std::u16string_view path = url->component(url->parts().path);
    size_t semicolon = path.find(';');
    if (semicolon == std::u16string_view::npos)
        return std::nullopt;
    return std::u16string(path.substr(semicolon + 1));
}

// Stops at one character, so the root stays "/" and "//" becomes "/" too.
std::u16string StripTrailingSlash(std::u16string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Call this only after the text has been split into parts, since an unescaped "/" or ";" can no
// longer be told from a delimiter.
std::optional<std::u16string> Unescaped(std::u16string_view text) {
    return ReplacePercentEscapes(text, u"", kCFStringEncodingUTF8);
}

// Characters escaped in paths made from file names: besides the illegal
// ones, those that would end or split the path.
bool EscapeInFilePath(unsigned char byte) {
    // The "%" must be escaped as well: a file named "a%41" would otherwise be read back as "aA". A
    // "/" is not in this list, so a caller that needs a single name has to add it.
    if (byte == ';' || byte == '?' || byte == '#' || byte == '[' || byte == ']' || byte == '%')
        return true;
    return !IsLegal(byte);
}

CFURLRef CurrentFolderURL() {
    // With a null buffer getcwd allocates the result itself, hence the free. If it fails, the
    // caller gets null and no relative file URL can be made.
    std::unique_ptr<char, decltype(&free)> cwd(getcwd(nullptr, 0), &free);
    if (!cwd)
        return nullptr;
    // Passing true adds the trailing slash that merging depends on: "f" against "/x/y/" gives
    // "/x/y/f", against "/x/y" only "/x/f". The path is absolute, so FileURLFromBytes doesn't come
    // back here for a base.
    return CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(cwd.get()),
                                                   static_cast<CFIndex>(strlen(cwd.get())), true);
}

CFURLRef FileURLFromBytes(std::string bytes, bool isDirectory, CFURLRef base) {
    // The checks below read the first and last byte, so empty input has to be refused first. A
    // zero byte can't be part of a POSIX path.
    if (bytes.empty() || bytes.find('\0') != std::string::npos)
        return nullptr;
    bool absolute = bytes[0] == '/';
    // Whether the item is a folder is recorded solely by the trailing slash, so it is added or
    // removed to match the flag. "/" keeps its slash in both cases.
    if (isDirectory) {
        if (bytes.back() != '/')
            bytes.push_back('/');
    } else {
        while (bytes.size() > 1 && bytes.back() == '/')
            bytes.pop_back();
    }
    std::string escaped;
    if (absolute) {
        escaped = "file://" + EscapeBytes(bytes, EscapeInFilePath);
        return new NSURL(WidenASCII(escaped), nullptr);
    }
    // A relative path: a ":" in its first segment would read as a scheme.
    size_t firstSlash = bytes.find('/');
    // Only the first segment needs its colons escaped: "a:b/c" would otherwise parse as the scheme
    // "a", but in "c/a:b" the slash already rules a scheme out.
    std::string first = bytes.substr(0, firstSlash);
    std::string rest = firstSlash == std::string::npos ? std::string() : bytes.substr(firstSlash);
    escaped = EscapeBytes(first, [](unsigned char b) { return b == ':' || EscapeInFilePath(b); }) +
              EscapeBytes(rest, EscapeInFilePath);
    // Retaining the given base makes both cases own one reference, so the single release below
    // fits either. The new URL retains the folder for itself.
    CFURLRef folder = base ? static_cast<CFURLRef>(CFRetain(base)) : CurrentFolderURL();
    if (!folder)
        return nullptr;
    CFURLRef url = new NSURL(WidenASCII(escaped), folder);
    CFRelease(folder);
    return url;
}

// A new URL with the path replaced (absolute, query and fragment kept).
CFURLRef WithPath(CFURLRef url, const std::u16string& path) {
    Absolute absolute(url);
    if (!absolute.get())
        return nullptr;
    Components c = ComponentsOf(absolute->text(), absolute->parts());
    std::optional<std::u16string> parameters = Parameters(absolute.get());
    // Callers pass a path made from PathOnly, which has lost its parameters, so they are added
    // again here. "/a;p?q" with the new path "/b" becomes "/b;p?q".
    c.path = path + (parameters ? u";" + *parameters : std::u16string());
    return new NSURL(Recompose(c), nullptr);
}

std::u16string LastComponentEscaped(std::u16string_view path) {
    // "/a/b/" gives "b", the root gives "/", and an empty path gives an empty string. The result
    // is still escaped.
    std::u16string trimmed = StripTrailingSlash(std::u16string(path));
    if (trimmed == u"/")
        return trimmed;
    size_t slash = trimmed.rfind('/');
    return slash == std::u16string::npos ? trimmed : trimmed.substr(slash + 1);
}

// The position of the extension's dot in a last component, npos for none. A
// leading dot names a hidden item, not an extension.
size_t ExtensionDot(std::u16string_view component) {
    // Only the last dot counts: "a.tar.gz" gives 5, so the extension is "gz". A closing dot has no
    // extension after it, which also covers "..".
    size_t dot = component.rfind('.');
    if (dot == std::u16string_view::npos || dot == 0 || dot + 1 == component.size())
        return std::u16string_view::npos;
    return dot;
}

bool PathIsDirectoryOnDisk(const std::string& path) {
    // stat follows symbolic links, so a link to a folder counts as one. An item that can't be
    // reached counts as no folder.
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

// ---------------------------------------------------------------------------
// NSURL

NSURL::NSURL(std::u16string text, CFURLRef base)
    : fString(new NSString(std::move(text))), fBase(base ? static_cast<CFURLRef>(CFRetain(base)) : nullptr) {
    // The ranges are offsets into fString. The parse result isn't looked at here;
    // CFURLCreateWithString parses beforehand and refuses text that fails.
    ParseURL(fString->view(), fParts);
}

NSURL::~NSURL() {
    CFRelease(fString);
    if (fBase)
        CFRelease(fBase);
}

CFTypeID NSURL::TypeID() {
    // Registered at the first call; later calls reuse the same number.
    static const CFTypeID typeID = _CFRegisterTypeID("CFURL");
    return typeID;
}

CFTypeID NSURL::typeID() const { return TypeID(); }

// Uses the text and the base, the same things isEqual compares, so equal URLs get equal hashes.
// Change both methods together.
CFHashCode NSURL::hash() const {
    CFHashCode h = 1469598103934665603ULL;
    for (char16_t c : text()) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return fBase ? h ^ (fBase->hash() * 31) : h;
}

bool NSURL::isEqual(const NSObject* other) const {
    auto* url = dynamic_cast<const NSURL*>(other);
    if (!url || url->text() != text())
        return false;
    // Reached when at least one base is null, so the two are equal only if both are.
    if (!fBase || !url->fBase)
        return fBase == url->fBase;
    return fBase->isEqual(url->fBase);
}

CFStringRef NSURL::copyDescription() const {
    std::u16string text(this->text());
    if (fBase) {
        CFStringRef base = fBase->copyDescription();
        text += u" -- " + std::u16string(base->view());
        CFRelease(base);
    }
    return MakeString(text);
}

// The view points into this URL's string and must not outlive it. A missing part and an empty one
// both come back as an empty view, so test Present first where that matters.
std::u16string_view NSURL::component(CFRange range) const {
    if (!Present(range))
        return {};
    return text().substr(static_cast<size_t>(range.location), static_cast<size_t>(range.length));
}

NSURL* NSURL::URLWithString(NSString* string) { return URLWithString(string, nullptr); }

NSURL* NSURL::URLWithString(NSString* string, NSURL* relativeToURL) {
    CFURLRef url = CFURLCreateWithString(kCFAllocatorDefault, string, relativeToURL);
    return url ? Autoreleased(url) : nullptr;
}

NSURL* NSURL::fileURLWithPath(NSString* path) {
    if (!path || path->length() == 0)
        return nullptr;
    std::string bytes = CFStringGetUTF8(path);
    // The disk is asked only if the path has no trailing slash. A relative path is looked up from
    // the current folder, the same one it will get as its base.
    bool isDirectory = bytes.back() == '/' || PathIsDirectoryOnDisk(bytes);
    return fileURLWithPath(path, isDirectory);
}

NSURL* NSURL::fileURLWithPath(NSString* path, bool isDirectory) {
    CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path, kCFURLPOSIXPathStyle, isDirectory);
    return url ? Autoreleased(url) : nullptr;
}

NSURL* NSURL::fileURLWithFileSystemRepresentation(const char* path, bool isDirectory, NSURL* relativeToURL) {
    if (!path)
        return nullptr;
    CFURLRef url = CFURLCreateFromFileSystemRepresentationRelativeToBase(
        kCFAllocatorDefault, reinterpret_cast<const UInt8*>(path), static_cast<CFIndex>(strlen(path)), isDirectory,
        relativeToURL);
    return url ? Autoreleased(url) : nullptr;
}

NSString* NSURL::absoluteString() const {
    Absolute absolute(this);
    return Autoreleased(MakeString(absolute->text()));
}

// Hands out the stored string without an extra reference; it lives as long as something holds it,
// which this URL does.
NSString* NSURL::relativeString() const { return const_cast<NSString*>(fString); }

NSURL* NSURL::absoluteURL() const { return Autoreleased(CFURLCopyAbsoluteURL(this)); }

NSURL* NSURL::baseURL() const { return const_cast<NSURL*>(fBase); }

NSString* NSURL::scheme() const {
    CFStringRef s = CFURLCopyScheme(this);
    return s ? Autoreleased(s) : nullptr;
}

NSString* NSURL::host() const {
    CFStringRef s = CFURLCopyHostName(this);
    return s ? Autoreleased(s) : nullptr;
}

NSString* NSURL::user() const {
    CFStringRef s = CFURLCopyUserName(this);
    return s ? Autoreleased(s) : nullptr;
}

NSString* NSURL::password() const {
    CFStringRef s = CFURLCopyPassword(this);
    return s ? Autoreleased(s) : nullptr;
}

NSString* NSURL::path() const {
    // CFURLCopyFileSystemPath reads a URL's own path only, so the absolute form is passed.
    // relativePath leaves this step out on purpose of returning the unresolved path.
    Absolute absolute(this);
    CFStringRef s = CFURLCopyFileSystemPath(absolute.get(), kCFURLPOSIXPathStyle);
    return s ? Autoreleased(s) : nullptr;
}

NSString* NSURL::relativePath() const {
    CFStringRef s = CFURLCopyFileSystemPath(this, kCFURLPOSIXPathStyle);
    return s ? Autoreleased(s) : nullptr;
}

NSString* NSURL::query() const {
    CFStringRef s = CFURLCopyQueryString(this, nullptr);
    return s ? Autoreleased(s) : nullptr;
}

NSString* NSURL::fragment() const {
    CFStringRef s = CFURLCopyFragment(this, nullptr);
    return s ? Autoreleased(s) : nullptr;
}

NSString* NSURL::parameterString() const {
    CFStringRef s = CFURLCopyParameterString(this, nullptr);
    return s ? Autoreleased(s) : nullptr;
}

NSString* NSURL::resourceSpecifier() const {
    CFStringRef s = CFURLCopyResourceSpecifier(this);
    return s ? Autoreleased(s) : nullptr;
}

SInt32 NSURL::portNumber() const { return CFURLGetPortNumber(this); }

bool NSURL::isFileURL() const {
    // The absolute form is used so that "b" with a file URL as its base counts too. Letter case is
    // ignored, as schemes are not case-sensitive.
    Absolute absolute(this);
    std::u16string_view scheme = absolute->component(absolute->parts().scheme);
    if (scheme.size() != 4)
        return false;
    for (size_t i = 0; i < 4; ++i) {
        char16_t c = scheme[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char16_t>(c - 'A' + 'a');
        if (c != u"file"[i])
            return false;
    }
    return true;
}

bool NSURL::hasDirectoryPath() const { return CFURLHasDirectoryPath(this); }

NSURL* NSURL::filePathURL() const { return isFileURL() ? absoluteURL() : nullptr; }

NSURL* NSURL::fileReferenceURL() const { return filePathURL(); }

NSString* NSURL::lastPathComponent() const {
    CFStringRef s = CFURLCopyLastPathComponent(this);
    return s ? Autoreleased(s) : nullptr;
}

NSString* NSURL::pathExtension() const {
    CFStringRef s = CFURLCopyPathExtension(this);
    // No extension gives an empty string here, while CFURLCopyPathExtension gives null.
    return s ? Autoreleased(s) : NSSTR("");
}

NSURL* NSURL::URLByAppendingPathComponent(NSString* component) const {
    bool isDirectory = false;
    if (isFileURL() && component) {
        std::string path = _CFURLGetFileSystemPath(this);
        // The root is turned into an empty string first, so that appending "a" gives "/a" and not
        // "//a". Other kinds of URL skip the disk and are treated as no folder.
        path = (path == "/" ? "" : path) + "/" + CFStringGetUTF8(component);
        isDirectory = PathIsDirectoryOnDisk(path);
    }
    return URLByAppendingPathComponent(component, isDirectory);
}

NSURL* NSURL::URLByAppendingPathComponent(NSString* component, bool isDirectory) const {
    CFURLRef url = CFURLCreateCopyAppendingPathComponent(kCFAllocatorDefault, this, component, isDirectory);
    return url ? Autoreleased(url) : nullptr;
}

NSURL* NSURL::URLByDeletingLastPathComponent() const {
    CFURLRef url = CFURLCreateCopyDeletingLastPathComponent(kCFAllocatorDefault, this);
    return url ? Autoreleased(url) : nullptr;
}

NSURL* NSURL::URLByAppendingPathExtension(NSString* extension) const {
    CFURLRef url = CFURLCreateCopyAppendingPathExtension(kCFAllocatorDefault, this, extension);
    return url ? Autoreleased(url) : nullptr;
}

NSURL* NSURL::URLByDeletingPathExtension() const {
    CFURLRef url = CFURLCreateCopyDeletingPathExtension(kCFAllocatorDefault, this);
    return url ? Autoreleased(url) : nullptr;
}

NSURL* NSURL::URLByStandardizingPath() const {
    Absolute absolute(this);
    std::u16string path(PathOnly(absolute.get()));
    // Works on the text alone and doesn't look at the disk, so symbolic links stay. A path of only
    // dots, such as "../..", shrinks to nothing and becomes "/".
    std::u16string standard = RemoveDotSegments(path);
    if (standard.empty() && !path.empty())
        standard = u"/";
    CFURLRef url = WithPath(this, standard);
    return url ? Autoreleased(url) : nullptr;
}

NSURL* NSURL::URLByResolvingSymlinksInPath() const {
    if (!isFileURL())
        return absoluteURL();
    std::string path = _CFURLGetFileSystemPath(this);
    // realpath allocates the result when given a null buffer, hence the free. It fails for an item
    // that doesn't exist, and the absolute URL is then returned with its links unresolved.
    std::unique_ptr<char, decltype(&free)> resolved(realpath(path.c_str(), nullptr), &free);
    if (!resolved)
        return absoluteURL();
    std::string target = resolved.get();
    // realpath drops a trailing slash, so whether this is a folder is taken from the original URL
    // or, failing that, from the disk.
    CFURLRef url = FileURLFromBytes(target, hasDirectoryPath() || PathIsDirectoryOnDisk(target), nullptr);
    return url ? Autoreleased(url) : nullptr;
}

bool NSURL::getFileSystemRepresentation(char* buffer, NSUInteger maxLength) const {
    return CFURLGetFileSystemRepresentation(this, true, reinterpret_cast<UInt8*>(buffer),
                                            static_cast<CFIndex>(maxLength));
}

// ---------------------------------------------------------------------------
// Making URLs.

CFTypeID CFURLGetTypeID() { return NSURL::TypeID(); }

CFURLRef CFURLCreateWithString(CFAllocatorRef, CFStringRef string, CFURLRef baseURL) {
    if (!string)
        return nullptr;
    std::u16string_view text = string->view();
    // Empty text is a valid reference to the base itself, but means nothing without one.
    if (text.empty() && !baseURL)
        return nullptr;
    // These parts serve only to refuse bad text and to look for a scheme; the constructor parses
    // again for the object's own copy.
    NSURL::Parts parts;
    if (!HasValidCharacters(text) || !ParseURL(text, parts))
        return nullptr;
    // An absolute URL keeps no base.
    return new NSURL(std::u16string(text), Present(parts.scheme) ? nullptr : baseURL);
}

CFURLRef CFURLCreateWithBytes(CFAllocatorRef alloc, const UInt8* bytes, CFIndex length, CFStringEncoding encoding,
                              CFURLRef baseURL) {
    if (!bytes || length < 0)
        return nullptr;
    std::string_view raw(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
    std::optional<std::u16string> text = Decode(raw, encoding);
    // Bytes that are not valid UTF-8 get a second reading as MacRoman. Any other encoding that
    // fails gives null.
    if (!text && encoding == kCFStringEncodingUTF8)
        text = Decode(raw, kCFStringEncodingMacRoman);
    if (!text)
        return nullptr;
    // Escaping comes first because CFURLCreateWithString refuses illegal characters instead of
    // repairing them.
    CFStringRef escaped = MakeString(EscapeLeniently(*text));
    CFURLRef url = CFURLCreateWithString(alloc, escaped, baseURL);
    CFRelease(escaped);
    return url;
}

CFURLRef CFURLCreateAbsoluteURLWithBytes(CFAllocatorRef alloc, const UInt8* bytes, CFIndex length,
                                         CFStringEncoding encoding, CFURLRef baseURL, Boolean) {
    CFURLRef relative = CFURLCreateWithBytes(alloc, bytes, length, encoding, baseURL);
    if (!relative)
        return nullptr;
    CFURLRef absolute = CFURLCopyAbsoluteURL(relative);
    CFRelease(relative);
    return absolute;
}

CFURLRef CFURLCreateWithFileSystemPathRelativeToBase(CFAllocatorRef, CFStringRef filePath, CFURLPathStyle pathStyle,
                                                     Boolean isDirectory, CFURLRef baseURL) {
    if (!filePath || pathStyle != kCFURLPOSIXPathStyle)
        return nullptr;
    auto bytes = Encode(filePath->view(), kCFStringEncodingUTF8);
    if (!bytes)
        return nullptr;
    return FileURLFromBytes(*bytes, isDirectory, baseURL);
}

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef alloc, CFStringRef filePath, CFURLPathStyle pathStyle,
                                       Boolean isDirectory) {
    return CFURLCreateWithFileSystemPathRelativeToBase(alloc, filePath, pathStyle, isDirectory, nullptr);
}

CFURLRef CFURLCreateFromFileSystemRepresentationRelativeToBase(CFAllocatorRef, const UInt8* buffer, CFIndex bufLen,
                                                               Boolean isDirectory, CFURLRef baseURL) {
    if (!buffer || bufLen <= 0)
        return nullptr;
    return FileURLFromBytes(std::string(reinterpret_cast<const char*>(buffer), static_cast<size_t>(bufLen)),
                            isDirectory, baseURL);
}

CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef alloc, const UInt8* buffer, CFIndex bufLen,
                                                 Boolean isDirectory) {
    return CFURLCreateFromFileSystemRepresentationRelativeToBase(alloc, buffer, bufLen, isDirectory, nullptr);
}

CFURLRef CFURLCopyAbsoluteURL(CFURLRef url) {
    if (!url)
        return nullptr;
    // Retaining the URL itself means the caller owns the result in both cases and can release it
    // without asking which one it was.
    if (!url->base())
        return static_cast<CFURLRef>(CFRetain(url));
    // The base may be relative to a base of its own, so it is resolved first, down to the URL that
    // has none.
    CFURLRef base = CFURLCopyAbsoluteURL(url->base());
    Components baseParts = ComponentsOf(base->text(), base->parts());
    std::u16string resolved;
    // A base such as "mailto:x" has no path to merge with, so the URL's own text then stands
    // unchanged.
    if (IsDecomposable(base))
        resolved = Resolve(baseParts, ComponentsOf(url->text(), url->parts()));
    else
        resolved = std::u16string(url->text());
    CFRelease(base);
    return new NSURL(std::move(resolved), nullptr);
}

// ---------------------------------------------------------------------------
// Reading URLs.

CFStringRef CFURLGetString(CFURLRef url) {
    return url ? url->string() : nullptr;
}

CFURLRef CFURLGetBaseURL(CFURLRef url) { return url ? url->base() : nullptr; }

Boolean CFURLCanBeDecomposed(CFURLRef url) {
    if (!url)
        return false;
    // Asks about the absolute form, whereas the readers of the path, query and parameters below
    // test the URL's own text.
    Absolute absolute(url);
    return IsDecomposable(absolute.get());
}

CFStringRef CFURLCopyScheme(CFURLRef url) {
    if (!url)
        return nullptr;
    Absolute absolute(url);
    if (!Present(absolute->parts().scheme))
        return nullptr;
    return MakeString(absolute->component(absolute->parts().scheme));
}

CFStringRef CFURLCopyNetLocation(CFURLRef url) {
    if (!url)
        return nullptr;
    Absolute absolute(url);
    if (!Present(absolute->parts().authority))
        return nullptr;
    return MakeString(absolute->component(absolute->parts().authority));
}

CFStringRef CFURLCopyPath(CFURLRef url) {
    if (!url || !IsDecomposable(url))
        return nullptr;
    return MakeString(PathOnly(url));
}

CFStringRef CFURLCopyStrictPath(CFURLRef url, Boolean* isAbsolute) {
    // Written before the first return, so the caller finds a defined value even when the result is
    // null.
    if (isAbsolute)
        *isAbsolute = false;
    if (!url || !IsDecomposable(url))
        return nullptr;
    std::u16string_view path = PathOnly(url);
    if (path.empty())
        return nullptr;
    // The leading slash is reported through the flag instead of the text: "/a/b" gives "a/b" and
    // true, "a/b" gives "a/b" and false.
    if (path[0] == '/') {
        if (isAbsolute)
            *isAbsolute = true;
        path.remove_prefix(1);
    }
    return MakeString(path);
}

CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle pathStyle) {
    if (!url || pathStyle != kCFURLPOSIXPathStyle || !IsDecomposable(url))
        return nullptr;
    // Parameters are cut off before unescaping, so an escaped ";" stays in the path. The URL's
    // base is not consulted.
    std::optional<std::u16string> path = Unescaped(PathOnly(url));
    if (!path)
        return nullptr;
    return MakeString(StripTrailingSlash(*path));
}

Boolean CFURLHasDirectoryPath(CFURLRef url) {
    if (!url)
        return false;
    Absolute absolute(url);
    std::u16string_view path = PathOnly(absolute.get());
    return !path.empty() && path.back() == '/';
}

CFStringRef CFURLCopyResourceSpecifier(CFURLRef url) {
    if (!url)
        return nullptr;
    const auto& parts = url->parts();
    if (!IsDecomposable(url)) {
        // A URL without structure has a scheme, so the rest begins one past its colon: for
        // "mailto:x" that is 6 + 1 = 7, which gives "x".
        size_t start = static_cast<size_t>(parts.scheme.length) + 1;
        return MakeString(url->text().substr(start));
    }
    // What follows the path: parameters, query and fragment.
    size_t pathEnd = static_cast<size_t>(parts.path.location + parts.path.length);
    std::u16string_view path = url->component(parts.path);
    size_t semicolon = path.find(';');
    // The delimiter stays in the result: "/a;p?q" starts at 0 + 2 and gives ";p?q". Without
    // parameters it starts where the path ends, and null is returned if nothing follows.
    size_t start = semicolon == std::u16string_view::npos ? pathEnd : static_cast<size_t>(parts.path.location) + semicolon;
    if (start >= url->text().size())
        return nullptr;
    return MakeString(url->text().substr(start));
}

CFStringRef CFURLCopyHostName(CFURLRef url) {
    if (!url)
        return nullptr;
    Absolute absolute(url);
    const auto& parts = absolute->parts();
    if (!Present(parts.host) || parts.host.length == 0)
        return nullptr;
    return MakeOptionalString(Unescaped(absolute->component(parts.host)));
}

SInt32 CFURLGetPortNumber(CFURLRef url) {
    if (!url)
        return -1;
    Absolute absolute(url);
    const auto& parts = absolute->parts();
    // -1 means that the URL names no port; the usual port of the scheme isn't filled in.
    if (!Present(parts.port))
        return -1;
    // ParseAuthority stores a port only if it is all digits and at most 65535, so this needs no
    // checks and can't overflow.
    SInt32 port = 0;
    for (char16_t c : absolute->component(parts.port))
        port = port * 10 + (c - '0');
    return port;
}

CFStringRef CFURLCopyUserName(CFURLRef url) {
    if (!url)
        return nullptr;
    Absolute absolute(url);
    if (!Present(absolute->parts().user))
        return nullptr;
    return MakeOptionalString(Unescaped(absolute->component(absolute->parts().user)));
}

CFStringRef CFURLCopyPassword(CFURLRef url) {
    if (!url)
        return nullptr;
    Absolute absolute(url);
    if (!Present(absolute->parts().password))
        return nullptr;
    return MakeOptionalString(Unescaped(absolute->component(absolute->parts().password)));
}

namespace {

CFStringRef CopyWithEscapesReplaced(const std::optional<std::u16string>& text, CFStringRef leaveEscaped) {
    if (!text)
        return nullptr;
    // A null set leaves the escapes as they are; any string given here, however short, has them
    // replaced except for the characters it lists.
    if (!leaveEscaped)
        return MakeString(*text);
    return MakeOptionalString(ReplacePercentEscapes(*text, leaveEscaped->view(), kCFStringEncodingUTF8));
}

}  // namespace

CFStringRef CFURLCopyParameterString(CFURLRef url, CFStringRef charactersToLeaveEscaped) {
    if (!url || !IsDecomposable(url))
        return nullptr;
    return CopyWithEscapesReplaced(Parameters(url), charactersToLeaveEscaped);
}

CFStringRef CFURLCopyQueryString(CFURLRef url, CFStringRef charactersToLeaveEscaped) {
    if (!url || !IsDecomposable(url) || !Present(url->parts().query))
        return nullptr;
    return CopyWithEscapesReplaced(std::u16string(url->component(url->parts().query)), charactersToLeaveEscaped);
}

CFStringRef CFURLCopyFragment(CFURLRef url, CFStringRef charactersToLeaveEscaped) {
    // Unlike the query, a fragment is also read from URLs without structure: "mailto:x#f" gives
    // "f".
    if (!url || !Present(url->parts().fragment))
        return nullptr;
    return CopyWithEscapesReplaced(std::u16string(url->component(url->parts().fragment)), charactersToLeaveEscaped);
}

CFStringRef CFURLCopyLastPathComponent(CFURLRef url) {
    if (!url)
        return nullptr;
    Absolute absolute(url);
    if (!IsDecomposable(absolute.get()))
        return nullptr;
    // The component is cut out while still escaped, so an escaped "/" in a name doesn't split it.
    // The root gives "/".
    return MakeOptionalString(Unescaped(LastComponentEscaped(PathOnly(absolute.get()))));
}

CFStringRef CFURLCopyPathExtension(CFURLRef url) {
    CFStringRef last = CFURLCopyLastPathComponent(url);
    if (!last)
        return nullptr;
    std::u16string_view component = last->view();
    size_t dot = ExtensionDot(component);
    // The extension has to be copied before the release below, as the view points into that
    // string.
    CFStringRef extension = dot == std::u16string_view::npos ? nullptr : MakeString(component.substr(dot + 1));
    CFRelease(last);
    return extension;
}

CFIndex CFURLGetBytes(CFURLRef url, UInt8* buffer, CFIndex bufferLength) {
    if (!url)
        return -1;
    std::string bytes = NarrowASCII(url->text());
    auto length = static_cast<CFIndex>(bytes.size());
    // A null buffer asks for the size needed. Otherwise the bytes are copied without a closing
    // zero, and a buffer that is too short gives -1 and stays untouched.
    if (!buffer)
        return length;
    if (bufferLength < length)
        return -1;
    memcpy(buffer, bytes.data(), bytes.size());
    return length;
}

CFDataRef CFURLCreateData(CFAllocatorRef alloc, CFURLRef url, CFStringEncoding encoding, Boolean) {
    if (!url)
        return nullptr;
    auto bytes = Encode(url->text(), encoding);
    if (!bytes)
        return nullptr;
    return CFDataCreate(alloc, reinterpret_cast<const UInt8*>(bytes->data()), static_cast<CFIndex>(bytes->size()));
}

Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean resolveAgainstBase, UInt8* buffer,
                                         CFIndex maxBufLen) {
    if (!url || !buffer || maxBufLen <= 0)
        return false;
    // Both branches yield an owned reference, so one release is enough.
    CFURLRef source = resolveAgainstBase ? CFURLCopyAbsoluteURL(url) : static_cast<CFURLRef>(CFRetain(url));
    std::optional<std::string> bytes;
    if (IsDecomposable(source))
        bytes = UnescapeToBytes(PathOnly(source));
    CFRelease(source);
    // An escaped zero byte would end the C string early and make it name a different file.
    if (!bytes || bytes->empty() || bytes->find('\0') != std::string::npos)
        return false;
    while (bytes->size() > 1 && bytes->back() == '/')
        bytes->pop_back();
    // The closing zero needs room too: "/a/b" has 4 bytes and takes a buffer of at least 5.
    if (static_cast<CFIndex>(bytes->size()) + 1 > maxBufLen)
        return false;
    memcpy(buffer, bytes->c_str(), bytes->size() + 1);
    return true;
}

std::string _CFURLGetFileSystemPath(CFURLRef url) {
    if (!url)
        return {};
    auto* object = const_cast<NSURL*>(url);
    // An empty result stands for a null URL, one that isn't a file URL, or a path that can't be
    // written out or doesn't fit the buffer.
    if (!object->isFileURL())
        return {};
    std::vector<UInt8> buffer(PATH_MAX * 4);
    if (!CFURLGetFileSystemRepresentation(url, true, buffer.data(), static_cast<CFIndex>(buffer.size())))
        return {};
    return reinterpret_cast<const char*>(buffer.data());
}

// ---------------------------------------------------------------------------
// Changing paths.

CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef, CFURLRef url, CFStringRef pathComponent,
                                               Boolean isDirectory) {
    if (!url || !pathComponent || !CFURLCanBeDecomposed(url))
        return nullptr;
    auto bytes = Encode(pathComponent->view(), kCFStringEncodingUTF8);
    if (!bytes)
        return nullptr;
    std::u16string escaped = WidenASCII(EscapeBytes(*bytes, EscapeInFilePath));
    Absolute absolute(url);
    std::u16string path(PathOnly(absolute.get()));
    // Adds the separator only if it is not there yet, so "/a" and "/a/" lead to the same result.
    if (path.empty() || path.back() != '/')
        path.push_back('/');
    path += escaped;
    if (isDirectory && path.back() != '/')
        path.push_back('/');
    return WithPath(url, path);
}

CFURLRef CFURLCreateCopyDeletingLastPathComponent(CFAllocatorRef, CFURLRef url) {
    if (!url || !CFURLCanBeDecomposed(url))
        return nullptr;
    Absolute absolute(url);
    std::u16string path = StripTrailingSlash(std::u16string(PathOnly(absolute.get())));
    // The root has nothing to delete and stays "/"; an empty path becomes "/" as well.
    if (path == u"/" || path.empty())
        return WithPath(url, u"/");
    // The slash is kept, so the result is a folder: "/a/b/" gives "/a/". A lone relative name such
    // as "a" leaves "./".
    size_t slash = path.rfind('/');
    return WithPath(url, slash == std::u16string::npos ? std::u16string(u"./") : path.substr(0, slash + 1));
}

CFURLRef CFURLCreateCopyAppendingPathExtension(CFAllocatorRef, CFURLRef url, CFStringRef extension) {
    if (!url || !extension || !CFURLCanBeDecomposed(url))
        return nullptr;
    auto bytes = Encode(extension->view(), kCFStringEncodingUTF8);
    if (!bytes)
        return nullptr;
    Absolute absolute(url);
    std::u16string path(PathOnly(absolute.get()));
    // A folder's slash is taken off and put back after the extension, so "/a/" with "x" gives
    // "/a.x/" and not "/a/.x".
    bool directory = !path.empty() && path.back() == '/';
    path = StripTrailingSlash(path);
    // The root and an empty path have no name that could carry an extension.
    if (path == u"/" || path.empty())
        return nullptr;
    // A "/" is escaped here in addition, as it would otherwise start a new component.
    path += u"." + WidenASCII(EscapeBytes(*bytes, [](unsigned char b) { return b == '/' || EscapeInFilePath(b); }));
    if (directory)
        path.push_back('/');
    return WithPath(url, path);
}

CFURLRef CFURLCreateCopyDeletingPathExtension(CFAllocatorRef, CFURLRef url) {
    if (!url || !CFURLCanBeDecomposed(url))
        return nullptr;
    Absolute absolute(url);
    std::u16string path(PathOnly(absolute.get()));
    bool directory = !path.empty() && path.back() == '/';
    path = StripTrailingSlash(path);
    size_t slash = path.rfind('/');
    // The dot is looked for in the last component only, so "/a.b/c" stays as it is. ExtensionDot
    // counts from that component's start, which is why the start is added again for the erase.
    size_t start = slash == std::u16string::npos ? 0 : slash + 1;
    size_t dot = ExtensionDot(std::u16string_view(path).substr(start));
    if (dot != std::u16string_view::npos)
        path.erase(start + dot);
    // The root keeps the slash that StripTrailingSlash left, so adding one would give "//".
    if (directory && path != u"/")
        path.push_back('/');
    return WithPath(url, path);
}

// ---------------------------------------------------------------------------
// Escaping.

CFStringRef CFURLCreateStringByAddingPercentEscapes(CFAllocatorRef, CFStringRef originalString,
                                                    CFStringRef charactersToLeaveUnescaped,
                                                    CFStringRef legalURLCharactersToBeEscaped,
                                                    CFStringEncoding encoding) {
    if (!originalString)
        return nullptr;
    // Either set may be null and then counts as empty. A null result means the text could not be
    // escaped in the given encoding.
    return MakeOptionalString(AddPercentEscapes(originalString->view(), ViewOf(charactersToLeaveUnescaped),
                                                ViewOf(legalURLCharactersToBeEscaped), encoding));
}

CFStringRef CFURLCreateStringByReplacingPercentEscapesUsingEncoding(CFAllocatorRef, CFStringRef origString,
                                                                    CFStringRef charactersToLeaveEscaped,
                                                                    CFStringEncoding encoding) {
    if (!origString)
        return nullptr;
    // Without a set nothing is replaced, and the caller gets a copy it owns.
    if (!charactersToLeaveEscaped)
        return CFStringCreateCopy(kCFAllocatorDefault, origString);
    return MakeOptionalString(ReplacePercentEscapes(origString->view(), charactersToLeaveEscaped->view(), encoding));
}

CFStringRef CFURLCreateStringByReplacingPercentEscapes(CFAllocatorRef alloc, CFStringRef originalString,
                                                       CFStringRef charactersToLeaveEscaped) {
    return CFURLCreateStringByReplacingPercentEscapesUsingEncoding(alloc, originalString, charactersToLeaveEscaped,
                                                                   kCFStringEncodingUTF8);
}

// ---------------------------------------------------------------------------
// File references.

CFDataRef CFURLCreateBookmarkDataFromAliasRecord(CFAllocatorRef, CFDataRef) { return nullptr; }

