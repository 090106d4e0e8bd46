#include "scripting/MAEWindowManager.h"

namespace {
MAEWindowManager* gWindowManager = nullptr;
}

MAEWindowManager::MAEWindowManager() { gWindowManager = this; }

MAEWindowManager::~MAEWindowManager() {
    if (gWindowManager == this)
        gWindowManager = nullptr;
}

MAEWindowManager* MAEWindowManager::Get() { return gWindowManager; }
