/*
 * Sets up crash logging at launch and offers the newest log if it was not offered before.
 * StartCrashReporting installs the writer under the same ProgramName that CrashLogToOffer later
 * searches by, so the two must agree for a log to be found. QueueCrashLogOffer records the log's
 * name in the preferences, then runs the alert from the main queue; a yes sends the log's path to
 * the application itself as a launch event.
 */
#include "app/CrashLogOffer.h"

#include "CoreFoundation/CFPreferences.h"
#include "Dispatch/Dispatch.h"
#include "HIToolbox/Dialogs.h"
#include "Posix/PathComponents.h"
#include "app/ApplicationMain.h"
#include "foundation/CrashLog.h"
#include "foundation/CrashWatcherClient.h"
#include "foundation/ObjectRef.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

const CFStringRef kLastOfferedCrashLogKey = CFSTR("LastOfferedCrashLog");

std::string ProgramName() {
    char buffer[4096];
    // readlink adds no terminating zero, so the string takes its length from the result; 0 or -1
    // gives the fixed name.
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return length > 0 ? LastPathComponent(std::string(buffer, size_t(length))) : std::string("quillet");
}

bool BeingTraced() {
    std::ifstream status("/proc/self/status");
    // The number starts after the 10 characters of "TracerPid:" and strtol skips the blank before
    // it: 0 gives false, a tracer's process ID gives true.
    for (std::string line; std::getline(status, line);)
        if (line.rfind("TracerPid:", 0) == 0)
            return std::strtol(line.c_str() + 10, nullptr, 10) != 0;
    return false;
}

std::string LastOffered() {
    ObjectRef<CFPropertyListRef> value =
        Adopt(CFPreferencesCopyAppValue(kLastOfferedCrashLogKey, kCFPreferencesCurrentApplication));
    // A value of another type reads as empty, just like a missing one, so the newest log is
    // offered.
    return value && CFGetTypeID(value.Get()) == CFStringGetTypeID()
               ? CFStringGetUTF8(static_cast<CFStringRef>(value.Get()))
               : std::string();
}

void RememberOffered(const std::string& name) {
    ObjectRef<CFStringRef> value = Adopt(CFStringCreateWithUTF8(name));
    CFPreferencesSetAppValue(kLastOfferedCrashLogKey, value.Get(), kCFPreferencesCurrentApplication);
    CFPreferencesAppSynchronize(kCFPreferencesCurrentApplication);
}

// Whether the user chose to open the log.
bool AsksToOpenCrashLog(const std::string& log) {
    ObjectRef<CFStringRef> explanation = Adopt(CFStringCreateWithUTF8(
        "Its crash log, \u201C" + LastPathComponent(log) + "\u201D, says where it stopped; open it to read it or "
        "to send it with a report."));
    AlertStdCFStringAlertParamRec param;
    GetStandardAlertDefaultParams(&param, kStdCFStringAlertVersionOne);
    param.defaultText = CFSTR("Open Crash Log");
    param.cancelText = CFSTR("Ignore");
    param.defaultButton = kAlertStdAlertOKButton;
    param.cancelButton = kAlertStdAlertCancelButton;
    DialogRef alert = nullptr;
    if (CreateStandardAlert(kAlertCautionAlert, CFSTR("Quillet quit unexpectedly the last time it ran."),
                            explanation.Get(), &param, &alert) != noErr)
        return false;
    DialogItemIndex hit = 0;
    return RunStandardAlert(alert, nullptr, &hit) == noErr && hit == kAlertStdAlertOKButton;
}

// In builds with the test hooks: "QUILLET_TEST_CRASH=1" makes the program
// crash with SIGSEGV once its watcher watches, so that tests see a real crash.
void CrashWhenATestAsks() {
#ifdef QL_TEST_HOOKS
    const char* crash = std::getenv("QUILLET_TEST_CRASH");
    if (!crash || std::string(crash) != "1")
        return;
    WaitForCrashWatcher(20000);
    ::raise(SIGSEGV);
#endif
}

}  // namespace

void StartCrashReporting() {
    InstallCrashLogWriter(ProgramName());
    if (!BeingTraced())
        StartCrashWatcher(true);
    CrashWhenATestAsks();
}

std::string CrashLogToOffer() {
    const std::string log = NewestCrashLog(CrashLogFolder(), ProgramName());
    return !log.empty() && LastPathComponent(log) != LastOffered() ? log : std::string();
}

void QueueCrashLogOffer() {
    const std::string log = CrashLogToOffer();
    if (log.empty())
        return;
    // The name is stored before the alert is up, so a quit or crash while it shows does not bring
    // the same log back.
    RememberOffered(LastPathComponent(log));
    // The path is captured by value because the block runs after this function returns.
    dispatch_async(dispatch_get_main_queue(), [log] {
        if (AsksToOpenCrashLog(log))
            SendLaunchEventToSelf({log});
    });
}
