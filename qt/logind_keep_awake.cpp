/*
 * Asks logind over the system bus to hold off sleep, idling and shutdown, and passes on word of a
 * coming sleep. The constructor takes the lock and subscribes; the destructor unsubscribes.
 * Without a system bus the object exists but does neither.
 */
#include "qt/logind_keep_awake.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>

#include <utility>

namespace zemt {

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
// logind answers at once; a bus that hangs must not hold up the click.
constexpr int kCallMilliseconds = 2000;

}  // namespace

LogindAwakeHold::LogindAwakeHold(const Text& why, std::function<void()> wentToSleep)
    : wentToSleep_(std::move(wentToSleep)) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return;
    QDBusMessage inhibit = QDBusMessage::createMethodCall(kService, kPath, kManager, QStringLiteral("Inhibit"));
    inhibit << QStringLiteral("sleep:idle:shutdown") << QStringLiteral("ZEMT Riro Firmware Updater")
            << QString::fromStdString(why) << QStringLiteral("block");
    const QDBusReply<QDBusUnixFileDescriptor> reply = bus.call(inhibit, QDBus::Block, kCallMilliseconds);
    // logind keeps the lock until this descriptor is closed, so it must be held on to. A refused
    // or timed-out call leaves none, and the sleep signal is still listened for.
    if (reply.isValid()) inhibitor_ = reply.value();
    listening_ =
        bus.connect(kService, kPath, kManager, QStringLiteral("PrepareForSleep"), this, SLOT(PrepareForSleep(bool)));
}

LogindAwakeHold::~LogindAwakeHold() {
    if (listening_)
        QDBusConnection::systemBus().disconnect(kService, kPath, kManager, QStringLiteral("PrepareForSleep"), this,
                                                SLOT(PrepareForSleep(bool)));
}

// logind sends true before a sleep and false after waking; only true is passed on.
void LogindAwakeHold::PrepareForSleep(bool sleeping) {
    if (sleeping && wentToSleep_) wentToSleep_();
}

}  // namespace zemt
