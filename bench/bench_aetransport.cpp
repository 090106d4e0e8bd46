// Round trips of a small Apple event: through the socket to a second process
// (one connection per send, and one connection for all sends), beside a direct
// dispatch within the process and the framing alone.

#include "AppleEvents/AEBuild.h"
#include "AppleEvents/AEClient.h"
#include "AppleEvents/AETransport.h"
#include "CoreFoundation/CFString.h"
#include "Runtime/PlatformRuntime.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr AEEventClass kClass = FourCharCodeFromText("bnch");
constexpr AEEventID kEcho = FourCharCodeFromText("echo");
constexpr AEEventID kQuit = FourCharCodeFromText("quit");

std::string gIdentifier;
pid_t gServer = -1;

// Copies the direct parameter of the event into the reply. The reply is a null descriptor when the
// sender wants none, and then there is nothing to put it in.
OSErr Echo(const AppleEvent* event, AppleEvent* reply, SRefCon) {
    AEDesc direct{typeNull, nullptr};
    if (AEGetParamDesc(event, keyDirectObject, typeWildCard, &direct) == noErr && reply->descriptorType != typeNull)
        AEPutParamDesc(reply, keyDirectObject, &direct);
    AEDisposeDesc(&direct);
    return noErr;
}

// Ends the run loop, after which RunServer goes on to stop the event server and leave the process.
OSErr Quit(const AppleEvent*, AppleEvent*, SRefCon) {
    StPlatformRuntime::quit(0);
    return noErr;
}

// The life of the child process. It leaves through _exit, because as a fork it holds copies of the
// parent's exit handlers and unflushed output, which must not run or be written twice.
[[noreturn]] void RunServer(int readyPipe) {
    // Must be set before the runtime is made, as Qt reads it when the application object is
    // created.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "bench_aetransport_server";
    char* argv[] = {name, nullptr};
    StPlatformRuntime runtime(argc, argv);
    // The handlers are in place before the server starts, so that the first event to arrive finds
    // them.
    AEInstallEventHandler(kClass, kEcho, Echo, nullptr, false);
    AEInstallEventHandler(kClass, kQuit, Quit, nullptr, false);
    CFStringRef identifier = CFStringCreateWithUTF8(gIdentifier);
    OSStatus err = AEStartEventServer(identifier);
    CFRelease(identifier);
    char ready = err == noErr ? 1 : 0;
    // The byte goes out only after the server has started, so the parent cannot try to connect too
    // early; a 0 tells it that the start failed.
    if (write(readyPipe, &ready, 1) != 1 || !ready)
        _exit(1);
    close(readyPipe);
    runtime.run();
    AEStopEventServer();
    _exit(0);
}

bool StartServer() {
    // Built before the fork, so that both processes hold the same name; the process number keeps
    // two runs at once apart.
    gIdentifier = "org.quillet.bench.aetransport." + std::to_string(getpid());
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return false;
    gServer = fork();  // before this process starts any thread
    if (gServer == 0) {
        close(pipeEnds[0]);
        RunServer(pipeEnds[1]);
    }
    // With the parent's copy of the write end closed, the read below ends at once if the child
    // dies before writing, instead of waiting forever.
    close(pipeEnds[1]);
    char ready = 0;
    bool started = gServer > 0 && read(pipeEnds[0], &ready, 1) == 1 && ready == 1;
    close(pipeEnds[0]);
    return started;
}

void StopServer() {
    // Also covers a failed fork: kill with a process number of -1 would signal every process the
    // user may signal.
    if (gServer <= 0)
        return;
    AESendEventToApplication(gIdentifier.c_str(), kClass, kQuit, nullptr, kAENoReply, 60, nullptr);
    int status;
    // waitpid gives 0 while the child still runs, so the loop allows it 500 waits of 10 ms, about
    // five seconds, before the kill below.
    for (int i = 0; i < 500 && waitpid(gServer, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kill(gServer, SIGKILL);
    waitpid(gServer, &status, 0);
}

// All benchmarks here send this same event and differ only in its address, so their times differ
// by the way it travels.
OSStatus MakeEvent(DescType addressType, const void* address, Size addressSize, AppleEvent* event) {
    return AEBuildAppleEvent(kClass, kEcho, addressType, address, addressSize, kAutoGenerateReturnID,
                             kAnyTransactionID, event, nullptr, "'----':“ping”, 'size':42");
}

void BM_SocketRoundTripOneConnection(benchmark::State& state) {
    // Opened before the timed loop, so the passes measure sending and answering without
    // connecting.
    std::unique_ptr<AEClientConnection> connection;
    if (AEClientConnection::Open(gIdentifier, &connection) != noErr) {
        state.SkipWithError("no server");
        return;
    }
    AppleEvent event{typeNull, nullptr};
    MakeEvent(typeApplicationBundleID, gIdentifier.data(), Size(gIdentifier.size()), &event);
    for (auto _ : state) {
        AppleEvent reply{typeNull, nullptr};
        // The timeout is in ticks of a sixtieth of a second: 600 are ten seconds.
        if (connection->Send(&event, &reply, kAEWaitReply, 600) != noErr) {
            state.SkipWithError("send failed");
            break;
        }
        AEDisposeDesc(&reply);
    }
    AEDisposeDesc(&event);
}
BENCHMARK(BM_SocketRoundTripOneConnection);

// AESend is given only the identifier and no connection, so the difference from the benchmark
// above is the cost of finding and connecting to the server each time.
void BM_SocketRoundTripConnectEachTime(benchmark::State& state) {
    AppleEvent event{typeNull, nullptr};
    MakeEvent(typeApplicationBundleID, gIdentifier.data(), Size(gIdentifier.size()), &event);
    for (auto _ : state) {
        AppleEvent reply{typeNull, nullptr};
        if (AESend(&event, &reply, kAEWaitReply, kAENormalPriority, 600, nullptr, nullptr) != noErr) {
            state.SkipWithError("send failed");
            break;
        }
        AEDisposeDesc(&reply);
    }
    AEDisposeDesc(&event);
}
BENCHMARK(BM_SocketRoundTripConnectEachTime);

void BM_DirectDispatchToSelf(benchmark::State& state) {
    // The server's handlers were installed in the child after the fork, so this process needs its
    // own; it is removed again at the end.
    AEInstallEventHandler(kClass, kEcho, Echo, nullptr, false);
    ProcessSerialNumber self{0, kCurrentProcess};
    AppleEvent event{typeNull, nullptr};
    MakeEvent(typeProcessSerialNumber, &self, sizeof self, &event);
    for (auto _ : state) {
        AppleEvent reply{typeNull, nullptr};
        AESend(&event, &reply, kAEWaitReply, kAENormalPriority, kNoTimeOut, nullptr, nullptr);
        AEDisposeDesc(&reply);
    }
    AEDisposeDesc(&event);
    AERemoveEventHandler(kClass, kEcho, Echo, false);
}
BENCHMARK(BM_DirectDispatchToSelf);

// The identifier serves only as address data here; nothing is sent. The buffer is sized once,
// outside the loop, while each pass makes and frees its own copy.
void BM_FlattenAndUnflatten(benchmark::State& state) {
    AppleEvent event{typeNull, nullptr};
    MakeEvent(typeApplicationBundleID, gIdentifier.data(), Size(gIdentifier.size()), &event);
    std::string buffer(size_t(AESizeOfFlattenedDesc(&event)), '\0');
    for (auto _ : state) {
        AEFlattenDesc(&event, buffer.data(), Size(buffer.size()), nullptr);
        AppleEvent copy{typeNull, nullptr};
        AEUnflattenDesc(buffer.data(), Size(buffer.size()), &copy);
        AEDisposeDesc(&copy);
    }
    AEDisposeDesc(&event);
}
BENCHMARK(BM_FlattenAndUnflatten);

}  // namespace

int main(int argc, char** argv) {
    // Comes before the benchmark library is set up, so that the fork happens while the process has
    // no other threads.
    if (!StartServer()) {
        std::fprintf(stderr, "bench_aetransport: the server process did not start\n");
        // Needed even now: the child may exist although it reported no start, and it is to be
        // reaped.
        StopServer();
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StopServer();
    return 0;
}
