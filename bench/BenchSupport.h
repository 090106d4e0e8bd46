#pragma once
// What several benchmarks share: a scratch folder, elapsed seconds, and the
// two questions the launch benchmarks put to the real program over its socket.

#include "AppleEvents/AEClient.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

// Seconds since the time point.
double SecondsSince(Clock::time_point start);

// This run's scratch folder under /tmp (made on first use, removed at exit).
// The benchmark's name goes into the folder's name.
const std::filesystem::path& Scratch(const std::string& benchmarkName);

// A file of about `bytes` bytes of source-like ASCII lines in the scratch
// folder (made on first use): eight lines in turn, among them "handle_event"
// (twice in eight lines), "[A-Z]+_SUSPEND" (twice) and "quick brown" in two
// letter cases (twice), each at most once a line.
const std::filesystem::path& SourceLikeSampleFile(const std::string& benchmarkName, size_t bytes);

// Peak memory of a peer and of the program under test, from `/usr/bin/time -v`.
constexpr const char* kTimeTool = "/usr/bin/time";
bool HaveTimeTool();
// The command under `time -v` when the tool is there, else as it is.
std::vector<std::string> UnderTimeTool(std::vector<std::string> command);
// The peak resident size in bytes from the report of `time -v`; 0 without one.
double PeakResidentBytes(const std::string& timeReport);

// The program's bundle identifier, by which its socket is found.
constexpr const char* kProgramIdentifier = "com.orvane.Quillet";

// The number of text documents the program answers, or -1 when it does not answer.
SInt32 CountTextDocuments(AEClientConnection& connection, SInt32 replyTicks);

// Tells the program to quit without saving its documents; waits for its reply.
void SendQuitWithoutSaving(AEClientConnection& connection, SInt32 replyTicks);

}  // namespace bench
