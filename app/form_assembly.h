#pragma once
// The window's parts, put together the same way on every system: each
// control's adapter bound to its control of the layout, the raw log over its
// view, the platform's services, the run log where the system keeps one, and
// TForm1 over all of them. A front end names its adapter and platform types
// in a kit and says how a control of the layout is found; adding a control
// changes the layout, the two kits' adapters and this list.
#include <filesystem>
#include <memory>
#include <optional>

#include "app/form_layout.h"
#include "app/zemt3.h"
#include "zemt_version.h"

namespace zemt {

// What only the window itself can give its behaviour.
struct FormFrontEnd {
    MessagePump& pump;
    ErrorBox& errorBox;
    FormWindow& window;
    Text applicationTitle;
    ChildLauncher* launcher = nullptr;  // a test's; by default the platform's
    std::optional<Text> openedPath = std::nullopt;  // the program's one argument, if any
    RunIndicator* indicator = nullptr;  // the taskbar's or dock's, where there is one
    WindowWait* wait = nullptr;  // the window's own wait during a run
};

// Kit names the types RawLogView, PushButton, FirmwareList, LineField,
// ProgressBar, StatusLog (the adapters, each made from a found control),
// DirectorySearch, FileProbe, HandoverFolders, ChildLauncher, WorkingFolder (the platform's), the host
// system kHost, RunLogFolder(), where the runs are kept if anywhere,
// SystemName(), the system each run's record names, and LargeLogMemory(),
// the memory a large raw log grows into, or nullptr for the heap.
template <typename Kit>
class FormAssembly {
public:
    // find(id) gives the toolkit's control for a number of the layout.
    template <typename FindControl>
    FormAssembly(FindControl find, FormFrontEnd frontEnd)
        : rawLogView_(find(FormLayout::kRichEdit1)),
          button1_(find(FormLayout::kButton1)),
          comboBox1_(find(FormLayout::kComboBox1)),
          edit2_(find(FormLayout::kEdit2)),
          edit4_(find(FormLayout::kEdit4)),
          edit5_(find(FormLayout::kEdit5)),
          progressBar1_(find(FormLayout::kProgressBar1)),
          memo1_(find(FormLayout::kMemo1)),
          rawLog_(RawLog::kDefaultBlockSize, Kit::LargeLogMemory()),
          runLog_(MadeRunLog(Kit::RunLogFolder())),
          form_(FormControls{button1_, comboBox1_, RawLogOver(rawLog_, rawLogView_), edit2_, edit4_, edit5_,
                             progressBar1_, memo1_},
                FormServices{directorySearch_, fileProbe_, handoverFolders_, frontEnd.launcher ? *frontEnd.launcher : launcher_,
                             frontEnd.pump, frontEnd.errorBox, frontEnd.window, frontEnd.applicationTitle,
                             runLog_.get(), Kit::kHost, &workingFolder_, frontEnd.openedPath, frontEnd.indicator,
                             frontEnd.wait}) {}
    FormAssembly(const FormAssembly&) = delete;
    FormAssembly& operator=(const FormAssembly&) = delete;

    TForm1& Behaviour() { return form_; }
    const RawLog& RawOutputLog() const { return rawLog_; }

private:
    static RawLog& RawLogOver(RawLog& log, RawLogView& view) {
        log.SetView(&view);
        return log;
    }
    static std::unique_ptr<FolderRunLog> MadeRunLog(const std::optional<std::filesystem::path>& folder) {
        if (!folder) return nullptr;
        return std::make_unique<FolderRunLog>(*folder, Text("ZEMT Riro Firmware Updater ") + ZEMT_VERSION + " on " +
                                                           Kit::SystemName());
    }

    typename Kit::RawLogView rawLogView_;
    typename Kit::PushButton button1_;
    typename Kit::FirmwareList comboBox1_;
    typename Kit::LineField edit2_;  // line-index field
    typename Kit::LineField edit4_;  // bar field
    typename Kit::LineField edit5_;  // version field
    typename Kit::ProgressBar progressBar1_;
    typename Kit::StatusLog memo1_;
    RawLog rawLog_;

    typename Kit::DirectorySearch directorySearch_;
    typename Kit::FileProbe fileProbe_;
    typename Kit::HandoverFolders handoverFolders_;
    typename Kit::ChildLauncher launcher_;
    typename Kit::WorkingFolder workingFolder_;
    std::unique_ptr<FolderRunLog> runLog_;  // none when the system names no folder for it
    TForm1 form_;
};

}  // namespace zemt
