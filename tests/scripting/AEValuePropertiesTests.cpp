// Properties of scriptable values: the base property table, the record of all
// properties, setting all properties from a record, and the typed accessors
// over the pointer and descriptor forms.

#include "scripting/AEValue.h"

#include "AEValueTestValues.h"
#include "ScriptingTestSupport.h"
#include "scripting/AETypeList.h"
#include "scripting/CAERecord.h"

namespace {

using namespace scripting_test;

constexpr DescType pObjectProperty = FourCharCodeFromText("pobj");
constexpr DescType pEmptyProperty = FourCharCodeFromText("pmis");
// MakeOwner never defines this code, so a lookup in the owner's table fails and falls through to
// AEValue.
constexpr DescType pUnknown = FourCharCodeFromText("zzzz");
constexpr DescType pFlag = FourCharCodeFromText("pflg");
constexpr DescType pCount = FourCharCodeFromText("pcnt");
constexpr DescType kInheritedMarker = FourCharCodeFromText("c@#^");

// An owner with a name, an object property, a flag, a count and a known property without data.
SmartPtr<PropertyOwner> MakeOwner() {
    SmartPtr<PropertyOwner> owner = PropertyOwner::New();
    // Define copies each descriptor into the table, so these locals may go away when the function
    // returns.
    CAETempDesc name, object, flag, count;
    SetText(name, u"Shelf");
    object.SetFourCharCode(FourCharCodeFromText("abcd"), typeType);
    flag.SetBoolean(true);
    count.SetSInt32(12);
    owner->Define(pName, kAEKindSingle | kAEKindData, name.Ptr());
    owner->Define(pObjectProperty, kAEKindObject | kAEKindSingle, object.Ptr());
    owner->Define(pFlag, kAEKindSingle | kAEKindData, flag.Ptr());
    owner->Define(pCount, kAEKindSingle | kAEKindData, count.Ptr());
    // Without data the entry keeps its kind but GetPropertyData returns 0. That makes it a known
    // property with nothing to give, unlike pUnknown, which has no entry.
    owner->Define(pEmptyProperty, kAEKindSingle | kAEKindData, nullptr);
    return owner;
}

TEST(AEValueProperties, TheBaseTableAnswersTypeAndClassProperties) {
    // The last row expects the starting values back: for an unknown property the kind is 0 and
    // neither the type nor the size may be written.
    struct Case {
        DescType prop;
        AEValueKind kind;
        DescType type;
        int size;
    } cases[] = {
        {pDefaultType, 5, typeType, 4},
        {pBestType, 5, typeType, 4},
        {pClass, 5, typeType, 4},
        {pAll, 23, typeAERecord, 255},
        {pUnknown, 0, FourCharCodeFromText("keep"), -7},
    };
    // DataValue overrides none of the property methods, so the answers come from AEValue itself.
    SmartPtr<DataValue> value = DataValue::New();
    for (const Case& c : cases) {
        DescType type = FourCharCodeFromText("keep");
        int size = -7;
        EXPECT_EQ(value->GetPropertyInfo(c.prop, 0, &type, &size, 0, nullptr), c.kind) << Code(c.prop);
        EXPECT_EQ(type, c.type) << Code(c.prop);
        EXPECT_EQ(size, c.size) << Code(c.prop);
        // The three shorter queries must agree with the kind from GetPropertyInfo, so their
        // expected values are worked out from the same row.
        EXPECT_EQ(value->GetPropertyKind(c.prop, 0), c.kind);
        EXPECT_EQ(value->HasProperty(c.prop), c.kind != 0);
        EXPECT_EQ(value->IsObjectProperty(c.prop), (c.kind & kAEKindObject) != 0);
    }
    CAETempDesc cls;
    EXPECT_EQ(value->GetPropertyData(pClass, cls, typeWildCard, 0, nullptr, nullptr), DescType(typeType));
    // DataValue does not override GetClass, so its class property holds the wildcard.
    EXPECT_EQ(cls.GetFourByteValue(typeType, 0), DescType(typeWildCard));
    CAETempDesc unknown;
    EXPECT_EQ(value->GetPropertyData(pUnknown, unknown, typeWildCard, 0, nullptr, nullptr), 0u)
        << "an unknown property ends after one forwarding";
}

TEST(AEValueProperties, AllPropertiesSkipTheMarkersAndEnterMissingValues) {
    SmartPtr<PropertyOwner> owner = MakeOwner();
    // Of the six codes before the closing 0, the marker and pAll are left out, which gives the
    // four entries counted below.
    const DescType codes[] = {pName, kInheritedMarker, pAll, pEmptyProperty, pUnknown, pObjectProperty, 0};
    CDescTypeList list(codes);
    CAETempDesc record;
    EXPECT_EQ(owner->GetAllProperties(record, 0, &list, 0), DescType(typeAERecord));
    const CAERecord& entries = CAERecord::Over(record.fDesc);
    EXPECT_EQ(entries.CountItems(), 4);
    EXPECT_EQ(Utf8(entries.CopyCFString(pName, 0)), "Shelf");
    EXPECT_FALSE(entries.HasKey(kInheritedMarker));
    EXPECT_FALSE(entries.HasKey(pAll));
    // A known property without data and an unknown one end up alike: the key is present and holds
    // the missing value.
    for (DescType missing : {pEmptyProperty, pUnknown}) {
        CAETempDesc value;
        entries.GetParamDesc(missing, value, typeWildCard, 0);
        EXPECT_TRUE(value.IsMissingValue()) << Code(missing);
    }

    // From a script only object properties are entered.
    CAETempDesc fromScript;
    // One entry remains because pObjectProperty is the single property MakeOwner defines with the
    // object bit. The missing values are dropped too.
    owner->GetAllProperties(fromScript, kAEFlagFromScript, &list, 0);
    const CAERecord& objects = CAERecord::Over(fromScript.fDesc);
    EXPECT_EQ(objects.CountItems(), 1);
    EXPECT_TRUE(objects.HasKey(pObjectProperty));

    // 'pALL' of the value itself is a record (of its class's terminology).
    CAETempDesc all;
    EXPECT_EQ(owner->GetPropertyData(pAll, all, typeWildCard, 0, nullptr, nullptr), DescType(typeAERecord));
}

TEST(AEValueProperties, SettingAllPropertiesStopsAtTheFirstRefusalUnlessQuiet) {
    // Keys are entered in the order given, each with the text "New". The cases below depend on
    // that order to show what was set before a refusal.
    auto recordOf = [](std::initializer_list<DescType> keys, CAETempRecord& record) {
        for (DescType key : keys) {
            CAETempDesc value;
            SetText(value, u"New");
            record.PutParamDesc(key, value, 0);
        }
    };
    {
        SmartPtr<PropertyOwner> owner = MakeOwner();
        CAETempRecord empty;
        // With no entries nothing gets set, so the answer is false, but nothing is raised either.
        EXPECT_FALSE(owner->SetAllProperties(empty, 0, nullptr));
    }
    // Without a quiet flag, the first refused key raises and earlier changes stay: {pUnknown,
    // pName} leaves the name "Shelf", while {pName, pUnknown} has already made it "New". With
    // either quiet flag, refused keys are passed over and the answer tells whether some key was
    // set, so {pUnknown} alone gives false.
    struct Case {
        std::initializer_list<DescType> keys;
        AEFlags flags;
        OSStatus raised;
        bool answer;
        bool nameSet;
    } cases[] = {
        {{pUnknown, pName}, 0, errAENoSuchObject, false, false},
        {{pName, pUnknown}, 0, errAENoSuchObject, false, true},
        {{pUnknown, pName}, kAEFlagQuiet, noErr, true, true},
        {{pUnknown, pName}, kAEFlagCoercionQuiet, noErr, true, true},
        {{pUnknown}, kAEFlagQuiet, noErr, false, false},
        {{pName}, 0, noErr, true, true},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh owner, since a name set by one case would hide a failure in the
        // next.
        SmartPtr<PropertyOwner> owner = MakeOwner();
        CAETempRecord record;
        recordOf(c.keys, record);
        bool answer = false;
        OSStatus raised = RaisedStatus([&] { answer = owner->SetAllProperties(record, c.flags, nullptr); });
        EXPECT_EQ(raised, c.raised);
        // When the call raises, answer is never assigned, so it is compared just for the calls
        // that returned.
        if (raised == noErr) {
            EXPECT_EQ(answer, c.answer);
        }
        EXPECT_EQ(Utf8(owner->CopyStringProperty(pName)), c.nameSet ? "New" : "Shelf");
    }

    // 'pALL' takes a record; anything that is none sets nothing.
    SmartPtr<PropertyOwner> owner = MakeOwner();
    CAETempRecord record;
    recordOf({pName}, record);
    // PropertyOwner passes pAll on to AEValue::SetProperty, which takes the record apart and sets
    // its entries.
    EXPECT_TRUE(owner->SetProperty(pAll, record, 0, nullptr));
    CAETempDesc number;
    number.SetSInt32(4);
    EXPECT_FALSE(owner->SetProperty(pAll, number, 0, nullptr));
}

TEST(AEValueProperties, TypedGettersReadThroughThePointerAndDescriptorForms) {
    SmartPtr<PropertyOwner> owner = MakeOwner();
    // The fallback is the opposite of the stored value, so a true answer must come from the data.
    EXPECT_TRUE(owner->GetBooleanProperty(pFlag, 0, false));
    // The fallback counts only under the quiet flag; without it, a property that gives no data
    // raises even though a fallback was passed.
    EXPECT_EQ(RaisedStatus([&] { owner->GetBooleanProperty(pEmptyProperty, 0, true); }), errAEEventNotHandled);
    EXPECT_TRUE(owner->GetBooleanProperty(pEmptyProperty, kAEFlagQuiet, true));
    EXPECT_FALSE(owner->GetBooleanProperty(pUnknown, kAEFlagQuiet, false));

    EXPECT_EQ(owner->GetSInt32Property(pCount, typeSInt32), 12);
    EXPECT_EQ(owner->GetSInt16Property(pCount, typeSInt16), 12);
    EXPECT_EQ(Utf8(owner->CopyStringProperty(pName)), "Shelf");
    // The owner returns data in its stored type whatever type is asked for, so turning the number
    // 12 into the text "12" happens outside it.
    EXPECT_EQ(Utf8(owner->CopyStringProperty(pCount)), "12");
    // Absent text is a null string, not an empty one. The setter test below gets "" after storing
    // a null string.
    EXPECT_EQ(owner->CopyStringProperty(pEmptyProperty), nullptr);
    CAETempDesc missing;
    missing.SetFourCharCode(cMissingValue, typeType);
    // Defining the property again gives it data, so this check takes a different path from the one
    // above: a value is found, but it is the missing value.
    owner->Define(pEmptyProperty, kAEKindSingle | kAEKindData, missing.Ptr());
    EXPECT_EQ(owner->CopyStringProperty(pEmptyProperty), nullptr) << "the missing value is no text";
    {
        // The string belongs to the pool and may be released when the block ends, so it is checked
        // inside the block.
        NSAutoreleasePool pool;
        NSString* name = owner->GetAutoreleasedStringProperty(pName);
        ASSERT_TRUE(name);
        EXPECT_EQ(CFStringGetUTF8(name), "Shelf");
    }

    SInt32 buffer = 0;
    CAETempDesc desc;
    EXPECT_EQ(owner->GetPropertyDataAsDesc(pCount, desc, typeSInt32, 0, &buffer, sizeof buffer), typeSInt32);
    EXPECT_EQ(desc.GetSInt32(), 12);
    // A result of 0 means there was no data, so desc is not read after this call.
    EXPECT_EQ(owner->GetPropertyDataAsDesc(pEmptyProperty, desc, typeSInt32, 0, &buffer, sizeof buffer), 0u);
}

TEST(AEValueProperties, TypedSettersAreScriptRequests) {
    SmartPtr<PropertyOwner> owner = MakeOwner();
    EXPECT_TRUE(owner->SetBooleanProperty(pFlag, false));
    // The typed setters take no flags here, yet the request that reaches SetProperty carries the
    // script flag.
    EXPECT_TRUE(owner->fLastSetFlags & kAEFlagFromScript);
    // The fallback is true, so false can only be the value just stored.
    EXPECT_FALSE(owner->GetBooleanProperty(pFlag, 0, true));

    // 70000 does not fit in 16 bits, so a setter or getter that narrowed the value would be caught
    // here.
    EXPECT_TRUE(owner->SetSInt32Property(pCount, 70000, typeSInt32));
    EXPECT_EQ(owner->GetSInt32Property(pCount, typeSInt32), 70000);
    EXPECT_TRUE(owner->SetSInt16Property(pCount, -3, typeSInt16));
    // The value was written as 16 bits and is read as 32, so the sign must survive: without sign
    // extension, -3 would come back as 65533.
    EXPECT_EQ(owner->GetSInt32Property(pCount, typeSInt32), -3);

    CFStringRef title = CFStringCreateWithUTF8("Tall shelf");
    EXPECT_TRUE(owner->SetStringProperty(pName, title));
    // SetProperty copies the value into the table, so the title can be released before the
    // property is read back.
    CFRelease(title);
    EXPECT_EQ(Utf8(owner->CopyStringProperty(pName)), "Tall shelf");
    // A null string is accepted and stored as empty text; it does not remove the property or make
    // the call fail.
    EXPECT_TRUE(owner->SetStringProperty(pName, nullptr));
    EXPECT_EQ(Utf8(owner->CopyStringProperty(pName)), "");
    EXPECT_FALSE(owner->SetBooleanProperty(pUnknown, true));
}

// An owner that sets properties only in pointer form and records the calls.
class PointerOwner : public PropertyOwner {
public:
    // This override does not go on to SetPropertyPtrViaDesc, so the property table stays unchanged
    // and the recorded fields are the only trace of a call. The bytes are copied by size, so text
    // needs no terminator and can be checked after the call returns.
    bool SetPropertyPtr(DescType prop, const void* data, Size size, DescType type, AEFlags flags, void*) override {
        lastProp = prop;
        bytes.assign(static_cast<const char*>(data), static_cast<const char*>(data) + size);
        lastType = type;
        lastFlags = flags;
        return true;
    }
    DescType lastProp = 0, lastType = 0;
    std::string bytes;
    AEFlags lastFlags = 0;
};

TEST(AEValueProperties, DescriptorsReachAPointerSetterCoercedToTheAskedType) {
    // The inherited New would build a plain PropertyOwner, so the object is created directly.
    SmartPtr<PointerOwner> owner(new PointerOwner);
    CAETempDesc number;
    number.SetSInt32(42);
    // The number 42 is coerced to text first and arrives as the two characters "42", with the
    // converted flag added to the flags passed on.
    EXPECT_TRUE(owner->SetPropertyViaPtr(pCount, number, typeChar, 0, nullptr));
    EXPECT_EQ(owner->lastType, DescType(typeChar));
    EXPECT_EQ(owner->bytes, "42");
    EXPECT_TRUE(owner->lastFlags & kAEFlagConverted);

    // The wildcard asks for no coercion, so the number arrives in its own type with its four
    // bytes.
    EXPECT_TRUE(owner->SetPropertyViaPtr(pCount, number, typeWildCard, 0, nullptr));
    EXPECT_EQ(owner->lastType, DescType(typeSInt32));
    EXPECT_EQ(owner->bytes.size(), 4u);

    // Clearing the type lets the last check prove that neither refused call below reached the
    // setter.
    owner->lastType = 0;
    // A value already marked as converted is not coerced again, so needing typeChar here ends in a
    // refusal where the same request succeeded above.
    EXPECT_FALSE(owner->SetPropertyViaPtr(pCount, number, typeChar, kAEFlagConverted, nullptr));
    EXPECT_FALSE(owner->SetPropertyViaPtr(pCount, number, typeAERecord, 0, nullptr)) << "no coercion to a record";
    EXPECT_EQ(owner->lastType, 0u);
}

}  // namespace
