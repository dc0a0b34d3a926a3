// MD5 of an audio payload as the metadata engine computes it: 64 KiB blocks,
// the way a data chunk is read from the file.
#include "Md5.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{
void md5OfPayload(benchmark::State& state)
{
    const auto payloadBytes = static_cast<std::size_t>(state.range(0));
    constexpr std::size_t blockBytes = 65536;
    std::vector<std::uint8_t> payload(payloadBytes);
    std::uint32_t noise = 1;
    for (std::uint8_t& byte : payload)
    {
        noise = noise * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(noise >> 24);
    }
    for (auto _ : state)
    {
        Md5Context context;
        md5_init(context);
        for (std::size_t offset = 0; offset < payloadBytes; offset += blockBytes)
        {
            md5_update(context, payload.data() + offset, std::min(blockBytes, payloadBytes - offset));
        }
        benchmark::DoNotOptimize(md5_final(context));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(payloadBytes));
    // One minute of 48 kHz stereo 24-bit audio is 17.28 MB.
    state.counters["min_audio_per_s"] = benchmark::Counter(
        static_cast<double>(payloadBytes) / 17'280'000.0 * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
}
BENCHMARK(md5OfPayload)->Arg(1 << 20)->Arg(64 << 20)->Unit(benchmark::kMillisecond);
} // namespace
