// What every firmware file goes through before avrdude starts: read and
// checked into its flash image, then written in the one form avrdude is
// handed; a whole 256 KiB image in Intel HEX, against one plain pass over
// the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>

#include "intel_hex.h"
#include "firmware/firmware_file.h"
#include "firmware/intel_hex_form.h"

namespace zemt {
namespace {

const Text& FullImage() {
    static const Text hex = testing::IntelHex(testing::FirmwareImage(kFlashBytes, 5));
    return hex;
}

void ReadAndHandFullHex(benchmark::State& state) {
    for (auto _ : state) {
        const FirmwareFile read = ReadFirmwareFile(FullImage());
        if (!read.Good()) state.SkipWithError(read.what.c_str());
        const Text handed = IntelHexForm(read.image);
        benchmark::DoNotOptimize(handed.data());
    }
    state.counters["bytes"] = static_cast<double>(FullImage().size());
}

void ReadFullHex(benchmark::State& state) {
    for (auto _ : state) {
        const FirmwareFile read = ReadFirmwareFile(FullImage());
        benchmark::DoNotOptimize(read.what.data());
    }
}

// The least any check must do: touch every byte once, line by line.
void LineCountSameBytes(benchmark::State& state) {
    for (auto _ : state) {
        size_t lines = 0;
        for (const char *at = FullImage().data(), *end = at + FullImage().size();
             (at = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)))); ++at)
            ++lines;
        benchmark::DoNotOptimize(lines);
    }
}

BENCHMARK(ReadAndHandFullHex)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadFullHex)->Unit(benchmark::kMillisecond);
BENCHMARK(LineCountSameBytes)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zemt

BENCHMARK_MAIN();
