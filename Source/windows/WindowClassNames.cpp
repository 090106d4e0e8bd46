/*
 * Keeps two tables from window kind to name (class name and preference key base) and a list from
 * class name back to kind, in one process-wide registry behind one mutex. Registration checks its
 * arguments and copies the string before taking the lock, then files the copy; look-ups return the
 * registry's own pointer. Because those pointers are not retained for the caller, a name leaving a
 * table goes to the retired list instead of being released.
 */
#include "windows/WindowClassNames.h"

#include "foundation/ObjectRef.h"

#include <map>
#include <mutex>
#include <vector>

namespace {

struct Registry {
    std::mutex lock;
    std::map<OSType, ObjectRef<CFStringRef>> classNames;
    // Searched in order by comparing text, since a map keyed on CFStringRef would order by
    // pointer. A name appears here once.
    std::vector<std::pair<ObjectRef<CFStringRef>, OSType>> classCodes;
    std::map<OSType, ObjectRef<CFStringRef>> prefKeyBases;
    // Names replaced by a later registration: callers may still hold them.
    std::vector<ObjectRef<CFStringRef>> retired;
};

Registry& TheRegistry() {
    static Registry* registry = new Registry;  // lives for the process
    return *registry;
}

bool IsUsableName(CFStringRef name) { return name && CFStringGetLength(name) > 0; }

// A private immutable copy, so that a caller's mutable string changing later
// changes no registration.
ObjectRef<CFStringRef> CopyName(CFStringRef name) {
    return Adopt(CFStringCreateCopy(nullptr, name));
}

// The caller holds the lock. The replaced name goes to the retired list before it is overwritten,
// so a pointer given out by Find stays valid.
void Store(Registry& registry, std::map<OSType, ObjectRef<CFStringRef>>& table, OSType kind,
           const ObjectRef<CFStringRef>& name) {
    auto found = table.find(kind);
    if (found == table.end()) {
        table.emplace(kind, name);
        return;
    }
    registry.retired.push_back(found->second);
    found->second = name;
}

CFStringRef Find(const std::map<OSType, ObjectRef<CFStringRef>>& table, OSType kind) {
    auto found = table.find(kind);
    return found == table.end() ? nullptr : found->second.Get();
}

}  // namespace

OSStatus RegisterWindowClassName(CFStringRef name, OSType kind) {
    if (!IsUsableName(name) || kind == 0)
        return paramErr;
    ObjectRef<CFStringRef> copy = CopyName(name);
    if (!copy)
        return memFullErr;
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> hold(registry.lock);
    Store(registry, registry.classNames, kind, copy);
    // A name already listed takes the new kind in place: after "A" for 'aaaa' and then "A" for
    // 'bbbb', the code of "A" is 'bbbb', while classNames still gives "A" for both kinds.
    for (auto& entry : registry.classCodes) {
        if (CFStringCompare(entry.first.Get(), copy.Get(), 0) == kCFCompareEqualTo) {
            entry.second = kind;
            return noErr;
        }
    }
    registry.classCodes.emplace_back(copy, kind);
    return noErr;
}

CFStringRef LookUpWindowClassName(OSType kind) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> hold(registry.lock);
    return Find(registry.classNames, kind);
}

OSType LookUpWindowClassCode(CFStringRef name) {
    if (!name)
        return 0;
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> hold(registry.lock);
    for (const auto& entry : registry.classCodes)
        if (CFStringCompare(entry.first.Get(), name, 0) == kCFCompareEqualTo)
            return entry.second;
    return 0;
}

OSStatus RegisterWindowPrefKeyBase(OSType kind, CFStringRef base) {
    if (!IsUsableName(base) || kind == 0)
        return paramErr;
    ObjectRef<CFStringRef> copy = CopyName(base);
    if (!copy)
        return memFullErr;
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> hold(registry.lock);
    Store(registry, registry.prefKeyBases, kind, copy);
    return noErr;
}

CFStringRef GetWindowPrefKeyBase(OSType kind) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> hold(registry.lock);
    return Find(registry.prefKeyBases, kind);
}

void ForgetWindowClassNames() {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> hold(registry.lock);
    // The names are retired before clear() drops the tables' references. The classCodes list needs
    // no such step, as look-ups in it give out kinds and no strings.
    for (auto& entry : registry.classNames)
        registry.retired.push_back(entry.second);
    for (auto& entry : registry.prefKeyBases)
        registry.retired.push_back(entry.second);
    registry.classNames.clear();
    registry.classCodes.clear();
    registry.prefKeyBases.clear();
}
