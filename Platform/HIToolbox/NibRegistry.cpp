/*
 * Maps a pair of nib name and window name to a builder function, and makes a window by running it.
 * Registration writes the pair into one mutex-guarded registry for the process. A nib reference
 * holds just a name, checked against the registry when the reference is made. The builder is
 * looked up afresh for each window, so windows registered after the reference was made are found
 * too.
 */
#include "HIToolbox/NibRegistry.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>

struct OpaqueIBNibRef {
    std::string name;
};

namespace {

using NibKey = std::pair<std::string, std::string>;

std::string Utf8(CFStringRef string) {
    if (!string)
        return {};
    const CFIndex length = CFStringGetLength(string);
    // Room for the longest possible encoding plus the terminator; the resize below cuts the string
    // to the bytes written.
    std::string buffer(size_t(CFStringGetMaximumSizeForEncoding(length, kCFStringEncodingUTF8)) + 1, '\0');
    if (!CFStringGetCString(string, buffer.data(), CFIndex(buffer.size()), kCFStringEncodingUTF8))
        return {};
    buffer.resize(std::char_traits<char>::length(buffer.c_str()));
    return buffer;
}

OSStatus BuildBasicDocumentWindow(WindowRef* outWindow) {
    // In QuickDraw's order of top, left, bottom, right this is 500 high and 660 wide.
    const QDRect content = {80, 60, 580, 720};
    return CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &content, outWindow);
}

struct Registry {
    std::mutex lock;
    std::map<NibKey, NibWindowBuilder> builders;

    Registry() { builders[{"BasicWindows", "BasicDocumentWindow"}] = BuildBasicDocumentWindow; }

    bool HasNib(const std::string& nib) {
        std::lock_guard guard(lock);
        for (const auto& entry : builders)
            if (entry.first.first == nib)
                return true;
        return false;
    }
    NibWindowBuilder Find(const NibKey& key) {
        std::lock_guard guard(lock);
        auto found = builders.find(key);
        return found == builders.end() ? NibWindowBuilder() : found->second;
    }
};

// The function-local static is built on first use, so static initialisers in other sources may
// register windows before main runs.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

void RegisterNibWindow(CFStringRef nibName, CFStringRef windowName, NibWindowBuilder builder) {
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    registry.builders[{Utf8(nibName), Utf8(windowName)}] = std::move(builder);
}

bool UnregisterNibWindow(CFStringRef nibName, CFStringRef windowName) {
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    return registry.builders.erase({Utf8(nibName), Utf8(windowName)}) > 0;
}

OSStatus CreateNibReferenceWithCFBundle(CFBundleRef, CFStringRef nibName, IBNibRef* outNib) {
    if (!nibName || !outNib)
        return paramErr;
    *outNib = nullptr;
    std::string name = Utf8(nibName);
    if (!TheRegistry().HasNib(name))
        return kIBCarbonRuntimeCantFindNibFile;
    *outNib = new OpaqueIBNibRef{std::move(name)};
    return noErr;
}

OSStatus CreateNibReference(CFStringRef nibName, IBNibRef* outNib) {
    return CreateNibReferenceWithCFBundle(nullptr, nibName, outNib);
}

OSStatus CreateWindowFromNib(IBNibRef nib, CFStringRef windowName, WindowRef* outWindow) {
    if (!nib || !windowName || !outWindow)
        return paramErr;
    *outWindow = nullptr;
    // Find returns a copy, so the builder runs with the registry unlocked and may itself register
    // or remove windows.
    NibWindowBuilder builder = TheRegistry().Find({nib->name, Utf8(windowName)});
    if (!builder)
        return kIBCarbonRuntimeCantFindObject;
    return builder(outWindow);
}

void DisposeNibReference(IBNibRef nib) { delete nib; }
