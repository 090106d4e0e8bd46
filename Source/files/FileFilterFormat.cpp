/*
 * Converts file filters between their dictionary form and their Apple-event record, and reads an
 * older binary layout. FileFilterRecordFromDictionary writes the record and leaves out terms it
 * cannot express; FileFilterDictionaryFromRecord goes the other way and fails on the first term it
 * cannot read. The binary data is unpacked into a record first and then sent through that same
 * reader, so both sources end in the same dictionary form. The field and operator tables drive the
 * mapping in both directions. Results handed out as +1 or as a filled descriptor belong to the
 * caller, while the key and label lookups return borrowed objects.
 */
#include "files/FileFilterFormat.h"

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFDate.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFUUID.h"
#include "CoreServices/FileErrors.h"
#include "files/AEDescHolder.h"
#include "files/OwnedCF.h"

#include <cstring>
#include <string>
#include <vector>

const CFStringRef kFilterUniqueIDKey = CFSTR("UniqueID");
const CFStringRef kFilterNameKey = CFSTR("Name");
const CFStringRef kFilterModeKey = CFSTR("Mode");
const CFStringRef kFilterTermsKey = CFSTR("FilterTerms");
const CFStringRef kFilterNumericIDKey = CFSTR("NumericID");
const CFStringRef kFilterTermFieldKey = CFSTR("Field");
const CFStringRef kFilterTermOperatorKey = CFSTR("Operator");
const CFStringRef kFilterTermDataKey = CFSTR("TermData");
const CFStringRef kFilterModeAllValue = CFSTR("&&");
const CFStringRef kFilterModeAnyValue = CFSTR("||");
const CFStringRef kCurrentCriteriaFilterID = CFSTR("8B982191-46A9-472E-9AEC-25761B77A89C");
const CFStringRef kCurrentCriteriaFilterName = CFSTR("(current criteria)");

namespace {

// The group decides which Core Foundation type a term's data must have and which descriptor
// MakeOperand builds from it.
enum class FieldGroup { text, date, label, flag };

struct FieldEntry {
    const char* key;
    OSType code;
    FieldGroup group;
};

// FileFilterFieldKey keeps its strings in an array parallel to this table, found by index, so both
// must be built in the same order. Type and creator codes sit in the text group: they are written
// as Unicode text, and CreateTermData asks for them back as typeType, which leaves the change to
// Apple-event coercion.
constexpr FieldEntry kFields[] = {
    {"FileName", kFilterFieldName, FieldGroup::text},
    {"FileNameRoot", kFilterFieldNameRoot, FieldGroup::text},
    {"FileNameExtension", kFilterFieldNameExtension, FieldGroup::text},
    {"ParentFolderName", kFilterFieldParentFolderName, FieldGroup::text},
    {"FilePath", kFilterFieldPath, FieldGroup::text},
    {"FileTypeCode", kFilterFieldTypeCode, FieldGroup::text},
    {"FileCreatorCode", kFilterFieldCreatorCode, FieldGroup::text},
    {"FileCreationDate", kFilterFieldCreationDate, FieldGroup::date},
    {"FileCreationDateAndTime", kFilterFieldCreationDateAndTime, FieldGroup::date},
    {"FileModificationDate", kFilterFieldModificationDate, FieldGroup::date},
    {"FileModificationDateAndTime", kFilterFieldModificationDateAndTime, FieldGroup::date},
    {"FileLabel", kFilterFieldLabel, FieldGroup::label},
    {"FileVisibility", kFilterFieldVisibility, FieldGroup::flag},
    {"FileLockState", kFilterFieldLockState, FieldGroup::flag},
    {"FileLanguageCode", kFilterFieldLanguage, FieldGroup::text},
    {"FileContents", kFilterFieldContents, FieldGroup::text},
};

// Each entry must be exactly four characters, since CodeOfText reads four bytes; hence the
// trailing blank in "+Lt " and "+Gt ".
constexpr const char* kOperators[] = {"+Equ", "-Equ", "+Lt ", "+LEq", "+Gt ", "+GEq", "+Cnt", "-Cnt",
                                      "+Beg", "-Beg", "+End", "-End", "+Wld", "-Wld", "+Grp", "-Grp"};

// The first character lands in the top byte: "+Equ" gives 0x2B457175. Going through unsigned char
// keeps a byte above 0x7F from being sign-extended over the others.
constexpr OSType CodeOfText(const char* text) {
    return (static_cast<OSType>(static_cast<unsigned char>(text[0])) << 24) |
           (static_cast<OSType>(static_cast<unsigned char>(text[1])) << 16) |
           (static_cast<OSType>(static_cast<unsigned char>(text[2])) << 8) | static_cast<unsigned char>(text[3]);
}

const FieldEntry* FieldOfKey(CFStringRef key) {
    std::string text = CFStringGetUTF8(key);
    for (const FieldEntry& field : kFields)
        if (text == field.key)
            return &field;
    return nullptr;
}

bool IsOfType(CFTypeRef value, CFTypeID type) { return value && CFGetTypeID(value) == type; }

OSErr PutText(AERecord* record, AEKeyword keyword, CFStringRef text) {
    std::u16string units = CFStringGetU16(text);
    return AEPutKeyPtr(record, keyword, typeUnicodeText, units.data(), static_cast<Size>(units.size() * 2));
}

OSErr PutCode(AERecord* record, AEKeyword keyword, DescType type, OSType code) {
    return AEPutKeyPtr(record, keyword, type, &code, sizeof code);
}

// The record's text under the keyword (+1), coerced to UTF-16.
CFStringRef CopyText(const AERecord* record, AEKeyword keyword, OSErr* err) {
    StAEDesc text;
    *err = AEGetKeyDesc(record, keyword, typeUnicodeText, text.get());
    if (*err != noErr)
        return nullptr;
    // An odd trailing byte is dropped by the division: 7 bytes give 3 units.
    std::u16string units(static_cast<size_t>(AEGetDescDataSize(text.get())) / 2, u'\0');
    if (!units.empty())
        AEGetDescData(text.get(), units.data(), static_cast<Size>(units.size() * 2));
    CFStringRef string = CFStringCreateWithCharacters(kCFAllocatorDefault, reinterpret_cast<const UniChar*>(units.data()),
                                                      static_cast<CFIndex>(units.size()));
    if (!string)
        *err = coreFoundationUnknownErr;
    return string;
}

OSType GetCode(const AERecord* record, AEKeyword keyword) {
    OSType code = kFilterUnknownCode;
    DescType actual = 0;
    Size size = 0;
    // Coercion to an enumerated value can fail or give another size; both cases, like a missing
    // key, are answered with kFilterUnknownCode, so callers need no error path.
    if (AEGetKeyPtr(record, keyword, typeEnumerated, &actual, &code, sizeof code, &size) != noErr || size != 4)
        return kFilterUnknownCode;
    return code;
}

// The term's operand descriptor, or false to leave the term out.
bool MakeOperand(const FieldEntry& field, CFTypeRef data, StAEDesc* out) {
    switch (field.group) {
    case FieldGroup::text: {
        if (!IsOfType(data, CFStringGetTypeID()))
            return false;
        std::u16string units = CFStringGetU16(static_cast<CFStringRef>(data));
        return AECreateDesc(typeUnicodeText, units.data(), static_cast<Size>(units.size() * 2), out->get()) == noErr;
    }
    // A flag has no data bytes; the descriptor type itself carries the value.
    case FieldGroup::flag:
        if (!IsOfType(data, CFBooleanGetTypeID()))
            return false;
        return AECreateDesc(CFBooleanGetValue(static_cast<CFBooleanRef>(data)) ? typeTrue : typeFalse, nullptr, 0,
                            out->get()) == noErr;
    // A number is taken as the label index without a range check. A name is looked up in
    // FileFilterLabelNames, so "Green" becomes 2, and an unknown name stays 0, the index of
    // "None".
    case FieldGroup::label: {
        SInt32 label = 0;
        if (IsOfType(data, CFNumberGetTypeID()))
            CFNumberGetValue(static_cast<CFNumberRef>(data), kCFNumberSInt32Type, &label);
        else if (IsOfType(data, CFStringGetTypeID())) {
            CFArrayRef names = FileFilterLabelNames();
            for (CFIndex i = 0; i < CFArrayGetCount(names); ++i)
                if (CFEqual(CFArrayGetValueAtIndex(names, i), data))
                    label = static_cast<SInt32>(i);
        } else
            return false;
        return AECreateDesc(typeSInt32, &label, sizeof label, out->get()) == noErr;
    }
    case FieldGroup::date:
        if (IsOfType(data, CFDateGetTypeID())) {
            CFAbsoluteTime moment = CFDateGetAbsoluteTime(static_cast<CFDateRef>(data));
            return AECreateDesc(typeCFAbsoluteTime, &moment, sizeof moment, out->get()) == noErr;
        }
        if (IsOfType(data, CFStringGetTypeID())) {
            std::u16string units = CFStringGetU16(static_cast<CFStringRef>(data));
            return AECreateDesc(typeUnicodeText, units.data(), static_cast<Size>(units.size() * 2), out->get()) ==
                   noErr;
        }
        return false;
    }
    return false;
}

// The term record of a term dictionary, or false to leave it out.
bool MakeTermRecord(CFTypeRef term, StAEDesc* out) {
    if (!IsOfType(term, CFDictionaryGetTypeID()))
        return false;
    auto dictionary = static_cast<CFDictionaryRef>(term);
    CFTypeRef fieldKey = CFDictionaryGetValue(dictionary, kFilterTermFieldKey);
    CFTypeRef op = CFDictionaryGetValue(dictionary, kFilterTermOperatorKey);
    CFTypeRef data = CFDictionaryGetValue(dictionary, kFilterTermDataKey);
    if (!IsOfType(fieldKey, CFStringGetTypeID()) || !IsOfType(op, CFStringGetTypeID()) || !data)
        return false;
    const FieldEntry* field = FieldOfKey(static_cast<CFStringRef>(fieldKey));
    StAEDesc operand;
    if (!field || !MakeOperand(*field, data, &operand))
        return false;
    // The chain stops at the first failure, and a half-built record may be left in out, which must
    // not be used after false. An unknown field has dropped the term by now, but an unknown
    // operator is kept and written as kFilterUnknownCode.
    return AECreateList(nullptr, 0, true, out->get()) == noErr &&
           AEPutKeyDesc(out->get(), kFilterTermOperandKeyword, operand.get()) == noErr &&
           PutCode(out->get(), kFilterTermFieldKeyword, typeEnumerated, field->code) == noErr &&
           PutCode(out->get(), kFilterTermOperatorKeyword, typeEnumerated,
                   FileFilterOperatorCode(static_cast<CFStringRef>(op))) == noErr;
}

// The bytes are taken from the top down, so the text reads the same on any byte order. Under
// MacRoman each of the four bytes is one character.
CFStringRef CreateCodeString(OSType code, CFStringEncoding encoding) {
    UInt8 bytes[4] = {static_cast<UInt8>(code >> 24), static_cast<UInt8>(code >> 16), static_cast<UInt8>(code >> 8),
                      static_cast<UInt8>(code)};
    return CFStringCreateWithBytes(kCFAllocatorDefault, bytes, 4, encoding, false);
}

CFStringRef CreateUUIDString() {
    auto uuid = Own(CFUUIDCreate(kCFAllocatorDefault));
    return uuid ? CFUUIDCreateString(kCFAllocatorDefault, uuid.get()) : nullptr;
}

// The operand read as a moment: 'cfat' (a CFAbsoluteTime), 'ldt ' (seconds
// since 1904) or anything that coerces to 'ldt '.
OSErr ReadDateOperand(const AERecord* term, CFAbsoluteTime* out) {
    DescType actual = 0;
    Size size = 0;
    OSErr err = AESizeOfKeyDesc(term, kFilterTermOperandKeyword, &actual, &size);
    if (err != noErr)
        return err;
    // A moment already stored as a CFAbsoluteTime is read directly, which keeps its fraction of a
    // second; the path below works in whole seconds.
    if (actual == typeCFAbsoluteTime && size == sizeof(CFAbsoluteTime))
        return AEGetKeyPtr(term, kFilterTermOperandKeyword, typeCFAbsoluteTime, &actual, out, sizeof *out, &size);
    SInt64 seconds = 0;
    // The seconds since 1904 are shifted to the 2001 epoch, 3061152000 seconds later: 3061152060
    // becomes 60.0.
    err = AEGetKeyPtr(term, kFilterTermOperandKeyword, 'ldt ', &actual, &seconds, sizeof seconds, &size);
    if (err != noErr)
        return err;
    *out = static_cast<CFAbsoluteTime>(seconds) - kCFAbsoluteTimeIntervalSince1904;
    return noErr;
}

// The caller releases the result, so constants are retained before they are returned. Null means
// failure, with the reason in *err when an Apple-event call failed.
CFTypeRef CreateTermData(const AERecord* term, OSType field, OSErr* err) {
    *err = noErr;
    switch (field) {
    case kFilterFieldCreationDate:
    case kFilterFieldCreationDateAndTime:
    case kFilterFieldModificationDate:
    case kFilterFieldModificationDateAndTime: {
        CFAbsoluteTime moment = 0;
        *err = ReadDateOperand(term, &moment);
        return *err == noErr ? CFDateCreate(kCFAllocatorDefault, moment) : nullptr;
    }
    case kFilterFieldName:
    case kFilterFieldNameRoot:
    case kFilterFieldNameExtension:
    case kFilterFieldParentFolderName:
    case kFilterFieldPath:
    case kFilterFieldLanguage:
    case kFilterFieldContents:
        return CopyText(term, kFilterTermOperandKeyword, err);
    case kFilterFieldCreatorCode:
    case kFilterFieldTypeCode: {
        OSType code = 0;
        DescType actual = 0;
        Size size = 0;
        *err = AEGetKeyPtr(term, kFilterTermOperandKeyword, typeType, &actual, &code, sizeof code, &size);
        return *err == noErr ? CreateCodeString(code, kCFStringEncodingMacRoman) : nullptr;
    }
    case kFilterFieldLabel: {
        SInt32 label = 0;
        DescType actual = 0;
        Size size = 0;
        *err = AEGetKeyPtr(term, kFilterTermOperandKeyword, typeSInt32, &actual, &label, sizeof label, &size);
        return *err == noErr ? CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &label) : nullptr;
    }
    case kFilterFieldLockState:
    case kFilterFieldVisibility:
        return CFRetain(kCFBooleanTrue);
    // An unknown field still yields a string, so its term stays in the dictionary instead of
    // failing the whole conversion.
    default:
        return CFRetain(CFSTR(""));
    }
}

CFDictionaryRef CreateTermDictionary(const AERecord* term, OSErr* err) {
    // Asking for the size first makes a term without an operand fail before anything is built.
    DescType type = 0;
    Size size = 0;
    *err = AESizeOfKeyDesc(term, kFilterTermOperandKeyword, &type, &size);
    if (*err != noErr)
        return nullptr;
    OSType field = GetCode(term, kFilterTermFieldKeyword);
    OSType op = GetCode(term, kFilterTermOperatorKeyword);
    auto data = Own(CreateTermData(term, field, err));
    if (!data)
        return nullptr;
    CFStringRef fieldKey = FileFilterFieldKey(field);
    auto opString = Own(CreateCodeString(op, kCFStringEncodingMacRoman));
    bool knownOperator = opString && FileFilterOperatorCode(opString.get()) != kFilterUnknownCode;
    // Unknown codes are spelled out as fixed texts rather than refused. Converted back, such a
    // field drops its term, while such an operator becomes kFilterUnknownCode.
    auto fieldString = Own(CFStringCreateWithUTF8(fieldKey ? CFStringGetUTF8(fieldKey) : "UNKNOWN_FIELD_CODE"));
    const void* keys[] = {kFilterTermFieldKey, kFilterTermOperatorKey, kFilterTermDataKey};
    const void* values[] = {fieldString.get(), knownOperator ? opString.get() : CFSTR("UNKNOWN_OPERATOR_CODE"),
                            data.get()};
    CFDictionaryRef dictionary = fieldString ? CFDictionaryCreate(kCFAllocatorDefault, keys, values, 3,
                                                                  &kCFTypeDictionaryKeyCallBacks,
                                                                  &kCFTypeDictionaryValueCallBacks)
                                             : nullptr;
    if (!dictionary)
        *err = coreFoundationUnknownErr;
    return dictionary;
}

// Big-endian reading of the legacy record, never past its end.
class LegacyReader {
public:
    LegacyReader(const UInt8* bytes, size_t length) : fBytes(bytes), fLength(length) {}
    // Subtracting instead of adding avoids overflow with a huge count, and the first test keeps
    // the subtraction from wrapping when AlignToEven has stepped past the end. With length 160 and
    // offset 148, Has(16) compares 16 with 12 and fails.
    bool Has(size_t count) const { return fOffset <= fLength && count <= fLength - fOffset; }
    // Neither Word nor Take checks the length; the caller must ask Has first.
    UInt32 Word() {
        const UInt8* p = fBytes + fOffset;
        fOffset += 4;
        return (UInt32(p[0]) << 24) | (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | p[3];
    }
    const UInt8* Take(size_t count) {
        const UInt8* p = fBytes + fOffset;
        fOffset += count;
        return p;
    }
    void Seek(size_t offset) { fOffset = offset; }
    // Adds one to an odd offset, which may pass the end by a byte; Has then answers false, even
    // for a count of zero.
    void AlignToEven() { fOffset += fOffset & 1; }

private:
    const UInt8* fBytes;
    size_t fLength;
    size_t fOffset = 0;
};

}  // namespace

// ---------------------------------------------------------------------------

OSType FileFilterFieldCode(CFStringRef fieldKey) {
    const FieldEntry* field = fieldKey ? FieldOfKey(fieldKey) : nullptr;
    return field ? field->code : kFilterUnknownCode;
}

CFStringRef FileFilterFieldKey(OSType code) {
    // Kept for the process, in an array that is never destroyed: the keys
    // stay reachable until the very end, after the static destructors.
    static const CFArrayRef keys = [] {
        // Runs once, on the first call. The array holds the only lasting reference to each key,
        // since Own gives up the local one at the end of each turn.
        CFMutableArrayRef made = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
        for (const FieldEntry& field : kFields) {
            auto key = Own(CFStringCreateWithUTF8(field.key));
            CFArrayAppendValue(made, key.get());
        }
        return made;
    }();
    for (size_t i = 0; i < std::size(kFields); ++i)
        if (kFields[i].code == code)
            return static_cast<CFStringRef>(CFArrayGetValueAtIndex(keys, static_cast<CFIndex>(i)));
    return nullptr;
}

// The text must equal a listed operator, padding included, so "+Lt" without its blank is unknown.
// Codes outside the list are thus never returned, apart from kFilterUnknownCode.
OSType FileFilterOperatorCode(CFStringRef op) {
    std::string text = op ? CFStringGetUTF8(op) : std::string();
    for (const char* candidate : kOperators)
        if (text == candidate)
            return CodeOfText(candidate);
    return kFilterUnknownCode;
}

// Borrowed; the position of a name is its label number, which MakeOperand relies on.
CFArrayRef FileFilterLabelNames() {
    // The Finder's label names in index order; this system has no list of its own.
    static const CFArrayRef names = [] {
        const void* values[] = {CFSTR("None"), CFSTR("Gray"), CFSTR("Green"), CFSTR("Purple"),
                                CFSTR("Blue"), CFSTR("Yellow"), CFSTR("Red"), CFSTR("Orange")};
        return CFArrayCreate(kCFAllocatorDefault, values, 8, &kCFTypeArrayCallBacks);
    }();
    return names;
}

OSErr FileFilterRecordFromDictionary(CFDictionaryRef filter, AERecord* out) {
    if (!out)
        return paramErr;
    // Initialized before the other checks, so out is an empty descriptor on every later error; it
    // is filled at the end, when the whole record stands.
    AEInitializeDescInline(out);
    if (!filter)
        return paramErr;
    StAEDesc record;
    OSErr err = AECreateList(nullptr, 0, true, record.get());
    if (err != noErr)
        return err;
    CFTypeRef name = CFDictionaryGetValue(filter, kFilterNameKey);
    CFTypeRef uniqueID = CFDictionaryGetValue(filter, kFilterUniqueIDKey);
    // Both texts are required; a missing one fails the conversion, unlike a missing mode or term
    // list.
    if (!IsOfType(name, CFStringGetTypeID()) || !IsOfType(uniqueID, CFStringGetTypeID()))
        return paramErr;
    CFTypeRef mode = CFDictionaryGetValue(filter, kFilterModeKey);
    // Anything but "&&" counts as any, a missing mode included.
    bool all = mode && CFEqual(mode, kFilterModeAllValue);
    StAEDesc terms;
    err = PutText(record.get(), kFilterNameKeyword, static_cast<CFStringRef>(name));
    if (err == noErr)
        err = PutText(record.get(), kFilterIDKeyword, static_cast<CFStringRef>(uniqueID));
    if (err == noErr)
        err = PutCode(record.get(), kFilterModeKeyword, typeEnumerated, all ? kFilterModeAll : kFilterModeAny);
    if (err == noErr)
        err = AECreateList(nullptr, 0, false, terms.get());
    if (err != noErr)
        return err;
    CFTypeRef termArray = CFDictionaryGetValue(filter, kFilterTermsKey);
    // Without an array the term list stays empty. A term that MakeTermRecord refuses is skipped
    // silently, so the record may hold fewer terms than the dictionary.
    if (IsOfType(termArray, CFArrayGetTypeID()))
        for (CFIndex i = 0; i < CFArrayGetCount(static_cast<CFArrayRef>(termArray)); ++i) {
            StAEDesc term;
            if (MakeTermRecord(CFArrayGetValueAtIndex(static_cast<CFArrayRef>(termArray), i), &term)) {
                err = AEPutDesc(terms.get(), 0, term.get());
                if (err != noErr)
                    return err;
            }
        }
    // The list goes in last, since AEPutKeyDesc copies it: terms added afterwards would not reach
    // the record.
    err = AEPutKeyDesc(record.get(), kFilterTermsKeyword, terms.get());
    if (err != noErr)
        return err;
    *out = record.Release();
    return noErr;
}

CFDictionaryRef FileFilterDictionaryFromRecord(const AERecord* record, OSErr* err) {
    OSErr ignored = noErr;
    if (!err)
        err = &ignored;
    if (!record) {
        *err = paramErr;
        return nullptr;
    }
    auto filter = Own(CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                &kCFTypeDictionaryValueCallBacks));
    auto terms = Own(CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks));
    if (!filter || !terms) {
        *err = coreFoundationUnknownErr;
        return nullptr;
    }
    // The type of the ID tells which form the record has: text is used as the unique ID, anything
    // else is read as a number.
    DescType idType = 0;
    Size idSize = 0;
    *err = AESizeOfKeyDesc(record, kFilterIDKeyword, &idType, &idSize);
    if (*err != noErr)
        return nullptr;
    OwnedCF<CFStringRef> uniqueID;
    if (idType == typeUnicodeText || idType == typeChar) {
        uniqueID = Own(CopyText(record, kFilterIDKeyword, err));
    } else {
        SInt32 numericID = 0;
        DescType actual = 0;
        Size size = 0;
        *err = AEGetKeyPtr(record, kFilterIDKeyword, typeSInt32, &actual, &numericID, sizeof numericID, &size);
        if (*err != noErr)
            return nullptr;
        if (numericID != 0) {
            auto number = Own(CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &numericID));
            if (number)
                CFDictionarySetValue(filter.get(), kFilterNumericIDKey, number.get());
        }
        // A numeric ID cannot serve as the unique ID, so a new UUID is made; converting the same
        // record twice gives two different ones.
        uniqueID = Own(CreateUUIDString());
    }
    if (!uniqueID) {
        if (*err == noErr)
            *err = coreFoundationUnknownErr;
        return nullptr;
    }
    // A record without a name gives an empty one.
    OSErr nameErr = noErr;
    auto name = Own(CopyText(record, kFilterNameKeyword, &nameErr));
    CFDictionarySetValue(filter.get(), kFilterUniqueIDKey, uniqueID.get());
    CFDictionarySetValue(filter.get(), kFilterNameKey, name ? name.get() : CFSTR(""));
    CFDictionarySetValue(filter.get(), kFilterModeKey,
                         GetCode(record, kFilterModeKeyword) == kFilterModeAll ? kFilterModeAllValue
                                                                               : kFilterModeAnyValue);
    StAEDesc list;
    // A record without a term list is accepted and gives an empty array.
    if (AEGetKeyDesc(record, kFilterTermsKeyword, typeAEList, list.get()) == noErr) {
        long count = 0;
        AECountItems(list.get(), &count);
        // Apple-event lists count from 1. One unreadable term fails the whole conversion and
        // releases what was gathered so far.
        for (long i = 1; i <= count; ++i) {
            StAEDesc term;
            AEKeyword keyword = 0;
            *err = AEGetNthDesc(list.get(), i, typeAERecord, &keyword, term.get());
            if (*err != noErr)
                return nullptr;
            auto termDictionary = Own(CreateTermDictionary(term.get(), err));
            if (!termDictionary)
                return nullptr;
            CFArrayAppendValue(terms.get(), termDictionary.get());
        }
    }
    CFDictionarySetValue(filter.get(), kFilterTermsKey, terms.get());
    *err = noErr;
    return filter.release();
}

CFDictionaryRef FileFilterDictionaryFromLegacyData(CFDataRef data, OSErr* err) {
    OSErr ignored = noErr;
    if (!err)
        err = &ignored;
    if (!data) {
        *err = paramErr;
        return nullptr;
    }
    // The fixed header adds up to 148 bytes: three words (12), the name field (64), mode and
    // numeric ID (8), 60 skipped bytes and the term count (4). Checking it once covers all the
    // reads up to the term loop.
    constexpr size_t kHeaderSize = 148;
    const size_t length = static_cast<size_t>(CFDataGetLength(data));
    LegacyReader reader(CFDataGetBytePtr(data), length);
    if (!reader.Has(kHeaderSize)) {
        *err = eofErr;
        return nullptr;
    }
    UInt32 signature = reader.Word();
    UInt32 version = reader.Word();
    UInt32 totalLength = reader.Word();
    const UInt8* pascalName = reader.Take(64);
    UInt32 mode = reader.Word();
    SInt32 numericID = static_cast<SInt32>(reader.Word());
    reader.Take(60);
    UInt32 termCount = reader.Word();
    // The first failing test decides the error, so a wrong signature is reported before a wrong
    // version or length. The stated length must equal the data's size exactly; extra bytes at the
    // end are refused.
    if (signature != '!Qlt' && signature != 'Q*lt')
        *err = kLegacyFilterBadSignatureErr;
    else if (version != 1)
        *err = kLegacyFilterBadVersionErr;
    else if (totalLength != length)
        *err = kLegacyFilterBadLengthErr;
    else
        *err = noErr;
    if (*err != noErr)
        return nullptr;
    StAEDesc record;
    StAEDesc terms;
    // A length byte past 63 is held to the 63 characters the field has room for.
    auto name = Own(CFStringCreateWithBytes(kCFAllocatorDefault, pascalName + 1, std::min<UInt8>(pascalName[0], 63),
                                            kCFStringEncodingMacRoman, false));
    *err = AECreateList(nullptr, 0, true, record.get());
    if (*err == noErr && name)
        *err = PutText(record.get(), kFilterNameKeyword, name.get());
    // The mode is stored as read; FileFilterDictionaryFromRecord turns a code other than
    // kFilterModeAll into the any mode.
    if (*err == noErr)
        *err = PutCode(record.get(), kFilterModeKeyword, typeEnumerated, mode);
    // Storing the ID as a number makes the reader below give the filter a new UUID and keep the
    // number as NumericID when it is not 0.
    if (*err == noErr)
        *err = AEPutKeyPtr(record.get(), kFilterIDKeyword, typeSInt32, &numericID, sizeof numericID);
    if (*err == noErr)
        *err = AECreateList(nullptr, 0, false, terms.get());
    for (UInt32 i = 0; *err == noErr && i < termCount; ++i) {
        // The count is taken from the data, so every turn checks that a 16-byte term header is
        // left; a count that is too large ends in eofErr instead of reading past the end.
        if (!reader.Has(16)) {
            *err = eofErr;
            break;
        }
        OSType field = reader.Word();
        OSType op = reader.Word();
        DescType type = reader.Word();
        UInt32 size = reader.Word();
        if (!reader.Has(size)) {
            *err = eofErr;
            break;
        }
        const UInt8* operand = reader.Take(size);
        // Operands are padded to an even offset. A first term starts at 148, its header ends at
        // 164, and an operand of 5 bytes ends at 169, so the next term starts at 170.
        reader.AlignToEven();
        StAEDesc term;
        *err = AECreateList(nullptr, 0, true, term.get());
        if (*err == noErr)
            *err = PutCode(term.get(), kFilterTermFieldKeyword, typeEnumerated, field);
        if (*err == noErr)
            *err = PutCode(term.get(), kFilterTermOperatorKeyword, typeEnumerated, op);
        if (*err == noErr)
            *err = AEPutKeyPtr(term.get(), kFilterTermOperandKeyword, type, operand, static_cast<Size>(size));
        if (*err == noErr)
            *err = AEPutDesc(terms.get(), 0, term.get());
    }
    if (*err == noErr)
        *err = AEPutKeyDesc(record.get(), kFilterTermsKeyword, terms.get());
    if (*err != noErr)
        return nullptr;
    // Unknown fields and operators from old data are handled here just as for any record, and err
    // carries the outcome.
    return FileFilterDictionaryFromRecord(record.get(), err);
}
