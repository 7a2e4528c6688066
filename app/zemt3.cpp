#include "app/zemt3.h"

#include <exception>
#include <optional>
#include <utility>

#include "app/application_title.h"
#include "zemt_version.h"
#include "run/avrdude_command.h"
#include "run/failure_advice.h"
#include "run/image_check.h"
#include "run/run_and_capture.h"
#include "run/run_verdict.h"

namespace zemt {

const Text kFormCaption = "ZEMT Riro Firmware Updater ver. " ZEMT_VERSION " ";
const Text kDoNotDisconnectLine = "Plese do NOT disconnect ZEMT Riro!";
const Text kStartUpdatingLine = "Start updating...";

TForm1::TForm1(FormControls controls, FormServices services)
    : controls_(controls), services_(std::move(services)) {}

void TForm1::FormCreate() {
    FillFirmwareList(Text(), controls_.comboBox1, services_.directorySearch);
    controls_.comboBox1.SetSelectedIndex(0);
    controls_.edit5.SetText(ItemVersion(controls_.comboBox1.SelectedText()));
}

void TForm1::ComboBox1Change() { controls_.edit5.SetText(ItemVersion(controls_.comboBox1.SelectedText())); }

// The version text names the file; its extension is taken as the listed file
// has it on disk, so ABC.ZEMT is flashed as ABC.ZEMT.
Text TForm1::FirmwareFileName() const {
    return controls_.edit5.GetText() + FirmwareExtension(controls_.comboBox1.SelectedFileName());
}

namespace {

// The button is off for exactly the length of a run, errors included.
class ButtonOffDuringRun {
public:
    explicit ButtonOffDuringRun(PushButton& button) : button_(button) { button_.SetEnabled(false); }
    ~ButtonOffDuringRun() { button_.SetEnabled(true); }
    ButtonOffDuringRun(const ButtonOffDuringRun&) = delete;
    ButtonOffDuringRun& operator=(const ButtonOffDuringRun&) = delete;

private:
    PushButton& button_;
};

// While a run goes on, a close is held (CloseQuery) and so is whatever else
// would end the program: signals, a log-off.
class EndingHeldOff {
public:
    EndingHeldOff(bool& running, FormWindow& window) : running_(running), window_(window) {
        running_ = true;
        window_.SetUpdateRunning(true);
    }
    ~EndingHeldOff() {
        running_ = false;
        window_.SetUpdateRunning(false);
    }
    EndingHeldOff(const EndingHeldOff&) = delete;
    EndingHeldOff& operator=(const EndingHeldOff&) = delete;

private:
    bool& running_;
    FormWindow& window_;
};

}  // namespace

// Why the file must not reach avrdude, which erases the chip before it
// reads the file: the reason and the next step, or nothing for a file that
// may be flashed.
std::optional<TForm1::Refused> TForm1::Refusal(const Text& fileName) const {
    if (controls_.comboBox1.SelectedFileName().empty())
        return Refused{"No firmware file is chosen: put a *.zemt file in this folder and start the updater "
                       "again.",
                       kNothingWrittenLine};
    const Text named = "The firmware file " + fileName;
    if (!services_.fileProbe.IsRegularFile(fileName))
        return Refused{named + " is not in this folder any more.", kNothingWrittenLine};
    Text image;
    if (!services_.fileProbe.ReadAtMost(fileName, kLargestImageFile + 1, image))
        return Refused{named + " cannot be read.", kAskForTheFileStep};
    if (const ImageCheck check = CheckFirmwareImage(image); !check.Good())
        return Refused{named + " is damaged: " + check.fault + ".", kAskForTheFileStep};
    return std::nullopt;
}

void TForm1::Button1Click() {
    if (running_) return;  // no nested runs
    controls_.memo1.AppendLine(kDoNotDisconnectLine);
    controls_.memo1.AppendLine(kStartUpdatingLine);
    const Text fileName = FirmwareFileName();
    const std::vector<Text> command = UpdateCommand(fileName);

    if (const auto refusal = Refusal(fileName)) {
        RunVerdict(controls_.memo1, controls_.progressBar1, services_.host).ShowFailure(refusal->reason, refusal->nextStep);
        KeepNotStarted(services_.runLog, command, refusal->reason);
        return;
    }

    {
        const EndingHeldOff held(running_, services_.window);
        const ButtonOffDuringRun buttonOff(controls_.button1);
        // A press that came in during the run's last cycle (a screen
        // reader's, say) is passed over while the button is still off, and
        // starts no second flash.
        try {
            RunAndCapture(command, {},
                          RunControls{controls_.richEdit1, controls_.edit2, controls_.edit4, controls_.progressBar1,
                                      controls_.memo1},
                          Text(), RunServices{services_.launcher, services_.pump, services_.runLog, services_.host});
        } catch (...) {
            try {
                services_.pump.ProcessMessages();
            } catch (...) {
            }  // the run's own error is the one to show
            throw;
        }
        services_.pump.ProcessMessages();
    }
    if (closeRequested_) services_.window.Close();
}

bool TForm1::CloseQuery() {
    if (!running_) return true;
    closeRequested_ = true;
    return false;
}

void TForm1::Guarded(void (TForm1::*handler)()) {
    try {
        (this->*handler)();
    } catch (const std::exception& error) {
        services_.errorBox.Show(services_.applicationTitle, ErrorBoxText(error.what()));
    } catch (...) {
        services_.errorBox.Show(services_.applicationTitle, ErrorBoxText("Unknown error"));
    }
}

}  // namespace zemt
