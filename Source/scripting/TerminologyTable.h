#pragma once
// A growable table of pointers in a Memory Manager handle: a 32-bit count
// followed by that many pointers (unaligned; read and written bytewise).
// Growing the table raises the Memory Manager's error.

#include "Memory/MacMemory.h"

class TerminologyTableBase {
public:
    TerminologyTableBase();
    TerminologyTableBase(const TerminologyTableBase&) = delete;
    TerminologyTableBase& operator=(const TerminologyTableBase&) = delete;
    ~TerminologyTableBase();

    UInt32 Count() const;
    // The pointer at the 0-based index; null beyond the count.
    void* At(UInt32 index) const;
    bool Contains(const void* item) const;
    void Append(const void* item);
    // Appends unless the pointer is there already; answers whether it was added.
    bool AppendUnique(const void* item);
    Handle GetHandle() const { return fHandle; }

private:
    void SetCount(UInt32 count);

    Handle fHandle;
};

template <class T> class TerminologyTable : public TerminologyTableBase {
public:
    T* At(UInt32 index) const { return static_cast<T*>(TerminologyTableBase::At(index)); }
    void Append(T* item) { TerminologyTableBase::Append(item); }
    bool AppendUnique(T* item) { return TerminologyTableBase::AppendUnique(item); }
};
