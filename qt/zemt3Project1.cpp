// The updater's program entry: one window, no arguments read, exit status 0.
#include <QApplication>

#include "qt/form1.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    zemt::Form1 form1;
    form1.show();
    application.exec();
    return 0;
}
