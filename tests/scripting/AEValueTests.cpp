// The scriptable-value root: the application and default-target pointers and
// the simple identity answers of the base.

#include "scripting/AEValue.h"

#include "ScriptingTestSupport.h"

#include <new>

namespace {

class PlainValue : public AEValue {
public:
    explicit PlainValue(AEValueKind kind = kAEKindNone) : fKind(kind) {}
    AEValueKind GetKind(AEFlags, DescType) override { return fKind; }

private:
    AEValueKind fKind;
};

SmartPtr<AEValue> MakeValue(AEValueKind kind = kAEKindNone) {
    return SmartPtr<AEValue>(new (std::nothrow) PlainValue(kind));
}

TEST(AEValueTargets, DefaultTargetFallsBackToApplicationAndPointersNeverDangle) {
    AEValue::SetApplication(nullptr);
    AEValue::SetDefaultTarget(nullptr);
    EXPECT_EQ(AEValue::GetDefaultTarget(), nullptr);
    {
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
    EXPECT_EQ(AEValue::GetApplication(), nullptr);
    EXPECT_EQ(AEValue::GetDefaultTarget(), nullptr);
}

TEST(AEValueIdentity, BaseAnswers) {
    SmartPtr<AEValue> nothing = MakeValue();
    SmartPtr<AEValue> single = MakeValue(kAEKindObject | kAEKindSingle);
    EXPECT_FALSE(nothing->IsNonEmpty());
    EXPECT_TRUE(single->IsNonEmpty());
    EXPECT_TRUE(single->HasElementsOfClass(cProperty));
    EXPECT_FALSE(single->HasElementsOfClass(cObject));
    EXPECT_TRUE(single->IsResolved());
    EXPECT_FALSE(single->IsUnresolved());
}

TEST(AEValueErrors, EventFailedWhateverTheCodeAndObjectErrorsAsGiven) {
    SmartPtr<AEValue> value = MakeValue();
    EXPECT_EQ(scripting_test::RaisedStatus([&] { value->RaiseEventFailed(-1728); }), -10000);
    EXPECT_EQ(scripting_test::RaisedStatus([&] { value->RaiseTargetMissing(-1719); }), -10000);
    EXPECT_EQ(scripting_test::RaisedStatus([&] { value->RaiseForObject(cProperty, 0, -1723); }), -1723);
}

}  // namespace
