// What a song change costs the window thread (the show tick that holds it) when the show has
// unsaved work: the copies' snapshot, the load of the next show and its newer-copy check. The
// copies themselves are written on the keeper's worker, which each iteration lets finish
// before the next (outside the time taken), so its disk time is never counted as the tick's. The argument is
// the work changed: 0 none, 1 the track file, 2 both files.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/seq_file.h"
#include "core/show_data.h"
#include "core/track_file.h"
#include "platform/message_service.h"
#include "platform/program_paths.h"
#include "playback/unsaved_copies.h"

using namespace spirelo;

namespace {

std::string g_dir;

// inTick: the copy waited for inside the timed part, as when it was written on the tick itself.
void SongChange(benchmark::State& state, bool inTick) {
    const int changed = int(state.range(0));
    auto d = MakeShowData();
    ResetShowData(*d);
    d->sNameFileProject = g_dir + "/park.trk";
    d->sNameFileSeq = g_dir + "/park.seq";
    if (!SaveTrackFile(*d) || !SaveSeqFile(*d)) state.SkipWithError("show not saved");
    d->sNameFileProject = g_dir + "/evening.trk";
    if (!SaveTrackFile(*d)) state.SkipWithError("show not saved");
    UnsavedCopies keeper(UnsavedCopies::kKeepPerFile);
    int song = 0;
    for (auto _ : state) {
        ++song;
        if (changed >= 1) d->TrackNames[0][0] = uint8_t('A' + song % 26);
        if (changed >= 2) d->HandLevel[7] = uint8_t(song);
        const auto start = std::chrono::steady_clock::now();
        keeper.KeepBeforeLoad(*d, true, false, LoadAsk::Automatic);
        OpenTrackFile(*d, g_dir + (song % 2 ? "/park.trk" : "/evening.trk"));
        NoteTrackSaved(*d);
        keeper.TakenUp(*d, true, false);
        if (inTick) keeper.WaitAll();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        keeper.WaitAll();
    }
}

void BM_SongChange(benchmark::State& state) { SongChange(state, false); }
void BM_SongChangeCopyInTick(benchmark::State& state) { SongChange(state, true); }

BENCHMARK(BM_SongChangeCopyInTick)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_SongChange)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    char tmpl[] = "/tmp/spirelo-bench-XXXXXX";
    if (!::mkdtemp(tmpl)) return 1;
    g_dir = tmpl;
    OverrideProgramFile(g_dir + "/Spirelo");
    InstallMessageService(std::make_shared<RecordingMessages>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(g_dir);
    return 0;
}
