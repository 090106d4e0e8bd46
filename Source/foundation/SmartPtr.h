#pragma once
// SmartPtr<T>: one counted reference to a TObject-derived T.

#include "foundation/TObject.h"

#include <utility>

void LogReleaseFailure(const char* where) noexcept;  // TObject.cpp

template <class T> class SmartPtr {
public:
    SmartPtr() = default;
    SmartPtr(std::nullptr_t) {}
    SmartPtr(T* object) : fObject(object) { Retain(fObject); }
    SmartPtr(const SmartPtr& other) : SmartPtr(other.fObject) {}
    template <class U> SmartPtr(const SmartPtr<U>& other) : SmartPtr(other.Get()) {}
    SmartPtr(SmartPtr&& other) noexcept : fObject(std::exchange(other.fObject, nullptr)) {}
    ~SmartPtr() {
        try {
            Release(fObject);
        } catch (...) {
            LogReleaseFailure("~SmartPtr");
        }
    }

    SmartPtr& operator=(T* object) {
        Assign(object);
        return *this;
    }
    SmartPtr& operator=(const SmartPtr& other) {
        Assign(other.fObject);
        return *this;
    }
    SmartPtr& operator=(SmartPtr&& other) {
        if (this != &other) {
            T* old = std::exchange(fObject, std::exchange(other.fObject, nullptr));
            Release(old);
        }
        return *this;
    }

    T* Get() const { return fObject; }
    T* operator->() const { return fObject; }
    T& operator*() const { return *fObject; }
    operator T*() const { return fObject; }
    explicit operator bool() const { return fObject != nullptr; }

    // Gives up the reference without releasing it.
    T* Detach() { return std::exchange(fObject, nullptr); }

private:
    static void Retain(T* object) {
        if (object)
            static_cast<TObject*>(object)->Retain();
    }
    static void Release(T* object) {
        if (object)
            static_cast<TObject*>(object)->Release();
    }
    // The new object is retained and stored before the old one is released, so
    // the holder owns what it holds even when that release throws.
    void Assign(T* object) {
        if (object == fObject)
            return;
        Retain(object);
        T* old = std::exchange(fObject, object);
        Release(old);
    }

    T* fObject = nullptr;
};
