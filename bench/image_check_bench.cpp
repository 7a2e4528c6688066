// The check that every firmware file passes before avrdude starts: a whole
// 256 KiB image in Intel HEX, against one plain pass over the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>

#include "intel_hex.h"
#include "run/image_check.h"

namespace zemt {
namespace {

const Text& FullImage() {
    static const Text hex = testing::IntelHex(testing::FirmwareImage(kFlashBytes, 5));
    return hex;
}

void ImageCheckFullHex(benchmark::State& state) {
    for (auto _ : state) {
        const ImageCheck check = CheckFirmwareImage(FullImage());
        benchmark::DoNotOptimize(check.fault.data());
        if (!check.Good()) state.SkipWithError(check.fault.c_str());
    }
    state.counters["bytes"] = static_cast<double>(FullImage().size());
}

// The least any check must do: touch every byte once, line by line.
void LineCountSameBytes(benchmark::State& state) {
    for (auto _ : state) {
        size_t lines = 0;
        for (const char* at = FullImage().data(), *end = at + FullImage().size();
             (at = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)))); ++at)
            ++lines;
        benchmark::DoNotOptimize(lines);
    }
}

BENCHMARK(ImageCheckFullHex)->Unit(benchmark::kMillisecond);
BENCHMARK(LineCountSameBytes)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zemt

BENCHMARK_MAIN();
