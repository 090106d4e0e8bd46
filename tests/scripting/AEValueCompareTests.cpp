// Comparison of scriptable values as whose tests use it: the operator table
// over texts, integers and bytes, booleans, the swapped operand order, and
// the second attempt of CompareWithValue from the other value's side.

#include "scripting/AEValue.h"

#include "AEValueTestValues.h"
#include "ScriptingTestSupport.h"

namespace {

using namespace scripting_test;

// Packs four characters with the first in the top byte, so "=   " becomes 0x3D202020. Exactly the
// first four characters are read, so a shorter operator must be padded with spaces. The UInt8
// casts keep a character above 127 from spreading its sign over the other bytes.
DescType Op(const char* text) {
    return DescType(UInt8(text[0])) << 24 | DescType(UInt8(text[1])) << 16 | DescType(UInt8(text[2])) << 8 |
           DescType(UInt8(text[3]));
}

// One row of the table. The result is checked even when the test is not handled, so such rows also
// fix what Compare must leave behind: false.
struct CompareCase {
    const char* mine;    // AEBuild form of this value's data
    const char* op;
    const char* other;   // AEBuild form of the other operand
    // When set, the other operand stands on the left: mine 3, "<", other 5 then asks whether 5 <
    // 3, which is false.
    bool swapped;
    bool handled;
    bool result;
};

TEST(AEValueCompare, OperatorTable) {
    const CompareCase cases[] = {
        // Unicode text: case-insensitive ordering and searches.
        {"utxt(" AE_TEXT("Hello") ")", "=   ", "utxt(" AE_TEXT("hello") ")", false, true, true},
        {"utxt(" AE_TEXT("abc") ")", "<   ", "utxt(" AE_TEXT("ABD") ")", false, true, true},
        {"utxt(" AE_TEXT("abc") ")", ">=  ", "utxt(" AE_TEXT("ABD") ")", false, true, false},
        {"utxt(" AE_TEXT("abc") ")", "<=  ", "utxt(" AE_TEXT("ABC") ")", false, true, true},
        {"utxt(" AE_TEXT("readme.txt") ")", "ends", "utxt(" AE_TEXT(".TXT") ")", false, true, true},
        {"utxt(" AE_TEXT("txt") ")", "ends", "utxt(" AE_TEXT("readme.txt") ")", false, true, false},
        {"utxt(" AE_TEXT("readme.txt") ")", "ends", "utxt(" AE_TEXT("readme") ")", false, true, false},
        {"utxt(" AE_TEXT("readme.txt") ")", "bgwt", "utxt(" AE_TEXT("READ") ")", false, true, true},
        {"utxt(" AE_TEXT("readme.txt") ")", "bgwt", "utxt(" AE_TEXT("me") ")", false, true, false},
        {"utxt(" AE_TEXT("readme.txt") ")", "cont", "utxt(" AE_TEXT("ME.T") ")", false, true, true},
        {"utxt(" AE_TEXT("readme.txt") ")", "cont", "utxt(" AE_TEXT("xt.") ")", false, true, false},
        {"utxt(" AE_TEXT("abc") ")", "cont", "utxt(" AE_TEXT("") ")", false, true, true},
        // Swapped: the other operand is the left one.
        {"utxt(" AE_TEXT("abc") ")", "<   ", "utxt(" AE_TEXT("ABD") ")", true, true, false},
        {"utxt(" AE_TEXT("ell") ")", "cont", "utxt(" AE_TEXT("Hello") ")", true, true, true},
        {"utxt(" AE_TEXT("Hello") ")", "cont", "utxt(" AE_TEXT("ell") ")", true, true, false},
        {"utxt(" AE_TEXT("readme.txt") ")", "ends", "utxt(" AE_TEXT("txt") ")", true, true, false},
        // Mac OS Roman text: byte searches and case-insensitive ordering.
        {"TEXT(" AE_TEXT("Hello World") ")", "cont", "TEXT(" AE_TEXT("o WOR") ")", false, true, true},
        {"TEXT(" AE_TEXT("Hello World") ")", "bgwt", "TEXT(" AE_TEXT("hello") ")", false, true, true},
        {"TEXT(" AE_TEXT("Hello World") ")", "ends", "TEXT(" AE_TEXT("WORLD") ")", false, true, true},
        {"TEXT(" AE_TEXT("ld") ")", "ends", "TEXT(" AE_TEXT("World") ")", false, true, false},
        {"TEXT(" AE_TEXT("apple") ")", "<   ", "TEXT(" AE_TEXT("Banana") ")", false, true, true},
        {"TEXT(" AE_TEXT("APPLE") ")", "=   ", "TEXT(" AE_TEXT("apple") ")", false, true, true},
        // Integers by value, whatever their byte order.
        {"long(2147483647)", ">   ", "long(-1)", false, true, true},
        {"magn(4294967295)", ">   ", "magn(1)", false, true, true},
        {"shor(-1)", "<   ", "shor(1)", false, true, true},
        {"ushr(65535)", ">   ", "ushr(1)", false, true, true},
        {"long(3)", "<   ", "long(5)", true, true, false},
        {"long(5)", "=   ", "long(5)", false, true, true},
        {"long(5)", "cont", "long(5)", false, false, false},
        // Data in another type is fetched in the other operand's type.
        {"long(5)", "=   ", "utxt(" AE_TEXT("5") ")", false, true, true},
        {"long(5)", "=   ", "shor(5)", false, true, true},
        // Other types: equal lengths, then the bytes.
        {"type(abcd)", "=   ", "type(abcd)", false, true, true},
        {"type(abcd)", "<   ", "type(abce)", false, true, true},
        {"type(abcd)", "!=  ", "type(abce)", false, true, false},
        // Booleans.
        {"bool(1)", "=   ", "bool(1)", false, true, true},
        {"long(0)", "=   ", "bool(1)", false, true, false},
        {"long(1)", "=   ", "bool(1)", false, true, true},
        {"bool(0)", "<   ", "bool(1)", false, true, true},
    };
    for (const CompareCase& c : cases) {
        CAETempDesc mine, other;
        Build(mine, c.mine);
        Build(other, c.other);
        SmartPtr<DataValue> value = DataValue::WithDesc(mine);
        // Starts as the opposite of the expected answer, so a Compare that returns without writing
        // its result fails the row.
        bool result = !c.result;
        bool handled = value->Compare(&result, Op(c.op), other, c.swapped);
        // Names the row in the message of either expectation below, since all rows share these two
        // lines.
        SCOPED_TRACE(testing::Message() << c.mine << " '" << c.op << "' " << c.other << (c.swapped ? " swapped" : ""));
        EXPECT_EQ(handled, c.handled);
        EXPECT_EQ(result, c.result);
    }
}

TEST(AEValueCompare, TheTrueAndFalseTypesCompareAsBooleans) {
    CAETempDesc yes, no;
    // These two descriptors carry no bytes at all. Their truth lies in the type alone, so a
    // comparison that looked for data would find none.
    yes.SetData(nullptr, 0, typeTrue);
    no.SetData(nullptr, 0, typeFalse);
    SmartPtr<DataValue> one = DataValue::WithLong(1);
    bool result = false;
    EXPECT_TRUE(one->Compare(&result, Op("=   "), yes, false));
    EXPECT_TRUE(result);
    // The result is still true from the test before, so finding it false below shows that it was
    // written again.
    EXPECT_TRUE(one->Compare(&result, Op("=   "), no, false));
    EXPECT_FALSE(result);
    EXPECT_FALSE(one->Compare(&result, Op("<   "), yes, false)) << "only equality is defined on 'true'";
}

TEST(AEValueCompare, AValueWithoutDataInTheOtherTypeDoesNotHandleTheTest) {
    SmartPtr<DataValue> nothing = DataValue::New();
    CAETempDesc five;
    five.SetSInt32(5);
    bool result = true;
    // The result goes in as true and must come out false: an unhandled test still overwrites it,
    // so a caller that ignores the return value sees no match.
    EXPECT_FALSE(nothing->Compare(&result, Op("=   "), five, false));
    EXPECT_FALSE(result);

    // Text that does not make a 'long'.
    CAETempDesc words;
    Build(words, "utxt(" AE_TEXT("many") ")");
    SmartPtr<DataValue> text = DataValue::WithDesc(words);
    result = true;
    EXPECT_FALSE(text->Compare(&result, Op("=   "), five, false));
    EXPECT_FALSE(result);
}

// A value that cannot compare itself but gives its data.
class OpaqueValue : public DataValue {
public:
    // Refusing each comparison forces CompareWithValue to make its second attempt, in which the
    // other value compares itself against the data held here.
    bool Compare(bool* result, DescType, const AEDesc&, bool) override {
        *result = false;
        return false;
    }
};

TEST(AEValueCompare, CompareWithValueAsksTheOtherSideWithTheOperandsSwapped) {
    SmartPtr<OpaqueValue> three(new OpaqueValue);
    three->fData.SetSInt32(3);
    SmartPtr<DataValue> five = DataValue::WithLong(5);
    // Three refuses, so five is asked with the operands swapped. The order of the question must
    // survive that: "3 < 5" stays true, although five is now the value doing the comparing. Losing
    // the swap would ask "5 < 3" and turn the first three rows round. The "=" row reads the same
    // both ways.
    struct Case {
        const char* op;
        bool result;
    } cases[] = {{"<   ", true}, {"<=  ", true}, {">   ", false}, {"=   ", false}};
    for (const Case& c : cases) {
        bool result = !c.result;
        EXPECT_TRUE(three->CompareWithValue(&result, Op(c.op), five, false)) << c.op;
        EXPECT_EQ(result, c.result) << "3 " << c.op << " 5";
    }
    // The direct way first: five compares itself against three's data.
    bool result = false;
    // Five is a plain data value that can answer for itself, so the operands stay as given: 5 > 3.
    EXPECT_TRUE(five->CompareWithValue(&result, Op(">   "), three, false));
    EXPECT_TRUE(result);
    // Without another value there is nothing to compare and no other side to ask, so the test is
    // simply not handled.
    EXPECT_FALSE(five->CompareWithValue(&result, Op(">   "), nullptr, false));
}

}  // namespace
