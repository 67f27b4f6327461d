#include "platform/desktop_check.h"
#include "platform/termination_signals.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace spirelo;

TEST(TerminationSignals, EachSignalIsTakenOnceAndMarksTheEnd) {
    SetEndingOnSignal(false);
    // Started under nohup (as some test runners start their jobs): SIGHUP stays ignored.
    ASSERT_NE(std::signal(SIGHUP, SIG_IGN), SIG_ERR);
    ASSERT_TRUE(InstallTerminationSignals());
    struct sigaction hup{};
    ASSERT_EQ(::sigaction(SIGHUP, nullptr, &hup), 0);
    EXPECT_EQ(hup.sa_handler, SIG_IGN);
    ASSERT_EQ(::raise(SIGHUP), 0);
    EXPECT_FALSE(TakeTerminationSignals());
    EXPECT_FALSE(EndingOnSignal());
    // From a terminal it is taken like the others, whatever this test process was started with.
    ASSERT_NE(std::signal(SIGHUP, SIG_DFL), SIG_ERR);
    ASSERT_TRUE(InstallTerminationSignals());
    ASSERT_TRUE(InstallTerminationSignals());   // a second install keeps the one pipe
    EXPECT_FALSE(TakeTerminationSignals());
    EXPECT_FALSE(EndingOnSignal());
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        SetEndingOnSignal(false);
        ASSERT_EQ(::raise(sig), 0);
        EXPECT_TRUE(TakeTerminationSignals());
        EXPECT_TRUE(EndingOnSignal());
        EXPECT_FALSE(TakeTerminationSignals());
    }
    // A closing terminal sends SIGHUP more than once: the later ones never cut the close short.
    SetEndingOnSignal(false);
    for (int k = 0; k < 3; ++k) ASSERT_EQ(::raise(SIGHUP), 0);
    EXPECT_TRUE(TakeTerminationSignals());
    SetEndingOnSignal(false);
}

namespace {
void LastAct() {
    const char line[] = "the last act ran\n";
    [[maybe_unused]] ssize_t n = ::write(2, line, sizeof line - 1);
}
}  // namespace

namespace {
struct Sent {
    int sig;
    int afterMs;   // after the one before
};
}  // namespace

// A second SIGINT or SIGTERM a second or more after the first ends the process at once, whatever
// the window thread is doing (here: nothing reads the first request at all); sooner ones belong
// to the first one's burst and are dropped for good, and SIGHUP never cuts the close short.
TEST(TerminationSignals, OnlyASecondStopASecondOrMoreAfterTheFirstEndsAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string closing = "Spirelo: closing; a second Ctrl-C ends at once\n";
    const std::string cut = "Spirelo: a second stop signal during the close; ending at once, with what was saved so far\n"
                            "the last act ran\n";
    std::vector<Sent> hundred(100, Sent{SIGTERM, 0});
    const struct {
        const char* what;
        std::vector<Sent> sent;
        int endsBy;   // 0: the close is left whole
    } cases[] = {
        {"two SIGTERMs 1 ms apart", {{SIGTERM, 0}, {SIGTERM, 1}}, 0},
        {"a hundred at once", hundred, 0},
        {"SIGINT then SIGTERM", {{SIGINT, 0}, {SIGTERM, 0}}, 0},
        {"SIGHUP again after a second", {{SIGHUP, 0}, {SIGHUP, 1100}}, 0},
        {"SIGTERM a second later", {{SIGTERM, 0}, {SIGTERM, 1100}}, SIGTERM},
        {"SIGINT a second later", {{SIGTERM, 0}, {SIGINT, 1100}}, SIGINT},
        {"SIGTERM a second after SIGHUP", {{SIGHUP, 0}, {SIGTERM, 1100}}, SIGTERM},
        // Counted from the first one's arrival, not from the one dropped in between.
        {"dropped, then one a second after the first", {{SIGTERM, 0}, {SIGTERM, 400}, {SIGTERM, 700}}, SIGTERM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto run = [&] {
            SetEndingOnSignal(false);
            ::signal(SIGHUP, SIG_DFL);   // as from a terminal, even when this run has it ignored
            if (!InstallTerminationSignals()) ::_exit(3);
            SetImmediateEnd("Spirelo", LastAct);
            for (const Sent& s : c.sent) {
                std::this_thread::sleep_for(std::chrono::milliseconds(s.afterMs));
                ::raise(s.sig);
            }
            // Long enough past the burst for a dropped signal that was kept to act.
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            ::_exit(TakeTerminationSignals() && EndingOnSignal() ? 0 : 4);
        };
        if (c.endsBy) EXPECT_EXIT(run(), ::testing::KilledBySignal(c.endsBy), "^" + closing + cut + "$");
        else EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "^" + closing + "$");
    }
}

// Stderr a full pipe that nobody reads any more (a log reader gone): the watcher's lines are left
// unsaid rather than waited for, so a second stop still ends the program at once.
TEST(TerminationSignals, AFullPipeOnStderrHoldsNeitherTheWatcherNorTheEnd) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            int fds[2];
            if (::pipe(fds) != 0) ::_exit(3);
            ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
            const char fill[4096] = {};
            while (::write(fds[1], fill, sizeof fill) > 0) {}
            ::fcntl(fds[1], F_SETFL, 0);
            ::dup2(fds[1], 2);
            SetEndingOnSignal(false);
            if (!InstallTerminationSignals()) ::_exit(3);
            SetImmediateEnd("Spirelo", nullptr);
            ::raise(SIGTERM);
            std::this_thread::sleep_for(std::chrono::milliseconds(1100));
            ::raise(SIGTERM);
            ::alarm(20);   // a watcher held by the pipe fails the test instead of hanging it
            for (;;) ::pause();
        },
        ::testing::KilledBySignal(SIGTERM), "");
}

TEST(DesktopCheck, OnlyDesktopPlatformsNeedADisplay) {
    const struct {
        const char* platform;
        bool needs;
    } cases[] = {
        {"", true},           {"xcb", true},         {"wayland", true},   {"wayland-egl", true},
        {"wayland;xcb", true}, {"xcb:nograb", true}, {";", true},         {"offscreen", false},
        {"minimal", false},   {"vnc:size=800x600", false}, {"wayland;offscreen", false},
        {"eglfs", false},
    };
    for (const auto& c : cases) EXPECT_EQ(PlatformNeedsDesktop(c.platform), c.needs) << c.platform;
}

TEST(DesktopCheck, ThePlatformArgumentOutranksTheEnvironment) {
    char prog[] = "Spirelo", flag[] = "-platform", value[] = "offscreen", other[] = "--platform";
    char* withArg[] = {prog, flag, value, nullptr};
    char* withLongArg[] = {prog, other, value, nullptr};
    char* dangling[] = {prog, flag, nullptr};
    EXPECT_EQ(RequestedPlatform(3, withArg, "xcb"), "offscreen");
    EXPECT_EQ(RequestedPlatform(3, withLongArg, nullptr), "offscreen");
    EXPECT_EQ(RequestedPlatform(2, dangling, "xcb"), "xcb");
    EXPECT_EQ(RequestedPlatform(1, withArg, nullptr), "");

    // -display names the X display in place of DISPLAY, as Qt's xcb platform reads it.
    char display[] = "-display", longDisplay[] = "--display", name[] = ":7";
    char* named[] = {prog, display, name, nullptr};
    char* longNamed[] = {prog, flag, value, longDisplay, name, nullptr};
    char* noName[] = {prog, display, nullptr};
    EXPECT_EQ(DisplayArgument(3, named), ":7");
    EXPECT_EQ(DisplayArgument(5, longNamed), ":7");
    EXPECT_EQ(DisplayArgument(2, noName), "");
    EXPECT_EQ(DisplayArgument(3, withArg), "");
}

TEST(DesktopCheck, TheLineSaysWhatIsMissingAndHowToRunOnAVirtualScreen) {
    const std::string line = NoDesktopLine("Glimmora", "./build/bin/Glimmora");
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_EQ(line.rfind("Glimmora needs a graphical desktop", 0), 0u) << line;
    EXPECT_NE(line.find("xvfb-run -a ./build/bin/Glimmora"), std::string::npos) << line;
    char prog[] = "/usr/bin/Spirelo";
    char* argv[] = {prog, nullptr};
    EXPECT_EQ(StartedAs(1, argv, "Spirelo"), "/usr/bin/Spirelo");
    EXPECT_EQ(StartedAs(0, argv, "Spirelo"), "Spirelo");
}
