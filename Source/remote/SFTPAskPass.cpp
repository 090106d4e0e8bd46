/*
 * Answers the questions ssh puts through its askpass program. Create makes a private folder with a
 * listening Unix socket and a random token, and AddEnvironment passes helper, socket and token on
 * to the child process. AnswerOneQuestion then takes one connection, checks its user and token,
 * and sends back what AnswerFor decides. AnswerFor gives out the stored password once, turns to
 * the user for other secrets and for host keys, and remembers a cancel for later questions. The
 * destructor removes socket and folder.
 */
#include "remote/SFTPAskPass.h"

#include "AppKit/PasswordEntry.h"
#include "CoreFoundation/CFURL.h"
#include "CoreFoundation/ModalAnswers.h"
#include "Dispatch/Dispatch.h"
#include "foundation/AppIdentity.h"
#include "foundation/ObjectRef.h"
#include "remote/RandomNames.h"

#include <cctype>
#include <cerrno>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

const char* const kAskPassHelperName = "askpass-helper";

namespace {

constexpr size_t kMaximumQuestion = 4096;

// Empty when the helper is not found or not executable, which makes Create give up before it has
// made a folder.
std::string HelperPath() {
    auto name = Adopt(CFStringCreateWithUTF8(kAskPassHelperName));
    auto url = Adopt(CopyHelperURL(name.Get(), nullptr));
    auto path = Adopt(url ? CFURLCopyFileSystemPath(url.Get(), kCFURLPOSIXPathStyle) : nullptr);
    std::string text = path ? CFStringGetUTF8(path.Get()) : std::string();
    return !text.empty() && ::access(text.c_str(), X_OK) == 0 ? text : std::string();
}

std::string PrivateFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string base = runtime && *runtime ? runtime : (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    std::string pattern = base + "/quillet-askpass-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return {};
    return pattern;  // mkdtemp makes it 0700
}

// The kernel records the user of the connecting process, so the peer cannot choose what is
// compared here.
bool PeerIsOurUser(int connection) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::getuid();
}

// Everything the peer sends until it stops writing, within the bound and a second.
bool ReadQuestion(int connection, std::string* question) {
    char buffer[1024];
    for (;;) {
        pollfd ready{connection, POLLIN, 0};
        if (::poll(&ready, 1, 1000) <= 0)
            return false;
        const ssize_t n = ::read(connection, buffer, sizeof buffer);
        if (n == 0)
            return true;
        if (n < 0)
            return errno == EINTR;
        question->append(buffer, size_t(n));
        // Tested after the append: 4096 bytes pass, 4097 do not, and the text never grows beyond
        // 4096 + 1024 bytes.
        if (question->size() > kMaximumQuestion)
            return false;
    }
}

size_t FindIgnoringCase(const std::string& text, const std::string& part) {
    auto lower = [](std::string value) {
        for (char& c : value)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return value;
    };
    // Lowering works byte by byte and keeps the length, so the position found also holds in the
    // original text, which HostAuthenticityMessage cuts there.
    return lower(text).find(lower(part));
}

bool ContainsIgnoringCase(const std::string& text, const std::string& part) {
    return FindIgnoringCase(text, part) != std::string::npos;
}

// The question is put to the user on the main thread, whichever thread the
// connection runs on; the worker waits for the answer.
template <typename Ask>
auto OnMainThread(Ask ask) -> decltype(ask()) {
    decltype(ask()) answer{};
    // The block may use the caller's variables by reference because dispatch_sync returns only
    // after it has run. The main thread has to be serving its queue meanwhile, as the loop in
    // RunRemoteOperation does.
    dispatch_sync(dispatch_get_main_queue(), [&] { answer = ask(); });
    return answer;
}

void Replace(std::vector<std::string>& environment, const std::string& name, const std::string& value) {
    const std::string prefix = name + "=";
    // Older entries go first, since a lookup would stop at the first match. The "=" in the prefix
    // keeps longer names that merely begin alike.
    std::erase_if(environment, [&](const std::string& entry) { return entry.compare(0, prefix.size(), prefix) == 0; });
    environment.push_back(prefix + value);
}

// "Password: \n" becomes "Password:", which AnswerFor needs for its exact comparisons and its look
// at the last character.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

std::unique_ptr<SFTPAskPass> SFTPAskPass::Create(const std::string& host, const std::string& user,
                                                 const std::string& password) {
    // Owned from the start, so on an early return the destructor removes whatever has been made so
    // far.
    std::unique_ptr<SFTPAskPass> askPass(new SFTPAskPass);
    askPass->fHost = host;
    askPass->fUser = user;
    askPass->fPassword = password;
    askPass->fHelperPath = HelperPath();
    askPass->fToken = RandomHexDigits(16);
    if (askPass->fHelperPath.empty() || askPass->fToken.empty())
        return nullptr;
    askPass->fFolder = PrivateFolder();
    if (askPass->fFolder.empty())
        return nullptr;
    askPass->fSocketPath = askPass->fFolder + "/socket";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must fit with its closing NUL: with the 108 bytes Linux gives sun_path, 107
    // characters at most. "/run/user/1000/quillet-askpass-abc123/socket" has 44.
    if (askPass->fSocketPath.size() >= sizeof address.sun_path)
        return nullptr;
    std::memcpy(address.sun_path, askPass->fSocketPath.c_str(), askPass->fSocketPath.size() + 1);
    askPass->fListener.Reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!askPass->fListener.IsOpen() ||
        ::bind(askPass->fListener.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(askPass->fListener.Get(), 4) != 0)
        return nullptr;
    return askPass;
}

SFTPAskPass::~SFTPAskPass() {
    // The socket file has to go before the folder, as rmdir removes only an empty one.
    fListener.Reset();
    if (!fSocketPath.empty())
        ::unlink(fSocketPath.c_str());
    if (!fFolder.empty())
        ::rmdir(fFolder.c_str());
    std::fill(fPassword.begin(), fPassword.end(), '\0');
    std::fill(fTypedPassword.begin(), fTypedPassword.end(), '\0');
}

void SFTPAskPass::AddEnvironment(std::vector<std::string>& environment) const {
    Replace(environment, "SSH_ASKPASS", fHelperPath);
    // Makes ssh use the askpass program even when it has a terminal.
    Replace(environment, "SSH_ASKPASS_REQUIRE", "force");
    Replace(environment, "DISPLAY", "0");
    Replace(environment, "QUILLET_ASKPASS_SOCKET", fSocketPath);
    Replace(environment, "ZENDREL_CLIENT_UUID", fToken);
}

namespace {

bool IsHostKeyQuestion(const std::string& question) {
    // The second text has no closing parenthesis, so it matches both "(yes/no)" and
    // "(yes/no/[fingerprint])".
    return ContainsIgnoringCase(question, "continue connecting") || ContainsIgnoringCase(question, "(yes/no");
}

std::string HostAuthenticityMessage(const std::string& question) {
    std::string message = question;
    for (const char* choices : {" (yes/no/[fingerprint])?", " (yes/no)?"}) {
        const size_t at = FindIgnoringCase(message, choices);
        // Cuts the choices only at the end of the text, with at most one character after them. In
        // "continue connecting (yes/no)?" they start at 19 and are 10 long; 19 + 10 + 1 reaches
        // the size of 29, and "continue connecting?" remains.
        if (at != std::string::npos && at + std::strlen(choices) + 1 >= message.size()) {
            message = message.substr(0, at) + message.substr(at + std::strlen(choices)) + "?";
            break;
        }
    }
    return message + "\n\n";
}

}  // namespace

std::string SFTPAskPass::AnswerFor(const std::string& prompt) {
    const std::string asked = Trimmed(prompt);
    // After a cancel the remaining questions are refused without a dialog, so ssh's retries do not
    // bring it back.
    if (fCancelled) {
        fRefused = true;
        return {};
    }
    if (IsHostKeyQuestion(asked)) {
        ModalQuestion question;
        question.title = "Continue Connecting?";
        question.informativeText = HostAuthenticityMessage(prompt);
        question.buttons = {"OK", "Cancel"};
        question.cancelButton = 1;
        question.caution = true;
        if (OnMainThread([&] { return AskModalQuestion(question); }) == 0)
            return "yes";
        fCancelled = fRefused = true;
        return {};
    }
    // For user "u" on host "h" this is "u@h's password:" or a bare "Password:". Other prompts,
    // such as one for a key's passphrase, never get the stored password.
    const bool asksOurPassword = strcasecmp(asked.c_str(), "Password:") == 0 ||
                                 (!fUser.empty() && asked == fUser + "@" + fHost + "'s password:");
    // Given once only: the same question again means the server turned the password down, so the
    // user is asked instead.
    if (asksOurPassword && !fPasswordUsed && !fPassword.empty()) {
        fPasswordUsed = true;
        return fPassword;
    }
    if (asked.empty() || asked.back() != ':') {
        fRefused = true;  // not a question for a secret: nothing to ask the user
        return {};
    }
    PasswordQuestion question;
    // A bare "Password:" does not say whose, so user and host are named; other prompts are shown
    // as ssh worded them.
    question.prompt = strcasecmp(asked.c_str(), "Password:") != 0 ? asked
                      : fUser.empty()                            ? "Password for " + fHost + ":"
                                                                 : "Password for " + fUser + "@" + fHost + ":";
    const std::optional<std::string> typed =
        OnMainThread([&] { return AskModalPassword(question); });
    // Empty input counts as a cancel, because AnswerOneQuestion reads an empty answer as a
    // refusal.
    if (!typed || typed->empty()) {
        fCancelled = fRefused = true;
        return {};
    }
    if (asksOurPassword)
        fTypedPassword = *typed;
    return *typed;
}

void SFTPAskPass::AnswerOneQuestion() {
    StFileDescriptor connection(::accept4(fListener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!connection.IsOpen() || !PeerIsOurUser(connection.Get()))
        return;
    std::string question;
    if (!ReadQuestion(connection.Get(), &question))
        return;
    // The first line must be exactly the token. Only the first newline splits, so a host key
    // question may run over several lines.
    const size_t newline = question.find('\n');
    if (newline == std::string::npos || question.compare(0, newline, fToken) != 0)
        return;
    const std::string answer = AnswerFor(question.substr(newline + 1));
    // "N" refuses; "A" and a newline come before an answer, so a password that is itself "N"
    // cannot be mistaken for a refusal.
    const std::string reply = answer.empty() ? std::string("N\n") : "A\n" + answer;
    (void)::send(connection.Get(), reply.data(), reply.size(), MSG_NOSIGNAL);
}
