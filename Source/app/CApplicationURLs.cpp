// The URLs the application claims and what each opens: its window and
// document URLs, "txmt" (a place in a file), "file" and "editor" (a file,
// with its line and column), its own schemes (a software-update check), the
// ftp and sftp URLs of files on servers (opened by the remote-file layer)
// and the documentation schemes (a word looked up in a reference window).
// 'GURL' events bring them from other programs, the command line and the
// application itself. A URL from outside opens a document or a window, or
// looks a word up, and never runs anything it names.

#include "app/CApplication.h"

#include "CoreFoundation/CFURL.h"
#include "app/TxmtURL.h"
#include "app/XQSWSoftwareUpdateDelegate.h"
#include "compare/ReferenceLookup.h"
#include "documents/CDocument.h"
#include "documents/WindowAndDocumentURLs.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "scripting/AEUtilities.h"
#include "scripting/AEValueAccess.h"
#include "remote/RemoteDocuments.h"
#include "scripting/TAEServerEvent.h"
#include "windows/CWindow.h"

#include <cctype>
#include <string>
#include <vector>

namespace {

// Turns a failing status into a raised exception, so that a run of Apple Event calls can be
// written without a check after each. Zero passes through.
void RaiseOnError(OSStatus err) {
    if (err)
        RaiseOSErr(CODE_LOCATION, err);
}

// Ignores case, so "FILE" matches "file". Both strings must be non-null, which is why callers test
// a copied scheme or host before they come here.
bool SchemeIs(CFStringRef scheme, CFStringRef name) {
    return CFStringCompare(scheme, name, kCFCompareCaseInsensitive) == kCFCompareEqualTo;
}

bool SchemeIsOneOf(CFStringRef scheme, std::initializer_list<CFStringRef> names) {
    for (CFStringRef name : names)
        if (SchemeIs(scheme, name))
            return true;
    return false;
}

// An absent parameter, or one that can't be read as a Boolean, counts as false, so the sender may
// leave it out.
bool BooleanParameter(const AppleEvent& event, AEKeyword key) {
    Boolean value = false;
    return AEGetParamPtr(&event, key, typeBoolean, nullptr, &value, sizeof value, nullptr) == noErr && value;
}

// Doesn't return. The reason is a clause without its full stop, since the message adds one, and
// the URL is quoted as it was passed in.
[[noreturn]] void RefuseURL(CFURLRef url, const std::string& why) {
    const std::string text = CFStringGetUTF8(CFURLGetString(url));
    auto message = Adopt(CFStringCreateWithUTF8("The URL \u201C" + text + "\u201D was not opened: " + why + "."));
    RaiseOSErrWithMessage(CODE_LOCATION, errAEEventFailed, message.Get());
}

// Declares the keywords optional parameters of the event.
OSErr MarkOptional(AppleEvent* event, std::initializer_list<AEKeyword> keywords) {
    // The first error sticks: later puts and the attribute are skipped, and that error is
    // returned.
    CAETempDesc list;
    OSErr err = AECreateList(nullptr, 0, false, list.Ptr());
    for (AEKeyword keyword : keywords)
        if (!err)
            err = AEPutPtr(list.Ptr(), 0, typeKeyword, &keyword, sizeof keyword);
    if (!err)
        err = AEPutAttributeDesc(event, keyOptionalKeywordAttr, list.Ptr());
    return err;
}

// "editor:<path>" as the file URL of the path (+1), or null. The path is
// decoded and made a file URL as a path, so "?", "#" and "%" in it stay
// part of the file's name.
CFURLRef CreateFileURLFromEditorURL(CFURLRef url) {
    auto path = Adopt(CFURLCopyPath(url));
    auto decoded = Adopt(path ? CFURLCreateStringByReplacingPercentEscapes(nullptr, path.Get(), CFSTR("")) : nullptr);
    // Null covers both a URL with no path, such as one whose scheme isn't followed by a slash, and
    // a path whose percent escapes are malformed.
    if (!decoded)
        return nullptr;
    return CFURLCreateWithFileSystemPath(nullptr, decoded.Get(), kCFURLPOSIXPathStyle, false);
}

// The update scheme's "request=update-application:<name>": the name, when it
// is a plain one (letters, digits, ".", "_", "-"; at most 64; no ".."); else empty.
std::string UpdateFeedName(CFURLRef url) {
    auto query = Adopt(CFURLCopyQueryString(url, CFSTR("")));
    if (!query)
        return {};
    const std::string text = CFStringGetUTF8(query.Get());
    // Splits at the last colon and compares all that precedes it, case included.
    // "request=update-application:beta" gives "beta"; "request=update-application:a:b" leaves
    // "request=update-application:a" in front and is turned down, as is a query with another
    // parameter before the request.
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || text.substr(0, colon) != "request=update-application")
        return {};
    const std::string name = text.substr(colon + 1);
    if (name.empty() || name.size() > 64 || name.find("..") != std::string::npos)
        return {};
    // The name becomes part of the feed's address, so a character such as "/" or "?" would change
    // which address is meant. The cast is needed because isalnum is undefined for negative char
    // values, which UTF-8 bytes can be.
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-')
            return {};
    return name;
}

// The host "update" asks for a check with no feed of its own (null). Otherwise the query may name
// one: "beta" leads to the feed file "Quillet.beta.xml". A URL with neither does nothing and still
// returns noErr.
OSStatus CheckForUpdatesAsked(CFURLRef url) {
    auto host = Adopt(CFURLCopyHostName(url));
    if (host && SchemeIs(host.Get(), CFSTR("update")))
        return CheckForUpdatesWithFeedURL(nullptr);
    const std::string name = UpdateFeedName(url);
    if (name.empty())
        return noErr;
    auto feed = Adopt(CFStringCreateWithUTF8("https://versioncheck.orvane.com/Quillet." + name + ".xml"));
    return CheckForUpdatesWithFeedURL(feed.Get());
}

// The URLs of a 'GURL' event's direct object: one text or a list of texts.
std::vector<ObjectRef<CFURLRef>> URLsOfEvent(const AppleEvent& event) {
    // Read with the wildcard type to keep the descriptor as sent, so that a list can be told from
    // a single text. A single text is then wrapped in a list of one, and the loop below serves
    // both.
    CAETempDesc direct;
    RaiseOnError(AEGetParamDesc(&event, keyDirectObject, typeWildCard, direct.Ptr()));
    CAETempDesc list;
    if (direct.Ptr()->descriptorType == typeAEList)
        RaiseOnError(AEDuplicateDesc(direct.Ptr(), list.Ptr()));
    else {
        RaiseOnError(AECreateList(nullptr, 0, false, list.Ptr()));
        RaiseOnError(AEPutDesc(list.Ptr(), 0, direct.Ptr()));
    }
    long count = 0;
    RaiseOnError(AECountItems(list.Ptr(), &count));
    std::vector<ObjectRef<CFURLRef>> urls;
    // Apple Event lists count from 1.
    for (long i = 1; i <= count; ++i) {
        CAETempDesc item;
        AEKeyword key = 0;
        RaiseOnError(AEGetNthDesc(list.Ptr(), i, typeUTF8Text, &key, item.Ptr()));
        std::string text(size_t(AEGetDescDataSize(item.Ptr())), '\0');
        RaiseOnError(AEGetDescData(item.Ptr(), text.data(), Size(text.size())));
        auto string = Adopt(CFStringCreateWithUTF8(text));
        auto url = Adopt(string ? CFURLCreateWithString(nullptr, string.Get(), nullptr) : nullptr);
        // Every text is parsed before the caller opens anything, so one malformed entry stops the
        // whole event with no URL opened.
        if (!url) {
            auto message = Adopt(CFStringCreateWithUTF8("\u201C" + text + "\u201D is not a URL."));
            RaiseOSErrWithMessage(CODE_LOCATION, coreFoundationUnknownErr, message.Get());
        }
        urls.push_back(std::move(url));
    }
    return urls;
}

}  // namespace

// Keep this list in step with the branches of OpenURL. A scheme added only here would be accepted,
// reach the end of OpenURL and report success with nothing opened. A null scheme gives false.
bool CApplication::HandlesURLScheme(CFStringRef scheme) {
    return scheme && SchemeIsOneOf(scheme, {CFSTR("ftp"), CFSTR("sftp"), CFSTR("x-perldoc"), CFSTR("x-pydoc"),
                                            CFSTR("x-rubydoc"), CFSTR("x-zendrel"), CFSTR("x-quillet"),
                                            CFSTR("txmt"), CFSTR("file"), CFSTR("editor"), kWindowURLScheme,
                                            kDocumentURLScheme});
}

// Opens the URLs in order. An unclaimed scheme is refused outside the try block, so it ends the
// event at once, with the URLs before it already opened and those after it not tried.
int CApplication::HandleGetURLEvent(TAEServerEvent& event) {
    for (const ObjectRef<CFURLRef>& url : URLsOfEvent(event.GetEvent())) {
        auto scheme = Adopt(CFURLCopyScheme(url.Get()));
        if (!scheme || !HandlesURLScheme(scheme.Get()))
            RefuseURL(url.Get(), scheme ? "Quillet does not open \u201C" + CFStringGetUTF8(scheme.Get()) + "\u201D URLs"
                                        : "it has no scheme");
        try {
            // A returned status is raised so that it meets the same catch as an exception from
            // deeper down. ToldFailureGoesOn then decides between going on to the next URL and
            // passing the failure to the sender.
            if (OSStatus err = OpenURL(&event, scheme.Get(), url.Get(), 0))
                RaiseOSErr(CODE_LOCATION, err);
        } catch (Exception& e) {
            if (!ToldFailureGoesOn(event, e))
                throw;
        }
    }
    return kAEValueStatusDone;
}

// Failures come back as a status or as an exception (OpenFileURL can raise), so a caller must be
// ready for both. The event may be null except for ftp and sftp, whose opener is handed it.
OSStatus CApplication::OpenURL(TAEServerEvent* event, CFStringRef scheme, CFURLRef url, UInt32) {
    if (!scheme || !url)
        return paramErr;
    if (SchemeIs(scheme, kWindowURLScheme) || SchemeIs(scheme, kDocumentURLScheme)) {
        CWindow* window = nullptr;
        CDocument* document = nullptr;
        if (OSStatus err = ResolveWindowOrDocumentURL(url, &window, &document))
            return err;
        if (window)
            window->Select();
        return noErr;
    }
    if (SchemeIs(scheme, CFSTR("txmt")))
        return OpenTxmtURL(url);
    if (SchemeIsOneOf(scheme, {CFSTR("x-zendrel"), CFSTR("x-quillet")})) {
        // The status of the check is not passed on: the URL counts as handled whatever it was.
        CheckForUpdatesAsked(url);
        return noErr;
    }
    if (SchemeIsOneOf(scheme, {CFSTR("ftp"), CFSTR("sftp")})) {
        if (!event)
            return paramErr;
        OpenRemoteURLEvent(event, url);
        return noErr;
    }
    if (SchemeIsOneOf(scheme, {CFSTR("x-perldoc"), CFSTR("x-pydoc"), CFSTR("x-rubydoc")}))
        return HandleReferenceLookupURL(url);
    if (SchemeIs(scheme, CFSTR("file")) || SchemeIs(scheme, CFSTR("editor")))
        return OpenFileURL(event, scheme, url);
    return noErr;
}

// Opens the file by sending the application an open-documents event, with the position parameters
// of the incoming event carried over. An "editor" URL is first turned into a file URL, and from
// there both schemes take the same path.
OSStatus CApplication::OpenFileURL(TAEServerEvent* event, CFStringRef scheme, CFURLRef url) {
    ObjectRef<CFURLRef> fileURL(url);
    if (SchemeIs(scheme, CFSTR("editor")))
        fileURL = Adopt(CreateFileURLFromEditorURL(url));
    if (!fileURL.Get())
        return memFullErr;
    // Tests the converted URL, so an "editor" URL meets the same rules as a "file" one, while the
    // refusal quotes the URL as it was given.
    if (const std::string why = WhyOutsideFileURLIsRefused(CFStringGetUTF8(CFURLGetString(fileURL.Get())));
        !why.empty())
        RefuseURL(url, why);
    // The reference serves only to show that the file exists, since none can be made for a missing
    // one. The event carries the URL's text instead.
    FSRef ref;
    if (!CFURLGetFSRef(fileURL.Get(), &ref))
        return fnfErr;
    const std::string bytes = CFStringGetUTF8(CFURLGetString(fileURL.Get()));
    CAETempDesc fileDesc;
    if (OSErr err = AECreateDesc(typeFileURL, bytes.data(), Size(bytes.size()), fileDesc.Ptr()))
        return err;
    CAETempDesc open;
    if (OSErr err = AEBuildSelfEvent(open.Ptr(), kCoreEventClass, kAEOpenDocuments, "'----':@", fileDesc.Ptr()))
        return err;
    const Boolean addToRecent = false;
    if (OSErr err = AEPutParamPtr(open.Ptr(), 'Rcnt', typeBoolean, &addToRecent, sizeof addToRecent))
        return err;
    bool wait = false;
    if (event) {
        const AppleEvent& incoming = event->GetEvent();
        // Copied with their types unchanged; those the sender left out are skipped.
        for (AEKeyword key : {AEKeyword('SLln'), AEKeyword('DLln'), AEKeyword('SLco')}) {
            CAETempDesc value;
            if (AEGetParamDesc(&incoming, key, typeWildCard, value.Ptr()) == noErr)
                AEPutParamDesc(open.Ptr(), key, value.Ptr());
        }
        wait = BooleanParameter(incoming, 'Wait');
    }
    // Marked optional so that an open handler that doesn't read them need not fail the event over
    // parameters it missed.
    if (OSErr err = MarkOptional(open.Ptr(), {'Rcnt', 'SLln', 'DLln', 'SLco'}))
        return err;
    CAETempDesc reply;
    // Without a wait, the result tells only whether the event was sent, not whether the file
    // opened.
    if (!wait)
        return AESend(open.Ptr(), reply.Ptr(), kAENoReply | kAEDontRecord, kAENormalPriority, kAEDefaultTimeout,
                      nullptr, nullptr);
    if (OSErr err = AESend(open.Ptr(), reply.Ptr(), kAEWaitReply | kAEDontRecord, kAENormalPriority,
                           kAEDefaultTimeout, nullptr, nullptr))
        return err;
    CAETempDesc opened;
    // The reply names the opened document by an object specifier, which has to be resolved to
    // reach the object. The event is non-null here, because wait can become true only when there
    // is one.
    if (AEGetParamDesc(reply.Ptr(), keyDirectObject, typeObjectSpecifier, opened.Ptr()) == noErr) {
        SmartPtr<AEValue> value = AEResolveToValue(*opened.Ptr(), kAEFlagQuiet);
        if (auto* document = dynamic_cast<CDocument*>(value.Get()))
            document->AddWaitingEvent(event);
    }
    return noErr;
}
