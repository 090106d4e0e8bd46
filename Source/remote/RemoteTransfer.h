#pragma once
// RunRemoteOperation: one network operation of a client (a connection, a
// download, an upload, a listing) run on a worker thread while the main
// thread goes on with its loop, so that windows stay responsive and a
// termination signal is still heard. A progress window (shown after the
// progress display's delay) names the operation, follows the bytes moved and
// has a Stop button, which asks the client to stop (RequestStop): the
// operation then ends at its next wait with userCanceledErr.
//
// The operation touches only the client (and what it was given): no window,
// document or preference while it runs. One operation per client at a time:
// a second one asked for meanwhile (from an event handled by the loop) is
// refused with kFileTransferBusyErr.
//
// Main thread. Returns the operation's status once the worker has finished.

#include "remote/CFileTransferClient.h"

#include <functional>
#include <string>

class XQProgressController;

enum : OSStatus {
    kFileTransferBusyErr = 22431,  // the connection is in use by another operation
};

// expectedBytes: the size of the transfer when known (the bar is determinate), else 0 or less.
OSStatus RunRemoteOperation(CFileTransferClient* client, const std::string& title, int64_t expectedBytes,
                            const std::function<OSStatus()>& operation);

// The progress display of the operation running now, or null (for tests and the display's owner).
XQProgressController* CurrentRemoteOperationProgress();
