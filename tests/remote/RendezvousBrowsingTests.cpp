// Local-network server browsing: without an Avahi daemon the lists are
// empty and say why; with one, browsing starts and stops cleanly.

#include "remote/RendezvousBrowsing.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(RendezvousBrowsing, WithoutADaemonTheListsAreEmptyAndSaySo) {
    RendezvousStartBrowsing();
    const bool daemon = std::filesystem::exists("/run/avahi-daemon/socket");
    if (!daemon) {
        EXPECT_TRUE(RendezvousServers(kRendezvousFTPType).empty());
        EXPECT_TRUE(RendezvousServers(kRendezvousSFTPType).empty());
        EXPECT_NE(RendezvousUnavailableReason().find("Avahi daemon is not reachable"), std::string::npos)
            << RendezvousUnavailableReason();
    }
    RendezvousStartBrowsing();  // again: nothing changes
    RendezvousStopBrowsing();
    RendezvousStopBrowsing();
    EXPECT_TRUE(RendezvousServers(kRendezvousFTPType).empty());
    EXPECT_FALSE(RendezvousUnavailableReason().empty());
}

}  // namespace
