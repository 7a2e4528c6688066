// The cost of one interpreter pass and of one append against the size of the
// raw log, which holds every run since start-up.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "fakes.h"
#include "platform/posix/posix_large_memory.h"
#include "run/interpret_raw_log.h"

namespace zemt {
namespace {

using HeldBar = testing::FakeBar;
using NullField = testing::FakeField;
using NullStatusLog = testing::FakeStatusLog;

const Text& Fixture() {
    static const Text text = [] {
        std::ifstream in(ZEMT_FIXTURE_DIR "/7.1-ok.txt", std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }();
    return text;
}

// A log of about the given size made of whole runs; the run being read is the last.
void FillWithRuns(RawLog& log, size_t bytes) {
    while (log.Size() + Fixture().size() < bytes) log.Append(Fixture());
}

// A run's reading of one log, from the line where the next byte lands.
struct RunReader {
    explicit RunReader(RawLog& log) : lines(log), controls{log, lineIndex, barField, bar, status} {}
    void Pass() { InterpretRawLog(lines, controls, reading, verdict); }

    const RunLines lines;
    NullField lineIndex, barField;
    HeldBar bar;
    NullStatusLog status;
    RunVerdict verdict{status, bar, HostSystem::Posix};
    RunReading reading;
    RunControls controls;
};

void InterpreterPass(benchmark::State& state) {
    RawLog log;
    FillWithRuns(log, static_cast<size_t>(state.range(0)));
    RunReader reader(log);
    log.Append(Fixture().substr(0, Fixture().find("Writing | ") + 40));  // mid-way through writing
    for (auto _ : state) reader.Pass();
}

void AppendChunk(benchmark::State& state) {
    RawLog log;
    FillWithRuns(log, static_cast<size_t>(state.range(0)));
    const Text chunk = Fixture().substr(0, 2400);
    for (auto _ : state) log.Append(chunk);
}

// 64 MiB of runs, as the capture gets them in 2400-byte reads, with and
// without the interpreter: the capture's own work, without the pipe.
void CaptureWithoutPipe(benchmark::State& state) {
    Text stream;
    while (stream.size() < (64u << 20)) stream += Fixture();
    PosixLargeMemory largeMemory;
    for (auto _ : state) {
        RawLog log(RawLog::kDefaultBlockSize, &largeMemory);
        RunReader reader(log);
        for (size_t at = 0; at < stream.size(); at += 2400) {
            log.Append(stream.data() + at, std::min<size_t>(2400, stream.size() - at));
            if (state.range(0)) reader.Pass();
        }
    }
}

BENCHMARK(CaptureWithoutPipe)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(InterpreterPass)->Arg(100)->Arg(10000)->Arg(1000000)->Arg(10000000);
BENCHMARK(AppendChunk)->Iterations(20000)->Arg(100)->Arg(10000)->Arg(1000000)->Arg(10000000);

}  // namespace
}  // namespace zemt

BENCHMARK_MAIN();
