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
