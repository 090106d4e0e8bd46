// A document window's text in a text view with line numbers: the file named
// on the command line (UTF-8; other bytes are shown as Latin-1), or a short
// sample. Type, delete and move as in the editor. Runs until the window is
// closed; with --snapshot FILE it saves what the window shows as a PNG and
// quits, with --quit-after SECONDS it quits then; --split PERCENT splits
// the view there; --preedit TEXT composes TEXT as an input method would (not
// yet confirmed, shown underlined); --print FOLDER prints the text with page
// headers and line numbers as a PDF into FOLDER and quits.

#include "foundation/ObjectRef.h"
#include "CoreFoundation/CFPreferences.h"
#include "CoreFoundation/CFString.h"
#include "HIToolbox/HIViewExtras.h"
#include "Runtime/PlatformRuntime.h"
#include "foundation/CPrefManager.h"
#include "foundation/SmartPtr.h"
#include "foundation/UTF8Conversion.h"
#include "textengine/CTextStorage.h"
#include "PrintCore/PMPrinting.h"
#include "scripting/CAERecord.h"
#include "textengine/PEInlineInput.h"
#include "textview/CTextView.h"
#include "windows/CViewManager.h"
#include "windows/CWindow.h"

#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const char kSample[] =
    "// A text view over a text storage.\n"
    "int main(int argc, char** argv) {\n"
    "    return argc > 1 ? 0 : 1;\n"
    "}\n";

// Tries UTF-8 first and takes a null result as the sign that the bytes are something else. Each
// byte then becomes the code unit of the same value, so 0xE9 turns into U+00E9.
std::u16string Decode(const std::string& bytes) {
    UInt32 count = 0;
    OSStatus err = noErr;
    if (auto units = CopyUTF16FromUTF8(bytes.data(), SInt32(bytes.size()), &count, &err))
        return std::u16string(reinterpret_cast<const char16_t*>(units.get()), count);
    std::u16string latin1;
    // The unsigned type matters: a signed 0xE9 would be extended to 0xFFE9 when converted.
    for (unsigned char c : bytes)
        latin1.push_back(char16_t(c));
    return latin1;
}

// Handed to the timer by address. It owns neither the window nor the path, so both, and the struct
// itself, have to outlast the timer.
struct Snapshot {
    WindowRef window;
    const char* path;
};

void SaveSnapshot(EventLoopTimerRef, void* userData) {
    auto* snapshot = static_cast<Snapshot*>(userData);
    std::vector<UInt32> pixels;
    int width = 0, height = 0;
    bool saved = false;
    if (PlatformCopyWindowPixels(snapshot->window, &pixels, &width, &height) == noErr) {
        // The image uses the pixel buffer in place without copying it, so the vector has to live
        // until the save is done. Four bytes a pixel leave no padding between rows, which is why
        // no row length is passed.
        QImage image(reinterpret_cast<const uchar*>(pixels.data()), width, height, QImage::Format_ARGB32);
        saved = image.save(QString::fromUtf8(snapshot->path), "PNG");
    }
    std::fprintf(stderr, saved ? "saved %s\n" : "could not save %s\n", snapshot->path);
    // Ends the event loop, and the exit status tells a calling script whether the picture was
    // written.
    StPlatformRuntime::quit(saved ? 0 : 1);
}

void Quit(EventLoopTimerRef, void*) { StPlatformRuntime::quit(0); }


}  // namespace

int main(int argc, char** argv) {
    const char* snapshot = nullptr;
    const char* file = nullptr;
    // Negative means that the option was not given, because 0 is a valid time and quits as soon as
    // the loop runs.
    double quitAfter = -1;
    // Zero means no split; only a positive value is passed on to the view.
    double split = 0;
    const char* preedit = nullptr;
    const char* printFolder = nullptr;
    // An option is recognized only if a value follows it. Any other argument is taken as the file
    // name, and the last one wins.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--snapshot") == 0 && i + 1 < argc)
            snapshot = argv[++i];
        else if (std::strcmp(argv[i], "--split") == 0 && i + 1 < argc)
            split = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--preedit") == 0 && i + 1 < argc)
            preedit = argv[++i];
        else if (std::strcmp(argv[i], "--print") == 0 && i + 1 < argc)
            printFolder = argv[++i];
        else if (std::strcmp(argv[i], "--quit-after") == 0 && i + 1 < argc)
            quitAfter = std::atof(argv[++i]);
        else
            file = argv[i];
    }
    StPlatformRuntime runtime(argc, argv);
    // The shared manager has to exist before the two settings are made, and both are in place
    // before the text view is built.
    CPrefManager::MakeShared();
    CPrefManager::Shared()->SetBoolean(CFSTR("EditingWindowShowLineNumbers"), true);
    CPrefManager::Shared()->SetShort(CFSTR("EditorDefaultTabWidth"), 4);

    std::string bytes = kSample;
    if (file) {
        // Binary mode keeps line ends and other bytes as they are in the file until Decode sees
        // them.
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", file);
            return 1;
        }
        // Replaces the sample completely, so an empty file shows an empty text.
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::u16string text = Decode(bytes);

    // The order is top, left, bottom, right: a content area 400 high and 600 wide.
    const QDRect content = {100, 100, 500, 700};
    CWindow window;
    if (window.Create(kDocumentWindowClass, kWindowStandardDocumentAttributes, content) != noErr)
        return 1;
    SmartPtr<CTextStorage> storage = CTextStorage::Create(nullptr);
    // The create function returns an owned reference; Adopt takes it over without retaining it
    // again.
    ObjectRef<CFStringRef> string = Adopt(CFStringCreateWithCharacters(
        nullptr, reinterpret_cast<const UniChar*>(text.data()), CFIndex(text.size())));
    storage->SetText(string.Get());
    auto* view = new CTextView(&window, storage.Get(), nullptr, true, true);
    // The frame is relative to the window's content, so it starts at 0, 0 and uses the size of the
    // rectangle, not its place on the screen.
    view->SetFrame(Rect(0, 0, float(content.bottom - content.top), float(content.right - content.left)));
    view->InitPEView();
    window.GetViewManager()->AddView(view, nullptr, nullptr, true);
    window.GetViewManager()->EnsureFocus();
    // Puts an empty selection at the start of the text.
    view->SetSelection(0, 0, -1, false, true);
    if (split > 0)
        view->SetSplitPosition(split, false, false);
    window.Show();
    SelectWindow(window.GetWindowRef());

    if (preedit) {
        // The handler is installed before the composed text is delivered, and the view already has
        // the focus by then.
        InstallTextInputHandler(GetEventDispatcherTarget(), nullptr);
        PlatformDeliverInputMethod(window.GetWindowRef(), Decode(preedit), u"");
    }
    // Printing returns from main before any timer is installed or the event loop runs, so it takes
    // precedence over a snapshot and a timed quit.
    if (printFolder) {
        // The last argument marks the path as a directory.
        ObjectRef<CFURLRef> folder = Adopt(CFURLCreateFromFileSystemRepresentation(
            nullptr, reinterpret_cast<const UInt8*>(printFolder), CFIndex(std::strlen(printFolder)), true));
        PMSetPrintFolder(folder);
        CAETempRecord options;
        options.PutBoolean('Phdr', true, 0);
        options.PutBoolean('Pln#', true, 0);
        options.PutBoolean('Pfrm', true, 0);
        options.PutEnum('Pstp', 'PrnD', 0);
        view->SetPrintOptions(options);
        const AEDesc none = {typeNull, nullptr};
        const OSStatus status = view->Print(false, none, CAETempRecord());
        std::fprintf(stderr, status == noErr ? "printed into %s\n" : "printing failed\n", printFolder);
        return status == noErr ? 0 : 1;
    }

    // Lives in main's frame, which remains valid during runtime.run, when the timer reads it.
    Snapshot shot = {window.GetWindowRef(), snapshot};
    EventLoopTimerRef timer = nullptr;
    // The half second lets the event loop show and draw the window before its pixels are copied.
    // An interval of 0 makes the timer fire once, and a snapshot takes precedence over the quit
    // time.
    if (snapshot)
        InstallEventLoopTimer(GetMainEventLoop(), 0.5, 0, SaveSnapshot, &shot, &timer);
    else if (quitAfter >= 0)
        InstallEventLoopTimer(GetMainEventLoop(), quitAfter, 0, Quit, nullptr, &timer);
    const int result = runtime.run();
    // Stays null when neither option asked for a timer.
    if (timer)
        RemoveEventLoopTimer(timer);
    return result;
}
