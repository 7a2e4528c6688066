/*
 * Keeps a run's state and position and mirrors them onto a taskbar button through the shell's
 * list. Calls made before Connect only update the stored values, which Connect then replays
 * through Show. A failure stays displayed until Started or Done changes the state.
 */
#include "win32ui/taskbar_progress.h"

namespace zemt {

TaskbarProgress::~TaskbarProgress() {
    if (list_) list_->Release();
}

UINT TaskbarProgress::ButtonCreatedMessage() {
    static const UINT message = RegisterWindowMessageA("TaskbarButtonCreated");
    return message;
}

// The caller owns the returned reference and must have initialised COM on this thread.
ITaskbarList3* TaskbarProgress::SystemList() {
    ITaskbarList3* list = nullptr;
    if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                reinterpret_cast<void**>(&list))) ||
        !list)
        return nullptr;
    if (FAILED(list->HrInit())) {
        list->Release();
        return nullptr;
    }
    return list;
}

void TaskbarProgress::Connect(ITaskbarList3* list, HWND button) {
    if (!list) return;
    // Taken before the old reference is dropped, so reconnecting the same list cannot free it in
    // between.
    list->AddRef();
    if (list_) list_->Release();
    list_ = list;
    button_ = button;
    Show();
}

void TaskbarProgress::Started() {
    state_ = TBPF_NORMAL;
    position_ = kBarMinimum;
    Show();
}

void TaskbarProgress::Progressed(int position) {
    position_ = ClampToBar(position);
    if (list_ && state_ == TBPF_NORMAL) list_->SetProgressValue(button_, position_, kBarMaximum);
}

// Red where the bar stopped; a failure before any progress fills the button,
// so that it shows at all.
void TaskbarProgress::Failed(int position) {
    state_ = TBPF_ERROR;
    position_ = ClampToBar(position) > kBarMinimum ? ClampToBar(position) : kBarMaximum;
    Show();
}

void TaskbarProgress::Done() {
    state_ = TBPF_NOPROGRESS;
    Show();
}

void TaskbarProgress::Show() {
    if (!list_) return;
    list_->SetProgressState(button_, state_);
    // Skipped without progress, because setting a value would switch the button back to the normal
    // state.
    if (state_ != TBPF_NOPROGRESS) list_->SetProgressValue(button_, position_, kBarMaximum);
}

}  // namespace zemt
