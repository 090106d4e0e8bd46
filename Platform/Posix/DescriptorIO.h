#pragma once
// Whole writes to a file descriptor.

#include <cstddef>

// Writes every byte, going on after interruptions and short writes; 0, or the
// errno value of the failure (EIO when the descriptor takes nothing).
int WriteFully(int descriptor, const void* bytes, size_t length);
