/*
 * Runs ssh as a child process and carries the SFTP byte stream over its pipes. Start checks the
 * destination, prepares arguments and environment and launches the child; the protocol layer then
 * calls the static transport functions, which lead to WriteToChild and ReadFromChild. Both loop
 * over WaitFor, which also drains standard error and answers askpass questions, so ssh's questions
 * are served only while a read or write is running. The collected error text and the askpass state
 * decide in EndedStatus how a lost child is reported.
 */
#include "remote/SFTPCommand.h"

#include "CoreServices/FileErrors.h"
#include "Posix/ChildProcess.h"
#include "Posix/TerminationSignals.h"
#include "remote/SFTPAskPass.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <poll.h>
#include <utility>
#include <cstring>
#include <string.h>
#include <strings.h>
#include <unistd.h>

extern char** environ;

const char* const kSSHExecutablePath = "/usr/bin/ssh";

namespace {

using Clock = std::chrono::steady_clock;

// How long one wait lasts before the time-out and the child are looked at again.
constexpr int kWaitSliceMilliseconds = 100;
constexpr size_t kMaximumArguments = 32;

// The characters are taken as unsigned because std::isspace is undefined for negative values,
// which UTF-8 bytes would give where char is signed.
bool HasOnlyPlainCharacters(const std::string& text, const char* refused) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F || std::isspace(c) || std::strchr(refused, c))
            return false;
    return true;
}

bool ContainsIgnoringCase(const std::string& text, const char* part) {
    return strcasestr(text.c_str(), part) != nullptr;
}

std::vector<std::string> OurEnvironment() {
    std::vector<std::string> variables;
    for (char** entry = environ; entry && *entry; ++entry)
        variables.emplace_back(*entry);
    return variables;
}

}  // namespace

bool IsAcceptableSSHHost(const std::string& host) {
    return !host.empty() && host.front() != '-' && HasOnlyPlainCharacters(host, "@/");
}

bool IsAcceptableSSHUser(const std::string& user) {
    return !user.empty() && user.front() != '-' && HasOnlyPlainCharacters(user, "");
}

OSStatus MakeSSHArguments(const std::string& host, unsigned port, const std::string& user, bool compression,
                          std::vector<std::string>* arguments) {
    if (!IsAcceptableSSHHost(host) || (!user.empty() && !IsAcceptableSSHUser(user)) || port > 65535)
        return paramErr;
    std::vector<std::string> list{"ssh"};
    if (const char* config = std::getenv("QUILLET_SSH_CONFIG"); config && *config)
        list.insert(list.end(), {"-F", config});
    // Ports 0 and 22 add no option, which leaves the port to ssh's configuration or its default;
    // 2222 gives "-p", "2222".
    if (port != 0 && port != 22)
        list.insert(list.end(), {"-p", std::to_string(port)});
    list.insert(list.end(), {"-s", "-oFallBackToRsh=no"});
    list.push_back(compression ? "-oCompression=yes" : "-oCompression=no");
    if (!user.empty())
        list.insert(list.end(), {"-l", user});
    list.insert(list.end(), {"--", host, "sftp"});
    // The longest list built above has 13 entries: the name, two each for -F, -p and -l, three
    // fixed options and the last three.
    if (list.size() > kMaximumArguments)
        return kSFTPTooManyArgumentsErr;
    *arguments = std::move(list);
    return noErr;
}

SFTPCommand::SFTPCommand() {
    fTransport.context = this;
    fTransport.write = TransportWrite;
    fTransport.read = TransportRead;
}

SFTPCommand::~SFTPCommand() { Terminate(); }

OSStatus SFTPCommand::Start(const std::string& host, unsigned port, const std::string& user,
                            const std::string& password) {
    std::vector<std::string> arguments;
    if (OSStatus err = MakeSSHArguments(host, port, user, false, &arguments))
        return err;
    arguments.front() = kSSHExecutablePath;
    std::vector<std::string> environment = OurEnvironment();
    // A null askpass object does not stop the start: ssh then runs with the plain environment, and
    // the users of fAskPass test for null.
    fAskPass = SFTPAskPass::Create(host, user, password);
    if (fAskPass)
        fAskPass->AddEnvironment(environment);
    // Writing to a child that has gone raises SIGPIPE, which by default ends the whole program;
    // ignored, it becomes the EPIPE that WriteToChild handles.
    IgnoreBrokenPipes();
    ChildProcess process(arguments);
    process.SetEnvironment(std::move(environment));
    if (int error = process.Start(&fChild))
        return kPOSIXErrorStatusBase + error;
    return noErr;
}

void SFTPCommand::Terminate() {
    if (!fChild)
        return;
    fChild->Input().Reset();
    fChild->Terminate(std::chrono::milliseconds(2000));
    // Drained after the child was ended but before fChild goes, because its last words sit in that
    // pipe; fErrorText keeps them.
    TakeStandardError();
    fChild.reset();
}

std::string SFTPCommand::TypedPassword() const { return fAskPass ? fAskPass->TypedPassword() : std::string(); }

// A cancel wins over whatever ssh wrote. The changed-key warning counts only together with the
// failed verification, since ssh can print it and still go on when host key checking is relaxed.
OSStatus SFTPCommand::EndedStatus() const {
    if (fAskPass && fAskPass->WasCancelled())
        return userCanceledErr;
    // A question refused for want of an answer is a failed login, not a
    // cancel: ssh's own words say what went wrong.
    if (ContainsIgnoringCase(fErrorText, "REMOTE HOST IDENTIFICATION HAS CHANGED") &&
        ContainsIgnoringCase(fErrorText, "Host key verification failed."))
        return kSFTPHostKeyChangedErr;
    return kSFTPConnectionLostErr;
}

void SFTPCommand::TakeStandardError() {
    if (!fChild || !fChild->Error().IsOpen())
        return;
    char buffer[1024];
    for (;;) {
        // The zero time-out keeps this from waiting, and read is reached only when it has
        // something to report; POLLHUP is accepted so that the end of file is seen.
        pollfd ready{fChild->Error().Get(), POLLIN, 0};
        if (::poll(&ready, 1, 0) <= 0 || !(ready.revents & (POLLIN | POLLHUP)))
            return;
        const ssize_t n = ::read(fChild->Error().Get(), buffer, sizeof buffer);
        if (n <= 0) {
            // Once closed, the descriptor is passed as -1 in WaitFor, which poll skips; left open
            // after the hang-up it would wake every poll at once.
            fChild->Error().Reset();
            return;
        }
        fErrorText.append(buffer, size_t(n));
    }
}

bool SFTPCommand::TimedOut(std::chrono::steady_clock::time_point began) const {
    return fTimeOut > 0 && Clock::now() - began > std::chrono::duration<double>(fTimeOut);
}

bool SFTPCommand::ChildHasEnded() { return !fChild || fChild->HasEnded(); }

// The caller must have checked fChild. An error or hang-up on the descriptor also counts as ready,
// so that the next read or write meets it; false can also mean that only standard error or a
// question woke the poll.
bool SFTPCommand::WaitFor(int descriptor, short events, int milliseconds) {
    pollfd fds[3] = {{descriptor, events, 0},
                     {fChild->Error().IsOpen() ? fChild->Error().Get() : -1, POLLIN, 0},
                     {fAskPass ? fAskPass->ListeningDescriptor() : -1, POLLIN, 0}};
    if (::poll(fds, 3, milliseconds) <= 0)
        return false;
    if (fds[1].revents)
        TakeStandardError();
    if (fds[2].revents & POLLIN) {
        fAskPass->AnswerOneQuestion();
        fAnsweredQuestion = true;
    }
    return fds[0].revents != 0;
}

OSStatus SFTPCommand::WriteToChild(const char* data, size_t length) {
    Clock::time_point began = Clock::now();
    while (length > 0) {
        // A question answered during the last wait starts the time-out afresh: with 30 seconds
        // allowed and 50 spent in a dialog, the write still has 30.
        if (std::exchange(fAnsweredQuestion, false))
            began = Clock::now();
        if (!fChild || !fChild->Input().IsOpen())
            return EndedStatus();
        if (Stopped())
            return userCanceledErr;
        if (!WaitFor(fChild->Input().Get(), POLLOUT, kWaitSliceMilliseconds)) {
            if (ChildHasEnded())
                return EndedStatus();
            if (TimedOut(began))
                return kSFTPTimedOutErr;
            continue;
        }
        const ssize_t n = ::write(fChild->Input().Get(), data, length);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return errno == EPIPE ? EndedStatus() : kPOSIXErrorStatusBase + errno;
        }
        data += n;
        length -= size_t(n);
    }
    return noErr;
}

OSStatus SFTPCommand::ReadFromChild(char* buffer, size_t length) {
    Clock::time_point began = Clock::now();
    while (length > 0) {
        if (std::exchange(fAnsweredQuestion, false))
            began = Clock::now();
        if (!fChild || !fChild->Output().IsOpen())
            return EndedStatus();
        if (Stopped())
            return userCanceledErr;
        // Unlike the write loop, this one does not ask whether the child has ended: unread bytes
        // may remain in the pipe, and the end of file follows them.
        if (!WaitFor(fChild->Output().Get(), POLLIN, kWaitSliceMilliseconds)) {
            if (TimedOut(began))
                return kSFTPTimedOutErr;
            continue;
        }
        const ssize_t n = ::read(fChild->Output().Get(), buffer, length);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return kPOSIXErrorStatusBase + errno;
        }
        if (n == 0) {
            // The child closed its output: it is ending. Take the rest of what it said.
            fChild->Output().Reset();
            // Ending the child before the drain lets its final message arrive, which EndedStatus
            // needs to tell a changed host key from a lost connection.
            fChild->Terminate(std::chrono::milliseconds(2000));
            TakeStandardError();
            return EndedStatus();
        }
        buffer += n;
        length -= size_t(n);
    }
    return noErr;
}

int SFTPCommand::TransportWrite(const void* data, int length, void* context) {
    if (!data || !context || length < 0)
        return paramErr;
    return static_cast<SFTPCommand*>(context)->WriteToChild(static_cast<const char*>(data), size_t(length));
}

// All or nothing: got is the full length on success and 0 on error, even if some bytes were
// already taken from the stream.
int SFTPCommand::TransportRead(void* buffer, int length, int* got, void* context) {
    if (!buffer || !context || length < 0)
        return paramErr;
    const OSStatus err = static_cast<SFTPCommand*>(context)->ReadFromChild(static_cast<char*>(buffer), size_t(length));
    if (got)
        *got = err ? 0 : length;
    return err;
}
