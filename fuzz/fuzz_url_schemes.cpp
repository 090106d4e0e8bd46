// URLs that other programs hand the application: the input's first byte
// picks the parser, the rest is the URL's text.
//   txmt:          the request, and whether its url value may be opened
//   x-*doc:        the word looked up (the documentation windows are
//                  stand-ins that only take the word)
//   sftp:, ftp:    the remote location, built back into a URL and parsed
//                  again to the same item, and its temporary copy, which
//                  must lie inside the folder of temporary copies

#include "FuzzSupport.h"

#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"
#include "app/TxmtURL.h"
#include "compare/ReferenceLookup.h"
#include "foundation/ObjectRef.h"
#include "remote/RemoteLocation.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

using fuzzsupport::Fail;

OSErr TakeWord(CFStringRef word) {
    if (!word || CFStringGetLength(word) == 0)
        Fail("a lookup without a word");
    return noErr;
}

void Txmt(CFURLRef url) {
    TxmtRequest request;
    if (ParseTxmtURL(url, &request) == noErr && !request.url.empty())
        WhyOutsideFileURLIsRefused(request.url);
}

void Remote(CFURLRef url) {
    RemoteLocation location;
    if (!IsFTPOrSFTPURL(url) || RemoteLocationFromURL(url, &location) != noErr)
        return;
    RemoteLocationDisplayURL(location);
    OSStatus err = noErr;
    auto rebuilt = Adopt(CreateURLFromRemoteLocation(location, true, &err));
    if (rebuilt) {
        RemoteLocation again;
        // The URL form carries a password only with a user.
        if (RemoteLocationFromURL(rebuilt.Get(), &again) != noErr || !again.SameItemAs(location) ||
            (!location.user.empty() && again.password != location.password))
            Fail("a remote location that does not come back from its URL");
    }
    std::string copy;
    if (MakeTemporaryFileForRemoteLocation(location, &copy) == noErr) {
        const std::string folder = FTPTemporaryFolder() + "/";
        if (copy.compare(0, folder.size(), folder) != 0 || copy.find("/../") != std::string::npos)
            Fail("a temporary copy outside its folder");
        unlink(copy.c_str());
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Initialize(false);
    DocumentationServices services;
    services.showPerl = services.showPython = services.showRuby = TakeWord;
    SetDocumentationServices(services);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    fuzzsupport::InputCursor input(data, size);
    const uint8_t choice = input.TakeByte();
    auto url = Adopt(CFURLCreateWithBytes(nullptr, input.Rest(), CFIndex(input.RestSize()), kCFStringEncodingUTF8,
                                          nullptr));
    if (!url)
        return 0;
    switch (choice % 3) {
    case 0:
        Txmt(url.Get());
        break;
    case 1:
        HandleReferenceLookupURL(url.Get());
        break;
    default:
        Remote(url.Get());
        break;
    }
    return 0;
}
