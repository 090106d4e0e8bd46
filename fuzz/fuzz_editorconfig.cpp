// EditorConfig reading: the input is the ".editorconfig" of a folder, and
// the settings of a few files in it are looked up one by one and as the
// display settings of a document.

#include "FuzzSupport.h"

#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"
#include "documents/EditorConfigDisplaySettings.h"
#include "documents/XQEditorConfig.h"
#include "foundation/ObjectRef.h"
#include "scripting/CAERecord.h"

#include <filesystem>
#include <string>

namespace {

const char* const kFiles[] = {"files/project/main.c", "files/project/docs/read me.md", "files/project/Makefile"};
const char* const kKeys[] = {"charset", "indent_size", "tab_width", "indent_style", "end_of_line", "x-font-size"};

std::string& Root() {
    static std::string root;
    return root;
}

ObjectRef<CFURLRef> URLOf(const std::string& path) {
    return Adopt(CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault,
                                                         reinterpret_cast<const UInt8*>(path.data()),
                                                         CFIndex(path.size()), false));
}

void LookUp(const char* file) {
    auto url = URLOf(Root() + "/" + file);
    for (const char* key : kKeys) {
        auto name = Adopt(CFStringCreateWithCString(kCFAllocatorDefault, key, kCFStringEncodingUTF8));
        XQEditorConfig::stringValueForKey(const_cast<NSString*>(static_cast<CFStringRef>(name)),
                                          const_cast<NSURL*>(static_cast<CFURLRef>(url)));
        XQEditorConfig::numberValueForKey(const_cast<NSString*>(static_cast<CFStringRef>(name)),
                                          const_cast<NSURL*>(static_cast<CFURLRef>(url)));
    }
    CAETempRecord record;
    CollectEditorConfigDisplaySettings(url, &record);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Initialize(false);
    Root() = fuzzsupport::TemporaryFolder();
    std::filesystem::create_directories(Root() + "/files/project/docs");
    XQEditorConfig::initEditorConfig();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    fuzzsupport::WriteTemporaryFile("project/.editorconfig", data, size);
    // One by one (a parse each) for the first file, in one batch for all.
    LookUp(kFiles[0]);
    XQEditorConfig::performBatchOperation([] {
        for (const char* file : kFiles)
            LookUp(file);
    });
    return 0;
}
