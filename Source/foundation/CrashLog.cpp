/*
 * Records a fatal signal in a log file and later finds the newest such file. InstallCrashLogWriter
 * does the work that allocates: it makes and checks the folder, stores the path prefix in a static
 * buffer, and registers WriteCrashLog last. The handler then builds its text in stack buffers from
 * that prefix and raises the signal again. NewestCrashLog applies the same folder check before it
 * reads, so both sides agree on which folder counts.
 */
#include "foundation/CrashLog.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <execinfo.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// Prepared before any signal: the handler only copies from these.
char gLogPrefix[4096];  // "<folder>/<program>_"
// Set after the handlers are registered, so a failed installation can be tried again.
bool gInstalled = false;
// Static because the kernel keeps using it after installation; sigaltstack registers it for the
// calling thread.
alignas(16) char gSignalStack[64 * 1024];

// Appends text at *end, never past limit.
void Append(char* buffer, size_t* end, size_t limit, const char* text) {
    // Keeps one byte for the terminator: a limit of 8 holds 7 characters, and the rest is cut
    // silently. *end must be below limit on entry.
    while (*text && *end + 1 < limit)
        buffer[(*end)++] = *text++;
    buffer[*end] = '\0';
}

// Collects digits from the lowest up, pads with zeros to width, then reverses them: 7 with width 2
// gives "07". The do loop makes 0 print as "0".
void AppendNumber(char* buffer, size_t* end, size_t limit, unsigned long value, int width = 0, int base = 10) {
    char digits[32];
    int count = 0;
    do {
        digits[count++] = "0123456789abcdef"[value % unsigned(base)];
        value /= unsigned(base);
    } while (value && count < 31);
    while (count < width && count < 31)
        digits[count++] = '0';
    char text[33];
    for (int i = 0; i < count; ++i)
        text[i] = digits[count - 1 - i];
    text[count] = '\0';
    Append(buffer, end, limit, text);
}

// "YYYY-MM-DD-HHMMSS" of a UTC time, by the civil-from-days rule (no locale, no allocation).
void AppendDate(char* buffer, size_t* end, size_t limit, time_t now) {
    long days = long(now / 86400);
    long seconds = long(now % 86400);
    // Moves day 0 from 1970-01-01 to 0000-03-01. With years starting in March the leap day falls
    // last, so month lengths follow one formula. For time 0 this gives era 4, yearOfEra 369 and
    // dayOfYear 306.
    days += 719468;
    const long era = days / 146097;
    const long dayOfEra = days - era * 146097;
    const long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Counts months from March as 0. Day 306 gives (5 * 306 + 2) / 153 = 10, so day 1 of month 10
    // - 9 = 1, January.
    const long monthIndex = (5 * dayOfYear + 2) / 153;
    const long day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const long month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    // January and February end a March-based year, so they belong to the next calendar year: 369 +
    // 4 * 400 + 1 = 1970.
    const long year = yearOfEra + era * 400 + (month <= 2);
    AppendNumber(buffer, end, limit, unsigned(year), 4);
    Append(buffer, end, limit, "-");
    AppendNumber(buffer, end, limit, unsigned(month), 2);
    Append(buffer, end, limit, "-");
    AppendNumber(buffer, end, limit, unsigned(day), 2);
    Append(buffer, end, limit, "-");
    AppendNumber(buffer, end, limit, unsigned(seconds / 3600), 2);
    AppendNumber(buffer, end, limit, unsigned(seconds / 60 % 60), 2);
    AppendNumber(buffer, end, limit, unsigned(seconds % 60), 2);
}

void WriteAll(int fd, const char* text) {
    size_t length = std::strlen(text);
    while (length > 0) {
        const ssize_t written = ::write(fd, text, length);
        // An interrupted write is tried again and a partial one goes on from where it stopped;
        // other failures end the attempt silently, as the handler has nowhere to report them.
        if (written <= 0 && errno != EINTR)
            return;
        if (written > 0) {
            text += written;
            length -= size_t(written);
        }
    }
}

void WriteCrashLog(int signalNumber, siginfo_t* info, void*) {
    // open and write may change errno, which the interrupted code could still be using.
    const int savedErrno = errno;
    // The extra 64 bytes hold the 17-character date, a suffix of 2 and ".crash".
    char path[sizeof gLogPrefix + 64];
    size_t end = 0;
    Append(path, &end, sizeof path, gLogPrefix);
    AppendDate(path, &end, sizeof path, ::time(nullptr));
    Append(path, &end, sizeof path, ".crash");
    int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    for (int suffix = 1; fd < 0 && errno == EEXIST && suffix < 10; ++suffix) {  // two crashes in one second
        // Drops the 6 characters of ".crash" and appends "-1.crash", then "-2.crash" up to 9. end
        // itself stays put, so each try starts from the same base name.
        size_t again = end - 6;
        path[again] = '\0';
        Append(path, &again, sizeof path, "-");
        AppendNumber(path, &again, sizeof path, unsigned(suffix));
        Append(path, &again, sizeof path, ".crash");
        fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    }
    if (fd >= 0) {
        char header[512];
        size_t length = 0;
        Append(header, &length, sizeof header, "Process: ");
        AppendNumber(header, &length, sizeof header, unsigned(::getpid()));
        Append(header, &length, sizeof header, "\nSignal: ");
        AppendNumber(header, &length, sizeof header, unsigned(signalNumber));
        // Gives the name without its "SIG", such as "SEGV", or null for an unknown number.
        const char* name = sigabbrev_np(signalNumber);
        Append(header, &length, sizeof header, " (SIG");
        Append(header, &length, sizeof header, name ? name : "?");
        Append(header, &length, sizeof header, ")\nAddress: 0x");
        AppendNumber(header, &length, sizeof header, info ? reinterpret_cast<unsigned long>(info->si_addr) : 0, 0, 16);
        Append(header, &length, sizeof header, "\n\nBacktrace:\n");
        // Written before the stack is walked, so these lines are in the file even if the walk
        // itself faults.
        WriteAll(fd, header);
        void* frames[64];
        // Writes straight to the descriptor, whereas backtrace_symbols would call malloc, whose
        // state may be broken or locked at this point.
        backtrace_symbols_fd(frames, backtrace(frames, 64), fd);
        ::close(fd);
    }
    errno = savedErrno;
    // SA_RESETHAND gave the signal back its default action: raising it again
    // ends the process as the signal would have (a fault re-raises itself on return).
    ::raise(signalNumber);
}

bool IsPrivateFolderOfUser(const std::string& folder) {
    // lstat doesn't follow a link, so a link to a folder fails the directory test. The mask 0022
    // rejects write access for group or others: 0755 passes, 0775 doesn't.
    struct stat info;
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
           (info.st_mode & 0022) == 0;
}

bool MakeFolders(const std::string& folder, mode_t mode) {
    // Searching from index 1 skips the leading slash: "/a/b" makes "/a", then "/a/b" once no slash
    // is left.
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        // A folder that already exists keeps its mode and owner, which is why installation checks
        // the last one afterwards.
        if (::mkdir(part.c_str(), mode) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            return true;
    }
}

}  // namespace

std::string CrashLogFolder() {
    // A relative path is ignored, as it would depend on the current directory.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && state[0] == '/')
        return std::string(state) + "/quillet/CrashReports";
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return std::string(home) + "/.local/state/quillet/CrashReports";
    return {};
}

bool InstallCrashLogWriter(const std::string& programName) {
    if (gInstalled)
        return true;
    const std::string folder = CrashLogFolder();
    if (folder.empty() || !MakeFolders(folder, 0700) || !IsPrivateFolderOfUser(folder))
        return false;
    const std::string prefix = folder + "/" + programName + "_";
    // The prefix needs room for its terminator, so 4095 characters is the longest accepted.
    if (prefix.size() >= sizeof gLogPrefix)
        return false;
    std::memcpy(gLogPrefix, prefix.c_str(), prefix.size() + 1);
    void* frames[1];
    backtrace(frames, 1);  // loads the unwinder now, not inside the handler
    stack_t stack{};
    stack.ss_sp = gSignalStack;
    stack.ss_size = sizeof gSignalStack;
    ::sigaltstack(&stack, nullptr);
    struct sigaction action{};
    action.sa_sigaction = WriteCrashLog;
    // Without SA_NODEFER the signal stays blocked while its handler runs, so the raise at the end
    // of WriteCrashLog takes effect when the handler returns.
    action.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : kFatalSignals)
        ::sigaction(signalNumber, &action, nullptr);
    gInstalled = true;
    return true;
}

std::string NewestCrashLog(const std::string& folder, const std::string& programName, time_t modifiedAfter,
                           int year) {
    if (folder.empty() || !IsPrivateFolderOfUser(folder))
        return {};
    // The underscore keeps "App" from matching the logs of "Apple"; year 2024 gives "App_2024".
    const std::string prefix = programName + "_" + (year ? std::to_string(year) : std::string());
    std::string newest;
    timespec newestTime{};
    std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), ::closedir);
    if (!listing)
        return {};
    while (const dirent* entry = ::readdir(listing.get())) {
        const std::string name = entry->d_name;
        if (!name.starts_with(prefix) || !name.ends_with(".crash"))
            continue;
        struct stat info;
        const std::string path = folder + "/" + name;
        // A file modified in the very second of modifiedAfter is left out, as whole seconds are
        // compared.
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid() ||
            (modifiedAfter && info.st_mtime <= modifiedAfter))
            continue;
        // Ties go to nanoseconds and then to the greater path, so the result doesn't depend on the
        // order in which readdir lists entries.
        if (newest.empty() || info.st_mtim.tv_sec > newestTime.tv_sec ||
            (info.st_mtim.tv_sec == newestTime.tv_sec && info.st_mtim.tv_nsec > newestTime.tv_nsec) ||
            (info.st_mtim.tv_sec == newestTime.tv_sec && info.st_mtim.tv_nsec == newestTime.tv_nsec && path > newest)) {
            newest = path;
            newestTime = info.st_mtim;
        }
    }
    return newest;
}
