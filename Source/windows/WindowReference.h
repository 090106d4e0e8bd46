#pragma once
// StWindowReference: one counted reference on a window for a scope.

#include "windows/CWindow.h"

// Holds one counted reference for the scope (nothing for no window, nor for
// a window that is not counted, such as one made on the stack).
class StWindowReference {
public:
    explicit StWindowReference(CWindow* window)
        : fWindow(window && window->GetRetainCount() > 0 ? window : nullptr) {
        TObjectRetain(static_cast<TObject*>(fWindow));
    }
    ~StWindowReference() { TObjectRelease(static_cast<TObject*>(fWindow)); }
    StWindowReference(const StWindowReference&) = delete;
    StWindowReference& operator=(const StWindowReference&) = delete;

private:
    CWindow* fWindow;
};
