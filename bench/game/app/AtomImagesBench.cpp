// The atom and explosion images as the loader makes them: cold (no cache: generated and the cache
// written), warm (read from the cache) and generated without any cache. The peer is the plain read
// of the cache file's bytes into memory, the floor under the warm load.
#include "framework/graphics/DisplayDevice.h"
#include "game/app/AtomImages.h"
#include "game/app/ImagePool.h"

#include "AtomImagesLoading.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The generated data tree of this build (unless MOLTRIX_DATA names another) and a cache folder of
// the benchmark's own, removed at exit.
struct BenchFolders {
    BenchFolders() {
        ::setenv("MOLTRIX_DATA", MOLTRIX_DATA_TREE, 0);
        std::string pattern = (fs::temp_directory_path() / "moltrix-atoms-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            cacheFolder = pattern;
        }
    }
    ~BenchFolders() {
        std::error_code ec;
        fs::remove_all(cacheFolder, ec);
    }
    fs::path cacheFolder;
};

fs::path CacheFile() {
    static const BenchFolders folders;
    return folders.cacheFolder / "Atoms.WAD";
}

// Every generator call in the loader's order, with the images the loader hands it.
AtomImageGenerator::CacheMode MakeAtomImages(const fs::path& cacheFile) {
    Kivo::DisplayDevice device(Kivo::DisplayFormat::XRGB8888());
    ImagePool pool(&device, nullptr);
    AtomImages images;
    AtomImageGenerator generator(pool, images, nullptr, cacheFile);
    generator.OpenCache();
    const AtomImageGenerator::CacheMode mode = generator.GetCacheMode();
    MakeAtomImagesAfterOpen(pool, generator);
    return mode;
}

void Cold(benchmark::State& state) {
    for (auto _ : state) {
        std::error_code ec;
        fs::remove(CacheFile(), ec);
        if (MakeAtomImages(CacheFile()) != AtomImageGenerator::CacheMode::Writing) {
            state.SkipWithError("the cache could not be written");
        }
    }
}

void Warm(benchmark::State& state) {
    MakeAtomImages(CacheFile());
    for (auto _ : state) {
        if (MakeAtomImages(CacheFile()) != AtomImageGenerator::CacheMode::Reading) {
            state.SkipWithError("the cache was not read");
        }
    }
}

void GeneratedOnly(benchmark::State& state) {
    for (auto _ : state) {
        MakeAtomImages(fs::path());
    }
}

void PeerReadCacheBytes(benchmark::State& state) {
    MakeAtomImages(CacheFile());
    std::vector<char> bytes(fs::file_size(CacheFile()));
    for (auto _ : state) {
        std::ifstream in(CacheFile(), std::ios::binary);
        in.read(bytes.data(), std::streamsize(bytes.size()));
        benchmark::DoNotOptimize(bytes.data());
    }
}

} // namespace

BENCHMARK(Cold)->Unit(benchmark::kMillisecond);
BENCHMARK(Warm)->Unit(benchmark::kMillisecond);
BENCHMARK(GeneratedOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(PeerReadCacheBytes)->Unit(benchmark::kMillisecond);
