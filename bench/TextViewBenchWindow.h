#pragma once
// A window on the offscreen platform with a text view over a file's text,
// loaded as a document loads it, shown and focused: what the text view
// benchmarks measure in. The preference store is made once per run (the
// toolkit is main's, so that it ends before the program's static objects do).

#include "CoreServices/Files.h"
#include "HIToolbox/CarbonEventLoop.h"
#include "HIToolbox/HIViewExtras.h"
#include "HIToolbox/MacWindows.h"
#include "documents/TextFileReader.h"
#include "foundation/CPrefManager.h"
#include "textengine/CTextStorage.h"
#include "textview/CTextView.h"
#include "windows/CViewManager.h"
#include "windows/CWindow.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace bench {

inline void StartTextViewRuntime() {
    static const bool started = [] {
        InstallTextStorageFileReader();
        CPrefManager::MakeShared();
        CPrefManager::Shared()->SetBoolean(CFSTR("EditingWindowShowLineNumbers"), true);
        return true;
    }();
    (void)started;
}

class TextViewBenchWindow {
public:
    explicit TextViewBenchWindow(const std::filesystem::path& path) {
        StartTextViewRuntime();
        FSRef file;
        if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &file, nullptr) != noErr)
            std::abort();
        fStorage = CTextStorage::Create(nullptr);
        if (fStorage->LoadFromFSRef(&file) != noErr)
            std::abort();
        const QDRect content = {60, 60, 660, 860};
        if (fWindow.Create(kDocumentWindowClass, kWindowStandardDocumentAttributes, content) != noErr)
            std::abort();
        fView = new CTextView(&fWindow, fStorage.Get(), nullptr, true, true);
        fView->SetFrame(fWindow.GetContentBounds());
        fView->InitPEView();
        fWindow.GetViewManager()->AddView(fView, nullptr, nullptr, true);
        fWindow.GetViewManager()->EnsureFocus();
        fWindow.Show();
        SelectWindow(fWindow.GetWindowRef());
        Paint();
    }
    TextViewBenchWindow(const TextViewBenchWindow&) = delete;
    TextViewBenchWindow& operator=(const TextViewBenchWindow&) = delete;

    // Runs the loop once and reads the whole window's pixels back.
    void Paint() {
        RunCurrentEventLoop(0);
        std::vector<UInt32> pixels;
        int width = 0, height = 0;
        if (PlatformCopyWindowPixels(fWindow.GetWindowRef(), &pixels, &width, &height) != noErr)
            std::abort();
        benchmark::DoNotOptimize(pixels.data());
    }
    void Type(UniChar key) { PlatformDeliverKey(fWindow.GetWindowRef(), key, 0, true); }
    CTextView* View() { return fView; }
    CTextStorage* Storage() { return fStorage.Get(); }
    CWindow& Window() { return fWindow; }
    SInt32 Length() { return fStorage->GetTextLength(); }

protected:
    SmartPtr<CTextStorage> fStorage;
    CWindow fWindow;
    CTextView* fView = nullptr;  // owned by the window's view manager
};

}  // namespace bench
