// The Qt window's wait against a real child (the stand-in avrdude): it
// sleeps until the child's output, its end, an event for the window or its
// time, whichever comes first, and handles the event that came.
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <fstream>
#include <memory>
#include <thread>

#include "test_folder.h"
#include "platform/posix/posix_child_process.h"
#include "qt/qt_window_wait.h"

using zemt::ChildProcess;

class WindowWaitTest : public QObject {
    Q_OBJECT

private:
    zemt::testing::TestFolder folder_;  // made at the first test, gone after the last
    // A stand-in child that follows the script, and the wait's time for it.
    std::unique_ptr<ChildProcess> Start(const char* script) {
        const QString path = folder_.filePath("child.script");
        std::ofstream(path.toStdString()) << script;
        qputenv("STAND_IN_SCRIPT", path.toLocal8Bit());
        zemt::PosixChildLauncher launcher;
        zemt::Text reason;
        auto child = launcher.StartIn({ZEMT_STAND_IN_DIR "/avrdude"}, {}, reason);
        qunsetenv("STAND_IN_SCRIPT");
        if (!child) qFatal("the stand-in did not start: %s", reason.c_str());
        return child;
    }
    // Milliseconds the wait slept, told to sleep at most that long; whether
    // it said the child may have ended.
    static qint64 Sleep(ChildProcess& child, int milliseconds, bool* mayHaveEnded = nullptr) {
        QCoreApplication::processEvents();  // what waited before the wait would end it at once
        zemt::QtWindowWait wait;
        QElapsedTimer clock;
        clock.start();
        const bool ended = wait.SleepUntilAnything(child.Waitable(), milliseconds);
        if (mayHaveEnded) *mayHaveEnded = ended;
        wait.ChildGone();
        return clock.elapsed();
    }
    static void Finish(ChildProcess& child) {
        while (child.Wait(1000) != ChildProcess::WaitResult::Ended) {
            char discard[256];
            child.Read(discard, sizeof discard);
        }
    }

private slots:
    void initTestCase() { QVERIFY(folder_.isValid()); }

    // Woken by the output, long before the child ends: it is read at once.
    void outputEndsTheWait() {
        auto child = Start("sleep 300\nout hello\nsleep 3000\n");
        const qint64 slept = Sleep(*child, 20000);
        QVERIFY2(slept < 3000, qPrintable(QString::number(slept)));
        char buffer[16] = {};
        QCOMPARE(child->Read(buffer, sizeof buffer), size_t(5));
        QCOMPARE(QByteArray(buffer), QByteArray("hello"));
        Finish(*child);
    }

    // Woken by the end of a silent child. The end of its output (its pipe
    // closes as it exits) may wake the wait before its end does, as often
    // as a loaded machine makes it: the end comes well before the limit.
    void theChildsEndEndsTheWait() {
        auto child = Start("sleep 300\nexit 3\n");
        bool mayHaveEnded = false;
        qint64 slept = 0;
        while (!mayHaveEnded && slept < 20000) slept += Sleep(*child, static_cast<int>(20000 - slept), &mayHaveEnded);
        QVERIFY2(slept < 20000, qPrintable(QString::number(slept)));
        QVERIFY(mayHaveEnded);
        QCOMPARE(child->Wait(0), ChildProcess::WaitResult::Ended);
        QCOMPARE(child->Status().code, 3);
    }

    // A request posted to the window from another thread mid-wait (as a
    // screen reader's comes) is handled by the wait itself, and ends it.
    void anEventForTheWindowIsHandledAndEndsTheWait() {
        auto child = Start("sleep 3000\n");
        QObject window;
        bool handled = false;
        std::thread reader([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            QMetaObject::invokeMethod(
                &window, [&] { handled = true; }, Qt::QueuedConnection);
        });
        const qint64 slept = Sleep(*child, 20000);
        reader.join();
        QVERIFY(handled);
        QVERIFY2(slept < 3000, qPrintable(QString::number(slept)));
        QCOMPARE(child->Wait(0), ChildProcess::WaitResult::TimedOut);  // the child goes on
        Finish(*child);
    }

    // With nothing happening, the whole time.
    void silenceLastsTheWholeTime() {
        auto child = Start("sleep 1500\n");
        bool mayHaveEnded = true;
        const qint64 slept = Sleep(*child, 100, &mayHaveEnded);
        QVERIFY2(slept >= 99, qPrintable(QString::number(slept)));
        QVERIFY(!mayHaveEnded);  // the end was waited on and did not come
        QCOMPARE(child->Wait(0), ChildProcess::WaitResult::TimedOut);
        Finish(*child);
    }
};

QTEST_GUILESS_MAIN(WindowWaitTest)
#include "window_wait_test.moc"
