#include "qt/qt_window_wait.h"

#include <QAbstractEventDispatcher>
#include <QTimer>

namespace zemt {

bool QtWindowWait::Watch(std::unique_ptr<QSocketNotifier>& notifier, intptr_t handle) {
    const qintptr watched = notifier ? notifier->socket() : -1;
    if (watched == static_cast<qintptr>(handle)) return false;
    notifier.reset();
    if (handle != -1) notifier = std::make_unique<QSocketNotifier>(static_cast<qintptr>(handle), QSocketNotifier::Read);
    return true;
}

bool QtWindowWait::SleepUntilAnything(const WaitPoints& points, int milliseconds) {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher) return true;  // no event loop: the cycle's own reads go on
    // The output only wakes the loop: it is read after the wait.
    Watch(output_, points.output);
    if (Watch(end_, points.end)) {
        ended_ = false;
        if (end_) QObject::connect(end_.get(), &QSocketNotifier::activated, [this] { ended_ = true; });
    }
    QTimer cycle;
    cycle.setSingleShot(true);
    cycle.setTimerType(Qt::PreciseTimer);  // the cycle's 100 ms, not a coarse timer's 95
    cycle.start(milliseconds);
    // One pass of the loop that sleeps until the first of them, or of the
    // window's events, and handles what came.
    dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return ended_ || !end_;  // without the end's descriptor, only the child can tell
}

void QtWindowWait::ChildGone() {
    output_.reset();
    end_.reset();
    ended_ = false;
}

}  // namespace zemt
