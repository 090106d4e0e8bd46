#pragma once
// The text a crash report carries: the process exports the C symbol
// "__crashreporter_info__" (a pointer to a UTF-8 string); whoever writes the
// crash report reads it. The symbol lives in this shared library so that a
// lookup by name (dlsym with the default search) finds it.

extern "C" {
extern const char* __crashreporter_info__;
}
