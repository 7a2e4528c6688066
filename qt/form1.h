#pragma once
// Form1: the updater's one window, built with Qt Widgets over the core's TForm1.
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSocketNotifier>
#include <QWidget>

#include <memory>

#include <array>

#include "app/form_layout.h"
#include "app/zemt3.h"
#include "platform/posix/posix_child_process.h"
#include "platform/posix/posix_directory_search.h"
#include "qt/qt_controls.h"

namespace zemt {

class QtMessagePump : public MessagePump {
public:
    void ProcessMessages() override;
    bool EventsWaiting() override;
};

class QtErrorBox : public ErrorBox {
public:
    explicit QtErrorBox(QWidget* parent) : parent_(parent) {}
    void Show(const Text& caption, const Text& message) override;

private:
    QWidget* parent_;
};

class Form1 : public QWidget, private FormWindow {
public:
    // Launcher and pump may be given by tests; by default the platform's.
    explicit Form1(ChildLauncher* launcher = nullptr, MessagePump* pump = nullptr);

    TForm1& Behaviour() { return *form_; }
    const RawLog& RawOutputLog() const { return rawLog_; }
    // A control by its number in the layout.
    template <typename Widget = QWidget>
    Widget* Control(FormLayout::Id id) const {
        return static_cast<Widget*>(controls_[static_cast<size_t>(id) - 1]);
    }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Close() override { close(); }
    void SetUpdateRunning(bool running) override;
    QWidget* MakeControl(const ControlLayout& layout);

    double scale_ = 1.0;
    std::array<QWidget*, FormLayout::kControls.size()> controls_{};

    RawLog rawLog_;
    std::unique_ptr<QtRawLogView> rawLogView_;
    std::unique_ptr<QtPushButton> button_;
    std::unique_ptr<QtFirmwareList> firmwareList_;
    std::unique_ptr<QtLineField> lineIndexField_, barField_, versionField_;
    std::unique_ptr<QtProgressBar> bar_;
    std::unique_ptr<QtStatusLog> statusLog_;

    PosixDirectorySearch directorySearch_;
    PosixFileProbe fileProbe_;
    PosixChildLauncher platformLauncher_;
    std::unique_ptr<FolderRunLog> runLog_;  // none when the system names no folder for it
    QtMessagePump platformPump_;
    QtErrorBox errorBox_{this};
    QSocketNotifier* heldSignals_ = nullptr;
    std::unique_ptr<TForm1> form_;
};

}  // namespace zemt
