// The second process of the document save tests: opens a text document,
// appends a text, says "ready", saves it, and reports the save's status and
// whether the document is still changed ("saved <status> <dirty>"); a failure
// as "failed <status> <its words>".
//
//   document_save_helper <file> <text to append> [uid to run as]
//
// The uid lets a test run as root exercise a folder the user may not write.

#include "CoreFoundation/CFURL.h"
#include "Runtime/PlatformRuntime.h"
#include "documents/CZendrelTextDocument.h"
#include "foundation/Exception.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

int Run(const char* path, const char* appended) {
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path),
                                                           CFIndex(strlen(path)), false);
    AEFileRecord file((NSURL*)url);
    CFRelease(url);
    SmartPtr<CZendrelTextDocument> document = CZendrelTextDocument::New();
    document->OpenFromFile(file, nullptr);
    CFStringRef text = CFStringCreateWithCString(nullptr, appended, kCFStringEncodingUTF8);
    std::u16string units(size_t(CFStringGetLength(text)), u'\0');
    CFStringGetCharacters(text, CFRangeMake(0, CFIndex(units.size())), reinterpret_cast<UniChar*>(units.data()));
    CFRelease(text);
    CTextStorage* storage = document->GetTextStorage();
    SInt32 end = storage->GetTextLength();
    storage->ReplaceRange(end, end, reinterpret_cast<const UniChar*>(units.data()), SInt32(units.size()));
    document->SetDirty(true);
    printf("ready\n");
    fflush(stdout);
    OSStatus status = document->SaveToFileRecord(nullptr);
    printf("saved %d %d\n", int(status), document->IsDirty() ? 1 : 0);
    fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    if (argc > 3) {
        uid_t uid = uid_t(strtoul(argv[3], nullptr, 10));
        if (setgid(uid) != 0 || setuid(uid) != 0)
            return 3;
        // That user's own temporary folder, not the test's.
        unsetenv("QUILLET_TEMP_DIR");
        setenv("TMPDIR", "/tmp", 1);
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    StPlatformRuntime runtime(argc, argv);
    try {
        return Run(argv[1], argv[2]);
    } catch (const Exception& e) {
        CFStringRef words = e.HasErrorParam(keyErrorString) ? e.CopyErrorString() : nullptr;
        printf("failed %d%s%s\n", int(e.GetError()), words ? " " : "", words ? CFStringGetUTF8(words).c_str() : "");
        if (words)
            CFRelease(words);
        return 1;
    }
}
