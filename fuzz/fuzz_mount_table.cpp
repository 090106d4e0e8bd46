// The mount table (/proc/self/mountinfo): every line of the input read as a
// line of the table, and the file-system type of what reads classified.

#include "FuzzSupport.h"

#include "CoreServices/MountTable.h"

#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Initialize(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string table(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= table.size()) {
        size_t end = table.find('\n', start);
        if (end == std::string::npos)
            end = table.size();
        mounts::MountInfoLine line;
        if (mounts::ParseMountInfoLine(table.substr(start, end - start), &line)) {
            (void)mounts::IsNetworkFileSystemType(line.entry.fileSystemType);
            (void)mounts::VolumeKindOfType(line.entry.fileSystemType);
        }
        start = end + 1;
    }
    return 0;
}
