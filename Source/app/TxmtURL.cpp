/*
 * Turns a "txmt" URL into a request and passes it on as an event the application sends to itself.
 * OpenTxmtURL drives the path: ParseTxmtURL fills a TxmtRequest, the url value inside it is read
 * as a URL of its own and judged by WhyOutsideFileURLIsRefused, and what passes goes out with its
 * line and column. Nothing is kept between calls. The checks must stay ahead of the event, which
 * carries the url text just as it was checked.
 */
#include "app/TxmtURL.h"

#include "foundation/TextSplitting.h"

#include "AppleEvents/AEDataModel.h"
#include "CoreFoundation/CFString.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "scripting/AEUtilities.h"
#include "scripting/CAEDesc.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

namespace {

// The sizes are compared first because this form of std::equal reads as many characters from b as
// a has.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // std::tolower is undefined for negative values, which a plain char may hold for
               // bytes above 127, hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}


int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = char(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// "%41" becomes "A"; a "%" without two hex digits after it stays as it is.
std::string PercentDecoded(const std::string& text) {
    std::string decoded;
    for (size_t i = 0; i < text.size(); ++i) {
        // For "%41" i + 2 is 2 and the size 3, so both digits are read: 4 * 16 + 1 is 65, "A". The
        // bound stops a "%4" at the end of the text from being read past.
        if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
            decoded += char(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

// The integer at the start of the text, as the text of a number is read; 0 without one.
SInt32 LeadingInteger(const std::string& text) {
    SInt32 value = 0;
    const char* first = text.data();
    while (first < text.data() + text.size() && std::isspace(static_cast<unsigned char>(*first)))
        ++first;
    // from_chars stops at the first character that is no digit and leaves value at 0 when it finds
    // no number or one too big for SInt32: "12abc" gives 12, "+5" gives 0.
    std::from_chars(first, text.data() + text.size(), value);
    return value;
}

std::string Copied(CFStringRef text) { return text ? CFStringGetUTF8(text) : std::string(); }

// A 0 counts as no position: the parameter is left out and the answer is success.
OSErr PutNonZeroInteger(AppleEvent* event, AEKeyword key, SInt32 value) {
    return value ? AEPutParamPtr(event, key, typeSInt32, &value, sizeof value) : OSErr(noErr);
}

}  // namespace

OSStatus ParseTxmtURL(CFURLRef url, TxmtRequest* out) {
    *out = TxmtRequest();
    auto host = Adopt(CFURLCopyHostName(url));
    if (!host)
        return coreFoundationUnknownErr;
    out->openHost = EqualsIgnoringCase(Copied(host.Get()), "open");
    if (!out->openHost)
        return noErr;
    // Kept escaped, so that each piece is decoded after the split.
    auto query = Adopt(CFURLCopyQueryString(url, nullptr));
    if (!query)
        return coreFoundationUnknownErr;
    for (const std::string& pair : SplitText(Copied(query.Get()), '&')) {
        // A pair with a second, unescaped "=" falls into three pieces and is skipped whole; a
        // "%3D" in the value survives, because decoding comes after this split.
        const std::vector<std::string> pieces = SplitText(pair, '=');
        if (pieces.size() != 2)
            continue;
        const std::string key = PercentDecoded(pieces[0]);
        const std::string value = PercentDecoded(pieces[1]);
        if (EqualsIgnoringCase(key, "url"))
            out->url = value;
        else if (EqualsIgnoringCase(key, "line"))
            out->line = LeadingInteger(value);
        else if (EqualsIgnoringCase(key, "column"))
            out->column = LeadingInteger(value);
    }
    return noErr;
}

std::string WhyOutsideFileURLIsRefused(const std::string& text) {
    auto string = Adopt(CFStringCreateWithUTF8(text));
    auto url = Adopt(string ? CFURLCreateWithString(nullptr, string.Get(), nullptr) : nullptr);
    if (!url)
        return "it is not a well-formed URL";
    auto scheme = Adopt(CFURLCopyScheme(url.Get()));
    if (!scheme)
        return "it has no scheme";
    if (!EqualsIgnoringCase(Copied(scheme.Get()), "file"))
        return "only file URLs are opened, not \u201C" + Copied(scheme.Get()) + "\u201D ones";
    // A URL without a host gives a null string, which Copied turns into an empty one that the next
    // test lets pass.
    const std::string host = Copied(Adopt(CFURLCopyHostName(url.Get())).Get());
    if (!host.empty() && !EqualsIgnoringCase(host, "localhost"))
        return "it names a file on another computer (\u201C" + host + "\u201D)";
    // Decoding comes before the split so that escaped dots count too: "/a/%2E%2E/b" becomes
    // "/a/../b" and is refused for its "..".
    const std::string path = PercentDecoded(Copied(Adopt(CFURLCopyPath(url.Get())).Get()));
    if (path.empty() || path[0] != '/')
        return "its path is not absolute";
    for (const std::string& segment : SplitText(path, '/'))
        if (segment == "." || segment == "..")
            return "its path goes through \u201C" + segment + "\u201D";
    return {};
}

OSStatus OpenTxmtURL(CFURLRef url) {
    TxmtRequest request;
    if (OSStatus status = ParseTxmtURL(url, &request))
        return status;
    if (!request.openHost || request.url.empty())
        return noErr;
    auto inner = Adopt(CFStringCreateWithUTF8(request.url));
    auto innerURL = Adopt(inner ? CFURLCreateWithString(nullptr, inner.Get(), nullptr) : nullptr);
    if (!innerURL)
        return coreFoundationUnknownErr;
    auto scheme = Adopt(CFURLCopyScheme(innerURL.Get()));
    if (!scheme)
        return coreFoundationUnknownErr;
    // Tested before the file check, which would answer a nested txmt URL with a message; here the
    // caller gets a status alone.
    if (EqualsIgnoringCase(Copied(scheme.Get()), "txmt"))
        return userCanceledErr;
    if (const std::string why = WhyOutsideFileURLIsRefused(request.url); !why.empty()) {
        auto message = Adopt(CFStringCreateWithUTF8("The URL \u201C" + request.url + "\u201D was not opened: " + why + "."));
        RaiseOSErrWithMessage(CODE_LOCATION, errAEEventFailed, message.Get());
    }
    CAETempDesc event;
    if (OSErr err = AEBuildSelfEvent(event.Ptr(), 'GURL', 'GURL', nullptr))
        return err;
    if (OSErr err = AEPutParamPtr(event.Ptr(), keyDirectObject, typeUTF8Text, request.url.data(),
                                  Size(request.url.size())))
        return err;
    if (OSErr err = PutNonZeroInteger(event.Ptr(), 'SLln', request.line))
        return err;
    if (OSErr err = PutNonZeroInteger(event.Ptr(), 'SLco', request.column))
        return err;
    CAETempDesc reply;
    return AESend(event.Ptr(), reply.Ptr(), kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr);
}
