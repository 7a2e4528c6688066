#pragma once
// The few operations the core needs of the window's controls. Each front end
// implements them over its own toolkit; tests implement them in memory.
#include "common/text.h"

namespace zemt {

class LineField {
public:
    virtual ~LineField() = default;
    virtual Text GetText() const = 0;
    virtual void SetText(const Text& text) = 0;
};

class StatusLog {
public:
    virtual ~StatusLog() = default;
    virtual void AppendLine(const Text& line) = 0;
};

// Range 0 to 100. The core passes only values in range (SetBarPosition).
class ProgressBar {
public:
    virtual ~ProgressBar() = default;
    virtual int Position() const = 0;
    virtual void SetPosition(int position) = 0;
    // Drawn in the error colour (red) after a failure, in the normal one otherwise.
    virtual void SetFailed(bool failed) = 0;
};

constexpr int kBarMinimum = 0;
constexpr int kBarMaximum = 100;
inline int ClampToBar(int position) {
    return position < kBarMinimum ? kBarMinimum : position > kBarMaximum ? kBarMaximum : position;
}

// Lets the core pass over the window's waiting events while a run goes on.
class MessagePump {
public:
    virtual ~MessagePump() = default;
    virtual void ProcessMessages() = 0;
};

}  // namespace zemt
