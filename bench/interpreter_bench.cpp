// The cost of one interpreter pass and of one append against the size of the
// raw log, which holds every run since start-up.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "platform/posix/posix_large_memory.h"
#include "run_reader.h"

namespace zemt {
namespace {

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

using bench::RunReader;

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
