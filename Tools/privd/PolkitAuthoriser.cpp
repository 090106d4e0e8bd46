/*
 * Answers whether a connecting process may run a command: uid 0 passes at once, and others are put
 * to polkit through a blocking call that may wait on the user. Each GLib object goes straight into
 * an owning pointer, so the early returns release what was taken.
 */
#include "PolkitAuthoriser.h"

#include <memory>
#include <polkit/polkit.h>

namespace {

template <typename T>
struct GObjectRelease {
    void operator()(T* object) const {
        if (object)
            g_object_unref(object);
    }
};
template <typename T>
using GRef = std::unique_ptr<T, GObjectRelease<T>>;

struct ErrorRelease {
    void operator()(GError* error) const { g_error_free(error); }
};

}  // namespace

bool PolkitAuthoriser::IsAuthorized(const PrivdPeer& peer, const std::string& command,
                                    const std::vector<std::string>& paths) {
    if (peer.uid == 0)
        return true;
    GError* rawError = nullptr;
    GRef<PolkitAuthority> authority(polkit_authority_get_sync(nullptr, &rawError));
    std::unique_ptr<GError, ErrorRelease> error(rawError);
    if (!authority)
        return false;
    // A start time of 0 makes polkit look up the process's start time itself.
    GRef<PolkitSubject> subject(polkit_unix_process_new_for_owner(peer.pid, 0, int(peer.uid)));
    GRef<PolkitDetails> details(polkit_details_new());
    std::string joined;
    for (const std::string& path : paths)
        joined += (joined.empty() ? "" : "\n") + path;
    polkit_details_insert(details.get(), "paths", joined.c_str());
    const std::string action = "org.orvane.quillet.privd." + command;
    // GLib expects the error slot to be null on entry, so it is cleared before its second use.
    rawError = nullptr;
    GRef<PolkitAuthorizationResult> result(polkit_authority_check_authorization_sync(
        authority.get(), subject.get(), action.c_str(), details.get(),
        POLKIT_CHECK_AUTHORIZATION_FLAGS_ALLOW_USER_INTERACTION, nullptr, &rawError));
    error.reset(rawError);
    return result && polkit_authorization_result_get_is_authorized(result.get());
}
