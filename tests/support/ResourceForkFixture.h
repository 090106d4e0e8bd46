#pragma once
// Resource forks in the classic layout (header, data, map) built byte by
// byte, and files that carry one in their AppleDouble companion, for tests
// of the readers. The layout keeps the places a test may patch.

#include "CoreServices/Forks.h"

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// Big-endian writes into a byte string.
void Put16(std::string* out, size_t at, UInt32 value);
void Put24(std::string* out, size_t at, UInt32 value);
void Put32(std::string* out, size_t at, UInt32 value);
void Append32(std::string* out, UInt32 value);

struct ForkResource {
    ResType type;
    ResID id;
    std::string bytes;
};

struct ResourceFork {
    std::string bytes;
    size_t mapStart = 0;
    size_t typeList = 0;
    std::vector<size_t> references;  // one per resource, in order
    std::vector<size_t> lengths;     // the length field of each resource's data
};

ResourceFork BuildResourceFork(const std::vector<ForkResource>& resources);

// A new empty file (in a new temporary folder) whose resource fork, in its
// AppleDouble companion "._<name>", holds the bytes.
std::filesystem::path FileWithResourceForkBytes(const std::string& fork);

}  // namespace testsupport
