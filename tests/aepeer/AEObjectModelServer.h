#pragma once
// A second process that serves the small test object model
// (tests/scripting/TestObjectModel.h) over the Apple-event socket, started up
// the way the application starts: preference store, error messages, text
// utilities, the uncaught-exception handler, the one dispatcher for every
// event, the catch-all object accessor, then the socket.
//
// The model it serves: the application "Test Application" with the documents
//   "Notes"   paragraphs "one two", "three"
//   "Letters" paragraph  "dear reader"

// Options of the server.
struct AEObjectModelServerOptions {
    const char* identifier = nullptr;  // the bundle identifier to serve
    // Every peer is refused (as if it were another user's); each refusal is
    // printed as "refused <uid> <pid>".
    bool refusePeers = false;
    // Serve a scriptable application built on MAEApplication instead of the
    // test model: it prints "opened <path>" for every file it opens and
    // finishes launching (printing "launched") when 'QLts'/'lnch' arrives.
    bool openableApplication = false;
    // The server ends itself after this many seconds.
    int lifetimeSeconds = 60;
};

// Prints "ready <pid>" once serving (or "error <status>") and runs the main
// loop until 'aevt'/'quit' arrives or the lifetime is over. Answers the exit code.
int ServeObjectModel(int& argc, char** argv, const AEObjectModelServerOptions& options);
