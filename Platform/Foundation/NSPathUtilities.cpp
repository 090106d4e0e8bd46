#include "Foundation/NSPathUtilities.h"

#include "CoreServices/Folders.h"

namespace {

NSString* Autoreleased(const std::string& utf8) {
    return const_cast<NSString*>(static_cast<const NSString*>(CFAutorelease(CFStringCreateWithUTF8(utf8))));
}

}  // namespace

NSString* NSHomeDirectory() { return Autoreleased(Folders::HomeFolder()); }

NSString* NSTemporaryDirectory() {
    std::string folder = Folders::TemporaryItemsFolder();
    if (folder.empty())
        return nullptr;
    return Autoreleased(folder + "/");
}
