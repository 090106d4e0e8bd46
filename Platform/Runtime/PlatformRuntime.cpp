#include "Runtime/PlatformRuntime.h"

#include "CoreFoundation/CFBase.h"
#include "Runtime/ThreadLoop.h"

#include <QAbstractEventDispatcher>
#include <QApplication>

#include <atomic>
#include <thread>

namespace {
std::atomic<bool> gRuntimeExists{false};
std::thread::id gMainThread = std::this_thread::get_id();  // static initialisation runs on the main thread
}  // namespace

struct StPlatformRuntime::Impl {
    QApplication application;
    Impl(int& argc, char** argv) : application(argc, argv) {}
};

StPlatformRuntime::StPlatformRuntime(int& argc, char** argv) {
    gMainThread = std::this_thread::get_id();
    fImpl = new Impl(argc, argv);
    // Each turn of the main loop drains the main thread's outer autorelease pool.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     [] { NSAutoreleasePool::drainThreadRootPool(); });
    // From here the main loop serves the main dispatch queue, the main run loop
    // and the main Carbon event loop (work posted before now runs at the first turn).
    platform::ThreadLoop::attachMainThread();
    gRuntimeExists = true;
}

StPlatformRuntime::~StPlatformRuntime() {
    gRuntimeExists = false;
    platform::ThreadLoop::detachMainThread();
    NSAutoreleasePool::drainThreadRootPool();
    delete fImpl;
}

int StPlatformRuntime::run() { return QApplication::exec(); }

void StPlatformRuntime::quit(int exitCode) { QApplication::exit(exitCode); }

void StPlatformRuntime::runOnce(int maxWaitMs) {
    platform::ThreadLoop::current()->runOnePass(maxWaitMs);
    NSAutoreleasePool::drainThreadRootPool();
}

bool StPlatformRuntime::exists() { return gRuntimeExists; }

bool PlatformIsMainThread() { return std::this_thread::get_id() == gMainThread; }
