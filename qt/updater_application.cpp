#include "qt/updater_application.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/posix/posix_user_language.h"
#include "words/catalogue.h"

namespace zemt {

namespace {

// Qt aborts the program when it finds no display. Where no platform was
// named and no display is set, the user is told why in words instead.
bool NoDesktopSession(int argc, char* argv[]) {
    for (int k = 1; k < argc; ++k)
        if (std::string_view(argv[k]) == "-platform") return false;
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && value[0] != '\0';
    };
    return !set("QT_QPA_PLATFORM") && !set("DISPLAY") && !set("WAYLAND_DISPLAY");
}

}  // namespace

int RunUpdater(int argc, char* argv[], const std::function<void(Form1&)>& onShown) {
    UseLanguage(PosixUserLanguage());
    if (NoDesktopSession(argc, argv)) {
        std::fputs((Say(Message::NeedsADesktop) + "\n").c_str(), stderr);
        return 1;
    }
    QApplication application(argc, argv);
    // The desktop entry the package installs, which a Wayland desktop
    // matches the window with: named before the window exists.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.zemt.RiroFirmwareUpdater"));
    // One optional argument: the firmware file (or folder) that was opened.
    // Qt has taken its own options out of the list by now.
    std::optional<Text> opened;
    if (const QStringList arguments = QCoreApplication::arguments(); arguments.size() > 1)
        opened = QFile::encodeName(arguments.at(1)).toStdString();
    Form1 form1(opened);
    form1.show();
    // The window's icon, from the package's icon theme entry, once the
    // window is up: looking it up in the icon themes takes about as long as
    // the rest of the start.
    QTimer::singleShot(0, &form1, [] {
        QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.zemt.RiroFirmwareUpdater")));
    });
    if (onShown) QTimer::singleShot(0, &form1, [&] { onShown(form1); });
    application.exec();
    return 0;
}

}  // namespace zemt
