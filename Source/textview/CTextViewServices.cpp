// CTextView: the system services. A service is given the selected text as
// UTF-16 ('utxt') and UTF-8 ('utf8') and may hand text back, which replaces
// the selection (every range of a multiple one) as one "Service" step.
// The services' scrap is a pasteboard; a flavour type 'ABCD' is its flavour
// "CorePasteboardFlavorType 0x41424344", on the item 1.

#include "textview/CTextView.h"

#include "foundation/CRangeList.h"
#include "foundation/DocumentTextServices.h"
#include "foundation/Exception.h"

#include <memory>
#include <vector>

namespace {

// The same two codes serve for offering, reading and writing, so the types announced to a service
// match the flavours exchanged with it.
constexpr OSType kUTF8Flavor = 'utf8';
constexpr OSType kUTF16Flavor = 'utxt';
const PasteboardItemID kServiceItem = reinterpret_cast<PasteboardItemID>(uintptr_t(1));

// Eight uppercase hex digits, padded with zeros: 'utf8' gives "CorePasteboardFlavorType
// 0x75746638". Reader and writer must build the name the same way to find each other's data.
ObjectRef<CFStringRef> FlavorName(OSType type) {
    return Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("CorePasteboardFlavorType 0x%08X"), unsigned(type)));
}

// Any error, a flavour that isn't there included, comes back as an empty reference, which lets
// ReadServiceText go on to the next flavour.
ObjectRef<CFDataRef> CopyServiceFlavor(PasteboardRef scrap, OSType type) {
    CFDataRef data = nullptr;
    if (PasteboardCopyItemFlavorData(scrap, kServiceItem, FlavorName(type).Get(), &data) != noErr)
        return {};
    return Adopt(data);
}

// The scrap's text as UTF-16 characters: 'utf8' first, else 'utxt' (host
// order, an even byte count).
OSStatus ReadServiceText(PasteboardRef scrap, std::vector<UniChar>* chars) {
    // Once 'utf8' data is present it decides the result: if it can't be turned into a string,
    // 'utxt' is not tried.
    if (ObjectRef<CFDataRef> utf8 = CopyServiceFlavor(scrap, kUTF8Flavor); utf8.IsValid()) {
        ObjectRef<CFStringRef> text = Adopt(CFStringCreateWithBytes(
            nullptr, CFDataGetBytePtr(utf8.Get()), CFDataGetLength(utf8.Get()), kCFStringEncodingUTF8, false));
        if (text.IsNull())
            return memFullErr;
        // The length counts UTF-16 units, so a character beyond the basic plane takes two places.
        chars->resize(size_t(CFStringGetLength(text.Get())));
        CFStringGetCharacters(text.Get(), CFRangeMake(0, CFIndex(chars->size())), chars->data());
        return noErr;
    }
    if (ObjectRef<CFDataRef> utf16 = CopyServiceFlavor(scrap, kUTF16Flavor); utf16.IsValid()) {
        // Half a unit can't be text, so an odd count is refused before chars is touched. 10 bytes
        // give 5 units.
        const CFIndex bytes = CFDataGetLength(utf16.Get());
        if (bytes % 2)
            return paramErr;
        const auto* units = reinterpret_cast<const UniChar*>(CFDataGetBytePtr(utf16.Get()));
        chars->assign(units, units + bytes / 2);
        return noErr;
    }
    return noTypeErr;
}

}  // namespace

// With nothing selected the answer is false but err is noErr: having nothing to offer is no
// failure. The types are appended, so entries already in the list stay.
bool CTextView::GetServiceCopyTypes(std::vector<OSType>* types, OSStatus* err) {
    *err = noErr;
    if (!HasNonEmptySelection() && !HasMultipleSelection())
        return false;
    types->push_back(kUTF8Flavor);
    types->push_back(kUTF16Flavor);
    return true;
}

// The order of this list doesn't decide what gets read: ReadServiceText looks for 'utf8' first in
// any case.
bool CTextView::GetServicePasteTypes(std::vector<OSType>* types, OSStatus* err) {
    if (!CanModifyText())
        return false;
    *err = noErr;
    types->push_back(kUTF16Flavor);
    types->push_back(kUTF8Flavor);
    return true;
}

// The text is read and its line breaks converted before the document is touched, so unreadable
// data leaves the text as it was.
OSStatus CTextView::ServicePaste(PasteboardRef scrap) {
    if (!scrap)
        return paramErr;
    std::vector<UniChar> chars;
    if (OSStatus status = ReadServiceText(scrap, &chars))
        return status;
    // The conversion works in place and returns the new length, to which the vector is cut.
    chars.resize(ConvertLineBreaksToInternalForm(chars.data(), UInt32(chars.size()), false, nullptr, nullptr));
    // Raised errors end here and become the returned status, whether they come from the checks
    // below or from deeper calls.
    try {
        std::unique_ptr<CRangeList> insertion;
        // The ranges are worked out from the converted characters before the insertion, and
        // selected only after it has succeeded. For a single selection the list stays null and the
        // selection is left as InsertChars makes it.
        if (HasMultipleSelection()) {
            CRangeList* made = nullptr;
            if (OSErr err = MakeInsertionRanges(chars.data(), SInt32(chars.size()), &made, false))
                RaiseOSErr(CODE_LOCATION, err);
            insertion.reset(made);
        }
        if (OSStatus status = InsertChars(chars.data(), SInt32(chars.size()), CFSTR("Service"), false))
            RaiseOSErr(CODE_LOCATION, status);
        if (insertion)
            SetSelectionRanges(insertion.get());
    } catch (const Exception& exception) {
        return exception.GetError();
    }
    return noErr;
}

OSStatus CTextView::ServiceCopy(PasteboardRef scrap) {
    if (!scrap)
        return paramErr;
    OSErr err = noErr;
    // A null string without an error code is reported as memFullErr, so a failure can't pass for
    // success.
    ObjectRef<CFMutableStringRef> text = Adopt(CopySelectedTextMutable(&err));
    if (text.IsNull())
        return err ? err : OSErr(memFullErr);
    const CFIndex length = CFStringGetLength(text.Get());
    std::vector<UniChar> units(static_cast<size_t>(length));
    CFStringGetCharacters(text.Get(), CFRangeMake(0, length), units.data());
    // CFDataCreate copies the units, so the vector may go afterwards. 5 units make 10 bytes, the
    // even count that ReadServiceText demands.
    ObjectRef<CFDataRef> utf16 = Adopt(
        CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(units.data()), CFIndex(units.size() * sizeof(UniChar))));
    OSStatus status = PasteboardPutItemFlavor(scrap, kServiceItem, FlavorName(kUTF16Flavor).Get(), utf16.Get(), 0);
    if (status != noErr)
        return status;
    // A loss byte of 0 forbids substitutes: text that has no UTF-8 form, such as half of a
    // surrogate pair, gives null. The UTF-16 flavour is already on the scrap by then.
    ObjectRef<CFDataRef> utf8 = Adopt(CFStringCreateExternalRepresentation(nullptr, text.Get(), kCFStringEncodingUTF8, 0));
    if (utf8.IsNull())
        return memFullErr;
    return PasteboardPutItemFlavor(scrap, kServiceItem, FlavorName(kUTF8Flavor).Get(), utf8.Get(), 0);
}
