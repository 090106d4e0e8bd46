// The stream builder: its level stack, the scope classes, nested replies built
// and read back; requested-type lists over Apple-event lists.

#include "scripting/CAEStream.h"

#include "scripting/CAERecord.h"
#include "scripting/CAETypeList.h"

#include "ScriptingTestSupport.h"

#include <stdexcept>
#include <vector>

using namespace scripting_test;

namespace {

constexpr AEKeyword kKeyName = FourCharCodeFromText("pnam");
constexpr AEKeyword kKeyWindows = FourCharCodeFromText("wins");
constexpr DescType kClassDocument = FourCharCodeFromText("docu");

// Writes the specifier of document index into the stream.
void WriteDocumentSpecifier(CAEStream& stream, SInt32 index) {
    CAEStream::WithAERecord specifier(stream, typeObjectSpecifier);
    stream.WriteKeyDesc(keyAEDesiredClass, typeType, &kClassDocument, sizeof kClassDocument);
    DescType form = formAbsolutePosition;
    stream.WriteKeyDesc(keyAEKeyForm, typeEnumerated, &form, sizeof form);
    stream.WriteKey(keyAEKeyData);
    stream.WriteDesc(typeSInt32, &index, sizeof index);
    stream.WriteKeyDesc(keyAEContainer, typeNull, nullptr, 0);
}

int gListDisposals = 0;
bool CountListDisposals(AEDesc* desc) {
    if (desc->descriptorType == typeAEList)
        ++gListDisposals;
    return false;
}

}  // namespace

TEST(CAEStreamTest, DeepNestingEnlargesTheLevelStackOnce) {
    CAEStream stream;
    stream.Open();
    EXPECT_EQ(4, stream.GetLevelCapacity());
    std::vector<SInt32> capacities;
    for (int level = 1; level <= 5; ++level) {
        stream.OpenList();
        EXPECT_EQ(level, stream.GetDepth());
        capacities.push_back(stream.GetLevelCapacity());
    }
    EXPECT_EQ((std::vector<SInt32>{4, 4, 4, 8, 8}), capacities);
    for (int level = 5; level >= 1; --level)
        stream.CloseList();
    EXPECT_EQ(0, stream.GetDepth());
    CAETempDesc result;
    stream.Close(result.Ptr());
    EXPECT_EQ("[[[[[]]]]]", Print(result));
    EXPECT_EQ(nullptr, stream.GetStreamRef());
    EXPECT_EQ(0, stream.GetLevelCapacity());
}

TEST(CAEStreamTest, LevelsKnowTheirTypesKeysAndItemCounts) {
    CAEStream stream;
    stream.Open();
    EXPECT_EQ(0, stream.GetOpenItemCount());  // the top level counts nothing
    stream.OpenList();
    EXPECT_EQ(1, stream.GetOpenItemCount());
    SInt32 one = 1;
    stream.WriteDesc(typeSInt32, &one, sizeof one);
    stream.WriteDesc(typeSInt32, &one, sizeof one);
    EXPECT_EQ(3, stream.GetOpenItemCount());  // one more than the items written

    stream.OpenDesc(typeChar);
    EXPECT_EQ(typeChar, stream.GetOpenDescType());
    stream.WriteData("ab", 2);
    stream.CloseDesc();
    EXPECT_EQ(0u, stream.GetOpenDescType());
    EXPECT_EQ(4, stream.GetOpenItemCount());

    stream.OpenList();  // a list inside the list does not count ...
    stream.CloseList();
    EXPECT_EQ(4, stream.GetOpenItemCount());
    stream.OpenRecord(typeAERecord);  // ... a record does
    stream.OpenKeyRecord(keyAEObject1, typeCompDescriptor);
    EXPECT_EQ(typeCompDescriptor, stream.GetRecordType());
    stream.SetRecordType(typeLogicalDescriptor);
    EXPECT_EQ(typeLogicalDescriptor, stream.GetRecordType());
    stream.CloseRecord();
    EXPECT_EQ(2, stream.GetOpenItemCount());
    stream.OpenKeyDesc(kKeyName, typeChar);
    EXPECT_EQ(typeChar, stream.GetOpenDescType());
    stream.CloseDesc();
    stream.CloseRecord();
    EXPECT_EQ(5, stream.GetOpenItemCount());
    stream.CloseList();

    CAETempDesc result;
    stream.Close(result.Ptr());
    EXPECT_EQ("[1, 1, " AE_TEXT("ab") ", [], {obj1:logi{}, pnam:" AE_TEXT("") "}]", Print(result));
}

TEST(CAEStreamTest, NestedReplyBuiltInOnePassReadsBack) {
    CAEStream stream;
    stream.Open();
    {
        CAEStream::WithAEList documents(stream);
        for (SInt32 index = 1; index <= 2; ++index) {
            CAEStream::WithAERecord entry(stream, typeAERecord);
            CFStringRef name = index == 1 ? CFSTR("one") : CFSTR("two");
            CAETempDesc text;
            text.SetCFString(name);
            stream.WriteKey(kKeyName);
            stream.WriteAEDesc(text);
            stream.OpenKeyList(kKeyWindows);
            WriteDocumentSpecifier(stream, index);
            WriteDocumentSpecifier(stream, index + 10);
            stream.CloseList();
        }
    }
    CAETempDesc reply;
    stream.Close(reply.Ptr());

    const CAEList& list = CAEList::Over(reply.fDesc);
    ASSERT_EQ(2, list.CountItems());
    CAERecord entry;
    ASSERT_EQ(typeAERecord, list.GetNthDesc(2, entry, typeWildCard, 0));
    EXPECT_EQ("two", Utf8(entry.CopyCFString(kKeyName, 0)));
    CAEList windows;
    ASSERT_EQ(typeAEList, entry.GetParamDesc(kKeyWindows, windows, typeAEList, 0));
    ASSERT_EQ(2, windows.CountItems());
    CAERecord specifier;
    ASSERT_EQ(typeObjectSpecifier, windows.GetNthDesc(-1, specifier, typeWildCard, 0));
    EXPECT_EQ(12, specifier.GetSInt32(keyAEKeyData, 0, 0));
    EXPECT_EQ(kClassDocument, specifier.GetEnum(keyAEDesiredClass, 0, 0));

    // The same reply survives flattening, as it would crossing to another process.
    std::vector<char> flat(size_t(AESizeOfFlattenedDesc(reply.Ptr())));
    ASSERT_EQ(noErr, AEFlattenDesc(reply.Ptr(), flat.data(), Size(flat.size()), nullptr));
    CAETempDesc unflattened;
    ASSERT_EQ(noErr, AEUnflattenDesc(flat.data(), Size(flat.size()), unflattened.Ptr()));
    EXPECT_EQ(Print(reply), Print(unflattened));
}

TEST(CAEStreamTest, ScopesCloseTheirLevelsWhenAnExceptionPasses) {
    CAEStream stream;
    stream.Open();
    try {
        CAEStream::WithAEList outer(stream);
        CAEStream::WithAERecord record(stream, typeAERecord);
        stream.WriteKeyDesc(kKeyName, typeChar, "x", 1);
        stream.WriteKey(FourCharCodeFromText("text"));
        CAEStream::WithAEDesc text(stream, typeChar);
        stream.WriteData("y", 1);
        throw std::runtime_error("the writer failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(0, stream.GetDepth());
    CAETempDesc result;
    stream.Close(result.Ptr());
    EXPECT_EQ("[{pnam:" AE_TEXT("x") ", text:" AE_TEXT("y") "}]", Print(result));
}

TEST(CAEStreamTest, FailedCallsRaiseAndLeaveTheStackAsItWas) {
    CAEStream stream;
    stream.Open();
    stream.OpenList();
    EXPECT_EQ(errAEStreamBadNesting, RaisedStatus([&] { stream.CloseRecord(); }));
    EXPECT_EQ(errAEStreamBadNesting, RaisedStatus([&] { stream.WriteKey(kKeyName); }));
    EXPECT_EQ(1, stream.GetDepth());
    EXPECT_EQ(1, stream.GetOpenItemCount());
    EXPECT_EQ(paramErr, RaisedStatus([&] { stream.Open(); }));  // already open: Reopen is for that

    // A close with a level still open raises and leaves a closed stream behind.
    CAETempDesc result;
    EXPECT_EQ(errAEStreamBadNesting, RaisedStatus([&] { stream.Close(result.Ptr()); }));
    EXPECT_EQ(nullptr, stream.GetStreamRef());
    EXPECT_EQ(paramErr, RaisedStatus([&] { stream.OpenList(); }));  // nothing open
}

TEST(CAEStreamTest, DisposeAndReopenDiscardWhatWasWritten) {
    CAEStream stream;
    stream.Open();
    ASSERT_NE(nullptr, stream.GetStreamRef());
    stream.Dispose();  // opened, never written
    EXPECT_EQ(nullptr, stream.GetStreamRef());
    EXPECT_EQ(0, stream.GetLevelCapacity());
    stream.Dispose();

    stream.Open();
    stream.OpenList();
    stream.OpenList();
    stream.Reopen();
    EXPECT_EQ(0, stream.GetDepth());
    SInt32 seven = 7;
    stream.WriteDesc(typeSInt32, &seven, sizeof seven);
    CAETempDesc result;
    stream.Close(result.Ptr());
    EXPECT_EQ("7", Print(result));

    // A stream dropped while open is discarded by its destructor.
    auto dropped = std::make_unique<CAEStream>();
    dropped->Open();
    dropped->OpenRecord(typeAERecord);
    dropped.reset();
}

TEST(CAEStreamTest, EventStreams) {
    CAEStream stream;
    SInt32 pid = 3;
    stream.CreateEvent(kAECoreSuite, FourCharCodeFromText("setd"), typeKernelProcessID, &pid, sizeof pid,
                       kAutoGenerateReturnID, kAnyTransactionID);
    stream.WriteKeyDesc(keyDirectObject, typeChar, "v", 1);
    stream.OptionalParam(kKeyName);
    CAETempDesc event;
    stream.Close(event.Ptr());
    EXPECT_EQ(typeAppleEvent, event.GetType());
    EXPECT_EQ("v", Utf8(CAERecord::Over(event.fDesc).CopyCFString(keyDirectObject, 0)));

    stream.OpenEvent(event.Ptr());
    EXPECT_TRUE(event.IsNull());
    stream.WriteKeyDesc(kKeyName, typeChar, "n", 1);
    stream.Close(event.Ptr());
    EXPECT_EQ("n", Utf8(CAERecord::Over(event.fDesc).CopyCFString(kKeyName, 0)));

    CAETempDesc notAnEvent;
    EXPECT_EQ(memFullErr, RaisedStatus([&] { stream.OpenEvent(notAnEvent.Ptr()); }));
    EXPECT_EQ(nullptr, stream.GetStreamRef());
}

// ---------------------------------------------------------------------------
// Requested-type lists

TEST(CAETypeListTest, TypesComeFromTheListItems) {
    CAETempTypeList types;
    EXPECT_EQ(0, types.Count());
    EXPECT_TRUE(types.IsEmpty());
    EXPECT_EQ(0u, types.Find(typeChar));
    EXPECT_EQ(DescType(typeWildCard), types.GetFirst());

    Build(types, "[type(TEXT), type(long), type('****')]");
    EXPECT_EQ(3, types.Count());
    EXPECT_FALSE(types.IsEmpty());
    EXPECT_EQ(typeChar, types.GetFirst());
    EXPECT_EQ(typeSInt32, types.Get(2, 0));
    EXPECT_EQ(DescType(typeWildCard), types.Get(-1, 0));
    EXPECT_EQ(0u, types.Get(4, kAEFlagQuiet));
    EXPECT_EQ(errAEDescNotFound, RaisedStatus([&] { types.Get(4, 0); }));
    EXPECT_EQ(typeSInt32, types.Find(typeSInt32));
    EXPECT_EQ(0u, types.Find(typeBoolean));
    EXPECT_TRUE(types.Contains(typeChar));
    EXPECT_TRUE(types.HasWildcard());
    EXPECT_TRUE(types.Accepts(typeBoolean));

    // A list of types chooses the coercion of a descriptor.
    CAETempDesc number;
    SetLong(number, 5);
    EXPECT_EQ(typeChar, number.CoerceToTypeList(typeWildCard, 0, &types));
}

TEST(CAETypeListTest, OnlyTheTempFormDisposesItsList) {
    CAEDesc::DisposeHook previous = CAEDesc::SetDisposeHook(CountListDisposals);
    gListDisposals = 0;
    CAETempDesc request;
    Build(request, "[type(utxt)]");
    {
        CAETypeList overRequest(request.fDesc);
        EXPECT_EQ(DescType(typeUnicodeText), overRequest.GetFirst());
    }
    EXPECT_EQ(0, gListDisposals);
    EXPECT_EQ(1, CAEList::Over(request.fDesc).CountItems());  // still the request's, intact
    {
        CAETempTypeList owned;
        CAEDesc::AssignCopy(request, owned);
    }
    EXPECT_EQ(1, gListDisposals);
    CAEDesc::SetDisposeHook(previous);
}
