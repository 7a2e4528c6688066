#pragma once
// The window's bar and the run's indicator outside the window (the taskbar
// button on Windows, the dock on Linux) follow one source.
#include "ports/front_end_ports.h"

namespace zemt {

// The window's bar; each move is shown by the indicator too, once per value.
// Between two clicks it only ever moves on: an update fills it once.
class ShownProgress : public ProgressBar {
public:
    ShownProgress(ProgressBar& bar, RunIndicator& indicator) : bar_(bar), indicator_(indicator) {}

    int Position() const override { return bar_.Position(); }
    void SetPosition(int position) override {
        if (position < bar_.Position()) return;
        bar_.SetPosition(position);
        if (position == shown_) return;
        shown_ = position;
        indicator_.Progressed(position);
    }
    void SetFailed(bool failed) override { bar_.SetFailed(failed); }

    // A click: the bar at 0 in its normal colour, whatever the last run left.
    void Reset() {
        bar_.SetPosition(kBarMinimum);
        bar_.SetFailed(false);
        shown_ = kBarMinimum;
    }
    void Started() {
        shown_ = kBarMinimum;
        indicator_.Started();
    }
    void Ended(bool done) {
        if (done)
            indicator_.Done();
        else
            indicator_.Failed(bar_.Position());
    }

private:
    ProgressBar& bar_;
    RunIndicator& indicator_;
    int shown_ = kBarMinimum;
};

}  // namespace zemt
