#include "foundation/LocationInCode.h"

#include <cstring>
#include <string>

CFStringRef LocationInCode::CopyDescription() const {
    std::string text = std::string(sourcePath ? sourcePath : "(unknown file)") + ", line " + std::to_string(line);
    return CFStringCreateWithUTF8(text);
}

const char* LocationInCode::FileName() const {
    if (!sourcePath)
        return nullptr;
    const char* slash = std::strrchr(sourcePath, '/');
    return slash ? slash + 1 : sourcePath;
}
