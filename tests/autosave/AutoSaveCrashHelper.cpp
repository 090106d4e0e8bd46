// The second process of the recovery tests: opens a text document, appends a
// text, waits until the document has written its recovery copy on its own,
// says "autosaved <path of the copy>", and then waits to be killed (at most a
// minute).
//
//   autosave_crash_helper <file> <text to append>

#include "CoreFoundation/CFURL.h"
#include "Runtime/PlatformRuntime.h"
#include "documents/CZendrelTextDocument.h"
#include "foundation/Exception.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

// Answers an empty string for a null URL or a path that does not fit the buffer, which Exists then
// takes as "not there".
std::string PathOf(NSURL* url) {
    char path[4096];
    if (!url || !CFURLGetFileSystemRepresentation((CFURLRef)url, true, reinterpret_cast<UInt8*>(path), sizeof path))
        return {};
    return path;
}

bool Exists(const std::string& path) {
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0;
}

// Waits by running the platform's loop in short turns, not by sleeping, so that the document's own
// timed work can happen meanwhile. The condition is tested before each turn, so one that already
// holds costs no wait.
void RunFor(std::chrono::seconds limit, bool (*done)(const std::string&), const std::string& argument) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done(argument) && std::chrono::steady_clock::now() < deadline)
        StPlatformRuntime::runOnce(10);
}

int Run(const char* path, const char* appended) {
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path),
                                                           CFIndex(strlen(path)), false);
    AEFileRecord file((NSURL*)url);
    CFRelease(url);
    // A short delay of 0.2 seconds, set before the document exists, keeps the wait for the copy
    // well under its limit of 20 seconds.
    CDocument::SetAutoSaveDelay(0.2);
    SmartPtr<CZendrelTextDocument> document = CZendrelTextDocument::New();
    document->OpenFromFile(file, nullptr);
    CFStringRef text = CFStringCreateWithCString(nullptr, appended, kCFStringEncodingUTF8);
    // The length is in UTF-16 units, which can differ from the number of bytes in the argument.
    std::u16string units(size_t(CFStringGetLength(text)), u'\0');
    CFStringGetCharacters(text, CFRangeMake(0, CFIndex(units.size())), reinterpret_cast<UniChar*>(units.data()));
    CFRelease(text);
    CTextStorage* storage = document->GetTextStorage();
    SInt32 end = storage->GetTextLength();
    // Start and end are the same, so nothing is replaced and the text goes in at the end.
    storage->ReplaceRange(end, end, reinterpret_cast<const UniChar*>(units.data()), SInt32(units.size()));
    document->SetDirty(true);

    GetAutoSaveRecoveryFolder(true);
    std::string copy = PathOf(AutoSaveFileURLForDocumentID(document->GetIdentifier()));
    RunFor(std::chrono::seconds(20), Exists, copy);
    if (!Exists(copy)) {
        printf("no copy\n");
        return 1;
    }
    printf("autosaved %s\n", copy.c_str());
    // Standard output into a pipe is held back in a buffer, and a killed process never writes it
    // out, so the line must be pushed out now.
    fflush(stdout);
    // The condition never holds, so this runs the full minute with the document still open, unless
    // the process is killed first.
    RunFor(std::chrono::seconds(60), [](const std::string&) { return false; }, copy);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    // Has to be set before the runtime is built, because Qt picks its platform when the
    // application starts.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    StPlatformRuntime runtime(argc, argv);
    try {
        return Run(argv[1], argv[2]);
    } catch (const Exception& e) {
        printf("failed %d\n", int(e.GetError()));
        return 1;
    }
}
