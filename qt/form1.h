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

#include <array>
#include <memory>
#include <optional>

#include "app/form_assembly.h"
#include "qt/logind_keep_awake.h"
#include "platform/posix/posix_child_process.h"
#include "platform/posix/posix_directory_search.h"
#include "platform/posix/posix_handover_folder.h"
#include "platform/posix/posix_large_memory.h"
#include "platform/posix/posix_support_log_place.h"
#include "platform/posix/posix_update_claims.h"
#include "platform/posix/posix_usb_bus.h"
#include "platform/posix/posix_working_folder.h"
#include "qt/launcher_entry.h"
#include "qt/qt_controls.h"
#include "qt/qt_window_wait.h"

namespace zemt {

class QtMessagePump : public MessagePump {
public:
    void ProcessMessages() override;
};

class QtErrorBox : public ErrorBox {
public:
    explicit QtErrorBox(QWidget* parent) : parent_(parent) {}
    void Show(const Text& caption, const Text& message) override;

private:
    QWidget* parent_;
};

// The Linux updater's parts: Qt's widgets over the POSIX platform.
// A control of the layout as the window finds it: a widget, taken as the
// widget class that its adapter is made from.
struct FoundWidget {
    QWidget* widget;
    template <typename Widget>
    operator Widget*() const {
        return static_cast<Widget*>(widget);
    }
};

struct QtKit {
    using FoundControl = FoundWidget;
    using RawLogView = QtRawLogView;
    using PushButton = QtPushButton;
    using FirmwareList = QtFirmwareList;
    using LineField = QtLineField;
    using ProgressBar = QtProgressBar;
    using StatusLog = QtStatusLog;
    using DirectorySearch = PosixDirectorySearch;
    using FileProbe = PosixFileProbe;
    using HandoverFolders = PosixHandoverFolders;
    using ChildLauncher = PosixChildLauncher;
    using WorkingFolder = PosixWorkingFolder;
    using LargeMemory = PosixLargeMemory;
    using SupportLogPlace = PosixSupportLogPlace;
    using UsbBus = PosixUsbBus;
    using UpdateClaims = PosixUpdateClaims;
    using KeepAwake = LogindKeepAwake;
    static constexpr HostSystem kHost = HostSystem::Posix;
};

class Form1 : public QWidget, private FormWindow {
public:
    // The opened path is the program's one argument, if it was given one.
    explicit Form1(std::optional<Text> openedPath = std::nullopt);

    TForm1& Behaviour() { return parts_->Behaviour(); }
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
    bool IsActive() const override { return isActiveWindow(); }
    void RequestAttention() override;
    QWidget* MakeControl(const ControlLayout& layout);

    double scale_ = 1.0;
    bool updateRunning_ = false;  // a log-out is refused meanwhile
    std::array<QWidget*, FormLayout::kControls.size()> controls_{};

    QtMessagePump platformPump_;
    QtWindowWait platformWait_;
    QtErrorBox errorBox_{this};
    QSocketNotifier* heldSignals_ = nullptr;
    LauncherEntry dock_;
    std::unique_ptr<FormAssembly<QtKit>> parts_;
};

}  // namespace zemt
