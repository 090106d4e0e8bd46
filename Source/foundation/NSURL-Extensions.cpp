/*
 * Answers questions about URLs, chiefly file URLs: what kind of item one names, how two relate,
 * where a link leads, and which folder a group shares. Many answers come from ResourceValue, which
 * turns a failed read into null, so that the caller picks the fallback: a fixed value, the URL's
 * own text or a look at the disk. Identity and containment go by file and volume identifiers,
 * while the pedigree count and the common ancestor go by path text. Nothing is remembered here
 * between calls, and a null URL gives null, false or NSOrderedSame, as a message to nil would.
 */
#include "foundation/NSURL-Extensions.h"

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFNumber.h"
#include "Graphics/NSFont.h"
#include "CoreServices/Files.h"
#include "foundation/ExtendedAttributes.h"
#include "foundation/NSString-XQExtensions.h"
#include "foundation/ObjectRef.h"
#include "Posix/PathComponents.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

// HasBackupMarker repeats this name as a CFSTR literal, which cannot take a variable; the two must
// change together.
const char* const kBackupMarkerAttributeName = "com.orvane.ZendrelBackupData";

namespace {

// A chain longer than this is treated as a loop (the kernel's own limit is 40).
constexpr int kMaximumLinkChain = 64;

NSString* StringFromUTF8(const std::string& text) {
    return const_cast<NSString*>(static_cast<const NSString*>(CFAutorelease(CFStringCreateWithUTF8(text))));
}

NSString* Units(const std::u16string& units) { return NSStringWithU16(units); }

// Trailing slashes are dropped because lstat and readlink would follow a link whose path ends in
// one; "/" itself stays whole.
std::string PathOf(const NSURL* url) {
    std::string path = _CFURLGetFileSystemPath(url);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// A null result has two meanings, failed or read but without a value. Callers that must tell them
// apart, such as parentURL, pass `readable`.
id ResourceValue(const NSURL* url, NSString* key, bool* readable = nullptr) {
    id value = nullptr;
    NSError* error = nullptr;
    bool ok = NSURLResourceValues::getResourceValue(url, &value, key, &error);
    if (readable)
        *readable = ok;
    return ok ? value : nullptr;
}

// The boolean resource value, or `fallback` when it cannot be read.
bool BoolResource(const NSURL* url, NSString* key, bool fallback) {
    bool readable = false;
    auto* number = NSDynamicCast<NSNumber>(ResourceValue(url, key, &readable));
    // A value that was read but is null or not a number also gives the fallback.
    if (!readable || !number)
        return fallback;
    return number->boolValue();
}

// stat follows links, so a link whose target is gone counts as missing here.
bool ItemExists(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0;
}

// lstat looks at the link itself, so a link counts as existing even when its target is gone.
bool ItemExistsUnfollowed(const std::string& path) {
    struct stat info {};
    return !path.empty() && lstat(path.c_str(), &info) == 0;
}

// The components of an absolute path: "/" first, then the names.
std::vector<std::u16string> PathComponents(std::u16string_view path) {
    std::vector<std::u16string> components;
    if (path.starts_with(u"/"))
        components.emplace_back(u"/");
    size_t start = 0;
    while (start < path.size()) {
        size_t slash = path.find(u'/', start);
        size_t end = slash == std::u16string_view::npos ? path.size() : slash;
        // Empty stretches are skipped, so "/a//b/" gives "/", "a", "b".
        if (end > start)
            components.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return components;
}

// "." and "x/.." removed, slashes collapsed (absolute paths only).
std::string StandardizedPath(const std::string& path) {
    // Works on the text alone, without asking the disk: "/a/./b/../c" becomes "/a/c". A ".." with
    // nothing left to remove is dropped, so the result cannot climb above "/".
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        size_t end = slash == std::string::npos ? path.size() : slash;
        std::string part = path.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out;
    for (const std::string& part : parts)
        out += "/" + part;
    return out.empty() ? "/" : out;
}

// The link's target as a path: absolute targets as they are, relative ones
// from the link's folder.
std::string LinkDestination(const std::string& linkPath, const std::string& target) {
    if (target.starts_with('/'))
        return StandardizedPath(target);
    // For a link at /a/b/link, the target "../c" is joined to "/a/b/../c" and becomes "/a/c".
    return StandardizedPath(FolderOfPath(linkPath) + "/" + target);
}

std::string ReadLink(const std::string& path) {
    std::vector<char> buffer(PATH_MAX + 1);
    // readlink adds no terminating zero, so the string is built from the returned length. A
    // failure (-1) gives the empty string, which the caller takes as no target.
    ssize_t length = readlink(path.c_str(), buffer.data(), buffer.size() - 1);
    return length > 0 ? std::string(buffer.data(), static_cast<size_t>(length)) : std::string();
}

// A missing item is no link either, so a chain that leads nowhere still ends at its last target in
// URLByResolvingSymlink.
bool IsLinkAt(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// The marker's presence (an attribute without bytes counts), read without
// following a link.
bool HasBackupMarker(const NSURL* url) {
    OSStatus err = noErr;
    return Adopt(CFURLCopyExtendedAttribute(url, false, CFSTR("com.orvane.ZendrelBackupData"), &err)).IsValid();
}

// Puts the first byte highest whatever the machine's own order: 51 70 72 6A (hex) gives
// 0x5170726A, the code 'Qprj'.
UInt32 BigEndian32(const UInt8* bytes) {
    return (UInt32(bytes[0]) << 24) | (UInt32(bytes[1]) << 16) | (UInt32(bytes[2]) << 8) | UInt32(bytes[3]);
}

// Null equals nothing, not even another null. Callers rely on this for URLs without an extension
// and for array items that are not strings.
bool EqualIgnoringCase(const NSString* a, const NSString* b) {
    return a && b && a->caseInsensitiveCompare(b) == NSOrderedSame;
}

NSString* PathExtension(const NSURL* url) { return url->pathExtension(); }

}  // namespace

namespace NSURLExtensions {

// --- File references ------------------------------------------------------

NSURL* initWithFSRef(const FSRef* ref) {
    // The added retain gives the caller a reference of its own, as an init method must;
    // URLFromFSRef answers without one.
    NSURL* url = URLFromFSRef(ref);
    if (url)
        url->retain();
    return url;
}

NSURL* URLFromFSRef(const FSRef* ref) {
    if (!ref)
        return nullptr;
    std::vector<UInt8> path(PATH_MAX);
    if (FSRefMakePath(ref, path.data(), static_cast<UInt32>(path.size())) != noErr)
        return nullptr;
    const char* bytes = reinterpret_cast<const char*>(path.data());
    struct stat info {};
    // The folder flag is settled here from the disk. stat follows links, so a link to a folder is
    // marked as a folder; an item that cannot be examined is not.
    bool isFolder = stat(bytes, &info) == 0 && S_ISDIR(info.st_mode);
    return NSURL::fileURLWithFileSystemRepresentation(bytes, isFolder, nullptr);
}

bool getFSRef(const NSURL* self, FSRef* outRef) {
    if (!self || !outRef || !self->isFileURL())
        return false;
    // The absolute form is passed so that a URL relative to a base is resolved first.
    return CFURLGetFSRef(self->absoluteURL(), outRef);
}

bool isValidFileURL(const NSURL* self, FSRef* outRef) {
    // Asked for a reference, the URL is valid when one can be made; without outRef, it is valid
    // when the item exists with links followed.
    if (outRef)
        return getFSRef(self, outRef);
    return self && self->isFileURL() && ItemExists(PathOf(self));
}

// --- The item ---------------------------------------------------------------

bool isDirectory(const NSURL* self) {
    return self && self->isFileURL() && BoolResource(self, NSURLIsDirectoryKey, false);
}

bool isSymlink(const NSURL* self) { return self && BoolResource(self, NSURLIsSymbolicLinkKey, false); }

bool isVolumeRoot(const NSURL* self) { return self && BoolResource(self, NSURLIsVolumeKey, false); }

// Unlike its neighbours this falls back to true: an item whose kind cannot be read counts as a
// regular file.
bool isRegularFile(const NSURL* self) { return self && BoolResource(self, NSURLIsRegularFileKey, true); }

bool getUncachedResourceValue(const NSURL* self, id* value, NSString* key, NSError** error) {
    if (!self)
        return false;
    // Dropped first, since the read below could otherwise answer with the value cached earlier.
    NSURLResourceValues::removeCachedResourceValueForKey(self, key);
    return NSURLResourceValues::getResourceValue(self, value, key, error);
}

bool getFileType(const NSURL* self, OSType* type, OSType* creator) {
    // Both results are cleared before the first test, so every failure leaves them at 0 and not at
    // the caller's old values.
    if (type)
        *type = 0;
    if (creator)
        *creator = 0;
    if (!self)
        return false;
    // Finder info is a block of 32 bytes with the type in bytes 0 to 3 and the creator in bytes 4
    // to 7. Another size is refused before any byte is read. An item with a zero type still
    // answers true.
    auto* info = NSDynamicCast<NSData>(ResourceValue(self, kNSURLFinderInfoKey));
    if (!info || info->length() != 32)
        return false;
    auto* bytes = static_cast<const UInt8*>(info->bytes());
    if (type)
        *type = BigEndian32(bytes);
    if (creator)
        *creator = BigEndian32(bytes + 4);
    return true;
}

NSString* leafName(const NSURL* self) {
    if (!self)
        return nullptr;
    if (auto* name = NSDynamicCast<NSString>(ResourceValue(self, NSURLNameKey)))
        return name;
    // The name in the URL's text serves when the disk gives none, for instance for an item not yet
    // created.
    return self->lastPathComponent();
}

NSString* displayName(const NSURL* self) {
    if (!self)
        return nullptr;
    if (auto* name = NSDynamicCast<NSString>(ResourceValue(self, NSURLLocalizedNameKey)))
        return name;
    // Falls back in steps: the localized name, then the name on disk, then the last path
    // component.
    return leafName(self);
}

NSString* volumeName(const NSURL* self) {
    return self ? NSDynamicCast<NSString>(ResourceValue(self, NSURLVolumeNameKey)) : nullptr;
}

NSURL* parentURL(const NSURL* self) {
    if (!self)
        return nullptr;
    bool readable = false;
    id parent = ResourceValue(self, NSURLParentDirectoryURLKey, &readable);
    // A successful read is final even when it yields null, which means that the item has no
    // parent.
    if (readable)
        return NSDynamicCast<NSURL>(parent);
    // An item that exists but whose parent cannot be read gives null; only a URL with no item
    // behind it has its parent worked out from the text. The unfollowed test keeps a link with a
    // lost target among the existing items.
    if (self->isFileURL() && ItemExistsUnfollowed(PathOf(self)))
        return nullptr;
    return self->URLByDeletingLastPathComponent();
}

// --- Comparison ---------------------------------------------------------------

NSComparisonResult compareToURL(const NSURL* self, const NSURL* other) {
    // A null receiver gives NSOrderedSame whatever the other is; a null argument sorts after a
    // real URL.
    if (!self)
        return NSOrderedSame;
    if (!other)
        return NSOrderedAscending;
    return self->absoluteString()->compare(other->absoluteString());
}

bool isEqualToURL(const NSURL* self, const NSURL* other) {
    if (!self || !other)
        return false;
    if (self->isFileURL() && other->isFileURL()) {
        // Identifiers come first so that two different paths to one item are equal. If either is
        // unavailable, the paths are compared exactly, including case.
        id first = ResourceValue(self, NSURLFileResourceIdentifierKey);
        id second = ResourceValue(other, NSURLFileResourceIdentifierKey);
        if (first && second)
            return first->isEqual(second);
        NSString* firstPath = self->path();
        NSString* secondPath = other->path();
        return firstPath && secondPath && firstPath->isEqualToString(secondPath);
    }
    return self->absoluteString()->isEqualToString(other->absoluteString());
}

// The return value tells whether the relation could be determined, not whether there is one: true
// with NSURLRelationshipOther means known to be unrelated, false means unknown. outRelationship is
// written in both cases.
bool getRelationship(const NSURL* self, NSURLRelationship* outRelationship, const NSURL* other, NSError** error) {
    NSURLRelationship relationship = NSURLRelationshipOther;
    auto answer = [&](bool result, NSURLRelationship found) {
        relationship = found;
        if (outRelationship)
            *outRelationship = relationship;
        return result;
    };
    if (!self || !other)
        return answer(false, NSURLRelationshipOther);

    // Both items must exist to have identifiers, so a missing one ends here with false.
    id identifier = nullptr;
    id otherIdentifier = nullptr;
    if (!NSURLResourceValues::getResourceValue(self, &identifier, NSURLFileResourceIdentifierKey, error) ||
        !NSURLResourceValues::getResourceValue(other, &otherIdentifier, NSURLFileResourceIdentifierKey, error) ||
        !identifier || !otherIdentifier)
        return answer(false, NSURLRelationshipOther);
    if (identifier->isEqual(otherIdentifier))
        return answer(true, NSURLRelationshipSame);

    // Items on different volumes cannot contain each other, which settles the matter without
    // climbing.
    id volume = nullptr;
    id otherVolume = nullptr;
    if (!NSURLResourceValues::getResourceValue(self, &volume, NSURLVolumeIdentifierKey, error) ||
        !NSURLResourceValues::getResourceValue(other, &otherVolume, NSURLVolumeIdentifierKey, error) || !volume ||
        !otherVolume)
        return answer(false, NSURLRelationshipOther);
    if (!volume->isEqual(otherVolume))
        return answer(true, NSURLRelationshipOther);

    // A file stands for the folder it is in.
    id container = identifier;
    if (!isDirectory(self)) {
        NSURL* folder = parentURL(self);
        container = folder ? ResourceValue(folder, NSURLFileResourceIdentifierKey) : nullptr;
        if (!container)
            return answer(false, NSURLRelationshipOther);
    }

    // Climb from the other item; the identity test comes before the volume
    // root test, so that a volume's root folder contains its items.
    const NSURL* item = other;
    // With self /a/b and other /a/b/c/d, the climb visits d, c and then b, whose identifier
    // matches, so the answer is Contains. A null parent ends the loop as unrelated.
    while (item) {
        id itemIdentifier = ResourceValue(item, NSURLFileResourceIdentifierKey);
        if (!itemIdentifier)
            return answer(false, NSURLRelationshipOther);
        if (itemIdentifier->isEqual(container))
            return answer(true, NSURLRelationshipContains);
        if (isVolumeRoot(item))
            return answer(true, NSURLRelationshipOther);
        item = NSDynamicCast<NSURL>(ResourceValue(item, NSURLParentDirectoryURLKey));
    }
    return answer(true, NSURLRelationshipOther);
}

bool isDirectAncestorOfURL(const NSURL* self, const NSURL* other) {
    NSURLRelationship relationship = NSURLRelationshipOther;
    // Same counts too, so a folder passes as its own ancestor; a relation that cannot be
    // determined gives false.
    return getRelationship(self, &relationship, other, nullptr) &&
           (relationship == NSURLRelationshipContains || relationship == NSURLRelationshipSame);
}

// Unlike the two-argument form this compares path text, so links and differing case are not seen
// through. The count includes the leading "/": for the folder /a/b and the item /a/b/c it is 3.
bool isDirectAncestorOfURL(const NSURL* self, const NSURL* other, NSUInteger* pedigreeLength) {
    NSUInteger count = 0;
    auto answer = [&](bool result) {
        if (pedigreeLength)
            *pedigreeLength = count;
        return result;
    };
    if (!self || !other)
        return answer(false);
    NSString* path = self->path();
    NSString* otherPath = other->path();
    // Only a quick rejection: "/a/b" is also a prefix of "/a/bc", which the comparison by
    // components then tells apart.
    if (!path || !otherPath || !otherPath->hasPrefix(path))
        return answer(false);
    std::vector<std::u16string> components = PathComponents(path->view());
    std::vector<std::u16string> otherComponents = PathComponents(otherPath->view());
    if (otherComponents.size() < components.size())
        return answer(false);
    // An item that is not a folder leaves its own name out, so that its folder is what gets
    // compared.
    size_t compared = isDirectory(self) || components.size() <= 1 ? components.size() : components.size() - 1;
    for (size_t i = 0; i < compared; ++i) {
        // Raised before the test, so after a mismatch the count includes the component that
        // differed.
        ++count;
        if (components[i] != otherComponents[i])
            return answer(false);
    }
    return answer(true);
}

// Follows the chain one link at a time, and only at the last component: links among the folders
// above stay in the path. Anything but a link answers itself. A loop, an overlong chain or an
// unreadable link gives null.
NSURL* URLByResolvingSymlink(const NSURL* self) {
    if (!self)
        return nullptr;
    if (!isSymlink(self))
        return const_cast<NSURL*>(self);
    std::set<std::string> visited;
    std::string current = PathOf(self);
    for (int step = 0; step < kMaximumLinkChain; ++step) {
        visited.insert(current);
        if (!ItemExistsUnfollowed(current))
            return nullptr;
        std::string target = ReadLink(current);
        if (target.empty())
            return nullptr;
        std::string next = LinkDestination(current, target);
        if (!IsLinkAt(next))
            return NSURL::fileURLWithPath(StringFromUTF8(next));
        // For a pointing to b and b back to a, the second step finds a among the visited paths and
        // stops.
        if (visited.count(next))
            return nullptr;
        current = next;
    }
    return nullptr;
}

bool isOneOfScheme(const NSURL* self, const NSArray* schemes) {
    if (!self || !schemes)
        return false;
    // Schemes are compared without case, as URLs define them; a URL without a scheme matches
    // nothing.
    NSString* scheme = self->scheme();
    for (NSUInteger i = 0; scheme && i < schemes->count(); ++i) {
        if (EqualIgnoringCase(scheme, NSDynamicCast<NSString>(schemes->objectAtIndex(i))))
            return true;
    }
    return false;
}

// --- Kinds of items -------------------------------------------------------------

bool isSCMAdminDir(const NSURL* self) {
    if (!isDirectory(self))
        return false;
    NSString* name = leafName(self);
    if (!name)
        return false;
    for (CFStringRef adminName : {CFSTR(".svn"), CFSTR(".git"), CFSTR(".hg"), CFSTR(".bzr")}) {
        if (name->isEqualToString(adminName))
            return true;
    }
    // "CVS" is a name an ordinary folder might have, so it counts only when at least one of the
    // tool's own entries is inside. The dotted names above suffice by themselves.
    if (!name->isEqualToString(NSSTR("CVS")))
        return false;
    std::string path = PathOf(self);
    for (const char* entry : {"Entries", "Repository", "Root"}) {
        if (ItemExists(path + "/" + entry))
            return true;
    }
    return false;
}

bool isFinderAdminData(const NSURL* self) {
    if (!self || isDirectory(self))
        return false;
    NSString* name = leafName(self);
    // The name of the Finder's custom icon file really ends in a carriage return.
    return name && (name->isEqualToString(NSSTR(".DS_Store")) || name->isEqualToString(NSSTR("Icon\r")));
}

bool isBackupFile(const NSURL* self, NSString** outOriginalName) {
    if (!self || !self->isFileURL())
        return false;
    NSString* leaf = leafName(self);
    if (!leaf || leaf->length() == 0)
        return false;
    NSString* original = nullptr;
    // Two forms are recognised: "notes.txt~" and "notes~.txt" both give the original name
    // "notes.txt".
    if (XQExtensions::lastCharacter(leaf) == u'~') {
        original = leaf->substringToIndex(static_cast<NSUInteger>(leaf->length() - 1));
    } else {
        NSString* stem = leaf->stringByDeletingPathExtension();
        if (XQExtensions::lastCharacter(stem) != u'~')
            return false;
        original = NSString::stringWithFormat(NSSTR("%@.%@"), stem->substringToIndex(stem->length() - 1),
                                              leaf->pathExtension());
    }
    // The name alone proves nothing, since a user may end one with "~"; the marker decides.
    // outOriginalName is written only after this test passes.
    if (!HasBackupMarker(self))
        return false;
    if (outOriginalName)
        *outOriginalName = original;
    return true;
}

bool isProjectFile(const NSURL* self) {
    if (!self)
        return false;
    NSString* extension = PathExtension(self);
    // A folder is judged by its extension alone; the Finder type below serves files that lack the
    // project extension.
    if (isDirectory(self))
        return EqualIgnoringCase(extension, NSSTR("xqprojectd"));
    if (EqualIgnoringCase(extension, NSSTR("xqproject")))
        return true;
    OSType type = 0;
    return getFileType(self, &type, nullptr) && type == 'Qprj';
}

// --- Display and construction -----------------------------------------------------

NSString* absoluteStringWithPathTruncatedToPixelWidth(const NSURL* self, CGFloat width, const NSFont* font) {
    if (!self)
        return nullptr;
    NSString* absolute = self->absoluteString();
    if (!font || font->widthOfString(absolute) <= width)
        return absolute;
    NSURL* absoluteURL = self->absoluteURL();
    CFRange pathRange = absoluteURL->parts().path;
    if (pathRange.location < 0 || pathRange.length == 0)
        return absolute;
    NSRange range = NSMakeRange(static_cast<NSUInteger>(pathRange.location), static_cast<NSUInteger>(pathRange.length));
    NSString* path = absolute->substringWithRange(range);
    NSString* rest = absolute->stringByReplacingCharactersInRange(range, NSSTR(""));
    // Only the path is shortened, so the rest of the URL takes its share first: with a width of
    // 300 and a rest of 80, the path must fit in 220. If nothing is left, the full string is
    // answered, wider than asked.
    CGFloat left = width - font->widthOfString(rest);
    if (left <= 0)
        return absolute;
    NSString* truncated = XQExtensions::stringByTruncatingPathToWidthTest(
        path, [font, left](NSString* candidate) { return font->widthOfString(candidate) <= left; });
    return absolute->stringByReplacingCharactersInRange(range, truncated);
}


// Only the path of the base enters the text, not its scheme or host: the base path "/docs" and "a"
// give "/docs/a".
NSURL* URLWithStringConcatenatedFromBase(NSString* string, const NSURL* base) {
    NSString* basePath = base ? base->path() : nullptr;
    if (basePath && basePath->length() > 0)
        return NSURL::URLWithString(NSString::stringWithFormat(NSSTR("%@/%@"), basePath, string));
    return string ? NSURL::URLWithString(string) : nullptr;
}

NSString* kRFC2396ReservedChars() { return NSSTR(";/?:@&=+$,"); }

// Lacks the ";" and "/" of the list above; "/" separates the components of a path.
NSString* kReservedURLPathChars() { return NSSTR("?:@&=+$,"); }

NSURL* commonAncestorOfURLs(const NSArray* urls, const NSURL* requiredAncestor) {
    if (!urls)
        return nullptr;
    std::vector<const NSURL*> members;
    for (NSUInteger i = 0; i < urls->count(); ++i) {
        auto* url = NSDynamicCast<NSURL>(urls->objectAtIndex(i));
        // Entries that are not URLs, or that lie outside the required ancestor, are passed over
        // and do not make the whole call fail.
        if (url && (!requiredAncestor || isDirectAncestorOfURL(requiredAncestor, url)))
            members.push_back(url);
    }
    if (members.empty())
        return nullptr;
    // A single folder is its own answer; the text comparison below would give its parent.
    if (members.size() == 1 && isDirectory(members.front()))
        return const_cast<NSURL*>(members.front());

    // Finds the longest run of characters that all paths share, then cuts it back to a whole
    // folder name.
    std::vector<std::u16string> paths;
    for (const NSURL* url : members) {
        NSString* path = url->path();
        if (!path)
            return nullptr;
        paths.emplace_back(path->view());
    }
    const std::u16string& first = paths.front();
    size_t position = 0;
    for (; position < first.size(); ++position) {
        bool same = true;
        for (const std::u16string& path : paths) {
            if (position >= path.size() || path[position] != first[position]) {
                same = false;
                break;
            }
        }
        if (!same)
            break;
    }
    if (position == 0)
        return nullptr;
    // The cut falls at the last slash inside the shared run: "/a/bc" and "/a/bd" share "/a/b",
    // which gives "/a". Paths that have only the root in common give null.
    size_t slash = first.rfind(u'/', position - 1);
    if (slash == std::u16string::npos || slash == 0)
        return nullptr;
    return NSURL::fileURLWithPath(Units(first.substr(0, slash)), true);
}

NSURL* commonAncestorOfURLs(const NSArray* urls) { return commonAncestorOfURLs(urls, nullptr); }

}  // namespace NSURLExtensions
