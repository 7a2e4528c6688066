#pragma once
// A run's progress and outcome on the dock: the LauncherEntry signal on the
// session bus, which KDE Plasma, Unity and Dash to Dock show on the
// updater's own entry. Without a session bus nothing is sent.
#include <QString>
#include <QVariantMap>

#include "app/shown_progress.h"

namespace zemt {

class LauncherEntry : public RunIndicator {
public:
    // The desktop entry the dock shows the updater as.
    static constexpr char kApplicationUri[] = "application://org.zemt.RiroFirmwareUpdater.desktop";

    void Started() override;
    void Progressed(int position) override;
    void Failed(int position) override;
    void Done() override;

private:
    void Update(const QVariantMap& properties);
};

}  // namespace zemt
