// The scripts and tools under bench/ and tools/ run on this tree: each in a short form on the
// tests' own display, or, where a run would install packages and start sound servers, parsed
// and dry-run against what it reads.
#include "common/file_io.h"
#include "common/live_data.h"
#include "common/shared_section.h"
#include "tests/scratch_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using namespace spirelo;

namespace {

const fs::path kSource = SPIRELO_SOURCE_DIR;
const fs::path kBuild = SPIRELO_BUILD_DIR;
const fs::path kBin = kBuild / "bin";

struct Ended {
    int status = -1;   // the exit status; -1 when it had to be killed
    std::string output;
};

// Runs argv in a process group of its own, with `env` added to the test's environment, for at
// most `seconds`; stdout and stderr together.
Ended RunFor(const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& env,
           const fs::path& dir, double seconds) {
    const std::string out = dir / "output.txt";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, 0);
        for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        _exit(127);
    }
    Ended r;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            ADD_FAILURE() << argv[0] << " still ran after " << seconds << " s";
            status = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(-pid, SIGKILL);   // anything it left behind
    if (status != -1) r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    ReadWholeFile(out, r.output);
    return r;
}

// The programs a script starts take the test process's section names; none outlives the test.
struct Sections {
    ~Sections() {
        for (const std::string& name : {DmxSectionName(), SpectrumSectionName()}) {
            SharedSection::unlink(name);
            SharedSection::unlink(OwnSectionName(name));
        }
    }
};

// Width and height of a PNG, from its header; 0x0 when it is none.
std::pair<unsigned, unsigned> PngSize(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char h[24] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    if (!in || h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return {0, 0};
    auto be = [&](int at) { return unsigned(h[at]) << 24 | unsigned(h[at + 1]) << 16 | unsigned(h[at + 2]) << 8 | h[at + 3]; };
    return {be(16), be(20)};
}

// The tests' virtual screen (scripts/test starts them on one): the scripts take it rather than
// start a virtual screen of their own, which could race another for a display number.
std::string Display() {
    const char* d = std::getenv("DISPLAY");
    return d ? d : "";
}

}  // namespace

// Every shell script parses; the one that needs sound servers checks its inputs without them:
// the probe's source and the engine calls it makes, the libraries it links, the commands it runs.
TEST(Scripts, ParseAndTheSoundServerBenchDryRuns) {
    int scripts = 0;
    for (const char* folder : {"bench", "tools"}) {
        for (const auto& entry : fs::recursive_directory_iterator(kSource / folder)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path());
            std::string first;
            std::getline(in, first);
            if (first.rfind("#!", 0) != 0 || first.find("sh") == std::string::npos) continue;
            SCOPED_TRACE(entry.path().string());
            EXPECT_EQ(::access(entry.path().c_str(), X_OK), 0) << "not executable";
            test::ScratchFolder dir("spirelo-scripts");
            const Ended r = RunFor({"bash", "-n", entry.path().string()}, {}, dir.path(), 60);
            EXPECT_EQ(r.status, 0) << r.output;
            ++scripts;
        }
    }
    EXPECT_GE(scripts, 3);   // controller-timing, heard-position, readme-pictures

    test::ScratchFolder dir("spirelo-scripts");
    const Ended r = RunFor({(kSource / "bench/heard-position").string(), "2"},
                         {{"DRY_RUN", "1"}, {"BUILD_DIR", kBuild.string()}}, dir.path(), 60);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("would install: "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("2 runs of 5 s"), std::string::npos) << r.output;
}

// The figures bench/README.md quotes: the show tick's and the output cycle's rates, and the show
// step's lag, from a short run of the demo show.
TEST(Scripts, ControllerTimingPrintsItsFigures) {
    if (!SPIRELO_BENCH_BUILT)
        GTEST_SKIP() << "bench/ is not built here (the sanitizer build): its figures would be the sanitizers'";
    if (Display().empty()) GTEST_SKIP() << "needs the tests' X display (scripts/test gives one)";
    Sections sections;
    test::ScratchFolder dir("spirelo-scripts");
    const Ended r = RunFor({(kSource / "bench/controller-timing").string(), "2"},
                         {{"USE_DISPLAY", Display()}, {"WARMUP", "1"}, {"BUILD_DIR", kBuild.string()},
                          {"TMPDIR", dir.path()}},
                         dir.path(), 120);
    ASSERT_EQ(r.status, 0) << r.output;
    for (const char* series : {"show tick", "output cycle"}) {
        const std::regex line(std::string(series) + R"(: \d+ intervals over [0-9.]+ s, mean rate [0-9.]+ Hz)");
        EXPECT_TRUE(std::regex_search(r.output, line)) << r.output;
    }
    EXPECT_NE(r.output.find("show step behind the heard position: at most"), std::string::npos) << r.output;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_NE(entry.path().filename().string().rfind("spirelo-timing-", 0), 0u) << "its scratch folder was left";
}

// The README's pictures, taken after a short play into a scratch folder.
TEST(Scripts, ReadmePicturesTakesBothPictures) {
    if (Display().empty()) GTEST_SKIP() << "needs the tests' X display (scripts/test gives one)";
    Sections sections;
    test::ScratchFolder dir("spirelo-scripts");
    const fs::path out = fs::path(dir.path()) / "pictures";
    const Ended r = RunFor({(kSource / "tools/readme-pictures").string(), kBuild.string(), out.string()},
                         {{"USE_DISPLAY", Display()}, {"PLAY_SECONDS", "3"}, {"TMPDIR", dir.path()}}, dir.path(), 180);
    ASSERT_EQ(r.status, 0) << r.output;
    for (const char* name : {"controller.png", "glimmora.png"}) {
        const auto [w, h] = PngSize(out / name);
        EXPECT_EQ(w, 1024u) << name;
        EXPECT_GT(h, 100u) << name;
    }
}

// The tools as their headers tell to run them: the show's pictures, the engine on the null output
// playing the demo's music, and the timing report of a known file.
TEST(Scripts, ToolsRun) {
    test::ScratchFolder dir("spirelo-scripts");
    fs::create_directories(dir / "bmp");
    Ended r = RunFor({(kBin / "show-pictures").string(), dir / "bmp", dir / "colors.jpg"}, {},
                   dir.path(), 60);
    EXPECT_EQ(r.status, 0) << r.output;
    for (int i = 0; i < 12; ++i) {
        const fs::path bmp = fs::path(dir.path()) / "bmp" / ((i < 10 ? "0" : "") + std::to_string(i) + ".bmp");
        EXPECT_TRUE(fs::is_regular_file(bmp)) << bmp;
    }
    EXPECT_GT(fs::file_size(dir / "colors.jpg"), 1000u);

    r = RunFor({(kBin / "demo-show").string(), dir / "show"}, {}, dir.path(), 60);
    ASSERT_EQ(r.status, 0) << r.output;
    r = RunFor({(kBin / "audio-probe").string(), dir / "show/demo.mp3", "0.3", "50"},
               {{"SPIRELO_AUDIO", "null"}}, dir.path(), 60);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("output null at 44100 Hz"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("; 0 steps back"), std::string::npos) << r.output;

    // Ticks every 10 ms and output cycles every 15 ms over two seconds; the first second skipped.
    {
        std::ofstream t(dir / "timing.txt");
        for (long long ns = 0; ns <= 2000000000LL; ns += 10000000) t << "T " << ns << " " << ns / 10000000 << " " << ns / 10000000 + (ns % 40000000 == 0 ? 2 : 0) << "\n";
        for (long long ns = 0; ns <= 2000000000LL; ns += 15000000) t << "D " << ns << " 0 0\n";
    }
    r = RunFor({(kBin / "timing-report").string(), dir / "timing.txt", "1"}, {}, dir.path(), 60);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("show tick: 100 intervals over 1.0 s, mean rate 100.00 Hz"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("output cycle: 66 intervals over 1.0 s"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("at most 2 step(s) over 101 ticks; 26 tick(s) more than one step behind"), std::string::npos)
        << r.output;
    r = RunFor({(kBin / "timing-report").string(), dir / "none.txt"}, {}, dir.path(), 60);
    EXPECT_EQ(r.status, 1) << r.output;
}
