// The other process of the Apple-event transport tests.
//
//   ae_test_peer serve <bundle id> [signature]
//       serves the identifier (announcing the four-character signature): prints "ready <pid>" (or "error <status>") and
//       handles the class 'test' events below until 'test'/'quit' or a minute;
//       an edit notice ('MMPR'/'SMod', 'Q*lt'/'FMod', 'Q*lt'/'FCls') prints
//       "notice <class><id> token <Tokn>".
//   ae_test_peer send <bundle id> <event id> [forge]
//       sends 'test'/<event id> with the direct object "hello" and waits for
//       the reply; with "forge" the event claims 'esrc' kAEDirectCall. Prints
//       "status <n> errn <n> srce <n> pid <n> text <direct object>".

#include "AppleEvents/AEBuild.h"
#include "AppleEvents/AEClient.h"
#include "AppleEvents/AESend.h"
#include "AppleEvents/AETransport.h"
#include "CoreFoundation/CFString.h"
#include "Dispatch/Dispatch.h"
#include "Runtime/PlatformRuntime.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

constexpr AEEventClass kTestClass = FourCharCodeFromText("test");
constexpr AEKeyword keySource = FourCharCodeFromText("srce");
constexpr AEKeyword keySender = FourCharCodeFromText("pid ");

AEEventID CodeFromArgument(const char* text) {
    char code[5] = "    ";
    std::memcpy(code, text, std::min<size_t>(std::strlen(text), 4));
    return FourCharCodeFromText(code);
}

OSErr PutText(AppleEvent* reply, AEKeyword keyword, const std::string& text) {
    return AEPutParamPtr(reply, keyword, typeUTF8Text, text.data(), Size(text.size()));
}

// Echo: the direct object back, with where the event said it came from.
OSErr HandleEcho(const AppleEvent* event, AppleEvent* reply, SRefCon) {
    AEDesc direct{typeNull, nullptr};
    if (AEGetParamDesc(event, keyDirectObject, typeWildCard, &direct) == noErr)
        AEPutParamDesc(reply, keyDirectObject, &direct);
    AEDisposeDesc(&direct);
    SInt16 source = 0;
    AEGetAttributePtr(event, keyEventSourceAttr, typeSInt16, nullptr, &source, sizeof source, nullptr);
    AEPutParamPtr(reply, keySource, typeSInt16, &source, sizeof source);
    SInt32 sender = 0;
    AEGetAttributePtr(event, keyAddressAttr, typeKernelProcessID, nullptr, &sender, sizeof sender, nullptr);
    AEPutParamPtr(reply, keySender, typeSInt32, &sender, sizeof sender);
    return noErr;
}

OSErr HandleFail(const AppleEvent*, AppleEvent* reply, SRefCon) {
    PutText(reply, keyErrorString, "it failed");
    return paramErr;
}

// A reply longer than a message may carry: as many bytes of text as the event's 'Size' asks for.
OSErr HandleHuge(const AppleEvent* event, AppleEvent* reply, SRefCon) {
    SInt32 size = 0;
    AEGetParamPtr(event, FourCharCodeFromText("Size"), typeSInt32, nullptr, &size, sizeof size, nullptr);
    return PutText(reply, keyDirectObject, std::string(size_t(std::max<SInt32>(size, 0)), 'x'));
}

// Fails with the status the event's 'Stat' names, as a handler that found bad data does.
OSErr HandleFailWith(const AppleEvent* event, AppleEvent*, SRefCon) {
    SInt32 status = paramErr;
    AEGetParamPtr(event, FourCharCodeFromText("Stat"), typeSInt32, nullptr, &status, sizeof status, nullptr);
    return OSErr(status);
}

// Answers a tenth of a second later.
OSErr HandleSuspend(const AppleEvent* event, AppleEvent* reply, SRefCon) {
    if (OSErr err = AESuspendTheCurrentEvent(event))
        return err;
    AppleEvent kept = *event, keptReply = *reply;
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 100 * NSEC_PER_MSEC), dispatch_get_main_queue(),
                   [kept, keptReply]() mutable {
                       PutText(&keptReply, keyDirectObject, "resumed");
                       AEResumeTheCurrentEvent(&kept, &keptReply, kAENoDispatch, nullptr);
                   });
    return noErr;
}

// A reply holding a token that only means something in this process.
OSErr HandleToken(const AppleEvent*, AppleEvent* reply, SRefCon) {
    const char token[8] = {'A', 'c', 'c', 'S', 0, 0, 0, 1};
    AEDesc desc{typeNull, nullptr};
    AECreateDesc(FourCharCodeFromText("objR"), token, sizeof token, &desc);
    AEPutParamDesc(reply, keyDirectObject, &desc);
    AEDisposeDesc(&desc);
    return noErr;
}

OSErr HandleNotice(const AppleEvent* event, AppleEvent*, SRefCon) {
    FourCharCode codes[2] = {0, 0};
    AEGetAttributePtr(event, keyEventClassAttr, typeType, nullptr, &codes[0], sizeof codes[0], nullptr);
    AEGetAttributePtr(event, keyEventIDAttr, typeType, nullptr, &codes[1], sizeof codes[1], nullptr);
    std::string name;
    for (FourCharCode code : codes)
        for (int shift = 24; shift >= 0; shift -= 8)
            name += char((code >> shift) & 0xFF);
    SInt32 token = 0;
    AEGetParamPtr(event, FourCharCodeFromText("Tokn"), typeSInt32, nullptr, &token, sizeof token, nullptr);
    std::printf("notice %s token %d\n", name.c_str(), int(token));
    std::fflush(stdout);
    return noErr;
}

OSErr HandleQuit(const AppleEvent*, AppleEvent*, SRefCon) {
    dispatch_async(dispatch_get_main_queue(), [] { StPlatformRuntime::quit(0); });
    return noErr;
}

int Serve(int argc, char** argv, const char* identifier, OSType signature) {
    StPlatformRuntime runtime(argc, argv);
    AEInstallEventHandler(kTestClass, FourCharCodeFromText("echo"), HandleEcho, nullptr, false);
    AEInstallEventHandler(kTestClass, FourCharCodeFromText("fail"), HandleFail, nullptr, false);
    AEInstallEventHandler(kTestClass, FourCharCodeFromText("huge"), HandleHuge, nullptr, false);
    AEInstallEventHandler(kTestClass, FourCharCodeFromText("stat"), HandleFailWith, nullptr, false);
    AEInstallEventHandler(kTestClass, FourCharCodeFromText("susp"), HandleSuspend, nullptr, false);
    AEInstallEventHandler(kTestClass, FourCharCodeFromText("objr"), HandleToken, nullptr, false);
    AEInstallEventHandler(kTestClass, FourCharCodeFromText("quit"), HandleQuit, nullptr, false);
    AEInstallEventHandler(FourCharCodeFromText("MMPR"), FourCharCodeFromText("SMod"), HandleNotice, nullptr, false);
    AEInstallEventHandler(FourCharCodeFromText("Q*lt"), FourCharCodeFromText("FMod"), HandleNotice, nullptr, false);
    AEInstallEventHandler(FourCharCodeFromText("Q*lt"), FourCharCodeFromText("FCls"), HandleNotice, nullptr, false);
    CFStringRef name = CFStringCreateWithUTF8(identifier);
    OSStatus err = AEStartEventServer(name, signature);
    CFRelease(name);
    if (err) {
        std::printf("error %d\n", int(err));
        std::fflush(stdout);
        return 1;
    }
    std::printf("ready %d\n", int(getpid()));
    std::fflush(stdout);
    // Never outlive the test that started us.
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 60 * NSEC_PER_SEC), dispatch_get_main_queue(),
                   [] { StPlatformRuntime::quit(2); });
    int code = runtime.run();
    AEStopEventServer();
    return code;
}

std::string TextOf(const AEDesc& desc) {
    AEDesc text{typeNull, nullptr};
    std::string result;
    if (AECoerceDesc(&desc, typeUTF8Text, &text) == noErr) {
        result.assign(size_t(AEGetDescDataSize(&text)), '\0');
        AEGetDescData(&text, result.data(), Size(result.size()));
    }
    AEDisposeDesc(&text);
    return result;
}

int Send(const char* identifier, const char* eventName, bool forge) {
    AppleEvent event{typeNull, nullptr};
    OSStatus err = AEBuildAppleEvent(kTestClass, CodeFromArgument(eventName), typeApplicationBundleID, identifier,
                                     Size(std::strlen(identifier)), kAutoGenerateReturnID, kAnyTransactionID, &event,
                                     nullptr, "'----':utf8(@)", Size(5), "hello");
    if (!err && forge) {
        SInt16 direct = kAEDirectCall;
        err = AEPutAttributePtr(&event, keyEventSourceAttr, typeSInt16, &direct, sizeof direct);
    }
    AppleEvent reply{typeNull, nullptr};
    if (!err)
        err = AESend(&event, &reply, kAEWaitReply, kAENormalPriority, 10 * 60, nullptr, nullptr);
    AEReplyContents contents;
    AEReadReply(&reply, &contents);
    SInt16 source = 0;
    SInt32 sender = 0;
    AEGetParamPtr(&reply, keySource, typeSInt16, nullptr, &source, sizeof source, nullptr);
    AEGetParamPtr(&reply, keySender, typeSInt32, nullptr, &sender, sizeof sender, nullptr);
    std::printf("status %d errn %d srce %d pid %d text %s\n", int(err), int(contents.errorNumber), int(source),
                int(sender), TextOf(contents.result).c_str());
    std::fflush(stdout);
    AEDisposeDesc(&reply);
    AEDisposeDesc(&event);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "serve") == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return Serve(argc, argv, argv[2], argc >= 4 ? CodeFromArgument(argv[3]) : 0);
    }
    if (argc >= 4 && std::strcmp(argv[1], "send") == 0)
        return Send(argv[2], argv[3], argc >= 5 && std::strcmp(argv[4], "forge") == 0);
    std::fprintf(stderr, "usage: ae_test_peer serve <id> [signature] | send <id> <event> [forge]\n");
    return 64;
}
