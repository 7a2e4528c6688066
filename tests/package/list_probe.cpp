// Loaded into the installed updater with LD_PRELOAD by the package test: once
// the window is up, writes the firmware list's entries to $ZEMT_PROBE_OUT,
// the selected one to $ZEMT_PROBE_OUT.selected, and closes the window as a
// user would.
#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <string>

static void ListAndClose() {
    QTimer::singleShot(300, [] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() != QStringLiteral("Form1") || !window->isVisible()) continue;
            if (FILE* out = std::fopen(std::getenv("ZEMT_PROBE_OUT"), "w")) {
                if (auto* list = window->findChild<QComboBox*>(QStringLiteral("ComboBox1")))
                    for (int k = 0; k < list->count(); ++k) std::fprintf(out, "%s\n", qPrintable(list->itemText(k)));
                std::fclose(out);
            }
            const std::string selected = std::string(std::getenv("ZEMT_PROBE_OUT")) + ".selected";
            if (FILE* out = std::fopen(selected.c_str(), "w")) {
                if (auto* list = window->findChild<QComboBox*>(QStringLiteral("ComboBox1")))
                    std::fprintf(out, "%s\n", qPrintable(list->currentText()));
                std::fclose(out);
            }
            window->close();
        }
    });
}
Q_COREAPP_STARTUP_FUNCTION(ListAndClose)
