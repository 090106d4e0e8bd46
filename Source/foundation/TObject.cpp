/*
 * Drives an object's life from its reference count: the step from 0 to 1 in Retain runs the
 * set-up, and the step back to 0 in Release leads to Dispose, which finalizes and deletes. The
 * free functions wrap these two for pointers that may be null and for swapping one owned reference
 * for another.
 */
#include "foundation/TObject.h"

#include "foundation/Backtrace.h"
#include "foundation/DebugLog.h"
#include "foundation/Exception.h"
#include "foundation/PreferenceQueries.h"

#include <string>
#include <typeinfo>

// Pure virtual in the class, but derived destructors still call it, so it needs a body.
TObject::~TObject() = default;

void TObject::Retain() {
    if (fRefCount.fetch_add(1, std::memory_order_acq_rel) + 1 != 1)
        return;
    Initialize();
    // Set between the two calls so that PostInitialize already sees IsInitialized true; the
    // release store makes Initialize's writes visible to a thread that reads true.
    fInitialized.store(true, std::memory_order_release);
    PostInitialize();
}

void TObject::Release() {
    if (fRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1 != 0)
        return;
    // Another thread may have taken a reference meanwhile; then it owns the object.
    SInt32 expected = 0;
    // With the mark in place, a Retain and Release pair made during Finalize moves the count to
    // kDeadMark + 1 and back. It meets neither 1 nor 0, so neither set-up nor disposal starts
    // again.
    if (!fRefCount.compare_exchange_strong(expected, kDeadMark, std::memory_order_seq_cst))
        return;
    Dispose();
}

void TObject::Initialize() {}
void TObject::PostInitialize() {}
void TObject::Finalize() {}

void TObject::Dispose() {
    try {
        Finalize();
    } catch (Exception& e) {
        SystemLog("An exception was caught during object finalize:");
        e.Log(true);
    }
    // Stands after the handler so that an Exception from Finalize does not leak the object.
    delete this;
}

CFTypeRef TObject::GetDescriptiveName() { return nullptr; }

NSString* TObject::Description() {
    const char* typeName = typeid(*this).name();
    long count = GetRetainCount();
    CFStringRef text;
    if (CFTypeRef name = GetDescriptiveName())
        text = CFStringCreateWithFormat(kCFAllocatorDefault, nullptr, CFSTR("%s \"%@\" @ %p refcount %ld"), typeName,
                                        name, static_cast<void*>(this), count);
    else
        text = CFStringCreateWithFormat(kCFAllocatorDefault, nullptr, CFSTR("%s @ %p refcount %ld"), typeName,
                                        static_cast<void*>(this), count);
    return static_cast<NSString*>(_CFMutableObject(CFAutorelease(text)));
}

void TObject::NilObjectReference() {
    if (GetDiagnosticPreference(CFSTR("BacktraceNILObjectRef"))) {
        SystemLog("===\nTObject::NilObjectReference()\n");
        LogBacktrace();
    }
    RaiseOSErr(CODE_LOCATION, kNilObjectReferenceErr);
}

// ---------------------------------------------------------------------------

void LogReleaseFailure(const char* where) noexcept {
    // Building the message can itself throw, and an exception leaving a noexcept function would
    // end the program.
    try {
        SystemLog(std::string("An exception escaped from releasing an object in ") + where + "; it was ignored.");
    } catch (...) {
    }
}

TObject* TObjectRetain(TObject* object) {
    if (object)
        object->Retain();
    return object;
}

TObject* TObjectRetainNonNull(TObject* object) {
    object->Retain();
    return object;
}

TObject* TObjectRelease(TObject* object) {
    if (object)
        object->Release();
    return nullptr;
}

TObject* TObjectAssign(TObject* oldObject, TObject* newObject) {
    if (oldObject == newObject)
        return newObject;
    // Retain first: the old object may hold the last other reference to the new one.
    TObjectRetain(newObject);
    try {
        TObjectRelease(oldObject);
    } catch (...) {
        LogReleaseFailure("TObjectAssign");
    }
    return newObject;
}

TObject* TObjectAssignNewOld(TObject* newObject, TObject* oldObject) { return TObjectAssign(oldObject, newObject); }
