#include "scripting/StSaveQuestion.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<const void*>& KeysAsking() {
    static std::vector<const void*> keys;
    return keys;
}

}  // namespace

StSaveQuestion::StSaveQuestion(const void* key) : fKey(key) {
    if (fKey)
        KeysAsking().push_back(fKey);
}

StSaveQuestion::~StSaveQuestion() {
    if (!fKey)
        return;
    auto& keys = KeysAsking();
    auto found = std::find(keys.begin(), keys.end(), fKey);
    if (found != keys.end())
        keys.erase(found);
}

bool StSaveQuestion::IsUp(const void* key) {
    const auto& keys = KeysAsking();
    return key && std::find(keys.begin(), keys.end(), key) != keys.end();
}
