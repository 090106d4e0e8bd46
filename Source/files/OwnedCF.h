#pragma once
// OwnedCF<T>: the holder of one owned (+1) CoreFoundation reference inside the
// files layer, which sits below the foundation's ObjectRef. Own takes a
// Create or Copy result without retaining it again; the holder releases it
// when it goes, and release() hands it back out for a +1 answer.

#include "CoreFoundation/CFBase.h"

#include <memory>
#include <type_traits>

struct CFReleaseWhenGone {
    void operator()(const void* object) const {
        if (object)
            CFRelease(object);
    }
};

template <class T> using OwnedCF = std::unique_ptr<std::remove_pointer_t<T>, CFReleaseWhenGone>;

template <class T> OwnedCF<T> Own(T owned) { return OwnedCF<T>(owned); }
