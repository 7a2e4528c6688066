// Any bytes as avrdude's output, with any exit: the output model, the
// interpreter, the verdict and the advice never fail unsafely, and the
// output fed in one piece, in pieces cut where the input says, and after a
// run that ended mid-line give the same lines, bar and verdict.
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>

#include "run/interpret_raw_log.h"
#include "run_window.h"

namespace {

struct Outcome {
    std::vector<zemt::Text> status;
    int bar;
    bool failed;
    zemt::Text lineIndex;
    bool operator==(const Outcome&) const = default;
};

Outcome Run(std::deque<std::string> reads, zemt::ExitStatus end, zemt::HostSystem host,
            const zemt::RunPurpose& purpose) {
    zemt::testing::RunWindow window;
    zemt::testing::FakeLauncher launcher;
    zemt::testing::ScriptReads(launcher, std::move(reads), end);
    window.Capture(launcher, {"avrdude"}, {}, zemt::NoSupportLog(), host, {}, purpose);
    return {window.status.lines, window.bar.position, window.bar.failed, window.lineIndex.text};
}

// The same output in a window whose last run was stopped mid-line, in its
// progress line: what this run adds is what it adds on its own.
Outcome RunAfterAStoppedRun(std::deque<std::string> reads, zemt::ExitStatus end, zemt::HostSystem host,
                            const zemt::RunPurpose& purpose) {
    zemt::testing::RunWindow window;
    zemt::testing::FakeLauncher stopped;
    zemt::testing::ScriptReads(stopped, {"\navrdude: writing flash (20480 bytes):\n\nWriting | "},
                               {zemt::ExitStatus::Kind::Signalled, 15});
    window.Capture(stopped, {"avrdude"}, {}, zemt::NoSupportLog(), host);
    const size_t before = window.status.lines.size();
    zemt::testing::FakeLauncher launcher;
    zemt::testing::ScriptReads(launcher, std::move(reads), end);
    window.bar.position = 0;  // a click starts the bar again
    window.Capture(launcher, {"avrdude"}, {}, zemt::NoSupportLog(), host, {}, purpose);
    return {{window.status.lines.begin() + static_cast<long>(before), window.status.lines.end()},
            window.bar.position,
            window.bar.failed,
            window.lineIndex.text};
}

}  // namespace

// The first byte picks the exit, the system and what the run is for, the
// second the seed of the cut; the rest is the output.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zemt;
    if (size < 2) return 0;
    const ExitStatus end{(data[0] & 3) == 3 ? ExitStatus::Kind::Signalled : ExitStatus::Kind::Exited,
                         (data[0] & 3) == 0 ? 0 : 1};
    const HostSystem host = data[0] & 4 ? HostSystem::Windows : HostSystem::Posix;
    const RunPurpose purposes[] = {RunPurpose::Flash({}),
                                   RunPurpose::Flash({.verifySettings = true, .fuseBack = FuseChange{0xD0, 0xD8}}),
                                   RunPurpose::Flash({.verifySettings = false, .fuseBack = FuseChange{0xD0, 0xD8}}),
                                   RunPurpose::ReadFirst(), RunPurpose::FuseWrite()};
    const RunPurpose& purpose = purposes[(data[0] >> 3) % 5];
    const std::string output(reinterpret_cast<const char*>(data + 2), size - 2);

    std::deque<std::string> pieces;
    uint32_t state = data[1] * 2654435761u + 1;
    for (size_t at = 0; at < output.size();) {
        state = state * 1664525u + 1013904223u;
        const size_t length = 1 + (state >> 24) % 64;
        pieces.push_back(output.substr(at, length));
        at += length;
    }
    const Outcome whole = Run({output}, end, host, purpose);
    const Outcome cut = Run(pieces, end, host, purpose);
    if (!(whole == cut)) std::abort();
    if (!(RunAfterAStoppedRun(std::move(pieces), end, host, purpose) == whole)) std::abort();
    // Stage lines, a lost connection said once at the most, then one verdict:
    // "Done!" alone, and only for a clean exit (a verified flash is proof,
    // whatever was said before it), or "Faild!" with its reason and next
    // step. The reason is avrdude's own words, which may be anything,
    // "Done!" included. A read of the settings has no "Done!": it says
    // nothing after a clean exit, and a failure adds that nothing was
    // written; nor has a fuse run, which has no stage line either.
    const auto& lines = whole.status;
    using Kind = RunPurpose::Kind;
    const auto isStage = [&](const Text& line) {
        if (purpose.kind == Kind::ReadFirst) return line == ReadingSettingsLine();
        if (purpose.kind == Kind::FuseWrite) return false;
        const bool flash = line.starts_with("Writing firmware ") || line == Say(Message::Verifying);
        return flash || (line == Say(Message::VerifyingSettings) && purpose.VerifiesSettings()) ||
               (line == Say(Message::PuttingTheFuseBack) && purpose.after.fuseBack);
    };
    size_t stages = 0;
    while (stages < lines.size() && isStage(lines[stages])) ++stages;
    const bool lost = stages < lines.size() && lines[stages] == Say(Message::ConnectionLostMidRun);
    const size_t verdict = stages + (lost ? 1 : 0);
    const bool reads = purpose.kind != Kind::Flash;
    const bool done = reads ? verdict == lines.size() : verdict + 1 == lines.size() && lines[verdict] == "Done!";
    const bool failed = verdict + (reads ? 4 : 3) == lines.size() && lines[verdict] == "Firmware update: Faild!" &&
                        (!reads || lines.back() == Say(Message::NothingWritten));
    if (done == failed) std::abort();
    if (done && !end.Succeeded()) std::abort();
    if (whole.bar < 0 || whole.bar > 100) std::abort();
    return 0;
}
