#pragma once
// The main window's behaviour: what happens at creation, on a change of the
// firmware picked and on a click of "Update ZEMT Riro". Each front end builds
// the controls and forwards the three events here.
#include <optional>

#include "app/form_parts.h"
#include "app/shown_progress.h"
#include "programmer/programmer_watch.h"
#include "run/run_stop.h"
#include "update/device_update.h"
#include "update/recorded_status_log.h"

namespace zemt {

// The window's title: "ZEMT Riro Firmware Updater ver. 0.1 ".
Text FormCaption();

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
    Text TakeOpenedPath();
    Text NoFirmwareLine() const;
    void AnswerHeldClose(bool done);
    // The run's outcome outside the window, and a call for attention when
    // it ended behind another window.
    void ShowEnd(bool done);
    // The update's runs, with the window's closes and ending held off and
    // the button off throughout; true for "Done!".
    bool RunUpdate(PreparedImage& prepared, RecordedStatusLog& memo);
    UpdateWindow WindowOfTheUpdate(RecordedStatusLog& memo);

    FormControls controls_;
    FormServices services_;
    FormFrontEnd frontEnd_;
    ShownProgress progress_;  // the bar, followed by the taskbar or dock
    ProgrammerWatch watch_;   // what the window knows of the programmer, said when it changes
    RunStop stop_;            // what a close during a run may do
    DeviceUpdate update_;
    bool running_ = false;
    bool closeRequested_ = false;
    bool endRequested_ = false;
};

}  // namespace zemt
