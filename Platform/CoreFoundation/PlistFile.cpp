/*
 * Loads a property list with libplist and copies it into a tree of Value objects, so nothing from
 * the library outlives the call. ReadFile reads the bytes and parses them, and Convert then walks
 * the nodes recursively. Strings, data buffers and keys that the library allocates are held by
 * owners that free them once their contents are copied.
 */
#include "CoreFoundation/PlistFile.h"

#include <plist/plist.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace plistfile {

namespace {

struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistHandle = std::unique_ptr<void, PlistDeleter>;

struct MallocDeleter {
    void operator()(char* text) const { free(text); }
};

// Answers an empty string when the library hands back no text, because raw then stays null.
std::string StringOf(plist_t node) {
    char* raw = nullptr;
    plist_get_string_val(node, &raw);
    std::unique_ptr<char, MallocDeleter> owned(raw);
    return owned ? std::string(owned.get()) : std::string();
}

// Nodes nested more than 64 levels below the root become kNone values, which bounds the recursion
// on deeply nested input.
Value Convert(plist_t node, int depth) {
    Value value;
    if (!node || depth > 64)
        return value;
    switch (plist_get_node_type(node)) {
    case PLIST_STRING:
        value.kind = Value::Kind::kString;
        value.text = StringOf(node);
        break;
    case PLIST_UINT: {
        uint64_t number = 0;
        plist_get_uint_val(node, &number);
        value.kind = Value::Kind::kInteger;
        // The unsigned 64-bit number is kept bit for bit in a signed field, so
        // 18446744073709551615 becomes -1.
        value.integer = static_cast<int64_t>(number);
        break;
    }
    case PLIST_REAL:
        value.kind = Value::Kind::kReal;
        plist_get_real_val(node, &value.real);
        break;
    case PLIST_BOOLEAN: {
        uint8_t flag = 0;
        plist_get_bool_val(node, &flag);
        value.kind = Value::Kind::kBoolean;
        value.boolean = flag != 0;
        break;
    }
    case PLIST_DATA: {
        char* bytes = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        std::unique_ptr<char, MallocDeleter> owned(bytes);
        value.kind = Value::Kind::kData;
        // The explicit length keeps zero bytes inside the data, which a C string copy would cut
        // off.
        if (owned)
            value.text.assign(owned.get(), static_cast<size_t>(length));
        break;
    }
    case PLIST_DATE: {
        int32_t seconds = 0, microseconds = 0;
        plist_get_date_val(node, &seconds, &microseconds);
        value.kind = Value::Kind::kDate;
        // For example, 5 seconds and 250000 microseconds give 5.25.
        value.real = seconds + microseconds / 1e6;
        break;
    }
    case PLIST_ARRAY: {
        value.kind = Value::Kind::kArray;
        uint32_t count = plist_array_get_size(node);
        for (uint32_t i = 0; i < count; ++i)
            value.items.push_back(Convert(plist_array_get_item(node, i), depth + 1));
        break;
    }
    case PLIST_DICT: {
        value.kind = Value::Kind::kDictionary;
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        std::unique_ptr<void, decltype(&free)> ownedIterator(iterator, &free);
        while (true) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, iterator, &key, &item);
            std::unique_ptr<char, MallocDeleter> ownedKey(key);
            // A null key or item marks the end of the dictionary.
            if (!ownedKey || !item)
                break;
            // The map copies the key before ownedKey frees it; if a key occurs twice, emplace
            // keeps the first entry.
            value.entries.emplace(ownedKey.get(), Convert(item, depth + 1));
        }
        break;
    }
    default:
        break;
    }
    return value;
}

}  // namespace

Value ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The parser takes a 32-bit length, so a larger file is refused rather than cut short by the
    // cast below.
    if (bytes.empty() || bytes.size() > UINT32_MAX)
        return {};
    // The root stays null if parsing fails, and Convert turns that into a kNone value.
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    PlistHandle owned(root);
    return Convert(owned.get(), 0);
}

}  // namespace plistfile
