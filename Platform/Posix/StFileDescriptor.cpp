/*
 * Takes a descriptor's number out of the holder before close() is called on it, so no later call
 * on the same holder can close that number again.
 */
#include "Posix/StFileDescriptor.h"

#include <cerrno>
#include <unistd.h>
#include <utility>

StFileDescriptor& StFileDescriptor::operator=(StFileDescriptor&& other) noexcept {
    if (this != &other)
        Reset(other.Release());
    return *this;
}

int StFileDescriptor::Release() noexcept { return std::exchange(fDescriptor, -1); }

void StFileDescriptor::Reset(int descriptor) noexcept {
    if (descriptor < 0)
        descriptor = -1;
    // Closing here would leave the holder with a closed descriptor.
    if (descriptor == fDescriptor)
        return;
    const int previous = std::exchange(fDescriptor, descriptor);
    if (previous >= 0)
        ::close(previous);  // released whatever close answers; never retried
}

int StFileDescriptor::Close() noexcept {
    const int descriptor = Release();
    if (descriptor < 0)
        return 0;
    return ::close(descriptor) == 0 ? 0 : errno;
}
