#pragma once
// URLs as users write them in documents (an href, a base address, a typed
// address): split into their parts with the editor's own tolerance, written
// back as one string, percent-escaped by rules tuned to the kind of URL, and
// resolved to local files.
//
// Parsing drops angle brackets and a leading "URL:", reads a text without a
// scheme as a relative web address, and keeps an unrecognised "scheme:rest"
// text whole as the host. Hosts, user names and passwords are kept verbatim.
//
// A URL may hold a password: the text GetString writes with
// kURLPartPassword is for connecting, never for a log.

#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"

// Schemes.
enum : OSType {
    kURLSchemeMail = 'mail',        // "mailto:"
    kURLSchemeEditor = 'edit',      // "editor://"
    kURLSchemeFile = 'file',        // "file://"
    kURLSchemeNews = 'news',        // "news:"
    kURLSchemeFTP = 'ftp ',         // "ftp://"
    kURLSchemeSFTP = 'sftp',        // "sftp://"
    kURLSchemeHTTP = 'http',        // "http://"
    kURLSchemeHTTPS = 'htps',       // "https://"
    kURLSchemeGopher = 'goph',      // "gopher://"
    kURLSchemeNNTP = 'nntp',        // "nntp://"
    kURLSchemeTelnet = 'teln',      // "telnet://"
    kURLSchemeWAIS = 'wais',        // "wais://"
    kURLSchemeJavaScript = 'javs',  // "javascript:"
    kURLSchemeUnknown = 'unko',
};

// Parts GetString writes.
enum : UInt32 {
    kURLPartScheme = 0x01,
    kURLPartUserInfo = 0x02,
    kURLPartPassword = 0x04,
    kURLPartHostAndPort = 0x08,
    kURLPartsAllButPassword = kURLPartScheme | kURLPartUserInfo | kURLPartHostAndPort,
};

// Escaping modes (bits) of PercentEscapeURLText.
enum : UInt8 {
    kURLEscapeSlash = 0x01,           // "/" is escaped
    kURLEscapeAt = 0x02,              // "@" is escaped
    kURLEscapeEveryPercent = 0x04,    // "%" is escaped even before two hexadecimal digits
    kURLEscapeWebMode = 0x08,         // the query start and the fragment mark are kept
    kURLEscapeMailMode = 0x10,        // the query start after the address is kept
    kURLEscapeEncodeEntities = 0x20,  // the result is then written with HTML entities
    kURLEscapeMarksAndPercent = 0x40, // "#", "%", ";", "=" and "?" are escaped
    kURLEscapeQueryMarks = 0x80,      // ";", "=" and "?" are escaped
};

class URL {
public:
    URL();
    explicit URL(OSType scheme);
    // Parses the text. *outErr (when given): paramErr for a nil or empty text,
    // memFullErr when the characters cannot be copied; the object keeps what was parsed.
    URL(NSString* text, bool escape, OSStatus* outErr = nullptr);
    URL(const URL& other);
    URL& operator=(const URL& other);
    virtual ~URL();

    // Fills the object from the text (meant for a fresh object: only the
    // scheme, the port and the local-reference flag are reset first).
    void Parse(const UniChar* text, UInt32 length, bool escape);

    // The parts written as one string (autoreleased); see the kURLPart bits.
    NSString* GetString(UInt32 parts) const;

    // The prefix of a scheme ("http://"), or nil for 'unko'.
    static NSString* PrefixForScheme(OSType scheme);

    OSType GetScheme() const { return fScheme; }
    void SetScheme(OSType scheme) { fScheme = scheme; }
    SInt32 GetPort() const { return fPort; }
    void SetPort(SInt32 port) { fPort = port; }
    bool IsLocalReference() const { return fIsLocalReference; }
    void SetIsLocalReference(bool local) { fIsLocalReference = local; }

    // String parts; one never set reads as nil. Setters store copies (nil as "").
    NSString* GetHost() const { return fHost; }
    NSString* GetUser() const { return fUser; }
    NSString* GetPassword() const { return fPassword; }
    NSString* GetPath() const { return fPath; }
    NSString* GetQuery() const { return fQuery; }
    NSString* GetExtra() const { return fExtra; }
    NSString* GetFragment() const { return fFragment; }
    void SetHost(NSString* host);
    void SetUser(NSString* user);
    void SetPassword(NSString* password);
    // With escape, percent-escaped first: web mode for 'http' and 'htps', mail
    // mode for 'mail', no mode otherwise.
    void SetPath(NSString* path, bool escape);
    void SetQuery(NSString* query, bool escape);
    void SetExtra(NSString* extra, bool escape);
    // With escape, percent-escaped with no mode.
    void SetFragment(NSString* fragment, bool escape);

private:
    void CopyFrom(const URL& other);
    UInt8 EscapeModeForScheme() const;
    void ParseUserInformation(std::u16string& text);
    void ParseHostAndPort(std::u16string& text);
    bool ParseWebParts(std::u16string& text, bool escape);
    void ParsePath(std::u16string& text, bool escape, bool fragmentWasSet);

    OSType fScheme;
    NSString* fHost;
    NSString* fUser;
    NSString* fPassword;
    SInt32 fPort;
    NSString* fPath;
    NSString* fQuery;
    NSString* fExtra;
    NSString* fFragment;
    bool fIsLocalReference;
};

// The text percent-escaped by the mode (autoreleased; "" for nil or empty).
// Escaped characters are written as the "%XX" of their UTF-8 bytes.
NSString* PercentEscapeURLText(NSString* text, UInt8 mode);
// Whether PercentEscapeURLText would change the text.
bool URLTextNeedsEscaping(NSString* text, UInt8 mode);
// The text with its HTML entities decoded (strictly), then its percent
// escapes decoded as UTF-8 (left as they are when they are not UTF-8).
NSString* DisplayStringForURLText(NSString* text);

// What travels with a link resolution; only the server URL is read here.
class LinkResolutionContext {
public:
    LinkResolutionContext() = default;
    LinkResolutionContext(const LinkResolutionContext& other);
    LinkResolutionContext& operator=(const LinkResolutionContext& other);
    ~LinkResolutionContext();

    // The web address that stands for the local files: links to its host
    // resolve locally. Setters copy the URL.
    const URL* GetServerURL() const { return fServerURL; }
    void SetServerURL(const URL* url);
    const URL* GetSecondURL() const { return fSecondURL; }
    void SetSecondURL(const URL* url);
    // Retained.
    NSObject* GetFirstObject() const { return fFirstObject; }
    void SetFirstObject(NSObject* object);
    NSObject* GetCallerObject() const { return fCallerObject; }
    void SetCallerObject(NSObject* object);
    // Copied; the empty string also clears the first flag.
    NSString* GetName() const { return fName; }
    void SetName(NSString* name);

    SInt32 number = 0;
    bool firstFlag = false;
    bool secondFlag = false;
    SInt32 secondNumber = 0;

private:
    void CopyFrom(const LinkResolutionContext& other);
    void Clear();

    URL* fServerURL = nullptr;
    URL* fSecondURL = nullptr;
    NSObject* fFirstObject = nullptr;
    NSObject* fCallerObject = nullptr;
    NSString* fName = nullptr;
};

// Resolve flags.
enum : UInt32 {
    kLinkNotLocalFile = 0x0001,  // the link is not a file link, or not local
    kLinkFileNotFound = 0x2000,
};

constexpr size_t kLinkResolutionScratchSize = 512;  // bytes

// The file URL a link names (autoreleased), or nil with the reason in
// *resolveFlags (and, when an exception was raised, its status in *err).
// The scratch area holds kLinkResolutionScratchSize bytes.
NSURL* LocalFileURLForLink(const URL* link, const LinkResolutionContext* context, OSStatus* err,
                           UInt32* resolveFlags, void* scratch);
