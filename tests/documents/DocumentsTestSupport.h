#pragma once
// Files and URLs for the documents tests.

#include "CoreFoundation/CFURL.h"
#include "DocumentFile.h"
#include "TestSupport.h"
#include "foundation/SmartPtr.h"
#include "scripting/AEFileRecord.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace doctest {

using testsupport::ReadFile;
using testsupport::WriteFile;

// A file URL for the path (+1 wrapped: released with the holder).
class URL {
public:
    explicit URL(const std::filesystem::path& path)
        : fURL(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.c_str()),
                                                       static_cast<CFIndex>(path.native().size()), false)) {}
    ~URL() {
        if (fURL)
            CFRelease(fURL);
    }
    URL(const URL&) = delete;
    URL& operator=(const URL&) = delete;
    operator CFURLRef() const { return fURL; }

private:
    CFURLRef fURL;
};

using ::OpenDocumentAt;

// A helper process with its standard output on a pipe; killed when dropped.
class ChildProcess {
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments) {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        std::vector<char*> argv;
        std::string path = program;
        argv.push_back(path.data());
        std::vector<std::string> copies = arguments;
        for (std::string& argument : copies)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (posix_spawn(&fPid, path.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            fPid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        fOutput = fds[0];
    }
    ~ChildProcess() {
        if (fPid > 0) {
            kill(fPid, SIGKILL);
            Wait();
        }
        if (fOutput >= 0)
            close(fOutput);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return fPid > 0; }
    // The next line of output ("" at its end).
    std::string ReadLine() {
        std::string line;
        char c;
        while (read(fOutput, &c, 1) == 1) {
            if (c == '\n')
                return line;
            line.push_back(c);
        }
        return line;
    }
    void Kill() { kill(fPid, SIGKILL); }
    void Signal(int signalNumber) { kill(fPid, signalNumber); }
    int Wait() {
        int status = 0;
        if (fPid > 0)
            waitpid(fPid, &status, 0);
        fPid = -1;
        return status;
    }

private:
    pid_t fPid = -1;
    int fOutput = -1;
};

// The bytes compressed whole as one gzip member, at the zlib level.
inline std::string Gzip(const std::string& bytes, int level = 9) {
    z_stream stream{};
    deflateInit2(&stream, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, bytes.size()) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// UTF-8 literal -> UTF-16.
std::u16string U16(const std::string& utf8);

}  // namespace doctest
