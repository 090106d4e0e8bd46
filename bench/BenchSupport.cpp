/*
 * Wraps commands in the time tool and reads the peak memory from its report, keeps one scratch
 * folder per process, and puts two Apple events to the program over a connection the caller has
 * opened. Both events go through one helper that frees the event and leaves the reply for its
 * caller to dispose of. A failed send arrives as a null descriptor, which the count turns into -1
 * and the quit just disposes of.
 */
#include "BenchSupport.h"

#include "AppleEvents/AEBuild.h"
#include "AppleEvents/AEDataModel.h"
#include "AppleEvents/AppleEvents.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace fs = std::filesystem;

namespace bench {

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

bool HaveTimeTool() { return access(kTimeTool, X_OK) == 0; }

std::vector<std::string> UnderTimeTool(std::vector<std::string> command) {
    // Without the tool the command runs bare, and PeakResidentBytes then finds no key and gives 0.
    if (HaveTimeTool())
        command.insert(command.begin(), {kTimeTool, "-v"});
    return command;
}

double PeakResidentBytes(const std::string& timeReport) {
    const std::string key = "Maximum resident set size (kbytes):";
    const size_t at = timeReport.find(key);
    // atof skips the blank after the key and stops at the line's end; a report of 2048 kbytes
    // gives 2097152 bytes.
    return at == std::string::npos ? 0 : std::atof(timeReport.c_str() + at + key.size()) * 1024.0;
}

const fs::path& Scratch(const std::string& benchmarkName) {
    // Made by the first call only: a later call with another benchmark name gets the same folder.
    static fs::path folder = [&] {
        std::string pattern = "/tmp/" + benchmarkName + ".XXXXXX";
        // mkdtemp writes the final name over the X's, so the pattern must be a writable string
        // that lives until the path has copied it.
        char* made = mkdtemp(pattern.data());
        if (!made)
            std::abort();
        return fs::path(made);
    }();
    // Registered once the folder is made, so that it runs before the
    // folder's own destructor does.
    static const bool removedAtExit = std::atexit([] {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }) == 0;
    (void)removedAtExit;
    return folder;
}

namespace {

constexpr AEEventID kCountElementsEvent = FourCharCodeFromText("cnte");

// Sends an event to the program built from the AEBuild format; its reply, or
// a null descriptor when it could not be sent.
AppleEvent Ask(AEClientConnection& connection, AEEventClass eventClass, AEEventID eventID, const char* format,
               SInt32 replyTicks) {
    AppleEvent event{typeNull, nullptr}, reply{typeNull, nullptr};
    const std::string_view id = kProgramIdentifier;
    // The send is tried only when the build succeeded; after a failed build the reply is still the
    // null descriptor it began as.
    if (AEBuildAppleEvent(eventClass, eventID, typeApplicationBundleID, id.data(), Size(id.size()),
                          kAutoGenerateReturnID, kAnyTransactionID, &event, nullptr, format) == noErr &&
        connection.Send(&event, &reply, kAEWaitReply, replyTicks) != noErr) {
        AEDisposeDesc(&reply);
        reply = {typeNull, nullptr};
    }
    AEDisposeDesc(&event);
    return reply;
}

}  // namespace

SInt32 CountTextDocuments(AEClientConnection& connection, SInt32 replyTicks) {
    AppleEvent reply = Ask(connection, kAECoreSuite, kCountElementsEvent, "kocl:type(TxtD)", replyTicks);
    SInt32 count = -1;
    DescType type = 0;
    Size size = 0;
    if (reply.descriptorType == typeNull ||
        AEGetParamPtr(&reply, keyDirectObject, typeSInt32, &type, &count, sizeof count, &size) != noErr)
        count = -1;
    AEDisposeDesc(&reply);
    return count;
}

void SendQuitWithoutSaving(AEClientConnection& connection, SInt32 replyTicks) {
    AppleEvent reply = Ask(connection, kCoreEventClass, kAEQuitApplication, "savo:enum('no  ')", replyTicks);
    AEDisposeDesc(&reply);
}

}  // namespace bench
