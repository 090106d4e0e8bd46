#include "Runtime/PlatformRuntime.h"

#include "CoreFoundation/CFBase.h"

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
    gRuntimeExists = true;
}

StPlatformRuntime::~StPlatformRuntime() {
    gRuntimeExists = false;
    NSAutoreleasePool::drainThreadRootPool();
    delete fImpl;
}

int StPlatformRuntime::run() { return QApplication::exec(); }

void StPlatformRuntime::quit(int exitCode) { QApplication::exit(exitCode); }

void StPlatformRuntime::runOnce(int maxWaitMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, maxWaitMs);
    NSAutoreleasePool::drainThreadRootPool();
}

bool StPlatformRuntime::exists() { return gRuntimeExists; }

bool PlatformIsMainThread() { return std::this_thread::get_id() == gMainThread; }
