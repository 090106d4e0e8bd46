#pragma once
// The "txmt" URL other programs use to show a place in a file:
//
//   txmt://open?url=file:///home/me/notes.txt&line=12&column=3
//
// Host "open" and the keys "url", "line" and "column" are compared without
// regard to case; "&" separates the pairs and "=" a key from its value; keys
// and values are percent-decoded after the split (so an escaped "&" stays in
// its value); the last value of a key wins and other keys are ignored.
//
// A URL from outside opens a document or a window, never runs anything: the
// url value must be a file URL (no host, or "localhost") of an absolute path
// without "." or ".." segments; anything else is refused with a message that
// says why. Opening sends the application a 'GURL' event for the url value
// with 'SLln' and 'SLco' (each only when not 0), so that the request goes the
// normal way (and can be recorded). Main thread.

#include "CoreFoundation/CFURL.h"

#include <string>

struct TxmtRequest {
    bool openHost = false;  // the host is "open"; otherwise nothing is to be done
    std::string url;        // empty when none was given
    SInt32 line = 0;
    SInt32 column = 0;
};

// 0 with *out filled; coreFoundationUnknownErr for a URL without host or query.
OSStatus ParseTxmtURL(CFURLRef url, TxmtRequest* out);

// Empty when the text is a file URL that a request from outside may open;
// otherwise why not, as the end of a sentence ("it is not a file URL").
std::string WhyOutsideFileURLIsRefused(const std::string& text);

// Parses, checks and sends the 'GURL' event. 0 also when there is nothing to
// do (another host, no url); userCanceledErr for a txmt URL inside;
// errAEEventFailed with a message for a refused url value; other statuses
// of the parse and the send.
OSStatus OpenTxmtURL(CFURLRef url);
