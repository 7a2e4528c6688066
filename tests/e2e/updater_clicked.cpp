// The updater as a user runs it, its button clicked once the window shows;
// it ends with that update.
#include <QPushButton>

#include "qt/updater_application.h"

int main(int argc, char* argv[]) {
    return zemt::RunUpdater(argc, argv, [](zemt::Form1& form) {
        form.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
        form.close();
    });
}
