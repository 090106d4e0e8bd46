// AEBuild: the forms the system's error records and specifiers use, and syntax errors.

#include "AppleEvents/AEHelpers.h"

#include "AppleEventTestSupport.h"

#include <gtest/gtest.h>

using namespace aetest;

namespace {

// Reads the type a parameter is stored under. AESizeOfParam takes no requested type, so nothing is
// coerced and the tests see what AEBuild wrote; the size is of no interest, hence nullptr. Because
// the function returns a value it must use EXPECT, not ASSERT: a missing key is reported with its
// code and the function carries on with type still set to 0 unless the call changed it.
DescType ParamType(const AEDesc* record, AEKeyword key) {
    DescType type = 0;
    EXPECT_EQ(noErr, AESizeOfParam(record, key, &type, nullptr)) << Code(key);
    return type;
}

// The companion of ParamType for contents. typeWildCard asks for the data as stored, without
// conversion, and the result is returned as a std::string because the local descriptor ends with
// this call.
std::string ParamBytes(const AEDesc* record, AEKeyword key) {
    Desc value;
    EXPECT_EQ(noErr, AEGetParamDesc(record, key, typeWildCard, value.get())) << Code(key);
    return Bytes(value.get());
}

}  // namespace

// Checks the two ways an at sign takes its arguments. A bare (@) consumes one descriptor pointer,
// while a type name in front, as in type(@), makes it consume a Size and then a data pointer.
TEST(AEBuildTest, ErrorRecordForms) {
    // "{erob:(@),errt:type(@)}" with a descriptor and four bytes of a type.
    Desc object, record;
    ASSERT_EQ(noErr, MakeText(typeChar, "thing", object.get()));
    DescType expected = typeSInt32;
    AEBuildError error{};
    // Variadic arguments are not converted to a parameter type, so the length is written as
    // Size(4); a plain int could have a different width from what the callee reads.
    ASSERT_EQ(noErr, AEBuildDesc(record.get(), &error, "{erob:(@),errt:type(@)}", object.get(), Size(4), &expected));
    EXPECT_EQ(typeAERecord, record.type());
    // No type is named before (@), so the parameter keeps the descriptor's own type, typeChar,
    // along with its bytes.
    EXPECT_EQ(typeChar, ParamType(record.get(), kAEErrorOffendingObject));
    EXPECT_EQ("thing", ParamBytes(record.get(), kAEErrorOffendingObject));
    EXPECT_EQ(typeType, ParamType(record.get(), kAEErrorExpectedType));
    EXPECT_EQ(Raw(expected), ParamBytes(record.get(), kAEErrorExpectedType));

    // "{erob:keyw(@),errt:evnt(@)}": four bytes of a keyword, eight of class and ID.
    Desc event;
    AEKeyword key = keyDirectObject;
    // Two codes side by side give eight bytes of data for one evnt(@), so this parameter is
    // checked by type and length.
    FourCharCode classAndID[2] = {kAECoreSuite, FourCharCodeFromText("getd")};
    ASSERT_EQ(noErr, AEBuildDesc(event.get(), nullptr, "{erob:keyw(@),errt:evnt(@)}", Size(4), &key, Size(8),
                                 classAndID));
    EXPECT_EQ(typeKeyword, ParamType(event.get(), kAEErrorOffendingObject));
    EXPECT_EQ(FourCharCodeFromText("evnt"), ParamType(event.get(), kAEErrorExpectedType));
    EXPECT_EQ(8u, ParamBytes(event.get(), kAEErrorExpectedType).size());
}

// Builds a comparison record that holds a nested object specifier. A name in front of a brace sets
// the type of that record, so cmpd{...} and obj{...} don't come out as typeAERecord.
TEST(AEBuildTest, PropertyTestSpecifier) {
    Desc value, test;
    ASSERT_EQ(noErr, MakeText(typeChar, "x", value.get()));
    OSType op = FourCharCodeFromText("=   "), property = FourCharCodeFromText("pnam");
    Boolean flag = true;
    // Four markers consume seven arguments, strictly from left to right: size and pointer for
    // relo, the same for seld, one descriptor for obj2, then size and pointer for '1obj'. Leaving
    // one out shifts the rest, and a pointer would be read as a length.
    ASSERT_EQ(noErr,
              AEBuildDesc(test.get(), nullptr,
                          "cmpd{relo:enum(@),obj1:obj{want:type('prop'),from:exmn(),form:prop,seld:type(@)},"
                          "obj2:@,'1obj':bool(@)}",
                          Size(4), &op, Size(4), &property, value.get(), Size(1), &flag));
    EXPECT_EQ(typeCompDescriptor, test.type());
    EXPECT_EQ(typeEnumerated, ParamType(test.get(), keyAECompOperator));
    EXPECT_EQ(Raw(op), ParamBytes(test.get(), keyAECompOperator));
    EXPECT_EQ(typeChar, ParamType(test.get(), keyAEObject2));
    EXPECT_EQ(typeBoolean, ParamType(test.get(), FourCharCodeFromText("1obj")));

    Desc spec;
    // The wildcard keeps the nested record's stored type, so the next check shows that obj{...}
    // itself was typed correctly, not converted while being fetched.
    ASSERT_EQ(noErr, AEGetParamDesc(test.get(), keyAEObject1, typeWildCard, spec.get()));
    EXPECT_EQ(typeObjectSpecifier, spec.type());
    struct Row {
        AEKeyword key;
        DescType type;
        const char* bytes;
    };
    // The two rows with "prop" show the difference a cast makes: type('prop') is stored as
    // typeType, the bare code prop as typeEnumerated. exmn() has a type but no data, so its row
    // expects empty bytes.
    for (const Row& row : {Row{keyAEDesiredClass, typeType, "prop"}, Row{keyAEContainer, typeObjectBeingExamined, ""},
                           Row{keyAEKeyForm, typeEnumerated, "prop"}, Row{keyAEKeyData, typeType, "pnam"}}) {
        EXPECT_EQ(row.type, ParamType(spec.get(), row.key)) << Code(row.key);
        std::string bytes = ParamBytes(spec.get(), row.key);
        if (row.type == typeObjectBeingExamined) {
            EXPECT_TRUE(bytes.empty());
        } else {
            // Four-character codes are stored as host-order words.
            OSType code = 0;
            // Copying avoids reading the string's storage through an OSType pointer. It needs at
            // least four bytes, which is why the empty container row takes the other branch.
            std::memcpy(&code, bytes.data(), 4);
            EXPECT_EQ(Code(code), row.bytes) << Code(row.key);
        }
    }
}

TEST(AEBuildTest, ValuesListsAndHex) {
    Desc desc;
    // The literals are split because a hex escape in C++ swallows all hex digits that follow it.
    // Without the break after \x9C, the letters c, a and f would become part of the escape; the
    // same holds for the digits after \xAB and \x9C.
    ASSERT_EQ(noErr, AEBuildDesc(desc.get(), nullptr,
                                 " [ 1 , -2 , 5000000000, \xE2\x80\x9C" "caf\xC3\xA9\xE2\x80\x9D, 'in  ', "
                                 "'TEXT'(\xC2\xAB" "41 42\xC2\xBB), long(\xE2\x80\x9C" "12\xE2\x80\x9D), 'null'(), [] ] "));
    long count = 0;
    ASSERT_EQ(noErr, AECountItems(desc.get(), &count));
    // An ASSERT, since the lookups below go up to index 9 and would mean nothing on a shorter
    // list.
    ASSERT_EQ(9, count);
    struct Row {
        long index;
        DescType type;
        std::string bytes;
    };
    // Integers take the narrowest of two types: 1 and -2 fit SInt32, but 5000000000 exceeds
    // 2147483647 and becomes SInt64. The accented letter, two bytes in the format, is one byte in
    // typeChar. Blanks between hex digits are skipped, so 41 42 yields AB. Items 5 and 9 are
    // missing here because they are checked separately below.
    const Row rows[] = {
        {1, typeSInt32, Raw<SInt32>(1)},  {2, typeSInt32, Raw<SInt32>(-2)},
        {3, typeSInt64, Raw<SInt64>(5000000000)}, {4, typeChar, "caf\x8E"},
        {6, typeChar, "AB"},              {7, typeSInt32, Raw<SInt32>(12)},
        {8, typeNull, ""},
    };
    for (const auto& row : rows) {
        Desc item;
        ASSERT_EQ(noErr, AEGetNthDesc(desc.get(), row.index, typeWildCard, nullptr, item.get()));
        EXPECT_EQ(row.type, item.type()) << row.index;
        EXPECT_EQ(row.bytes, Bytes(item.get())) << row.index;
    }
    Desc code, empty;
    // Asking for typeType leaves open which code type a quoted literal is stored as; the value
    // must still keep its two trailing blanks.
    ASSERT_EQ(noErr, AEGetNthDesc(desc.get(), 5, typeType, nullptr, code.get()));
    EXPECT_EQ(FourCharCodeFromText("in  "), Scalar<OSType>(code.get()));
    ASSERT_EQ(noErr, AEGetNthDesc(desc.get(), 9, typeWildCard, nullptr, empty.get()));
    EXPECT_EQ(typeAEList, empty.type());
}

// The blank in 'all ' is the fourth character of the code, so losing it in any of these four casts
// would change the value.
TEST(AEBuildTest, CodesCoerceToEveryFourByteCodeType) {
    for (const char* format : {"abso('all ')", "enum('all ')", "type('all ')", "keyw('all ')"}) {
        Desc desc;
        ASSERT_EQ(noErr, AEBuildDesc(desc.get(), nullptr, format)) << format;
        EXPECT_EQ(FourCharCodeFromText("all "), Scalar<OSType>(desc.get())) << format;
    }
}

TEST(AEBuildTest, ParametersAndEvents) {
    const char* text = "comment";
    SInt32 pid = 99;
    Desc event;
    // The format lists parameters without outer braces, as they go straight into the event.
    // Size(7) covers the letters of "comment" and leaves out the terminating zero.
    ASSERT_EQ(noErr, AEBuildAppleEvent(FourCharCodeFromText("ascr"), FourCharCodeFromText("cmnt"),
                                       typeKernelProcessID, &pid, sizeof pid, kAutoGenerateReturnID, 0,
                                       event.get(), nullptr, "'----': TEXT(@), errn: 5", Size(7), text));
    EXPECT_EQ(typeAppleEvent, event.type());
    EXPECT_EQ("comment", ParamBytes(event.get(), keyDirectObject));
    EXPECT_EQ(Raw<SInt32>(5), ParamBytes(event.get(), keyErrorNumber));

    // Works on the event built above, adding a parameter to it instead of creating a new one.
    ASSERT_EQ(noErr, AEBuildParameters(event.get(), nullptr, "errs:\xE2\x80\x9Cx\xE2\x80\x9D"));
    EXPECT_EQ("x", ParamBytes(event.get(), keyErrorString));

    Desc plain;
    // A null format is allowed and gives an event without parameters. The count below starts at -1
    // so that the expected 0 must have been written by AECountItems.
    ASSERT_EQ(noErr, AEBuildAppleEvent(kCoreEventClass, kAEOpenApplication, typeKernelProcessID, &pid, sizeof pid,
                                       1, 0, plain.get(), nullptr, nullptr));
    long count = -1;
    ASSERT_EQ(noErr, AECountItems(plain.get(), &count));
    EXPECT_EQ(0, count);
}

// Positions are zero-based byte offsets into the format, not character counts, which matters for
// the quotes that take two or three bytes.
TEST(AEBuildTest, SyntaxErrorsNameTheReasonAndPlace) {
    struct Row {
        const char* format;
        OSStatus status;
        AEBuildErrorCode code;
        UInt32 position;
    };
    // In "{erob 5}" the colon is missed at the 5, offset 6, after the blank is skipped. In the odd
    // hex row three digits fill offsets 7 to 9, the closing mark takes 10 and 11, and the error is
    // placed behind it at 12. The last row parses correctly but its value can't be converted, so
    // it carries a coercion status with aeBuildSyntaxNoErr.
    const Row rows[] = {
        {"{erob 5}", errAEBuildSyntaxError, aeBuildSyntaxNoColon, 6},
        {"{erob:5", errAEBuildSyntaxError, aeBuildSyntaxBadEOF, 7},
        {"{erob:5;", errAEBuildSyntaxError, aeBuildSyntaxNoCloseBrace, 7},
        {"{:5}", errAEBuildSyntaxError, aeBuildSyntaxNoKey, 1},
        {"[1,2", errAEBuildSyntaxError, aeBuildSyntaxBadEOF, 4},
        {"[1 2]", errAEBuildSyntaxError, aeBuildSyntaxNoCloseBracket, 3},
        {"5 6", errAEBuildSyntaxError, aeBuildSyntaxNoEOF, 2},
        {"-x", errAEBuildSyntaxError, aeBuildSyntaxBadNegative, 1},
        {"'abc", errAEBuildSyntaxError, aeBuildSyntaxMissingQuote, 1},
        {"toolong", errAEBuildSyntaxError, aeBuildSyntaxBadToken, 0},
        {"\xE2\x80\x9Copen", errAEBuildSyntaxError, aeBuildSyntaxNoCloseString, 3},
        {"\xC2\xAB" "41\xC2\xBB", errAEBuildSyntaxError, aeBuildSyntaxUncoercedHex, 0},
        {"TEXT(\xC2\xAB" "4G\xC2\xBB)", errAEBuildSyntaxError, aeBuildSyntaxBadHex, 8},
        {"TEXT(\xC2\xAB" "414\xC2\xBB)", errAEBuildSyntaxError, aeBuildSyntaxOddHex, 12},
        {"TEXT(\xC2\xAB" "41", errAEBuildSyntaxError, aeBuildSyntaxNoCloseHex, 9},
        {"type([1])", errAEBuildSyntaxError, aeBuildSyntaxCoercedList, 5},
        {"TEXT(@@)", errAEBuildSyntaxError, aeBuildSyntaxUncoercedDoubleAt, 6},
        {"(5)", errAEBuildSyntaxError, aeBuildSyntaxBadDesc, 1},
        {"long(5", errAEBuildSyntaxError, aeBuildSyntaxBadEOF, 6},
        {"\"text\"", errAEBuildSyntaxError, aeBuildSyntaxBadToken, 0},
        {"", errAEBuildSyntaxError, aeBuildSyntaxBadEOF, 0},
        {"long(\xE2\x80\x9C" "abc\xE2\x80\x9D)", errAECoercionFail, aeBuildSyntaxNoErr, 14},
    };
    for (const auto& row : rows) {
        Desc desc;
        AEBuildError error{};
        // No arguments follow the format, so a row must fail before a marker would fetch one;
        // "TEXT(@@)" is refused at its second at sign.
        EXPECT_EQ(row.status, AEBuildDesc(desc.get(), &error, row.format)) << row.format;
        EXPECT_EQ(row.code, error.fError) << row.format << " " << AEBuildErrorCodeName(error.fError);
        EXPECT_EQ(row.position, error.fErrorPos) << row.format;
        EXPECT_EQ(typeNull, desc.type()) << row.format;
    }
}

// Compares the two printed texts with each other and not with the input, because printing may
// choose another spelling than the format used.
TEST(AEPrintTest, PrintsWhatAEBuildReadsBack) {
    const char* formats[] = {
        "{errn:-50, errs:\xE2\x80\x9C" "caf\xC3\xA9\xE2\x80\x9D}",
        "'obj '{want:type(cwin), from:'null'(), form:indx, seld:1}",
        "[1, [2, 3], {}, []]",
        "{'----':utxt(\xE2\x80\x9C" "x\xE2\x80\x9D), 'in  ':doub(\xE2\x80\x9C" "1.5\xE2\x80\x9D), d:tdta(\xC2\xAB" "00FF\xC2\xBB)}",
    };
    for (const char* format : formats) {
        Desc first, second;
        ASSERT_EQ(noErr, AEBuildDesc(first.get(), nullptr, format)) << format;
        std::string printed = AEPrintDescToString(first.get());
        AEBuildError error{};
        ASSERT_EQ(noErr, AEBuildDesc(second.get(), &error, printed.c_str()))
            << printed << " " << AEBuildErrorCodeName(error.fError) << " at " << error.fErrorPos;
        EXPECT_EQ(printed, AEPrintDescToString(second.get()));
        // Equal text alone could hide a detail that printing drops both times, so the descriptor
        // bytes are compared as well.
        EXPECT_EQ(Bytes(first.get()), Bytes(second.get())) << printed;
    }

    Desc record;
    // The blank inside 'ab c' forces quotes, whereas blanks at the end can be dropped, so 'in  '
    // prints as in.
    ASSERT_EQ(noErr, AEBuildDesc(record.get(), nullptr, "{errn:5, 'ab c':enum('in  ')}"));
    EXPECT_EQ("{errn:5, 'ab c':in}", AEPrintDescToString(record.get()));  // codes padded with spaces print bare

    Desc address, event;
    SInt32 pid = 3;
    AECreateDesc(typeKernelProcessID, &pid, 4, address.get());
    AECreateAppleEvent(kAECoreSuite, FourCharCodeFromText("getd"), address.get(), 1, 0, event.get());
    AEPutParamPtr(event.get(), keyDirectObject, typeChar, "t", 1);
    std::string printed = AEPrintDescToString(event.get());
    // Finding the text at offset 0 makes this a prefix check. Parameters come first and attributes
    // follow with an ampersand; the attributes after evcl are left unchecked.
    EXPECT_EQ(0u, printed.find("core\\getd{'----':\xE2\x80\x9Ct\xE2\x80\x9D, &evcl:type(core)")) << printed;
}
