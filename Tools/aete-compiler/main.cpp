// aete-compiler: turns the text form of the scripting dictionary into the
// binary 'aete' resource that the application reads.
//
//   aete-compiler <source> <output>
//
// The output is replaced atomically: written to a temporary file in its
// folder, flushed, then renamed over the old one. Faults in the source are
// reported as "<source>:<line>: error: <message>" and leave the output as it
// was.

#include "AeteWriter.h"
#include "DictionarySource.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool ReadFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream content;
    content << in.rdbuf();
    text = content.str();
    return !in.bad();
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += static_cast<size_t>(wrote);
    }
    return true;
}

// Writes the bytes to a new file beside the output and renames it over the output.
bool ReplaceFile(const std::string& path, const std::string& bytes) {
    std::string temporary = path + ".XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0)
        return false;
    bool good = WriteAll(fd, bytes) && fchmod(fd, 0644) == 0 && fsync(fd) == 0;
    good = close(fd) == 0 && good;
    if (good && rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    unlink(temporary.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: aete-compiler <source> <output>\n";
        return 2;
    }
    const std::string source = argv[1];
    const std::string output = argv[2];
    std::string text;
    if (!ReadFile(source, text)) {
        std::cerr << source << ": error: cannot read the file: " << std::strerror(errno) << "\n";
        return 1;
    }
    std::string bytes;
    try {
        bytes = aete::WriteAete(aete::ReadDictionarySource(text));
    } catch (const aete::SourceError& e) {
        std::cerr << source << ":" << e.line() << ": error: " << e.what() << "\n";
        return 1;
    } catch (const aete::FormatError& e) {
        std::cerr << source << ": error: " << e.what() << "\n";
        return 1;
    }
    if (!ReplaceFile(output, bytes)) {
        std::cerr << output << ": error: cannot write the file: " << std::strerror(errno) << "\n";
        return 1;
    }
    return 0;
}
