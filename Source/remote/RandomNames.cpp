/*
 * Reads bytes from the system's random device, spells them as lowercase hexadecimal, and puts them
 * into a hidden name in the same folder as a given path.
 */
#include "remote/RandomNames.h"

#include "Posix/StFileDescriptor.h"

#include <fcntl.h>
#include <unistd.h>
#include <vector>

std::string RandomHexDigits(size_t bytes) {
    std::vector<unsigned char> random(bytes);
    const StFileDescriptor source(::open("/dev/urandom", O_RDONLY | O_CLOEXEC));
    if (!source.IsOpen() || ::read(source.Get(), random.data(), bytes) != ssize_t(bytes))
        return {};
    static const char digits[] = "0123456789abcdef";
    std::string text;
    // The high half of each byte comes first, so 0x3A gives "3a".
    for (unsigned char byte : random) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

std::string FreshNameBeside(const std::string& path) {
    const size_t slash = path.rfind('/');
    // The folder keeps its slash: "a/b.txt" splits into "a/" and "b.txt".
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return folder + "." + name + ".quillet-" + RandomHexDigits(6);
}
