// Descriptor holders: ownership and hooks, coercion with its flags, requested
// types, typed reading and writing.

#include "scripting/CAEDesc.h"

#include "CoreFoundation/CFData.h"
#include "CoreServices/DateTimeUtils.h"
#include "CoreServices/Files.h"
#include "scripting/AETypeList.h"

#include "ScriptingTestSupport.h"

#include <cmath>
#include <vector>

using namespace scripting_test;

namespace {

// The one type that both hooks below treat as their own; for other types they decline.
constexpr DescType kTypeOther = FourCharCodeFromText("othr");

// Both counters count calls, including those in which the hook declined.
int gHookDisposals = 0;
int gHookDuplicates = 0;

// A hook answers true when it has disposed of the descriptor itself, and false to leave that to
// CAEDesc. The count goes up before the type is looked at, so refusals are counted too.
bool CountingDisposeHook(AEDesc* desc) {
    ++gHookDisposals;
    if (desc->descriptorType != kTypeOther)
        return false;
    AEDisposeDesc(desc);
    return true;
}

// The copy gets the marker 99 instead of the source's bytes, so a test can tell a copy made by
// this hook from a plain one.
bool CountingDuplicateHook(const AEDesc* src, AEDesc* dst) {
    ++gHookDuplicates;
    if (src->descriptorType != kTypeOther)
        return false;
    SInt32 marker = 99;
    return AECreateDesc(kTypeOther, &marker, sizeof marker, dst) == noErr;
}

// Installs the counting hooks for one test.
struct StHooks {
    // Each setter returns the hook it replaces, which is kept for the destructor. The counters are
    // zeroed after both hooks are in, so each test counts from 0.
    StHooks()
        : fDispose(CAEDesc::SetDisposeHook(CountingDisposeHook)),
          fDuplicate(CAEDesc::SetDuplicateHook(CountingDuplicateHook)) {
        gHookDisposals = gHookDuplicates = 0;
    }
    // Puts the earlier hooks back even when a failed ASSERT leaves the test early. Descriptors
    // declared after this object are destroyed before it, so their disposal still reaches the
    // counting hook.
    ~StHooks() {
        CAEDesc::SetDisposeHook(fDispose);
        CAEDesc::SetDuplicateHook(fDuplicate);
    }
    CAEDesc::DisposeHook fDispose;
    CAEDesc::DuplicateHook fDuplicate;
};

// Takes the bytes as they are, with no coercion, so the descriptor must already hold UTF-16: 6
// bytes give 3 units.
std::u16string UnicodeOf(const CAEDesc& desc) {
    std::u16string text(size_t(AEGetDescDataSize(desc.Ptr()) / 2), u'\0');
    desc.GetDataBytes(text.data(), Size(text.size() * 2));
    return text;
}

}  // namespace

// ---------------------------------------------------------------------------
// Ownership

TEST(CAEDescOwnershipTest, DisposingEmptiesAndAsksTheHookOnlyForRealDescriptors) {
    StHooks hooks;
    CAETempDesc desc;
    // An empty descriptor can be disposed of repeatedly, and the hook is not asked about it.
    desc.Dispose();
    desc.Dispose();
    EXPECT_EQ(0, gHookDisposals);
    EXPECT_TRUE(desc.IsNull());
    EXPECT_FALSE(desc.HasData());

    SetLong(desc, 5);
    // The hook is asked but declines a long, so the count rises to 1 and CAEDesc has to empty the
    // descriptor itself.
    EXPECT_EQ(typeNull, desc.Clear());
    EXPECT_EQ(1, gHookDisposals);
    EXPECT_TRUE(desc.IsNull());

    // For this type the hook disposes and answers true. The holder must then not dispose again,
    // and must end up with the null type and no data handle.
    SInt32 marker = 1;
    desc.SetData(&marker, sizeof marker, kTypeOther);
    desc.Dispose();  // the hook disposes this one itself
    EXPECT_EQ(2, gHookDisposals);
    EXPECT_TRUE(desc.IsNull());
    EXPECT_EQ(nullptr, desc.fDesc.dataHandle);
}

TEST(CAEDescOwnershipTest, DuplicateAsksTheHookAndCoercionCopiesDoNot) {
    StHooks hooks;
    SInt32 marker = 1;
    CAETempDesc original;
    original.SetData(&marker, sizeof marker, kTypeOther);

    // Building from a descriptor pointer goes through the duplicate hook, hence 99 and not the
    // original 1.
    CAETempDesc viaHook(original.Ptr());
    EXPECT_EQ(1, gHookDuplicates);
    EXPECT_EQ(99, viaHook.GetSInt32(kTypeOther, 0));  // the hook's own copy

    CAETempDesc plainCopy;
    // A wildcard coercion also makes a copy, but past the hook: the count stays at 1 and the
    // original value 1 arrives.
    EXPECT_EQ(kTypeOther, CAEDesc::CoerceTo(original, plainCopy, typeWildCard, 0));
    EXPECT_EQ(1, gHookDuplicates);
    EXPECT_EQ(1, plainCopy.GetSInt32(kTypeOther, 0));

    CAETempDesc none(nullptr);
    EXPECT_TRUE(none.IsNull());
}

TEST(CAEDescOwnershipTest, AdoptMovesAndSelfCopiesAreHarmless) {
    CAETempDesc from, to;
    SetText(from, u"moved");
    SetLong(to, 1);
    // Comparing the data handle before and after shows that Adopt moves the storage instead of
    // copying it. The long that the target held is replaced, and the source is left null.
    AEDataStorage storage = from.fDesc.dataHandle;
    EXPECT_EQ(typeUnicodeText, to.Adopt(from));
    EXPECT_EQ(storage, to.fDesc.dataHandle);
    EXPECT_TRUE(from.IsNull());
    // Source and target may be the same object. Clearing either side first would lose the text,
    // which the check after the self-copies would notice.
    EXPECT_EQ(typeUnicodeText, to.Adopt(to));

    CAEDesc::AssignCopy(to, to);
    CAEDesc::DuplicateDesc(to, to);
    EXPECT_EQ(u"moved", UnicodeOf(to));

    CAETempDesc copy;
    CAEDesc::AssignCopy(to, copy);
    EXPECT_EQ(u"moved", UnicodeOf(copy));
    to.Dispose();
    EXPECT_EQ(u"moved", UnicodeOf(copy)) << "the copy outlives the original";
}

TEST(CAEDescOwnershipTest, OverlaidHolderWorksOnTheCallersDescriptor) {
    // Over treats the caller's own AEDesc as a holder, so what is set lands in that struct. The
    // contents outlive the temporary, which leaves disposal to the caller.
    AEDesc plain{typeNull, nullptr};
    CAEDesc::Over(plain).SetSInt32(12, typeSInt32);
    EXPECT_EQ(typeSInt32, plain.descriptorType);
    EXPECT_EQ(12, CAEDesc::Over(plain).GetSInt32());
    CAEDesc::Dispose(&plain);
    EXPECT_EQ(typeNull, plain.descriptorType);
}

// ---------------------------------------------------------------------------
// Coercion

TEST(CAEDescCoercionTest, CoerceToTable) {
    // Wildcard and best keep the source type. With kAEFlagSpecificType a wildcard is no acceptable
    // wish and fails, naming the wildcard itself as the expected type. The quiet flag turns a
    // failure into answer 0 with nothing raised.
    struct Case {
        const char* source;  // AEBuild form
        DescType wanted;
        AEFlags flags;
        DescType answer;     // 0: no result
        OSStatus raised;
        DescType expectedType;  // 'errt' of the raised error
    } cases[] = {
        {"7", typeSInt32, 0, typeSInt32, 0, 0},
        {"7", typeWildCard, 0, typeSInt32, 0, 0},
        {"7", typeBest, 0, typeSInt32, 0, 0},
        {"7", typeWildCard, kAEFlagSpecificType, 0, errAECoercionFail, typeWildCard},
        {"7", typeWildCard, kAEFlagSpecificType | kAEFlagCoercionQuiet, 0, 0, 0},
        {"7", typeUnicodeText, 0, typeUnicodeText, 0, 0},
        {"utxt(" AE_TEXT("42") ")", typeSInt32, 0, typeSInt32, 0, 0},
        {"utxt(" AE_TEXT("abc") ")", typeSInt32, 0, 0, errAECoercionFail, typeSInt32},
        {"utxt(" AE_TEXT("abc") ")", typeSInt32, kAEFlagCoercionQuiet, 0, 0, 0},
        {"{pnam:1}", typeAEList, 0, typeAEList, 0, 0},
    };
    for (const auto& c : cases) {
        CAETempDesc source, result;
        Build(source, c.source);
        DescType answer = 0;
        auto e = Raised([&] { answer = CAEDesc::CoerceTo(source, result, c.wanted, c.flags); });
        EXPECT_EQ(c.raised, e ? e->GetError() : 0) << c.source;
        // A raised error must say which type was wanted and which object could not be coerced. The
        // answer was not assigned in that case, so the remaining checks are skipped.
        if (e) {
            EXPECT_EQ(c.expectedType, ErrorCode(*e, kAEErrorExpectedType)) << c.source;
            EXPECT_TRUE(e->HasOffendingObject()) << c.source;
            continue;
        }
        EXPECT_EQ(c.answer, answer) << c.source;
        // A quiet failure leaves the result null, so a caller who overlooks the 0 finds no stale
        // data in it.
        EXPECT_EQ(c.answer ? c.answer : DescType(typeNull), result.GetType()) << c.source;
    }
}

TEST(CAEDescCoercionTest, AnEventAskedForAsARecordIsCopiedUnchanged) {
    CAETempDesc target, event, record;
    // The target only has to be well formed, because the event is built and printed here but not
    // sent.
    SInt32 pid = 1;
    target.SetData(&pid, sizeof pid, typeKernelProcessID);
    ASSERT_EQ(noErr, AECreateAppleEvent(kCoreEventClass, kAEOpenDocuments, target.Ptr(), kAutoGenerateReturnID,
                                        kAnyTransactionID, event.Ptr()));
    ASSERT_EQ(noErr, AEPutParamPtr(event.Ptr(), keyDirectObject, typeChar, "x", 1));
    // An Apple event passes as a record even when a specific type is demanded. The answer is
    // typeAppleEvent and not the type asked for, so callers must not compare the two for equality.
    EXPECT_EQ(typeAppleEvent, CAEDesc::CoerceTo(event, record, typeAERecord, kAEFlagSpecificType));
    EXPECT_EQ(Print(event), Print(record));
}

TEST(CAEDescCoercionTest, InPlaceCoercion) {
    CAETempDesc desc;
    SetLong(desc, 3);
    // An unchanged data handle shows that nothing was copied when the type already fits or when
    // any type will do.
    AEDataStorage storage = desc.fDesc.dataHandle;
    EXPECT_EQ(typeSInt32, desc.CoerceInPlace(typeSInt32, 0));
    EXPECT_EQ(typeSInt32, desc.CoerceInPlace(typeWildCard, 0));
    EXPECT_EQ(storage, desc.fDesc.dataHandle);  // nothing done

    SetText(desc, u"abc");
    storage = desc.fDesc.dataHandle;
    // The new descriptor has to be complete before the old one is let go. A failure, quiet or
    // raised, therefore leaves both handle and text as they were.
    EXPECT_EQ(0u, desc.CoerceInPlace(typeSInt32, kAEFlagCoercionQuiet));
    EXPECT_EQ(storage, desc.fDesc.dataHandle);  // the old contents stay
    EXPECT_EQ(u"abc", UnicodeOf(desc));
    EXPECT_EQ(errAECoercionFail, RaisedStatus([&] { desc.CoerceInPlace(typeSInt32, 0); }));
    EXPECT_EQ(u"abc", UnicodeOf(desc));

    // The UTF-16 text of 6 bytes becomes 3 bytes of typeChar, so the size shows that the data was
    // converted and not merely relabelled.
    EXPECT_EQ(typeChar, desc.CoerceInPlace(typeChar, 0));
    EXPECT_EQ(3, AEGetDescDataSize(desc.Ptr()));
    // Source and result are the same holder, so the source must be fully read before the result is
    // written.
    CAEDesc::CoerceFrom(desc, desc, typeUnicodeText, 0);  // in place: the source survives
    EXPECT_EQ(u"abc", UnicodeOf(desc));
}

TEST(CAEDescCoercionTest, RequestedTypeListsAreTriedInOrder) {
    // A list ends at the first 0, so noTypes below is a list with no entries, which is not the
    // same as passing no list.
    const DescType textOnly[] = {typeChar, 0};
    const DescType longThenText[] = {typeSInt32, typeUnicodeText, 0};
    const DescType wildcardOnly[] = {typeWildCard, 0};
    const DescType noTypes[] = {0};
    const DescType booleanOrLong[] = {typeBoolean, typeSInt32, 0};
    // The first type that can be had wins: "abc" cannot become a long, so longThenText goes on to
    // typeUnicodeText. A wildcard entry means the wanted type, while an empty list ignores the
    // wanted type and copies, so 7 stays a long.
    struct Case {
        const char* source;
        const DescType* types;
        DescType wanted;
        AEFlags flags;
        DescType answer;
        OSStatus raised;
    } cases[] = {
        {"7", textOnly, typeWildCard, 0, typeChar, 0},
        {"utxt(" AE_TEXT("abc") ")", longThenText, typeWildCard, 0, typeUnicodeText, 0},  // the first cannot be had
        {"7", wildcardOnly, typeUnicodeText, 0, typeUnicodeText, 0},           // a wildcard stands for wanted
        {"7", noTypes, typeUnicodeText, 0, typeSInt32, 0},                     // no types: a plain copy
        {"utxt(" AE_TEXT("abc") ")", booleanOrLong, typeWildCard, 0, 0, errAECoercionFail},
        {"utxt(" AE_TEXT("abc") ")", booleanOrLong, typeWildCard, kAEFlagCoercionQuiet, 0, 0},
    };
    for (const auto& c : cases) {
        CDescTypeList requested(c.types);
        CAETempDesc source, result;
        Build(source, c.source);
        DescType answer = 0;
        auto e = Raised([&] { answer = CAEDesc::CoerceToTypeList(source, result, c.wanted, c.flags, &requested); });
        EXPECT_EQ(c.raised, e ? e->GetError() : 0) << c.source;
        if (e) {
            // When the whole list fails, the error names its first entry: typeBoolean for
            // booleanOrLong, not typeSInt32, which was tried last.
            EXPECT_EQ(c.types[0], ErrorCode(*e, kAEErrorExpectedType));  // names the first entry
            continue;
        }
        EXPECT_EQ(c.answer, answer) << c.source;
    }

    // Without a list: a plain copy; in place: the holder itself.
    CAETempDesc desc, copy;
    SetLong(desc, 9);
    // A null list behaves like an empty one: typeUnicodeText is asked for, but the long is copied
    // as it is.
    EXPECT_EQ(typeSInt32, CAEDesc::CoerceToTypeList(desc, copy, typeUnicodeText, 0, nullptr));
    CDescTypeList text(textOnly);
    EXPECT_EQ(typeChar, desc.CoerceToTypeList(typeWildCard, 0, &text));
    // Printed text stands in curly quotes, written here as UTF-8 bytes. The literal is split
    // because the hex escape \x9C would otherwise take the 9 after it as a further digit.
    EXPECT_EQ("\xE2\x80\x9C" "9\xE2\x80\x9D", Print(desc));
}

TEST(CAEDescCoercionTest, AcceptableTypes) {
    const DescType textAndLong[] = {typeChar, typeSInt32, 0};
    const DescType withWildcard[] = {typeChar, typeWildCard, 0};
    const DescType noTypes[] = {0};
    CDescTypeList several(textAndLong), wildcard(withWildcard), empty(noTypes);
    CDescType single(typeChar);
    // The answer is the type at hand if it will do, otherwise 0. A list takes the place of the
    // wanted type, but a wildcard entry brings it back: a boolean passes when anything is wanted
    // and fails when typeChar is. With kAEFlagSingleType a list of two types is refused.
    struct Case {
        DescType have, wanted;
        AEFlags flags;
        AETypeList* requested;
        DescType answer;
    } cases[] = {
        {typeSInt32, typeWildCard, 0, nullptr, typeSInt32},
        {typeSInt32, typeSInt32, 0, nullptr, typeSInt32},
        {typeSInt32, typeChar, kAEFlagCoercionQuiet, nullptr, 0},
        {typeSInt32, typeChar, 0, &several, typeSInt32},  // the list holds it
        {typeSInt32, typeWildCard, kAEFlagSingleType, &several, 0},
        {typeChar, typeWildCard, kAEFlagSingleType, &single, typeChar},
        {typeBoolean, typeWildCard, 0, &wildcard, typeBoolean},
        {typeBoolean, typeChar, kAEFlagCoercionQuiet, &wildcard, 0},
        {typeBoolean, typeBoolean, 0, &empty, typeBoolean},  // an empty list falls back to wanted
        {typeBoolean, typeWildCard, kAEFlagCoercionQuiet, &single, 0},
        {0, typeWildCard, kAEFlagCoercionQuiet, nullptr, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.answer, CAEDesc::IsAcceptableType(c.have, c.wanted, c.flags, c.requested))
            << Code(c.have);
    // Without the quiet flag the same mismatch raises errAECantSupplyType, not the coercion error,
    // since no coercion is attempted.
    auto e = Raised([] { CAEDesc::IsAcceptableType(typeSInt32, typeChar, 0, nullptr); });
    ASSERT_TRUE(e);
    EXPECT_EQ(errAECantSupplyType, e->GetError());
    EXPECT_EQ(DescType(typeChar), ErrorCode(*e, kAEErrorExpectedType));
}

TEST(CAEDescCoercionTest, CanCoerceAndInspection) {
    CAETempDesc desc;
    SetText(desc, u"12");
    EXPECT_TRUE(desc.CanCoerceTo(typeUnicodeText, 0));
    // The answer depends on the contents and not just on the type: the text "12" can become a
    // long, "x" cannot.
    EXPECT_TRUE(desc.CanCoerceTo(typeSInt32, 0));
    SetText(desc, u"x");
    EXPECT_FALSE(desc.CanCoerceTo(typeSInt32, kAEFlagCoercionQuiet));
    // A wildcard matches whatever is held, but the two text types are not interchangeable here.
    EXPECT_TRUE(desc.IsType(typeWildCard));
    EXPECT_TRUE(desc.IsType(typeUnicodeText));
    EXPECT_FALSE(desc.IsType(typeChar));

    desc.SetFourCharCode(cMissingValue, typeType);
    EXPECT_TRUE(desc.IsMissingValue());
    // The same code under typeEnumerated is not the missing value; type and code must both match.
    desc.SetFourCharCode(cMissingValue, typeEnumerated);
    EXPECT_FALSE(desc.IsMissingValue());
    desc.SetBoolean(false);
    EXPECT_TRUE(desc.IsBoolean());
    desc.SetEmptyRecord();
    EXPECT_TRUE(desc.IsRecord());
}

TEST(CAEDescCoercionTest, RequireListAndRecord) {
    // A null descriptor becomes an empty list or record. A record passes as a list and stays a
    // record, but a list does not pass as a record. For the count, null is 0 and a value that is
    // no container is 1.
    struct Case {
        const char* source;
        DescType asList;    // 0: -1703
        DescType asRecord;  // 0: -1703
        long countOrOne;
    } cases[] = {
        {"null()", typeAEList, typeAERecord, 0},
        {"[1, 2, 3]", typeAEList, 0, 3},
        {"{a:1}", typeAERecord, typeAERecord, 1},
        {"7", 0, 0, 1},
    };
    for (const auto& c : cases) {
        CAETempDesc desc;
        Build(desc, c.source);
        EXPECT_EQ(c.countOrOne, desc.CountItemsOrOne()) << c.source;
        for (bool list : {true, false}) {
            // Each pass needs its own copy, because requiring a list turns a null descriptor into
            // one and the record pass would then meet a list.
            CAETempDesc copy(desc.Ptr());
            auto e = Raised([&] { list ? copy.RequireList() : copy.RequireRecord(); });
            DescType expected = list ? c.asList : c.asRecord;
            if (expected == 0) {
                ASSERT_TRUE(e) << c.source;
                EXPECT_EQ(errAEWrongDataType, e->GetError());
                EXPECT_EQ(list ? DescType(typeAEList) : DescType(typeAERecord),
                          ErrorCode(*e, kAEErrorExpectedType));
            } else {
                EXPECT_FALSE(e) << c.source;
                EXPECT_EQ(expected, copy.GetType()) << c.source;
            }
        }
    }
}

TEST(CAEDescCoercionTest, MakingDescriptorsFromBytes) {
    CAETempDesc out;
    EXPECT_EQ(typeChar, CAEDesc::SetDataCoerced("5", 1, typeChar, out, typeWildCard, 0));
    // Unlike CoerceTo, this refuses a wildcard with kAEFlagSpecificType by returning 0 without an
    // error, though no quiet flag is given. The output is emptied as well and loses the earlier
    // "5".
    EXPECT_EQ(0u, CAEDesc::SetDataCoerced("5", 1, typeChar, out, typeWildCard, kAEFlagSpecificType));
    EXPECT_TRUE(out.IsNull());
    EXPECT_EQ(typeSInt32, CAEDesc::SetDataCoerced("5", 1, typeChar, out, typeSInt32, 0));
    EXPECT_EQ(5, out.GetSInt32());
    EXPECT_EQ(0u, CAEDesc::SetDataCoerced("x", 1, typeChar, out, typeSInt32, kAEFlagQuiet));
    EXPECT_EQ(errAECoercionFail,
              RaisedStatus([&] { CAEDesc::SetDataCoerced("x", 1, typeChar, out, typeSInt32, 0); }));

    const DescType longThenText[] = {typeSInt32, typeUnicodeText, 0};
    CDescTypeList requested(longThenText);
    // "x" is no number, so the first entry fails without raising and the text type is used. An
    // error comes only when the list runs out, as with the strict list below.
    EXPECT_EQ(typeUnicodeText, CAEDesc::SetDataCoercedToTypeList("x", 1, typeChar, out, typeWildCard, 0, &requested));
    const DescType longOnly[] = {typeSInt32, 0};
    CDescTypeList strict(longOnly);
    EXPECT_EQ(errAECoercionFail, RaisedStatus([&] {
                  CAEDesc::SetDataCoercedToTypeList("x", 1, typeChar, out, typeWildCard, 0, &strict);
              }));
}

// ---------------------------------------------------------------------------
// Reading

TEST(CAEDescReadTest, GetDataSizesAndCoercion) {
    CAETempDesc desc;
    double eight = 1.5;
    desc.SetData(&eight, sizeof eight, typeIEEE64BitFloatingPoint);
    SInt32 four = 0;
    // The type matches but 8 bytes do not fit into 4, and the caller gave no place for the actual
    // size. That raises errAECorruptData, without an expected type because the type was right.
    auto e = Raised([&] { desc.GetData(&four, sizeof four, typeIEEE64BitFloatingPoint, nullptr, 0); });
    ASSERT_TRUE(e);
    EXPECT_EQ(errAECorruptData, e->GetError());
    EXPECT_FALSE(e->HasExpectedType());

    Size actual = 0;
    // With a wildcard and a place for the size, the same short buffer is no error. The caller
    // learns from the 8 that the value is longer than the 4 bytes offered.
    EXPECT_EQ(typeIEEE64BitFloatingPoint, desc.GetData(&four, sizeof four, typeWildCard, &actual, 0));
    EXPECT_EQ(8, actual);

    desc.SetData("abc", 3, typeCString);
    // The descriptor holds 3 bytes without a terminator. The zeroed buffer supplies one, and its
    // larger size is accepted for this type.
    char buffer[8] = {};
    EXPECT_EQ(typeCString, desc.GetData(buffer, sizeof buffer, typeCString, nullptr, 0));
    EXPECT_STREQ("abc", buffer);

    SetText(desc, u"17");
    EXPECT_EQ(typeSInt32, desc.GetData(&four, sizeof four, typeSInt32, nullptr, 0));
    EXPECT_EQ(17, four);
    // With kAEFlagNoCoercion a type that differs gives 0 instead of an error.
    EXPECT_EQ(0u, desc.GetData(&four, sizeof four, typeSInt32, nullptr, kAEFlagNoCoercion));
    Size size = 0;
    EXPECT_EQ(typeSInt32, desc.GetDataSize(&size, typeSInt32, 0));
    EXPECT_EQ(4, size);
    // Without coercion the answer describes the text itself: 2 units of 2 bytes. That equals the
    // size of a long, so the returned type is what tells the two cases apart.
    EXPECT_EQ(typeUnicodeText, desc.GetDataSize(&size, typeSInt32, kAEFlagNoCoercion));
    EXPECT_EQ(4, size);  // two UTF-16 units
    SetText(desc, u"x");
    // A failed coercion is not raised here although the flags are 0; the type comes back null and
    // the size is reset to 0.
    EXPECT_EQ(typeNull, desc.GetDataSize(&size, typeSInt32, 0));
    EXPECT_EQ(0, size);
}

TEST(CAEDescReadTest, NumbersAndBooleansAnswerZeroWhenNothingCanBeHad) {
    // These getters do not raise, so 0 may mean a real zero or a failure; "abc" and "0" give the
    // same three answers. The text "12" is a number but not a boolean.
    struct Case {
        const char* source;
        SInt32 asLong;
        SInt16 asShort;
        bool asBoolean;
    } cases[] = {
        {"utxt(" AE_TEXT("abc") ")", 0, 0, false},
        {"utxt(" AE_TEXT("12") ")", 12, 12, false},
        {"1", 1, 1, true},
        {"0", 0, 0, false},
        {"true()", 1, 1, true},
        {"fals()", 0, 0, false},
        {"bool(\xC2\xAB" "01\xC2\xBB)", 1, 1, true},
    };
    for (const auto& c : cases) {
        CAETempDesc desc;
        Build(desc, c.source);
        EXPECT_EQ(c.asLong, desc.GetSInt32()) << c.source;
        EXPECT_EQ(c.asShort, desc.GetSInt16()) << c.source;
        EXPECT_EQ(c.asBoolean, desc.GetBoolean()) << c.source;
    }
}

TEST(CAEDescReadTest, FourByteValues) {
    CAETempDesc desc;
    UInt32 big = 0xFFFFFFF0u;
    desc.SetData(&big, sizeof big, typeUInt32);
    // 0xFFFFFFF0 is too large for a signed long, so a true coercion could not keep its value. The
    // four bytes are handed over unchanged.
    EXPECT_EQ(big, desc.GetFourByteValue(typeSInt32, 0));  // the bytes, not the value coerced

    // The first four bytes name the type of the ordinal and the next four hold its value. Asked
    // for typeAbsoluteOrdinal, the first entry matches and kAELast is returned; with typeSInt32 in
    // front, as below, the request fails.
    OSType ordinal[4] = {typeAbsoluteOrdinal, kAELast, 0, 0};
    desc.SetData(ordinal, sizeof ordinal, typeIndexOrdinal);
    EXPECT_EQ(DescType(kAELast), desc.GetFourByteValue(typeAbsoluteOrdinal, 0));
    OSType other[4] = {typeSInt32, 3, 0, 0};
    desc.SetData(other, sizeof other, typeIndexOrdinal);
    EXPECT_EQ(errAECoercionFail, RaisedStatus([&] { desc.GetFourByteValue(typeAbsoluteOrdinal, 0); }));
    EXPECT_EQ(0u, desc.GetFourByteValue(typeAbsoluteOrdinal, kAEFlagCoercionQuiet));

    // typeEnumerated and typeType both hold a four-byte code, so it is returned under the other
    // type without change.
    desc.SetFourCharCode(FourCharCodeFromText("docu"), typeEnumerated);
    EXPECT_EQ(FourCharCodeFromText("docu"), desc.GetFourByteValue(typeType, 0));  // retyped
}

TEST(CAEDescReadTest, TextUrlsAndData) {
    CAETempDesc desc;
    desc.SetFourCharCode(cMissingValue, typeType);
    EXPECT_EQ(nullptr, desc.CopyCFString(0));  // the missing value is no text, and no error

    desc.SetCFString(CFSTR("h\u00e9llo"));
    EXPECT_EQ(typeUnicodeText, desc.GetType());
    EXPECT_EQ("h\u00e9llo", Utf8(desc.CopyCFString(0)));

    NSData* data = desc.GetNSData();
    ASSERT_NE(nullptr, data);
    // Five characters in UTF-16 make 10 bytes; the accented letter is a single unit.
    EXPECT_EQ(10u, data->length());
    CAETempDesc empty;
    // A null descriptor gives a data object of length 0 and not a null pointer, so the result can
    // be used directly.
    EXPECT_EQ(0u, empty.GetNSData()->length());

    EXPECT_EQ(paramErr, RaisedStatus([&] { desc.SetCFString(nullptr); }));
    EXPECT_EQ(paramErr, RaisedStatus([&] { desc.SetCFURL(nullptr, typeWildCard); }));

    SetLong(desc, 5);
    EXPECT_EQ(nullptr, desc.CopyCFURL(kAEFlagQuiet));
    // CopyCFURL raises before CFRelease is reached, so nothing is released here.
    EXPECT_EQ(errAECoercionFail, RaisedStatus([&] { CFRelease(desc.CopyCFURL(0)); }));
}

TEST(CAEDescReadTest, UrlsChooseTheirTypeAndComeBack) {
    // With a wildcard SetCFURL picks the type from the scheme, and upper case makes no difference:
    // FILE: still gives typeFileURL. The text must come back exactly, with its %20 and its
    // capitals.
    struct Case {
        const char* text;
        DescType type;
    } cases[] = {
        {"FILE:///tmp/a%20b.txt", typeFileURL},
        {"file:///tmp/", typeFileURL},
        {"https://example.org/x?y=1", typeURL},
    };
    for (const auto& c : cases) {
        CFStringRef text = CFStringCreateWithUTF8(c.text);
        CFURLRef url = CFURLCreateWithString(kCFAllocatorDefault, text, nullptr);
        ASSERT_NE(nullptr, url) << c.text;
        CAETempDesc desc;
        EXPECT_EQ(c.type, desc.SetCFURL(url, typeWildCard)) << c.text;
        CFURLRef back = desc.CopyCFURL(0);
        ASSERT_NE(nullptr, back) << c.text;
        EXPECT_EQ(CFStringGetUTF8(CFURLGetString(url)), CFStringGetUTF8(CFURLGetString(back))) << c.text;
        CFRelease(back);
        CFRelease(url);
        CFRelease(text);
    }
}

// ---------------------------------------------------------------------------
// Writing

TEST(CAEDescWriteTest, RectanglesRoundOutward) {
    // The first two edges round down and the last two up, so the stored rectangle covers the given
    // one: 0.5 gives 0 and 10.2 gives 11, while -1.5 gives -2. An infinite edge makes all four 0.
    // In an empty rectangle the far edges round down too, since 1.25 stored as 1 and 2 would no
    // longer be empty.
    struct Case {
        Rect in;
        SInt16 stored[4];
    } cases[] = {
        {Rect(0.5f, 0.5f, 10.2f, 20.7f), {0, 0, 11, 21}},
        {Rect(3, 4, 3, 4), {3, 4, 3, 4}},
        {Rect(-1.5f, -0.5f, 2.1f, 0.0f), {-2, -1, 3, 0}},
        {Rect(INFINITY, 0, 5, 5), {0, 0, 0, 0}},
        {Rect(1.25f, 2.75f, 1.25f, 2.75f), {1, 2, 1, 2}},  // empty stays empty
    };
    for (const auto& c : cases) {
        CAETempDesc desc;
        EXPECT_EQ(DescType(typeQDRectangle), desc.SetQDRect(c.in));
        SInt16 stored[4] = {};
        desc.GetDataBytes(stored, sizeof stored);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(c.stored[i], stored[i]) << c.in.top << " edge " << i;
        EXPECT_EQ(Rect(c.stored[0], c.stored[1], c.stored[2], c.stored[3]), desc.GetQDRect(0));
    }

    CAETempDesc point;
    // Points do not round like rectangles: the fraction is cut off towards zero, so -2.5 gives -2
    // where rounding down would give -3.
    point.SetQDPoint(3.9f, -2.5f);
    EXPECT_EQ((AEQDPoint{3, -2}), point.GetQDPoint(0));
    SetLong(point, 1);
    // A long is no point, and the quiet answer is the default point instead of an error.
    EXPECT_EQ(AEQDPoint{}, point.GetQDPoint(kAEFlagCoercionQuiet));
}

TEST(CAEDescWriteTest, ScalarsDatesAndEmptyContainers) {
    CAETempDesc desc;
    // True is expressed by the type alone, so the descriptor has no data although it is not null.
    EXPECT_EQ(typeTrue, desc.SetBoolean(true));
    EXPECT_FALSE(desc.HasData());
    EXPECT_EQ(typeSInt16, desc.SetSInt16(-3));
    EXPECT_EQ(2, AEGetDescDataSize(desc.Ptr()));
    EXPECT_EQ(-3, desc.GetSInt16());
    EXPECT_EQ(typeType, desc.SetFourCharCode(cMissingValue, typeType));
    // The value is stored as an 8-byte double although a float is passed in. 0.25 is exact in both
    // formats, so the comparison needs no tolerance.
    EXPECT_EQ(typeIEEE64BitFloatingPoint, desc.SetDouble(0.25f));
    double wide = 0;
    desc.GetDataBytes(&wide, sizeof wide);
    EXPECT_EQ(0.25, wide);

    CFAbsoluteTime when = 700000000.0;
    EXPECT_EQ(DescType(typeLongDateTime), desc.SetCFAbsoluteTime(when));
    LongDateTime expected = 0, stored = 0;
    // The expected value comes from the system's own conversion, so the stored 64-bit date must
    // agree with it exactly and not just to the nearest second.
    ASSERT_EQ(noErr, UCConvertCFAbsoluteTimeToLongDateTime(when, &expected));
    desc.GetDataBytes(&stored, sizeof stored);
    EXPECT_EQ(expected, stored);

    EXPECT_EQ(typeAEList, desc.SetEmptyList());
    // An empty list counts as 0 items; the answer 1 is kept for values that are not containers.
    EXPECT_EQ(0, desc.CountItemsOrOne());
    EXPECT_EQ(typeAERecord, desc.SetEmptyRecord());
    EXPECT_EQ(typeAERecord, desc.GetType());
}

TEST(CAEDescWriteTest, SettingFromAFileReference) {
    FSRef ref;
    // The reference can only be made for a path that exists, so the test depends on /tmp being
    // there.
    ASSERT_EQ(noErr, FSPathMakeRef(reinterpret_cast<const UInt8*>("/tmp"), &ref, nullptr));
    CAETempDesc desc;
    EXPECT_EQ(typeFileURL, desc.SetFSRef(&ref));
    CFURLRef url = desc.CopyCFURL(0);
    ASSERT_NE(nullptr, url);
    EXPECT_EQ("/tmp", _CFURLGetFileSystemPath(url));
    CFRelease(url);
    // Only the fact that a null reference raises is fixed here; which status it carries is left
    // open.
    EXPECT_NE(noErr, RaisedStatus([&] { desc.SetFSRef(nullptr); }));
}
