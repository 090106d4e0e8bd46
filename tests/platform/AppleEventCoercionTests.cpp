// Built-in coercions and installed coercion handlers.

#include "AppleEvents/AppleEvents.h"

#include "AppleEventTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>

using namespace aetest;

namespace {

// Gives the memory bytes of UTF-16 text, two per code unit, in host byte order and without a
// byte-order mark or terminator. The table uses it for both input and expected output, so its rows
// hold on either kind of host.
std::string Raw16(const std::u16string& text) {
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

// A type without a built-in coercion from text: the table expects TEXT to kCustom to fail, and the
// handler test makes the same conversion work and then fail again after removal.
constexpr DescType kCustom = FourCharCodeFromText("cust");
constexpr DescType kClassID = FourCharCodeFromText("cID ");

// One conversion. The byte fields are std::string and not C strings because the data may contain
// zeros; expectedBytes is ignored when a failure is expected.
struct CoercionRow {
    const char* name;
    DescType from;
    std::string fromBytes;
    DescType to;
    OSErr expectedStatus;
    std::string expectedBytes;
};

}  // namespace

// Runs the conversions with no handler installed by this test. Numbers must survive exactly or not
// at all: 2.0 becomes the long 2 but 2.5 fails, 70000 fails for SInt16 whose top is 32767, and
// 4000000000 fails for SInt32 but fits SInt64. Text is more lenient: a character the target can't
// hold turns into a question mark with noErr.
TEST(AECoercionTest, BuiltInCoercionsTable) {
    // Strings with a zero byte are built with an explicit length, since the constructor from a
    // bare literal stops at the first zero. The byte-swapped row picks the mark of the opposite
    // byte order to the host, so it must be swapped on both kinds of machine.
    const CoercionRow rows[] = {
        // text
        {"utxt to TEXT", typeUnicodeText, Raw16(u"caf\u00e9"), typeChar, noErr, "caf\x8E"},
        {"TEXT to utxt", typeChar, "caf\x8E", typeUnicodeText, noErr, Raw16(u"caf\u00e9")},
        {"euro to TEXT", typeUnicodeText, Raw16(u"\u20ac"), typeChar, noErr, "\xDB"},
        {"unrepresentable to TEXT", typeUnicodeText, Raw16(u"a\u4e2d"), typeChar, noErr, "a?"},
        {"utf8 to utxt", typeUTF8Text, "caf\xC3\xA9", typeUnicodeText, noErr, Raw16(u"caf\u00e9")},
        {"utxt to utf8", typeUnicodeText, Raw16(u"\u4e2d"), typeUTF8Text, noErr, "\xE4\xB8\xAD"},
        {"TEXT to utf8", typeChar, "\x8E", typeUTF8Text, noErr, "\xC3\xA9"},
        {"byte-swapped utxt with its mark", typeUnicodeText,
         std::endian::native == std::endian::little ? std::string("\xFE\xFF\0a", 4) : std::string("\xFF\xFE" "a\0", 4),
         typeChar, noErr, "a"},
        {"cstr to utxt", typeCString, std::string("ab\0", 3), typeUnicodeText, noErr, Raw16(u"ab")},
        {"utxt to cstr", typeUnicodeText, Raw16(u"ab"), typeCString, noErr, std::string("ab\0", 3)},
        // text to numbers
        {"text to long", typeChar, " 42 ", typeSInt32, noErr, Raw<SInt32>(42)},
        {"text to shor", typeUnicodeText, Raw16(u"-7"), typeSInt16, noErr, Raw<SInt16>(-7)},
        {"text to doub", typeChar, "3.5", typeIEEE64BitFloatingPoint, noErr, Raw<double>(3.5)},
        {"fraction to long", typeChar, "3.5", typeSInt32, errAECoercionFail, ""},
        {"word to long", typeChar, "abc", typeSInt32, errAECoercionFail, ""},
        {"empty to long", typeChar, "", typeSInt32, errAECoercionFail, ""},
        {"number and rest", typeChar, "12abc", typeSInt32, errAECoercionFail, ""},
        // numbers
        {"long to doub", typeSInt32, Raw<SInt32>(5), typeIEEE64BitFloatingPoint, noErr, Raw<double>(5)},
        {"doub to long", typeIEEE64BitFloatingPoint, Raw<double>(2), typeSInt32, noErr, Raw<SInt32>(2)},
        {"fractional doub to long", typeIEEE64BitFloatingPoint, Raw<double>(2.5), typeSInt32, errAECoercionFail, ""},
        {"long out of shor range", typeSInt32, Raw<SInt32>(70000), typeSInt16, errAECoercionFail, ""},
        {"negative to magn", typeSInt32, Raw<SInt32>(-1), typeUInt32, errAECoercionFail, ""},
        {"magn to long", typeUInt32, Raw<UInt32>(4000000000u), typeSInt32, errAECoercionFail, ""},
        {"magn to comp", typeUInt32, Raw<UInt32>(4000000000u), typeSInt64, noErr, Raw<SInt64>(4000000000)},
        {"comp to sing", typeSInt64, Raw<SInt64>(SInt64(1) << 40), typeIEEE32BitFloatingPoint, noErr,
         Raw<float>(float(SInt64(1) << 40))},
        {"huge doub to sing", typeIEEE64BitFloatingPoint, Raw<double>(1e300), typeIEEE32BitFloatingPoint,
         errAECoercionFail, ""},
        {"long to TEXT", typeSInt32, Raw<SInt32>(-42), typeChar, noErr, "-42"},
        {"doub to utxt", typeIEEE64BitFloatingPoint, Raw<double>(0.5), typeUnicodeText, noErr, Raw16(u"0.5")},
        {"short data", typeSInt32, "ab", typeIEEE64BitFloatingPoint, errAECoercionFail, ""},
        // booleans
        {"bool to long", typeBoolean, "\x01", typeSInt32, noErr, Raw<SInt32>(1)},
        {"long 0 to bool", typeSInt32, Raw<SInt32>(0), typeBoolean, noErr, std::string("\0", 1)},
        {"long 2 to bool", typeSInt32, Raw<SInt32>(2), typeBoolean, errAECoercionFail, ""},
        {"true to bool", typeTrue, "", typeBoolean, noErr, "\x01"},
        {"fals to bool", typeFalse, "", typeBoolean, noErr, std::string("\0", 1)},
        {"bool true to true", typeBoolean, "\x01", typeTrue, noErr, ""},
        {"bool false to true", typeBoolean, std::string("\0", 1), typeTrue, errAECoercionFail, ""},
        // four-character codes
        {"enum to type", typeEnumerated, "abcd", typeType, noErr, "abcd"},
        {"type to keyw", typeType, "abcd", typeKeyword, noErr, "abcd"},
        {"short enum to type", typeEnumerated, "abc", typeType, errAECoercionFail, ""},
        {"enum to long", typeEnumerated, "abcd", typeSInt32, errAECoercionFail, ""},
        // anything else
        {"wildcard copies", typeSInt32, Raw<SInt32>(9), typeWildCard, noErr, Raw<SInt32>(9)},
        {"null to long", typeNull, "", typeSInt32, errAECoercionFail, ""},
        {"TEXT to unknown type", typeChar, "x", kCustom, errAECoercionFail, ""},
    };
    for (const auto& row : rows) {
        Desc result;
        OSErr err = AECoercePtr(row.from, row.fromBytes.data(), Size(row.fromBytes.size()), row.to, result.get());
        EXPECT_EQ(row.expectedStatus, err) << row.name;
        // A failed coercion must leave the result a null descriptor. The remaining checks describe
        // a successful result, so they are skipped.
        if (err != noErr) {
            EXPECT_EQ(typeNull, result.type()) << row.name;
            continue;
        }
        // With the wildcard there is no target type to compare with; the result keeps the type of
        // the source.
        EXPECT_EQ(row.to == typeWildCard ? row.from : row.to, result.type()) << row.name;
        EXPECT_EQ(row.expectedBytes, Bytes(result.get())) << row.name;
    }
}

TEST(AECoercionTest, ListsRecordsAndEvents) {
    // An item becomes a one-item list; a one-item list gives its item.
    Desc text, list, back;
    ASSERT_EQ(noErr, MakeText(typeChar, "7", text.get()));
    ASSERT_EQ(noErr, AECoerceDesc(text.get(), typeAEList, list.get()));
    long count = 0;
    ASSERT_EQ(noErr, AECountItems(list.get(), &count));
    EXPECT_EQ(1, count);
    // Two steps happen here: the list is unwrapped to its one item, and that item, still the text
    // "7", is parsed to the number 7.
    ASSERT_EQ(noErr, AECoerceDesc(list.get(), typeSInt32, back.get()));
    EXPECT_EQ(7, Scalar<SInt32>(back.get()));

    Desc two, notOne;
    // Works on a duplicate so that list keeps its one item. Index 0 appends, and with two items
    // there is no longer a single value to give back.
    ASSERT_EQ(noErr, AEDuplicateDesc(list.get(), two.get()));
    ASSERT_EQ(noErr, AEPutDesc(two.get(), 0, text.get()));
    EXPECT_EQ(errAECoercionFail, AECoerceDesc(two.get(), typeSInt32, notOne.get()));

    // Record types and 'reco' convert both ways; a record never becomes text.
    Desc record, spec, reco, bad;
    ASSERT_EQ(noErr, AECreateList(nullptr, 0, true, record.get()));
    ASSERT_EQ(noErr, AEPutParamDesc(record.get(), keyAEKeyData, text.get()));
    // The parameter has to survive both conversions, which the count of 1 after the way back to
    // typeAERecord confirms.
    ASSERT_EQ(noErr, AECoerceDesc(record.get(), typeObjectSpecifier, spec.get()));
    EXPECT_EQ(typeObjectSpecifier, spec.type());
    ASSERT_EQ(noErr, AECoerceDesc(spec.get(), typeAERecord, reco.get()));
    EXPECT_EQ(typeAERecord, reco.type());
    ASSERT_EQ(noErr, AECountItems(reco.get(), &count));
    EXPECT_EQ(1, count);
    EXPECT_EQ(errAECoercionFail, AECoerceDesc(record.get(), typeChar, bad.get()));
    // Going straight from one special record type to another is refused, even though each of the
    // two steps above through typeAERecord works.
    EXPECT_EQ(errAECoercionFail, AECoerceDesc(spec.get(), typeInsertionLoc, bad.get()));

    // In place: the result replaces the source; a failure leaves it alone.
    ASSERT_EQ(noErr, AECoerceDesc(text.get(), typeUnicodeText, text.get()));
    EXPECT_EQ(typeUnicodeText, text.type());
    // The text "7" is no Boolean. Source and result are the same descriptor here, so the type and
    // the text are checked again to show that the failure did not clear it.
    EXPECT_EQ(errAECoercionFail, AECoerceDesc(text.get(), typeBoolean, text.get()));
    EXPECT_EQ(typeUnicodeText, text.type());
    EXPECT_EQ(u"7", Unicode(text.get()));
}

// ---------------------------------------------------------------------------
// Installed handlers

namespace {

// Counts calls of TextToCustom and DeclineEverything together; the other two handlers don't touch
// it. The test resets it first and then expects running totals, not a count per handler.
int gDescHandlerCalls = 0;

// Appends the string behind refcon to the source bytes, so "abc" with "!" gives "abc!". That shows
// both that the handler ran and that its refcon arrived. The refcon must point to a
// zero-terminated string.
OSErr TextToCustom(const AEDesc* from, DescType toType, SRefCon refcon, AEDesc* result) {
    ++gDescHandlerCalls;
    std::string bytes = Bytes(from) + static_cast<const char*>(refcon);
    return AECreateDesc(toType, bytes.data(), Size(bytes.size()), result);
}

// Returning errAECoercionFail means declining; the counter proves that the handler was asked
// before the built-in coercion answered.
OSErr DeclineEverything(const AEDesc*, DescType, SRefCon, AEDesc*) {
    ++gDescHandlerCalls;
    return errAECoercionFail;
}

// The pointer form gets type, data and size instead of a descriptor. As it is installed for a
// wildcard source, it has to check the source itself: anything but a four-byte typeType is
// declined.
OSErr AnyToClassID(DescType typeCode, const void* dataPtr, Size dataSize, DescType toType, SRefCon, AEDesc* result) {
    if (typeCode != typeType || dataSize != 4)
        return errAECoercionFail;
    return AECreateDesc(toType, dataPtr, 4, result);
}

// Returns a status other than errAECoercionFail without touching the result, to tell a real answer
// from declining.
OSErr ReportsBusy(const AEDesc*, DescType, SRefCon, AEDesc*) { return -108; }

}  // namespace

TEST(AECoercionTest, InstalledHandlersComeFirstAndMayDecline) {
    gDescHandlerCalls = 0;
    // Static, so the refcon stays valid for as long as the handler is installed, and a non-const
    // array because SRefCon is not a pointer to const.
    static char suffix[] = "!";
    // The first flag says that the handler takes a descriptor, the second selects the table it
    // goes into. Lookup and removal must name the same table again.
    ASSERT_EQ(noErr, AEInstallCoercionHandler(typeChar, kCustom, TextToCustom, suffix, true, false));

    Desc text, custom;
    ASSERT_EQ(noErr, MakeText(typeChar, "abc", text.get()));
    ASSERT_EQ(noErr, AECoerceDesc(text.get(), kCustom, custom.get()));
    EXPECT_EQ(kCustom, custom.type());
    EXPECT_EQ("abc!", Bytes(custom.get()));
    EXPECT_EQ(1, gDescHandlerCalls);

    // A declining handler hands the request on to the built-in coercion.
    ASSERT_EQ(noErr, AEInstallCoercionHandler(typeChar, typeUnicodeText, DeclineEverything, nullptr, true, false));
    Desc unicode;
    ASSERT_EQ(noErr, AECoerceDesc(text.get(), typeUnicodeText, unicode.get()));
    EXPECT_EQ(u"abc", Unicode(unicode.get()));
    // The total rises from 1 to 2, so the handler was called once and the correct text came from
    // the built-in coercion afterwards.
    EXPECT_EQ(2, gDescHandlerCalls);

    // Another status is the answer.
    ASSERT_EQ(noErr, AEInstallCoercionHandler(typeChar, typeUTF8Text, ReportsBusy, nullptr, true, true));
    Desc utf8;
    EXPECT_EQ(-108, AECoerceDesc(text.get(), typeUTF8Text, utf8.get()));

    // A pointer handler for any source type.
    ASSERT_EQ(noErr, AEInstallCoercionHandler(typeWildCard, kClassID, AnyToClassID, nullptr, false, false));
    Desc type, classID, none;
    ASSERT_EQ(noErr, AECreateDesc(typeType, "docu", 4, type.get()));
    ASSERT_EQ(noErr, AECoerceDesc(type.get(), kClassID, classID.get()));
    EXPECT_EQ("docu", Bytes(classID.get()));
    // The wildcard entry is reached for text too, but AnyToClassID declines it, and no other
    // coercion to kClassID takes over.
    EXPECT_EQ(errAECoercionFail, AECoerceDesc(text.get(), kClassID, none.get()));

    // Looking up, a form that does not match, and removal.
    AECoercionHandlerUPP found;
    Boolean isDesc = false;
    ASSERT_EQ(noErr, AEGetCoercionHandler(typeChar, kCustom, &found, nullptr, &isDesc, false));
    EXPECT_TRUE(found == AECoercionHandlerUPP(TextToCustom));
    EXPECT_TRUE(isDesc);
    // The same pair is looked up in the other table, where it was not installed; the tables are
    // searched separately here.
    EXPECT_EQ(errAEHandlerNotFound, AEGetCoercionHandler(typeChar, kCustom, &found, nullptr, nullptr, true));
    // AnyToClassID has the pointer form, but the flag claims the descriptor form. The call must be
    // refused without replacing TextToCustom, which the removal below still finds.
    EXPECT_EQ(paramErr, AEInstallCoercionHandler(typeChar, kCustom, AnyToClassID, nullptr, true, false));

    // Removal must name the installed handler. The mismatch leaves the entry in place, as the next
    // line then removes it successfully.
    EXPECT_EQ(errAEHandlerNotFound, AERemoveCoercionHandler(typeChar, kCustom, DeclineEverything, false));
    ASSERT_EQ(noErr, AERemoveCoercionHandler(typeChar, kCustom, TextToCustom, false));
    ASSERT_EQ(noErr, AERemoveCoercionHandler(typeChar, typeUnicodeText, DeclineEverything, false));
    ASSERT_EQ(noErr, AERemoveCoercionHandler(typeChar, typeUTF8Text, ReportsBusy, true));
    ASSERT_EQ(noErr, AERemoveCoercionHandler(typeWildCard, kClassID, AnyToClassID, false));
    Desc gone;
    // Repeats the first coercion of this test; with the handler gone it fails, so nothing
    // remembers the earlier success.
    EXPECT_EQ(errAECoercionFail, AECoerceDesc(text.get(), kCustom, gone.get()));
}
