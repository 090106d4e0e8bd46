#pragma once
// What every plug-in's entry function has in common: the checks of the two
// blocks, the message code, and one exception frame so that nothing a
// scanner throws (a history range error, an allocation failure) crosses the
// C entry into the host. A failed check or an exception gives -50 with
// nothing written.

#include "languages/XQLMInterface.h"

#include <exception>

#define XQLM_PLUGIN_ENTRY extern "C" __attribute__((visibility("default")))

enum : OSErr {
    kXQLMMessageRefused = userCanceledErr,  // -128: the module refuses the message
};

// Whether the host's blocks are of this layout.
inline bool XQLMBlocksAreUsable(const XQLMParamBlock* block, const XQLMCallbackBlock* callbacks) {
    return XQLMCheckParamBlock(block) == noErr && XQLMCheckCallbackBlock(callbacks) == noErr;
}

// The message code: the low byte of the message field.
inline UInt8 XQLMMessageCode(const XQLMParamBlock& block) { return UInt8(block.message & 0xFF); }

// Runs work (a callable answering OSErr) inside the frame: -50 when the
// blocks are not usable or when work throws.
template <typename Work>
OSErr XQLMRunEntry(XQLMParamBlock* block, const XQLMCallbackBlock* callbacks, Work&& work) noexcept {
    if (!XQLMBlocksAreUsable(block, callbacks))
        return paramErr;
    try {
        return work(*block, *callbacks);
    } catch (...) {
        return paramErr;
    }
}

// Whether a run kind is one of a set of kinds (compared by contents).
template <size_t N>
bool XQLMRunKindIsOneOf(const NSString* kind, NSString* const (&kinds)[N]) {
    if (!kind)
        return false;
    for (NSString* member : kinds)
        if (kind->isEqualToString(member))
            return true;
    return false;
}
