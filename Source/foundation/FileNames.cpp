/*
 * Splits, numbers, compares and cleans file names held as HFS name records or as strings. Public
 * functions take UTF-16 views of their input, pass them to the small helpers at the top and build
 * a record or an owned string from the result. BaseOf and ExtensionOf both rest on ExtensionStart,
 * so splitting, numbering and comparing agree on where an extension begins. The views own nothing:
 * the record or string behind them must stay alive and unchanged while they are in use. Unique
 * names are found by looking candidates up in the folder; nothing is created or reserved there.
 */
#include "foundation/FileNames.h"

#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFCharacterSet.h"
#include "CoreFoundation/CFUUID.h"
#include "CoreServices/LaunchServicesItemInfo.h"
#include "CoreServices/UnicodeUtilities.h"
#include "foundation/ObjectRef.h"

#include <cstring>
#include <string>

namespace {

// Counts UTF-16 units, as the name record does; FitNumberedName applies the same number to UTF-8
// bytes as well.
constexpr CFIndex kMaxNameLength = 255;
// The collation of extensions: the HFS-extended type, case ignored.
constexpr UCCollateOptions kExtensionCompareOptions = 0x01000008;

using StringRef = ObjectRef<CFStringRef>;

// The view points into the record. A length field above 255 is clamped, so a damaged record is not
// read past its array.
std::u16string_view UnitsOf(const HFSUniStr255& name) {
    return {reinterpret_cast<const char16_t*>(name.unicode), std::min<size_t>(name.length, kMaxNameLength)};
}

// Units past 255 are dropped silently. The record is zeroed before the copy, so `units` must not
// be a view of `out` itself; callers pass a separate string.
void SetName(std::u16string_view units, HFSUniStr255* out) {
    memset(out, 0, sizeof *out);
    out->length = static_cast<UInt16>(std::min<size_t>(units.size(), kMaxNameLength));
    memcpy(out->unicode, units.data(), out->length * sizeof(UniChar));
}

// Cuts to at most `length` units without leaving half a surrogate pair.
std::u16string_view Cut(std::u16string_view units, size_t length) {
    if (units.size() <= length)
        return units;
    // A high surrogate as the last kept unit would lose its partner, so it goes too: cutting "ab"
    // plus one pair (4 units) to 3 leaves 2.
    if (length > 0 && units[length - 1] >= 0xD800 && units[length - 1] <= 0xDBFF)
        --length;
    return units.substr(0, length);
}

// The index of the extension's first character, or npos when the name has
// none (a character must stand before the dot).
size_t ExtensionStart(std::u16string_view units) {
    UniCharCount start = kLSInvalidExtensionIndex;
    LSGetExtensionInfo(units.size(), reinterpret_cast<const UniChar*>(units.data()), &start);
    // The index is that of the character after the dot, so ".profile" would give 1 and is refused,
    // while "a.txt" gives 2, the smallest index accepted.
    return start == kLSInvalidExtensionIndex || start < 2 ? std::u16string_view::npos : static_cast<size_t>(start);
}

std::u16string_view BaseOf(std::u16string_view units) {
    size_t start = ExtensionStart(units);
    // One less than the start leaves out the dot: "notes.txt" starts its extension at 6, so the
    // base is the first 5 units.
    return start == std::u16string_view::npos ? units : units.substr(0, start - 1);
}

std::u16string_view ExtensionOf(std::u16string_view units) {
    size_t start = ExtensionStart(units);
    return start == std::u16string_view::npos ? std::u16string_view() : units.substr(start);
}

// A colon passes here, although the legalizing functions below replace it.
bool IsSingleName(std::u16string_view units) {
    return !units.empty() && units != u"." && units != u".." && units.find(u'/') == std::u16string_view::npos &&
           units.find(u'\0') == std::u16string_view::npos;
}

// The names "." and ".." would name the folder itself or its parent.
void LegalizeDots(std::u16string& units) {
    if (units == u"." || units == u"..")
        units.assign(units.size(), u'-');
}

// Whether an item of that name is in the folder: noErr when it is not (the
// lookup fails with fnfErr), dupFNErr when it is, else the lookup's status.
OSStatus LookUp(const FSRef* folder, std::u16string_view units) {
    FSRef found;
    OSStatus status = FSMakeFSRefUnicode(folder, units.size(), reinterpret_cast<const UniChar*>(units.data()),
                                         kTextEncodingUnknown, &found);
    // The sense is turned round for the callers: not finding the item is the success they want,
    // and finding it is the error.
    if (status == fnfErr)
        return noErr;
    return status == noErr ? OSStatus(dupFNErr) : status;
}

// Base "report", extension "txt" and number 2 give "report-2.txt"; with an empty extension there
// is no trailing dot.
std::u16string NumberedName(std::u16string_view base, std::u16string_view extension, int number) {
    std::u16string suffix = u"-";
    for (char digit : std::to_string(number))
        suffix += static_cast<char16_t>(digit);
    if (!extension.empty()) {
        suffix += u'.';
        suffix += extension;
    }
    std::u16string name(base);
    return name + suffix;
}

// The UTF-8 length of the units (what the file system counts).
size_t UTF8Length(std::u16string_view units) {
    size_t bytes = 0;
    for (size_t i = 0; i < units.size(); ++i) {
        char16_t unit = units[i];
        if (unit < 0x80)
            bytes += 1;
        else if (unit < 0x800)
            bytes += 2;
        else if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size()) {
            // A surrogate pair is one character of 4 bytes in UTF-8, so its second unit is
            // skipped. A high surrogate at the very end has no partner and counts as 3.
            bytes += 4;
            ++i;
        } else
            bytes += 3;
    }
    return bytes;
}

// The numbered name, with only the base giving way until it fits both an
// HFS name (255 units) and a file-system name (255 bytes). False when even
// an empty base would not fit.
bool FitNumberedName(std::u16string_view base, std::u16string_view extension, int number, std::u16string* out) {
    // The name is rebuilt from the shortened base on each round. A round that does not return
    // takes at least one unit off the base, so the loop ends.
    for (;;) {
        *out = NumberedName(base, extension, number);
        if (out->size() <= static_cast<size_t>(kMaxNameLength) && UTF8Length(*out) <= kMaxNameLength)
            return true;
        if (base.empty())
            return false;
        // Too many units are removed in one step: a 245-unit ASCII base with "-1." and a 20-unit
        // extension makes 268, so 13 go and 255 remain. When only the byte count is too high, the
        // base loses one unit a round (two if that would split a pair), since the bytes per unit
        // vary.
        size_t over = out->size() > static_cast<size_t>(kMaxNameLength) ? out->size() - kMaxNameLength : 1;
        base = Cut(base, base.size() > over ? base.size() - over : 0);
    }
}

bool EqualExtensions(std::u16string_view a, std::u16string_view b) {
    Boolean equivalent = false;
    SInt32 order = 0;
    OSStatus status = UCCompareTextDefault(kExtensionCompareOptions, reinterpret_cast<const UniChar*>(a.data()),
                                           a.size(), reinterpret_cast<const UniChar*>(b.data()), b.size(),
                                           &equivalent, &order);
    // A comparison that fails counts as different extensions.
    return status == noErr && equivalent;
}

// Built on the first call and kept for the life of the process, so callers must not release it.
// The space is taken out explicitly so that it stays legal in names.
CFCharacterSetRef IllegalFileNameCharacters() {
    static const CFCharacterSetRef set = [] {
        CFMutableCharacterSetRef made =
            CFCharacterSetCreateMutableCopy(kCFAllocatorDefault, CFCharacterSetGetPredefined(kCFCharacterSetControl));
        CFCharacterSetAddCharactersInString(made, CFSTR(":/"));
        CFCharacterSetRemoveCharactersInString(made, CFSTR(" "));
        return static_cast<CFCharacterSetRef>(made);
    }();
    return set;
}

}  // namespace

// ---------------------------------------------------------------------------
// Unique names.

OSStatus MakeUniqueFileNameInFolder(const FSRef* folder, const HFSUniStr255* name, HFSUniStr255* outName) {
    if (!folder || !name || !outName || name == outName)
        return paramErr;
    if (!FSIsFSRefValid(folder))
        return dirNFErr;
    // An own copy, because base and extension below are views into it for the whole search.
    const std::u16string given(UnitsOf(*name));
    // Written before the lookup, so a free name needs no further work. When the search fails
    // later, outName still holds the given name, so callers must go by the status.
    SetName(given, outName);
    OSStatus status = LookUp(folder, given);
    if (status != dupFNErr)
        return status;
    // Only the base is shortened here; the extension is kept whole, and FitNumberedName shortens
    // the base further if the two together are too long.
    std::u16string_view base = Cut(BaseOf(given), kMaxUniqueNameBaseLength);
    const std::u16string_view extension = ExtensionOf(given);
    for (int number = 1; number < 1000000; ++number) {
        std::u16string candidate;
        if (!FitNumberedName(base, extension, number, &candidate))
            return errFSNameTooLong;
        // noErr means the candidate is free, dupFNErr means try the next number, and any other
        // status ends the search, since further lookups would tell nothing about the name.
        status = LookUp(folder, candidate);
        if (status == noErr) {
            SetName(candidate, outName);
            return noErr;
        }
        if (status != dupFNErr)
            return status;
    }
    // Reached when the numbers 1 to 999999 are all taken.
    return dupFNErr;
}

CFStringRef CFStringCreateUniqueFileNameInFolder(CFAllocatorRef allocator, const FSRef* folder, CFStringRef name,
                                                 OSStatus* err) {
    OSStatus ignored;
    // The status always has somewhere to go, so the code below can set it whether or not the
    // caller passed `err`.
    OSStatus& status = err ? *err : ignored;
    if (!name) {
        status = paramErr;
        return nullptr;
    }
    HFSUniStr255 given, unique;
    status = FSGetHFSUniStrFromString(name, &given);
    // `unique` is filled in only on success; a failure returns before it is read.
    if (status == noErr)
        status = MakeUniqueFileNameInFolder(folder, &given, &unique);
    if (status != noErr)
        return nullptr;
    CFStringRef result = CFStringCreateWithCharacters(allocator, unique.unicode, unique.length);
    if (!result)
        status = coreFoundationUnknownErr;
    return result;
}

// ---------------------------------------------------------------------------
// Temporary names.

OSStatus MakeTemporaryFileName(const HFSUniStr255* givenName, HFSUniStr255* outName) {
    if (!outName)
        return paramErr;
    CFBundleRef bundle = CFBundleGetMainBundle();
    // The identifier is borrowed from the bundle and must not be released, unlike the UUID objects
    // below, which are adopted.
    CFStringRef identifier = bundle ? CFBundleGetIdentifier(bundle) : nullptr;
    if (!identifier)
        return coreFoundationUnknownErr;
    // The fresh UUID is what keeps the name from colliding; no folder is consulted.
    auto uuid = Adopt(CFUUIDCreate(kCFAllocatorDefault));
    StringRef uuidText = uuid ? Adopt(CFUUIDCreateString(kCFAllocatorDefault, uuid)) : StringRef();
    if (!uuidText)
        return coreFoundationUnknownErr;
    // Stays null without a given name or when that name has no extension, which selects the format
    // without the dot below. "notes.txt" gives identifier-UUID.txt.
    StringRef extension;
    if (givenName) {
        std::u16string_view units = ExtensionOf(UnitsOf(*givenName));
        if (!units.empty())
            extension = Adopt(CFStringCreateWithCharacters(kCFAllocatorDefault,
                                                           reinterpret_cast<const UniChar*>(units.data()),
                                                           static_cast<CFIndex>(units.size())));
    }
    StringRef name = extension ? Adopt(CFStringCreateWithFormat(kCFAllocatorDefault, nullptr, CFSTR("%@-%@.%@"),
                                                                identifier, uuidText.Get(), extension.Get()))
                               : Adopt(CFStringCreateWithFormat(kCFAllocatorDefault, nullptr, CFSTR("%@-%@"),
                                                                identifier, uuidText.Get()));
    if (!name)
        return coreFoundationUnknownErr;
    return FSGetHFSUniStrFromString(name, outName);
}

OSStatus HFSNameFromCString(const char* utf8, HFSUniStr255* outName) {
    if (!outName)
        return paramErr;
    // Done before the text is checked, so a null text leaves an empty name rather than old
    // contents.
    memset(outName, 0, sizeof *outName);
    if (!utf8)
        return paramErr;
    StringRef name = Adopt(CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(utf8),
                                                   static_cast<CFIndex>(strlen(utf8)), kCFStringEncodingUTF8, false));
    if (!name)
        return coreFoundationUnknownErr;
    return FSGetHFSUniStrFromString(name, outName);
}

// ---------------------------------------------------------------------------
// Legal names.

HFSUniStr255* HFSNameLegalize(HFSUniStr255* name) {
    if (!name)
        return name;
    std::u16string units(UnitsOf(*name));
    // Each hit is replaced by one unit, so the length stays the same and surrogate pairs are
    // untouched. Unlike the string version below, only units under 32 count as control characters;
    // 0x7F passes.
    for (char16_t& unit : units)
        if (unit < 32 || unit == u'/' || unit == u':')
            unit = u'-';
    LegalizeDots(units);
    SetName(units, name);
    return name;
}

namespace NSStringFileNames {

NSString* stringByLegalizingFileName(NSString* name) {
    if (!name)
        return nullptr;
    CFCharacterSetRef illegal = IllegalFileNameCharacters();
    std::u16string units(name->view());
    // Characters are tested one UTF-16 unit at a time and replaced one for one, so only the cut
    // below changes the length.
    for (char16_t& unit : units)
        if (CFCharacterSetIsCharacterMember(illegal, unit))
            unit = u'-';
    LegalizeDots(units);
    // The cut is a view into `units`, so it is copied to a new string before `units` is replaced.
    units = std::u16string(Cut(units, kMaxNameLength));
    return NSString::stringWithCharacters(reinterpret_cast<const UniChar*>(units.data()), units.size());
}

}  // namespace NSStringFileNames

CFStringRef CFStringCreateLegalFileName(CFStringRef name) {
    NSString* legal = NSStringFileNames::stringByLegalizingFileName(const_cast<NSString*>(name));
    // The copy gives the caller a reference of its own to release.
    return legal ? CFStringCreateCopy(kCFAllocatorDefault, legal) : nullptr;
}

// ---------------------------------------------------------------------------
// Extensions.

CFStringRef CFStringCreateBaseNameFromHFSName(const HFSUniStr255* name, OSStatus* err) {
    OSStatus ignored;
    OSStatus& status = err ? *err : ignored;
    if (!name) {
        status = paramErr;
        return nullptr;
    }
    // The base is a view into the caller's record; the string made from it does not depend on the
    // record afterwards.
    std::u16string_view base = Cut(BaseOf(UnitsOf(*name)), kMaxUniqueNameBaseLength);
    CFStringRef result = CFStringCreateWithCharacters(kCFAllocatorDefault, reinterpret_cast<const UniChar*>(base.data()),
                                                      static_cast<CFIndex>(base.size()));
    status = result ? OSStatus(noErr) : OSStatus(coreFoundationUnknownErr);
    return result;
}

// Null also stands for a null name or a string that could not be made, so it does not prove that
// the name has no extension.
CFStringRef CFStringCreateExtensionFromHFSName(const HFSUniStr255* name) {
    if (!name)
        return nullptr;
    std::u16string_view extension = ExtensionOf(UnitsOf(*name));
    if (extension.empty())
        return nullptr;
    return CFStringCreateWithCharacters(kCFAllocatorDefault, reinterpret_cast<const UniChar*>(extension.data()),
                                        static_cast<CFIndex>(extension.size()));
}

// The extension is given without its dot: "txt" matches "notes.txt", but ".txt" does not.
bool HFSNameHasExtension(const HFSUniStr255* name, const HFSUniStr255* extension) {
    if (!name || !extension || name->length == 0 || extension->length == 0)
        return false;
    std::u16string_view own = ExtensionOf(UnitsOf(*name));
    return !own.empty() && EqualExtensions(own, UnitsOf(*extension));
}

bool HFSNameHasExtensionCFString(const HFSUniStr255* name, CFStringRef extension) {
    HFSUniStr255 converted;
    // An extension that cannot be converted to a name record simply does not match. A null name is
    // caught by the function called last.
    return extension && FSGetHFSUniStrFromString(extension, &converted) == noErr &&
           HFSNameHasExtension(name, &converted);
}

bool CFStringNameHasExtension(CFStringRef name, CFStringRef extension) {
    HFSUniStr255 converted;
    return name && FSGetHFSUniStrFromString(name, &converted) == noErr &&
           HFSNameHasExtensionCFString(&converted, extension);
}

// A null name answers false, by way of CFStringNameHasExtension.
bool CFStringHasCompressedExtension(CFStringRef name) {
    static const CFStringRef kCompressedExtensions[] = {CFSTR("gz"), CFSTR("gzip"), CFSTR("bz2")};
    for (CFStringRef extension : kCompressedExtensions)
        if (CFStringNameHasExtension(name, extension))
            return true;
    return false;
}

CFStringRef CFStringCopyDeletingCompressedExtension(CFStringRef name) {
    if (!name)
        return nullptr;
    if (!CFStringHasCompressedExtension(name))
        return CFStringCreateCopy(kCFAllocatorDefault, name);
    std::u16string_view units = name->view();
    // Only the last extension goes: "notes.txt.gz" becomes "notes.txt", and "a.gz.gz" becomes
    // "a.gz".
    std::u16string_view base = BaseOf(units);
    return CFStringCreateWithCharacters(kCFAllocatorDefault, reinterpret_cast<const UniChar*>(base.data()),
                                        static_cast<CFIndex>(base.size()));
}

bool IsSingleFileName(CFStringRef name) { return name && IsSingleName(name->view()); }

bool IsSingleFileName(const HFSUniStr255* name) { return name && IsSingleName(UnitsOf(*name)); }
