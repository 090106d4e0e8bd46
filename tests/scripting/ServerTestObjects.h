#pragma once
// A small scriptable model for the dispatcher, server-event and accessor
// tests: named objects with named elements, an application at the top, the
// real dispatcher installed for a test event class, and the real accessor.

#include "AppleEvents/AEBuild.h"
#include "AppleEvents/AESend.h"
#include "scripting/AEAccessor.h"
#include "scripting/AEDispatcher.h"
#include "scripting/AEObjectModelCodes.h"
#include "scripting/AEResolveState.h"
#include "scripting/CAEList.h"
#include "scripting/CAERecord.h"
#include "scripting/TAEServerEvent.h"

#include "ScriptingTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace servertest {

constexpr AEEventClass kTestEventClass = FourCharCodeFromText("Tsrv");
constexpr DescType kTestObjectClass = FourCharCodeFromText("TObj");
constexpr DescType cApplicationClass = FourCharCodeFromText("capp");

using EventHook = std::function<int(TAEServerEvent& event, AEResolveState& target)>;

// An object with a name and named elements. Keys by name ('name') and by
// index ('indx') resolve to elements; the name "fail" raises 12001 with a
// message instead.
class TestObject : public AEValue {
public:
    static SmartPtr<TestObject> New(std::string name, DescType cls = kTestObjectClass) {
        return SmartPtr<TestObject>(new TestObject(std::move(name), cls));
    }
    ~TestObject() override {
        if (destroyed)
            *destroyed = true;
    }

    TestObject* Add(const std::string& childName) {
        children.push_back(New(childName));
        return children.back().Get();
    }

    DescType GetClass() override { return fClass; }
    AEValueKind GetKind(AEFlags, DescType) override { return kAEKindObject | kAEKindSingle; }
    long CountElements(DescType, AEFlags, DescType) override { return long(children.size()); }

    bool ResolveKeyToToken(AEDesc& token, const AEObjectSpec& key) override {
        if (onResolveKey)
            onResolveKey();
        TestObject* found = Find(key);
        if (!found)
            return false;
        AEResolveState state(this, key, found, nullptr);
        state.status = kAEValueStatusDeliver;
        state.kind = kAEKindObject | kAEKindSingle;
        AEAccessor* accessor = AEAccessor::Lookup(FourCharCodeFromText("objR"));
        if (!accessor)
            return false;
        accessor->MakeToken(token, state);
        return true;
    }

    int ResolveKeyForm(AEResolveState&, AEFlags, AEResolveState*, TAEServerEvent*) override {
        return kAEValueStatusDone;
    }
    int FinishResolution(AEResolveState&, AEFlags, AEResolveState*, TAEServerEvent*, bool) override {
        return kAEValueStatusDeliver;
    }

    // Comparisons answer through the hook: (result, op, swapped, other is a value).
    bool Compare(bool* result, DescType op, const AEDesc&, bool swapped) override {
        return onCompare && onCompare(result, op, swapped, false);
    }
    bool CompareWithValue(bool* result, DescType op, AEValue*, bool swapped) override {
        return onCompare && onCompare(result, op, swapped, true);
    }

    int HandleEvent(TAEServerEvent& event, AEResolveState& target, AEFlags, AEResolveState*) override {
        ++eventsSeen;
        return onEvent ? onEvent(event, target) : int(kAEValueStatusNotHandled);
    }

    std::string name;
    std::vector<SmartPtr<TestObject>> children;
    EventHook onEvent;
    std::function<void()> onResolveKey;
    std::function<bool(bool* result, DescType op, bool swapped, bool withValue)> onCompare;
    int eventsSeen = 0;
    bool* destroyed = nullptr;

protected:
    TestObject(std::string name_, DescType cls) : name(std::move(name_)), fClass(cls) {}

private:
    TestObject* Find(const AEObjectSpec& key) {
        if (key.keyForm == formName) {
            std::string wanted = scripting_test::Utf8(key.KeyData().CopyCFString(kAEFlagQuiet));
            if (wanted == "fail")
                RaiseOSErrWithMessage(CODE_LOCATION, 12001, CFSTR("the element refuses"));
            for (auto& child : children)
                if (child->name == wanted)
                    return child.Get();
            return nullptr;
        }
        if (key.keyForm == formAbsolutePosition) {
            SInt32 index = key.KeyData().GetSInt32(typeSInt32, kAEFlagQuiet | kAEFlagCoercionQuiet);
            if (index >= 1 && size_t(index) <= children.size())
                return children[size_t(index) - 1].Get();
        }
        return nullptr;
    }

    DescType fClass;
};

inline AEAccessor& TestAccessor() {
    static AEAccessor* accessor = [] {
        auto* made = new AEAccessor(typeWildCard, typeWildCard);  // lives for the process, as in the application
        return made;
    }();
    return *accessor;
}

inline AEDispatcher& TestDispatcher() {
    static AEDispatcher* dispatcher = [] {
        auto* made = new AEDispatcher;
        made->InstallHandler(kTestEventClass, typeWildCard, 0);
        made->InstallHandler(kAECoreSuite, FourCharCodeFromText("doex"), 0);
        return made;
    }();
    return *dispatcher;
}

// The application of the model, installed for the fixture's lifetime, with
// the elements "a" and "b".
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestAccessor();
        TestDispatcher();
        app = TestObject::New("app", cApplicationClass);
        app->Add("a");
        app->Add("b");
        previousApplication = AEValue::SetApplication(app);
        previousDefault = AEValue::SetDefaultTarget(nullptr);
    }
    void TearDown() override {
        AEValue::SetDefaultTarget(previousDefault);
        AEValue::SetApplication(previousApplication);
    }

    SmartPtr<TestObject> app;
    SmartPtr<AEValue> previousApplication;
    SmartPtr<AEValue> previousDefault;
};

// A descriptor from the AEBuild syntax with descriptor arguments.
inline void BuildDesc(CAEDesc& out, const char* format, ...) {
    out.Dispose();
    va_list args;
    va_start(args, format);
    AEBuildError error{};
    OSStatus err = vAEBuildDesc(out.Ptr(), &error, format, args);
    va_end(args);
    ASSERT_EQ(noErr, err) << format << " at " << error.fErrorPos;
}

// obj {want: cls, from: null, form: name, seld: “name”}.
inline void NamedSpecifier(CAEDesc& out, const char* name, const char* cls = "TObj") {
    std::string format = std::string("obj{want:type(") + cls + "),from:null(),form:name,seld:" +
                         "\xE2\x80\x9C" + name + "\xE2\x80\x9D" + "}";
    BuildDesc(out, format.c_str());
}

// An event of the class and ID to this process, its parameters built from
// the AEBuild syntax with descriptor arguments.
inline void MakeEvent(CAEDesc& event, AEEventClass eventClass, AEEventID eventID, const char* params, ...) {
    event.Dispose();
    ProcessSerialNumber self{0, kCurrentProcess};
    va_list args;
    va_start(args, params);
    OSStatus err = vAEBuildAppleEvent(eventClass, eventID, typeProcessSerialNumber, &self, sizeof self,
                                      kAutoGenerateReturnID, kAnyTransactionID, event.Ptr(), nullptr, params, args);
    va_end(args);
    ASSERT_EQ(noErr, err) << params;
}

// Sends and waits; answers AESend's status.
inline OSStatus SendAndWait(const CAEDesc& event, CAEDesc& reply) {
    reply.Dispose();
    return AESend(event.Ptr(), reply.Ptr(), kAEWaitReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr);
}

inline SInt32 ReplyLong(const CAEDesc& reply, AEKeyword key, SInt32 fallback = -999999) {
    SInt32 value = fallback;
    AEGetParamPtr(reply.Ptr(), key, typeSInt32, nullptr, &value, sizeof value, nullptr);
    return value;
}

inline std::string ReplyText(const CAEDesc& reply, AEKeyword key) {
    CAETempDesc text;
    if (AEGetParamDesc(reply.Ptr(), key, typeUnicodeText, text.Ptr()) != noErr)
        return "(none)";
    return scripting_test::Utf8(text.CopyCFString(kAEFlagQuiet));
}

// The status of any Exception the action raises (silent ones included); 0 for none.
inline OSStatus RaisedAny(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& e) {
        return e.GetError();
    }
    return noErr;
}

inline bool ReplyHas(const CAEDesc& reply, AEKeyword key) {
    return AESizeOfParam(reply.Ptr(), key, nullptr, nullptr) == noErr;
}

// Captures what is written to standard error (the system log) for its scope.
class StCaptureLog {
public:
    StCaptureLog() {
        std::fflush(stderr);
        fPath = (testsupport::MakeTemporaryFolder("log") / "stderr.txt").string();
        fFile = std::fopen(fPath.c_str(), "w+");
        fSaved = dup(2);
        dup2(fileno(fFile), 2);
    }
    ~StCaptureLog() { Restore(); }
    StCaptureLog(const StCaptureLog&) = delete;
    StCaptureLog& operator=(const StCaptureLog&) = delete;

    // Ends the capture; answers what was written.
    std::string Text() {
        Restore();
        std::ifstream in(fPath);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    void Restore() {
        if (fSaved < 0)
            return;
        std::fflush(stderr);
        dup2(fSaved, 2);
        close(fSaved);
        fSaved = -1;
        std::fclose(fFile);
    }
    std::string fPath;
    FILE* fFile = nullptr;
    int fSaved = -1;
};

}  // namespace servertest
