#pragma once
// A run's progress and outcome where people look outside the window: the
// taskbar button on Windows, the dock on Linux. The window's bar and these
// follow one source, ShownProgress.
#include "common/controls.h"

namespace zemt {

class RunIndicator {
public:
    virtual ~RunIndicator() = default;
    // A run starts: progress shown from 0, no failure shown.
    virtual void Started() = 0;
    // The bar moved, 0 to 100.
    virtual void Progressed(int position) = 0;
    // "Firmware update: Faild!": the failure shown (red, urgent) where the bar stands.
    virtual void Failed(int position) = 0;
    // "Done!": nothing shown any more.
    virtual void Done() = 0;
};

// The window's bar; each move is shown by the indicator too, once per value.
class ShownProgress : public ProgressBar {
public:
    ShownProgress(ProgressBar& bar, RunIndicator* indicator) : bar_(bar), indicator_(indicator) {}

    int Position() const override { return bar_.Position(); }
    void SetPosition(int position) override {
        bar_.SetPosition(position);
        if (!indicator_ || position == shown_) return;
        shown_ = position;
        indicator_->Progressed(position);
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
        if (indicator_) indicator_->Started();
    }
    void Ended(bool done) {
        if (!indicator_) return;
        if (done)
            indicator_->Done();
        else
            indicator_->Failed(bar_.Position());
    }

private:
    ProgressBar& bar_;
    RunIndicator* indicator_;
    int shown_ = kBarMinimum;
};

}  // namespace zemt
