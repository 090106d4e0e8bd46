#pragma once
// CURLDownloader: the body of one http or https URL fetched into memory on a
// thread of its own (libcurl: GET, redirections followed, the proxy the
// environment names), while the caller goes on; the caller may cancel and
// hears of the end through its completion, called once on the main thread
// with the status.
//
// Safety and bounds: only http and https, for the URL and for every
// redirection (at most 10); certificates are checked; the connection must be
// made within 30 s and data must keep coming (no more than 30 s below 1 byte
// a second); a body past the limit (64 MB unless told) is refused with
// kFileTransferTooLargeErr. Statuses: paramErr for a URL that is not http or
// https, userCanceledErr after Cancel, kHTTPDownloadFailedErr with libcurl's
// words (FailureText) for a failed transfer, kHTTPStatusBaseErr + the code for
// an answer of 400 or above.
//
// Life: made and used on the main thread; the destructor cancels a running
// download and waits for its thread.

#include "CoreFoundation/CFURL.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

enum : OSStatus {
    kHTTPDownloadFailedErr = 22450,  // the transfer failed (FailureText says how)
    kHTTPStatusBaseErr = 23000,      // plus an HTTP status of 400 or above
};

class CURLDownloader {
public:
    using Completion = std::function<void(OSStatus status)>;
    static constexpr int64_t kDefaultLimit = int64_t(64) << 20;

    CURLDownloader();
    ~CURLDownloader();
    CURLDownloader(const CURLDownloader&) = delete;
    CURLDownloader& operator=(const CURLDownloader&) = delete;

    // Starts the download into *destination (emptied first; the caller keeps
    // it alive and does not touch it until the completion ran): noErr when it
    // runs, paramErr when one already runs or the URL is refused.
    OSStatus Start(CFStringRef urlString, std::string* destination, Completion completion);
    void Cancel();
    bool IsBusy() const { return fBusy; }
    void SetLimit(int64_t bytes) { fLimit = bytes; }
    // +1: where the body finally came from (after redirections), or null.
    CFURLRef CopyFinalURL() const;
    // Bytes of the body received so far (any thread).
    int64_t BytesReceived() const { return fReceived; }
    const std::string& FailureText() const { return fFailureText; }

private:
    void Run(std::string url);
    static size_t Received(char* data, size_t size, size_t count, void* context);
    static int Progress(void* context, int64_t, int64_t, int64_t, int64_t);

    std::thread fThread;
    std::atomic<bool> fBusy{false}, fCancelled{false};
    std::atomic<int64_t> fReceived{0};
    int64_t fLimit = kDefaultLimit;
    bool fTooLarge = false;
    std::string* fDestination = nullptr;
    Completion fCompletion;
    mutable std::mutex fLock;  // guards fFinalURL
    std::string fFinalURL;
    std::string fFailureText;
};
