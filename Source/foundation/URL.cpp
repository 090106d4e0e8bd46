/*
 * Splits URL text into its parts and joins the parts back into one string. Parse settles the
 * scheme first, because the escape mode and the later steps depend on it; the helpers then cut
 * their parts off one working string and leave the remainder to the next step. Mail, editor, file,
 * news and JavaScript addresses stop early with just a path. GetString does the reverse, taking
 * its prefixes from the same two tables. The object owns its string parts, so the storing helpers
 * copy what comes in and release what they replace.
 */
#include "foundation/URL.h"

#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFNumber.h"
#include "foundation/DocumentTextServices.h"

#include <cwctype>
#include <string>
#include <string_view>

namespace {

// Pairs a scheme code with the text that introduces it. Parse goes from prefix to code,
// PrefixForScheme from code to prefix.
struct SchemePrefix {
    OSType scheme;
    CFStringRef prefix;
};

// The schemes that end parsing at once: the rest of the text is the path.
const SchemePrefix kPathOnlySchemes[] = {
    {kURLSchemeMail, CFSTR("mailto:")},
    {kURLSchemeEditor, CFSTR("editor://")},
    {kURLSchemeFile, CFSTR("file://")},
    {kURLSchemeNews, CFSTR("news:")},
};

// The others, from "ftp://" to "javascript:".
const SchemePrefix kDictionarySchemes[] = {
    {kURLSchemeFTP, CFSTR("ftp://")},       {kURLSchemeSFTP, CFSTR("sftp://")},
    {kURLSchemeHTTP, CFSTR("http://")},     {kURLSchemeHTTPS, CFSTR("https://")},
    {kURLSchemeGopher, CFSTR("gopher://")}, {kURLSchemeNNTP, CFSTR("nntp://")},
    {kURLSchemeTelnet, CFSTR("telnet://")}, {kURLSchemeWAIS, CFSTR("wais://")},
    {kURLSchemeJavaScript, CFSTR("javascript:")},
};

// Prefix -> scheme code, made once and kept for the process.
const NSDictionary* PrefixDictionary() {
    // The initializer of a function-local static runs once even when several threads arrive
    // together, so building the table needs no lock.
    static const NSDictionary* dictionary = [] {
        auto* prefixes = new NSMutableDictionary();
        for (const SchemePrefix& entry : kDictionarySchemes)
            prefixes->setObject(NSNumber::numberWithUnsignedInt(entry.scheme), entry.prefix);
        auto* immutable = static_cast<NSDictionary*>(prefixes->copy());
        // The copy is a separate object, so the mutable original can go here; the copy is what
        // outlives this block.
        prefixes->release();
        immutable->makeImmortal();
        return immutable;
    }();
    return dictionary;
}

// Replaces an owned string part by a copy of the text (nil as "").
void Store(NSString*& field, const NSString* text) {
    // The copy is made before the old value is released, so handing a field its own string, as in
    // SetHost(GetHost()), still reads a live object.
    NSString* copy = text ? static_cast<NSString*>(text->copy()) : new NSString();
    if (field)
        field->release();
    field = copy;
}

// Unlike Store, this keeps nil as nil, so a copied URL still tells a part never set from an empty
// one. It releases first, so the source must not be the string already in the field.
void StoreCopyOf(NSString*& field, const NSString* source) {
    if (field)
        field->release();
    field = source ? static_cast<NSString*>(source->copy()) : nullptr;
}

bool IsEmpty(const NSString* text) { return !text || text->length() == 0; }

// Takes the half-open range from start to end: 0 to 3 of "joe:pw" is "joe". A start equal to the
// text's size gives an empty string; a larger one makes substr throw.
NSString* Substring(const std::u16string& text, size_t start, size_t end) {
    return NSStringWithU16(text.substr(start, end - start));
}

// Whether the text begins with the prefix, without regard to case (through
// the documents layer's search, from index 0).
bool HasPrefix(const std::u16string& text, CFStringRef prefix) {
    return SearchTextForCFString(text.data(), static_cast<SInt32>(text.size()), 0, prefix, false) == 0;
}

bool IsLetter(char16_t c) { return std::iswalpha(static_cast<wint_t>(c)) != 0; }

// The port after the host: its leading digits, kept when they make 1 to 65535.
SInt32 PortFromText(std::u16string_view text) {
    SInt32 value = 0;
    size_t digits = 0;
    for (char16_t c : text) {
        // Whatever follows the digits is ignored, so "80abc" gives 80.
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
        // Tested after each digit, so value never passes 655359 and cannot overflow however long
        // the number is. "65535" is kept, "65536" gives 0, which GetString treats as no port.
        if (value > 65535)
            return 0;
        ++digits;
    }
    return digits > 0 ? value : 0;
}

bool IsWebScheme(OSType scheme) { return scheme == kURLSchemeHTTP || scheme == kURLSchemeHTTPS; }

bool IsFTPLike(OSType scheme) { return scheme == kURLSchemeFTP || scheme == kURLSchemeSFTP; }

}  // namespace

// --- Construction -------------------------------------------------------------------

URL::URL()
    : fScheme(kURLSchemeUnknown),
      fHost(nullptr),
      fUser(nullptr),
      fPassword(nullptr),
      fPort(0),
      fPath(nullptr),
      fQuery(nullptr),
      fExtra(nullptr),
      fFragment(nullptr),
      fIsLocalReference(false) {}

URL::URL(OSType scheme) : URL() { fScheme = scheme; }

URL::URL(NSString* text, bool escape, OSStatus* outErr) : URL() {
    if (outErr)
        *outErr = noErr;
    if (IsEmpty(text)) {
        if (outErr)
            *outErr = paramErr;
        return;
    }
    std::u16string characters;
    try {
        characters.assign(text->view());
    } catch (const std::bad_alloc&) {
        if (outErr)
            *outErr = memFullErr;
        return;
    }
    Parse(characters.data(), static_cast<UInt32>(characters.size()), escape);
}

// Delegating to URL() sets the string fields to nil first; CopyFrom releases what the fields hold,
// so they must not be uninitialized.
URL::URL(const URL& other) : URL() { CopyFrom(other); }

URL& URL::operator=(const URL& other) {
    // StoreCopyOf releases before it copies, so without this test self-assignment would copy from
    // strings already released.
    if (this != &other)
        CopyFrom(other);
    return *this;
}

URL::~URL() {
    for (NSString* part : {fHost, fUser, fPassword, fPath, fQuery, fExtra, fFragment}) {
        if (part)
            part->release();
    }
}

void URL::CopyFrom(const URL& other) {
    fScheme = other.fScheme;
    fPort = other.fPort;
    fIsLocalReference = other.fIsLocalReference;
    StoreCopyOf(fHost, other.fHost);
    StoreCopyOf(fUser, other.fUser);
    StoreCopyOf(fPassword, other.fPassword);
    StoreCopyOf(fPath, other.fPath);
    StoreCopyOf(fQuery, other.fQuery);
    StoreCopyOf(fExtra, other.fExtra);
    StoreCopyOf(fFragment, other.fFragment);
}

// --- Setters ------------------------------------------------------------------------

void URL::SetHost(NSString* host) { Store(fHost, host); }

void URL::SetUser(NSString* user) { Store(fUser, user); }

void URL::SetPassword(NSString* password) { Store(fPassword, password); }

// Reads the scheme at the moment of the call, so it has to be set before an escaping setter runs.
// Changing the scheme later does not escape the stored parts again.
UInt8 URL::EscapeModeForScheme() const {
    if (IsWebScheme(fScheme))
        return kURLEscapeWebMode;
    if (fScheme == kURLSchemeMail)
        return kURLEscapeMailMode;
    return 0;
}

void URL::SetPath(NSString* path, bool escape) {
    Store(fPath, escape && path ? PercentEscapeURLText(path, EscapeModeForScheme()) : path);
}

void URL::SetQuery(NSString* query, bool escape) {
    Store(fQuery, escape && query ? PercentEscapeURLText(query, EscapeModeForScheme()) : query);
}

void URL::SetExtra(NSString* extra, bool escape) {
    Store(fExtra, escape && extra ? PercentEscapeURLText(extra, EscapeModeForScheme()) : extra);
}

void URL::SetFragment(NSString* fragment, bool escape) {
    // Mode 0 spares no fragment mark, so a "#" inside the fragment becomes "%23" unless it follows
    // "&".
    Store(fFragment, escape && fragment ? PercentEscapeURLText(fragment, 0) : fragment);
}

// --- Parsing ------------------------------------------------------------------------

void URL::Parse(const UniChar* characters, UInt32 length, bool escape) {
    fScheme = kURLSchemeUnknown;
    fPort = 0;
    fIsLocalReference = false;
    if (!characters)
        length = 0;
    // The steps below erase pieces from this copy, so the caller's characters stay untouched. They
    // need no terminating NUL, since length bounds them.
    std::u16string text(characters ? characters : u"", length);

    if (text.starts_with(u'<'))
        text.erase(0, 1);
    if (text.ends_with(u'>'))
        text.pop_back();
    if (HasPrefix(text, CFSTR("URL:")))
        text.erase(0, 4);

    for (const SchemePrefix& entry : kPathOnlySchemes) {
        if (HasPrefix(text, entry.prefix)) {
            // Set before SetPath, which picks its escape mode by the scheme.
            fScheme = entry.scheme;
            fIsLocalReference = entry.scheme == kURLSchemeEditor || entry.scheme == kURLSchemeFile;
            SetPath(Substring(text, static_cast<size_t>(entry.prefix->length()), text.size()), escape);
            return;
        }
    }

    for (auto [prefix, code] : *PrefixDictionary()) {
        auto* prefixText = NSDynamicCast<NSString>(prefix);
        auto* number = NSDynamicCast<NSNumber>(code);
        if (!prefixText || !number || !HasPrefix(text, prefixText))
            continue;
        fScheme = number->unsignedIntValue();
        text.erase(0, static_cast<size_t>(prefixText->length()));
        break;
    }
    // Script text may itself contain ":", "/", "?" or "#", so it is stored whole before the
    // splitting below could cut it.
    if (fScheme == kURLSchemeJavaScript) {
        SetPath(NSStringWithU16(text), escape);
        return;
    }

    // User information must go before the host is read. "joe:pw@h:21/x" gives user "joe" and
    // password "pw" and leaves "h:21/x"; the next step then takes host "h" and port 21 and leaves
    // "/x".
    if (IsFTPLike(fScheme) || fScheme == kURLSchemeNNTP || fScheme == kURLSchemeTelnet)
        ParseUserInformation(text);
    if (fScheme != kURLSchemeUnknown)
        ParseHostAndPort(text);

    // "scheme:rest" of a scheme this class does not know stays whole.
    if (text.size() > 2) {
        size_t i = 0;
        while (i < text.size() && IsLetter(text[i]))
            ++i;
        // At least two characters must follow the colon: "tel:55" has i = 3 and size 6, so 3 <= 3
        // and it is kept whole, while "tel:5" goes on as a relative address. After a host was cut
        // off, the text is empty or starts with a delimiter, so this cannot match.
        if (i < text.size() && text[i] == u':' && i <= text.size() - 3) {
            SetHost(NSStringWithU16(text));
            return;
        }
    }

    if (fScheme == kURLSchemeUnknown) {
        fScheme = kURLSchemeHTTP;
        fIsLocalReference = true;
    }
    bool fragmentWasSet = IsWebScheme(fScheme) && ParseWebParts(text, escape);
    ParsePath(text, escape, fragmentWasSet);
}

void URL::ParseUserInformation(std::u16string& text) {
    size_t colon = text.find(u':');
    size_t at = std::u16string::npos;
    if (colon != std::u16string::npos) {
        size_t slash = text.find(u'/', colon + 1);
        size_t end = slash == std::u16string::npos ? text.size() : slash;
        // The last "@" before the slash counts, so a password may contain one: "joe:p@w@h" gives
        // "p@w". In "h:21/a@b" the "@" lies behind the slash and belongs to the path.
        size_t candidate = text.rfind(u'@', end - 1);
        if (candidate != std::u16string::npos && candidate > colon && candidate < end)
            at = candidate;
    } else {
        at = text.rfind(u'@');
    }
    if (at == std::u16string::npos)
        return;
    if (colon != std::u16string::npos) {
        SetUser(Substring(text, 0, colon));
        SetPassword(Substring(text, colon + 1, at));
    } else {
        SetUser(Substring(text, 0, at));
    }
    text.erase(0, at + 1);
}

void URL::ParseHostAndPort(std::u16string& text) {
    // The host ends at the path; in a web address also at the query or the
    // fragment ("http://h?q", "http://h#top").
    size_t end = text.find_first_of(IsWebScheme(fScheme) ? u"/?#" : u"/");
    if (end == std::u16string::npos)
        end = text.size();
    // This view points into text, so it must not be used after the erase at the end.
    std::u16string_view piece(text.data(), end);
    size_t colon = piece.rfind(u':');
    // The colons of a bracketed (IPv6) host are not a port's.
    if (colon != std::u16string_view::npos && piece.starts_with(u'[')) {
        // In "[::1]:8080" the last colon is at 5, behind the "]" at 4, and starts a port. In
        // "[::1]" it is at 2, inside the brackets, and the whole piece is the host.
        size_t close = piece.find(u']');
        if (close == std::u16string_view::npos || colon < close)
            colon = std::u16string_view::npos;
    }
    if (colon != std::u16string_view::npos) {
        SetHost(Substring(text, 0, colon));
        fPort = PortFromText(piece.substr(colon + 1));
    } else {
        SetHost(Substring(text, 0, end));
    }
    text.erase(0, end);
}

// Cuts the parts off the end and leaves the path in text. "/a?b=1#c" has its query mark at 2 and
// its fragment mark at 6: the fragment is "c", the query "b=1" and the path "/a". Answers whether
// a fragment mark was found, even with nothing after it.
bool URL::ParseWebParts(std::u16string& text, bool escape) {
    size_t fragment = std::u16string::npos;
    size_t query = std::u16string::npos;
    size_t extra = std::u16string::npos;
    // Running backwards lets earlier marks overwrite later ones, so each index ends on the first
    // mark of its kind.
    for (size_t i = text.size(); i-- > 0;) {
        char16_t c = text[i];
        // A "#" after "&" belongs to a numeric character reference such as "&#38;" and starts no
        // fragment.
        if (c == u'#' && !(i > 0 && text[i - 1] == u'&'))
            fragment = i;
        else if (c == u'?')
            query = i;
        else if (c == u'$')
            extra = i;
    }
    size_t cut = text.size();
    bool fragmentWasSet = fragment != std::u16string::npos;
    if (fragmentWasSet) {
        SetFragment(Substring(text, fragment + 1, text.size()), escape);
        cut = fragment;
    }
    size_t pathEnd = cut;
    // The query wins over the extra part: in "/a$x?y" the "$x" stays in the path. Marks behind the
    // fragment mark are part of the fragment.
    if (query != std::u16string::npos && query < cut) {
        SetQuery(Substring(text, query + 1, cut), escape);
        pathEnd = query;
    } else if (extra != std::u16string::npos && extra < cut) {
        SetExtra(Substring(text, extra + 1, cut), escape);
        pathEnd = extra;
    }
    text.erase(pathEnd);
    return fragmentWasSet;
}

void URL::ParsePath(std::u16string& text, bool escape, bool fragmentWasSet) {
    if (text.empty()) {
        // "#top" points into the current document, so its path stays empty; a slash would turn it
        // into a link to the root.
        if (fragmentWasSet)
            SetPath(NSSTR(""), false);
        else
            SetPath(NSSTR("/"), escape);
        return;
    }
    if (IsFTPLike(fScheme) && text.starts_with(u'/'))
        text.erase(0, 1);
    SetPath(NSStringWithU16(text), escape);
}

// --- Formatting ---------------------------------------------------------------------

NSString* URL::PrefixForScheme(OSType scheme) {
    for (const SchemePrefix& entry : kPathOnlySchemes) {
        if (entry.scheme == scheme)
            return const_cast<NSString*>(entry.prefix);
    }
    for (const SchemePrefix& entry : kDictionarySchemes) {
        if (entry.scheme == scheme)
            return const_cast<NSString*>(entry.prefix);
    }
    return nullptr;
}

// The bits choose among prefix, user, password, host and port. The path, and for web schemes the
// query, extra part and fragment, are written whatever the bits say.
NSString* URL::GetString(UInt32 parts) const {
    NSMutableString* out = NSMutableString::string();
    if (parts & kURLPartScheme) {
        NSString* prefix = PrefixForScheme(fScheme);
        if (prefix && (!IsWebScheme(fScheme) || !IsEmpty(fHost)))
            out->appendString(prefix);
    }
    if ((parts & kURLPartUserInfo) && !IsEmpty(fUser)) {
        out->appendString(fUser);
        out->appendString(NSSTR(":"));
        if ((parts & kURLPartPassword) && !IsEmpty(fPassword))
            out->appendString(fPassword);
        out->appendString(NSSTR("@"));
    }
    if (fScheme == kURLSchemeNews || fScheme == kURLSchemeMail) {
        if (fPath)
            out->appendString(fPath);
        return out;
    }
    if ((parts & kURLPartHostAndPort) && !IsEmpty(fHost)) {
        out->appendString(fHost);
        if (fPort != 0)
            out->appendFormat(NSSTR(":%ld"), static_cast<long>(fPort));
    }
    if (!IsEmpty(fPath)) {
        bool startsWithSlash = fPath->characterAtIndex(0) == u'/';
        // FTP paths always get the slash that ParsePath removed, so a path "/etc" is written as
        // "//etc". Other schemes get one only where host and path would otherwise run together.
        if ((!startsWithSlash && !IsEmpty(fHost)) || IsFTPLike(fScheme))
            out->appendString(NSSTR("/"));
        out->appendString(fPath);
    }
    if (IsWebScheme(fScheme)) {
        // The part is passed as an argument, not as the format, so its "%XX" escapes are not read
        // as format directives.
        if (!IsEmpty(fQuery))
            out->appendFormat(NSSTR("?%@"), fQuery);
        if (!IsEmpty(fExtra))
            out->appendFormat(NSSTR("$%@"), fExtra);
        if (!IsEmpty(fFragment))
            out->appendFormat(NSSTR("#%@"), fFragment);
    }
    return out;
}
