// Server locations and their URLs, and where their temporary copies go.

#include "remote/RemoteLocation.h"

#include "foundation/ObjectRef.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <cstring>

#include <regex>
#include <sys/stat.h>

namespace {

ObjectRef<CFURLRef> URL(const std::string& text) {
    auto string = Adopt(CFStringCreateWithUTF8(text));
    return Adopt(CFURLCreateWithString(nullptr, string.Get(), nullptr));
}

std::string Text(const RemoteLocation& location, bool includePassword) {
    OSStatus err = -1;
    auto url = Adopt(CreateURLFromRemoteLocation(location, includePassword, &err));
    EXPECT_EQ(err, noErr);
    return url ? CFStringGetUTF8(CFURLGetString(url.Get())) : std::string();
}

RemoteLocation Location(bool sftp, const char* host, unsigned port, const char* user, const char* path) {
    RemoteLocation location;
    location.sftp = sftp;
    location.host = host;
    location.port = port;
    location.user = user;
    location.path = path;
    return location;
}

TEST(RemoteLocation, URLsKeepServerPathsAfterTwoSlashesAndEscapeThePassword) {
    RemoteLocation location = Location(false, "H", 0, "U", "/home/U/n.txt");
    location.password = "p:w@d";
    EXPECT_EQ(Text(location, true), "ftp://U:p%3Aw%40d@H//home/U/n.txt");
    EXPECT_EQ(Text(location, false), "ftp://U:@H//home/U/n.txt");
    EXPECT_EQ(Text(Location(true, "H", 2121, "", "docs/a b.txt"), false), "sftp://H:2121/docs/a%20b.txt");

    RemoteLocation back;
    ASSERT_EQ(RemoteLocationFromURL(URL(Text(location, true)).Get(), &back), noErr);
    EXPECT_TRUE(back.SameItemAs(location));
    EXPECT_EQ(back.password, "p:w@d");
    EXPECT_FALSE(back.sftp);
    ASSERT_EQ(RemoteLocationFromURL(URL("SFTP://h/docs/a%20b.txt").Get(), &back), noErr);
    EXPECT_TRUE(back.sftp);
    EXPECT_EQ(back.path, "docs/a b.txt");  // relative to the login folder
    EXPECT_EQ(back.FolderPath(), "docs/");
    EXPECT_EQ(back.FileName(), "a b.txt");
    EXPECT_EQ(RemoteLocationFromURL(URL("sftp:///x").Get(), &back), coreFoundationUnknownErr);
}

// Names holding the characters that delimit a URL's parts come back whole.
TEST(RemoteLocation, DelimitersInNamesAndPasswordsComeBackWhole) {
    for (const char* path : {"docs/a;b.txt", "c#d.txt", "x?y=z&w.txt", "[1]:@,+$.txt"}) {
        RemoteLocation location = Location(true, "h", 0, "u#1", path);
        location.password = "p;w#d[]";
        RemoteLocation back;
        ASSERT_EQ(RemoteLocationFromURL(URL(Text(location, true)).Get(), &back), noErr) << path;
        EXPECT_EQ(back.path, path);
        EXPECT_EQ(back.user, "u#1") << path;
        EXPECT_EQ(back.password, "p;w#d[]") << path;
    }
    RemoteLocation back;
    ASSERT_EQ(RemoteLocationFromURL(URL("sftp://[::1]:2222/a.txt").Get(), &back), noErr);
    RemoteLocation again;
    ASSERT_EQ(RemoteLocationFromURL(URL(Text(back, false)).Get(), &again), noErr) << Text(back, false);
    EXPECT_TRUE(again.SameItemAs(back)) << Text(back, false);
    EXPECT_EQ(again.port, 2222u);
}

// A user, password or path whose escapes cannot be read refuses the URL (a
// user dropped would make the login anonymous and lose the password), and so
// does a host that would name another server once the URL is made again.
TEST(RemoteLocation, ABrokenEscapeOrAHostThatIsNoNameRefusesTheURL) {
    for (const char* text : {"sftp://F%:pa%40ss@host/a.txt", "ftp://me:p%zz@host/a.txt", "ftp://ho.%2F..2F$etc/passwd",
                             "sftp://me@host.example::/a.txt"}) {
        // Made from bytes, as URLs handed over from outside are: the text form refuses some of them.
        auto url = Adopt(CFURLCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text), CFIndex(strlen(text)),
                                              kCFStringEncodingUTF8, nullptr));
        ASSERT_TRUE(url) << text;
        RemoteLocation back;
        back.host = "before";
        EXPECT_EQ(RemoteLocationFromURL(url.Get(), &back), coreFoundationUnknownErr) << text;
        EXPECT_TRUE(back.host.empty()) << text;
    }
}

TEST(RemoteLocation, TheSameItemIgnoresTheCaseOfHostAndUserButNotOfThePath) {
    const RemoteLocation a = Location(true, "Example.org", 0, "Ann", "/x/A.txt");
    EXPECT_TRUE(a.SameItemAs(Location(true, "example.ORG", 0, "ann", "/x/A.txt")));
    EXPECT_FALSE(a.SameItemAs(Location(true, "example.org", 0, "ann", "/x/a.txt")));
    EXPECT_FALSE(a.SameItemAs(Location(false, "example.org", 0, "ann", "/x/A.txt")));
    EXPECT_FALSE(a.SameItemAs(Location(true, "example.org", 22, "ann", "/x/A.txt")));
}

TEST(RemoteLocation, TemporaryCopiesStayInsideTheirPrivateFolder) {
    const std::string root = FTPTemporaryFolder();
    ASSERT_FALSE(root.empty());
    struct Case {
        RemoteLocation location;
        const char* pattern;  // below the root; U stands for the UUID
    };
    const Case cases[] = {
        {Location(true, "H", 22, "U", "/srv/x.c"), "U@sftp_H_22/ROOT/srv/x-U\\.c"},
        {Location(true, "H", 0, "U", "/srv/x.c"), "U@sftp_H/ROOT/srv/x-U\\.c"},
        {Location(false, "H", 0, "U", "Makefile"), "U@ftp_H/ROOT/Makefile-U"},
        {Location(true, "H", 0, "U", "/a/../../../.config/autostart/x.desktop"),
         "U@sftp_H/ROOT/a/_\\.\\./_\\.\\./_\\.\\./\\.config/autostart/x-U\\.desktop"},
        {Location(true, "H", 0, "../..", "/x.txt"), "\\.\\.%2F\\.\\.@sftp_H/ROOT/x-U\\.txt"},
    };
    const std::string uuid = "[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}";
    for (const Case& each : cases) {
        std::string path;
        ASSERT_EQ(MakeTemporaryFileForRemoteLocation(each.location, &path), noErr) << each.location.path;
        ASSERT_EQ(path.compare(0, root.size() + 1, root + "/"), 0) << path;
        const std::string below = path.substr(root.size() + 1);
        const std::string pattern = std::regex_replace(each.pattern, std::regex("U"), "(U|" + uuid + ")");
        EXPECT_TRUE(std::regex_match(below, std::regex(pattern))) << below;
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_size, 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    struct stat folder {};
    ASSERT_EQ(::stat(root.c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
}

}  // namespace
