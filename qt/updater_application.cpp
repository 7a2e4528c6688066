#include "qt/updater_application.h"

#include <QApplication>
#include <QTimer>

namespace zemt {

int RunUpdater(int argc, char* argv[], const std::function<void(Form1&)>& onShown) {
    QApplication application(argc, argv);
    Form1 form1;
    form1.show();
    if (onShown) QTimer::singleShot(0, &form1, [&] { onShown(form1); });
    application.exec();
    return 0;
}

}  // namespace zemt
