#pragma once
// Apple events between the user's processes: a Unix-domain stream socket per
// application, named after its bundle identifier, in the user's private
// runtime folder.
//
// The folder is $XDG_RUNTIME_DIR/quillet (made 0700 and checked to be the
// user's own real folder). When $XDG_RUNTIME_DIR is not set or not usable it
// is the usual temporary folder, $TMPDIR/quillet-<uid> (CoreServices/Folders.h),
// when that is a real folder owned by the user (made 0700 when looser); when
// it is not (another user made it first, or it is a link) the sockets go to
// the user's cache folder, ~/.cache/quillet/runtime (0700), which is said once
// on standard error. Every process of the user picks the same folder. The
// socket is "<bundle identifier>.aesocket", mode 0600. One application serves
// its identifier: a second server for the same identifier is refused while the
// first one answers; a socket left by a process that died is replaced.
//
// A connection from a process of another user is closed before a byte of it is
// read (SO_PEERCRED). Each message is a frame: a 4-byte big-endian length, then
// that many bytes of a flattened descriptor (AEFlattenDesc). Frames longer than
// kAEMaximumFrameSize, and frames that do not hold a well-formed Apple event,
// are answered with an error reply ('errn' errAECorruptData or
// errAENotAppleEvent, return ID 0) and the connection is closed. A reply may
// be longer than an event, up to kAEMaximumReplyFrameSize (a script asking for
// every match of a large search gets them all in one answer); a sender takes
// such a frame only from the server it connected to, and grows its buffer as
// the bytes arrive, so that a length alone allocates nothing. A reply that
// would be longer than that is replaced by one that answers the
// same event with 'errn' errAEEventFailed and 'errs' saying so in words; the
// connection goes on. An event that
// holds a descriptor type that only means something inside one process
// (AEIsInProcessDescType) is not handled: it is answered with 'errn'
// errAEWrongDataType. A reply never carries such a type: a reply that would is
// replaced by one with 'errn' errAECoercionFail.
//
// An incoming event gets 'esrc' kAELocalProcess, and its 'addr' and 'from'
// attributes become {'kpid', the sender's pid}, whatever the sender put there.
// It is handled on the main loop through the handler tables
// (AEEventHandlers.h) like an event of this process; a reply is sent when the
// event's 'repq' attribute is true (or missing); a suspended event is answered
// when it is resumed.
//
// A server announces itself beside its socket in "<bundle identifier>.aeserver"
// (mode 0600): "pid <process id>\nsignature <8 hex digits>\n", written when it
// starts serving and removed when it stops (or exits). AEListEventServers
// reads these, leaving out those of processes that are gone.
//
// The server holds its peers to limits (AEServerLimits): a peer that stops in
// the middle of a frame is answered 'errn' errAETimeout and closed; what a
// peer sent and the handlers have not taken yet is bounded per peer (reading
// from it pauses while its frames wait, and a frame that could never fit is
// refused as errAECorruptData) and for all peers together (a peer whose data
// would exceed that is answered 'errn' memFullErr and closed); when every
// place is taken, a new connection takes the place of the one that has been
// idle the longest (nothing of it read and waiting, nothing to answer; that
// one is answered 'errn' connectionInvalid and closed), so that peers that
// connect and send nothing cannot shut others out; a connection beyond the
// most the server takes while none is idle, or from a peer the predicate
// refuses, is answered 'errn' connectionInvalid and closed. Each answer of a refused frame
// or connection has return ID 0; each is logged within an allowance
// (AETransportLog.h).

#include "AppleEvents/AEDataModel.h"

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>
#include <sys/types.h>

constexpr Size kAEMaximumFrameSize = 64 * 1024 * 1024;
constexpr Size kAEMaximumReplyFrameSize = 1024 * 1024 * 1024;

// The longest event and the longest reply a frame may carry, on both sides
// of a connection (the constants above unless a test narrows them).
struct AEFrameLimits {
    Size eventBytes = kAEMaximumFrameSize;
    Size replyBytes = kAEMaximumReplyFrameSize;
};
// Replaces the limits of this process; answers the previous ones. For tests
// (any thread; a frame under way keeps the limits it started with).
AEFrameLimits AESetFrameLimits(const AEFrameLimits& limits);
AEFrameLimits AECurrentFrameLimits();

// The folder of the sockets (made when missing); empty when no private folder
// can be had.
std::string AEEventSocketFolder();
// The socket path for the bundle identifier; empty when the identifier is not
// a plain name (letters, digits, '.', '-', '_', at most 100 characters, not
// starting with '.') or the path would be too long for a socket address.
std::string AEEventSocketPath(std::string_view bundleIdentifier);

// Starts serving the bundle identifier (null: the main bundle's) on the main
// loop, announcing the signature (0: none). Main thread, once the platform runtime exists (paramErr before, and
// on other threads). paramErr for an identifier that is not a plain name,
// fBsyErr when another process serves it, permErr when something that is not
// our socket holds the name, or the folder cannot be made private, and the
// errno-based status of a failed socket call. Serving again with the same
// identifier answers noErr; a different one replaces the first.
OSStatus AEStartEventServer(CFStringRef bundleIdentifier, OSType signature = 0);
// Stops serving: the socket is closed and removed, open connections are closed
// (replies of suspended events from them are dropped). Main thread.
void AEStopEventServer();
// The identifier being served; empty when none. Any thread.
std::string AEServedBundleIdentifier();

// While one of these lives (a menu tracked in a loop of its own), the events
// of other processes wait in their connections, as events wait in the queue
// while a menu is tracked: a handler that closed the window under the menu
// would pull the window from under the code that tracks the menu. They are
// handled at a later turn of the main loop than the one the last of these
// goes in. Main thread.
class StAEIncomingEventsHeld {
public:
    StAEIncomingEventsHeld();
    ~StAEIncomingEventsHeld();
    StAEIncomingEventsHeld(const StAEIncomingEventsHeld&) = delete;
    StAEIncomingEventsHeld& operator=(const StAEIncomingEventsHeld&) = delete;
};

// An Apple-event server of this user, as it announced itself.
struct AEEventServerInfo {
    std::string bundleIdentifier;
    pid_t pid = 0;
    OSType signature = 0;  // 0 when it announced none
};
// The servers announced in the folder whose process still runs and whose
// socket is still there (this process's own included), at most a few hundred,
// in no particular order. Empty when there is no folder. Any thread.
std::vector<AEEventServerInfo> AEListEventServers();
// The announcement file of a bundle identifier; empty as AEEventSocketPath is.
std::string AEEventAnnouncementPath(std::string_view bundleIdentifier);

// What the server holds for its peers (see above).
struct AEServerLimits {
    std::chrono::milliseconds stalledFrameTimeout{5000};
    size_t bufferedBytesPerPeer = 2 * (size_t(kAEMaximumFrameSize) + 4);
    size_t bufferedBytesTotal = 256 * 1024 * 1024;
    int connections = 64;
};
// Replaces the limits, for data read from now on; answers the previous ones.
// Main thread; for tests.
AEServerLimits AESetServerLimits(const AEServerLimits& limits);
// The bytes read from all peers that the handlers have not taken yet. Main
// thread; for tests.
size_t AEServerBufferedBytes();

// Which peers may talk to us: the predicate sees the peer's uid and pid
// (SO_PEERCRED) of every accepted connection, and of every server a send
// connects to. The default accepts the own uid only. A null predicate restores
// the default. For tests.
using AEPeerPredicate = std::function<bool(uid_t uid, pid_t pid)>;
void AESetPeerPredicate(AEPeerPredicate predicate);

// True for the types that hold pointers or references valid in one process
// only: 'objR', 'objM', 'ErrT', 'fsrf', 'fss ', and those registered here.
bool AEIsInProcessDescType(DescType type);
void AERegisterInProcessDescType(DescType type);
// The first such type anywhere in the descriptor (type, items, attributes), or
// 0 when there is none.
DescType AEFindInProcessDescType(const AEDesc* desc);
