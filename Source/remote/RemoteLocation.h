#pragma once
// RemoteLocation: one place on an FTP or SFTP server (protocol, host, port,
// user, password, path), and its text form, the ftp or sftp URL.
//
// URL form: scheme "sftp" or "ftp", the user and password when there is a
// user ("user:password@", escaped, the password empty unless asked for),
// the host, ":port" when the port is not 0, "/" and the escaped path. A
// server path from a working directory begins with "/", so such a URL has
// two slashes after the host (sftp://u:@h//home/u/a.txt); sftp://h/a.txt
// names a.txt in the login folder. Parsing takes the path without its first
// "/" and resolves every escape, so building and parsing give the same path.
//
// Passwords: a password in a URL is used for the connection and kept in
// memory only (in the location); stored or shown URLs are made without it.
//
// Temporary copies: a remote file is edited in a copy under the caches
// folder's "FTPTemp" folder: "<user>@<scheme>_<host>[_<port>]/ROOT/<remote
// folder>/<name>-<UUID>[.<extension>]". Every component is made safe first
// ("", ".", ".." and names holding "/" or NUL become "_"-escaped), the folders
// are made 0700 and the file is created new (O_EXCL, no symbolic link
// followed), so no server name can place a file outside that folder.
//
// Failures: statuses (paramErr, coreFoundationUnknownErr for a URL without
// host, with an escape that cannot be read in its user, password or path, or
// that cannot be made, the errno value + 100000 for files); nothing raises.

#include "CoreFoundation/CFURL.h"

#include <string>

struct RemoteLocation {
    bool sftp = false;
    std::string host;
    unsigned port = 0;  // 0: the protocol's default
    std::string user;
    std::string password;  // empty: none given
    std::string path;      // "/"-separated; a folder's ends with "/"

    // The last path component (the file's name); empty for a folder.
    std::string FileName() const;
    // The path of the folder holding the file, ending with "/" (empty when the path has no "/").
    std::string FolderPath() const;
    // The same server item: protocol, port and path equal, host and user equal ignoring case.
    bool SameItemAs(const RemoteLocation& other) const;
};

// The password to log in with: the location's own; the empty one for an
// anonymous location (no user, "ftp" or "anonymous"); else the keychain's
// internet password for the host, user, port and protocol ('ssh ' or 'ftp ',
// then 'ftpa'); else the empty one. Nothing is asked or stored.
std::string PasswordForRemoteLocation(const RemoteLocation& location);
bool IsAnonymousRemoteLocation(const RemoteLocation& location);

// Whether the URL's scheme is "ftp" or "sftp" (any case).
bool IsAnonymousFTPURL(CFURLRef url);
// Keeps the URL's password in the keychain (internet password for host,
// user, port and protocol 'ssh ' or 'ftp '; an equal one is not written
// again): noErr and nothing stored for an anonymous URL, paramErr for null,
// coreFoundationUnknownErr when the URL cannot be read or has no password, else the keychain's status.
OSStatus StoreFTPURLPasswordInKeychain(CFURLRef url);
// +1: the URL without its password (user, host, port and path kept); null
// with paramErr for null, or coreFoundationUnknownErr for a URL that is no remote location.
CFURLRef CopyFTPURLWithoutPassword(CFURLRef url, OSStatus* err);
// The text with any password of its user part cut out ("ftp://u:pw@h/" ->
// "ftp://u:@h/"), for texts that may not even parse as URLs.
std::string URLTextWithoutPassword(const std::string& text);
// Whether an sftp URL has the key file "~/.ssh/<user>@<host>".
bool HasSSHKeyFileForURL(CFURLRef url);

bool IsFTPOrSFTPURL(CFURLRef url);
bool URLIsSFTP(CFURLRef url);

OSStatus RemoteLocationFromURL(CFURLRef url, RemoteLocation* location);
// +1, or null with *err.
CFURLRef CreateURLFromRemoteLocation(const RemoteLocation& location, bool includePassword, OSStatus* err);
// The URL text without password (for titles, lists and logs).
std::string RemoteLocationDisplayURL(const RemoteLocation& location);

// The folder of temporary copies (made 0700 when missing); empty on failure.
std::string FTPTemporaryFolder();
// Makes the empty temporary copy for the location; its path in *path.
OSStatus MakeTemporaryFileForRemoteLocation(const RemoteLocation& location, std::string* path);
