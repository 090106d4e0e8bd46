// The application itself as the second process of the end-to-end tests: the
// real program entry on the offscreen platform, served under a bundle
// identifier of the test's choosing, with the questions it asks answered from
// the command line.
//
//   ae_app_server <bundle id> [--answer <button title>]... [--] [file ...]
//
// A launch without files makes no untitled document here and no saved state
// is restored, so that the tests count only what they open; more than 4 files
// in one open request ask first. It prints "ready <pid>" once the application
// runs, "asked <title>" for every question and "answered <button>" (or
// "answered -" when no answer given
// names one of its buttons: the cancel button is then taken) after it. It
// ends itself after a minute, so that it never outlives its test.

#include "app/ApplicationMain.h"

#include "CoreFoundation/CFNumber.h"
#include "Dispatch/Dispatch.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSUserDefaults.h"
#include "foundation/ObjectRef.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kLifetimeSeconds = 60;
constexpr SInt32 kManyFiles = 4;  // an open request of more files asks first

void Print(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// The tests count the documents they open: a launch makes no untitled one
// here and restores nothing (registered, so nothing is written into the preferences).
void StartWithoutUntitledDocument() {
    NSMutableDictionary* defaults = NSMutableDictionary::dictionary();
    SInt32 action = 1;
    auto number = Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &action));
    defaults->setObject(number.Get(), CFSTR("StartupAndResumeAction"));
    defaults->setObject(kCFBooleanFalse, CFSTR("RestoreApplicationStateAtStartup"));
    SInt32 threshold = kManyFiles;
    defaults->setObject(Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &threshold)).Get(),
                        CFSTR("LotsOfFilesThreshold"));
    NSUserDefaults::standardUserDefaults()->registerDefaults(defaults);
}

void Started() {
    StartWithoutUntitledDocument();
    Print("ready " + std::to_string(getpid()));
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(kLifetimeSeconds) * NSEC_PER_SEC),
                   dispatch_get_main_queue(), [] { _exit(3); });
}

// Answers each question with the next answer given, by button title.
ModalResponder MakeResponder(std::shared_ptr<std::deque<std::string>> answers) {
    return [answers](const ModalQuestion& question) {
        Print("asked " + question.title);
        if (!answers->empty()) {
            const std::string answer = answers->front();
            answers->pop_front();
            for (size_t i = 0; i < question.buttons.size(); ++i) {
                if (question.buttons[i] == answer) {
                    Print("answered " + answer);
                    return int(i);
                }
            }
        }
        Print("answered -");
        return question.cancelButton >= 0 ? question.cancelButton : question.defaultButton;
    };
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: ae_app_server <bundle id> [--answer <button>]... [--] [file ...]\n");
        return 64;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    auto answers = std::make_shared<std::deque<std::string>>();
    std::vector<char*> arguments{argv[0], const_cast<char*>("--")};
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--answer") == 0 && i + 1 < argc)
            answers->push_back(argv[++i]);
        else if (std::strcmp(argv[i], "--") != 0)
            arguments.push_back(argv[i]);
    }
    arguments.push_back(nullptr);
    int count = int(arguments.size()) - 1;

    CFStringRef identifier = CFStringCreateWithCString(nullptr, argv[1], kCFStringEncodingUTF8);
    ApplicationMainOptions options;
    options.serverIdentifier = identifier;
    options.responder = MakeResponder(answers);
    options.started = Started;
    int status = ApplicationMain(count, arguments.data(), options);
    CFRelease(identifier);
    return status;
}
