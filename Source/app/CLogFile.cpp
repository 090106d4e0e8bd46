/*
 * Turns each log call into one finished string on the caller's thread and hands it to a serial
 * queue, where the file is opened, written and flushed. Enqueue is the single way in for the three
 * logging calls. The queued blocks hold the shared State rather than the log object, so a delayed
 * flush can still run after the log is gone. Fields from the file handle down are touched on the
 * queue, which is why they need no lock.
 */
#include "app/CLogFile.h"

#include "Dispatch/Dispatch.h"
#include "CoreFoundation/NSLog.h"
#include "Posix/StFileDescriptor.h"
#include "app/SupportFolders.h"
#include "foundation/AppIdentity.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/ObjectRef.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

// What the queued blocks share with the log; it outlives the log while a block holds it.
struct CLogFile::State {
    std::string path;
    ObjectRef<NSURL*> url;
    dispatch_queue_t queue = nullptr;
    dispatch_group_t group = nullptr;
    // Touched on the queue only.
    StFileDescriptor file;
    // Set before the first open attempt, so a failed open is neither tried nor reported again by
    // later writes.
    bool openTried = false;
    bool dirty = false;
    bool flushPending = false;

    ~State() {
        if (queue)
            dispatch_release(queue);
        if (group)
            dispatch_release(group);
    }
};

namespace {

std::string Timestamp() {
    timeval now{};
    gettimeofday(&now, nullptr);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    char text[64];
    const size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    // The milliseconds go straight after the text strftime wrote: 45678 microseconds become 45 and
    // print as ".045".
    std::snprintf(text + length, sizeof text - length, ".%03d", int(now.tv_usec / 1000));
    return text;
}

std::string LogsFolder() {
    if (NSURL* folder = ApplicationLogsFolderURL(true))
        return CFStringGetUTF8(static_cast<CFStringRef>(static_cast<const void*>(folder->path())));
    // A shared folder: used only when it is a real folder of this user's, private to it.
    const std::string fallback = "/tmp/" + CFStringGetUTF8(Adopt(CopyApplicationName())) + "Logs";
    // EEXIST counts as made, so the checks below decide about a folder that was already there.
    // lstat looks at the path itself, so a symbolic link there fails S_ISDIR instead of being
    // judged by its target. A folder open to group or others is narrowed to 0700 or refused.
    struct stat info {};
    const bool made = mkdir(fallback.c_str(), 0700) == 0 || errno == EEXIST;
    if (!made || lstat(fallback.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() ||
        ((info.st_mode & 077) != 0 && chmod(fallback.c_str(), 0700) != 0)) {
        NSLog(NSSTR("Couldn't create application logs directory, and %s couldn't be created either: %s"),
              fallback.c_str(), made ? "it is not this user's own folder" : std::strerror(errno));
        return {};
    }
    return fallback;
}

// On the queue: the file, opened once.
bool OpenOnce(CLogFile::State& state) {
    if (!state.openTried) {
        state.openTried = true;
        if (!state.path.empty())
            state.file = StFileDescriptor(open(state.path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!state.file.IsOpen())
            NSLog(NSSTR("*** Could not open log file at %s: %s"), state.path.c_str(), std::strerror(errno));
    }
    return state.file.IsOpen();
}

void WriteAll(CLogFile::State& state, const std::string& bytes) {
    // write may take fewer bytes than asked or be interrupted by a signal, so the loop goes on
    // from the count done so far. On a real failure the rest of this text is dropped.
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = write(state.file.Get(), bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            NSLog(NSSTR("*** CLogFile: write (fd = %d) failed: %s"), state.file.Get(), std::strerror(errno));
            return;
        }
        done += size_t(count);
    }
}

void FlushIfDirty(CLogFile::State& state) {
    // Cleared before the early return, so that the next write can schedule a new flush whether or
    // not this one had anything to do.
    state.flushPending = false;
    if (!state.dirty || !state.file.IsOpen())
        return;
    state.dirty = false;
    if (fsync(state.file.Get()) != 0)
        NSLog(NSSTR("*** CLogFile: fsync (fd = %d) failed: %s"), state.file.Get(), std::strerror(errno));
}

void Enqueue(const std::shared_ptr<CLogFile::State>& state, std::string text, bool timestamp, bool newline) {
    // The time is taken here, before queueing, so it tells when the text was logged and not when
    // it reached the disk.
    if (timestamp)
        text = Timestamp() + ": " + text;
    if (newline)
        text += "\n";
    dispatch_group_async(state->group, state->queue, [state, text] {
        if (!OpenOnce(*state))
            return;
        WriteAll(*state, text);
        state->dirty = true;
        if (state->flushPending)
            return;
        // Writes that come during the second before this flush runs share it instead of scheduling
        // their own.
        state->flushPending = true;
        dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(NSEC_PER_SEC)), state->queue,
                       [state] { FlushIfDirty(*state); });
    });
}

}  // namespace

CLogFile::CLogFile(NSString* fileName) : fState(std::make_shared<State>()) {
    fState->queue = dispatch_queue_create("com.orvane.CLogFile", nullptr);
    fState->group = dispatch_group_create();
    const std::string folder = LogsFolder();
    const std::string name = fileName ? CFStringGetUTF8(static_cast<CFStringRef>(static_cast<const void*>(fileName))) : "";
    // A name containing "/" could lead out of the logs folder. It leaves the path empty, as a
    // missing folder does, and OpenOnce then has nothing to open.
    if (!folder.empty() && !name.empty() && name.find('/') == std::string::npos) {
        fState->path = folder + "/" + name;
        fState->url = NSURL::fileURLWithPath(NSString::stringWithUTF8String(fState->path.c_str()), false);
    }
}

CLogFile::~CLogFile() {
    dispatch_group_wait(fState->group, DISPATCH_TIME_FOREVER);
    std::shared_ptr<State> state = fState;
    dispatch_sync(state->queue, [state] {
        // Marking an open file dirty forces one last fsync. A delayed flush still waiting is not
        // in the group; it runs later on its own reference to State and finds the file closed.
        state->dirty = state->dirty || state->file.IsOpen();
        FlushIfDirty(*state);
        state->file.Reset();
    });
}

void CLogFile::LogFormat(bool timestamp, bool newline, const char* format, ...) {
    if (!format)
        return;
    va_list args;
    va_start(args, format);
    // vsnprintf uses up its argument list, and the text is formatted twice, first to measure and
    // then to write, so the measuring pass works on a copy.
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? size_t(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    Enqueue(fState, std::move(text), timestamp, newline);
}

void CLogFile::LogCString(const char* text, bool timestamp, bool newline) {
    if (text)
        Enqueue(fState, text, timestamp, newline);
}

void CLogFile::LogString(NSString* text, bool timestamp, bool newline) {
    if (text)
        Enqueue(fState, CFStringGetUTF8(static_cast<CFStringRef>(static_cast<const void*>(text))), timestamp, newline);
}

NSURL* CLogFile::GetURL() const { return fState->url.Get(); }
