/*
 * Keeps a screen saver inhibition on the session bus for an object's lifetime. The constructor
 * sends Inhibit and returns without the answer; the reply handler and the destructor meet through
 * a shared State, which the handler keeps alive with its own pointer. Whichever of the two runs
 * second sends UnInhibit with the cookie.
 */
#include "engine/render/display/HZXSleepPreventer.h"

#include "engine/model/HZXGlobalSettings.h"
#include "engine/render/renderer/HZXRendererLog.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

struct HZXSleepPreventer::State {
    bool released = false;     // the preventer is gone
    bool working = false;      // a cookie is held
    uint32_t cookie = 0;
};

namespace {
void unInhibit(uint32_t cookie) {
    QDBusMessage call = QDBusMessage::createMethodCall(HZXSleepPreventer::kService, HZXSleepPreventer::kPath,
                                                       HZXSleepPreventer::kInterface, QStringLiteral("UnInhibit"));
    call << cookie;
    // NoBlock queues the message without waiting, so no answer or error is seen here.
    QDBusConnection::sessionBus().call(call, QDBus::NoBlock);
}
}  // namespace

HZXSleepPreventer::HZXSleepPreventer(const QString& reason) : state_(std::make_shared<State>()) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        HZXRendererLog::log("[WARN]: No session bus: the displays may sleep during fullscreen output.");
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
    call << QString::fromStdString(HZXGlobalSettings::appName()) << reason;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    std::shared_ptr<State> state = state_;
    // The handler captures the State and not this, because the preventer may be destroyed before
    // the reply comes.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [state](QDBusPendingCallWatcher* w) {
        // Deleted later, since this runs inside the watcher's own signal and the watcher is still
        // read below.
        w->deleteLater();
        QDBusPendingReply<uint32_t> reply = *w;
        if (reply.isError()) {
            HZXRendererLog::log(("[WARN]: The displays may sleep during fullscreen output: " +
                                 reply.error().message().toStdString()).c_str());
            return;
        }
        if (state->released) {
            unInhibit(reply.value());
            return;
        }
        state->cookie = reply.value();
        state->working = true;
    });
}

HZXSleepPreventer::~HZXSleepPreventer() {
    state_->released = true;
    if (state_->working) {
        unInhibit(state_->cookie);
        state_->working = false;
    }
}

bool HZXSleepPreventer::isWorking() const {
    return state_->working;
}

// 0 until a reply brings a cookie; isWorking() tells whether one is held.
uint32_t HZXSleepPreventer::sleepAssertionID() const {
    return state_->cookie;
}
