/*
 * Runs one libcurl GET at a time on a worker thread, gathering the body into the caller's string
 * and reporting the end on the main thread. Start checks the URL, claims fBusy and launches Run,
 * which sets up the handle and turns the outcome into a status. Received and Progress are
 * libcurl's way back into the object: the first enforces the limit, the second carries fCancelled
 * into the transfer. fLock guards fFinalURL between the two threads.
 */
#include "remote/CURLDownloader.h"

#include "Dispatch/Dispatch.h"
#include "foundation/ObjectRef.h"
#include "remote/CFileTransferClient.h"

#include <curl/curl.h>
#include <strings.h>

namespace {

bool IsWebURL(const std::string& url) {
    return strncasecmp(url.c_str(), "http://", 7) == 0 || strncasecmp(url.c_str(), "https://", 8) == 0;
}

// libcurl's process-wide set-up, once, before the first handle.
void InitializeOnce() {
    static const bool done = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)done;
}

struct HandleDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

}  // namespace

CURLDownloader::CURLDownloader() { InitializeOnce(); }

CURLDownloader::~CURLDownloader() {
    // The flag must come before the join, which would otherwise wait for the whole download.
    fCancelled = true;
    if (fThread.joinable())
        fThread.join();
}

OSStatus CURLDownloader::Start(CFStringRef urlString, std::string* destination, Completion completion) {
    const std::string url = urlString ? CFStringGetUTF8(urlString) : std::string();
    // The length 4 makes the string hold CR, LF, NUL and space; without it the literal would end
    // at the NUL and spaces would pass.
    if (!destination || !IsWebURL(url) || url.find_first_of(std::string("\r\n\0 ", 4)) != std::string::npos)
        return paramErr;
    bool idle = false;
    if (!fBusy.compare_exchange_strong(idle, true))
        return paramErr;
    // Run clears fBusy shortly before it returns, so the last thread may still be joinable, and
    // assigning over a joinable std::thread ends the program.
    if (fThread.joinable())
        fThread.join();
    destination->clear();
    fDestination = destination;
    fCompletion = std::move(completion);
    fCancelled = false;
    fReceived = 0;
    fTooLarge = false;
    fFailureText.clear();
    fThread = std::thread([this, url] { Run(url); });
    return noErr;
}

void CURLDownloader::Cancel() { fCancelled = true; }

CFURLRef CURLDownloader::CopyFinalURL() const {
    std::lock_guard<std::mutex> lock(fLock);
    if (fFinalURL.empty())
        return nullptr;
    auto text = Adopt(CFStringCreateWithUTF8(fFinalURL));
    return text ? CFURLCreateWithString(nullptr, text.Get(), nullptr) : nullptr;
}

size_t CURLDownloader::Received(char* data, size_t size, size_t count, void* context) {
    auto* self = static_cast<CURLDownloader*>(context);
    const size_t bytes = size * count;
    // A body of exactly the limit passes. With a limit of 1000 and 900 bytes held, a block of 100
    // is kept and one of 101 is refused before it is appended.
    if (int64_t(self->fDestination->size() + bytes) > self->fLimit) {
        self->fTooLarge = true;
        return 0;  // ends the transfer
    }
    self->fDestination->append(data, bytes);
    self->fReceived += int64_t(bytes);
    return bytes;
}

int CURLDownloader::Progress(void* context, int64_t, int64_t, int64_t, int64_t) {
    return static_cast<CURLDownloader*>(context)->fCancelled ? 1 : 0;
}

void CURLDownloader::Run(std::string url) {
    std::unique_ptr<CURL, HandleDeleter> handle(curl_easy_init());
    OSStatus status = handle ? noErr : memFullErr;
    char words[CURL_ERROR_SIZE] = "";
    long code = 0;
    if (handle) {
        CURL* h = handle.get();
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 30L);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 30L);
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &CURLDownloader::Received);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
        // libcurl calls the progress function only with this switched off; without it Cancel would
        // go unnoticed.
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &CURLDownloader::Progress);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, words);
        const CURLcode result = curl_easy_perform(h);
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
        char* final = nullptr;
        if (curl_easy_getinfo(h, CURLINFO_EFFECTIVE_URL, &final) == CURLE_OK && final) {
            std::lock_guard<std::mutex> lock(fLock);
            fFinalURL = final;
        }
        // fCancelled and fTooLarge are tested before result, because both make libcurl fail with
        // an error of its own that would hide the cause.
        if (fCancelled)
            status = userCanceledErr;
        else if (fTooLarge) {
            status = kFileTransferTooLargeErr;
            fFailureText = "The server sent more than this program accepts; the download was stopped.";
        } else if (result != CURLE_OK) {
            status = kHTTPDownloadFailedErr;
            fFailureText = words[0] ? words : curl_easy_strerror(result);
        } else if (code >= 400) {
            // An answer of 404 gives 23000 + 404 = 23404.
            status = kHTTPStatusBaseErr + OSStatus(code);
            fFailureText = "The server answered " + std::to_string(code) + ".";
        }
    }
    if (status != noErr)
        fDestination->clear();
    // Taken out before fBusy falls, since from then on Start may store the next fCompletion. The
    // dispatched block holds copies and not this, so it does not need the downloader alive.
    Completion completion = std::move(fCompletion);
    fCompletion = nullptr;
    fBusy = false;
    if (completion)
        dispatch_async(dispatch_get_main_queue(), [completion, status] { completion(status); });
}
