#pragma once
// The daemon's authoriser: polkit asked, for the connecting process (its pid
// and uid from SO_PEERCRED, as a unix-process subject), whether it holds the
// action "org.orvane.quillet.privd.<command>" with the request's paths in
// the details (shown in the authentication dialogue). Interaction is allowed:
// the user's agent asks for the password. Root's own requests pass.

#include "PrivilegedDaemon.h"

class PolkitAuthoriser : public MPrivdAuthoriser {
public:
    bool IsAuthorized(const PrivdPeer& peer, const std::string& command, const std::vector<std::string>& paths) override;
};
