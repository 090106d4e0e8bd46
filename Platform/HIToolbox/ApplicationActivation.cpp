/*
 * Forwards the toolkit's application-state signal to the Carbon application target as activated
 * and deactivated events.
 */
#include "HIToolbox/ApplicationActivation.h"

#include "HIToolbox/CarbonEventLoop.h"
#include "HIToolbox/CarbonEvents.h"

#include <QGuiApplication>

namespace {

void SendActivation(bool active) {
    EventRef event = nullptr;
    if (CreateEvent(nullptr, kEventClassApplication, active ? kEventAppActivated : kEventAppDeactivated,
                    GetCurrentEventTime(), 0, &event) != noErr)
        return;
    SendEventToEventTarget(event, GetApplicationEventTarget());
    ReleaseEvent(event);
}

}  // namespace

void StartApplicationActivationEvents() {
    static bool started = false;
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (started || !application)
        return;
    // Set only once an application object exists, so a call made too early has no effect and a
    // later one can still connect.
    started = true;
    // The lambda keeps the last state sent, seeded at connection. Going from inactive to hidden
    // leaves it false, so nothing is sent.
    QObject::connect(application, &QGuiApplication::applicationStateChanged, application,
                     [active = application->applicationState() == Qt::ApplicationActive](
                         Qt::ApplicationState state) mutable {
                         const bool now = state == Qt::ApplicationActive;
                         if (now == active)
                             return;
                         active = now;
                         SendActivation(now);
                     });
}
