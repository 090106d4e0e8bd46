#pragma once
// SFTPCommand: one SFTP connection's ssh child, "/usr/bin/ssh" in SFTP
// subsystem mode, started from an argument vector (never a shell) with its
// three standard streams as pipes. Requests of the protocol layer go to its
// standard input and replies come from its standard output through the
// command's SFTPTransport; what it writes to standard error is collected as
// it comes (so ssh can never block on a full pipe) and kept for the message
// of a failure.
//
// The destination: the host and the user are separate arguments ("-l user",
// then "--" and the host), and a host or user that could be read as an
// option or that holds white space or control characters is refused, so no
// URL can change what ssh does. Host keys are checked as the user's ssh
// configuration says; QUILLET_SSH_CONFIG names another configuration file
// (tests give their own, with their own known_hosts).
//
// Passwords: ssh asks the askpass helper, which asks this command over a
// private socket (SFTPAskPass); the password handed to Start answers the first
// question that asks for this account's password, and is held in memory
// only. Other questions are refused.
//
// Life: made and started once per connection by the SFTP client, used by one
// thread at a time; the destructor ends the child (SIGTERM, then SIGKILL) and
// reaps it. Failures are statuses (below); nothing raises.

#include "CoreFoundation/CFBase.h"
#include "remote/SFTPPackets.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

class RunningChild;
class SFTPAskPass;

enum : OSStatus {
    kSFTPConnectionLostErr = 22807,    // the ssh child ended (or never started)
    kSFTPHostKeyChangedErr = 22819,    // ssh refused the server's host key: it changed
    kSFTPTooManyArgumentsErr = 13502,  // more than 32 ssh arguments
    kSFTPTimedOutErr = -3259,          // nothing moved within the time-out
};

// The ssh client the connections run.
extern const char* const kSSHExecutablePath;  // "/usr/bin/ssh"

// Whether the host (or the user) can stand as one ssh argument: not empty, no
// leading "-", no white space or control characters (and for the host no "@" or "/").
bool IsAcceptableSSHHost(const std::string& host);
bool IsAcceptableSSHUser(const std::string& user);

// The argument vector of the ssh child; paramErr for a host or user refused above.
OSStatus MakeSSHArguments(const std::string& host, unsigned port, const std::string& user, bool compression,
                          std::vector<std::string>* arguments);

class SFTPCommand {
public:
    SFTPCommand();
    ~SFTPCommand();
    SFTPCommand(const SFTPCommand&) = delete;
    SFTPCommand& operator=(const SFTPCommand&) = delete;

    // Starts the child. paramErr for a refused host or user; the errno
    // value plus 100000 when it cannot be started.
    OSStatus Start(const std::string& host, unsigned port, const std::string& user, const std::string& password);
    // Ends the child; 0 when there is none.
    void Terminate();
    // Seconds a read or write of one packet may take before it gives up
    // (kSFTPTimedOutErr), however the bytes trickle in; 0 or less: none.
    void SetTimeOut(double seconds) { fTimeOut = seconds; }
    // A flag that, once set (from any thread), ends the running read or write
    // with userCanceledErr; the connection is not usable after that.
    void SetStopFlag(const std::atomic<bool>* stop) { fStop = stop; }

    const SFTPTransport& Transport() const { return fTransport; }
    // Whether the child has ended (ssh gone: the connection is over).
    bool HasEnded() { return ChildHasEnded(); }
    // The password the user typed for this account, when asked (empty otherwise).
    std::string TypedPassword() const;
    // What the child wrote to standard error so far.
    const std::string& GetErrorText() const { return fErrorText; }
    // The status of an ended child: kSFTPHostKeyChangedErr for a changed
    // host key, else kSFTPConnectionLostErr (also when a question of ssh was
    // refused: nobody cancelled, the login failed), userCanceledErr when the
    // user cancelled one of ssh's questions.
    OSStatus EndedStatus() const;

private:
    static int TransportWrite(const void* data, int length, void* context);
    static int TransportRead(void* buffer, int length, int* got, void* context);
    OSStatus WriteToChild(const char* data, size_t length);
    OSStatus ReadFromChild(char* buffer, size_t length);
    // Waits up to the milliseconds for the descriptor to be ready (POLLIN or
    // POLLOUT) while taking standard error and askpass questions; true when ready.
    bool WaitFor(int descriptor, short events, int milliseconds);
    void TakeStandardError();
    bool ChildHasEnded();
    // Whether the time-out has passed since the read or write began.
    bool TimedOut(std::chrono::steady_clock::time_point began) const;
    bool Stopped() const { return fStop && fStop->load(); }

    std::unique_ptr<RunningChild> fChild;
    std::unique_ptr<SFTPAskPass> fAskPass;
    SFTPTransport fTransport;
    std::string fErrorText;
    double fTimeOut = -1.0;
    const std::atomic<bool>* fStop = nullptr;
    bool fAnsweredQuestion = false;  // the time the user took does not count against the time-out
};
