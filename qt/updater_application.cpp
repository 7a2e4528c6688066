#include "qt/updater_application.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

namespace zemt {

int RunUpdater(int argc, char* argv[], const std::function<void(Form1&)>& onShown) {
    QApplication application(argc, argv);
    // The desktop entry and icon the package installs: the window's icon,
    // and the entry a Wayland desktop matches the window with.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.zemt.RiroFirmwareUpdater"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.zemt.RiroFirmwareUpdater")));
    Form1 form1;
    form1.show();
    if (onShown) QTimer::singleShot(0, &form1, [&] { onShown(form1); });
    application.exec();
    return 0;
}

}  // namespace zemt
