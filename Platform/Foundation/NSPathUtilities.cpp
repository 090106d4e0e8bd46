/*
 * Turns folder paths from the Folders module into autoreleased strings. The search function maps a
 * directory constant to a Folders place and asks for its path in the user and then the local
 * domain. The users' directory is instead derived from the home folder.
 */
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
    // Without this check an empty answer would become "/", the root folder.
    if (folder.empty())
        return nullptr;
    return Autoreleased(folder + "/");
}

NSArray* NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory directory, NSSearchPathDomainMask domainMask,
                                             bool expandTilde) {
    NSMutableArray* paths = NSMutableArray::array();
    auto add = [&](Folders::Place place, Folders::Domain domain, bool isUser) {
        std::string path = Folders::PathOf(place, domain);
        // A place without a path is left out, so the array can be shorter than the number of
        // domains asked for.
        if (path.empty())
            return;
        NSString* text = Autoreleased(path);
        paths->addObject(isUser && !expandTilde ? text->stringByAbbreviatingWithTildeInPath() : text);
    };
    Folders::Place place;
    switch (directory) {
    case NSLibraryDirectory:
        place = Folders::Place::kLibrary;
        break;
    case NSCachesDirectory:
        place = Folders::Place::kCaches;
        break;
    case NSApplicationSupportDirectory:
        place = Folders::Place::kApplicationSupport;
        break;
    case NSUserDirectory:
        if (domainMask & NSLocalDomainMask) {
            std::string home = Folders::HomeFolder();
            // The parent of the home folder: "/home/user" gives "/home". For "/user" the slash is
            // at 0 and the cut would leave nothing, so "/" is used.
            size_t slash = home.rfind('/');
            if (slash != std::string::npos)
                paths->addObject(Autoreleased(slash == 0 ? "/" : home.substr(0, slash)));
        }
        return paths;
    // Other directory constants give an empty array, not null.
    default:
        return paths;
    }
    if (domainMask & NSUserDomainMask)
        add(place, Folders::Domain::kUser, true);
    if (domainMask & NSLocalDomainMask)
        add(place, Folders::Domain::kLocal, false);
    return paths;
}
