#include "run/run_verdict.h"

#include <cctype>
#include <string>

namespace zemt {

const Text kFailedLine = "Firmware update: Faild!";
const Text kDoneLine = "Done!";

void RunVerdict::ToolReportedFailure(const RunLines& lines) {
    if (failureShown_) return;
    const Text message = FirstErrorLine(lines);
    ShowFailure(message.empty() ? Text("avrdude reported an error.") : message);
}

void RunVerdict::RunEnded(const RunLines& lines, const ExitStatus& status) {
    if (failureShown_) return;
    // avrdude exits with 0 also when it wrote nothing (an ELF file without
    // flash data): only its report of a verified flash proves the write.
    const long verified = VerifiedFlashBytes(lines);
    if (status.Succeeded() && verified > 0) {
        statusLog_.AppendLine(kDoneLine);
        bar_.SetPosition(kBarMaximum);
        return;
    }
    const Text message = FirstErrorLine(lines);
    ShowFailure(message.empty() ? PlainFailureReason(status, verified) : message);
}

void RunVerdict::ShowFailure(const Text& reason) {
    if (failureShown_) return;
    failureShown_ = true;
    statusLog_.AppendLine(kFailedLine);
    statusLog_.AppendLine(reason);
}

namespace {

bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

bool HoldsWordError(const Text& line) {
    static const Text word = "error";
    for (size_t at = 0; at + word.size() <= line.size(); ++at) {
        bool same = true;
        for (size_t k = 0; k < word.size() && same; ++k)
            same = std::tolower(static_cast<unsigned char>(line[at + k])) == word[k];
        if (!same) continue;
        const bool startsWord = at == 0 || !IsLetter(line[at - 1]);
        const bool endsWord = at + word.size() == line.size() || !IsLetter(line[at + word.size()]);
        if (startsWord && endsWord) return true;
    }
    return false;
}

}  // namespace

Text FirstErrorLine(const RunLines& lines) {
    const long count = lines.Count();
    for (long k = 0; k < count; ++k) {
        const Text line = lines.Line(k);
        if (!line.empty() && line[0] != ' ' && line[0] != '\t' && HoldsWordError(line)) return line;
    }
    return Text();
}

long VerifiedFlashBytes(const RunLines& lines) {
    static const Text words = " bytes of flash verified";
    long verified = -1;
    const long count = lines.Count();
    for (long k = 0; k < count; ++k) {
        const Text line = lines.Line(k);
        const size_t at = line.find(words);
        if (at == Text::npos) continue;
        size_t from = at;
        while (from > 0 && std::isdigit(static_cast<unsigned char>(line[from - 1])) && at - from < 10) --from;
        if (from < at) verified = std::stol(line.substr(from, at - from));
    }
    return verified;
}

Text PlainFailureReason(const ExitStatus& status, long verifiedBytes) {
    switch (status.kind) {
        case ExitStatus::Kind::Exited:
            if (status.code == 0 && verifiedBytes == 0)
                return "avrdude wrote and verified 0 bytes: the firmware file holds no data for the flash";
            if (status.code == 0)
                return "avrdude ended without reporting a verified flash; the device may not hold the firmware.";
            return "avrdude ended with exit status " + std::to_string(status.code) +
                   " and printed no error message.";
        case ExitStatus::Kind::Signalled:
            return "avrdude was ended by signal " + std::to_string(status.code) + ".";
        case ExitStatus::Kind::Unknown:
            break;
    }
    return "The updater could not learn how avrdude ended.";
}

}  // namespace zemt
