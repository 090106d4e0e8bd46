/*
 * Speaks FTP over one control connection that is logged in once and shared by counted users, and
 * opens a separate passive data connection for every listing, download and upload. Public
 * operations first call Ready, which logs in again if the control connection has ended, then send
 * commands through Command and Expect, or move data through Transfer. Replies are cut out of
 * fPending, so whatever closes the control connection must empty that buffer as well. Lost reports
 * a broken connection and Refused an unwelcome reply, which leaves the connection usable. Uploads
 * go to a fresh name and are renamed into place; names that could not be removed wait in
 * fLeftovers for a later try.
 */
#include "remote/CFTPClient.h"

#include "CoreServices/FileErrors.h"
#include "foundation/CPrefManager.h"
#include "remote/RandomNames.h"
#include "foundation/Exception.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <netdb.h>
#include <new>
#include <poll.h>
#include <sstream>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kAnonymousPassword = "guest@";
constexpr size_t kMaximumReplyLine = 8192;
constexpr double kSecondsFrom1970To2001 = 978307200.0;

// The length 3 is given because the set itself holds a NUL, where a plain C string would end. A
// line break inside an argument would end the command line early and make the rest a second
// command.
bool HasLineBreakOrNul(const std::string& text) { return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; }

bool IsAnonymous(const std::string& user) {
    return user.empty() || strcasecmp(user.c_str(), "ftp") == 0 || strcasecmp(user.c_str(), "anonymous") == 0;
}

// The preference counts only when positive; zero, a negative number or missing preferences give 30
// seconds.
double TimeOutSeconds() {
    const CPrefManager* prefs = CPrefManager::Shared();
    const SInt16 seconds = prefs ? prefs->GetShort(CFSTR("FTPConnectionTimeout")) : 0;
    return seconds > 0 ? seconds : 30;
}

// Never negative, since poll takes a negative time-out as waiting without end.
int MillisecondsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

// The longest single poll, so that a stop flag set during a long wait is noticed within about a
// tenth of a second.
constexpr int kWaitSliceMilliseconds = 100;

// Waits for the descriptor to be ready; false at the deadline or once the
// stop flag (when given) is set.
bool WaitFor(int descriptor, short events, Clock::time_point deadline, const std::atomic<bool>* stop = nullptr) {
    for (;;) {
        if (stop && stop->load())
            return false;
        pollfd ready{descriptor, events, 0};
        // A deadline already past still gets one poll with no wait, so data that is there is not
        // missed. An error or hang-up on the descriptor also makes n positive; the caller's next
        // send or recv then meets it.
        const int n = ::poll(&ready, 1, std::min(MillisecondsLeft(deadline), kWaitSliceMilliseconds));
        if (n > 0)
            return true;
        if (n < 0 && errno != EINTR)
            return false;
        if (MillisecondsLeft(deadline) == 0)
            return false;
    }
}

// A TCP connection to the address, made within the time-out; not open on failure.
StFileDescriptor ConnectTo(const sockaddr* address, socklen_t length, double timeOut) {
    // Non-blocking, so that connect returns at once with EINPROGRESS and the time-out can be kept
    // by WaitFor. The socket stays non-blocking, which is why later sends and receives must expect
    // EAGAIN.
    StFileDescriptor socket(::socket(address->sa_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.IsOpen())
        return socket;
    if (::connect(socket.Get(), address, length) != 0) {
        if (errno != EINPROGRESS)
            return StFileDescriptor();
        const auto deadline = Clock::now() + std::chrono::duration<double>(timeOut);
        // A socket also turns writable when the connection attempt has failed, so the outcome has
        // to be read from SO_ERROR.
        int error = 0;
        socklen_t size = sizeof error;
        if (!WaitFor(socket.Get(), POLLOUT, std::chrono::time_point_cast<Clock::duration>(deadline)) ||
            ::getsockopt(socket.Get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
            return StFileDescriptor();
    }
    return socket;
}

// Tries the host's addresses in the order the resolver gives them until one connects. The time-out
// applies to each address anew, so a host with three dead addresses can take three time-outs. Port
// 0 means 21.
StFileDescriptor ConnectToHost(const std::string& host, unsigned port, double timeOut) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port ? port : 21).c_str(), &hints, &found) != 0)
        return StFileDescriptor();
    StFileDescriptor socket;
    for (addrinfo* each = found; each && !socket.IsOpen(); each = each->ai_next)
        socket = ConnectTo(each->ai_addr, each->ai_addrlen, timeOut);
    ::freeaddrinfo(found);
    return socket;
}

}  // namespace

// The data port named in a passive-mode reply, or 0 when there is none. Code 229 is read in the
// extended form and other codes as six numbers. The address in the six numbers is not returned.
unsigned FTPPassivePort(int code, const std::string& text) {
    const size_t open = text.find('(');
    if (open == std::string::npos)
        return 0;
    const std::string inside = text.substr(open + 1, text.find(')', open) - open - 1);
    if (code == 229) {
        // The port stands between the last two bars: in "|||6446|" end is 7 and start is 2, which
        // leaves "6446".
        const size_t end = inside.rfind('|');
        const size_t start = end == std::string::npos || end == 0 ? std::string::npos : inside.rfind('|', end - 1);
        if (start == std::string::npos)
            return 0;
        const long port = std::strtol(inside.substr(start + 1, end - start - 1).c_str(), nullptr, 10);
        return port > 0 && port < 65536 ? unsigned(port) : 0;
    }
    // Six numbers of 0 to 255 each; anything else names no port.
    std::vector<long> numbers;
    std::stringstream in(inside);
    std::string part;
    while (std::getline(in, part, ',')) {
        const long number = std::strtol(part.c_str(), nullptr, 10);
        if (number < 0 || number > 255)
            return 0;
        numbers.push_back(number);
    }
    if (numbers.size() != 6)
        return 0;
    // The last two numbers are the high and low byte of the port: "192,168,1,2,19,137" gives 19 *
    // 256 + 137 = 5001.
    const long port = numbers[4] * 256 + numbers[5];
    return port > 0 ? unsigned(port) : 0;
}

// The text between the first quote and its closing one, where a doubled quote stands for one quote
// in the name: 257 "/a""b" gives /a"b. Empty without a quote; without a closing quote everything
// to the end is taken.
std::string FTPQuotedDirectory(const std::string& text) {
    const size_t open = text.find('"');
    if (open == std::string::npos)
        return {};
    std::string directory;
    for (size_t i = open + 1; i < text.size(); ++i) {
        if (text[i] == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') {
                directory += '"';
                ++i;
                continue;
            }
            break;
        }
        directory += text[i];
    }
    return directory;
}

namespace {

// Each of the nine characters after the type sets its bit unless it is '-', from 0400 down to
// 0001: "-rwxr-xr-x" gives 0755. 0xFFFF means unknown and cannot clash with a real result, which
// has nine bits at most.
uint16_t ModeFromListing(const std::string& field) {
    if (field.size() < 10)
        return 0xFFFF;
    uint16_t mode = 0;
    for (int i = 0; i < 9; ++i)
        if (field[size_t(1 + i)] != '-')
            mode |= uint16_t(1 << (8 - i));
    return mode;
}

// Seconds since the start of 2001, reading the listed time as UTC; 0 for a month name that is not
// one of the English abbreviations.
double ListingDate(const std::string& month, const std::string& day, const std::string& timeOrYear) {
    static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                          "jul", "aug", "sep", "oct", "nov", "dec"};
    tm parts{};
    // Zero would be January, so -1 marks a month not found.
    parts.tm_mon = -1;
    for (int i = 0; i < 12; ++i)
        if (strcasecmp(month.c_str(), kMonths[i]) == 0)
            parts.tm_mon = i;
    if (parts.tm_mon < 0)
        return 0;
    parts.tm_mday = std::atoi(day.c_str());
    const time_t now = ::time(nullptr);
    tm today{};
    gmtime_r(&now, &today);
    // A colon tells the two listing forms apart. "09:30" gives hour 9, as atoi stops at the colon,
    // and minute 30 in the current year; "2021" gives tm_year 121 and midnight.
    if (timeOrYear.find(':') != std::string::npos) {
        parts.tm_year = today.tm_year;
        parts.tm_hour = std::atoi(timeOrYear.c_str());
        parts.tm_min = std::atoi(timeOrYear.substr(timeOrYear.find(':') + 1).c_str());
    } else {
        parts.tm_year = std::atoi(timeOrYear.c_str()) - 1900;
    }
    return double(timegm(&parts)) - kSecondsFrom1970To2001;
}

}  // namespace

// Reads Unix "ls -l" lines: eight fields parted by blanks, then the name. Lines that do not fit,
// such as "total 12", are skipped rather than failing the listing, and reading stops once
// kMaximumListingEntries items are held.
std::vector<FTPItemRecord> ParseFTPListing(const std::string& listing, bool showHidden, bool showParent) {
    std::vector<FTPItemRecord> items;
    std::stringstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::stringstream fields(line);
        std::string mode, links, owner, group, size, month, day, timeOrYear;
        if (!(fields >> mode >> links >> owner >> group >> size >> month >> day >> timeOrYear) || mode.size() < 10 ||
            !std::strchr("-dlcbps", mode[0]))
            continue;
        std::string name;
        // The rest of the line is taken whole so that blanks inside a name survive: "... Mar 4
        // 09:30 read me.txt" gives "read me.txt" once the leading blanks are removed.
        std::getline(fields, name);
        name.erase(0, name.find_first_not_of(' '));
        FTPItemRecord item;
        item.kind = mode[0] == 'd' ? FTPItemRecord::kDirectory
                    : mode[0] == '-' ? FTPItemRecord::kFile
                    : mode[0] == 'l' ? FTPItemRecord::kSymbolicLink
                                     : FTPItemRecord::kUnknown;
        // A link is listed as "name -> target"; only the part before the arrow is its name.
        if (item.kind == FTPItemRecord::kSymbolicLink && name.find(" -> ") != std::string::npos)
            name.erase(name.find(" -> "));
        item.name = name;
        item.permissions = ModeFromListing(mode);
        item.size = std::atoll(size.c_str());
        item.date = ListingDate(month, day, timeOrYear);
        if (!IsUsableListedName(name) || (name.front() == '.' && !(showHidden && showParent)) ||
            IsHiddenFromListings(name))
            continue;
        if (items.size() >= kMaximumListingEntries)
            break;
        items.push_back(std::move(item));
    }
    return items;
}

SmartPtr<CFTPClient> CFTPClient::New() {
    CFTPClient* client = new (std::nothrow) CFTPClient;
    if (!client)
        RaiseOSErr(CODE_LOCATION, memFullErr);
    return SmartPtr<CFTPClient>(client);
}

CFTPClient::~CFTPClient() = default;

// The connection is closed first, while the base class is still set up.
void CFTPClient::Finalize() {
    CloseConnection();
    CFileTransferClient::Finalize();
}

// Ends the connection whatever the use count is. QUIT is a courtesy whose outcome is ignored. The
// password is overwritten before it is cleared, because clear alone leaves the characters in the
// buffer; until then it is kept, since Ready needs it to log in again.
OSStatus CFTPClient::CloseConnection() {
    if (fControl.IsOpen()) {
        Reply reply;
        Command("QUIT", "", &reply);
    }
    fControl.Reset();
    fPending.clear();
    fUseCount = 0;
    std::fill(fPassword.begin(), fPassword.end(), '\0');
    fPassword.clear();
    return noErr;
}

// Drops the control connection but leaves fUseCount alone, so the next Ready can log in again. A
// stop asked for by the user is told apart as userCanceledErr. A failure text already set is kept,
// so the callers that start afresh clear it first.
OSStatus CFTPClient::Lost() {
    fControl.Reset();
    fPending.clear();
    if (StopRequested())
        return userCanceledErr;
    if (GetFailureText().empty())
        SetFailureText("The connection to the FTP server " + fHost + " was lost.");
    return kFTPConnectionLostErr;
}

// The reply code is carried in the status: a 550 reply becomes kFTPReplyStatusBase + 550. The
// control connection stays open.
OSStatus CFTPClient::Refused(const Reply& reply) {
    SetFailureText("The FTP server " + fHost + " refused: " + reply.text);
    return kFTPReplyStatusBase + reply.code;
}

Clock::time_point CFTPClient::Deadline() const {
    return std::chrono::time_point_cast<Clock::duration>(Clock::now() + std::chrono::duration<double>(fTimeOut));
}

// Sends the whole buffer under one deadline, going on after partial sends. It does not touch the
// control connection on failure; callers turn its error into Lost().
OSStatus CFTPClient::SendAll(int descriptor, const char* data, size_t length) {
    const auto deadline = Deadline();
    while (length > 0) {
        if (!WaitFor(descriptor, POLLOUT, deadline, &fStopRequested))
            return kFTPConnectionLostErr;
        // MSG_NOSIGNAL makes a closed connection an EPIPE error here instead of a SIGPIPE that
        // could end the process.
        const ssize_t n = ::send(descriptor, data, length, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return kFTPConnectionLostErr;
        }
        data += n;
        length -= size_t(n);
    }
    return noErr;
}

// Takes one line off the front of fPending, receiving more only while no line feed is there. Bytes
// after the line stay for the next call: "220 hi\r\n331" yields "220 hi" and keeps "331".
OSStatus CFTPClient::ReadLine(std::string* line, Clock::time_point deadline) {
    size_t end;
    while ((end = fPending.find('\n')) == std::string::npos) {
        // Bounds the buffer when the server sends no line feed; checked before each receive, so it
        // can pass the limit by one buffer at most.
        if (fPending.size() > kMaximumReplyLine)
            return TooLongReply();
        if (!WaitFor(fControl.Get(), POLLIN, deadline, &fStopRequested))
            return Lost();
        char buffer[2048];
        const ssize_t n = ::recv(fControl.Get(), buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return Lost();
        fPending.append(buffer, size_t(n));
    }
    *line = fPending.substr(0, end);
    fPending.erase(0, end + 1);
    if (!line->empty() && line->back() == '\r')
        line->pop_back();
    return noErr;
}

// Can be reached twice for the same reply, from ReadLine and again from ReadReply; with the
// connection already closed it only repeats the status.
OSStatus CFTPClient::TooLongReply() {
    if (!fControl.IsOpen())
        return kFileTransferTooLargeErr;
    const OSStatus status = TooLarge("a reply");
    fControl.Reset();  // the rest of it is never read
    fPending.clear();
    return status;
}

// Reads one reply through nextLine, which lets the parsing run without a connection. The first
// line must begin with three digits, otherwise kFTPConnectionLostErr.
OSStatus ReadFTPReply(const std::function<OSStatus(std::string* line)>& nextLine, FTPReply* reply) {
    std::string line;
    if (OSStatus err = nextLine(&line))
        return err;
    if (line.size() < 3 || !std::isdigit(uint8_t(line[0])) || !std::isdigit(uint8_t(line[1])) ||
        !std::isdigit(uint8_t(line[2])))
        return kFTPConnectionLostErr;
    reply->code = std::atoi(line.substr(0, 3).c_str());
    reply->text = line;
    // A dash after the code opens a reply of several lines, which runs until a line starts with
    // the same code and a blank: after "230-Welcome" lines are gathered up to "230 Done". Lines
    // between may hold anything, other codes included.
    if (line.size() > 3 && line[3] == '-') {
        const std::string last = line.substr(0, 3) + " ";
        do {
            if (OSStatus err = nextLine(&line))
                return err;
            if (reply->text.size() + line.size() > kMaximumReplyBytes)
                return kFileTransferTooLargeErr;
            reply->text += "\n" + line;
        } while (line.compare(0, 4, last) != 0);
    }
    return noErr;
}

// The whole reply, all its lines, within one time-out: a server that
// trickles lines out cannot hold the client longer than that.
OSStatus CFTPClient::ReadReply(Reply* reply) {
    const auto deadline = Deadline();
    FTPReply read;
    const OSStatus status = ReadFTPReply([&](std::string* line) { return ReadLine(line, deadline); }, &read);
    reply->code = read.code;
    reply->text = std::move(read.text);
    // Still open here means the lines together were too much; for one overlong line ReadLine has
    // closed the connection already.
    if (status == kFileTransferTooLargeErr && fControl.IsOpen())
        return TooLongReply();
    if (status == kFTPConnectionLostErr && fControl.IsOpen())
        return Lost();  // not an FTP reply: the connection cannot be trusted further
    return status;
}

// Sends one command line and reads its reply. noErr says only that a reply came, not that the
// server agreed, so callers must look at reply->code or use Expect. A bad argument is turned down
// before anything is sent.
OSStatus CFTPClient::Command(const std::string& command, const std::string& argument, Reply* reply) {
    if (HasLineBreakOrNul(argument))
        return paramErr;
    if (!fControl.IsOpen())
        return kFTPConnectionLostErr;
    const std::string line = command + (argument.empty() ? "" : " " + argument) + "\r\n";
    if (SendAll(fControl.Get(), line.data(), line.size()) != noErr)
        return Lost();
    return ReadReply(reply);
}

// Command for callers that need success: a 2xx reply passes, and a 3xx only where the server is to
// wait for a second command, as after RNFR.
OSStatus CFTPClient::Expect(const std::string& command, const std::string& argument, bool intermediateAllowed) {
    Reply reply;
    if (OSStatus err = Command(command, argument, &reply))
        return err;
    if (reply.code / 100 == 2 || (intermediateAllowed && reply.code / 100 == 3))
        return noErr;
    return Refused(reply);
}

OSStatus CFTPClient::Connect(const std::string& host, unsigned port, const std::string& user,
                             const std::string& password) {
    // While the client is in use a further Connect only adds a user; its arguments are not looked
    // at. Every successful Connect needs its own Disconnect.
    if (fUseCount > 0) {
        ++fUseCount;
        return noErr;
    }
    SetFailureText({});
    if (host.empty() || HasLineBreakOrNul(host) || HasLineBreakOrNul(user) || HasLineBreakOrNul(password))
        return paramErr;
    fHost = host;
    fPort = port;
    fUser = user;
    fPassword = password;
    fTimeOut = TimeOutSeconds();
    if (OSStatus status = LogIn()) {
        CloseConnection();
        return status;
    }
    // Set before the directory is asked for, because GetCurrentDirectory goes through Ready, which
    // fails at a count of zero.
    fUseCount = 1;
    if (OSStatus status = GetCurrentDirectory(&fRememberedDirectory, true)) {
        CloseConnection();
        return status;
    }
    return noErr;
}

// Connects, awaits the greeting, sends USER and, only if answered with 331, PASS; a server content
// with the user name alone skips that step. Used by Connect and by Ready, so it relies on the
// stored host, user and password. On failure the control connection is closed.
OSStatus CFTPClient::LogIn() {
    fControl = ConnectToHost(fHost, fPort, fTimeOut);
    if (!fControl.IsOpen()) {
        SetFailureText("The FTP server " + fHost + " could not be reached.");
        return kFTPConnectionLostErr;
    }
    Reply reply;
    OSStatus status = ReadReply(&reply);
    if (status == noErr && reply.code / 100 != 2)
        status = Refused(reply);
    const bool anonymous = IsAnonymous(fUser);
    if (status == noErr)
        status = Command("USER", anonymous ? "anonymous" : fUser, &reply);
    if (status == noErr && reply.code == 331)
        status = Command("PASS", fPassword.empty() && anonymous ? kAnonymousPassword : fPassword, &reply);
    if (status == noErr && reply.code / 100 != 2)
        status = Refused(reply);
    // Binary type, so that the server does not convert line ends and files arrive byte for byte.
    if (status == noErr)
        status = Expect("TYPE", "I");
    if (status != noErr) {
        fControl.Reset();
        fPending.clear();
    }
    return status;
}

bool CFTPClient::ControlConnectionEnded() const {
    // Between operations the server says nothing, unless it is closing the
    // connection ("421 Timeout") or has closed it.
    pollfd ready{fControl.Get(), POLLIN, 0};
    // A time-out of 0 only looks and does not wait. Waiting data, a hang-up and a failed poll all
    // count as ended.
    return ::poll(&ready, 1, 0) != 0;
}

// Must come before an operation's first command. Where the connection has ended it logs in again
// with the stored data, goes back to the remembered directory and retries the removal of
// leftovers. Fails when no Connect is in force.
OSStatus CFTPClient::Ready() {
    if (fUseCount == 0)
        return kFTPConnectionLostErr;
    if (fControl.IsOpen() && !ControlConnectionEnded())
        return noErr;
    // fPending goes with the old connection; a rest of it would be read as the new server
    // greeting.
    fControl.Reset();
    fPending.clear();
    SetFailureText({});
    if (OSStatus status = LogIn())
        return status;
    // The result is not checked: commands built with JoinRemotePath carry the remembered directory
    // in their path anyway.
    if (!fRememberedDirectory.empty())
        Expect("CWD", fRememberedDirectory);
    RemoveLeftovers();
    return noErr;
}

OSStatus CFTPClient::Disconnect() {
    // Only the last user closes the connection; calls beyond that do nothing, so the count cannot
    // fall below zero.
    if (fUseCount > 0 && --fUseCount == 0) {
        CloseConnection();
        fRememberedDirectory.clear();
    }
    return noErr;
}

// An empty directory means the remembered one. With "/pub" remembered, "a.txt" gives "/pub/a.txt";
// a name starting with '/' is taken as it is.
std::string CFTPClient::JoinRemotePath(const std::string& directory, const std::string& name) const {
    const std::string& folder = directory.empty() ? fRememberedDirectory : directory;
    if (name.empty() || name.front() == '/' || folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

OSStatus CFTPClient::ChangeDirectory(const std::string& path) {
    if (OSStatus err = Ready())
        return err;
    if (OSStatus err = Expect("CWD", path))
        return err;
    // The server is asked where it now is, since path may be relative or contain "..".
    return GetCurrentDirectory(&fRememberedDirectory, true);
}

// Answers from the remembered directory unless refresh is set or nothing is remembered; then PWD
// is sent and its answer remembered.
OSStatus CFTPClient::GetCurrentDirectory(std::string* directory, bool refresh) {
    if (!directory)
        return paramErr;
    if (refresh || fRememberedDirectory.empty()) {
        if (OSStatus err = Ready())
            return err;
        Reply reply;
        if (OSStatus err = Command("PWD", "", &reply))
            return err;
        if (reply.code != 257)
            return Refused(reply);
        fRememberedDirectory = FTPQuotedDirectory(reply.text);
    }
    *directory = fRememberedDirectory;
    return noErr;
}

// Asks for a passive port with EPSV, which works for IPv4 and IPv6, and falls back to PASV when
// the server does not answer 229.
OSStatus CFTPClient::OpenDataConnection(StFileDescriptor* data) {
    Reply reply;
    OSStatus err = Command("EPSV", "", &reply);
    if (err == noErr && reply.code != 229)
        err = Command("PASV", "", &reply);
    if (err)
        return err;
    // A refused PASV normally names no port, so its reply ends up in Refused just below.
    const unsigned port = FTPPassivePort(reply.code, reply.text);
    if (port == 0)
        return Refused(reply);
    // The data connection goes to the server's own address, whatever the reply names.
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(fControl.Get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return Lost();
    if (address.ss_family == AF_INET)
        reinterpret_cast<sockaddr_in*>(&address)->sin_port = htons(uint16_t(port));
    else
        reinterpret_cast<sockaddr_in6*>(&address)->sin6_port = htons(uint16_t(port));
    *data = ConnectTo(reinterpret_cast<sockaddr*>(&address), length, fTimeOut);
    // A data connection that fails counts as a lost connection, so the control connection is
    // dropped too.
    return data->IsOpen() ? noErr : Lost();
}

// Runs one data command: open the data connection, send the command, await a 1xx reply, move the
// bytes, then read the closing reply. Give received for a listing, localInput for an upload or
// localOutput for a download; -1 means no file. Callers must have called Ready.
OSStatus CFTPClient::Transfer(const std::string& command, const std::string& argument, std::string* received,
                              int localInput, int localOutput) {
    if (HasLineBreakOrNul(argument))
        return paramErr;
    StFileDescriptor data;
    if (OSStatus err = OpenDataConnection(&data))
        return err;
    Reply reply;
    if (OSStatus err = Command(command, argument, &reply))
        return err;
    // A 2xx at once means the server finished without sending data, which is a success with
    // nothing received.
    if (reply.code / 100 != 1)
        return reply.code / 100 == 2 ? noErr : Refused(reply);
    // Worked out anew for each wait, so the time-out limits how long the server may be silent, not
    // how long a large file may take.
    const auto deadline = [&] {
        return std::chrono::time_point_cast<Clock::duration>(Clock::now() + std::chrono::duration<double>(fTimeOut));
    };
    char buffer[32768];
    ResetByteCount();
    int64_t moved = 0;
    if (localInput >= 0) {
        ssize_t n;
        while ((n = ::read(localInput, buffer, sizeof buffer)) > 0) {
            if (SendAll(data.Get(), buffer, size_t(n)) != noErr)
                return Lost();
            CountBytes(n);
        }
        if (n < 0)
            return kPOSIXErrorStatusBase + errno;
        // Closing the data connection is what tells the server that the file has ended; only then
        // does it send the closing reply read below.
        data.Reset();
    } else {
        // A listing is held in memory, a download goes to a file: each has its limit.
        const int64_t limit = received ? int64_t(kMaximumListingBytes) : fDownloadLimit;
        for (;;) {
            if (!WaitFor(data.Get(), POLLIN, deadline(), &fStopRequested))
                return Lost();
            const ssize_t n = ::recv(data.Get(), buffer, sizeof buffer, 0);
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (n < 0)
                return Lost();
            if (n == 0)
                break;
            // Counted before the block is stored, so nothing beyond the limit reaches memory or
            // the file.
            if ((moved += n) > limit) {
                data.Reset();
                const OSStatus status = TooLarge(received ? "a listing" : "a file");
                fControl.Reset();  // the server is still sending: this connection is done
                fPending.clear();
                return status;
            }
            CountBytes(n);
            if (received)
                received->append(buffer, size_t(n));
            if (localOutput >= 0 && ::write(localOutput, buffer, size_t(n)) != n)
                return kPOSIXErrorStatusBase + errno;
        }
        data.Reset();
    }
    // The bytes alone do not prove success: the server reports here whether it sent or stored the
    // whole file.
    if (OSStatus err = ReadReply(&reply))
        return err;
    return reply.code / 100 == 2 ? noErr : Refused(reply);
}

OSStatus CFTPClient::GetFile(const std::string& localPath, const std::string& directory, const std::string& name,
                             int64_t) {
    if (localPath.empty() || name.empty())
        return paramErr;
    // Without O_CREAT the local file must exist already, and it is emptied before the server is
    // asked for anything.
    StFileDescriptor local(::open(localPath.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (!local.IsOpen())
        return kPOSIXErrorStatusBase + errno;
    if (OSStatus err = Ready())
        return err;
    if (OSStatus err = Transfer("RETR", JoinRemotePath(directory, name), nullptr, -1, local.Get()))
        return err;
    // Success is reported only once the data has been flushed to disk.
    return ::fsync(local.Get()) == 0 ? noErr : kPOSIXErrorStatusBase + errno;
}

// Uploads beside the target under a fresh name, gives that file the target's permissions and then
// lets ReplaceWith swap it in, so a broken upload does not touch the old file.
OSStatus CFTPClient::PutFile(const std::string& localPath, const std::string& directory, const std::string& name) {
    if (localPath.empty() || name.empty() || HasLineBreakOrNul(name) || HasLineBreakOrNul(directory))
        return paramErr;
    StFileDescriptor local(::open(localPath.c_str(), O_RDONLY | O_CLOEXEC));
    if (!local.IsOpen())
        return kPOSIXErrorStatusBase + errno;
    if (OSStatus err = Ready())
        return err;
    const std::string target = JoinRemotePath(directory, name);
    // 0xFFFF stands for no target, or one whose permissions could not be learned; ReplaceWith is
    // then told that no target exists.
    const uint16_t mode = ListedMode(target);
    // Looking for a target that does not exist may have set a failure text, which Lost would
    // otherwise keep as the cause of a later failure.
    SetFailureText({});
    const std::string fresh = FreshNameBeside(target);
    RemoveLeftovers();
    // Noted before the upload starts, so that a partial file is remembered even if the connection
    // breaks midway.
    fLeftovers.push_back(fresh);  // until it is renamed or removed
    OSStatus status = Transfer("STOR", fresh, nullptr, local.Get(), -1);
    if (status == noErr && mode != 0xFFFF)
        GaveMode(fresh, mode);  // a server that refuses leaves its own permissions: the file stays whole
    if (status == noErr)
        status = ReplaceWith(fresh, target, mode != 0xFFFF);
    if (status == noErr)
        std::erase(fLeftovers, fresh);
    // After a failure this deletes the partial file if the connection still stands; otherwise the
    // name stays for the next Ready or PutFile.
    RemoveLeftovers();
    return status;
}

// The uploaded file takes the target's place so that the server holds the
// old or the new file whole at every moment: renamed over it, or, where the
// server will not rename onto an existing name, after the old file was moved
// aside (and only then removed).
OSStatus CFTPClient::ReplaceWith(const std::string& fresh, const std::string& target, bool targetExists) {
    const auto rename = [this](const std::string& from, const std::string& to) {
        OSStatus status = Expect("RNFR", from, true);
        return status ? status : Expect("RNTO", to);
    };
    OSStatus status = rename(fresh, target);
    // Moving the old file aside helps only if there is one and the server can still be reached.
    if (status == noErr || !targetExists || !fControl.IsOpen())
        return status;
    const std::string aside = FreshNameBeside(target);
    if ((status = rename(target, aside)) != noErr)
        return status;
    if ((status = rename(fresh, target)) != noErr) {
        if (fControl.IsOpen())
            rename(aside, target);  // the old file back in its place
        return status;
    }
    Reply ignored;
    // The new file is in place by now, so a failed removal of the old one does not fail the
    // upload.
    Command("DELE", aside, &ignored);
    return noErr;
}

// Removes the partial uploads of earlier failures that the broken
// connection kept from being removed then.
void CFTPClient::RemoveLeftovers() {
    std::vector<std::string> kept;
    for (const std::string& leftover : fLeftovers) {
        Reply reply;
        // A 550 counts as removed, since the usual cause is that the file is not there. Once the
        // connection is gone, the remaining names are kept without being tried.
        if (!fControl.IsOpen() || Command("DELE", leftover, &reply) != noErr ||
            (reply.code / 100 != 2 && reply.code != 550))
            kept.push_back(leftover);
    }
    fLeftovers = std::move(kept);
}

// The permissions the server lists for path, or 0xFFFF when the listing fails or does not hold
// exactly one entry.
uint16_t CFTPClient::ListedMode(const std::string& path) {
    std::string listing;
    if (Transfer("LIST", path, &listing, -1, -1) != noErr)
        return 0xFFFF;
    const std::vector<FTPItemRecord> entries = ParseFTPListing(listing, true, true);
    return entries.size() == 1 ? entries.front().permissions : 0xFFFF;
}

bool CFTPClient::GaveMode(const std::string& path, uint16_t mode) {
    char octal[8];
    // Four octal digits: mode 420 becomes "0644". The mask keeps it to four digits, which fit the
    // buffer with the closing NUL.
    std::snprintf(octal, sizeof octal, "%04o", unsigned(mode & 07777));
    Reply reply;
    if (Command("SITE CHMOD", std::string(octal) + " " + path, &reply) == noErr && reply.code / 100 == 2)
        return true;
    // A server without SITE CHMOD may have given the file the right permissions by itself, so the
    // listing decides.
    return ListedMode(path) == mode;
}

// Adds to items without emptying it first. An empty path lists the remembered directory.
OSStatus CFTPClient::ListDirectory(const std::string& path, bool showHidden, std::vector<FTPItemRecord>* items) {
    if (!items)
        return paramErr;
    if (OSStatus err = Ready())
        return err;
    std::string listing;
    if (OSStatus err = Transfer("LIST -la", path.empty() ? fRememberedDirectory : path, &listing, -1, -1))
        return err;
    const bool showParent = CPrefManager::Shared() && CPrefManager::Shared()->GetBoolean(CFSTR("FTPShowParentDir"));
    for (FTPItemRecord& item : ParseFTPListing(listing, showHidden, showParent))
        items->push_back(std::move(item));
    return noErr;
}

OSStatus CFTPClient::DeleteFile(const std::string& name) {
    if (OSStatus err = Ready())
        return err;
    return Expect("DELE", JoinRemotePath({}, name));
}

OSStatus CFTPClient::Rename(const std::string& oldName, const std::string& newName) {
    if (oldName.empty() || newName.empty())
        return paramErr;
    if (OSStatus err = Ready())
        return err;
    // RNFR only names the file and is answered with a 3xx, hence the true; RNTO must follow it
    // directly for the rename to happen.
    if (OSStatus err = Expect("RNFR", JoinRemotePath({}, oldName), true))
        return err;
    return Expect("RNTO", JoinRemotePath({}, newName));
}

OSStatus CFTPClient::SetPermissions(const std::string& name, int mode) {
    if (OSStatus err = Ready())
        return err;
    char octal[8];
    std::snprintf(octal, sizeof octal, "%04o", unsigned(mode & 07777));
    // The mode and the path travel as one argument, giving a line such as "SITE CHMOD 0755
    // /pub/run".
    return Expect("SITE CHMOD", std::string(octal) + " " + JoinRemotePath({}, name));
}

// As with DeleteFile and RemoveDirectory, a plain name is taken relative to the remembered
// directory and one starting with '/' as a full path.
OSStatus CFTPClient::MakeDirectory(const std::string& name) {
    if (OSStatus err = Ready())
        return err;
    return Expect("MKD", JoinRemotePath({}, name));
}

OSStatus CFTPClient::RemoveDirectory(const std::string& name) {
    if (OSStatus err = Ready())
        return err;
    return Expect("RMD", JoinRemotePath({}, name));
}
