#pragma once
// What tests of scriptable windows and documents set up before their first
// object, as the application does at its start: the process's wildcard
// object accessor (made once, for the process's life) and the shared
// preferences.

#include "foundation/CPrefManager.h"
#include "scripting/AEAccessor.h"

namespace testsupport {

inline void MakeObjectAccessorAndPreferences() {
    static AEAccessor* accessor = new AEAccessor(typeWildCard, typeWildCard);  // lives for the process
    (void)accessor;
    if (!CPrefManager::Shared())
        CPrefManager::MakeShared();
}

}  // namespace testsupport
