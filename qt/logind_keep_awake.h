#pragma once
// The computer kept awake on Linux while an update runs: logind's inhibitor
// for sleep, idle and shutdown in block mode, on the system bus, and its
// PrepareForSleep signal, which says that the computer sleeps all the same.
// Without logind, or where it refuses, the hold does nothing.
#include <QDBusUnixFileDescriptor>
#include <QObject>

#include "ports/platform_ports.h"

namespace zemt {

class LogindAwakeHold : public QObject, public AwakeHold {
    Q_OBJECT
public:
    LogindAwakeHold(const Text& why, std::function<void()> wentToSleep);
    ~LogindAwakeHold() override;

private slots:
    void PrepareForSleep(bool sleeping);

private:
    std::function<void()> wentToSleep_;
    QDBusUnixFileDescriptor inhibitor_;  // the lock: held while this descriptor is open
    bool listening_ = false;
};

class LogindKeepAwake : public KeepAwake {
public:
    std::unique_ptr<AwakeHold> Hold(const Text& why, std::function<void()> wentToSleep) override {
        return std::make_unique<LogindAwakeHold>(why, std::move(wentToSleep));
    }
};

}  // namespace zemt
