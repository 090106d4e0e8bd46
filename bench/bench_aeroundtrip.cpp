// Round trips of small core-suite events through the whole object model: sent
// over the socket to a second process that serves the test object model
// (tests/aepeer/AEObjectModelServer.h), resolved there through the object
// accessor and the dispatcher, and answered.

#include "AEObjectModelServer.h"

#include "AppleEvents/AEBuild.h"
#include "AppleEvents/AEClient.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string gIdentifier;
pid_t gServer = -1;

// The server runs in a child forked before this process starts any thread;
// its "ready" line comes through a pipe.
bool StartServer() {
    gIdentifier = "org.quillet.bench.aeroundtrip." + std::to_string(getpid());
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return false;
    gServer = fork();
    if (gServer == 0) {
        close(pipeEnds[0]);
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[1]);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        int argc = 1;
        char name[] = "bench_aeroundtrip_server";
        char* argv[] = {name, nullptr};
        AEObjectModelServerOptions options;
        options.identifier = gIdentifier.c_str();
        options.lifetimeSeconds = 600;
        _exit(ServeObjectModel(argc, argv, options));
    }
    close(pipeEnds[1]);
    std::string line;
    char c = 0;
    while (gServer > 0 && read(pipeEnds[0], &c, 1) == 1 && c != '\n')
        line += c;
    close(pipeEnds[0]);
    return line.rfind("ready ", 0) == 0;
}

void StopServer() {
    if (gServer <= 0)
        return;
    AESendEventToApplication(gIdentifier.c_str(), kCoreEventClass, kAEQuitApplication, nullptr, kAENoReply, 60,
                             nullptr);
    int status;
    for (int i = 0; i < 500 && waitpid(gServer, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kill(gServer, SIGKILL);
    waitpid(gServer, &status, 0);
}

// One event sent over one connection, again and again; the reply must carry no error.
void RoundTrip(benchmark::State& state, AEEventID eventID, const char* params) {
    std::unique_ptr<AEClientConnection> connection;
    if (AEClientConnection::Open(gIdentifier, &connection) != noErr) {
        state.SkipWithError("no server");
        return;
    }
    AppleEvent event{typeNull, nullptr};
    if (AEBuildAppleEvent(kAECoreSuite, eventID, typeApplicationBundleID, gIdentifier.data(),
                          Size(gIdentifier.size()), kAutoGenerateReturnID, kAnyTransactionID, &event, nullptr,
                          params) != noErr) {
        state.SkipWithError("bad event");
        return;
    }
    for (auto _ : state) {
        AppleEvent reply{typeNull, nullptr};
        OSStatus err = connection->Send(&event, &reply, kAEWaitReply, 600);
        AEReplyContents contents;
        if (err == noErr)
            AEReadReply(&reply, &contents);
        AEDisposeDesc(&reply);
        if (err != noErr || contents.errorNumber != 0) {
            state.SkipWithError("the event failed");
            break;
        }
    }
    AEDisposeDesc(&event);
}

// exists document "Notes"
void BM_DoesObjectExist(benchmark::State& state) {
    RoundTrip(state, FourCharCodeFromText("doex"),
              "'----':obj{want:type(docu),from:null(),form:name,seld:\xE2\x80\x9CNotes\xE2\x80\x9D}");
}
BENCHMARK(BM_DoesObjectExist);

// get contents of paragraph 2 of document 1
void BM_GetPropertyOfElement(benchmark::State& state) {
    RoundTrip(state, FourCharCodeFromText("getd"),
              "'----':obj{want:type(prop),form:prop,seld:type(pcnt),from:obj{want:type(cpar),form:indx,seld:2,"
              "from:obj{want:type(docu),from:null(),form:indx,seld:1}}}");
}
BENCHMARK(BM_GetPropertyOfElement);

}  // namespace

int main(int argc, char** argv) {
    if (!StartServer()) {
        std::fprintf(stderr, "bench_aeroundtrip: the object-model server did not start\n");
        StopServer();
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StopServer();
    return 0;
}
