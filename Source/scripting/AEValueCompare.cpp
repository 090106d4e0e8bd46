// Comparison of scriptable values, as whose tests ask for it: this value's
// data, fetched in the other operand's type, against the other operand.
// Texts compare and search without regard to case; numbers of the integer
// types by value; anything else byte for byte.

#include "scripting/AEValue.h"

#include "foundation/DocumentTextServices.h"

#include <cstring>
#include <optional>
#include <vector>

namespace {

constexpr DescType kOperatorEquals = FourCharCodeFromText("=   ");
constexpr DescType kOperatorLessThan = FourCharCodeFromText("<   ");
constexpr DescType kOperatorLessThanOrEqual = FourCharCodeFromText("<=  ");
constexpr DescType kOperatorGreaterThan = FourCharCodeFromText(">   ");
constexpr DescType kOperatorGreaterThanOrEqual = FourCharCodeFromText(">=  ");
constexpr DescType kOperatorContains = FourCharCodeFromText("cont");
constexpr DescType kOperatorBeginsWith = FourCharCodeFromText("bgwt");
constexpr DescType kOperatorEndsWith = FourCharCodeFromText("ends");

constexpr AEFlags kProbeFlags = kAEFlagQuiet | kAEFlagCoercionQuiet;

bool IsSearchOperator(DescType op) {
    return op == kOperatorContains || op == kOperatorBeginsWith || op == kOperatorEndsWith;
}

// Whether the ordering result (negative, 0, positive) satisfies op.
bool OrderingHolds(DescType op, long order) {
    switch (op) {
    case kOperatorLessThan: return order < 0;
    case kOperatorLessThanOrEqual: return order <= 0;
    case kOperatorEquals: return order == 0;
    case kOperatorGreaterThan: return order > 0;
    case kOperatorGreaterThanOrEqual: return order >= 0;
    default: return false;
    }
}

template <class T> long Order(T left, T right) { return left < right ? -1 : (right < left ? 1 : 0); }

std::vector<UInt8> DataBytes(const CAEDesc& desc) {
    std::vector<UInt8> bytes(desc.HasData() ? size_t(AEGetDescDataSize(desc.Ptr())) : 0);
    if (!bytes.empty())
        desc.GetDataBytes(bytes.data(), Size(bytes.size()));
    return bytes;
}

// One operand of a comparison: the text (or bytes) and its length in units.
template <class Unit> struct Operand {
    const Unit* units;
    long length;
};

// 'cont', 'bgwt' and 'ends': whether right occurs in left at the place op
// asks for. The empty text is part of every text.
template <class Unit, class Search>
bool SearchHolds(DescType op, Operand<Unit> left, Operand<Unit> right, const Search& search) {
    if (right.length == 0)
        return true;
    const long start = op == kOperatorEndsWith ? left.length - right.length : 0;
    if (start < 0)
        return false;
    const long found = search(left.units, left.length, start, right.units, right.length);
    if (op == kOperatorContains)
        return found >= 0;
    return found == start;
}

std::optional<bool> CompareUnicodeText(DescType op, const std::vector<UInt8>& mine, const std::vector<UInt8>& theirs,
                                       bool swapped) {
    if (mine.size() % 2 || theirs.size() % 2)
        return std::nullopt;
    std::u16string own(mine.size() / 2, u'\0'), other(theirs.size() / 2, u'\0');
    if (!mine.empty())
        std::memcpy(own.data(), mine.data(), mine.size());
    if (!theirs.empty())
        std::memcpy(other.data(), theirs.data(), theirs.size());
    const std::u16string& leftText = swapped ? other : own;
    const std::u16string& rightText = swapped ? own : other;
    Operand<UniChar> left{reinterpret_cast<const UniChar*>(leftText.data()), long(leftText.size())};
    Operand<UniChar> right{reinterpret_cast<const UniChar*>(rightText.data()), long(rightText.size())};
    if (IsSearchOperator(op))
        return SearchHolds(op, left, right, [](const UniChar* text, long length, long start, const UniChar* pattern,
                                               long patternLength) {
            return SearchTextForUniChars(text, length, start, pattern, patternLength, false);
        });
    NSString* leftString = NSString::stringWithCharacters(left.units, NSUInteger(left.length));
    NSString* rightString = NSString::stringWithCharacters(right.units, NSUInteger(right.length));
    if (!leftString || !rightString)
        return std::nullopt;
    return OrderingHolds(op, leftString->caseInsensitiveCompare(rightString));
}

// A Mac OS Roman text as an autoreleased string; null when it cannot be made.
NSString* MacRomanString(const std::vector<UInt8>& bytes) {
    CFStringRef made = CFStringCreateWithBytes(kCFAllocatorDefault, bytes.data(), CFIndex(bytes.size()),
                                               kCFStringEncodingMacRoman, false);
    return made ? const_cast<NSString*>(static_cast<const NSString*>(CFAutorelease(made))) : nullptr;
}

std::optional<bool> CompareMacRomanText(DescType op, const std::vector<UInt8>& mine,
                                        const std::vector<UInt8>& theirs, bool swapped) {
    const std::vector<UInt8>& leftBytes = swapped ? theirs : mine;
    const std::vector<UInt8>& rightBytes = swapped ? mine : theirs;
    if (IsSearchOperator(op))
        return SearchHolds(op, Operand<UInt8>{leftBytes.data(), long(leftBytes.size())},
                           Operand<UInt8>{rightBytes.data(), long(rightBytes.size())},
                           [](const UInt8* text, long length, long start, const UInt8* pattern, long patternLength) {
                               return SearchTextForBytes(text, length, start, pattern, patternLength, false);
                           });
    NSString* left = MacRomanString(leftBytes);
    NSString* right = MacRomanString(rightBytes);
    if (!left || !right)
        return std::nullopt;
    return OrderingHolds(op, left->caseInsensitiveCompare(right));
}

template <class T> T ReadValue(const std::vector<UInt8>& bytes) {
    T value;
    std::memcpy(&value, bytes.data(), sizeof value);
    return value;
}

template <class T> long OrderOf(const std::vector<UInt8>& left, const std::vector<UInt8>& right) {
    return Order(ReadValue<T>(left), ReadValue<T>(right));
}

// Any other type: equal byte lengths, then the integer types by value and
// everything else by its bytes.
std::optional<bool> CompareData(DescType op, DescType type, const std::vector<UInt8>& mine,
                                const std::vector<UInt8>& theirs, bool swapped) {
    if (IsSearchOperator(op) || mine.size() != theirs.size())
        return std::nullopt;
    const std::vector<UInt8>& left = swapped ? theirs : mine;
    const std::vector<UInt8>& right = swapped ? mine : theirs;
    const size_t size = left.size();
    long order;
    if (type == typeSInt32 && size == sizeof(SInt32))
        order = OrderOf<SInt32>(left, right);
    else if (type == typeUInt32 && size == sizeof(UInt32))
        order = OrderOf<UInt32>(left, right);
    else if (type == typeSInt16 && size == sizeof(SInt16))
        order = OrderOf<SInt16>(left, right);
    else if (type == typeUInt16 && size == sizeof(UInt16))
        order = OrderOf<UInt16>(left, right);
    else
        order = size ? std::memcmp(left.data(), right.data(), size) : 0;
    return OrderingHolds(op, order);
}

}  // namespace

bool AEValue::Compare(bool* result, DescType op, const AEDesc& otherDesc, bool swapped) {
    *result = false;
    const CAEDesc& other = CAEDesc::Over(otherDesc);
    const bool otherIsBoolean = other.IsBoolean();
    const DescType type = otherIsBoolean ? DescType(typeBoolean) : other.GetType();
    CAETempDesc mine;
    DescType made = GetData(mine, type, kProbeFlags, nullptr);
    if (made && mine.GetType() != type)
        made = mine.CoerceInPlace(type, kProbeFlags);
    if (!made)
        return false;
    if (op == kOperatorEquals && otherIsBoolean) {
        *result = mine.GetBoolean() == other.GetBoolean();
        return true;
    }
    NSAutoreleasePool pool;
    const std::vector<UInt8> own = DataBytes(mine);
    const std::vector<UInt8> theirs = DataBytes(other);
    std::optional<bool> holds;
    if (other.GetType() == typeUnicodeText)
        holds = CompareUnicodeText(op, own, theirs, swapped);
    else if (other.GetType() == typeChar)
        holds = CompareMacRomanText(op, own, theirs, swapped);
    else
        holds = CompareData(op, other.GetType(), own, theirs, swapped);
    if (!holds)
        return false;
    *result = *holds;
    return true;
}

bool AEValue::CompareWithValue(bool* result, DescType op, AEValue* other, bool swapped) {
    *result = false;
    if (!other)
        return false;
    CAETempDesc theirs;
    if (other->GetData(theirs, 0, kProbeFlags, nullptr) && Compare(result, op, theirs, swapped))
        return true;
    CAETempDesc mine;
    if (!GetData(mine, 0, kProbeFlags, nullptr))
        return false;
    return other->Compare(result, op, mine, !swapped);
}
