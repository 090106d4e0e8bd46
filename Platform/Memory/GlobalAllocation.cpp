// The program's global allocation operators: memory always starts zero-filled.
//
// The throwing forms throw std::bad_alloc when memory is exhausted, as the
// language requires (the compiler may drop null tests after a throwing new);
// code that reports memFullErr itself allocates with new (std::nothrow) and
// tests for null. The matching deletes are the standard library's, which
// free() the memory.
//
// They live in the shared platform library so that they are always linked:
// every executable and plug-in loads it before the C++ runtime library, so
// these definitions take the place of the runtime's for the whole process
// (an object file in a static library would only be linked if something
// happened to pull it in).

#include <cstdlib>
#include <new>

namespace {

void* ZeroFilled(std::size_t size) noexcept { return std::calloc(size ? size : 1, 1); }

void* ZeroFilledOrThrow(std::size_t size) {
    for (;;) {
        if (void* p = ZeroFilled(size))
            return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

}  // namespace

void* operator new(std::size_t size) { return ZeroFilledOrThrow(size); }
void* operator new[](std::size_t size) { return ZeroFilledOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return ZeroFilled(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return ZeroFilled(size); }
