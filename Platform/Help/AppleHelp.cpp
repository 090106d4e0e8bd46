/*
 * Maps help book names to folders and opens a book's page through Launch Services. Going to a page
 * finds the folder, checks the path, builds a file URL with an optional anchor and hands it over.
 * The book table has no lock.
 */
#include "Help/AppleHelp.h"

#include "CoreFoundation/CFURL.h"
#include "CoreServices/FileErrors.h"
#include "CoreServices/LaunchServicesOpen.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace {

std::map<std::string, std::filesystem::path>& Books() {
    static std::map<std::string, std::filesystem::path> books;
    return books;
}

std::string UTF8(CFStringRef text) { return text ? CFStringGetUTF8(text) : std::string(); }

struct CFReleaser {
    // unique_ptr calls its deleter only for a non-null pointer, so CFRelease is not reached with
    // null.
    void operator()(const void* object) const { CFRelease(object); }
};
template <class T> using CFHeld = std::unique_ptr<std::remove_pointer_t<T>, CFReleaser>;

// A page inside the book: no part of its path may climb out of it.
bool StaysInsideBook(const std::filesystem::path& page) {
    for (const auto& part : page)
        if (part == "..")
            return false;
    // Joining an absolute path to the folder with / would replace the folder altogether.
    return !page.is_absolute();
}

}  // namespace

OSStatus AHRegisterHelpBookFolder(CFStringRef bookName, const char* folderPath) {
    if (!bookName || !folderPath)
        return paramErr;
    std::error_code error;
    if (!std::filesystem::is_directory(folderPath, error))
        return fnfErr;
    Books()[UTF8(bookName)] = folderPath;
    return noErr;
}

OSStatus AHGotoPage(CFStringRef bookName, CFStringRef path, CFStringRef anchor) {
    if (!bookName)
        return paramErr;
    auto book = Books().find(UTF8(bookName));
    if (book == Books().end())
        return kAHBookNotFoundErr;
    // Only a null path selects the index page; an empty one is refused below.
    const std::filesystem::path page = path ? UTF8(path) : std::string("index.html");
    std::error_code error;
    // With the error argument, a file system failure counts as a missing page instead of throwing.
    if (page.empty() || !StaysInsideBook(page) || !std::filesystem::is_regular_file(book->second / page, error))
        return fnfErr;
    const std::string file = (book->second / page).lexically_normal().string();
    CFHeld<CFURLRef> pageURL(CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(file.data()), CFIndex(file.size()), false));
    if (pageURL && anchor && CFStringGetLength(anchor) > 0) {
        CFHeld<CFStringRef> text(
            CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@#%@"), CFURLGetString(pageURL.get()), anchor));
        // Should no URL come out of the joined text, pageURL becomes null and the test below
        // answers paramErr.
        pageURL.reset(CFURLCreateWithString(nullptr, text.get(), nullptr));
    }
    if (!pageURL)
        return paramErr;
    return LSOpenCFURLRef(pageURL.get(), nullptr);
}

void AHForgetHelpBooks() { Books().clear(); }
