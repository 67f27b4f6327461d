// The built programs as an operator or a service manager starts and ends them: SIGTERM or SIGHUP
// while a start-up box waits ends each with its settings saved; a second SIGTERM ends a close that
// hangs; the controller leaves the wire dark at its end; without a desktop each says so (with Qt's
// reason when a display was named) and exits with status 1.
#include "common/file_io.h"
#include "common/ini_file.h"
#include "common/live_data.h"
#include "common/shared_section.h"
#include "dmx/usb_frame.h"
#include "tests/scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <grp.h>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using namespace spirelo;

namespace {

using Clock = std::chrono::steady_clock;

bool WaitUntil(const std::function<bool()>& done, double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

std::string Slurp(const std::string& path) {
    std::string s;
    ReadWholeFile(path, s);
    return s;
}

// One program copied into a folder of its own, so its settings are written beside it.
struct Program {
    test::ScratchFolder dir{"spirelo-programs"};
    std::string exe;
    pid_t pid = -1;
    int status = 0;

    explicit Program(const char* name) {
        fs::create_directories(dir / "bin");
        fs::create_directories(dir / "run");
        ::chmod((dir / "run").c_str(), 0700);
        exe = dir / ("bin/" + std::string(name));
        fs::copy_file(fs::path(SPIRELO_BIN_DIR) / name, exe);
    }
    ~Program() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
        // The live-data sections it made under the test process's suffix go with it.
        for (const std::string& name : {DmxSectionName(), SpectrumSectionName()}) {
            SharedSection::unlink(name);
            SharedSection::unlink(OwnSectionName(name));
        }
    }
    std::string file(const std::string& name) const { return dir / ("bin/" + name); }
    std::string bin(const std::string& name) const { return file(name); }
    uid_t runAs = 0;   // another account to run it as (its folder given to it), when not 0
    gid_t runAsGroup = 0;
    void giveTo(uid_t uid, gid_t gid) {
        runAs = uid;
        runAsGroup = gid;
        for (const auto& e : fs::recursive_directory_iterator(dir.path())) ::lchown(e.path().c_str(), uid, gid);
        ::chown(dir.path().c_str(), uid, gid);
    }

    // The test's environment less `drop`, plus `add`; `args` after the program's name.
    void start(const std::vector<std::string>& drop, const std::vector<std::string>& add,
               std::vector<std::string> args = {}) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string kv = *e;
            bool dropped = false;
            for (const auto& d : drop) dropped = dropped || kv.rfind(d + "=", 0) == 0;
            if (!dropped) env.push_back(kv);
        }
        // `add` wins over these: the first of two entries is the one a program reads.
        for (const std::string& kv : {"XDG_RUNTIME_DIR=" + (dir / "run"), "XDG_CONFIG_HOME=" + (dir / "config"),
                                      std::string("SPIRELO_AUDIO=null"), std::string("SPIRELO_USB=simulated")}) {
            const std::string key = kv.substr(0, kv.find('=') + 1);
            if (std::none_of(add.begin(), add.end(), [&](const std::string& a) { return a.rfind(key, 0) == 0; }))
                env.push_back(kv);
        }
        for (const auto& a : add) env.push_back(a);
        const std::string out = dir / "output.txt";
        pid = ::fork();
        if (pid == 0) {
            int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            int null = ::open("/dev/null", O_RDONLY);
            ::dup2(null, 0);
            // Started as from a terminal, even when this test run has SIGHUP ignored (nohup), in a
            // process group of its own as a terminal's job is.
            ::signal(SIGHUP, SIG_DFL);
            ::setpgid(0, 0);
            if (runAs != 0 && (::setgroups(0, nullptr) != 0 || ::setgid(runAsGroup) != 0 || ::setuid(runAs) != 0)) _exit(126);
            std::vector<char*> envp;
            for (auto& kv : env) envp.push_back(kv.data());
            envp.push_back(nullptr);
            std::vector<char*> argv{exe.data()};
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execve(exe.c_str(), argv.data(), envp.data());
            _exit(127);
        }
    }
    bool ended(double seconds) {
        return WaitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid && (pid = -1, true); }, seconds);
    }
    std::string output() const { return Slurp(dir / "output.txt"); }
};

const std::vector<std::string> kNoDesktop = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
// Offscreen, as a service's start would be: with no display named it loads no GL driver either.
const std::vector<std::string> kOffscreen = {"QT_QPA_PLATFORM=offscreen"};

// Runs argv to its end (at most a minute) with the test's environment plus `add`, its output
// in `out`; the exit status, or -1 when it did not end by itself.
int RunToEnd(std::vector<std::string> argv, const std::vector<std::string>& add, const std::string& out) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    for (const auto& a : add) env.push_back(a);
    const pid_t pid = ::fork();
    if (pid == 0) {
        int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        std::vector<char*> args, envp;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        for (auto& kv : env) envp.push_back(kv.data());
        envp.push_back(nullptr);
        ::execve(args[0], args.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    if (!WaitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 60)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(Programs, SpireloEndsOnSigtermOrSighupWhileAStartBoxWaitsWithItsSettingsSaved) {
    // SIGHUP: the terminal that started it was closed.
    for (int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        Program p("Spirelo");
        // A track file of a size no version wrote: its box waits at the start.
        std::ofstream(p.file("Spirelo.trk")) << "0123456789";
        p.start(kNoDesktop, kOffscreen);
        ASSERT_TRUE(WaitUntil([&] { return Slurp(p.file("Spirelo.Log")).find("Unknown_file_size") != std::string::npos; }, 30))
            << p.output();
        ASSERT_EQ(::kill(p.pid, sig), 0);
        ASSERT_TRUE(p.ended(20)) << "still running after the signal\n" << p.output();
        ASSERT_TRUE(WIFEXITED(p.status)) << p.output();
        EXPECT_EQ(WEXITSTATUS(p.status), 0) << p.output();
        IniFile ini(p.file("Spirelo.ini"));
        EXPECT_FALSE(ini.readString("AreaTime", "Closed", "").empty()) << Slurp(p.file("Spirelo.ini"));
    }
}

TEST(Programs, GlimmoraEndsOnSigtermOrSighupWhileAStartBoxWaitsWithItsSettingsSaved) {
    // Offscreen as a service would start it, and on the X display when the test has one.
    std::vector<std::pair<std::vector<std::string>, int>> runs = {{kOffscreen, SIGTERM}, {kOffscreen, SIGHUP}};
    if (const char* display = std::getenv("DISPLAY"); display && *display)
        runs.push_back({{"QT_QPA_PLATFORM=xcb", std::string("DISPLAY=") + display, "LIBGL_ALWAYS_SOFTWARE=1"}, SIGTERM});
    for (const auto& [platform, sig] : runs) {
        SCOPED_TRACE(platform.front() + " " + strsignal(sig));
        Program p("Glimmora");
        {
            // The last layout is gone: its "not found" box waits at the start.
            IniFile ini(p.file("Glimmora.ini"));
            ini.writeString("File", "LastFile", p.dir / "gone.a3d");
            ini.writeInteger("Button", "WaterOn", 1);
            ASSERT_TRUE(ini.save());
        }
        p.start(kNoDesktop, platform);
        // The open count is written back before the layout window opens the layout.
        ASSERT_TRUE(WaitUntil([&] { return IniFile(p.file("Glimmora.ini")).readInteger("AreaCount", "CountOpen", 0) == 2; }, 30))
            << p.output();
        ASSERT_EQ(::kill(p.pid, sig), 0);
        ASSERT_TRUE(p.ended(20)) << "still running after the signal\n" << p.output();
        ASSERT_TRUE(WIFEXITED(p.status)) << p.output();
        EXPECT_EQ(WEXITSTATUS(p.status), 0) << p.output();
        IniFile ini(p.file("Glimmora.ini"));
        EXPECT_TRUE(ini.hasKey("SavePos", "Zoom")) << Slurp(p.file("Glimmora.ini"));   // the main window's close
        EXPECT_TRUE(ini.hasKey("FormSet", "Kollectors")) << Slurp(p.file("Glimmora.ini"));   // the layout window's end
        EXPECT_TRUE(ini.readBool("Button", "WaterOn", false));
    }
}

namespace {

// The frames the simulated interface received, in order.
std::vector<DecodedDmxUsbFrame> Frames(const std::string& path) {
    std::vector<uint8_t> bytes;
    ReadWholeFile(path, bytes);
    return DecodeDmxUsbFrames(bytes, false);
}

bool AllDark(const DecodedDmxUsbFrame& f) {
    return std::all_of(f.levels + 1, f.levels + 513, [](uint8_t v) { return v == 0; });
}

bool AnyFull(const DecodedDmxUsbFrame& f) {
    return std::any_of(f.levels + 1, f.levels + 513, [](uint8_t v) { return v == 255; });
}

// The controller started, its frames recorded in `frames`: on the demo show beside Glimmora, back
// once a level at 255 reached the wire (`lit`), or on nothing, back once a frame did.
// The demo show in the program's folder, its settings beside both programs.
void Demo(Program& p) {
    for (const char* name : {"Spirelo", "Glimmora"})
        if (!fs::exists(p.file(name))) fs::copy_file(fs::path(SPIRELO_BIN_DIR) / name, p.file(name));
    ASSERT_EQ(std::system(((fs::path(SPIRELO_BIN_DIR) / "demo-show").string() + " " + (p.dir / "show") + " " +
                           (p.dir / "bin") + " > " + (p.dir / "demo.log") + " 2>&1").c_str()),
              0);
}

void StartController(Program& p, const std::string& frames, std::vector<std::string> add, bool lit) {
    if (lit) Demo(p);
    add.push_back("SPIRELO_USB=simulated:" + frames);
    p.start(kNoDesktop, add);
    ASSERT_TRUE(WaitUntil([&] {
        const auto f = Frames(frames);
        return !f.empty() && (!lit || AnyFull(f.back()));
    }, 60)) << (lit ? "no level at 255 reached the wire\n" : "no frame reached the wire\n") << p.output();
}

template <class Run>
std::string Closed(const Run& r) {
    return IniFile(r.bin("Spirelo.ini")).readString("AreaTime", "Closed", "");
}

void SleepUntil(Clock::time_point t) { std::this_thread::sleep_until(t); }

const char* const kCutShort = "a second stop signal during the close";

}  // namespace

// An interface repeats its last frame: whatever ends the controller while a scene drives pumps
// and spots at 255, the last frame on the wire is all zeros. A second SIGTERM two seconds into a
// close that hangs ends it at once, with the settings that close had saved, also when the window
// thread was busy and never took the first one.
TEST(Programs, SpireloLeavesTheWireDarkAtEveryEnd) {
    enum Kind { Sigterm, Hangs, HeldBeforeTheClose };
    for (Kind kind : {Sigterm, Hangs, HeldBeforeTheClose}) {
        SCOPED_TRACE(kind == Sigterm ? "SIGTERM"
                     : kind == Hangs ? "second SIGTERM during a close that hangs"
                                     : "second SIGTERM while the window thread has not taken the first");
        Program p("Spirelo");
        const std::string frames = p.dir / "frames.bin";
        std::vector<std::string> add = kOffscreen;
        if (kind != Sigterm) add.insert(add.end(), {"SPIRELO_TEST_HOOKS=1", "SPIRELO_CLOSE_HANGS=1"});
        if (kind == HeldBeforeTheClose) add.push_back("SPIRELO_SIGNAL_HELD_MS=600000");
        StartController(p, frames, add, true);

        const auto first = Clock::now();
        ASSERT_EQ(::kill(p.pid, SIGTERM), 0);
        if (kind == Hangs) {
            ASSERT_TRUE(WaitUntil([&] { return !Closed(p).empty(); }, 30)) << p.output();
        }
        if (kind != Sigterm) {
            SleepUntil(first + std::chrono::seconds(2));
            EXPECT_FALSE(p.ended(0)) << "the close was to hang\n" << p.output();
            ASSERT_EQ(::kill(p.pid, SIGTERM), 0);
        }
        ASSERT_TRUE(p.ended(20)) << "still running after the signal\n" << p.output();
        if (kind != Sigterm) {
            ASSERT_TRUE(WIFSIGNALED(p.status)) << p.output();
            EXPECT_EQ(WTERMSIG(p.status), SIGTERM);
            EXPECT_NE(p.output().find(std::string("Spirelo: ") + kCutShort + "; ending at once"), std::string::npos)
                << p.output();
        } else {
            ASSERT_TRUE(WIFEXITED(p.status)) << p.output();
            EXPECT_EQ(WEXITSTATUS(p.status), 0) << p.output();
        }
        EXPECT_NE(p.output().find("Spirelo: closing; a second Ctrl-C ends at once\n"), std::string::npos) << p.output();
        EXPECT_EQ(Closed(p).empty(), kind == HeldBeforeTheClose);
        const auto f = Frames(frames);
        ASSERT_GE(f.size(), 2u);
        EXPECT_TRUE(AllDark(f.back())) << "the last of " << f.size() << " frames is not dark";
        EXPECT_TRUE(AnyFull(f[f.size() - 2]));
    }
}

// Without OpenGL (the offscreen platform, as a service without a display may start it) Glimmora
// ends where its 3D view is first shown, on the demo's layout: one line, status 1, and the
// settings its close and its layout window's end save.
TEST(Programs, GlimmoraWithoutOpenGLSaysSoInOneLineAndEndsWithOne) {
    Program p("Glimmora");
    fs::copy_file(fs::path(SPIRELO_BIN_DIR) / "Spirelo", p.file("Spirelo"));
    ASSERT_EQ(RunToEnd({fs::path(SPIRELO_BIN_DIR) / "demo-show", p.dir / "show", p.dir / "bin"}, {}, p.dir / "demo.txt"), 0)
        << Slurp(p.dir / "demo.txt");
    ASSERT_FALSE(IniFile(p.file("Glimmora.ini")).hasKey("SavePos", "Heading"));
    p.start(kNoDesktop, kOffscreen);
    ASSERT_TRUE(p.ended(30)) << p.output();
    ASSERT_TRUE(WIFEXITED(p.status)) << "ended by signal " << WTERMSIG(p.status) << "\n" << p.output();
    EXPECT_EQ(WEXITSTATUS(p.status), 1);
    const std::string out = p.output();
    const std::string line = "Glimmora: the 3D view found no OpenGL on the \"offscreen\" platform; run it on a desktop, "
                             "or on a virtual one: xvfb-run -a " + p.exe + "\n";
    const size_t at = out.find(line);
    EXPECT_NE(at, std::string::npos) << out;
    EXPECT_EQ(out.find("Glimmora:", at + 1), std::string::npos) << "one line\n" << out;
    IniFile ini(p.file("Glimmora.ini"));
    EXPECT_TRUE(ini.hasKey("SavePos", "Heading")) << Slurp(p.file("Glimmora.ini"));   // the main window's close
    EXPECT_TRUE(ini.hasKey("FormSet", "Kollectors")) << Slurp(p.file("Glimmora.ini"));   // the layout window's end
    EXPECT_EQ(ini.readString("File", "LastFile", ""), p.dir / "show/demo.a3d");
}

// Signals of one burst are one stop: the sender's own repeat, a terminal's group and a script's
// forward, `timeout` or a supervisor signalling the process and then its group. The close is
// whole even while the window thread is busy when they come.
TEST(Programs, SpireloTakesABurstOfStopSignalsAsOneStop) {
    const struct {
        const char* what;
        std::function<void(pid_t)> send;
    } cases[] = {
        {"two SIGTERMs 1 ms apart",
         [](pid_t pid) {
             ::kill(pid, SIGTERM);
             std::this_thread::sleep_for(std::chrono::milliseconds(1));
             ::kill(pid, SIGTERM);
         }},
        {"a hundred SIGTERMs at once",
         [](pid_t pid) {
             for (int k = 0; k < 100; ++k) ::kill(pid, SIGTERM);
         }},
        {"SIGINT to its group, then SIGTERM to it",
         [](pid_t pid) {
             ::kill(-pid, SIGINT);
             ::kill(pid, SIGTERM);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Program p("Spirelo");
        const std::string frames = p.dir / "frames.bin";
        std::vector<std::string> add = kOffscreen;
        add.insert(add.end(), {"SPIRELO_TEST_HOOKS=1", "SPIRELO_SIGNAL_HELD_MS=1500"});
        StartController(p, frames, add, false);
        ASSERT_TRUE(Closed(p).empty());
        c.send(p.pid);
        ASSERT_TRUE(p.ended(30)) << "still running after the signals\n" << p.output();
        ASSERT_TRUE(WIFEXITED(p.status)) << p.output();
        EXPECT_EQ(WEXITSTATUS(p.status), 0) << p.output();
        EXPECT_FALSE(Closed(p).empty()) << p.output();
        EXPECT_EQ(p.output().find(kCutShort), std::string::npos) << p.output();
    }
}

// Glimmora on the tests' X display: without OpenGL (offscreen) it would end at its start.
std::vector<std::string> GlimmoraOnTheDisplay() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return {};
    return {"QT_QPA_PLATFORM=xcb", std::string("DISPLAY=") + display, "LIBGL_ALWAYS_SOFTWARE=1"};
}

TEST(Programs, GlimmoraEndsAtOnceOnASecondSigtermDuringACloseThatHangs) {
    std::vector<std::string> add = GlimmoraOnTheDisplay();
    if (add.empty()) GTEST_SKIP() << "needs the tests' virtual screen (DISPLAY)";
    Program p("Glimmora");
    add.insert(add.end(), {"SPIRELO_TEST_HOOKS=1", "SPIRELO_CLOSE_HANGS=1"});
    p.start(kNoDesktop, add);
    ASSERT_TRUE(WaitUntil([&] { return IniFile(p.file("Glimmora.ini")).readInteger("AreaCount", "CountOpen", 0) == 2; }, 30))
        << p.output();
    const auto first = Clock::now();
    ASSERT_EQ(::kill(p.pid, SIGTERM), 0);
    ASSERT_TRUE(WaitUntil([&] { return IniFile(p.file("Glimmora.ini")).hasKey("SavePos", "Zoom"); }, 30)) << p.output();
    SleepUntil(first + std::chrono::seconds(2));
    EXPECT_FALSE(p.ended(0)) << "the close was to hang\n" << p.output();
    ASSERT_EQ(::kill(p.pid, SIGTERM), 0);
    ASSERT_TRUE(p.ended(20)) << "still running after the second SIGTERM\n" << p.output();
    ASSERT_TRUE(WIFSIGNALED(p.status)) << p.output();
    EXPECT_EQ(WTERMSIG(p.status), SIGTERM);
    EXPECT_TRUE(IniFile(p.file("Glimmora.ini")).hasKey("SavePos", "Zoom"));
}

// -display names the X display in place of DISPLAY, as the man pages say: each starts there and
// ends on SIGTERM as always.
TEST(Programs, EachStartsOnTheDisplayThatDashDisplayNames) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no X display to name (run under xvfb-run)";
    for (const char* name : {"Spirelo", "Glimmora"}) {
        SCOPED_TRACE(name);
        Program p(name);
        p.start(kNoDesktop, {"LIBGL_ALWAYS_SOFTWARE=1"}, {"-display", display});
        const std::string ini = p.file(std::string(name) + ".ini");
        ASSERT_TRUE(WaitUntil([&] { return IniFile(ini).readInteger("AreaCount", "CountOpen", 0) == 2; }, 30))
            << p.output();
        ASSERT_EQ(::kill(p.pid, SIGTERM), 0);
        ASSERT_TRUE(p.ended(30)) << p.output();
        EXPECT_TRUE(WIFEXITED(p.status) && WEXITSTATUS(p.status) == 0) << p.output();
    }
}

// The hook that makes a close hang is the tests' only: on its own it changes nothing.
TEST(Programs, TheHangingCloseIsNoUsersSetting) {
    for (const char* name : {"Spirelo", "Glimmora"}) {
        SCOPED_TRACE(name);
        std::vector<std::string> add = name == std::string("Spirelo") ? kOffscreen : GlimmoraOnTheDisplay();
        if (add.empty()) continue;
        add.insert(add.end(), {"SPIRELO_CLOSE_HANGS=1", "SPIRELO_SIGNAL_HELD_MS=600000"});
        Program p(name);
        p.start(kNoDesktop, add);
        const std::string ini = p.file(std::string(name) + ".ini");
        ASSERT_TRUE(WaitUntil([&] { return fs::exists(ini); }, 30)) << p.output();
        ASSERT_EQ(::kill(p.pid, SIGTERM), 0);
        ASSERT_TRUE(p.ended(20)) << p.output();
        EXPECT_TRUE(WIFEXITED(p.status) && WEXITSTATUS(p.status) == 0) << p.output();
    }
}

namespace {

// An X server of the test's own on a display it picks itself, so that the test can end it.
struct OwnDisplay {
    pid_t pid = -1;
    std::string name;

    OwnDisplay() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            // The display's number comes back on descriptor 3.
            if (fds[1] == 3) ::fcntl(3, F_SETFD, 0);
            else ::dup2(fds[1], 3);
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", nullptr);
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (!number.empty()) name = ":" + number;
    }
    void end() {
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
    ~OwnDisplay() {
        if (pid > 0) ::kill(pid, SIGKILL);
        end();
    }
};

}  // namespace

// The display goes away under both programs (a logout, the X server ended) and Qt leaves by
// exit(1): the last frame on the wire is all zeros and both have saved their settings.
TEST(Programs, WhenTheDisplayGoesAwayTheWireGoesDarkAndBothSaveTheirSettings) {
    OwnDisplay x;
    ASSERT_FALSE(x.name.empty()) << "Xvfb did not start";
    const std::vector<std::string> onIt = {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + x.name, "LIBGL_ALWAYS_SOFTWARE=1"};
    Program glimmora("Glimmora");
    Demo(glimmora);
    glimmora.start(kNoDesktop, onIt);
    Program spirelo("Spirelo");
    const std::string frames = spirelo.dir / "frames.bin";
    StartController(spirelo, frames, onIt, true);
    ASSERT_TRUE(WaitUntil([&] { return IniFile(glimmora.file("Glimmora.ini")).readInteger("AreaCount", "CountOpen", 0) == 2; }, 30))
        << glimmora.output();
    ASSERT_TRUE(Closed(spirelo).empty());
    ASSERT_FALSE(IniFile(glimmora.file("Glimmora.ini")).hasKey("FormSet", "Kollectors"));

    x.end();
    for (Program* p : {&spirelo, &glimmora}) {
        ASSERT_TRUE(p->ended(30)) << p->output();
        ASSERT_TRUE(WIFEXITED(p->status)) << "ended by signal " << WTERMSIG(p->status) << "\n" << p->output();
        EXPECT_EQ(WEXITSTATUS(p->status), 1) << p->output();
    }
    EXPECT_FALSE(Closed(spirelo).empty()) << spirelo.output();
    EXPECT_TRUE(IniFile(glimmora.file("Glimmora.ini")).hasKey("FormSet", "Kollectors")) << glimmora.output();
    const auto f = Frames(frames);
    ASSERT_GE(f.size(), 2u);
    EXPECT_TRUE(AllDark(f.back())) << "the last of " << f.size() << " frames is not dark";
}

namespace {

// scripts/run started as a terminal starts it: in a session of its own, with the built programs
// copied into a build folder of the test's own.
struct RunScript {
    test::ScratchFolder dir{"spirelo-run"};
    pid_t pid = -1;
    int status = 0;

    RunScript() {
        fs::create_directories(dir / "build/bin");
        fs::create_directories(dir / "run");
        ::chmod((dir / "run").c_str(), 0700);
        for (const char* name : {"Spirelo", "Glimmora", "demo-show"})
            fs::copy_file(fs::path(SPIRELO_BIN_DIR) / name, dir / ("build/bin/" + std::string(name)));
    }
    ~RunScript() {
        if (pid > 0) ::kill(-pid, SIGKILL);
        KillLeftOvers();
        if (pid > 0) ::waitpid(pid, &status, 0);
    }
    std::string bin(const std::string& name) const { return dir / ("build/bin/" + name); }
    std::string output() const { return Slurp(dir / "output.txt"); }

    void start(const std::vector<std::string>& add) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string kv = *e;
            if (kv.rfind("DISPLAY=", 0) != 0 && kv.rfind("WAYLAND_DISPLAY=", 0) != 0 && kv.rfind("QT_QPA_PLATFORM=", 0) != 0)
                env.push_back(kv);
        }
        for (const std::string& kv :
             {std::string("SPIRELO_RUN_BUILT=1"), "BUILD_DIR=" + (dir / "build"), std::string("SPIRELO_AUDIO=null"),
              "SPIRELO_USB=simulated:" + (dir / "frames.bin"), "XDG_RUNTIME_DIR=" + (dir / "run"),
              "XDG_CONFIG_HOME=" + (dir / "config"), std::string("LIBGL_ALWAYS_SOFTWARE=1")})
            env.push_back(kv);
        env.insert(env.end(), add.begin(), add.end());
        std::vector<char*> envp;
        for (auto& kv : env) envp.push_back(kv.data());
        envp.push_back(nullptr);
        std::string script = std::string(SPIRELO_SOURCE_DIR) + "/scripts/run";
        const std::string out = dir / "output.txt";
        pid = ::fork();
        if (pid == 0) {
            ::setsid();
            const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            const int null = ::open("/dev/null", O_RDONLY);
            ::dup2(null, 0);
            ::signal(SIGHUP, SIG_DFL);
            ::signal(SIGINT, SIG_DFL);
            char* argv[] = {script.data(), nullptr};
            ::execve(script.c_str(), argv, envp.data());
            ::_exit(127);
        }
    }
    bool ended(double seconds) {
        return WaitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid && (pid = -1, true); }, seconds);
    }
    // The processes this run started (the programs in sessions of their own, a virtual screen):
    // each has the run's build folder in its environment.
    std::vector<pid_t> LeftOvers() const {
        std::vector<pid_t> left;
        const std::string mark = "BUILD_DIR=" + (dir / "build");
        for (const auto& e : fs::directory_iterator("/proc")) {
            const std::string name = e.path().filename();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            std::string environ;
            if (!ReadWholeFile(e.path() / "environ", environ)) continue;
            if (std::string('\0' + environ).find('\0' + mark + '\0') != std::string::npos) left.push_back(std::stoi(name));
        }
        return left;
    }
    void KillLeftOvers() {
        for (pid_t p : LeftOvers()) ::kill(p, SIGKILL);
    }
};

}  // namespace

// Ctrl-C in the terminal of scripts/run (SIGINT to its group), then the terminal closed (SIGHUP
// to its group), or the terminal closed alone: both programs end with their settings saved, also
// when their closes take over a second, and no signal cut a close short. After Ctrl-C the script
// ends by SIGINT itself, so a loop or a make that called it stops too.
void StopsOnce(bool desktop) {
    const char* display = std::getenv("DISPLAY");
    if (desktop && !(display && *display)) GTEST_SKIP() << "needs the tests' virtual screen (DISPLAY)";
    const struct {
        bool interrupt, held;
    } cases[] = {{true, false}, {true, true}, {false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.interrupt ? "SIGINT, then SIGHUP" : "SIGHUP") + (c.held ? ", closes held" : ""));
        for (int attempt = 1;; ++attempt) {
            RunScript run;
            std::vector<std::string> add;
            if (desktop) add.push_back(std::string("DISPLAY=") + display);
            if (c.held) add.insert(add.end(), {"SPIRELO_TEST_HOOKS=1", "SPIRELO_SIGNAL_HELD_MS=1500"});
            run.start(add);
            const auto started = [&] {
                return !Frames(run.dir / "frames.bin").empty() &&
                       IniFile(run.bin("Glimmora.ini")).readInteger("AreaCount", "CountOpen", 0) == 2;
            };
            if (!WaitUntil([&] { return started() || run.ended(0); }, 90) || !started()) {
                // Two virtual screens started at once may both take one number: try once more.
                if (!desktop && attempt < 3 && run.output().find("xvfb-run: error") != std::string::npos) continue;
                FAIL() << "the programs did not start\n" << run.output();
            }
            ASSERT_TRUE(Closed(run).empty());
            if (c.interrupt) {
                ASSERT_EQ(::kill(-run.pid, SIGINT), 0);
                if (c.held) std::this_thread::sleep_for(std::chrono::milliseconds(1200));
            }
            ASSERT_EQ(::kill(-run.pid, SIGHUP), 0);
            ASSERT_TRUE(run.ended(60)) << "still running\n" << run.output();
            if (c.interrupt) {
                EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGINT) << "status " << run.status << "\n" << run.output();
            } else {
                EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << "status " << run.status << "\n" << run.output();
            }
            EXPECT_TRUE(run.LeftOvers().empty()) << run.output();
            EXPECT_FALSE(Closed(run).empty()) << run.output();
            EXPECT_TRUE(IniFile(run.bin("Glimmora.ini")).hasKey("FormSet", "Kollectors")) << run.output();
            EXPECT_EQ(run.output().find(kCutShort), std::string::npos) << run.output();
            break;
        }
    }
}

TEST(Programs, RunScriptOnADesktopEndsBothProgramsWholeOnOneStopFromItsTerminal) { StopsOnce(true); }
TEST(Programs, RunScriptWithoutADesktopEndsBothProgramsWholeOnOneStopFromItsTerminal) { StopsOnce(false); }

TEST(Programs, WithoutADesktopEachSaysSoAndExitsWithOne) {
    for (const char* name : {"Spirelo", "Glimmora"}) {
        // No display named at all, and one named that nobody serves, in DISPLAY or by -display.
        for (const std::string& display : {std::string(), std::string("DISPLAY=:31999"), std::string("-display :31999")}) {
            SCOPED_TRACE(std::string(name) + " " + display);
            Program p(name);
            std::vector<std::string> add, args;
            if (display.rfind("DISPLAY=", 0) == 0) add.push_back(display);
            if (display.rfind("-display", 0) == 0) args = {"-display", ":31999"};
            p.start(kNoDesktop, add, args);
            ASSERT_TRUE(p.ended(30)) << p.output();
            ASSERT_TRUE(WIFEXITED(p.status)) << "ended by signal " << WTERMSIG(p.status) << "\n" << p.output();
            EXPECT_EQ(WEXITSTATUS(p.status), 1);
            const std::string out = p.output();
            const std::string line = std::string(name) + " needs a graphical desktop";
            EXPECT_NE(out.find(line), std::string::npos) << out;
            EXPECT_NE(out.find("xvfb-run -a " + p.exe + "\n"), std::string::npos) << out;
            if (display.empty()) {
                EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
            } else {
                // A display was named: Qt's own reason follows, since more than a missing
                // display can fail there.
                const std::string reason = out.substr(out.find('\n') + 1);
                EXPECT_EQ(reason.rfind("Qt: ", 0), 0u) << out;
                EXPECT_NE(reason.find("could not connect to display :31999"), std::string::npos) << out;
            }
            // Nothing of the program was started: no settings written.
            EXPECT_FALSE(fs::exists(p.file(std::string(name) + ".ini")));
        }
    }
}

// The sections' names held by another user (a run as root left them): both programs start
// without a box on the user's own names and meet there, each saying so in one line.
TEST(Programs, AnotherUsersSectionsStopNoStartAndBothProgramsMeetOnTheirOwnNames) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a section to another user needs root";
    for (const std::string& name : {DmxSectionName(), SpectrumSectionName()}) {
        SharedSection::unlink(name);
        SharedSection::unlink(OwnSectionName(name));
        const int fd = ::shm_open(("/" + name).c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0) << name;
        ASSERT_EQ(::fchown(fd, 65534, 65534), 0);
        ::close(fd);
    }
    std::vector<std::string> glimmoraPlatform = kOffscreen;
    if (const char* display = std::getenv("DISPLAY"); display && *display)
        glimmoraPlatform = {"QT_QPA_PLATFORM=xcb", std::string("DISPLAY=") + display, "LIBGL_ALWAYS_SOFTWARE=1"};
    Program spirelo("Spirelo"), glimmora("Glimmora");
    spirelo.start(kNoDesktop, kOffscreen);
    glimmora.start(kNoDesktop, glimmoraPlatform);
    const std::string ownDmx = OwnSectionName(DmxSectionName());
    const auto maps = [](pid_t pid, const std::string& name) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/maps");   // its size says 0: read as a stream
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return text.find("/dev/shm/" + name + "\n") != std::string::npos;
    };
    EXPECT_TRUE(WaitUntil([&] { return maps(spirelo.pid, ownDmx) && maps(spirelo.pid, OwnSectionName(SpectrumSectionName())); }, 30))
        << spirelo.output();
    EXPECT_TRUE(WaitUntil([&] { return maps(glimmora.pid, ownDmx); }, 30)) << glimmora.output();
    // The controller's output cycle runs: its levels are there for Glimmora.
    SharedSection live;
    std::string text;
    EXPECT_TRUE(WaitUntil([&] { return live.open(ownDmx, kLiveTextSize) && live.readText(text) && text.size() == 1024; }, 30))
        << text;
    for (Program* p : {&spirelo, &glimmora}) {
        ASSERT_EQ(::kill(p->pid, SIGTERM), 0);
        ASSERT_TRUE(p->ended(30)) << p->output();
        EXPECT_TRUE(WIFEXITED(p->status) && WEXITSTATUS(p->status) == 0) << p->output();
        const std::string out = p->output();
        const std::string line = "live data: /" + DmxSectionName() + " is another user's (uid 65534), so /" + ownDmx + " is used instead";
        const size_t at = out.find(line);
        EXPECT_NE(at, std::string::npos) << out;
        EXPECT_EQ(out.find("live data:", at + 1), std::string::npos) << "one line\n" << out;
    }
    const std::string log = Slurp(spirelo.file("Spirelo.Log"));
    EXPECT_NE(log.find("Info=live_data /" + DmxSectionName() + " is another user's"), std::string::npos) << log;
    EXPECT_EQ(log.find("no_live_data"), std::string::npos) << log;
    for (const std::string& name : {DmxSectionName(), SpectrumSectionName()}) {
        struct stat st{};
        EXPECT_EQ(::stat(("/dev/shm/" + name).c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_size, 0) << name << " left as it was";
    }
}

namespace {

// An account made for one test and removed with it (root only).
struct MadeUser {
    std::string name;
    uid_t uid = 0;
    gid_t gid = 0;
    MadeUser(const std::string& n, const std::string& home, const std::string& out) : name(n) {
        // Another test may be changing the accounts at the same moment: the lock is waited for.
        WaitUntil([&] {
            return RunToEnd({"/usr/sbin/useradd", "-M", "-d", home.empty() ? "/nonexistent" : home, "-s", "/usr/sbin/nologin", name},
                            {}, out) == 0;
        }, 30);
        if (const struct passwd* pw = ::getpwnam(name.c_str())) {
            uid = pw->pw_uid;
            gid = pw->pw_gid;
        }
    }
    ~MadeUser() {
        if (uid == 0) return;
        WaitUntil([&] { return RunToEnd({"/usr/sbin/userdel", name}, {}, "/dev/null") == 0; }, 30);
    }
};

// The inode of what pid maps at path ("" when nothing).
std::string MappedInode(pid_t pid, const std::string& path) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
    for (std::string line; std::getline(in, line);) {
        if (line.size() < path.size() || line.compare(line.size() - path.size(), path.size(), path) != 0) continue;
        std::istringstream fields(line);
        std::string range, perms, offset, dev, inode;
        fields >> range >> perms >> offset >> dev >> inode;
        return dev + ":" + inode;
    }
    return {};
}

// Two programs meet when both map the same section at path.
bool BothMap(pid_t a, pid_t b, const std::string& path) {
    const std::string inode = MappedInode(a, path);
    return !inode.empty() && inode == MappedInode(b, path);
}

void RemoveAt(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

}  // namespace

// Another local user makes something first at every name she can guess, of each kind (a folder,
// a FIFO, a 0600 file, a link to a file of the user's): a controller and a Glimmora of the user,
// started from folders of their own in either order and with or without XDG_RUNTIME_DIR, still
// meet in a folder of the user's own, each with one line naming her as the holder and no box.
// Started again once she took her things away, the controller goes back to the plain names and
// the running Glimmora follows it there.
TEST(Programs, NothingAnotherUserMakesFirstAtTheSectionNamesKeepsTheProgramsApart) {
    if (::geteuid() != 0) GTEST_SKIP() << "making accounts needs root";
    test::ScratchFolder homes("spirelo-homes");
    ASSERT_TRUE(homes.made());
    ::chmod(homes.path().c_str(), 0755);
    const std::string tag = std::to_string(::getpid() % 1000000);
    const std::string home = homes / "vic";
    MadeUser vic("spvic" + tag, home, homes / "useradd.txt"), eve("speve" + tag, "", homes / "useradd.txt");
    ASSERT_NE(vic.uid, 0u) << Slurp(homes / "useradd.txt");
    ASSERT_NE(eve.uid, 0u) << Slurp(homes / "useradd.txt");
    ASSERT_TRUE(fs::create_directory(home));
    ASSERT_EQ(::chown(home.c_str(), vic.uid, vic.gid), 0);
    ASSERT_EQ(::chmod(home.c_str(), 0700), 0);
    const std::string mine = home + "/notes.txt";   // a file of the user's, for eve's links
    std::ofstream(mine) << "vic's";
    ASSERT_EQ(::chown(mine.c_str(), vic.uid, vic.gid), 0);

    const std::vector<std::string> names = {DmxSectionName(), SpectrumSectionName()};
    const auto guessed = [&](const std::string& n) { return n + std::to_string(vic.uid); };
    const auto clear = [&] {
        for (const std::string& n : names)
            for (const std::string& at : {"/dev/shm/" + n, "/dev/shm/" + guessed(n), home + "/.cache/spirelo/" + n})
                RemoveAt(at);
    };
    clear();
    enum Kind { Folder, Fifo, File, Link };
    const auto plant = [&](const std::string& n, Kind kind) {
        const std::string at = "/dev/shm/" + n;
        int made = -1;
        if (kind == Folder) made = ::mkdir(at.c_str(), 0755);
        if (kind == Fifo) made = ::mkfifo(at.c_str(), 0666);
        if (kind == Link) made = ::symlink(mine.c_str(), at.c_str());
        if (kind == File) {
            const int fd = ::open(at.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
            made = fd < 0 ? -1 : ::close(fd);
        }
        return made == 0 && ::lchown(at.c_str(), eve.uid, eve.gid) == 0;
    };
    const std::string eveIs = " (uid " + std::to_string(eve.uid) + ")";
    // A login's runtime folder, made and removed here as the login manager would; /run/user too
    // where there is none.
    const std::string runUser = "/run/user/" + std::to_string(vic.uid);
    const bool hadRunUser = fs::exists("/run/user");
    struct AtEnd {
        std::function<void()> run;
        ~AtEnd() { run(); }
    } atEnd{[&] {
        clear();
        std::error_code ec;
        fs::remove_all(hadRunUser ? runUser : "/run/user", ec);
    }};
    struct Case {
        const char* what;
        Kind plainKind, guessedKind;
        bool glimmoraFirst, session;   // session: the login's runtime folder is there
        std::vector<std::string> spireloDrop, glimmoraAdd;
    };
    const std::vector<Case> cases = {
        {"folders and FIFOs, no login session", Folder, Fifo, false, false, {}, {}},
        {"0600 files, Glimmora first, the controller without XDG_RUNTIME_DIR", File, File, true, true, {"XDG_RUNTIME_DIR"}, {}},
        {"links to the user's file, Glimmora's XDG_RUNTIME_DIR open to all", Link, Link, false, true, {},
         {"XDG_RUNTIME_DIR=/tmp"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        if (c.session) {
            ASSERT_TRUE(fs::create_directories(runUser));
            ASSERT_EQ(::chown(runUser.c_str(), vic.uid, vic.gid), 0);
            ASSERT_EQ(::chmod(runUser.c_str(), 0700), 0);
        }
        for (const std::string& n : names) {
            ASSERT_TRUE(plant(n, c.plainKind));
            ASSERT_TRUE(plant(guessed(n), c.guessedKind));
        }
        const std::string folder = c.session ? runUser + "/" : home + "/.cache/spirelo/";
        Program spirelo("Spirelo"), glimmora("Glimmora");
        spirelo.giveTo(vic.uid, vic.gid);
        glimmora.giveTo(vic.uid, vic.gid);
        std::vector<std::string> glimmoraEnv = kOffscreen;
        glimmoraEnv.push_back("HOME=" + home);
        glimmoraEnv.insert(glimmoraEnv.end(), c.glimmoraAdd.begin(), c.glimmoraAdd.end());
        std::vector<std::string> spireloDrop = kNoDesktop;
        spireloDrop.insert(spireloDrop.end(), c.spireloDrop.begin(), c.spireloDrop.end());
        std::vector<std::string> spireloEnv = kOffscreen;
        spireloEnv.push_back("HOME=" + home);
        if (!c.spireloDrop.empty()) spireloEnv.push_back("XDG_RUNTIME_DIR=");   // the default below left out too
        const std::string dmx = folder + names[0];
        if (c.glimmoraFirst) {
            glimmora.start(kNoDesktop, glimmoraEnv);
            ASSERT_TRUE(WaitUntil([&] { return !MappedInode(glimmora.pid, dmx).empty(); }, 30)) << glimmora.output();
        }
        spirelo.start(spireloDrop, spireloEnv);
        if (!c.glimmoraFirst) glimmora.start(kNoDesktop, glimmoraEnv);
        EXPECT_TRUE(WaitUntil([&] { return !MappedInode(spirelo.pid, dmx).empty() && !MappedInode(spirelo.pid, folder + names[1]).empty(); }, 30))
            << spirelo.output();
        EXPECT_TRUE(WaitUntil([&] { return BothMap(glimmora.pid, spirelo.pid, dmx); }, 30))
            << glimmora.output();
        // The controller's output cycle fills what Glimmora reads.
        EXPECT_TRUE(WaitUntil([&] { return Slurp(dmx).find('\0') == 1024; }, 30));
        struct stat st{};
        ASSERT_EQ(::stat(dmx.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, vic.uid);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        const std::string kinds[] = {"folder", "FIFO", "", "link"};
        const auto is = [&](Kind k) { return std::string(" is another user's") + (kinds[k].empty() ? "" : " " + kinds[k]) + eveIs; };
        const std::string line = "live data: /" + names[0] + is(c.plainKind) + ", /" + guessed(names[0]) + is(c.guessedKind) +
                                 ", so " + dmx + " is used instead";
        for (Program* p : {&spirelo, &glimmora}) {
            const std::string out = p->output();
            const size_t at = out.find(line);
            EXPECT_NE(at, std::string::npos) << out;
            EXPECT_EQ(out.find("live data:", at + 1), std::string::npos) << "one line\n" << out;
            EXPECT_EQ(out.find("FileMapping"), std::string::npos) << "no box\n" << out;
        }
        EXPECT_EQ(Slurp(spirelo.file("Spirelo.Log")).find("no_live_data"), std::string::npos);

        if (&c == &cases.front()) {
            // She takes her things away; the controller is started again and goes back to the
            // plain names; Glimmora, still running, follows it there.
            ASSERT_EQ(::kill(spirelo.pid, SIGTERM), 0);
            ASSERT_TRUE(spirelo.ended(30)) << spirelo.output();
            for (const std::string& n : names) {
                RemoveAt("/dev/shm/" + n);
                RemoveAt("/dev/shm/" + guessed(n));
            }
            spirelo.start(spireloDrop, spireloEnv);
            const std::string plain = "/dev/shm/" + names[0];
            EXPECT_TRUE(WaitUntil([&] { return !MappedInode(spirelo.pid, plain).empty(); }, 30)) << spirelo.output();
            EXPECT_TRUE(WaitUntil([&] { return BothMap(glimmora.pid, spirelo.pid, plain); }, 30))
                << glimmora.output();
            EXPECT_TRUE(WaitUntil([&] { return Slurp(plain).find('\0') == 1024; }, 30));
        }
        for (Program* p : {&spirelo, &glimmora}) {
            ASSERT_EQ(::kill(p->pid, SIGTERM), 0);
            ASSERT_TRUE(p->ended(30)) << p->output();
            EXPECT_TRUE(WIFEXITED(p->status) && WEXITSTATUS(p->status) == 0) << p->output();
        }
        // Her things are as she left them.
        for (const std::string& n : names) {
            struct stat left{};
            if (::lstat(("/dev/shm/" + guessed(n)).c_str(), &left) == 0) {
                EXPECT_EQ(left.st_uid, eve.uid);
                if (S_ISREG(left.st_mode)) {
                    EXPECT_EQ(left.st_size, 0);
                }
            }
        }
        if (c.session) fs::remove_all(runUser);
    }
}

// A copy of the controller in a folder every user can write to keeps nothing there: its
// settings, log and running mark go to the XDG folder, and its terminal hears of it once.
TEST(Programs, SpireloInAFolderOpenToAllKeepsItsFilesInTheXdgFolderAndSaysSoOnce) {
    Program p("Spirelo");
    ASSERT_EQ(::chmod((p.dir / "bin").c_str(), 01777), 0);
    p.start(kNoDesktop, {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR="});
    const std::string ini = p.dir / "config/spirelo/Spirelo.ini";
    // Its notice's box waits, as any start-up box: SIGTERM ends it with the settings saved.
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(ini); }, 30)) << p.output();
    ASSERT_EQ(::kill(p.pid, SIGTERM), 0);
    ASSERT_TRUE(p.ended(20)) << p.output();
    EXPECT_TRUE(WIFEXITED(p.status) && WEXITSTATUS(p.status) == 0) << p.output();
    EXPECT_FALSE(IniFile(ini).readString("AreaTime", "Closed", "").empty());
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(p.dir / "bin")) left.push_back(e.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"Spirelo"});
    const std::string out = p.output();
    const std::string line = "program folder " + (p.dir / "bin/") + " not used: other users can write to it (mode 1777)";
    const size_t at = out.find(line);
    EXPECT_NE(at, std::string::npos) << out;
    EXPECT_EQ(out.find(line, at + 1), std::string::npos) << "said more than once\n" << out;
}

// demo-show writes the settings where the programs in the folder it is given read them: beside
// them, or the XDG folders where they would use those; a folder without them is refused with
// the folder where they are, and nothing is written.
TEST(Programs, DemoShowWritesTheSettingsWhereTheProgramsInTheFolderReadThem) {
    const std::string tool = fs::path(SPIRELO_BIN_DIR) / "demo-show";
    for (const mode_t mode : {mode_t(0755), mode_t(01777)}) {
        SCOPED_TRACE(mode);
        Program p("Spirelo");
        fs::copy_file(fs::path(SPIRELO_BIN_DIR) / "Glimmora", p.file("Glimmora"));
        ASSERT_EQ(::chmod((p.dir / "bin").c_str(), mode), 0);
        const std::vector<std::string> env = {"XDG_CONFIG_HOME=" + (p.dir / "config")};
        ASSERT_EQ(RunToEnd({tool, p.dir / "show", p.dir / "bin"}, env, p.dir / "demo.txt"), 0) << Slurp(p.dir / "demo.txt");
        const std::string settings = mode == 0755 ? p.dir / "bin/" : p.dir / "config/spirelo/";
        const std::string glimmora = mode == 0755 ? p.dir / "bin/" : p.dir / "config/glimmora/";
        EXPECT_NE(Slurp(settings + "Spirelo.ini").find(p.dir / "show/demo.trk"), std::string::npos);
        EXPECT_NE(Slurp(glimmora + "Glimmora.ini").find(p.dir / "show/demo.a3d"), std::string::npos);
        if (mode != 0755) {
            EXPECT_FALSE(fs::exists(p.file("Spirelo.ini")) || fs::exists(p.file("Glimmora.ini")));
        }
    }

    // /usr/bin after a /usr/local install, or a folder that is not there at all.
    test::ScratchFolder scratch("spirelo-demo");
    ASSERT_TRUE(scratch.made());
    fs::create_directories(scratch / "empty");
    std::ofstream(scratch / "empty/Spirelo") << "not the pair";
    for (const std::string& folder : {scratch / "empty", scratch / "missing"}) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(RunToEnd({tool, scratch / "show", folder}, {"XDG_CONFIG_HOME=" + (scratch / "config")}, scratch / "demo.txt"), 2);
        const std::string said = Slurp(scratch / "demo.txt");
        EXPECT_NE(said.find("not in " + folder + "; they are in " + SPIRELO_BIN_DIR), std::string::npos) << said;
        EXPECT_FALSE(fs::exists(scratch / "show"));
        EXPECT_FALSE(fs::exists(scratch / "config"));
        EXPECT_FALSE(fs::exists(scratch / "missing"));
    }
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(scratch / "empty")) left.push_back(e.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"Spirelo"});

    // A show folder that cannot be made, or a file in its place: the folder is named.
    struct Case { std::string folder, why; } cases[] = {
        {scratch / "gone/show", "the folder cannot be made: No such file or directory"},
        {scratch / "empty/Spirelo", "not a folder"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunToEnd({tool, c.folder}, {}, scratch / "demo.txt"), 1);
        EXPECT_EQ(Slurp(scratch / "demo.txt"), "demo-show: " + c.folder + ": " + c.why + "\n");
    }
}
