#pragma once
// The run's wait in Qt's own event loop: it sleeps until the child's output
// or end (notifiers on the pipe and on the process descriptor), an event for
// the window, or a single-shot timer, and handles the events that come.
#include <QSocketNotifier>

#include <memory>

#include "ports/front_end_ports.h"

namespace zemt {

class QtWindowWait : public WindowEventWait {
public:
    bool SleepUntilAnything(const WaitPoints& points, int milliseconds) override;
    void ChildGone() override;

private:
    // A notifier on the handle, made again only when the handle changes:
    // each one made or ended also wakes the event loop once. True when it
    // was made again.
    static bool Watch(std::unique_ptr<QSocketNotifier>& notifier, intptr_t handle);

    std::unique_ptr<QSocketNotifier> output_, end_;
    bool ended_ = false;  // the end's notifier has fired
};

}  // namespace zemt
