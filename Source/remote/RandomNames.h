#pragma once
// Names nobody can guess: random hexadecimal digits from the system's random
// source, for the askpass token and for the fresh names uploads go to.

#include <cstddef>
#include <string>

// Two digits per byte; empty when the random source cannot be read.
std::string RandomHexDigits(size_t bytes);

// The name an upload of the file at the path goes to before it is renamed
// over it: "<folder>/.<name>.quillet-<12 random digits>".
std::string FreshNameBeside(const std::string& path);
