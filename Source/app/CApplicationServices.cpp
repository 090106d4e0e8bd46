// The application's three services, each reading a pasteboard: "openFile"
// opens the files its items name (paths, "~" paths, file URLs),
// "openSelection" makes a new text document of its text, and
// "appendToScratchpad" is refused (this program has no scratchpad window).
// The desktop here has no Services menu: the handlers are reached from
// scripting with 'Q*lt'/'Srvc' (the service's name in the direct object and
// the pasteboard's name in 'Pbrd', the clipboard by default). Every path
// ends in an Apple event to the application itself, so that the request goes
// the normal way. A service opens documents and never runs anything.

#include "app/CApplication.h"

#include "AppKit/NSPasteboard.h"
#include "CoreFoundation/CFURL.h"
#include "CoreServices/UTType.h"
#include "HIToolbox/CarbonEvents.h"
#include "CoreFoundation/ModalAnswers.h"
#include "documents/CTextDocument.h"
#include "foundation/DebugLog.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "foundation/PasteboardUtilities.h"
#include "scripting/AEUtilities.h"
#include "scripting/CAEDesc.h"
#include "scripting/AEValueAccess.h"
#include "scripting/TAEServerEvent.h"

#include <optional>
#include <string>
#include <vector>

namespace {

const CFStringRef kUTF8TextFlavor = CFSTR("public.utf8-plain-text");

std::string Trimmed(const std::string& text) {
    const char* const kSpace = " \t\r\n\v\f";
    const size_t first = text.find_first_not_of(kSpace);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// The text as a URL when it has a scheme, else as a path ("~" for the home folder).
ObjectRef<CFURLRef> URLFromText(const std::string& text) {
    auto string = Adopt(CFStringCreateWithUTF8(text));
    if (!string)
        return {};
    auto url = Adopt(CFURLCreateWithString(nullptr, string.Get(), nullptr));
    if (url && Adopt(CFURLCopyScheme(url.Get())))
        return url;
    NSString* path = static_cast<NSString*>(const_cast<void*>(static_cast<const void*>(string.Get())));
    NSString* expanded = path->stringByExpandingTildeInPath();
    return Adopt(CFURLCreateWithFileSystemPath(nullptr, reinterpret_cast<CFStringRef>(expanded), kCFURLPOSIXPathStyle,
                                               false));
}

bool NamesExistingFile(CFURLRef url) {
    FSRef ref;
    auto scheme = Adopt(CFURLCopyScheme(url));
    return scheme && CFStringCompare(scheme.Get(), CFSTR("file"), kCFCompareCaseInsensitive) == kCFCompareEqualTo &&
           CFURLGetFSRef(url, &ref);
}

void LogFlavors(PasteboardRef pasteboard, PasteboardItemID item) {
    CFArrayRef flavors = nullptr;
    PasteboardCopyItemFlavors(pasteboard, item, &flavors);
    auto held = Adopt(flavors);
    DebugLogAppendFormat(kDebugLogAtOnce,
                         CFSTR("FilesFromPasteboardData: nothing suitable found, here's what's available: \n%@"),
                         held.Get());
}

// The item's own URL flavour (a URL, a file URL, the Cocoa URL type) as a
// URL (+1); noTypeErr when it has none of them.
CFURLRef CopyItemURL(PasteboardRef pasteboard, PasteboardItemID item, OSStatus* err) {
    for (CFStringRef flavor : {kUTTypeURL, kUTTypeFileURL, static_cast<CFStringRef>(NSURLPboardType)}) {
        CFDataRef bytes = nullptr;
        if (PasteboardCopyItemFlavorData(pasteboard, item, flavor, &bytes) != noErr)
            continue;
        auto data = Adopt(bytes);
        CFURLRef url = CFURLCreateWithBytes(nullptr, CFDataGetBytePtr(data.Get()), CFDataGetLength(data.Get()),
                                            kCFStringEncodingUTF8, nullptr);
        *err = url ? OSStatus(noErr) : OSStatus(coreFoundationUnknownErr);
        return url;
    }
    *err = noTypeErr;
    return nullptr;
}

struct PasteboardFiles {
    std::vector<ObjectRef<CFURLRef>> files;
    std::string unusable;  // the text of the first item that names no file
    OSStatus status = noErr;
};

// The file URLs of the pasteboard's items, in order (see FilesFromPasteboard).
PasteboardFiles ReadPasteboardFiles(PasteboardRef pasteboard) {
    PasteboardFiles found;
    PasteboardSynchronize(pasteboard);
    ItemCount count = 0;
    if ((found.status = PasteboardGetItemCount(pasteboard, &count)) != noErr || count == 0) {
        found.status = found.status ? found.status : OSStatus(eventNotHandledErr);
        return found;
    }
    for (ItemCount i = 1; i <= count; ++i) {
        PasteboardItemID item = nullptr;
        if (PasteboardGetItemIdentifier(pasteboard, CFIndex(i), &item) != noErr)
            break;
        if (PasteboardItemHasTextFlavor(pasteboard, item)) {
            OSStatus err = noErr;
            auto text = Adopt(PasteboardCopyItemText(pasteboard, item, 0, &err));
            const std::string trimmed = Trimmed(text ? CFStringGetUTF8(text.Get()) : "");
            ObjectRef<CFURLRef> url = URLFromText(trimmed);
            if (!url)
                continue;
            if (!NamesExistingFile(url.Get())) {
                found.unusable = trimmed;
                return found;
            }
            found.files.push_back(url);
            continue;
        }
        OSStatus err = noErr;
        auto url = Adopt(CopyItemURL(pasteboard, item, &err));
        if (err == noTypeErr) {
            LogFlavors(pasteboard, item);
            continue;
        }
        if (err) {
            found.status = err;
            return found;
        }
        found.files.push_back(url);
    }
    return found;
}

OSStatus ShowNoFilesAlert(const std::string& unusable) {
    if (CApplication* application = CApplication::Get())
        application->InteractWithUser(kAEDefaultTimeout, true);
    ModalQuestion alert;
    alert.title = "The files could not be opened.";
    alert.informativeText = "\u201C" + unusable + "\u201D does not name a file that Quillet can open.";
    alert.buttons = {"OK"};
    alert.cancelButton = 0;
    alert.caution = true;
    AskModalQuestion(alert);
    return noErr;
}

OSStatus SendOpenFiles(const std::vector<ObjectRef<CFURLRef>>& files) {
    CAETempDesc list;
    if (OSErr err = AECreateList(nullptr, 0, false, list.Ptr()))
        return err;
    for (const ObjectRef<CFURLRef>& file : files) {
        const std::string text = CFStringGetUTF8(CFURLGetString(file.Get()));
        if (OSErr err = AEPutPtr(list.Ptr(), 0, typeFileURL, text.data(), Size(text.size())))
            return err;
    }
    return AESendToSelf(kCoreEventClass, kAEOpenDocuments, kAENoReply, nullptr, "'----':@", list.Ptr());
}

// The first item's text, when it carries UTF-8 text (else userCanceledErr).
CFStringRef CopyServiceText(PasteboardRef pasteboard, OSStatus* err) {
    PasteboardSynchronize(pasteboard);
    PasteboardItemID item = nullptr;
    if ((*err = PasteboardGetItemIdentifier(pasteboard, 1, &item)) != noErr)
        return nullptr;
    if (!PasteboardItemHasFlavor(pasteboard, item, kUTF8TextFlavor)) {
        *err = userCanceledErr;
        return nullptr;
    }
    return PasteboardCopyItemText(pasteboard, item, 0, err);
}

void RaiseOnError(OSStatus err) {
    if (err)
        RaiseOSErr(CODE_LOCATION, err);
}

// The file URLs of the items, in order: a text item's trimmed text as a URL
// or a path; a URL item's URL. None when an item's text names no file (its
// text into *outUnusable), when the pasteboard is empty, or when reading
// failed; items of neither kind are logged and passed over.
std::optional<std::vector<ObjectRef<CFURLRef>>> FilesFromPasteboard(PasteboardRef pasteboard,
                                                                    std::string* outUnusable) {
    PasteboardFiles found = ReadPasteboardFiles(pasteboard);
    if (outUnusable)
        *outUnusable = found.unusable;
    if (found.status == eventNotHandledErr || found.status || !found.unusable.empty())
        return std::nullopt;
    return found.files;
}

// 'aevt'/'odoc' with the files; without any, an alert quoting the text that
// named none (0 then), or eventNotHandledErr for a pasteboard of other things.
OSStatus OpenFilesFromPasteboard(PasteboardRef pasteboard) {
    std::string unusable;
    std::optional<std::vector<ObjectRef<CFURLRef>>> files = FilesFromPasteboard(pasteboard, &unusable);
    if (!files)
        return ShowNoFilesAlert(unusable);
    if (files->empty())
        return eventNotHandledErr;
    return SendOpenFiles(*files);
}

}  // namespace

OSStatus CApplication::PerformService(PasteboardRef pasteboard, CFStringRef service) {
    try {
        if (CFEqual(service, CFSTR("openFile"))) {
            RaiseOnError(OpenFilesFromPasteboard(pasteboard));
        } else if (CFEqual(service, CFSTR("openSelection")) || CFEqual(service, CFSTR("appendToScratchpad"))) {
            OSStatus err = noErr;
            auto text = Adopt(CopyServiceText(pasteboard, &err));
            RaiseOnError(err);
            if (CFEqual(service, CFSTR("appendToScratchpad")))
                RaiseOSErrWithMessage(CODE_LOCATION, errAEEventNotHandled,
                                      CFSTR("This version of Quillet has no scratchpad to append the text to."));
            RaiseOnError(NewUntitledDocumentWithText(text.Get(), nullptr));
        }
    } catch (const Exception& e) {
        e.LogAlways();
        return e.GetError();
    }
    return noErr;
}

OSStatus CApplication::NewUntitledDocumentWithText(CFStringRef text, AEDesc* outDocument) {
    CAETempDesc reply;
    if (OSErr err = AESendToSelf(kAECoreSuite, kAECreateElement, kAEWaitReply | kAEDontRecord, reply.Ptr(),
                                 "kocl:type(TxtD)"))
        return err;
    SInt32 replyError = 0;
    if (AEGetParamPtr(reply.Ptr(), keyErrorNumber, typeSInt32, nullptr, &replyError, sizeof replyError, nullptr) ==
            noErr &&
        replyError)
        return replyError;
    CAETempDesc made;
    if (OSErr err = AEGetParamDesc(reply.Ptr(), keyDirectObject, typeWildCard, made.Ptr()))
        return err;
    SmartPtr<AEValue> value = AEResolveToValue(*made.Ptr(), kAEFlagQuiet);
    auto* document = dynamic_cast<CTextDocument*>(value.Get());
    if (!document)
        return errAENoSuchObject;
    if (OSErr err = document->ReloadText(text))
        return err;
    return outDocument ? AEDuplicateDesc(made.Ptr(), outDocument) : OSErr(noErr);
}

int CApplication::HandleServiceEvent(TAEServerEvent& event) {
    const AppleEvent& request = event.GetEvent();
    std::string name(256, '\0');
    Size size = 0;
    RaiseOnError(AEGetParamPtr(&request, keyDirectObject, typeUTF8Text, nullptr, name.data(), Size(name.size()), &size));
    name.resize(std::min<size_t>(size_t(size), name.size()));
    std::string board = CFStringGetUTF8(kPasteboardClipboard);
    std::string given(1024, '\0');
    if (AEGetParamPtr(&request, 'Pbrd', typeUTF8Text, nullptr, given.data(), Size(given.size()), &size) == noErr)
        board = given.substr(0, std::min<size_t>(size_t(size), given.size()));
    auto pasteboardName = Adopt(CFStringCreateWithUTF8(board));
    auto serviceName = Adopt(CFStringCreateWithUTF8(name));
    PasteboardRef pasteboard = nullptr;
    RaiseOnError(PasteboardCreate(pasteboardName.Get(), &pasteboard));
    auto held = Adopt(pasteboard);
    RaiseOnError(PerformService(pasteboard, serviceName.Get()));
    return kAEValueStatusDone;
}
