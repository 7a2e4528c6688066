#include "qt/qt_window_wait.h"

#include <QAbstractEventDispatcher>
#include <QTimer>

namespace zemt {

void QtWindowWait::Watch(std::unique_ptr<QSocketNotifier>& notifier, intptr_t handle) {
    if (notifier && notifier->socket() == static_cast<qintptr>(handle)) return;
    notifier.reset();
    if (handle != -1) notifier = std::make_unique<QSocketNotifier>(static_cast<qintptr>(handle), QSocketNotifier::Read);
}

void QtWindowWait::SleepUntilAnything(const WaitPoints& points, int milliseconds) {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher) return;  // no event loop: the cycle's own reads go on
    // Each source only wakes the loop: what it says is read after the wait.
    Watch(output_, points.output);
    Watch(end_, points.end);
    QTimer cycle;
    cycle.setSingleShot(true);
    cycle.setTimerType(Qt::PreciseTimer);  // the cycle's 100 ms, not a coarse timer's 95
    cycle.start(milliseconds);
    // One pass of the loop that sleeps until the first of them, or of the
    // window's events, and handles what came.
    dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void QtWindowWait::ChildGone() {
    output_.reset();
    end_.reset();
}

}  // namespace zemt
