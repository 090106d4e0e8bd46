/*
 * Answers one EditorConfig question at a time: the file URL becomes an absolute path, the path's
 * settings are parsed into a map, and the key is looked up there. Both public lookups go through
 * ValueFor, and the number variant then converts the text it gets. SettingsFor parses afresh
 * unless the process-wide batch depth is above zero, when it shares maps through the cache.
 * Because the depth is global, lookups from other threads also use the cache while a batch runs.
 */
#include "documents/XQEditorConfig.h"

#include <editorconfig/editorconfig.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace {

using Settings = std::map<std::string, std::string>;

struct Cache {
    std::mutex lock;
    // Counts nested batches; the parsed maps are kept only while it is above zero.
    int batchDepth = 0;
    std::map<std::string, std::shared_ptr<const Settings>> parsed;
};

Cache& TheCache() {
    static Cache cache;
    return cache;
}

struct HandleCloser {
    void operator()(void* handle) const { editorconfig_handle_destroy(static_cast<editorconfig_handle>(handle)); }
};

// Never returns null: a missing handle or a failed parse gives an empty map, so callers can search
// the result without a check.
std::shared_ptr<const Settings> Parse(const std::string& path) {
    auto settings = std::make_shared<Settings>();
    std::unique_ptr<void, HandleCloser> handle(editorconfig_handle_init());
    if (!handle)
        return settings;
    // A parse error leaves the file without settings; it is not the user's
    // document that is at fault.
    if (editorconfig_parse(path.c_str(), static_cast<editorconfig_handle>(handle.get())) != 0)
        return settings;
    int count = editorconfig_handle_get_name_value_count(static_cast<editorconfig_handle>(handle.get()));
    for (int i = 0; i < count; ++i) {
        const char* name = nullptr;
        const char* value = nullptr;
        editorconfig_handle_get_name_value(static_cast<editorconfig_handle>(handle.get()), i, &name, &value);
        if (name && value)
            (*settings)[name] = value;
    }
    return settings;
}

std::shared_ptr<const Settings> SettingsFor(const std::string& path) {
    Cache& cache = TheCache();
    {
        std::lock_guard lock(cache.lock);
        if (cache.batchDepth > 0) {
            auto found = cache.parsed.find(path);
            if (found != cache.parsed.end())
                return found->second;
        }
    }
    // Parsed without holding the lock, so a slow read does not block other threads. Two threads
    // may parse the same path at once; emplace keeps the first map and each caller returns its
    // own.
    std::shared_ptr<const Settings> settings = Parse(path);
    std::lock_guard lock(cache.lock);
    // The depth is tested again because the batch may have ended during the parse; an entry stored
    // then would survive into the next batch and hide later edits of the settings.
    if (cache.batchDepth > 0)
        cache.parsed.emplace(path, settings);
    return settings;
}

// The absolute path of a file URL; empty otherwise.
std::string PathOf(NSURL* location) {
    if (!location)
        return {};
    char path[PATH_MAX];
    if (!CFURLGetFileSystemRepresentation(location, true, reinterpret_cast<UInt8*>(path), sizeof path) ||
        path[0] != '/')
        return {};
    return path;
}

bool ValueFor(NSString* key, NSURL* location, std::string* value) {
    std::string path = PathOf(location);
    if (!key || path.empty())
        return false;
    // The shared pointer keeps the map alive even if another thread ends the batch and clears the
    // cache meanwhile.
    std::shared_ptr<const Settings> settings = SettingsFor(path);
    auto found = settings->find(CFStringGetUTF8(key));
    if (found == settings->end())
        return false;
    *value = found->second;
    return true;
}

}  // namespace

void XQEditorConfig::initEditorConfig() {
    Cache& cache = TheCache();
    std::lock_guard lock(cache.lock);
    cache.parsed.clear();
    cache.batchDepth = 0;
}

void XQEditorConfig::shutdownEditorConfig() {
    Cache& cache = TheCache();
    std::lock_guard lock(cache.lock);
    cache.parsed.clear();
}

void XQEditorConfig::performBatchOperation(const std::function<void()>& block) {
    if (!block)
        return;
    Cache& cache = TheCache();
    {
        std::lock_guard lock(cache.lock);
        ++cache.batchDepth;
    }
    // Ends the batch in a destructor, so the depth is lowered even when the block throws.
    struct EndBatch {
        Cache& cache;
        ~EndBatch() {
            std::lock_guard lock(cache.lock);
            if (--cache.batchDepth == 0)
                cache.parsed.clear();
        }
    } end{cache};
    block();
}

NSString* XQEditorConfig::stringValueForKey(NSString* key, NSURL* documentLocation) {
    std::string value;
    if (!ValueFor(key, documentLocation, &value))
        return nullptr;
    return NSString::stringWithUTF8String(value.c_str());
}

NSNumber* XQEditorConfig::numberValueForKey(NSString* key, NSURL* documentLocation) {
    std::string value;
    if (!ValueFor(key, documentLocation, &value) || value.empty())
        return nullptr;
    char* end = nullptr;
    // strtoll reports overflow through errno but never resets it, so an old error would otherwise
    // reject a good number.
    errno = 0;
    long long number = std::strtoll(value.c_str(), &end, 10);
    // The whole value must be digits: "4" gives 4, while "4x" stops at the x and gives nil. An
    // empty value is refused earlier, as it would pass this test as 0.
    if (errno != 0 || !end || *end != '\0')
        return nullptr;
    return NSNumber::numberWithLongLong(number);
}
