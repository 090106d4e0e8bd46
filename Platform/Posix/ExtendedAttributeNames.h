#pragma once
// Reading the list of an item's extended attribute names.

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// The names a listxattr-style call gives (list(buffer, size) answers the
// bytes it wrote, or with a null buffer the size it needs; -1 and errno on
// failure). Empty when there are none or the file system keeps none
// (ENOTSUP); nothing, with errno set, when the list cannot be read.
template <class List> std::optional<std::vector<std::string>> ExtendedAttributeNames(List list) {
    std::vector<std::string> names;
    ssize_t size = list(nullptr, 0);
    if (size <= 0) {
        if (size == 0 || errno == ENOTSUP)
            return names;
        return std::nullopt;
    }
    std::vector<char> buffer(static_cast<size_t>(size));
    size = list(buffer.data(), buffer.size());
    if (size < 0)
        return std::nullopt;
    for (size_t at = 0; at < static_cast<size_t>(size);) {
        const char* name = buffer.data() + at;
        size_t length = strnlen(name, static_cast<size_t>(size) - at);
        names.emplace_back(name, length);
        at += length + 1;
    }
    return names;
}
