/*
 * Turns caught signals into calls of one stored handler, and switches two write-failure signals to
 * ignored. gPipe owns the pipe, the notifier, the saved dispositions and the handler; gWriteEnd is
 * a plain copy of the write descriptor for the signal handler to read. Installing sets gWriteEnd
 * before it changes a disposition, and removing restores the dispositions before gWriteEnd is
 * cleared and the pipe closes.
 */
#include "Posix/TerminationSignals.h"

#include "Posix/StFileDescriptor.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Members are destroyed in reverse order, so the notifier goes before the read end it watches is
// closed.
struct SignalPipe {
    StFileDescriptor readEnd;
    StFileDescriptor writeEnd;
    std::unique_ptr<QSocketNotifier> notifier;
    struct sigaction previous[std::size(kSignals)] {};
    TerminationSignalHandler handler;
};

std::unique_ptr<SignalPipe> gPipe;  // made on the first install, dropped on removal
volatile sig_atomic_t gWriteEnd = -1;

// Async-signal-safe: one byte per signal; a full pipe drops it (the loop is
// already woken by the bytes before it).
extern "C" void NoteTerminationSignal(int signalNumber) {
    // The interrupted code may be about to read errno, which write() can change.
    const int savedErrno = errno;
    const int descriptor = gWriteEnd;
    if (descriptor >= 0) {
        const unsigned char byte = static_cast<unsigned char>(signalNumber);
        (void)!write(descriptor, &byte, 1);
    }
    errno = savedErrno;
}

void DeliverPendingSignals() {
    if (!gPipe)
        return;
    unsigned char bytes[16];
    // An empty pipe answers -1 and the loop is skipped; with more than 16 bytes waiting, the rest
    // stay readable and the notifier fires again.
    const ssize_t count = read(gPipe->readEnd.Get(), bytes, sizeof bytes);
    for (ssize_t i = 0; i < count; ++i) {
        // The handler is copied and gPipe looked at anew for each byte, because the handler may
        // remove or replace the stored one while it runs.
        TerminationSignalHandler handler = gPipe ? gPipe->handler : TerminationSignalHandler();
        if (handler)
            handler(int(bytes[i]));
    }
}

int MakePipe(SignalPipe& pipeEnds) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return errno;
    pipeEnds.readEnd.Reset(ends[0]);
    pipeEnds.writeEnd.Reset(ends[1]);
    return 0;
}

}  // namespace

int InstallTerminationSignalHandler(TerminationSignalHandler handler) {
    if (gPipe) {
        gPipe->handler = std::move(handler);
        return 0;
    }
    // Held locally until the signals are set, so an early return destroys it and closes the pipe.
    auto made = std::make_unique<SignalPipe>();
    if (int err = MakePipe(*made))
        return err;
    made->handler = std::move(handler);
    made->notifier = std::make_unique<QSocketNotifier>(made->readEnd.Get(), QSocketNotifier::Read);
    QObject::connect(made->notifier.get(), &QSocketNotifier::activated, [] { DeliverPendingSignals(); });
    gWriteEnd = made->writeEnd.Get();
    struct sigaction action {};
    action.sa_handler = NoteTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        // A signal ignored by whoever started us (nohup) stays ignored.
        const bool read = sigaction(kSignals[i], nullptr, &made->previous[i]) == 0;
        if (read && made->previous[i].sa_handler == SIG_IGN)
            continue;
        if (!read || sigaction(kSignals[i], &action, nullptr) != 0) {
            const int err = errno;
            // Undoes the signals before the failing one: a failure at SIGHUP (index 2) restores
            // SIGTERM, then SIGINT.
            while (i-- > 0)
                sigaction(kSignals[i], &made->previous[i], nullptr);
            gWriteEnd = -1;
            return err;
        }
    }
    gPipe = std::move(made);
    return 0;
}

void RemoveTerminationSignalHandler() {
    std::unique_ptr<SignalPipe> installed = std::move(gPipe);
    if (!installed)
        return;
    for (size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &installed->previous[i], nullptr);
    gWriteEnd = -1;
}

namespace {

void IgnoreWhereDefault(int signalNumber) {
    struct sigaction current {};
    if (sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        signal(signalNumber, SIG_IGN);
}

}  // namespace

void IgnoreBrokenPipes() {
    // The initializer of a local static runs once, even when several threads call.
    static const bool done = [] {
        IgnoreWhereDefault(SIGPIPE);
        return true;
    }();
    (void)done;
}

void IgnoreFileSizeLimitSignal() {
    static const bool done = [] {
        IgnoreWhereDefault(SIGXFSZ);
        return true;
    }();
    (void)done;
}
