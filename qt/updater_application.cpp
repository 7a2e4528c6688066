#include "qt/updater_application.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QTimer>

namespace zemt {

int RunUpdater(int argc, char* argv[], const std::function<void(Form1&)>& onShown) {
    QApplication application(argc, argv);
    // The desktop entry and icon the package installs: the window's icon,
    // and the entry a Wayland desktop matches the window with.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.zemt.RiroFirmwareUpdater"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.zemt.RiroFirmwareUpdater")));
    // One optional argument: the firmware file (or folder) that was opened.
    // Qt has taken its own options out of the list by now.
    std::optional<Text> opened;
    if (const QStringList arguments = QCoreApplication::arguments(); arguments.size() > 1)
        opened = QFile::encodeName(arguments.at(1)).toStdString();
    Form1 form1(nullptr, nullptr, opened);
    form1.show();
    if (onShown) QTimer::singleShot(0, &form1, [&] { onShown(form1); });
    application.exec();
    return 0;
}

}  // namespace zemt
