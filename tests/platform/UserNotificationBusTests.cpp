// A presented notice reaches the desktop's notification service over the
// session bus: a private bus of our own (dbus-daemon), with a service in the
// place of the desktop's that owns its name and writes down every Notify it
// is sent.

#include "CoreFoundation/CFString.h"
#include "Foundation/NSUserNotification.h"
#include "Posix/ChildProcess.h"

#include <TestSupport.h>
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// GDBus checks an incoming call against this signature before it hands it over. The eight in
// arguments therefore have to agree with the format string that Call unpacks, and the single out
// argument with the "(u)" it answers.
const char* const kNotificationsInterface =
    "<node><interface name='org.freedesktop.Notifications'>"
    "<method name='Notify'>"
    "<arg type='s' direction='in'/><arg type='u' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='as' direction='in'/>"
    "<arg type='a{sv}' direction='in'/><arg type='i' direction='in'/><arg type='u' direction='out'/>"
    "</method></interface></node>";

struct Notice {
    std::string application, summary, body;
    std::vector<std::string> actions;
};

// A session bus that lives as long as the object.
class PrivateBus {
public:
    // With --fork the launching process ends once the daemon is up, so Run can return while the
    // bus goes on in the background. The address is printed on the first line and the pid on the
    // second, both to standard output.
    PrivateBus() {
        const ChildProcessResult run =
            ChildProcess({"dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"})
                .SetSearchesPath(true)
                .Run();
        std::istringstream lines(run.standardOutput);
        std::getline(lines, address);
        // If nothing was printed, getline has already failed the stream, so this read leaves pid
        // at its initial 0 and Running answers false.
        lines >> pid;
    }
    ~PrivateBus() {
        // A pid of 0 would make kill signal the test's own process group.
        if (pid > 0)
            kill(pid, SIGTERM);
    }
    bool Running() const { return !address.empty() && pid > 0; }
    std::string address;
    pid_t pid = 0;
};

// The notification service, on a thread of its own.
class NotificationService {
public:
    // Connects, exports the object and takes the name on the calling thread, then hands the
    // context to the service thread. The object is registered before the name is requested, so
    // whoever finds the name also finds the object. If a step fails, owned stays false and the
    // thread starts all the same, which lets the destructor run one path.
    explicit NotificationService(const std::string& address) {
        context = g_main_context_new();
        loop = g_main_loop_new(context, false);
        // GDBus delivers method calls to the context that is the thread's default when the object
        // is registered. Without this push, Call would be queued on a context that the service
        // thread does not run.
        g_main_context_push_thread_default(context);
        GError* error = nullptr;
        // The address is given outright, so the environment plays no part in this connection. The
        // message bus flag makes GDBus say Hello to the daemon, which has to happen before a name
        // can be requested.
        connection = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        if (connection) {
            GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kNotificationsInterface, nullptr);
            static const GDBusInterfaceVTable vtable = {&NotificationService::Call, nullptr, nullptr, {}};
            registration = g_dbus_connection_register_object(connection, "/org/freedesktop/Notifications",
                                                             node->interfaces[0], &vtable, this, nullptr, nullptr);
            // The registration holds its own reference to the interface description, so the parsed
            // node can go.
            g_dbus_node_info_unref(node);
            GVariant* reply = g_dbus_connection_call_sync(
                connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                g_variant_new("(su)", "org.freedesktop.Notifications", 0u), G_VARIANT_TYPE("(u)"),
                G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
            owned = reply != nullptr;
            if (reply)
                g_variant_unref(reply);
        }
        if (error)
            g_error_free(error);
        // Pushing a context also acquires it for this thread. It has to be given up before the new
        // thread can push and run it.
        g_main_context_pop_thread_default(context);
        thread = std::thread([this] {
            g_main_context_push_thread_default(context);
            g_main_loop_run(loop);
            g_main_context_pop_thread_default(context);
        });
    }
    // The thread is joined first, so no Call is still using this object or its connection while
    // they are taken down.
    ~NotificationService() {
        g_main_loop_quit(loop);
        thread.join();
        if (connection) {
            g_dbus_connection_unregister_object(connection, registration);
            g_object_unref(connection);
        }
        g_main_loop_unref(loop);
        g_main_context_unref(context);
    }
    std::vector<Notice> Received() {
        // Call appends on the service thread while the test polls from its own, hence a copy made
        // under the lock.
        std::lock_guard lock(mutex);
        return received;
    }
    bool owned = false;

private:
    // Runs on the service thread. GDBus takes a plain function, so the object comes back through
    // the user data given at registration.
    static void Call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                     GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
        auto* service = static_cast<NotificationService*>(self);
        if (g_strcmp0(method, "Notify") == 0) {
            const gchar *application = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
            guint32 replaces = 0;
            gint32 timeout = 0;
            GVariantIter* actions = nullptr;
            GVariant* hints = nullptr;
            // The "&s" strings are borrowed from parameters, whereas "as" yields a new iterator
            // and "@a{sv}" a new reference, which are both released below.
            g_variant_get(parameters, "(&su&s&s&sas@a{sv}i)", &application, &replaces, &icon, &summary, &body,
                          &actions, &hints, &timeout);
            Notice notice{application, summary, body, {}};
            const gchar* action = nullptr;
            while (g_variant_iter_next(actions, "&s", &action))
                notice.actions.push_back(action);
            g_variant_iter_free(actions);
            g_variant_unref(hints);
            // The notice is recorded before the reply goes out, so a sender that has its answer
            // can rely on the notice being in the list.
            std::lock_guard lock(service->mutex);
            service->received.push_back(notice);
        }
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", 7u));
    }

    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    GDBusConnection* connection = nullptr;
    guint registration = 0;
    std::thread thread;
    std::mutex mutex;
    std::vector<Notice> received;
};

// Presents every notice, in front or not.
struct AlwaysPresent : NSUserNotificationCenterDelegate {
    bool shouldPresentNotification(NSUserNotificationCenter*, NSUserNotification*) override { return true; }
};

TEST(UserNotificationBus, APresentedNoticeReachesTheDesktopsServiceWordForWord) {
    PrivateBus bus;
    if (!bus.Running())
        GTEST_SKIP() << "no dbus-daemon to run a private session bus";
    // Declared after the bus, so it is destroyed first and disconnects while the daemon still
    // runs.
    NotificationService service(bus.address);
    ASSERT_TRUE(service.owned);
    const char* previous = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // The later setenv may invalidate the pointer from getenv, so the text is copied. The pointer
    // itself then just tells a variable that was set from one that was not.
    const std::string kept = previous ? previous : "";
    // Has to come before the notice is scheduled, so that a lookup of the session bus finds the
    // private one.
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.address.c_str(), 1);

    // The texts hold the notation's own quotes and escapes: they arrive as
    // they were written, and nothing else does.
    AlwaysPresent present;
    NSUserNotificationCenter* center = NSUserNotificationCenter::defaultUserNotificationCenter();
    // The center is shared and the new delegate lives on this stack frame, so the old one is put
    // back before the test returns.
    NSUserNotificationCenterDelegate* previousDelegate = center->delegate();
    center->setDelegate(&present);
    auto* notice = new NSUserNotification;
    notice->setTitle(CFSTR("Start-up items skipped"));
    notice->setInformativeText(CFSTR("The key's held ['x'] \\ @as [] 'done"));
    notice->setHasActionButton(true);
    notice->setActionButtonTitle(CFSTR("OK"));
    center->scheduleNotification(notice);
    EXPECT_TRUE(notice->isPresented());
    notice->release();
    // If ten seconds pass without a Notify, the size check below fails. The environment and the
    // delegate are restored ahead of the assertions, since a failed ASSERT leaves the function at
    // once.
    testsupport::RunMainLoopUntil([&] { return !service.Received().empty(); }, std::chrono::seconds(10));
    center->removeAllDeliveredNotifications();
    center->setDelegate(previousDelegate);
    if (previous)
        setenv("DBUS_SESSION_BUS_ADDRESS", kept.c_str(), 1);
    else
        unsetenv("DBUS_SESSION_BUS_ADDRESS");

    const std::vector<Notice> received = service.Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].summary, "Start-up items skipped");
    EXPECT_EQ(received[0].body, "The key's held ['x'] \\ @as [] 'done");
    // Actions travel as a flat list of key and label pairs, so this is one action with the key
    // "default" and the label "OK".
    EXPECT_EQ(received[0].actions, (std::vector<std::string>{"default", "OK"}));
    EXPECT_FALSE(received[0].application.empty());
}

}  // namespace
