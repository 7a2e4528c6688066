#pragma once
// Form1: the updater's one window as native Win32 controls over the core's TForm1.
#include <windows.h>

#include <memory>
#include <optional>

#include "app/form_assembly.h"
#include "platform/win32/win32_child_process.h"
#include "platform/win32/win32_directory_search.h"
#include "platform/win32/win32_handover_folder.h"
#include "platform/win32/win32_keep_awake.h"
#include "platform/win32/win32_large_memory.h"
#include "platform/win32/win32_support_log_place.h"
#include "platform/win32/win32_update_claims.h"
#include "platform/win32/win32_usb_bus.h"
#include "platform/win32/win32_working_folder.h"
#include "win32ui/taskbar_progress.h"
#include "win32ui/updater_application.h"
#include "win32ui/win32_controls.h"
#include "win32ui/win32_window_wait.h"

namespace zemt {

class Win32ErrorBox : public ErrorBox {
public:
    explicit Win32ErrorBox(HWND& owner) : owner_(owner) {}
    void Show(const Text& caption, const Text& message) override;

private:
    HWND& owner_;
};

// The Windows updater's parts: native controls over the Win32 platform.
struct Win32Kit {
    using FoundControl = HWND;  // a control of the layout, by its number
    using RawLogView = Win32RawLogView;
    using PushButton = Win32PushButton;
    using FirmwareList = Win32FirmwareList;
    using LineField = Win32LineField;
    using ProgressBar = Win32ProgressBar;
    using StatusLog = Win32StatusLog;
    using DirectorySearch = Win32DirectorySearch;
    using FileProbe = Win32FileProbe;
    using HandoverFolders = Win32HandoverFolders;
    using ChildLauncher = Win32ChildLauncher;
    using WorkingFolder = Win32WorkingFolder;
    using LargeMemory = Win32LargeMemory;
    using SupportLogPlace = Win32SupportLogPlace;
    using UsbBus = Win32UsbBus;
    using UpdateClaims = Win32UpdateClaims;
    using KeepAwake = Win32KeepAwake;
    static constexpr HostSystem kHost = HostSystem::Windows;
};

class Form1 : private FormWindow {
public:
    // The control IDs are the layout's own numbers.
    using ControlId = FormLayout::Id;
    using enum FormLayout::Id;

    // Creates the window and its controls and runs FormCreate; the window is not shown yet.
    // The owner is the application's window, which carries the taskbar button.
    // The opened path is the program's one argument, if it was given one.
    explicit Form1(HWND owner, std::optional<Text> openedPath = std::nullopt);
    ~Form1() override;
    Form1(const Form1&) = delete;
    Form1& operator=(const Form1&) = delete;

    HWND Handle() const { return window_; }
    HWND Control(ControlId id) const { return GetDlgItem(window_, id); }
    TForm1& Behaviour() { return parts_->Behaviour(); }
    // The window whose taskbar button shows the runs: the application's
    // window, or the form itself when it has no owner.
    HWND TaskbarButton() const;
    // Shows the runs on that button through the list (the shell's, or a test's).
    void ConnectTaskbar(ITaskbarList3* list) { taskbar_.Connect(list, TaskbarButton()); }

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    HWND MakeControl(const ControlLayout& layout);
    void ApplyDpi(int dpi, const POINT* where);
    void Close() override { DestroyWindow(window_); }
    void SetUpdateRunning(bool running) override;
    bool IsActive() const override { return GetForegroundWindow() == window_; }
    void RequestAttention() override;
    void ConnectSystemTaskbar();

    HWND window_ = nullptr;
    bool updateRunning_ = false;
    HFONT font_ = nullptr;
    HFONT boldFont_ = nullptr;
    double scale_ = 1.0;
    int dpi_ = FormLayout::kDesignDpi;

    std::unique_ptr<Win32MessagePump> pump_;
    Win32ErrorBox errorBox_{window_};
    TaskbarProgress taskbar_;
    Win32WindowWait wait_;
    std::unique_ptr<FormAssembly<Win32Kit>> parts_;
};

}  // namespace zemt
