#pragma once
// Whole reads and writes on a file descriptor.

#include <cstddef>
#include <sys/types.h>

// Writes every byte, going on after interruptions and short writes; 0, or the
// errno value of the failure (EIO when the descriptor takes nothing).
int WriteFully(int descriptor, const void* bytes, size_t length);

// Reads up to length bytes from the offset, going on after interruptions and
// short reads; the count read (less only at the end of the file), or -1 with
// errno set.
ssize_t ReadFullyAt(int descriptor, off_t offset, void* buffer, size_t length);
