// The scriptable-value root: the application and default-target pointers,
// the simple identity answers of the base, the typed data helpers, the name,
// and the errors of what may be set.

#include "scripting/AEValue.h"

#include "AEValueTestValues.h"
#include "AppleEvents/AESend.h"
#include "ScriptingTestSupport.h"

#include <new>

namespace {

// The smallest concrete value. It overrides GetKind alone and gives the same answer whatever flags
// and type are asked, so the other answers the tests get from it come from the AEValue base.
class PlainValue : public AEValue {
public:
    explicit PlainValue(AEValueKind kind = kAEKindNone) : fKind(kind) {}
    AEValueKind GetKind(AEFlags, DescType) override { return fKind; }

private:
    AEValueKind fKind;
};

SmartPtr<AEValue> MakeValue(AEValueKind kind = kAEKindNone) {
    // With nothrow, a failed allocation passes a null pointer to SmartPtr instead of throwing
    // std::bad_alloc.
    return SmartPtr<AEValue>(new (std::nothrow) PlainValue(kind));
}

TEST(AEValueTargets, DefaultTargetFallsBackToApplicationAndPointersNeverDangle) {
    // Both pointers are static and outlive any one test, so they are cleared first. The null
    // default below then proves that no target and no application are set.
    AEValue::SetApplication(nullptr);
    AEValue::SetDefaultTarget(nullptr);
    EXPECT_EQ(AEValue::GetDefaultTarget(), nullptr);
    {
        // The scopes are part of the test: each SmartPtr gives up its value at its closing brace,
        // and the checks after the brace look at what that destruction did to the static pointers.
        SmartPtr<AEValue> application = MakeValue(kAEKindObject | kAEKindSingle);
        AEValue::SetApplication(application.Get());
        EXPECT_EQ(AEValue::GetApplication(), application.Get());
        EXPECT_EQ(AEValue::GetDefaultTarget(), application.Get());
        {
            SmartPtr<AEValue> document = MakeValue(kAEKindObject | kAEKindSingle);
            AEValue::SetDefaultTarget(document.Get());
            EXPECT_EQ(AEValue::GetDefaultTarget(), document.Get());
            EXPECT_EQ(AEValue::GetApplication(), application.Get());
        }
        // The destroyed target cleared its pointer; the application answers again.
        EXPECT_EQ(AEValue::GetDefaultTarget(), application.Get());
    }
    // No one called SetApplication(nullptr) here. The application's own destruction cleared the
    // pointer, and with no application left the default target has nothing to fall back to.
    EXPECT_EQ(AEValue::GetApplication(), nullptr);
    EXPECT_EQ(AEValue::GetDefaultTarget(), nullptr);
}

TEST(AEValueIdentity, BaseAnswers) {
    SmartPtr<AEValue> nothing = MakeValue();
    SmartPtr<AEValue> single = MakeValue(kAEKindObject | kAEKindSingle);
    // Emptiness follows from the kind: kAEKindNone counts as empty, while an object kind with
    // kAEKindSingle does not.
    EXPECT_FALSE(nothing->IsNonEmpty());
    EXPECT_TRUE(single->IsNonEmpty());
    // The base claims properties as elements but not objects, so a subclass that holds objects
    // cannot rely on this answer.
    EXPECT_TRUE(single->HasElementsOfClass(cProperty));
    EXPECT_FALSE(single->HasElementsOfClass(cObject));
    EXPECT_TRUE(single->IsResolved());
    EXPECT_FALSE(single->IsUnresolved());
}

TEST(AEValueErrors, EventFailedWhateverTheCodeAndObjectErrorsAsGiven) {
    SmartPtr<AEValue> value = MakeValue();
    // The status passed in is dropped by the first two calls: -1728 and -1719 both come out as
    // -10000. RaiseForObject keeps its own, so -1723 stays -1723.
    EXPECT_EQ(scripting_test::RaisedStatus([&] { value->RaiseEventFailed(-1728); }), -10000);
    EXPECT_EQ(scripting_test::RaisedStatus([&] { value->RaiseTargetMissing(-1719); }), -10000);
    EXPECT_EQ(scripting_test::RaisedStatus([&] { value->RaiseForObject(cProperty, 0, -1723); }), -1723);
}

// One row of the table below. The answer is compared only when raised is noErr, because a call
// that raises returns nothing.
struct SetCheckCase {
    DescType prop;
    AEFlags flags;
    bool answer;
    OSStatus raised;
};

TEST(AEValueErrors, WhichPropertiesMayBeSetAndByWhom) {
    // The name is refused as a missing object, and the quiet flag turns that error into a plain
    // false. The best and default types may be set by the program but not from a script, and there
    // the quiet flag does not help: errAENotModifiable is raised even with both flags.
    const SetCheckCase cases[] = {
        {pName, 0, false, errAENoSuchObject},
        {pName, kAEFlagQuiet, false, noErr},
        {pBestType, 0, true, noErr},
        {pDefaultType, 0, true, noErr},
        {pBestType, kAEFlagFromScript, false, errAENotModifiable},
        {pDefaultType, AEFlags(kAEFlagFromScript) | kAEFlagQuiet, false, errAENotModifiable},
    };
    SmartPtr<AEValue> value = MakeValue(kAEKindObject | kAEKindSingle);
    for (const SetCheckCase& c : cases) {
        // Starts as the opposite of the expected answer, so a call that returned without assigning
        // it would fail the comparison.
        bool answer = !c.answer;
        EXPECT_EQ(scripting_test::RaisedStatus([&] { answer = value->CanSetProperty(c.prop, c.flags); }), c.raised)
            << scripting_test::Code(c.prop) << " flags 0x" << std::hex << c.flags;
        if (c.raised == noErr) {
            EXPECT_EQ(answer, c.answer) << scripting_test::Code(c.prop);
        }
    }
    // CheckModifiable is a narrower question than CanSetProperty. For the same name and quiet flag
    // it answers true where CanSetProperty answers false, and the script flag is what makes it
    // raise.
    EXPECT_TRUE(value->CheckModifiable(pName, kAEFlagQuiet));
    EXPECT_EQ(scripting_test::RaisedStatus([&] { value->CheckModifiable(pName, kAEFlagFromScript); }),
              errAENotModifiable);
}

TEST(AEValueErrors, LookupFailuresAreReturnedOnlyWhenQuiet) {
    SmartPtr<AEValue> value = MakeValue();
    // With the quiet flag these two lookup errors come back as the return value, so a caller who
    // asks quietly must test the result.
    EXPECT_EQ(value->RaiseOrReturn(2, kAEFlagQuiet, errAEIndexTooLarge), errAEIndexTooLarge);
    EXPECT_EQ(value->RaiseOrReturn(0, kAEFlagQuiet, errAENoSuchObject), errAENoSuchObject);
    EXPECT_EQ(scripting_test::RaisedStatus([&] { value->RaiseOrReturn(2, 0, errAEIndexTooLarge); }),
              errAEIndexTooLarge);
    // A failed coercion is not a lookup failure, so it is raised although the quiet flag is set.
    EXPECT_EQ(scripting_test::RaisedStatus([&] { value->RaiseOrReturn(2, kAEFlagQuiet, errAECoercionFail); }),
              errAECoercionFail);
}

TEST(AEValueErrors, CheckedValues) {
    SmartPtr<AEValue> value = MakeValue();
    // The third argument is a status that was already obtained, and it wins: -1708 raises
    // errAEEventFailed whether or not there is a value. With status 0 a null value raises the
    // second argument, and if that is 0 too, null is simply returned.
    EXPECT_EQ(AEValue::CheckedValue(value, errAENoSuchObject, 0).Get(), value.Get());
    EXPECT_EQ(scripting_test::RaisedStatus([&] { AEValue::CheckedValue(nullptr, errAENoSuchObject, 0); }),
              errAENoSuchObject);
    EXPECT_EQ(scripting_test::RaisedStatus([&] { AEValue::CheckedValue(value, errAENoSuchObject, -1708); }),
              errAEEventFailed);
    EXPECT_EQ(scripting_test::RaisedStatus([&] { AEValue::CheckedValue(nullptr, 0, -1708); }), errAEEventFailed);
    EXPECT_FALSE(AEValue::CheckedValue(nullptr, 0, 0));
}

TEST(AEValueData, TheConvertedFormsNeverCallEachOther) {
    SmartPtr<scripting_test::DataValue> value = scripting_test::DataValue::WithLong(3);
    SInt32 number = 0;
    // The converted flag marks a request that has already been passed on from the other form.
    // GetDataPtr then answers 0 instead of asking GetData, although the value holds a long; the
    // call count of 0 below confirms it.
    EXPECT_EQ(value->GetDataPtr(&number, sizeof number, typeSInt32, kAEFlagConverted, nullptr, nullptr), 0u);
    EXPECT_EQ(value->fGetDataCalls, 0);
    // A value that implements neither form answers that it cannot.
    SmartPtr<AEValue> plain = MakeValue(kAEKindSingle);
    CAETempDesc out;
    // Here the flags are 0, so each form may try the other. The calls must still end, with size or
    // type 0 and no error, rather than go round in a circle.
    EXPECT_EQ(plain->GetData(out, typeSInt32, 0, nullptr), 0u);
    EXPECT_EQ(plain->GetDataPtr(&number, sizeof number, typeSInt32, 0, nullptr, nullptr), 0u);
    EXPECT_FALSE(plain->SetSInt32Data(4, typeSInt32));
}

TEST(AEValueData, TypedDataHelpers) {
    using scripting_test::DataValue;
    SmartPtr<DataValue> number = DataValue::WithLong(300);
    EXPECT_EQ(number->GetSInt32Data(typeSInt32), 300);
    EXPECT_EQ(number->GetSInt16Data(typeSInt16), 300);
    // A Pascal string keeps its length in byte 0 and its text from byte 1, so 256 bytes hold the
    // longest one.
    unsigned char pstring[256] = {};
    number->GetPStringData(pstring);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(pstring + 1), pstring[0]), "300");

    CAETempDesc longText;
    // 300 letters do not fit a one-byte length, so the text is cut to 255 instead of the length
    // wrapping round to 44.
    std::string letters(300, 'x');
    longText.SetData(letters.data(), Size(letters.size()), typeChar);
    SmartPtr<DataValue> text = DataValue::WithDesc(longText);
    text->GetPStringData(pstring);
    EXPECT_EQ(pstring[0], 255) << "at most 255 bytes";

    SmartPtr<DataValue> empty = DataValue::New();
    // The buffer still holds the 255 letters from above, so a length of 0 shows that a value
    // without data does write the empty string.
    empty->GetPStringData(pstring);
    EXPECT_EQ(pstring[0], 0);
    // Without data the given default decides. Without a default the quiet flag gives false, and
    // with neither the call raises errAEEventNotHandled.
    EXPECT_TRUE(empty->GetBooleanData(0, true));
    EXPECT_FALSE(empty->GetBooleanData(kAEFlagQuiet));
    EXPECT_EQ(scripting_test::RaisedStatus([&] { empty->GetBooleanData(0); }), errAEEventNotHandled);
    EXPECT_TRUE(DataValue::WithLong(1)->GetBooleanData(0));

    // The two-byte form is stored under its own type, and reading it back as four bytes keeps the
    // sign: -2 stays -2.
    EXPECT_TRUE(empty->SetSInt16Data(-2, typeSInt16));
    EXPECT_EQ(empty->fData.GetType(), DescType(typeSInt16));
    EXPECT_EQ(empty->GetSInt32Data(typeSInt32), -2);
    // The typed setters mark their data as coming from a script and as already converted. The mask
    // leaves room for further flags.
    EXPECT_EQ(empty->fSetFlags & (kAEFlagFromScript | kAEFlagConverted), kAEFlagFromScript | kAEFlagConverted);
    EXPECT_TRUE(empty->SetBooleanData(true));
    EXPECT_TRUE(empty->GetBooleanData(0));
    EXPECT_TRUE(empty->SetSInt32Data(9, typeSInt32));
    EXPECT_EQ(empty->GetSInt32Data(typeSInt32), 9);
}

// A value that takes its data only in pointer form.
class PointerValue : public AEValue {
public:
    AEValueKind GetKind(AEFlags, DescType) override { return kAEKindSingle | kAEKindData; }
    bool SetDataPtr(const void* data, Size size, DescType type, AEFlags flags) override {
        // The bytes are copied so that the test can read them after the call. A size of 0 gives an
        // empty range, which also clears what an earlier call left.
        bytes.assign(static_cast<const char*>(data), static_cast<const char*>(data) + size);
        lastType = type;
        lastFlags = flags;
        return true;
    }
    std::string bytes;
    DescType lastType = 0;
    AEFlags lastFlags = 0;
};

TEST(AEValueData, SetDataViaPtrCoercesToTheAskedTypeAndPassesTheBytes) {
    SmartPtr<PointerValue> value(new PointerValue);
    CAETempDesc number;
    number.SetSInt32(42);
    // The long 42 is coerced to text before the pointer form sees it, so two characters arrive and
    // not four binary bytes.
    EXPECT_TRUE(value->SetDataViaPtr(number, typeChar, 0));
    EXPECT_EQ(value->bytes, "42");
    EXPECT_EQ(value->lastType, DescType(typeChar));
    EXPECT_TRUE(value->lastFlags & kAEFlagConverted);
    // typeBest asks for no particular type, so the long is passed on as it is.
    EXPECT_TRUE(value->SetDataViaPtr(number, typeBest, 0));
    EXPECT_EQ(value->lastType, DescType(typeSInt32));
    // A request that is already converted is refused, which stops SetDataViaPtr from handing it on
    // a second time.
    EXPECT_FALSE(value->SetDataViaPtr(number, typeChar, kAEFlagConverted));

    CAETempDesc nothing;
    // Empty data is still a valid value to set: the call succeeds and replaces the earlier bytes
    // with none.
    nothing.SetData(nullptr, 0, typeChar);
    EXPECT_TRUE(value->SetDataViaPtr(nothing, 0, 0));
    EXPECT_EQ(value->bytes, "");
}

TEST(AEValueName, TheNamePropertyNamesTheValueAndFailuresGiveNone) {
    SmartPtr<scripting_test::PropertyOwner> owner = scripting_test::PropertyOwner::New();
    CAETempDesc name;
    scripting_test::SetText(name, u"Inbox");
    owner->Define(pName, kAEKindSingle | kAEKindData, name.Ptr());
    NSAutoreleasePool pool;
    NSString* copied = owner->CopyName();
    ASSERT_TRUE(copied);
    EXPECT_EQ(CFStringGetUTF8(copied), "Inbox");
    CFTypeRef descriptive = owner->GetDescriptiveName();
    ASSERT_TRUE(descriptive);
    EXPECT_EQ(CFStringGetUTF8(static_cast<CFStringRef>(descriptive)), "Inbox");
    EXPECT_NE(CFStringGetUTF8(owner->Description()).find("\"Inbox\""), std::string::npos);

    // From here reading the name property raises. CopyName turns that into null, the same answer
    // as for a value with no name property, so its callers have to expect null.
    owner->fRaisingProperty = pName;
    EXPECT_EQ(owner->CopyName(), nullptr);
    EXPECT_EQ(MakeValue()->CopyName(), nullptr) << "no name property";
}

}  // namespace
