#include "languages/RunKinds.h"

#include "CoreFoundation/CFDictionary.h"

#include <mutex>

namespace {

struct ConversionCache {
    std::mutex mutex;
    NSMutableDictionary* answers = new NSMutableDictionary();
};

// The replacement, with earlier answers kept for the process.
NSString* ConvertWithCache(ConversionCache& cache, NSString* text, NSString* from, NSString* to) {
    if (!text)
        return nullptr;
    std::lock_guard<std::mutex> lock(cache.mutex);
    if (id known = cache.answers->objectForKey(text))
        return static_cast<NSString*>(known->retain()->autorelease());
    NSString* converted = text->stringByReplacingOccurrencesOfString(from, to);
    cache.answers->setObject(converted, text);
    return converted;
}

ConversionCache& ColorKeyCache() {
    static ConversionCache* const cache = new ConversionCache();
    return *cache;
}

ConversionCache& RunKindCache() {
    static ConversionCache* const cache = new ConversionCache();
    return *cache;
}

}  // namespace

NSString* RunKindColorKey(NSString* runKind) {
    return ConvertWithCache(ColorKeyCache(), runKind, NSSTR("."), NSSTR("\u2022"));
}

NSString* RunKindForColorKey(NSString* colorKey) {
    return ConvertWithCache(RunKindCache(), colorKey, NSSTR("\u2022"), NSSTR("."));
}
