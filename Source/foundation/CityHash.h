#pragma once
// CityHash 1.1 (CityHash32 and CityHash64), the published non-cryptographic
// string hashes, over little-endian reads of the bytes: the values are the
// same on every machine.

#include <cstddef>
#include <cstdint>

uint32_t CityHash32(const void* bytes, size_t length);
uint64_t CityHash64(const void* bytes, size_t length);
