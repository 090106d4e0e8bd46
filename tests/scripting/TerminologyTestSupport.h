#pragma once
// Helpers of the terminology tests: running the dictionary compiler on a
// source text, and holding resource bytes right before an inaccessible page,
// so that a read past their end faults instead of passing unnoticed.

#include "CoreFoundation/CFBase.h"
#include "Memory/MacMemory.h"

#include <string>
#include <vector>

namespace termtest {

struct CompileResult {
    int status = -1;     // the compiler's exit status
    std::string bytes;   // the resource it wrote (empty when it failed)
    std::string errors;  // what it wrote to standard error
};

// Runs the build's aete-compiler on the source text in a temporary folder.
CompileResult Compile(const std::string& source);
// The same; a failure to compile fails the calling test.
std::string CompileOrFail(const std::string& source);

// The bytes of the build's compiled application dictionary.
std::string ApplicationDictionaryBytes();

// A new handle with a copy of the bytes (the caller disposes of it).
Handle HandleWithBytes(const std::string& bytes);

// A copy of the bytes that ends exactly where an inaccessible page begins.
class GuardedBytes {
public:
    explicit GuardedBytes(const std::string& bytes);
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;
    ~GuardedBytes();

    const void* data() const { return fData; }
    Size size() const { return fSize; }

private:
    char* fMapping = nullptr;
    size_t fMappingSize = 0;
    const char* fData = nullptr;
    Size fSize = 0;
};

// The codes of a zero-terminated code list in a handle, the terminator left out.
std::string CodesText(Handle codes);
// "'abcd' 'efgh'" for a list of codes.
std::string CodesText(const std::vector<UInt32>& codes);

}  // namespace termtest
