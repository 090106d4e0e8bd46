#pragma once
// privd's requests: one per connection, a 4-byte length in host byte order
// followed by that many bytes of property list, answered the same way with a
// binary property list {"result": ...}. Commands "Ping", "DoCopyFile",
// "DoSwapFile", "DoSymlinkFile" and "Abort".
//
// Who asks: the connecting process, as SO_PEERCRED gives it, authorised by the
// authoriser for that one command and the paths of that request; a token the
// client sends ("ClientAuthorizationData") is never proof by itself, and one
// of the wrong size is refused. A request for another user ("euid" other than
// the peer's uid) is refused.
//
// Paths: absolute, without "." or ".." components; every folder on the way
// is opened without following links, and the last component is never
// followed either. Sources must be regular files of the peer. A file is
// replaced by writing a temporary file in its folder and renaming it over
// the old one, with the old one's owner and mode (a new copy gets the peer's
// ownership). DoSymlinkFile never makes folders and never replaces a folder.
//
// Bounds: a frame is at most kPrivdMaximumFrame bytes; a longer one, a
// connection closed early and anything after the first frame get no reply.
// Every refusal is logged (standard error and the system log).

#include "CoreFoundation/CFDictionary.h"

#include <string>
#include <sys/types.h>
#include <vector>

constexpr size_t kPrivdMaximumFrame = size_t(1) << 20;

struct PrivdPeer {
    pid_t pid = 0;
    uid_t uid = 0;
    gid_t gid = 0;
};

// Decides whether the peer may run the command on exactly these paths.
class MPrivdAuthoriser {
public:
    virtual ~MPrivdAuthoriser() = default;
    virtual bool IsAuthorized(const PrivdPeer& peer, const std::string& command,
                              const std::vector<std::string>& paths) = 0;
};

// The reply to one request's bytes (+1).
CFDictionaryRef CreatePrivdReply(const std::string& frame, const PrivdPeer& peer, MPrivdAuthoriser& authoriser);

// Serves one accepted connection: reads one frame, checks the peer, writes
// the reply, closes. Never throws.
void ServePrivdConnection(int connection, MPrivdAuthoriser& authoriser);

// Accepts and serves connections on the listening socket until it fails or
// `idleSeconds` pass without one (0: forever); one thread per connection,
// at most a few at once.
void RunPrivd(int listeningSocket, MPrivdAuthoriser& authoriser, int idleSeconds);

void LogPrivdRefusal(const PrivdPeer& peer, const std::string& command, const std::string& reason);
