#pragma once
// SFTPAskPass: the side of one SFTP connection that answers ssh's questions.
// ssh runs the askpass helper (SSH_ASKPASS, with SSH_ASKPASS_REQUIRE=force,
// since the child has no terminal); the helper connects to this object's
// socket and sends the connection's token and ssh's prompt; the answer is a
// password or a refusal. The exchange (each way): "Q" or "A"/"N", a newline,
// then the text.
//
//   helper -> us:  the token, "\n", the prompt
//   us -> helper:  "A\n" and the password, or "N\n" (refused)
//
// The socket lives in a folder of its own (0700, made with mkdtemp in the
// user's runtime folder, else the temporary folder) and answers only peers
// of our own user that know the token, a random secret handed to ssh in the
// environment. The password given at creation answers the first question
// that asks for this account's password ("Password:" or
// "<user>@<host>'s password:"), once; it is held in memory only and never
// logged. Other questions reach the user, on the main thread (the connection
// may run on a worker, which waits for the answer):
//   - a host key ssh does not know yet: a caution alert "Continue
//     Connecting?" with ssh's question (its fingerprint included); only OK
//     answers "yes", never a default;
//   - a password (a second one for this account, or one with none given) or
//     a key's passphrase: the password dialog with ssh's prompt; a typed
//     password of this account is kept (TypedPassword) so that the client can
//     store it once the login worked.
// A cancelled question refuses it and every later one of this connection
// (WasRefused, WasCancelled); questions that ask for no secret are refused.
//
// Life: owned by its SFTPCommand; the destructor closes the socket and
// removes the socket file and its folder. Nothing raises.

#include <memory>
#include <string>
#include <vector>

#include "Posix/StFileDescriptor.h"

// The helper program's name in the Helpers folder.
extern const char* const kAskPassHelperName;  // "askpass-helper"

class SFTPAskPass {
public:
    // Null when the helper program cannot be found or the socket cannot be made.
    static std::unique_ptr<SFTPAskPass> Create(const std::string& host, const std::string& user,
                                               const std::string& password);
    ~SFTPAskPass();
    SFTPAskPass(const SFTPAskPass&) = delete;
    SFTPAskPass& operator=(const SFTPAskPass&) = delete;

    // Adds SSH_ASKPASS, SSH_ASKPASS_REQUIRE, DISPLAY, QUILLET_ASKPASS_SOCKET
    // and ZENDREL_CLIENT_UUID (the token) to ssh's environment, replacing those there.
    void AddEnvironment(std::vector<std::string>& environment) const;
    // Readable when a helper is connecting.
    int ListeningDescriptor() const { return fListener.Get(); }
    // Takes one connection and answers it (waits at most a second for its question).
    void AnswerOneQuestion();
    bool WasRefused() const { return fRefused; }
    bool WasCancelled() const { return fCancelled; }
    // The password the user typed for this account (empty when none was typed).
    const std::string& TypedPassword() const { return fTypedPassword; }
    // The answer to a prompt (empty: refused); counts the stored password as used.
    std::string AnswerFor(const std::string& prompt);

private:
    SFTPAskPass() = default;

    std::string fHost, fUser, fPassword;
    bool fPasswordUsed = false;
    bool fRefused = false;
    bool fCancelled = false;
    std::string fTypedPassword;
    std::string fHelperPath;
    std::string fFolder, fSocketPath, fToken;
    StFileDescriptor fListener;
};
