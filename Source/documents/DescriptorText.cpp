/*
 * Turns an Apple event descriptor into a newly allocated, zero-terminated UTF-16 array in the
 * line-break form used inside the program. An object specifier is first resolved to a token, the
 * result is coerced to Unicode text, and the copied characters are then edited in place. Failures
 * are raised, not returned, and small holder objects dispose of the descriptors on every way out.
 */
#include "documents/DescriptorText.h"

#include "AppleEvents/AEObjectSupport.h"
#include "foundation/DocumentTextServices.h"
#include "foundation/Exception.h"

#include <cstring>
#include <new>

namespace {

// A descriptor disposed when it goes: as a token, or as a plain descriptor.
class StDescriptor {
public:
    // Starting from an empty descriptor lets the destructor run even if nothing was ever stored.
    explicit StDescriptor(bool isToken) : fIsToken(isToken) { AEInitializeDescInline(&fDesc); }
    ~StDescriptor() {
        if (fIsToken)
            AEDisposeToken(&fDesc);
        else
            AEDisposeDesc(&fDesc);
    }
    // A copy would dispose of the same descriptor twice.
    StDescriptor(const StDescriptor&) = delete;
    StDescriptor& operator=(const StDescriptor&) = delete;
    AEDesc* operator&() { return &fDesc; }
    const AEDesc& desc() const { return fDesc; }

private:
    AEDesc fDesc;
    bool fIsToken;
};

}  // namespace

UniChar* CopyDescTextAsUniChars(const AEDesc* descriptor, UInt32* count, LineBreakKind* kind) {
    if (!descriptor)
        RaiseOSErr(CODE_LOCATION, paramErr);
    // Declared outside the branch because source may point into it until the coercion is done.
    StDescriptor token(true);
    const AEDesc* source = descriptor;
    if (descriptor->descriptorType == typeObjectSpecifier) {
        OSErr err = AEResolve(descriptor, kAEIDoMinimum, &token);
        if (err != noErr)
            RaiseOSErr(CODE_LOCATION, err);
        source = &token.desc();
    }
    StDescriptor text(false);
    OSErr err = AECoerceDesc(source, typeUnicodeText, &text);
    if (err != noErr)
        RaiseOSErr(CODE_LOCATION, err);
    Size bytes = AEGetDescDataSize(&text.desc());
    size_t units = static_cast<size_t>(bytes) / sizeof(UniChar);
    // The extra unit is room for the terminating zero, so empty text still gives a valid array.
    UniChar* characters = new (std::nothrow) UniChar[units + 1];
    if (!characters)
        RaiseOSErr(CODE_LOCATION, memFullErr);
    err = AEGetDescData(&text.desc(), characters, static_cast<Size>(units * sizeof(UniChar)));
    if (err != noErr) {
        // The raw array has no owner yet, so it must be freed before the error is raised.
        delete[] characters;
        RaiseOSErr(CODE_LOCATION, err);
    }
    // A leading byte-order mark is not part of the text.
    size_t start = units > 0 && characters[0] == 0xFEFF ? 1 : 0;
    if (start)
        std::memmove(characters, characters + 1, (units - 1) * sizeof(UniChar));
    int style = kLineBreakStyleLF;
    UInt32 converted = ConvertLineBreaksToInternalForm(characters, static_cast<UInt32>(units - start), false, &style,
                                                       nullptr);
    characters[converted] = 0;
    if (count)
        *count = converted;
    if (kind)
        *kind = style;
    // The caller owns the array and must free it with delete[]; the count leaves out the
    // terminator.
    return characters;
}
