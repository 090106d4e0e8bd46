#include "Posix/DescriptorIO.h"

#include <cerrno>
#include <unistd.h>

int WriteFully(int descriptor, const void* bytes, size_t length) {
    const auto* next = static_cast<const char*>(bytes);
    while (length > 0) {
        ssize_t n = ::write(descriptor, next, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        next += n;
        length -= static_cast<size_t>(n);
    }
    return 0;
}

ssize_t ReadFullyAt(int descriptor, off_t offset, void* buffer, size_t length) {
    size_t done = 0;
    while (done < length) {
        ssize_t got = pread(descriptor, static_cast<char*>(buffer) + done, length - done,
                            offset + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
    }
    return static_cast<ssize_t>(done);
}
