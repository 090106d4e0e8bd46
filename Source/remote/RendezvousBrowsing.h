#pragma once
// Finding FTP and SFTP servers on the local network (DNS-SD through the Avahi
// daemon): "_ftp._tcp" and "_sftp-ssh._tcp" services, each resolved to its
// host and port as it appears; one that goes away leaves the list.
//
// Without a daemon (or when it stops) the lists are empty and
// RendezvousUnavailableReason says why, so a menu can say so instead of
// showing nothing. Browsing runs on Avahi's own thread; the functions may be
// called from any thread.

#include <string>
#include <vector>

extern const char* const kRendezvousFTPType;   // "_ftp._tcp"
extern const char* const kRendezvousSFTPType;  // "_sftp-ssh._tcp"

struct RendezvousServer {
    std::string name;  // the service's name as announced
    std::string type;  // one of the types above
    std::string host;  // the resolved host name
    unsigned port = 0;
};

// Starts browsing (once; later calls do nothing while it runs).
void RendezvousStartBrowsing();
void RendezvousStopBrowsing();
// The resolved servers of the type found so far, by name.
std::vector<RendezvousServer> RendezvousServers(const std::string& type);
// Empty while browsing works; else the reason the lists are empty.
std::string RendezvousUnavailableReason();
