#pragma once
// Helpers of the Apple-event dispatch and transport tests.

#include "AppleEventTestSupport.h"

#include "AppleEvents/AEEventHandlers.h"
#include "AppleEvents/AESend.h"
#include "Runtime/PlatformRuntime.h"

#include <functional>
#include <string>
#include <vector>

namespace aetest {

using HandlerFunction = std::function<OSErr(const AppleEvent* event, AppleEvent* reply)>;

// A handler installed for the scope (application table unless asked).
class StHandler {
public:
    StHandler(AEEventClass eventClass, AEEventID eventID, HandlerFunction function, bool system = false)
        : fClass(eventClass), fID(eventID), fSystem(system), fFunction(std::move(function)) {
        AEInstallEventHandler(fClass, fID, Trampoline, this, fSystem);
    }
    ~StHandler() { AERemoveEventHandler(fClass, fID, Trampoline, fSystem); }
    StHandler(const StHandler&) = delete;
    StHandler& operator=(const StHandler&) = delete;

private:
    static OSErr Trampoline(const AppleEvent* event, AppleEvent* reply, SRefCon refcon) {
        return static_cast<StHandler*>(refcon)->fFunction(event, reply);
    }
    AEEventClass fClass;
    AEEventID fID;
    bool fSystem;
    HandlerFunction fFunction;
};

// An event addressed to this process ({'psn ', kCurrentProcess}).
inline OSErr MakeSelfEvent(AEEventClass eventClass, AEEventID eventID, AppleEvent* event) {
    ProcessSerialNumber self{0, kCurrentProcess};
    AEAddressDesc address{typeNull, nullptr};
    OSErr err = AECreateDesc(typeProcessSerialNumber, &self, sizeof self, &address);
    if (!err)
        err = AECreateAppleEvent(eventClass, eventID, &address, kAutoGenerateReturnID, kAnyTransactionID, event);
    AEDisposeDesc(&address);
    return err;
}

// The code of a four-character text.
inline FourCharCode CodeOf(const char* text) {
    FourCharCode code = 0;
    for (int i = 0; i < 4; ++i)
        code = (code << 8) | UInt8(text[i]);
    return code;
}

inline SInt32 LongParam(const AppleEvent* record, AEKeyword keyword, SInt32 fallback = -999999) {
    SInt32 value = fallback;
    AEGetParamPtr(record, keyword, typeSInt32, nullptr, &value, sizeof value, nullptr);
    return value;
}

inline std::string TextParam(const AppleEvent* record, AEKeyword keyword) {
    Desc text;
    if (AEGetParamDesc(record, keyword, typeUTF8Text, text.get()) != noErr)
        return "(none)";
    return Bytes(text.get());
}

inline OSErr PutLong(AppleEvent* record, AEKeyword keyword, SInt32 value) {
    return AEPutParamPtr(record, keyword, typeSInt32, &value, sizeof value);
}

inline OSErr PutText(AppleEvent* record, AEKeyword keyword, const std::string& text) {
    return AEPutParamPtr(record, keyword, typeUTF8Text, text.data(), Size(text.size()));
}

// A child process with its standard output on a pipe; killed at scope end.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& arguments);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return fPid > 0; }
    pid_t pid() const { return fPid; }
    // Reads what the child printed so far (without blocking).
    const std::string& output();
    // Runs the main loop until a line of output has arrived or the child ended.
    std::string waitForLine(int timeoutMs = 10000);
    // True once the child has ended (reaped).
    bool exited();
    // Runs the main loop until the child ends; its exit code or -1.
    int waitForExit(int timeoutMs = 10000);

private:
    pid_t fPid = -1;
    int fOutput = -1;
    std::string fText;
    size_t fLinesTaken = 0;
    int fStatus = -1;
    bool fReaped = false;
};

// The path of the peer program.
std::string TestPeerPath();

// A bundle identifier unique to this test run.
std::string UniqueIdentifier(const std::string& stem);

}  // namespace aetest
