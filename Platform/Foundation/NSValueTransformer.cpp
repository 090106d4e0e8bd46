#include "Foundation/NSValueTransformer.h"

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/NSException.h"

#include <map>
#include <mutex>
#include <string>

namespace {

// Names to retained transformers; one per process, never destroyed (the
// transformers live as long as the process does).
struct Registry {
    std::mutex lock;
    std::map<std::u16string, NSValueTransformer*> transformers;
};

Registry& TheRegistry() {
    static Registry* registry = new Registry;
    return *registry;
}

}  // namespace

void NSValueTransformer::setValueTransformer(NSValueTransformer* transformer, const NSString* name) {
    if (!name)
        return;
    if (transformer)
        transformer->retain();
    NSValueTransformer* previous = nullptr;
    {
        Registry& registry = TheRegistry();
        std::lock_guard<std::mutex> guard(registry.lock);
        std::u16string key(name->view());
        auto found = registry.transformers.find(key);
        if (found != registry.transformers.end()) {
            previous = found->second;
            if (transformer)
                found->second = transformer;
            else
                registry.transformers.erase(found);
        } else if (transformer) {
            registry.transformers.emplace(std::move(key), transformer);
        }
    }
    if (previous)
        previous->release();
}

NSValueTransformer* NSValueTransformer::valueTransformerForName(const NSString* name) {
    if (!name)
        return nullptr;
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    auto found = registry.transformers.find(std::u16string(name->view()));
    return found == registry.transformers.end() ? nullptr : found->second;
}

NSArray* NSValueTransformer::valueTransformerNames() {
    NSMutableArray* names = NSMutableArray::array();
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    for (const auto& entry : registry.transformers)
        names->addObject(NSStringWithU16(entry.first));
    return names;
}

id NSValueTransformer::transformedValue(id value) const { return value; }

id NSValueTransformer::reverseTransformedValue(id value) const {
    if (!classAllowsReverseTransformation())
        NSException::raise(NSInvalidArgumentException, NSSTR("%s does not allow reverse transformation"), className());
    return transformedValue(value);
}
