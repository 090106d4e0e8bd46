#pragma once
// The real `quillet` program as a child process of a test, as a user starts
// it: the files on its command line, the test's own HOME and runtime folder
// (so its socket is the test's), Qt's offscreen platform, standard output and
// standard error read together. Questions it asks have no one to answer on
// that platform: it takes the answer that changes nothing and writes the
// question on standard error, where the test reads it.

#include "AppleEvents/AEClient.h"

#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

namespace apptest {

class QuilletProgram {
public:
    static constexpr const char* kIdentifier = "com.orvane.Quillet";

    explicit QuilletProgram(const std::vector<std::string>& arguments = {});
    // Started through a launcher command (its words, then the program's path
    // and the arguments follow), on the platform named (for example "xcb"
    // under a virtual display).
    QuilletProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& launcher,
                   const char* platform);
    // Another program file than the build's (an installed copy), offscreen.
    QuilletProgram(const std::string& programPath, const std::vector<std::string>& arguments);
    ~QuilletProgram();
    QuilletProgram(const QuilletProgram&) = delete;
    QuilletProgram& operator=(const QuilletProgram&) = delete;

    // Waits until the program serves its socket (or has ended); true when it does.
    bool WaitUntilServing(int timeoutMs = 20000);
    AEClientConnection* connection() { return fConnection.get(); }

    // What it wrote so far, reading what is waiting.
    const std::string& Output();
    // Reads output until the text appears or the time is up; whether it did.
    bool WaitForOutput(const std::string& text, int timeoutMs = 10000);
    // Waits for the end; the exit status, or -1 when it did not end in time
    // (it is then killed).
    int WaitForExit(int timeoutMs = 20000);
    bool Running();
    pid_t pid() const { return fPid; }
    // Ends it at once with the signal (SIGKILL: nothing is saved at the end).
    void Kill(int signalNumber);

    // Sends the event, waiting for the reply; the reply's contents.
    std::unique_ptr<AEReplyContents> Send(AEEventClass eventClass, AEEventID eventID, const std::string& params);
    // The text of the property data ("errn <n>" on failure), as ApplicationServer::Get.
    std::string Get(const std::string& specifier);
    SInt32 Count(const char* cls);

private:
    void Start(const std::string& programPath, const std::vector<std::string>& arguments,
               const std::vector<std::string>& launcher, const char* platform);
    void ReadAvailable(int waitMs);
    pid_t fPid = -1;
    int fOutput = -1;
    std::string fText;
    int fStatus = -1;
    bool fReaped = false;
    std::unique_ptr<AEClientConnection> fConnection;
};

// Driving the program on a virtual display: xvfb-run, with xdotool typing and
// clicking from a shell script that starts the program ("$@") itself.
bool HaveVirtualDisplayTools();
// The start of such a script: the program started in the background
// ($program), its window found by the start of its title ($window), a second
// to settle.
std::string VirtualDisplayScriptOpening(const std::string& title);
// The launcher running the script under xvfb-run, with the words for it first.
std::vector<std::string> VirtualDisplayLauncher(const std::string& script,
                                                const std::vector<std::string>& displayWords = {});

}  // namespace apptest
