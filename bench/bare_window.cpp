// The start-up benchmark's yardstick: a bare Qt window with the updater's
// caption, size and visible controls (the list, the button, the two labels,
// the status log and the bar), and nothing else.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("ZEMT Riro Firmware Updater ver. 0.1 "));
    window.setFixedSize(437, 245);
    auto* list = new QComboBox(&window);
    list->addItem(QStringLiteral("Firmware v. abcde"));
    list->setGeometry(16, 24, 249, 21);
    (new QPushButton(QStringLiteral("Update ZEMT Riro"), &window))->setGeometry(280, 24, 145, 23);
    (new QLabel(QStringLiteral("Log:"), &window))->setGeometry(16, 48, 26, 13);
    (new QPlainTextEdit(&window))->setGeometry(16, 64, 409, 121);
    (new QLabel(QStringLiteral("Progress:"), &window))->setGeometry(16, 192, 53, 13);
    (new QProgressBar(&window))->setGeometry(16, 208, 409, 17);
    window.show();
    return application.exec();
}
