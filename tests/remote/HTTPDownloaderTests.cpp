// Web downloads against a scripted HTTP server on a loopback port: the body
// arrives whole after a redirection, an endless body is refused past the
// limit, a silent server is cancelled, and only http and https are taken.

#include "remote/CFileTransferClient.h"
#include "remote/CURLDownloader.h"

#include "Posix/StFileDescriptor.h"
#include "foundation/ObjectRef.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Answers each connection with the reply the handler makes from the request line.
class ScriptedHTTPServer {
public:
    using Handler = std::function<void(int connection, const std::string& path)>;
    explicit ScriptedHTTPServer(Handler handler) : fHandler(std::move(handler)) {
        fListener.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(fListener.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fListener.Get(), 4);
        ::getsockname(fListener.Get(), reinterpret_cast<sockaddr*>(&address), &length);
        fPort = ntohs(address.sin_port);
        fThread = std::thread([this] {
            for (;;) {
                StFileDescriptor connection(::accept(fListener.Get(), nullptr, nullptr));
                if (!connection.IsOpen() || fStopping)
                    return;
                std::string request;
                char buffer[1024];
                while (request.find("\r\n\r\n") == std::string::npos) {
                    const ssize_t n = ::recv(connection.Get(), buffer, sizeof buffer, 0);
                    if (n <= 0)
                        break;
                    request.append(buffer, size_t(n));
                }
                const size_t start = request.find(' ') + 1;
                fHandler(connection.Get(), request.substr(start, request.find(' ', start) - start));
            }
        });
    }
    ~ScriptedHTTPServer() {
        fStopping = true;
        StFileDescriptor wake(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(uint16_t(fPort));
        ::connect(wake.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
        fThread.join();
    }
    std::string URL(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(fPort) + path; }

    static void Send(int connection, const std::string& bytes) { ::send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

private:
    Handler fHandler;
    StFileDescriptor fListener;
    unsigned fPort = 0;
    std::atomic<bool> fStopping{false};
    std::thread fThread;
};

// Runs the download to its end on the main loop: its status.
OSStatus Download(CURLDownloader& downloader, const std::string& url, std::string* body,
                  const std::function<void()>& whileRunning = {}) {
    std::optional<OSStatus> status;
    auto text = Adopt(CFStringCreateWithUTF8(url));
    const OSStatus started = downloader.Start(text.Get(), body, [&](OSStatus s) { status = s; });
    if (started != noErr)
        return started;
    if (whileRunning)
        whileRunning();
    EXPECT_TRUE(testsupport::RunMainLoopUntil([&] { return status.has_value(); }));
    return status.value_or(-1);
}

TEST(HTTPDownloader, FetchesTheBodyAfterARedirectionAndKnowsWhereItCameFrom) {
    ScriptedHTTPServer server([](int connection, const std::string& path) {
        if (path == "/moved")
            ScriptedHTTPServer::Send(connection, "HTTP/1.1 302 Found\r\nLocation: /page\r\nContent-Length: 0\r\n\r\n");
        else if (path == "/page")
            ScriptedHTTPServer::Send(connection, "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nhello\n");
        else
            ScriptedHTTPServer::Send(connection, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    });
    CURLDownloader downloader;
    std::string body;
    ASSERT_EQ(Download(downloader, server.URL("/moved"), &body), noErr) << downloader.FailureText();
    EXPECT_EQ(body, "hello\n");
    auto final = Adopt(downloader.CopyFinalURL());
    ASSERT_TRUE(final);
    EXPECT_EQ(CFStringGetUTF8(CFURLGetString(final.Get())), server.URL("/page"));
    EXPECT_EQ(Download(downloader, server.URL("/missing"), &body), kHTTPStatusBaseErr + 404);
    EXPECT_TRUE(body.empty());
}

TEST(HTTPDownloader, AnEndlessBodyIsRefusedPastTheLimitAndASilentServerCanBeCancelled) {
    ScriptedHTTPServer server([](int connection, const std::string& path) {
        if (path == "/endless") {
            ScriptedHTTPServer::Send(connection, "HTTP/1.1 200 OK\r\n\r\n");
            const std::string block(65536, 'x');
            while (::send(connection, block.data(), block.size(), MSG_NOSIGNAL) > 0) {
            }
            return;
        }
        // Says nothing until the client goes away.
        char byte;
        while (::recv(connection, &byte, 1, 0) > 0) {
        }
    });
    CURLDownloader downloader;
    downloader.SetLimit(1 << 20);
    std::string body;
    EXPECT_EQ(Download(downloader, server.URL("/endless"), &body), kFileTransferTooLargeErr);
    EXPECT_NE(downloader.FailureText().find("more than"), std::string::npos);
    EXPECT_EQ(Download(downloader, server.URL("/silent"), &body, [&] { downloader.Cancel(); }), userCanceledErr);
}

TEST(HTTPDownloader, OnlyWebURLsAreTaken) {
    CURLDownloader downloader;
    std::string body;
    for (const char* url : {"file:///etc/passwd", "ftp://h/x", "gopher://h/", "", "http://h/a b"}) {
        auto text = Adopt(CFStringCreateWithUTF8(url));
        EXPECT_EQ(downloader.Start(text.Get(), &body, nullptr), paramErr) << url;
    }
}

}  // namespace
