#pragma once
// The status log as the window shows it, with the lines of one click kept
// for that run's record.
#include <vector>

#include "ports/front_end_ports.h"

namespace zemt {

class RecordedStatusLog : public StatusLog {
public:
    explicit RecordedStatusLog(StatusLog& shown) : shown_(shown) {}
    void AppendLine(const Text& line) override {
        shown_.AppendLine(line);
        lines_.push_back(line);
    }
    const std::vector<Text>& Lines() const { return lines_; }

private:
    StatusLog& shown_;
    std::vector<Text> lines_;
};

}  // namespace zemt
