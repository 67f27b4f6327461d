// A save into a folder where another user planted names of the save's temporary-file pattern
// (100,000 of them), against the same save in a folder without them. The folder is listed
// once per run: "first save" is the save that lists it, the timed loop the saves after it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/file_io.h"

using namespace spirelo;

namespace {

struct Folder {
    std::string path;
    double firstSaveMs = 0;
    ~Folder() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

// Made once per count: planting takes seconds. As root the names are another user's (as the
// attack has them); otherwise the runner's own, of another target, which the sweep looks at the same way.
Folder& FolderWith(int planted) {
    static std::map<int, Folder> folders;
    Folder& f = folders[planted];
    if (!f.path.empty()) return f;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench-save-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) std::abort();
    f.path = buf.data();
    const bool root = ::geteuid() == 0;
    for (int i = 0; i < planted; ++i) {
        char name[80];
        std::snprintf(name, sizeof name, "%s/.%s.%06d%s", f.path.c_str(), root ? "show.seq" : "other.seq", i, kTempSuffix);
        const int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) std::abort();
        if (root && ::fchown(fd, 65534, 65534) != 0) std::abort();
        ::close(fd);
    }
    const std::vector<char> show(64 * 1024, 's');
    const auto start = std::chrono::steady_clock::now();
    if (!WriteFileAtomic(f.path + "/show.seq", show.data(), show.size())) std::abort();
    f.firstSaveMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return f;
}

void BM_SaveAmongPlantedNames(benchmark::State& state) {
    Folder& f = FolderWith(static_cast<int>(state.range(0)));
    const std::vector<char> show(64 * 1024, 's');
    const std::string target = f.path + "/show.seq";
    for (auto _ : state) {
        if (!WriteFileAtomic(target, show.data(), show.size())) state.SkipWithError("save failed");
    }
    state.counters["first_save_ms"] = f.firstSaveMs;
}
BENCHMARK(BM_SaveAmongPlantedNames)->Arg(0)->Arg(100000)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
