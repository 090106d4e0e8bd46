#pragma once
// CFURL / NSURL: URLs as RFC 3986 describes them, relative or absolute, and
// file URLs made from POSIX paths.
//
// A URL keeps its text (always ASCII: everything else is percent-escaped as
// UTF-8) and, when it is relative, its base URL. The parameter string of
// RFC 1808 (";params" after the path) is split off the path as the platform
// does; file URLs made from paths escape ";" so that a name keeps it.

#include "CoreFoundation/CFString.h"

#include <string>

class NSData;
using CFDataRef = const NSData*;
class NSURL;
using CFURLRef = const NSURL*;

using CFURLPathStyle = CFIndex;
enum : CFURLPathStyle {
    kCFURLPOSIXPathStyle = 0,
    kCFURLHFSPathStyle = 1,      // not supported here: the functions answer null
    kCFURLWindowsPathStyle = 2,  // not supported here: the functions answer null
};

class NSURL : public NSObject {
public:
    // Parsed ranges (units of the string); location -1 when absent.
    struct Parts {
        CFRange scheme{-1, 0};
        CFRange authority{-1, 0};
        CFRange user{-1, 0};
        CFRange password{-1, 0};
        CFRange host{-1, 0};
        CFRange port{-1, 0};
        CFRange path{-1, 0};  // the whole path, parameters included
        CFRange query{-1, 0};
        CFRange fragment{-1, 0};
    };

    // Takes the (valid, ASCII) text and an optional base; use the factories.
    NSURL(std::u16string text, CFURLRef base);

    static CFTypeID TypeID();
    CFTypeID typeID() const override;
    CFHashCode hash() const override;
    bool isEqual(const NSObject* other) const override;
    CFStringRef copyDescription() const override;
    const char* className() const override { return "NSURL"; }

    // Factories (autoreleased; null when the text is not a URL).
    static NSURL* URLWithString(NSString* string);
    static NSURL* URLWithString(NSString* string, NSURL* relativeToURL);
    // A file URL; a directory (by the file system) gets a trailing "/".
    static NSURL* fileURLWithPath(NSString* path);
    static NSURL* fileURLWithPath(NSString* path, bool isDirectory);
    static NSURL* fileURLWithFileSystemRepresentation(const char* path, bool isDirectory, NSURL* relativeToURL);

    // Text.
    NSString* absoluteString() const;
    NSString* relativeString() const;
    NSURL* absoluteURL() const;
    NSURL* baseURL() const;
    // Components, escapes removed (null when absent).
    NSString* scheme() const;
    NSString* host() const;
    NSString* user() const;
    NSString* password() const;
    // The absolute path, escapes removed, without a trailing "/".
    NSString* path() const;
    NSString* relativePath() const;
    NSString* query() const;
    NSString* fragment() const;
    NSString* parameterString() const;
    NSString* resourceSpecifier() const;
    // The port, or -1 when the URL names none.
    SInt32 portNumber() const;
    bool isFileURL() const;
    bool hasDirectoryPath() const;
    bool isFileReferenceURL() const { return false; }
    NSURL* filePathURL() const;
    NSURL* fileReferenceURL() const;

    // Path components (escapes removed).
    NSString* lastPathComponent() const;
    NSString* pathExtension() const;  // "" when there is none
    NSURL* URLByAppendingPathComponent(NSString* component) const;
    NSURL* URLByAppendingPathComponent(NSString* component, bool isDirectory) const;
    NSURL* URLByDeletingLastPathComponent() const;
    NSURL* URLByAppendingPathExtension(NSString* extension) const;
    NSURL* URLByDeletingPathExtension() const;
    NSURL* URLByStandardizingPath() const;
    NSURL* URLByResolvingSymlinksInPath() const;
    NSURL* standardizedURL() const { return URLByStandardizingPath(); }

    bool getFileSystemRepresentation(char* buffer, NSUInteger maxLength) const;

    // Ours: the text, the base, and the parsed parts.
    std::u16string_view text() const { return fString->view(); }
    CFStringRef string() const { return fString; }
    CFURLRef base() const { return fBase; }
    const Parts& parts() const { return fParts; }
    std::u16string_view component(CFRange range) const;

protected:
    ~NSURL() override;

private:
    CFStringRef fString;
    CFURLRef fBase;
    Parts fParts;
};

CFTypeID CFURLGetTypeID();

// ---------------------------------------------------------------------------
// Making URLs.

// Null when the text is not a valid URL (an illegal character, a bad escape,
// a bad port). An empty text is valid only relative to a base.
CFURLRef CFURLCreateWithString(CFAllocatorRef alloc, CFStringRef string, CFURLRef baseURL);
// The bytes read in the encoding (UTF-8 bytes that are not UTF-8 are read as
// Mac OS Roman); characters illegal in a URL are escaped rather than refused.
CFURLRef CFURLCreateWithBytes(CFAllocatorRef alloc, const UInt8* bytes, CFIndex length, CFStringEncoding encoding,
                              CFURLRef baseURL);
CFURLRef CFURLCreateAbsoluteURLWithBytes(CFAllocatorRef alloc, const UInt8* bytes, CFIndex length,
                                         CFStringEncoding encoding, CFURLRef baseURL, Boolean useCompatibilityMode);
// A file URL of a POSIX path. A relative path is taken relative to the base,
// or to the current folder. A directory gets a trailing "/", and a trailing
// "/" is dropped when the path does not name a directory.
CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef alloc, CFStringRef filePath, CFURLPathStyle pathStyle,
                                       Boolean isDirectory);
CFURLRef CFURLCreateWithFileSystemPathRelativeToBase(CFAllocatorRef alloc, CFStringRef filePath,
                                                     CFURLPathStyle pathStyle, Boolean isDirectory, CFURLRef baseURL);
// The same from a path's bytes (any bytes but NUL: names that are not UTF-8
// survive as escapes).
CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef alloc, const UInt8* buffer, CFIndex bufLen,
                                                 Boolean isDirectory);
CFURLRef CFURLCreateFromFileSystemRepresentationRelativeToBase(CFAllocatorRef alloc, const UInt8* buffer,
                                                               CFIndex bufLen, Boolean isDirectory, CFURLRef baseURL);
// The URL resolved against its base (the same URL retained when it has none).
CFURLRef CFURLCopyAbsoluteURL(CFURLRef relativeURL);

// ---------------------------------------------------------------------------
// Reading URLs.

CFStringRef CFURLGetString(CFURLRef url);
CFURLRef CFURLGetBaseURL(CFURLRef url);
// True when the URL has the generic syntax (no scheme, or "//" or "/" after it).
Boolean CFURLCanBeDecomposed(CFURLRef url);
CFStringRef CFURLCopyScheme(CFURLRef url);
CFStringRef CFURLCopyNetLocation(CFURLRef url);
// The path as written (escaped), parameters excluded.
CFStringRef CFURLCopyPath(CFURLRef url);
// The same without its leading "/"; isAbsolute tells whether it had one.
CFStringRef CFURLCopyStrictPath(CFURLRef url, Boolean* isAbsolute);
// The path with escapes removed and without a trailing "/" (except "/").
CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle pathStyle);
Boolean CFURLHasDirectoryPath(CFURLRef url);
CFStringRef CFURLCopyResourceSpecifier(CFURLRef url);
CFStringRef CFURLCopyHostName(CFURLRef url);
// The port, or -1 when there is none.
SInt32 CFURLGetPortNumber(CFURLRef url);
CFStringRef CFURLCopyUserName(CFURLRef url);
CFStringRef CFURLCopyPassword(CFURLRef url);
// These keep the escapes unless `charactersToLeaveEscaped` is given (empty
// replaces all of them).
CFStringRef CFURLCopyParameterString(CFURLRef url, CFStringRef charactersToLeaveEscaped);
CFStringRef CFURLCopyQueryString(CFURLRef url, CFStringRef charactersToLeaveEscaped);
CFStringRef CFURLCopyFragment(CFURLRef url, CFStringRef charactersToLeaveEscaped);
CFStringRef CFURLCopyLastPathComponent(CFURLRef url);
// Null when the last component has no extension.
CFStringRef CFURLCopyPathExtension(CFURLRef url);

// The bytes of the URL's own text; the length needed when the buffer is null,
// -1 when it is too small.
CFIndex CFURLGetBytes(CFURLRef url, UInt8* buffer, CFIndex bufferLength);
// The bytes of the URL's own text in the encoding (+1). The text holds no
// white space (it is always escaped), so escapeWhitespace changes nothing.
CFDataRef CFURLCreateData(CFAllocatorRef alloc, CFURLRef url, CFStringEncoding encoding, Boolean escapeWhitespace);
// The path as bytes of the file system, terminated.
Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean resolveAgainstBase, UInt8* buffer, CFIndex maxBufLen);

// ---------------------------------------------------------------------------
// Changing paths (the results are absolute).

CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef alloc, CFURLRef url, CFStringRef pathComponent,
                                               Boolean isDirectory);
// The parent; the root folder is its own parent.
CFURLRef CFURLCreateCopyDeletingLastPathComponent(CFAllocatorRef alloc, CFURLRef url);
CFURLRef CFURLCreateCopyAppendingPathExtension(CFAllocatorRef alloc, CFURLRef url, CFStringRef extension);
CFURLRef CFURLCreateCopyDeletingPathExtension(CFAllocatorRef alloc, CFURLRef url);

// ---------------------------------------------------------------------------
// Escaping.

// Illegal characters are always escaped, plus `legalURLCharactersToBeEscaped`,
// less `charactersToLeaveUnescaped`; null when a character cannot be encoded.
CFStringRef CFURLCreateStringByAddingPercentEscapes(CFAllocatorRef alloc, CFStringRef originalString,
                                                    CFStringRef charactersToLeaveUnescaped,
                                                    CFStringRef legalURLCharactersToBeEscaped,
                                                    CFStringEncoding encoding);
// `charactersToLeaveEscaped` null replaces nothing, empty replaces everything.
// Null when the escapes do not decode in the encoding.
CFStringRef CFURLCreateStringByReplacingPercentEscapes(CFAllocatorRef alloc, CFStringRef originalString,
                                                       CFStringRef charactersToLeaveEscaped);
CFStringRef CFURLCreateStringByReplacingPercentEscapesUsingEncoding(CFAllocatorRef alloc, CFStringRef origString,
                                                                    CFStringRef charactersToLeaveEscaped,
                                                                    CFStringEncoding encoding);

// ---------------------------------------------------------------------------
// File references.

// Alias records do not exist here: always null.
CFDataRef CFURLCreateBookmarkDataFromAliasRecord(CFAllocatorRef alloc, CFDataRef aliasRecordDataRef);

// Ours: the absolute path of a file URL with escapes removed ("" when none).
std::string _CFURLGetFileSystemPath(CFURLRef url);
