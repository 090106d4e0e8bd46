/*
 * Holds function names in a growing buffer of UTF-16 units, supplies the module that stands in
 * when a language has none, and finds the module for a language code. Strings are copied out of
 * their CFString and then take the same append path as raw units. Callers keep offsets, not
 * pointers, since the block can move when it grows. The lookup asks the installed resolver first
 * and falls back to the one shared null module, so callers need no null check.
 */
#include "textengine/CLanguageModule.h"

#include "textengine/CFoldList.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
// Atomic, so that one thread can install a resolver while another looks a module up.
std::atomic<LanguageModuleResolver> gResolver{nullptr};
}

OSErr XQLMTokenBufferReset(XQLMTokenBuffer* buffer) {
    if (!buffer || (buffer->usedSize > 0 && !buffer->data) || buffer->usedSize > buffer->capacity)
        return paramErr;
    // Only the count goes back to zero; the block and its capacity stay for the next fill.
    buffer->usedSize = 0;
    return noErr;
}

OSErr XQLMTokenBufferAppend(XQLMTokenBuffer* buffer, const UniChar* units, UInt32 count, UInt32* offset) {
    if (!buffer || (!units && count > 0) || buffer->locked)
        return paramErr;
    const UInt64 bytes = static_cast<UInt64>(count) * sizeof(UniChar);
    // Summed in 64 bits, so that a total too large for the 32-bit size fields is caught below and
    // doesn't wrap round.
    const UInt64 needed = buffer->usedSize + bytes;
    if (needed > UINT32_MAX)
        return memFullErr;
    if (needed > buffer->capacity) {
        // By half of what it holds at least, so that a scan of a long text
        // copies it a few times over, not once for each step.
        const UInt64 step = buffer->growthStep ? buffer->growthStep : 4096;
        // With 4096 bytes held, a step of 4096 and 4100 needed, wanted is 6144 and the capacity
        // rounds up to 8192. The cap at UINT32_MAX still covers needed, which was tested above.
        const UInt64 wanted = std::max<UInt64>(needed, UInt64(buffer->capacity) + buffer->capacity / 2);
        const UInt64 capacity = std::min<UInt64>(UINT32_MAX, (wanted + step - 1) / step * step);
        // Kept apart until it is known to be good: when realloc fails the old block is still valid
        // and the buffer stays as it was.
        auto* grown = static_cast<UniChar*>(std::realloc(buffer->data, capacity));
        if (!grown)
            return memFullErr;
        buffer->data = grown;
        buffer->capacity = static_cast<UInt32>(capacity);
    }
    // Taken before usedSize moves on: with 10 bytes used the new units start at offset 5.
    if (offset)
        *offset = buffer->usedSize / sizeof(UniChar);
    if (count > 0)
        std::memcpy(reinterpret_cast<UInt8*>(buffer->data) + buffer->usedSize, units, bytes);
    buffer->usedSize = static_cast<UInt32>(needed);
    return noErr;
}

OSErr XQLMTokenBufferAppendString(XQLMTokenBuffer* buffer, CFStringRef string, UInt32* offset) {
    if (!string)
        return paramErr;
    const CFIndex length = CFStringGetLength(string);
    std::vector<UniChar> units(static_cast<size_t>(length));
    CFStringGetCharacters(string, CFRangeMake(0, length), units.data());
    return XQLMTokenBufferAppend(buffer, units.data(), static_cast<UInt32>(length), offset);
}

void XQLMTokenBufferDispose(XQLMTokenBuffer* buffer) {
    if (!buffer)
        return;
    std::free(buffer->data);
    buffer->data = nullptr;
    buffer->capacity = 0;
    buffer->usedSize = 0;
}

CNullLanguageModule* CNullLanguageModule::Get() {
    static CNullLanguageModule module;
    return &module;
}

// Clearing takes the place of a scan, so that no entries from an earlier module stay behind.
OSErr CNullLanguageModule::ScanFunctions(CTextStorage*, UInt32, VArray<XQLMProcInfo>* functions,
                                         XQLMTokenBuffer* tokens, CFoldList* folds) {
    if (functions)
        functions->RemoveAllItems();
    if (tokens)
        XQLMTokenBufferReset(tokens);
    return folds ? folds->RemoveAll() : noErr;
}

OSErr CNullLanguageModule::ScanFoldRanges(CTextStorage*, CFoldList* folds) {
    return folds ? folds->RemoveAll() : noErr;
}

OSErr CNullLanguageModule::RecalculateRuns(SInt32, SInt32 newLength, SInt32 editOffset, CTextStorage*, RunArray**,
                                           SInt32* endOffset) {
    // Nothing is recoloured, so the redraw bound is simply the end of the new text.
    if (endOffset)
        *endOffset = editOffset + newLength;
    return noErr;
}

void CNullLanguageModule::DisposeRuns(RunArray** runs) {
    if (runs)
        *runs = nullptr;  // the null module never makes runs
}

bool CNullLanguageModule::IsLanguageSpecificPreferenceKey(CFStringRef changedKey, CFStringRef key) const {
    return changedKey && key && CFStringCompare(changedKey, key, 0) == kCFCompareEqualTo;
}

void SetLanguageModuleResolver(LanguageModuleResolver resolver) { gResolver.store(resolver); }

CLanguageModule* FindLanguageModule(OSType languageCode) {
    if (languageCode != 'null' && languageCode != 0)
        if (LanguageModuleResolver resolver = gResolver.load())
            if (CLanguageModule* module = resolver(languageCode))
                return module;
    return CNullLanguageModule::Get();
}

const CFStringRef kXQLMCodeRunKind = CFSTR("com.orvane.xqlm.code");
