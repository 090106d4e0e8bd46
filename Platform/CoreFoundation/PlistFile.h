#pragma once
// Reading a property-list file (XML or binary) into plain C++ values; private
// to the bundle and resource stand-ins, which need it before any collection
// objects exist.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace plistfile {

struct Value {
    enum class Kind { kNone, kString, kInteger, kReal, kBoolean, kData, kDate, kArray, kDictionary };
    Kind kind = Kind::kNone;
    std::string text;  // strings (UTF-8) and data bytes
    int64_t integer = 0;
    double real = 0;   // reals and dates (seconds since 2001)
    bool boolean = false;
    std::vector<Value> items;
    std::map<std::string, Value> entries;

    const Value* find(const std::string& key) const {
        auto found = entries.find(key);
        return found == entries.end() ? nullptr : &found->second;
    }
    bool isString() const { return kind == Kind::kString; }
};

// The file's root value; kind kNone when it cannot be read or parsed.
Value ReadFile(const std::string& path);

}  // namespace plistfile
