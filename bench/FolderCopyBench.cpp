#include "Floor.hpp"
#include "RunToEnd.hpp"
#include "ScratchFolder.hpp"
#include "foundation/FileOperations.hpp"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kFolders = 10;
constexpr int kFilesPerFolder = 100;

// The folder copied: 1,000 small files of 0.5 to 16 KiB in ten folders, in the machine's
// shared-memory folder, a tmpfs.
const fs::path& sourceFolder() {
    static const bench::ScratchFolder scratch("/dev/shm", "folder-copy-bench");
    static const fs::path folder = [] {
        const auto root = scratch.path / "album";
        std::vector<char> bytes(16 << 10);
        for (size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<char>(i * 2654435761u >> 24);
        }
        for (int f = 0; f < kFolders; ++f) {
            const auto inner = root / ("part-" + std::to_string(f));
            fs::create_directories(inner);
            for (int i = 0; i < kFilesPerFolder; ++i) {
                const auto size = 512 + (f * kFilesPerFolder + i) * 7919 % (bytes.size() - 512);
                std::ofstream(inner / ("photo-" + std::to_string(i) + ".jpg"), std::ios::binary)
                    .write(bytes.data(), static_cast<std::streamsize>(size));
            }
        }
        return root;
    }();
    return folder;
}

// Where the copies go: a folder beside this program, on the disk the build is on.
const fs::path& targetParent() {
    static const bench::ScratchFolder scratch(fs::read_symlink("/proc/self/exe").parent_path(),
                                              "folder-copy-bench");
    return scratch.path;
}

bool onOneFileSystem(const fs::path& one, const fs::path& other) {
    struct stat a {
    }, b{};
    return stat(one.c_str(), &a) == 0 && stat(other.c_str(), &b) == 0 && a.st_dev == b.st_dev;
}

// A folder of 1,000 small files copied from a tmpfs to the disk, set against `cp -a` of the same
// folder to the same disk (which leaves its copy unsynced). Each copy goes to a free name; what
// the copies made is removed before each timed copy, outside both timings.
void FolderOf1000FilesCopiedToDisk(benchmark::State& state) {
    const auto& source = sourceFolder();
    const auto& parent = targetParent();
    if (source.empty() || parent.empty() || onOneFileSystem(source, parent)) {
        state.SkipWithError("needs /dev/shm and the build's disk as two file systems");
        return;
    }
    const bench::ScratchFolder floorCopies(parent, "cp"), copies(parent, "copy");
    int floorCount = 0;
    bench::Floor floor([&] {
        const auto to = floorCopies.path / std::to_string(++floorCount);
        bench::runToEnd({"/bin/cp", "-a", source.c_str(), to.c_str()});
    });
    const auto target = kelvara::FilePath((copies.path / "album").string());
    bench::runAgainstFloor(
        state, floor, [&] { kelvara::copy(kelvara::FilePath(source.string()), target); },
        [&] {
            copies.empty();
            floorCopies.empty();
        });
    state.counters["files"] = kFolders * kFilesPerFolder;
}
BENCHMARK(FolderOf1000FilesCopiedToDisk)->Unit(benchmark::kMillisecond);

} // namespace

NOCTAVO_BENCHMARK_MAIN()
