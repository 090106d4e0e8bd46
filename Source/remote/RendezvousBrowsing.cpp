/*
 * Keeps a list of servers that Avahi's thread fills and other threads read as copies. A browser
 * per service type reports names to Browsed, which starts a resolver for each new one; Resolved
 * then enters host and port in the list. The list and the reason text live in one Browsing object
 * under its mutex, while the poll pointer tells whether browsing runs. Stopping ends Avahi's
 * thread before its objects are freed.
 */
#include "remote/RendezvousBrowsing.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>
#include <avahi-common/thread-watch.h>

#include <algorithm>
#include <mutex>
#include <utility>

const char* const kRendezvousFTPType = "_ftp._tcp";
const char* const kRendezvousSFTPType = "_sftp-ssh._tcp";

namespace {

struct Browsing {
    std::mutex lock;  // guards what follows but the Avahi objects, which its thread owns
    AvahiThreadedPoll* poll = nullptr;
    AvahiClient* client = nullptr;
    std::vector<AvahiServiceBrowser*> browsers;
    std::vector<RendezvousServer> servers;
    std::string reason = "Bonjour browsing has not started.";
};

Browsing& TheBrowsing() {
    static Browsing browsing;
    return browsing;
}

std::string NoDaemonReason(int error) {
    return std::string("No servers can be found on the local network: the Avahi daemon is not reachable (") +
           avahi_strerror(error) + ").";
}

void Resolved(AvahiServiceResolver* resolver, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event, const char* name,
              const char* type, const char*, const char* host, const AvahiAddress*, uint16_t port, AvahiStringList*,
              AvahiLookupResultFlags, void*) {
    if (event == AVAHI_RESOLVER_FOUND && name && type && host) {
        Browsing& b = TheBrowsing();
        std::lock_guard<std::mutex> guard(b.lock);
        // A service seen on two interfaces, or over both IPv4 and IPv6, is resolved once for each.
        // Dropping the entry of the same name and type first leaves one entry, the latest.
        std::erase_if(b.servers, [&](const RendezvousServer& s) { return s.name == name && s.type == type; });
        b.servers.push_back({name, type, host, port});
    }
    // Freed after the first event, found or failed, so each resolver gives at most one answer and
    // needs no owner elsewhere.
    avahi_service_resolver_free(resolver);
}

void Browsed(AvahiServiceBrowser* browser, AvahiIfIndex interface, AvahiProtocol protocol, AvahiBrowserEvent event,
             const char* name, const char* type, const char* domain, AvahiLookupResultFlags, void*) {
    Browsing& b = TheBrowsing();
    if (event == AVAHI_BROWSER_NEW && name && type) {
        // The new resolver is not kept: Resolved frees it, and one still waiting when browsing
        // stops goes with the client.
        avahi_service_resolver_new(avahi_service_browser_get_client(browser), interface, protocol, name, type, domain,
                                   AVAHI_PROTO_UNSPEC, AvahiLookupFlags(0), Resolved, nullptr);
    } else if (event == AVAHI_BROWSER_REMOVE && name && type) {
        std::lock_guard<std::mutex> guard(b.lock);
        std::erase_if(b.servers, [&](const RendezvousServer& s) { return s.name == name && s.type == type; });
    } else if (event == AVAHI_BROWSER_FAILURE) {
        std::lock_guard<std::mutex> guard(b.lock);
        b.reason = NoDaemonReason(avahi_client_errno(avahi_service_browser_get_client(browser)));
    }
}

void ClientChanged(AvahiClient* client, AvahiClientState state, void*) {
    // Only a failure may take the lock: avahi_client_new calls this function from within, while
    // RendezvousStartBrowsing holds the same mutex, which is not recursive.
    if (state == AVAHI_CLIENT_FAILURE) {
        Browsing& b = TheBrowsing();
        std::lock_guard<std::mutex> guard(b.lock);
        b.servers.clear();
        b.reason = NoDaemonReason(avahi_client_errno(client));
    }
}

}  // namespace

void RendezvousStartBrowsing() {
    Browsing& b = TheBrowsing();
    std::lock_guard<std::mutex> guard(b.lock);
    if (b.poll)
        return;
    b.poll = avahi_threaded_poll_new();
    if (!b.poll) {
        b.reason = "No servers can be found on the local network: browsing could not start.";
        return;
    }
    int error = 0;
    b.client = avahi_client_new(avahi_threaded_poll_get(b.poll), AvahiClientFlags(0), ClientChanged, nullptr, &error);
    if (!b.client) {
        b.reason = NoDaemonReason(error);
        avahi_threaded_poll_free(b.poll);
        // Back to null, so that a later call tries again instead of taking browsing for running.
        b.poll = nullptr;
        return;
    }
    for (const char* type : {kRendezvousFTPType, kRendezvousSFTPType})
        if (AvahiServiceBrowser* browser = avahi_service_browser_new(b.client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, type,
                                                                     nullptr, AvahiLookupFlags(0), Browsed, nullptr))
            b.browsers.push_back(browser);
    b.reason.clear();
    // Started last, so the client and browsers are set up before a second thread can touch them.
    // Callbacks that need the lock wait until this function returns.
    avahi_threaded_poll_start(b.poll);
}

void RendezvousStopBrowsing() {
    Browsing& b = TheBrowsing();
    AvahiThreadedPoll* poll = nullptr;
    {
        std::lock_guard<std::mutex> guard(b.lock);
        // Taken out under the lock, so a second stop finds null and returns. The lock is released
        // before the stop below, which waits for Avahi's thread: a callback waiting for the lock
        // there would never finish.
        poll = std::exchange(b.poll, nullptr);
    }
    if (!poll)
        return;
    avahi_threaded_poll_stop(poll);
    for (AvahiServiceBrowser* browser : b.browsers)
        avahi_service_browser_free(browser);
    b.browsers.clear();
    // Order matters: the client goes after its browsers and before the poll object it runs on.
    avahi_client_free(b.client);
    b.client = nullptr;
    avahi_threaded_poll_free(poll);
    std::lock_guard<std::mutex> guard(b.lock);
    b.servers.clear();
    b.reason = "Bonjour browsing has stopped.";
}

std::vector<RendezvousServer> RendezvousServers(const std::string& type) {
    Browsing& b = TheBrowsing();
    std::lock_guard<std::mutex> guard(b.lock);
    std::vector<RendezvousServer> found;
    for (const RendezvousServer& server : b.servers)
        if (server.type == type)
            found.push_back(server);
    // The order is by bytes, so "Zeta" (Z is 90) comes before "alpha" (a is 97).
    std::sort(found.begin(), found.end(), [](const auto& x, const auto& y) { return x.name < y.name; });
    return found;
}

std::string RendezvousUnavailableReason() {
    Browsing& b = TheBrowsing();
    std::lock_guard<std::mutex> guard(b.lock);
    return b.reason;
}
