#pragma once
// CLogFile: a timestamped, append-only log file in the application's logs
// folder (SupportFolders.h; "/tmp/QuilletLogs" when that cannot be made, and
// only when that is a private folder of this user's). A link in the file's
// place is not followed.
// Writes return at once: each text is written on the log's own serial
// queue, in the order given, from any thread. The file is opened at the
// first write, for appending, created 0600 (its mode is never widened); it
// is flushed to disk at most once a second, and only after new text. When
// it cannot be opened the failure is logged once and the log writes nothing;
// no failure reaches the caller.
//
// Life: the destructor waits for the queued writes, then flushes and closes
// the file.

#include "Foundation/NSURL.h"

#include <memory>

class CLogFile {
public:
    explicit CLogFile(NSString* fileName);
    ~CLogFile();
    CLogFile(const CLogFile&) = delete;
    CLogFile& operator=(const CLogFile&) = delete;

    // The text made from a printf-style UTF-8 format.
    void LogFormat(bool timestamp, bool newline, const char* format, ...) __attribute__((format(printf, 4, 5)));
    void LogCString(const char* text, bool timestamp, bool newline);
    void LogString(NSString* text, bool timestamp, bool newline);

    // The file's URL (not owned); nil when no folder could be made.
    NSURL* GetURL() const;

    struct State;

private:
    std::shared_ptr<State> fState;
};
