// The preferences window on a display (not a test, not installed), showing
// the module named (default: the one shown last) for the seconds given
// (default 3); with --search TEXT the list is narrowed as typed:
//   xvfb-run -a build/tests/prefs_demo 5 XQEditorPreferences

#include "HIToolbox/CarbonEventLoop.h"
#include "Runtime/PlatformRuntime.h"
#include "foundation/CPrefManager.h"
#include "prefs/window/PreferencePanes.h"
#include "prefs/window/XQPreferencesWindowController.h"

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3;
    const char* module = argc > 2 && argv[2][0] != '-' ? argv[2] : nullptr;
    const char* search = nullptr;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--search") == 0)
            search = argv[i + 1];
    StPlatformRuntime runtime(argc, argv);
    CPrefManager::MakeShared();
    RegisterPreferenceModules();
    XQPreferenceModule::registerDefaultsForAllModules();
    if (module)
        XQPreferencesWindowController::showPreferenceWindowWithActiveModule(NSString::stringWithUTF8String(module));
    else
        XQPreferencesWindowController::showPreferencesWindow();
    if (search)
        XQPreferencesWindowController::existingController()->controlTextDidChange(NSString::stringWithUTF8String(search));
    RunCurrentEventLoop(seconds);
    return 0;
}
