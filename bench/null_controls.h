#pragma once
// Controls that cost nothing, so that a benchmark measures the core alone.
#include "common/controls.h"

namespace zemt::bench {

struct NullField : LineField {
    Text GetText() const override { return {}; }
    void SetText(const Text&) override {}
};

struct NullStatusLog : StatusLog {
    void AppendLine(const Text&) override {}
};

struct HeldBar : ProgressBar {
    int Position() const override { return position; }
    void SetPosition(int value) override { position = value; }
    int position = 0;
};

struct NoPump : MessagePump {
    void ProcessMessages() override {}
};

}  // namespace zemt::bench
