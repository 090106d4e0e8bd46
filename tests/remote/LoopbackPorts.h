#pragma once
// Loopback ports for the servers the remote tests run.

#include "Posix/ChildProcess.h"
#include "Posix/StFileDescriptor.h"

#include <functional>
#include <memory>
#include <string>

// A TCP port on 127.0.0.1 that nobody listens on now (0 when none was had).
unsigned FreeLoopbackPort();
// A connection to 127.0.0.1 at the port; not open when nobody answers.
StFileDescriptor ConnectToLoopback(unsigned port);
// Starts the server program and waits (at most 10 seconds) until answers
// says it serves; false with the reason in *why (named after the program).
bool StartLoopbackServer(const std::vector<std::string>& arguments, const std::function<bool()>& answers,
                         std::unique_ptr<RunningChild>* daemon, std::string* why);
