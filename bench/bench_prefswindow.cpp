// The preferences window on the offscreen platform: opening it to its first
// module painted (a new window and all its modules each time), switching
// between two modules as one painted frame, and a font picked in the Editor
// Defaults well reaching the views of 50 open documents (the store's
// broadcast, every view laying out its text in the new font).
//
// Run: bench_prefswindow (offscreen; needs no display).

#include "BenchSupport.h"

#include "AppKit/NSWindow.h"
#include "Foundation/NSUserDefaults.h"
#include "HIToolbox/HIViewExtras.h"
#include "Runtime/PlatformRuntime.h"
#include "documents/CTextDocument.h"
#include "editingwindow/FontPanel.h"
#include "foundation/CPrefManager.h"
#include "prefs/window/PreferencePanes.h"
#include "prefs/window/XQFontWell.h"
#include "prefs/window/XQPreferencesWindowController.h"
#include "prefs/window/XQPrefsNotificationConverter.h"
#include "textview/CTextView.h"
#include "textview/CTextWindow.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Brings up the state that the benchmarks below share: the preference manager, the font panel
// bridge, and the preference modules with their defaults. Each benchmark calls it first, so a
// filter may pick any one of them alone. The static flag turns later calls into an immediate
// return, which matters because the library can enter a benchmark function more than once while it
// settles the iteration count.
void SetUpPreferences() {
    static bool done = false;
    if (done)
        return;
    done = true;
    if (!CPrefManager::Shared())
        CPrefManager::MakeShared();
    InitFontPanelBridge();
    RegisterPreferenceModules();
    XQPreferenceModule::registerDefaultsForAllModules();
}

// Reading the pixels back ends a measured frame. The buffer is new on each call, so its allocation
// and the copy are part of the time.
void Paint(NSWindow* window) {
    std::vector<UInt32> pixels;
    int width = 0, height = 0;
    PlatformCopyWindowPixels(window->windowRef(), &pixels, &width, &height);
    benchmark::DoNotOptimize(pixels.data());
}

void BM_OpenToFirstPaintedModule(benchmark::State& state) {
    SetUpPreferences();
    for (auto _ : state) {
        // Written before each open, so that every iteration starts on the same module whatever
        // selection was stored before.
        NSUserDefaults::standardUserDefaults()->setObject(NSSTR("XQEditorPreferences"),
                                                          NSSTR("XQPreferencesSelectedModuleIdentifier"));
        XQPreferencesWindowController::showPreferencesWindow();
        XQPreferencesWindowController* controller = XQPreferencesWindowController::existingController();
        if (!controller) {
            state.SkipWithError("no window");
            return;
        }
        Paint(controller->window());
        // Closing stays out of the time, but it has to happen in each iteration so that the next
        // one opens a new window.
        state.PauseTiming();
        controller->close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenToFirstPaintedModule)->Iterations(20)->Unit(benchmark::kMillisecond);

// One switch, as the list's selection asks without the animation, and the frame painted.
void BM_SwitchModuleFrame(benchmark::State& state) {
    SetUpPreferences();
    XQPreferencesWindowController::showPreferencesWindow();
    XQPreferencesWindowController* controller = XQPreferencesWindowController::existingController();
    NSString* const modules[] = {NSSTR("XQEditorPreferences"), NSSTR("XQTextColorsPreferences"),
                                 NSSTR("XQMenusAndShortcutsPreferences"), NSSTR("XQAppearancePreferences")};
    size_t next = 0;
    for (auto _ : state) {
        // The index runs 0, 1, 2, 3, 0 and so on, so two successive iterations never ask for the
        // same module.
        controller->showPreferenceModuleWithIdentifier(modules[next++ % 4], false);
        Paint(controller->window());
    }
    controller->close();
}
BENCHMARK(BM_SwitchModuleFrame)->Unit(benchmark::kMillisecond);

void BM_FontChangeToFiftyDocuments(benchmark::State& state) {
    SetUpPreferences();
    std::vector<SmartPtr<CTextWindow>> windows;
    std::vector<SmartPtr<CTextDocument>> documents;
    for (int i = 0; i < 50; ++i) {
        windows.emplace_back(new CTextWindow(true, true));
        documents.push_back(CTextDocument::New());
        windows.back()->SetDocument(documents.back().Get());
    }
    // Observation starts before the first pick and uses the same key as the well, which ties a
    // pick to the open documents.
    XQPrefsNotificationConverter::sharedConverter()->observeKey(NSSTR("XQEditorFont"));
    auto well = Adopt(new XQFontWell(NSMakeRect(0, 0, 200, 22)));
    well->setFontUserDefaultsKey(NSSTR("XQEditorFont"));
    ObjectRef<NSFont*> fonts[] = {NSFont::fontWithName(NSSTR("DejaVu Sans Mono"), 13),
                                  NSFont::fontWithName(NSSTR("DejaVu Serif"), 14)};
    size_t next = 0;
    for (auto _ : state) {
        // The two fonts alternate, differing in face and size, so each pick differs from the one
        // before it.
        NSFont* font = fonts[next++ % 2].Get();
        well->changeFont(font);
        // No event loop runs between the pick and this check, so the font must have reached the
        // view by the time changeFont returns. Only the last of the 50 windows is looked at.
        if (!windows.back()->GetTextView()->GetFont()->isEqual(font)) {
            state.SkipWithError("the views did not take the font");
            // Leaves the loop rather than the function, so the cleanup below still runs.
            break;
        }
    }
    // Ends before the key is removed below, so this observation does not carry the removal.
    XQPrefsNotificationConverter::sharedConverter()->stopObservingKey(NSSTR("XQEditorFont"));
    for (auto& window : windows)
        window->Close(kAESaveOptionDontSave, nullptr);
    // Keeps the benchmark's font from staying behind as the stored preference.
    NSUserDefaults::standardUserDefaults()->removeObjectForKey(NSSTR("XQEditorFont"));
}
BENCHMARK(BM_FontChangeToFiftyDocuments)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The final 0 keeps a platform the caller has already set. This must precede the runtime,
    // because Qt reads the variable when its application starts.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    StPlatformRuntime runtime(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
