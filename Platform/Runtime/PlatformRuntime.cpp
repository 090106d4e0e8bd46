#include "Runtime/PlatformRuntime.h"

#include "CoreFoundation/CFBase.h"
#include "Dispatch/Dispatch.h"
#include "CoreFoundation/ThreadLoop.h"

#include <QAbstractEventDispatcher>
#include <QApplication>

#include <atomic>
#include <thread>

namespace {
std::atomic<bool> gRuntimeExists{false};

// How deep the calling thread is inside event delivery. Code that is handling
// an event may run a nested loop (a modal dialog, a wait for a reply) while it
// still uses objects it autoreleased; those must outlive the nested loop.
thread_local int tEventDepth = 0;

// Every event is delivered inside its own autorelease pool, as Cocoa does for
// each event it handles: what a handler autoreleases goes when it returns, and a
// nested loop inside a handler drains only the pools of the events it delivers.
class PlatformApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        struct StDepth {
            StDepth() { ++tEventDepth; }
            ~StDepth() { --tEventDepth; }
        } depth;
        NSAutoreleasePool pool;
        return QApplication::notify(receiver, event);
    }
};

// The thread's outermost pool holds what was autoreleased outside any event;
// it is drained only there, never from inside an event's nested loop.
void DrainRootPoolOutsideEvents() {
    if (tEventDepth == 0)
        NSAutoreleasePool::drainThreadRootPool();
}

}  // namespace

struct StPlatformRuntime::Impl {
    PlatformApplication application;
    Impl(int& argc, char** argv) : application(argc, argv) {}
};

StPlatformRuntime::StPlatformRuntime(int& argc, char** argv) {
    fImpl = new Impl(argc, argv);
    // Each turn of the main loop drains the main thread's outer autorelease pool.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     &DrainRootPoolOutsideEvents);
    // From here the main loop serves the main dispatch queue, the main run loop
    // and the main Carbon event loop (work posted before now runs at the first turn).
    platform::ThreadLoop::attachMainThread();
    gRuntimeExists = true;
}

StPlatformRuntime::~StPlatformRuntime() {
    // Background work started at launch (module loading, colour schemes) may
    // still run when a quick quit comes; it must not meet the exit handlers.
    constexpr long kWorkersFinishLimitMs = 3000;
    DispatchWaitForWorkersToFinish(kWorkersFinishLimitMs);
    gRuntimeExists = false;
    platform::ThreadLoop::detachMainThread();
    NSAutoreleasePool::drainThreadRootPool();
    delete fImpl;
}

int StPlatformRuntime::run() { return QApplication::exec(); }

void StPlatformRuntime::quit(int exitCode) { QApplication::exit(exitCode); }

void StPlatformRuntime::runOnce(int maxWaitMs) {
    platform::ThreadLoop::current()->runOnePass(maxWaitMs);
    DrainRootPoolOutsideEvents();
}

bool StPlatformRuntime::exists() { return gRuntimeExists; }

bool PlatformApplicationIsActive() {
    if (!qApp)
        return false;
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return true;
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}
