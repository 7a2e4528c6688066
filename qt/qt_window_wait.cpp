#include "qt/qt_window_wait.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>
#include <QTimer>

#include <optional>

namespace zemt {

void QtWindowWait::SleepUntilAnything(const WaitPoints& points, int milliseconds) {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher) return;  // no event loop: the cycle's own reads go on
    // Each source only wakes the loop: what it says is read after the wait.
    std::optional<QSocketNotifier> output, end;
    if (points.output != -1) output.emplace(static_cast<qintptr>(points.output), QSocketNotifier::Read);
    if (points.end != -1) end.emplace(static_cast<qintptr>(points.end), QSocketNotifier::Read);
    QTimer cycle;
    cycle.setSingleShot(true);
    cycle.setTimerType(Qt::PreciseTimer);  // the cycle's 100 ms, not a coarse timer's 95
    cycle.start(milliseconds);
    // One pass of the loop that sleeps until the first of them, or of the
    // window's events, and handles what came.
    dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

}  // namespace zemt
