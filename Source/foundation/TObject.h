#pragma once
// TObject: the root of the long-lived model objects. The reference count is
// intrusive and atomic, and the life has two phases: construction only sets
// fields; Initialize and PostInitialize run when the first reference is taken,
// Finalize and the destructor when the last one goes.
//
// Objects are created with `new (std::nothrow)` (report memFullErr when it
// answers null), then given their first reference by TObjectRetain or a
// SmartPtr. An object that is never retained is never initialized.

#include "CoreFoundation/CFString.h"

#include <atomic>

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;

    // Takes one counted reference; the first one runs Initialize, then PostInitialize.
    void Retain();
    // Drops one counted reference; the last one runs Dispose (exactly once).
    void Release();

    // Second-phase set-up, run on the first retain.
    virtual void Initialize();
    // Runs right after Initialize, once IsInitialized answers true.
    virtual void PostInitialize();
    // Tear-down before deletion.
    virtual void Finalize();
    // Finalize (an Exception it throws is logged and swallowed), then delete.
    virtual void Dispose();
    // Debugging text: "<type> "<name>" @ <address> refcount <n>" (autoreleased).
    virtual NSString* Description();
    // The object Description shows in quotes; null here.
    virtual CFTypeRef GetDescriptiveName();

    // Called where a required counted reference is null: raises kNilObjectReferenceErr.
    [[noreturn]] static void NilObjectReference();

    bool IsInitialized() const { return fInitialized.load(std::memory_order_acquire); }
    SInt32 GetRetainCount() const { return fRefCount.load(std::memory_order_relaxed); }

    // The count once disposal has begun (added to the references taken during it).
    static constexpr SInt32 kDeadMark = INT32_MIN;

protected:
    virtual ~TObject() = 0;

private:
    std::atomic<SInt32> fRefCount{0};
    std::atomic<bool> fInitialized{false};
};

// ---------------------------------------------------------------------------
// Free functions. They act on the TObject part of the object they are given.

// Retains when not null; answers the pointer.
TObject* TObjectRetain(TObject* object);
// Retains without the null test.
TObject* TObjectRetainNonNull(TObject* object);
// Releases when not null; answers null (store it back into the variable).
TObject* TObjectRelease(TObject* object);
// Retains the new object, then releases the old one (nothing when they are the
// same); answers the new one. Should releasing the old object throw, the
// failure is logged and swallowed: the caller stores the answer as its new,
// owned reference, so it must get it.
TObject* TObjectAssign(TObject* oldObject, TObject* newObject);
// The same with the arguments the other way round.
TObject* TObjectAssignNewOld(TObject* newObject, TObject* oldObject);

template <class T> T* TObjectRetain(T* object) {
    TObjectRetain(static_cast<TObject*>(object));
    return object;
}
template <class T> T* TObjectRelease(T* object) {
    TObjectRelease(static_cast<TObject*>(object));
    return nullptr;
}
