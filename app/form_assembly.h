#pragma once
// The window's parts, put together the same way on every system: each
// control's adapter bound to its control of the layout, the raw log over its
// view, the platform's services, the support log where the system keeps one,
// and TForm1 over all of them. A front end names its adapters and its
// platform's classes in a kit (FormKit) and says how a control of the layout
// is found; adding a control changes the layout, the two kits' adapters and
// this list.
#include <concepts>
#include <memory>

#include "app/form_layout.h"
#include "app/zemt3.h"
#include "ports/front_end_ports.h"
#include "ports/platform_ports.h"
#include "zemt_version.h"

namespace zemt {

// What a kit names: the front end's adapters, each made from a found
// control, its platform's classes, made with no arguments, and the system it
// runs on. A kit that lacks one fails here, by the part's name.
template <typename Kit>
concept FormKit = requires {
    requires std::derived_from<typename Kit::RawLogView, RawLogView>;
    requires std::derived_from<typename Kit::PushButton, PushButton>;
    requires std::derived_from<typename Kit::FirmwareList, FirmwareList>;
    requires std::derived_from<typename Kit::LineField, LineField>;
    requires std::derived_from<typename Kit::ProgressBar, ProgressBar>;
    requires std::derived_from<typename Kit::StatusLog, StatusLog>;
    requires std::derived_from<typename Kit::DirectorySearch, DirectorySearch>;
    requires std::derived_from<typename Kit::FileProbe, FileProbe>;
    requires std::derived_from<typename Kit::HandoverFolders, HandoverFolders>;
    requires std::derived_from<typename Kit::ChildLauncher, ChildLauncher>;
    requires std::derived_from<typename Kit::WorkingFolder, WorkingFolder>;
    requires std::derived_from<typename Kit::LargeMemory, LargeMemory>;
    requires std::derived_from<typename Kit::SupportLogPlace, SupportLogPlace>;
    requires std::derived_from<typename Kit::UsbBus, UsbBus>;
    { Kit::kHost } -> std::convertible_to<HostSystem>;
};

template <FormKit Kit>
class FormAssembly {
public:
    // find(id) gives the toolkit's control for a number of the layout. A
    // test may give its own launcher in place of the platform's.
    template <typename FindControl>
    FormAssembly(FindControl find, FormFrontEnd frontEnd, ChildLauncher* testLauncher = nullptr)
        : rawLogView_(find(FormLayout::kRichEdit1)),
          button1_(find(FormLayout::kButton1)),
          comboBox1_(find(FormLayout::kComboBox1)),
          edit2_(find(FormLayout::kEdit2)),
          edit4_(find(FormLayout::kEdit4)),
          edit5_(find(FormLayout::kEdit5)),
          progressBar1_(find(FormLayout::kProgressBar1)),
          memo1_(find(FormLayout::kMemo1)),
          rawLog_(RawLog::kDefaultBlockSize, &largeMemory_),
          supportLog_(MadeSupportLog(supportLogPlace_)),
          form_(FormControls{.button1 = button1_,
                             .comboBox1 = comboBox1_,
                             .richEdit1 = RawLogOver(rawLog_, rawLogView_),
                             .edit2 = edit2_,
                             .edit4 = edit4_,
                             .edit5 = edit5_,
                             .progressBar1 = progressBar1_,
                             .memo1 = memo1_},
                FormServices{.directorySearch = directorySearch_,
                             .fileProbe = fileProbe_,
                             .handoverFolders = handoverFolders_,
                             .launcher = testLauncher ? *testLauncher : launcher_,
                             .workingFolder = workingFolder_,
                             .host = Kit::kHost,
                             .supportLog = supportLog_ ? *supportLog_ : NoSupportLog(),
                             .usbBus = usbBus_},
                std::move(frontEnd)) {}
    FormAssembly(const FormAssembly&) = delete;
    FormAssembly& operator=(const FormAssembly&) = delete;

    TForm1& Behaviour() { return form_; }
    const RawLog& RawOutputLog() const { return rawLog_; }
    // The bus the programmer watch asks, whose hot-plug events the window watches.
    UsbBus& Bus() { return usbBus_; }

private:
    static RawLog& RawLogOver(RawLog& log, RawLogView& view) {
        log.SetView(&view);
        return log;
    }
    static std::unique_ptr<FolderSupportLog> MadeSupportLog(const SupportLogPlace& folder) {
        const auto path = folder.Path();
        if (!path) return nullptr;
        return std::make_unique<FolderSupportLog>(
            *path, Text("ZEMT Riro Firmware Updater ") + ZEMT_VERSION + " on " + folder.SystemName());
    }

    typename Kit::RawLogView rawLogView_;
    typename Kit::PushButton button1_;
    typename Kit::FirmwareList comboBox1_;
    typename Kit::LineField edit2_;  // line-index field
    typename Kit::LineField edit4_;  // bar field
    typename Kit::LineField edit5_;  // version field
    typename Kit::ProgressBar progressBar1_;
    typename Kit::StatusLog memo1_;
    typename Kit::LargeMemory largeMemory_;  // before the raw log, which takes its blocks from it
    RawLog rawLog_;

    typename Kit::DirectorySearch directorySearch_;
    typename Kit::FileProbe fileProbe_;
    typename Kit::HandoverFolders handoverFolders_;
    typename Kit::ChildLauncher launcher_;
    typename Kit::WorkingFolder workingFolder_;
    typename Kit::SupportLogPlace supportLogPlace_;
    typename Kit::UsbBus usbBus_;
    std::unique_ptr<FolderSupportLog> supportLog_;  // none when the system names no folder for it
    TForm1 form_;
};

}  // namespace zemt
