/*
 * Turns an Apple-event record into a list of tests and runs them against a file item to decide
 * whether it matches. SetFromRecord copies the installed services, reads the mode and hands each
 * term to AddTerm, which packs the operand bytes into one shared buffer and compiles grep
 * patterns. The tests are then sorted by weight, so MatchItem reaches the costly ones last and can
 * often stop before them. MatchCriterion sends each test by its field to a number, text or
 * contents comparison. A filter has to be set from a record before it can match anything.
 */
#include "files/CFileFilter.h"

#include "CoreFoundation/CFDate.h"
#include "CoreServices/DateTimeUtils.h"
#include "CoreServices/FileErrors.h"
#include "files/AEDescHolder.h"
#include "files/FileFilterFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

namespace {

// Guards gServices. It is held just while the struct is copied in or out, so no service function
// is called under the lock.
std::mutex gServicesLock;
FileFilterServices gServices;

// Evaluation weights: the cheaper a term, the lighter, and lighter terms are
// tried first.
struct WeightRow {
    // A field has one row. WeightOf takes the first row it finds, so a second row for the same
    // field would have no effect.
    OSType field;
    // The weight for every operator that has no weight of its own in the row.
    UInt32 any;
    UInt32 grep;      // 0: the row has none
    UInt32 wildcard;  // 0: the row has none
};
constexpr WeightRow kWeights[] = {
    {kFilterFieldTypeCode, 1, 0, 0},
    {kFilterFieldCreatorCode, 1, 0, 0},
    {kFilterFieldCreationDateAndTime, 1, 0, 0},
    {kFilterFieldModificationDateAndTime, 1, 0, 0},
    {kFilterFieldLabel, 1, 0, 0},
    {kFilterFieldVisibility, 1, 0, 0},
    {kFilterFieldLockState, 1, 0, 0},
    {kFilterFieldCreationDate, 16, 0, 0},
    {kFilterFieldModificationDate, 16, 0, 0},
    {kFilterFieldName, 16, 65536, 4096},
    {kFilterFieldParentFolderName, 16, 65536, 4096},
    {kFilterFieldNameRoot, 272, 65792, 4352},
    {kFilterFieldNameExtension, 272, 65792, 4352},
    {kFilterFieldPath, 528, 66064, 4624},
    {kFilterFieldLanguage, 256, 0, 0},
    {kFilterFieldContents, 16777216, 17825792, 0},
};

constexpr OSType kOpEqual = '+Equ';
constexpr OSType kOpNotEqual = '-Equ';
constexpr OSType kOpLess = '+Lt ';
constexpr OSType kOpLessOrEqual = '+LEq';
constexpr OSType kOpGreater = '+Gt ';
constexpr OSType kOpGreaterOrEqual = '+GEq';
constexpr OSType kOpGrep = '+Grp';
constexpr OSType kOpNotGrep = '-Grp';

bool IsGrep(OSType op) { return op == kOpGrep || op == kOpNotGrep; }
// The sign is the top byte of the code: '-Equ' shifted right by 24 bits leaves '-'. The other
// three bytes name the test, so MatchText and MatchContents run the plain test and flip its
// result.
bool IsNegated(OSType op) { return (op >> 24) == '-'; }
// The operator without its sign: 'Equ', 'Cnt', ...
constexpr OSType Test(OSType op) { return op & 0x00FFFFFF; }

// A name test weighs 65536 with '+Grp', 4096 with '+Wld' and 16 with '+Beg'. A contents test with
// '+Wld' finds 0 in the wildcard column and falls through to 16777216.
UInt32 WeightOf(OSType field, OSType op) {
    for (const WeightRow& row : kWeights) {
        if (row.field != field)
            continue;
        if (IsGrep(op) && row.grep)
            return row.grep;
        if ((op == '+Wld' || op == '-Wld') && row.wildcard)
            return row.wildcard;
        return row.any;
    }
    // An unknown field sorts behind all the others. It is not refused here; MatchCriterion returns
    // paramErr if matching gets that far.
    return 0xFFFFFFFF;
}

// The caller owns the result. A null operand gives an empty string rather than null, so null means
// that creation failed. The size is in bytes, and an odd last byte is dropped. The units are read
// in place, which relies on the even offsets AddTerm keeps.
CFStringRef CreateOperandString(const void* operand, UInt32 size) {
    return CFStringCreateWithCharacters(kCFAllocatorDefault, static_cast<const UniChar*>(operand),
                                        operand ? static_cast<CFIndex>(size / 2) : 0);
}

// The value is in native byte order. A null operand or one shorter than four bytes reads as 0. The
// bytes are copied with memcpy because an operand's offset is even but need not be a multiple of
// four.
UInt32 ReadNative32(const void* operand, UInt32 size) {
    UInt32 value = 0;
    if (operand && size >= 4)
        std::memcpy(&value, operand, 4);
    return value;
}

// A code given as text is its first four characters as Mac OS Roman bytes;
// any other operand is its first four bytes as the code.
UInt32 ReadCodeOperand(const void* operand, DescType type, UInt32 size) {
    if (!operand)
        return 0;
    if (type == typeUnicodeText) {
        const auto* units = static_cast<const UniChar*>(operand);
        UInt32 code = 0;
        // Short text is padded with spaces, so "TXT" gives 'TXT '. A unit of 0x100 or above also
        // becomes a space, and units after the fourth are ignored.
        for (UInt32 i = 0; i < 4; ++i)
            code = (code << 8) | (i < size / 2 && units[i] < 0x100 ? units[i] & 0xFF : ' ');
        return code;
    }
    return ReadNative32(operand, size);
}

// Seconds since 1904, rounded to the second.
UInt32 SecondsSince1904(CFAbsoluteTime moment) {
    return static_cast<UInt32>(std::llround(moment + kCFAbsoluteTimeIntervalSince1904));
}

// The start of the local calendar day that holds the moment (seconds since 1904).
UInt32 StartOfLocalDay(UInt32 seconds1904) {
    // Moves from the 1904 epoch to the 1970 epoch by way of 2001, the CFAbsoluteTime epoch:
    // 3061152000 seconds since 1904 is 0 since 2001 and 978307200 since 1970. Working in double
    // lets moments before 2001 go negative on the way instead of wrapping.
    std::time_t when = static_cast<std::time_t>(static_cast<double>(seconds1904) - kCFAbsoluteTimeIntervalSince1904 +
                                                kCFAbsoluteTimeIntervalSince1970);
    std::tm local{};
    localtime_r(&when, &local);
    local.tm_hour = local.tm_min = local.tm_sec = 0;
    // Midnight may fall under another daylight saving rule than the moment itself, as on the day
    // the clocks change. With -1, mktime works out the rule for midnight instead of keeping the
    // one localtime_r found.
    local.tm_isdst = -1;
    std::time_t start = std::mktime(&local);
    return SecondsSince1904(static_cast<CFAbsoluteTime>(start) - kCFAbsoluteTimeIntervalSince1970);
}

// Takes a CFAbsoluteTime, an eight-byte or four-byte 'ldt ', or a typeSInt32, and gives seconds
// since 1904. Any other type, a missing operand or one that is too short is an error, and out is
// then left untouched.
OSErr ReadDateOperand(const void* operand, DescType type, UInt32 size, UInt32* out) {
    if (operand && type == typeCFAbsoluteTime && size == sizeof(CFAbsoluteTime)) {
        CFAbsoluteTime moment = 0;
        std::memcpy(&moment, operand, sizeof moment);
        *out = SecondsSince1904(moment);
        return noErr;
    }
    // This has to come before the four-byte case, which also accepts an 'ldt ' of eight bytes but
    // would read just the first four.
    if (operand && type == 'ldt ' && size == 8) {
        SInt64 seconds = 0;
        std::memcpy(&seconds, operand, sizeof seconds);
        *out = static_cast<UInt32>(seconds);
        return noErr;
    }
    if (operand && (type == 'ldt ' || type == typeSInt32) && size >= 4) {
        *out = ReadNative32(operand, size);
        return noErr;
    }
    return kFileFilterDateOperandErr;
}

// Both values are compared as unsigned. An operator outside these six gives false without an
// error, whereas MatchText returns paramErr for a test it does not know.
bool Compare(OSType op, UInt32 v, UInt32 w) {
    switch (op) {
    case kOpEqual: return v == w;
    case kOpNotEqual: return v != w;
    case kOpLess: return v < w;
    case kOpLessOrEqual: return v <= w;
    case kOpGreater: return v > w;
    case kOpGreaterOrEqual: return v >= w;
    default: return false;
    }
}

// The text is lowercased first and cut afterwards, so the limit applies to the lowercased length,
// in UTF-16 units. If the copy cannot be made, the result is empty.
std::u16string Folded(CFStringRef text, size_t limit) {
    auto copy = Own(CFStringCreateMutableCopy(kCFAllocatorDefault, 0, text));
    if (!copy)
        return {};
    CFStringLowercase(copy.get(), nullptr);
    std::u16string units = CFStringGetU16(copy.get());
    if (units.size() > limit)
        units.resize(limit);
    return units;
}

// '*' any run, '?' one character, '#' one digit, '\' takes the next
// character as it is; without regard to case, both cut to 255 characters.
bool MatchesWildcard(CFStringRef text, CFStringRef pattern) {
    // Walks both strings once and goes back just to the latest '*'. For "report.txt" against
    // "*.t?t", the star takes one more character at each mismatch until the '.' at index 6 fits;
    // then 't', '?' and 't' take the rest.
    const std::u16string s = Folded(text, 255);
    const std::u16string p = Folded(pattern, 255);
    size_t si = 0, pi = 0;
    size_t starP = std::u16string::npos, starS = 0;
    while (si < s.size()) {
        bool step = false;
        if (pi < p.size()) {
            char16_t c = p[pi];
            if (c == u'*') {
                // starP is the place of the latest star and starS the text position where its run
                // ends for now. An earlier star need not be remembered, since lengthening it could
                // not find a match that lengthening the later one misses.
                starP = pi++;
                starS = si;
                continue;
            }
            // An escaped character uses two pattern units for one text unit: pi moves once here
            // and once more below. A backslash at the very end of the pattern has nothing to
            // escape and stands for itself.
            if (c == u'\\' && pi + 1 < p.size())
                step = p[pi + 1] == s[si] ? (++pi, true) : false;
            else if (c == u'?')
                step = true;
            else if (c == u'#')
                step = s[si] >= u'0' && s[si] <= u'9';
            else
                step = c == s[si];
        }
        if (step) {
            ++si;
            ++pi;
        } else if (starP != std::u16string::npos) {
            // On a mismatch the latest star takes one more text character, and the pattern starts
            // again just after the star.
            pi = starP + 1;
            si = ++starS;
        } else {
            return false;
        }
    }
    // Once the text is used up, the stars that are left can match nothing at all. Any other
    // pattern character left over means no match.
    while (pi < p.size() && p[pi] == u'*')
        ++pi;
    return pi == p.size();
}

bool HasAffix(CFStringRef s, CFStringRef t, bool suffix) {
    // An empty operand begins and ends nothing, so '+Beg' with it is false and '-Beg' true.
    if (CFStringGetLength(t) == 0)
        return false;
    // Anchored ties the search to the start of the string; together with Backwards it is tied to
    // the end.
    CFStringCompareFlags flags = kCFCompareCaseInsensitive | kCFCompareAnchored;
    if (suffix)
        flags |= kCFCompareBackwards;
    return CFStringFind(s, t, flags).location != kCFNotFound;
}

}  // namespace

// Filters already set keep the copy they took in SetFromRecord, so a change made here reaches them
// when they are next set from a record.
void SetFileFilterServices(const FileFilterServices& services) {
    std::lock_guard<std::mutex> hold(gServicesLock);
    gServices = services;
}

FileFilterServices GetFileFilterServices() {
    std::lock_guard<std::mutex> hold(gServicesLock);
    return gServices;
}

// ---------------------------------------------------------------------------

CFileFilter::CFileFilter() = default;
CFileFilter::~CFileFilter() = default;

// The two go together, as the criteria hold offsets into fOperands. Mode and services stay as they
// are.
void CFileFilter::Clear() {
    fCriteria.clear();
    fOperands.clear();
}

bool CFileFilter::HasCriterionForField(OSType field) const {
    return std::any_of(fCriteria.begin(), fCriteria.end(),
                       [field](const Criteria& criterion) { return criterion.field == field; });
}

OSErr CFileFilter::SetFromRecord(const AERecord* filter) {
    Clear();
    fServices = GetFileFilterServices();
    // The old criteria are gone by now, so a null record leaves the filter empty as well as
    // returning an error.
    if (!filter)
        return paramErr;
    OSType mode = 'null';
    DescType actual = 0;
    Size size = 0;
    if (AEGetKeyPtr(filter, kFilterModeKeyword, typeEnumerated, &actual, &mode, sizeof mode, &size) != noErr)
        mode = 'null';
    fMode = mode;
    StAEDesc terms;
    // A record without a term list is no error. The filter then has no criteria, and MatchItem
    // reports no match for every item.
    if (AEGetKeyDesc(filter, kFilterTermsKeyword, typeAEList, terms.get()) != noErr)
        return noErr;
    long count = 0;
    OSErr err = AECountItems(terms.get(), &count);
    // Apple-event lists count from 1. The first term that fails ends the loop.
    for (long i = 1; err == noErr && i <= count; ++i) {
        StAEDesc term;
        AEKeyword keyword = 0;
        err = AEGetNthDesc(terms.get(), i, typeAERecord, &keyword, term.get());
        if (err == noErr)
            err = AddTerm(term.get());
    }
    if (err != noErr) {
        // Drops the terms already added, so that a failed call does not leave part of a filter
        // behind.
        Clear();
        return err;
    }
    // Lightest first: a cheap name or date test decides before a file is read.
    std::stable_sort(fCriteria.begin(), fCriteria.end(),
                     [](const Criteria& a, const Criteria& b) { return a.weight < b.weight; });
    return noErr;
}

OSErr CFileFilter::AddTerm(const AERecord* term) {
    Criteria criterion;
    DescType actual = 0;
    Size size = 0;
    // A missing field or operator becomes 'null' and the term is still added. A 'null' field, or a
    // 'null' operator on a text field, gives paramErr when the item is matched, not here.
    if (AEGetKeyPtr(term, kFilterTermFieldKeyword, typeEnumerated, &actual, &criterion.field, 4, &size) != noErr)
        criterion.field = 'null';
    if (AEGetKeyPtr(term, kFilterTermOperatorKeyword, typeEnumerated, &actual, &criterion.op, 4, &size) != noErr)
        criterion.op = 'null';
    StAEDesc operand;
    if (AEGetKeyDesc(term, kFilterTermOperandKeyword, typeWildCard, operand.get()) == noErr) {
        // Plain text is turned into UTF-16 at once, since the matching code reads text operands as
        // UniChar.
        if (operand.type() == typeChar) {
            StAEDesc text;
            OSErr err = AECoerceDesc(operand.get(), typeUnicodeText, text.get());
            if (err != noErr)
                return err;
            // The old descriptor has to be disposed before it is overwritten, or its data would
            // leak. Release empties the temporary holder, so the new data has one owner.
            AEDisposeDesc(operand.get());
            *operand.get() = text.Release();
        }
        Size bytes = AEGetDescDataSize(operand.get());
        criterion.operandType = operand.type();
        if (bytes > 0) {
            // Each operand starts at an even offset, so that text is read
            // as UTF-16 units where it lies, whatever size the one before had.
            fOperands.resize((fOperands.size() + 1) & ~size_t(1));
            // An offset is kept rather than a pointer, because the buffer may move when a later
            // term enlarges it. After a 5-byte operand the next one starts at 6, after an 8-byte
            // one at 8.
            criterion.operandOffset = static_cast<SInt32>(fOperands.size());
            criterion.operandSize = static_cast<UInt32>(bytes);
            fOperands.resize(fOperands.size() + static_cast<size_t>(bytes));
            AEGetDescData(operand.get(), fOperands.data() + criterion.operandOffset, bytes);
        }
    }
    criterion.weight = WeightOf(criterion.field, criterion.op);
    // Patterns are compiled while the filter is being set, so a bad expression makes SetFromRecord
    // fail before any item is looked at.
    if (IsGrep(criterion.op)) {
        if (!fServices.compilePattern)
            return unimpErr;
        const void* bytes = criterion.operandSize ? fOperands.data() + criterion.operandOffset : nullptr;
        auto pattern = Own(CreateOperandString(bytes, criterion.operandSize));
        OSStatus status = noErr;
        void* compiled = pattern ? fServices.compilePattern(pattern.get(), &status) : nullptr;
        if (!compiled)
            return static_cast<OSErr>(status != noErr ? status : paramErr);
        // Shared ownership lets the criteria be copied and sorted, with the pattern disposed once,
        // when the last copy goes. The dispose function is fixed now, so the pattern goes back to
        // the services that made it.
        criterion.pattern = std::shared_ptr<void>(compiled, fServices.disposePattern ? fServices.disposePattern
                                                                                     : [](void*) {});
    }
    fCriteria.push_back(std::move(criterion));
    return noErr;
}

// An error from a criterion ends the match with matched false. A criterion that comes after the
// deciding one is not run, so its error is not seen.
OSErr CFileFilter::MatchItem(FileFilterItem* item, bool* matched) {
    *matched = false;
    bool result = false;
    for (const Criteria& criterion : fCriteria) {
        const void* operand = criterion.operandOffset >= 0 ? fOperands.data() + criterion.operandOffset : nullptr;
        OSErr err = MatchCriterion(item, &criterion, operand, &result);
        if (err != noErr)
            return err;
        // The last result is enough for the answer. In "all" mode the loop goes on just while
        // results are true, in "any" mode just while they are false. With a name test (16) and a
        // contents test (16777216) in "all" mode, a false name ends the loop before the text is
        // fetched.
        if ((fMode == kFilterModeAll && !result) || (fMode == kFilterModeAny && result))
            break;
    }
    *matched = result;
    return noErr;
}

OSErr CFileFilter::MatchCriterion(FileFilterItem* item, const Criteria* criterion, const void* operand,
                                  bool* matched) {
    *matched = false;
    switch (criterion->field) {
    case kFilterFieldName:
    case kFilterFieldNameRoot:
    case kFilterFieldNameExtension:
    case kFilterFieldParentFolderName:
    case kFilterFieldPath:
        return MatchText(item, criterion, operand, matched);
    case kFilterFieldContents:
        return MatchContents(item, criterion, operand, matched);
    case kFilterFieldTypeCode:
    case kFilterFieldCreatorCode:
    case kFilterFieldCreationDate:
    case kFilterFieldCreationDateAndTime:
    case kFilterFieldModificationDate:
    case kFilterFieldModificationDateAndTime:
    case kFilterFieldLabel:
    case kFilterFieldVisibility:
    case kFilterFieldLockState:
    case kFilterFieldLanguage:
        return MatchNumber(item, criterion, operand, matched);
    default:
        return paramErr;
    }
}

// Brings the item's value into v and the operand into w, both as 32-bit numbers, and leaves the
// operator to Compare.
OSErr CFileFilter::MatchNumber(FileFilterItem* item, const Criteria* criterion, const void* operand,
                               bool* matched) {
    const FSCatalogInfo& info = item->GetCatalogInfo();
    FileInfo finder{};
    std::memcpy(&finder, info.finderInfo, sizeof finder);
    UInt32 v = 0;
    UInt32 w = 0;
    switch (criterion->field) {
    case kFilterFieldTypeCode:
    case kFilterFieldCreatorCode:
        v = criterion->field == kFilterFieldTypeCode ? finder.fileType : finder.fileCreator;
        w = ReadCodeOperand(operand, criterion->operandType, criterion->operandSize);
        break;
    case kFilterFieldCreationDate:
    case kFilterFieldCreationDateAndTime:
    case kFilterFieldModificationDate:
    case kFilterFieldModificationDateAndTime: {
        bool creation = criterion->field == kFilterFieldCreationDate ||
                        criterion->field == kFilterFieldCreationDateAndTime;
        CFAbsoluteTime moment = 0;
        OSStatus status = UCConvertUTCDateTimeToCFAbsoluteTime(creation ? &info.createDate : &info.contentModDate,
                                                               &moment);
        if (status != noErr)
            return static_cast<OSErr>(status);
        v = SecondsSince1904(moment);
        OSErr err = ReadDateOperand(operand, criterion->operandType, criterion->operandSize, &w);
        if (err != noErr)
            return err;
        // The day fields take both sides back to local midnight. 09:00 and 17:30 on one day are
        // then equal, and "greater" means a later day.
        if (criterion->field == kFilterFieldCreationDate || criterion->field == kFilterFieldModificationDate) {
            v = StartOfLocalDay(v);
            w = StartOfLocalDay(w);
        }
        break;
    }
    case kFilterFieldLabel:
        v = item->GetLabel();
        // A missing operand reads as 0, so "equal" then asks for label number 0.
        w = ReadNative32(operand, criterion->operandSize);
        break;
    case kFilterFieldVisibility: {
        CFStringRef name = item->GetName();
        bool dotName = name && CFStringGetLength(name) > 0 && CFStringGetCharacterAtIndex(name, 0) == u'.';
        // A leading dot counts as invisible just as the Finder flag does. The operand is not used:
        // w is 0, so '+Equ' matches visible items and '-Equ' invisible ones.
        v = (finder.finderFlags & kIsInvisible) || dotName ? kIsInvisible : 0;
        w = 0;
        break;
    }
    case kFilterFieldLockState:
        v = info.nodeFlags & kFSNodeLockedMask;
        // The operand is not used here either; '+Equ' matches locked items and '-Equ' unlocked
        // ones.
        w = 1;
        break;
    case kFilterFieldLanguage: {
        CFStringRef name = item->GetName();
        v = fServices.languageForFileName && name ? fServices.languageForFileName(name) : 'null';
        // Without an operand the test is against 'null', the value v takes when there is no name
        // or no language service.
        if (operand) {
            auto languageName = Own(CreateOperandString(operand, criterion->operandSize));
            w = fServices.languageForName && languageName ? fServices.languageForName(languageName.get()) : 0;
        } else {
            w = 'null';
        }
        break;
    }
    default:
        return paramErr;
    }
    *matched = Compare(criterion->op, v, w);
    return noErr;
}

OSErr CFileFilter::MatchText(FileFilterItem* item, const Criteria* criterion, const void* operand, bool* matched) {
    CFStringRef s = nullptr;
    switch (criterion->field) {
    case kFilterFieldName: s = item->GetName(); break;
    case kFilterFieldNameRoot: s = item->GetNameRoot(); break;
    case kFilterFieldNameExtension: s = item->GetExtension(); break;
    case kFilterFieldParentFolderName: s = item->GetParentName(); break;
    default: s = item->GetPath(); break;
    }
    // An item that lacks this part is tested as empty text, so a negated test such as '-Cnt' holds
    // for it.
    if (!s)
        s = CFSTR("");
    auto t = Own(CreateOperandString(operand, criterion->operandSize));
    if (!t)
        return memFullErr;
    bool found = false;
    switch (Test(criterion->op)) {
    case Test('+Beg'): found = HasAffix(s, t.get(), false); break;
    case Test('+End'): found = HasAffix(s, t.get(), true); break;
    case Test('+Cnt'):
        // The length checks come first: an empty operand is contained in nothing, and one longer
        // than the text is not searched for.
        found = CFStringGetLength(s) >= CFStringGetLength(t.get()) && CFStringGetLength(t.get()) > 0 &&
                CFStringFind(s, t.get(), kCFCompareCaseInsensitive).location != kCFNotFound;
        break;
    case Test('+Equ'): found = s->localizedStandardCompare(t.get()) == NSOrderedSame; break;
    case Test('+Wld'): found = MatchesWildcard(s, t.get()); break;
    case Test('+Grp'):
        // The pattern was compiled in AddTerm, so the operand text is not used for this test.
        if (!criterion->pattern || !fServices.patternMatches)
            return paramErr;
        found = fServices.patternMatches(criterion->pattern.get(), s);
        break;
    default:
        return paramErr;
    }
    *matched = IsNegated(criterion->op) ? !found : found;
    return noErr;
}

OSErr CFileFilter::MatchContents(FileFilterItem* item, const Criteria* criterion, const void* operand,
                                 bool* matched) {
    // Checked before the text is asked for, so that no text is fetched when nothing could search
    // it.
    if (!fServices.searchText)
        return unimpErr;
    OSStatus status = noErr;
    // The text is not released here, unlike the search string, which is owned by this method.
    CFStringRef text = item->GetText(fServices, &status);
    if (!text)
        return static_cast<OSErr>(status != noErr ? status : memFullErr);
    auto searchString = Own(CreateOperandString(operand, criterion->operandSize));
    if (!searchString)
        return memFullErr;
    bool found = false;
    // Of the operator, just the sign and whether it is grep matter here; any other test is a plain
    // search. The operand goes over as text even for grep, not as the pattern AddTerm compiled.
    status = fServices.searchText(text, searchString.get(), IsGrep(criterion->op), &found);
    if (status != noErr)
        return static_cast<OSErr>(status);
    *matched = IsNegated(criterion->op) ? !found : found;
    return noErr;
}
