#pragma once
// The main window's behaviour: what happens at creation, on a change of the
// firmware picked and on a click of "Update ZEMT Riro". Each front end builds
// the controls and forwards the three events here.
#include <optional>

#include "app/form_parts.h"
#include "app/recorded_status_log.h"
#include "app/settings_keeper.h"
#include "app/shown_progress.h"
#include "firmware/firmware_file.h"
#include "programmer/programmer_watch.h"
#include "run/run_stop.h"
#include "run/run_verdict.h"

namespace zemt {

extern const Text kFormCaption;  // "ZEMT Riro Firmware Updater ver. 0.1 "
extern const Text kDoNotDisconnectLine;
extern const Text kStartUpdatingLine;
extern const Text kClosesAfterTheUpdateLine;
extern const Text kStayedOpenLine;
extern const Text kAnotherUpdateLine;  // a click while another updater on this computer updates

class TForm1 {
public:
    TForm1(FormControls controls, FormServices services, FormFrontEnd frontEnd);

    // Event entry points. An error raised by a handler ends that handler and
    // is shown in the error box; the program goes on.
    void OnCreate() { Guarded(&TForm1::FormCreate); }
    void OnComboBox1Change() { Guarded(&TForm1::ComboBox1Change); }
    void OnButton1Click() { Guarded(&TForm1::Button1Click); }
    // A USB device came or went (a hot-plug event, WM_DEVICECHANGE): the
    // programmer watch reads the bus again, and says a change, also during a run.
    void OnProgrammerChange() { Guarded(&TForm1::ProgrammerChange); }

    // Asked before the window closes. During a run the close is noted, said,
    // and done once the run has ended with "Done!": a flash is never
    // interrupted, and a failure stays in view until the next close. Only
    // once avrdude's silence has been said, a close asks, and a second close
    // soon after stops avrdude.
    bool CloseQuery();
    // The program is to end (a signal): a close during a run then ends it
    // after the run whatever the verdict.
    void EndRequested() { endRequested_ = true; }

private:
    // The handlers, reached only through the entry points above.
    void Button1Click();
    void FormCreate();
    void ComboBox1Change();
    void ProgrammerChange() { SayProgrammer(); }
    // Reads the bus (opening nothing during a run) and says what changed.
    void SayProgrammer();

    void Guarded(void (TForm1::*handler)());
    Text FirmwareFileName() const;
    Text TakeOpenedPath();
    Text NoFirmwareLine() const;
    void AnswerHeldClose(bool done);
    // The run's outcome outside the window, and a call for attention when
    // it ended behind another window.
    void ShowEnd(bool done);
    struct Refused {
        Text reason;
        Text nextStep;
    };
    // Reads the file once into the image it means; its facts go into the run's record.
    std::optional<Refused> Refusal(const Text& fileName, FirmwareFacts& firmware, FirmwareFile& read) const;
    // The image read, checked and written for avrdude; or null and the refusal.
    std::unique_ptr<HandoverFolder> PrepareImage(const Text& fileName, const Text& handedName, FirmwareFacts& firmware,
                                                 Refused& refusal) const;
    // The update of the image prepared, the device's settings kept; true for "Done!".
    bool RunUpdate(HandoverFolder& handover, const Text& handedName, const FirmwareFacts& firmware,
                   RecordedStatusLog& memo);
    bool ReadThenFlash(HandoverFolder& handover, const Text& handedName, const FirmwareFacts& firmware,
                       RecordedStatusLog& memo);
    // One run of avrdude in the hand-over folder; false when it failed.
    bool RunAvrdude(const std::vector<Text>& command, const Text& folder, const Text& echoedName,
                    const FirmwareFacts& firmware, RecordedStatusLog& memo, const RunPurpose& purpose,
                    const Text& settingsCopy);

    FormControls controls_;
    FormServices services_;
    FormFrontEnd frontEnd_;
    ShownProgress progress_;  // the bar, followed by the taskbar or dock
    ProgrammerWatch watch_;   // what the window knows of the USBasp, said when it changes
    RunStop stop_;            // what a close during a run may do
    SettingsKeeper settings_;
    bool running_ = false;
    bool closeRequested_ = false;
    bool endRequested_ = false;
};

}  // namespace zemt
