#pragma once
// Loopback ports for the servers the remote tests run.

#include "Posix/StFileDescriptor.h"

// A TCP port on 127.0.0.1 that nobody listens on now (0 when none was had).
unsigned FreeLoopbackPort();
// A connection to 127.0.0.1 at the port; not open when nobody answers.
StFileDescriptor ConnectToLoopback(unsigned port);
