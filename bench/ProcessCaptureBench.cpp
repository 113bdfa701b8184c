#include "Floor.hpp"
#include "RunToEnd.hpp"
#include "ScratchFolder.hpp"
#include "foundation/Processes.hpp"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

// Not a power of two, so a buffer that grows by doubling shows what it costs.
constexpr size_t kOutputBytes = 96u << 20;

// A file of varied bytes in a fresh temporary folder, written a block at a time so that making
// it leaves no large buffer in this process.
class OutputFile {
public:
    explicit OutputFile(size_t bytes)
        : folder(std::filesystem::temp_directory_path(), "capture-bench"),
          path(folder.path / "output") {
        std::ofstream file(path, std::ios::binary);
        std::vector<char> block(1u << 20);
        for (size_t written = 0; written < bytes; written += block.size()) {
            for (size_t i = 0; i < block.size(); ++i) {
                block[i] = static_cast<char>((written + i) * 2654435761u >> 24);
            }
            file.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
    }

    bench::ScratchFolder folder;
    std::string path;
};

const OutputFile& outputFile() {
    static const OutputFile file(kOutputBytes);
    return file;
}

long peakResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// How much this process's peak memory grows, per byte of output, over the first capture it
// makes: measured once, before anything else has raised the peak.
double peakGrowthPerByte() {
    static const double growth = [] {
        const auto before = peakResidentKilobytes();
        {
            const auto status = kelvara::runProcess("/bin/cat", {outputFile().path});
            benchmark::DoNotOptimize(status.output->data());
        }
        return static_cast<double>(peakResidentKilobytes() - before) * 1024 / kOutputBytes;
    }();
    return growth;
}

// A program's standard output captured and read back, set against cp copying the same bytes
// from file to file.
void CaptureOf96MiB(benchmark::State& state) {
    const auto& file = outputFile();
    const double growth = peakGrowthPerByte();
    const auto copy = (file.folder.path / "copy").string();
    bench::Floor floor([&] { bench::runToEnd({"/bin/cp", file.path.c_str(), copy.c_str()}); });
    bench::runAgainstFloor(state, floor, [&] {
        const auto status = kelvara::runProcess("/bin/cat", {file.path});
        benchmark::DoNotOptimize(status.output->data());
    });
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kOutputBytes));
    state.counters["peak_bytes_per_byte"] = growth;
}
BENCHMARK(CaptureOf96MiB)->Unit(benchmark::kMillisecond);

} // namespace

NOCTAVO_BENCHMARK_MAIN()
