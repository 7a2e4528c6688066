#include "app/zemt3.h"

#include <exception>
#include <optional>
#include <utility>

#include "app/application_title.h"
#include "device/zemt_riro.h"
#include "zemt_version.h"

namespace zemt {

Text FormCaption() { return Say(Message::FormCaption, {{"version", ZEMT_VERSION}}); }

TForm1::TForm1(FormControls controls, FormServices services, FormFrontEnd frontEnd)
    : controls_(controls),
      services_(services),
      frontEnd_(std::move(frontEnd)),
      progress_(controls_.progressBar1, frontEnd_.indicator),
      watch_(services_.usbBus, kRiroProgrammer, services_.host),
      stop_(services_.clock),
      update_(UpdateServices{.fileProbe = services_.fileProbe,
                             .workingFolder = services_.workingFolder,
                             .handoverFolders = services_.handoverFolders,
                             .launcher = services_.launcher,
                             .host = services_.host,
                             .supportLog = services_.supportLog,
                             .keepAwake = services_.keepAwake,
                             .clock = services_.clock}) {}

namespace {

// The entry made from the file, or the first one.
int IndexOfFile(const FirmwareList& list, const Text& fileName) {
    const auto& entries = list.Entries();
    for (size_t k = 0; k < entries.size(); ++k)
        if (!fileName.empty() && entries[k].second == fileName) return static_cast<int>(k);
    return 0;
}

}  // namespace

// The path the updater was started with. A firmware file's folder becomes
// the working folder and its name is returned, to be selected; a folder
// becomes the working folder. Anything else is said in one line and the
// updater stays where it is. Nothing of it ever reaches avrdude but the
// selected entry's own file name.
Text TForm1::TakeOpenedPath() {
    if (!frontEnd_.openedPath) return {};
    WorkingFolder& folder = services_.workingFolder;
    const Text& path = *frontEnd_.openedPath;
    const auto staying = [&](Message message) { return Say(message, {{"path", path}, {"current", folder.Current()}}); };
    switch (folder.KindOf(path)) {
        case WorkingFolder::Kind::Folder:
            if (!folder.ChangeTo(path)) controls_.memo1.AppendLine(staying(Message::FolderCannotBeOpened));
            return {};
        case WorkingFolder::Kind::File: {
            const Text name = folder.NameOf(path);
            if (!IsFirmwareFileName(name)) break;
            const Text parent = folder.FolderOf(path);
            if (!parent.empty() && !folder.ChangeTo(parent)) {
                controls_.memo1.AppendLine(staying(Message::FolderOfFileCannotBeOpened));
                return {};
            }
            return name;
        }
        case WorkingFolder::Kind::Missing: controls_.memo1.AppendLine(staying(Message::OpenedFileNotFound)); return {};
        case WorkingFolder::Kind::Other: break;
    }
    controls_.memo1.AppendLine(staying(Message::OpenedNotFirmware));
    return {};
}

Text TForm1::NoFirmwareLine() const {
    return Say(Message::NoFirmwareFile, {{"folder", services_.workingFolder.Current()}});
}

void TForm1::FormCreate() {
    const Text opened = TakeOpenedPath();
    FillFirmwareList(Text(), controls_.comboBox1, services_.directorySearch);
    controls_.comboBox1.SetSelectedIndex(IndexOfFile(controls_.comboBox1, opened));
    controls_.edit5.SetText(ItemVersion(controls_.comboBox1.SelectedText()));
    if (controls_.comboBox1.Entries().empty()) controls_.memo1.AppendLine(NoFirmwareLine());
    if (const auto folder = services_.launcher.FolderItCannotRunFrom(kAvrdudeProgram)) {
        controls_.memo1.AppendLine(ProgramFolderLine(*folder));
        controls_.memo1.AppendLine(Say(Message::ReinstallElsewhere));
    }
    SayProgrammer();
    services_.handoverFolders.RemoveLeftBehind();
}

void TForm1::SayProgrammer() {
    if (const auto line = watch_.Check(running_)) controls_.memo1.AppendLine(*line);
}

void TForm1::ComboBox1Change() { controls_.edit5.SetText(ItemVersion(controls_.comboBox1.SelectedText())); }

namespace {

// The button is off for exactly the length of a run, errors included. A
// platform hands the focus of a control turned off to the next one (where
// keys typed during the flash would edit the status log) or to none (where
// no key reaches anything after it). The window itself holds the keyboard
// instead, and the button takes it back at the end, unless the user put it
// elsewhere meanwhile.
class ButtonOffDuringRun {
public:
    explicit ButtonOffDuringRun(PushButton& button) : button_(button), focusHeld_(button.HasFocus()) {
        if (focusHeld_) button_.GiveFocusToWindow();
        button_.SetEnabled(false);
    }
    ~ButtonOffDuringRun() {
        button_.SetEnabled(true);
        if (focusHeld_ && button_.WindowHoldsFocus()) button_.TakeFocus();
    }
    ButtonOffDuringRun(const ButtonOffDuringRun&) = delete;
    ButtonOffDuringRun& operator=(const ButtonOffDuringRun&) = delete;

private:
    PushButton& button_;
    const bool focusHeld_;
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

UpdateWindow TForm1::WindowOfTheUpdate(RecordedStatusLog& memo) {
    return {.controls = {controls_.richEdit1, controls_.edit2, controls_.edit4, progress_, memo},
            .pump = frontEnd_.pump,
            .wait = frontEnd_.wait,
            .stop = stop_,
            .programmer = watch_.Last()};
}

void TForm1::Button1Click() {
    if (running_) return;                         // no nested runs
    if (controls_.comboBox1.Entries().empty()) {  // nothing to flash: said again, nothing starts
        controls_.memo1.AppendLine(NoFirmwareLine());
        return;
    }
    SayProgrammer();  // read before each click too: a system without hot-plug events tells no change
    // Held until the update's verdict, and by its avrdude: two updates on one
    // programmer would each write into the other's device.
    const auto claim = services_.updateClaims.TryClaim();
    if (!claim) {
        controls_.memo1.AppendLine(Say(Message::AnotherUpdate));
        return;
    }
    progress_.Reset();                        // each click's bar tells its own run, from 0
    RecordedStatusLog memo(controls_.memo1);  // the click's lines, for its record
    memo.AppendLine(Say(Message::DoNotDisconnect));
    memo.AppendLine(Say(Message::StartUpdating));
    // The file the chosen entry was made from, letter case and all, never
    // rebuilt from the version field's text.
    const Text fileName = controls_.comboBox1.SelectedFileName();
    const auto prepared = update_.Prepare(fileName, WindowOfTheUpdate(memo), memo);
    if (!prepared) {
        ShowEnd(false);
        return;
    }
    const bool done = RunUpdate(*prepared, memo);
    ShowEnd(done);
    AnswerHeldClose(done);
}

// An error of the updater ends the update, and is shown after it.
bool TForm1::RunUpdate(PreparedImage& prepared, RecordedStatusLog& memo) {
    const ButtonOffDuringRun buttonOff(controls_.button1);
    bool done = false;
    {
        const EndingHeldOff held(running_, frontEnd_.window);
        progress_.Started();
        try {
            done = update_.Run(prepared, WindowOfTheUpdate(memo), memo);
        } catch (...) {
            try {
                frontEnd_.pump.ProcessMessages();
            } catch (...) {}  // the run's own error is the one to show
            ShowEnd(false);
            AnswerHeldClose(false);  // the error box then tells what went wrong
            throw;
        }
        // A press that came in during the run's last cycle (a screen
        // reader's, say) is passed over while the button is still off, and
        // starts no second flash.
        frontEnd_.pump.ProcessMessages();
    }
    // Nothing was opened during the run: the bus is read whole now, and a
    // change is said before the button is back, so that it belongs to this
    // run, not to the next click.
    SayProgrammer();
    return done;
}

void TForm1::ShowEnd(bool done) {
    progress_.Ended(done);
    if (!frontEnd_.window.IsActive()) frontEnd_.window.RequestAttention();
}

// A close asked for during the run: done after "Done!" or for a signal;
// after a failure the window stays open until the next close, so that the
// failure can be read.
void TForm1::AnswerHeldClose(bool done) {
    if (!closeRequested_) return;
    closeRequested_ = false;
    if (done || endRequested_)
        frontEnd_.window.Close();
    else
        controls_.memo1.AppendLine(Say(Message::StayedOpen));
}

bool TForm1::CloseQuery() {
    if (!running_) return true;
    switch (stop_.Close()) {
        case RunStop::CloseAnswer::Held:
            if (!closeRequested_) controls_.memo1.AppendLine(Say(Message::ClosesAfterTheUpdate));
            break;
        case RunStop::CloseAnswer::Asked: controls_.memo1.AppendLine(Say(Message::CloseAgain)); break;
        case RunStop::CloseAnswer::Stopping: break;  // the run ends, and says so
    }
    closeRequested_ = true;
    return false;
}

void TForm1::Guarded(void (TForm1::*handler)()) {
    try {
        (this->*handler)();
    } catch (const std::exception& error) {
        frontEnd_.errorBox.Show(frontEnd_.applicationTitle, ErrorBoxText(error.what()));
    } catch (...) {
        frontEnd_.errorBox.Show(frontEnd_.applicationTitle, ErrorBoxText(Say(Message::UnknownError)));
    }
}

}  // namespace zemt
