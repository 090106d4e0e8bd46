/*
 * Runs a dictionary compiler as a child process, reads resources into byte strings and turns
 * four-byte codes into text that tests can compare. Compile collects the exit status, output and
 * error text in one result, and CompileOrFail puts a test expectation on top of it. GuardedBytes
 * owns a memory mapping whose last page has no access and places its copy directly before that
 * page. Of the two CodesText overloads, the handle version gathers codes up to the zero terminator
 * and leaves the formatting to the vector version.
 */
#include "TerminologyTestSupport.h"

#include "CoreServices/Resources.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace termtest {

namespace {
using testsupport::ReadFile;

// Takes the highest byte first through shifts, so the text doesn't depend on the machine's byte
// order: 0x61626364 gives 'abcd' in quotes.
std::string CodeText(UInt32 code) {
    std::string text = "'";
    for (int shift = 24; shift >= 0; shift -= 8)
        text += static_cast<char>(code >> shift);
    return text + "'";
}

}  // namespace

CompileResult Compile(const std::string& source) {
    std::filesystem::path folder = testsupport::MakeTemporaryFolder("aete");
    std::filesystem::path input = folder / "Dictionary.aetesrc";
    std::filesystem::path output = folder / "aete-0.rsrc";
    std::filesystem::path errors = folder / "errors.txt";
    std::ofstream(input, std::ios::binary) << source;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string program = QL_AETE_COMPILER;
    // The argument list must end with a null pointer. It points into program, input and output, so
    // these have to stay alive until the spawn call returns.
    std::vector<char*> argv = {program.data(), const_cast<char*>(input.c_str()), const_cast<char*>(output.c_str()),
                               nullptr};
    pid_t pid = -1;
    CompileResult result;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        // A signal can interrupt the wait before the child ends; only that case is retried.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // A child ended by a signal has no exit code and leaves -1, the same status as a compiler
        // that could not be started.
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    result.errors = ReadFile(errors);
    if (result.status == 0)
        result.bytes = ReadFile(output);
    return result;
}

std::string CompileOrFail(const std::string& source) {
    CompileResult result = Compile(source);
    EXPECT_EQ(result.status, 0) << result.errors;
    return result.bytes;
}

std::string ApplicationDictionaryBytes() {
    Handle resource = Get1Resource('aete', 0);
    EXPECT_NE(resource, nullptr) << "the build's compiled dictionary is missing (error " << ResError() << ")";
    if (!resource)
        return {};
    // The bytes are copied out before the release, because the handle can't be read afterwards.
    std::string bytes(*resource, static_cast<size_t>(GetHandleSize(resource)));
    ReleaseResource(resource);
    return bytes;
}

Handle HandleWithBytes(const std::string& bytes) {
    Handle h = nullptr;
    EXPECT_EQ(PtrToHand(bytes.data(), &h, static_cast<Size>(bytes.size())), noErr);
    return h;
}

GuardedBytes::GuardedBytes(const std::string& bytes) : fSize(static_cast<Size>(bytes.size())) {
    size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // Rounds up to whole pages. With 4096-byte pages, 5000 bytes need 2 data pages and a mapping
    // of 12288 bytes; the guard starts at offset 8192 and the data at 3192. An empty string gets
    // the guard page alone.
    size_t dataPages = (bytes.size() + page - 1) / page;
    fMappingSize = (dataPages + 1) * page;
    void* mapping = mmap(nullptr, fMappingSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) {
        ADD_FAILURE() << "mmap failed";
        fMappingSize = 0;
        fSize = 0;
        return;
    }
    fMapping = static_cast<char*>(mapping);
    char* guard = fMapping + dataPages * page;
    mprotect(guard, page, PROT_NONE);
    char* start = guard - bytes.size();
    std::memcpy(start, bytes.data(), bytes.size());
    fData = start;
}

GuardedBytes::~GuardedBytes() {
    if (fMapping)
        munmap(fMapping, fMappingSize);
}

std::string CodesText(Handle codes) {
    std::vector<UInt32> list;
    Size count = GetHandleSize(codes) / Size(sizeof(UInt32));
    for (Size i = 0; i < count; ++i) {
        UInt32 code;
        // Copying the code out avoids any demand on the alignment of the handle's data.
        std::memcpy(&code, *codes + i * Size(sizeof code), sizeof code);
        if (code == 0) {
            EXPECT_EQ(i, count - 1) << "the terminator is not last";
            break;
        }
        list.push_back(code);
        // A nonzero code in the last slot means the list ended without its zero, which fails the
        // test here.
        EXPECT_LT(i, count - 1) << "the list has no terminator";
    }
    return CodesText(list);
}

std::string CodesText(const std::vector<UInt32>& codes) {
    std::string text;
    for (UInt32 code : codes)
        text += (text.empty() ? "" : " ") + CodeText(code);
    return text;
}

}  // namespace termtest
