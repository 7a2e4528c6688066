#include "qt/launcher_entry.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace zemt {

namespace {

constexpr char kPath[] = "/org/zemt/RiroFirmwareUpdater";
constexpr char kInterface[] = "com.canonical.Unity.LauncherEntry";

double Fraction(int position) { return double(ClampToBar(position)) / kBarMaximum; }

}  // namespace

void LauncherEntry::Started() { Update({{"progress", 0.0}, {"progress-visible", true}, {"urgent", false}}); }

void LauncherEntry::Progressed(int position) { Update({{"progress", Fraction(position)}, {"progress-visible", true}}); }

// A bar that stands still would read as a run still going: the dock shows
// the failure as a call for attention instead.
void LauncherEntry::Failed(int position) {
    Update({{"progress", Fraction(position)}, {"progress-visible", false}, {"urgent", true}});
}

void LauncherEntry::Done() { Update({{"progress-visible", false}, {"urgent", false}}); }

void LauncherEntry::Update(const QVariantMap& properties) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("Update"));
    signal << QString::fromLatin1(kApplicationUri) << properties;
    bus.send(signal);
}

}  // namespace zemt
