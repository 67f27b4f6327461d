/*
 * Tests the live-data writer, which publishes DMX levels and spectrum bands as hex text in two
 * named shared sections that another process can read. Each test opens the pair with
 * FileMappingToON, writes with WriteLiveData, and releases it with FileMappingOFF or
 * FileMappingEnd; a write while the pair is closed does nothing. The fixture gives every test
 * section names of its own, removes them before and after, and sends the event log and the user's
 * own folder into a scratch folder. The remaining tests cover failed opens, sections another user
 * holds, and readers in child processes started before or after the writer.
 */
#include "dmx/live_data_writer.h"

#include "common/file_io.h"
#include "platform/program_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/scratch_folder.h"

using namespace spirelo;

namespace {

// Tags the names with the process id and the test's name, so no two tests or concurrent runs share
// a section.
class LiveData : public ::testing::Test {
protected:
    void SetUp() override {
        d = MakeShowData();
        // For example, pid 4242 in WritesBothTextsOnlyWhileOpen gives
        // "SpireloTestDmx_4242_WritesBothTextsOnlyWhileOpen".
        std::string tag = std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        live.DmxName = "SpireloTestDmx_" + tag;
        live.SpectrName = "SpireloTestSpectr_" + tag;
        // Keeps copies because a test may overwrite live's names
        // (HalfMadePairIsReleasedAndReported sets bad ones), and TearDown must still unlink the
        // real sections.
        dmxName = live.DmxName;
        spectrName = live.SpectrName;
        // Removes anything an earlier aborted run left under the same name, so each test starts
        // from a section that is not yet there.
        SharedSection::unlink(dmxName);
        SharedSection::unlink(spectrName);
        // The event log goes to a folder of the test's own, not beside the test program.
        ASSERT_TRUE(scratch.made());
        OverrideProgramFile(scratch / "Spirelo");
        // The user's own folder for sections whose names are taken: one of the test's.
        ::mkdir((scratch / "own").c_str(), 0700);
        // The bool is ignored and the one folder has a trailing slash, so a section name is
        // appended directly, as AnotherUsersSectionsGiveWayToTheUsersOwnNames expects.
        live.Places.folders = [own = scratch / "own/"](bool) { return std::vector<std::string>{own}; };
    }
    void TearDown() override {
        // Releases the views before the unlinks below. On a pair already closed it only returns
        // false, as OnWhileOpenAndOffWhileClosedDoNothing shows.
        FileMappingOFF(*d, live);
        SharedSection::unlink(dmxName);
        SharedSection::unlink(spectrName);
        OverrideProgramFile("");
    }
    // Reads a section the way a separate reader would. It returns "<no section>" when the open
    // fails, so a failed EXPECT_EQ shows why.
    static std::string Text(const std::string& name) {
        SharedSection s;
        std::string out;
        if (!s.open(name, kLiveTextSize)) return "<no section>";
        s.readText(out);
        return out;
    }
    test::ScratchFolder scratch{"spirelo-live"};
    std::unique_ptr<ShowData> d;
    LiveDataSections live;
    std::string dmxName, spectrName;
    // Records the boxes FileMappingToON would show. Tests expect it to be empty or to hold exact
    // texts.
    RecordingMessages msgs;
};

}  // namespace

TEST_F(LiveData, WritesBothTextsOnlyWhileOpen) {
    int32_t peaks[31] = {};
    // Each band is written as two hex digits at offset 2*(band-1), so band 1 lands at 0 and band
    // 30 at 58.
    peaks[1] = 300;   // low 8 bits: 44 = 0x2C
    peaks[30] = 0x7F;
    WriteLiveData(*d, live, {peaks});   // closed: nothing, and no crash on missing views
    ASSERT_TRUE(FileMappingToON(*d, live, msgs));
    EXPECT_EQ(d->MappingOpenFlag, 1);
    EXPECT_TRUE(msgs.log.empty());

    WriteLiveData(*d, live, {peaks});
    // 512 channels at two digits each make 1024 characters, all '0' while DmxOut is zero.
    EXPECT_EQ(Text(live.DmxName), std::string(1024, '0'));
    std::string sp = Text(live.SpectrName);
    ASSERT_EQ(sp.size(), 1024u);
    EXPECT_EQ(sp.substr(0, 2), "2C");
    EXPECT_EQ(sp.substr(58, 2), "7F");
    EXPECT_EQ(sp.substr(60), std::string(964, '0'));

    // Channel c sits at offset 2*(c-1): channel 3, value 16, gives "10" at offsets 4 and 5, and
    // channel 512 sits at 1022.
    d->DmxOut[1] = 255;
    d->DmxOut[3] = 16;
    d->DmxOut[512] = 0xA5;
    // A null peaks pointer writes every band as zero, overwriting the "2C" from the write before.
    WriteLiveData(*d, live, {nullptr});
    std::string t = Text(live.DmxName);
    EXPECT_EQ(t.substr(0, 6), "FF0010");
    EXPECT_EQ(t.substr(1022), "A5");
    EXPECT_EQ(Text(live.SpectrName), std::string(1024, '0'));   // no analysis: bands 0

    ASSERT_TRUE(FileMappingOFF(*d, live));
    EXPECT_EQ(d->MappingOpenFlag, 0);
    d->DmxOut[1] = 1;
    WriteLiveData(*d, live, {nullptr});
    // The section still exists after OFF, so Text can read the old "FF" even though the new value
    // 1 was not written.
    EXPECT_EQ(Text(live.DmxName).substr(0, 2), "FF");   // no longer written
}

TEST_F(LiveData, TheEndLeavesTheSectionsWithTheFountainOff) {
    int32_t peaks[31] = {};
    peaks[3] = 90;
    ASSERT_TRUE(FileMappingToON(*d, live, msgs));
    d->DmxOut[1] = 255;
    d->DmxOut[512] = 7;
    WriteLiveData(*d, live, {peaks});
    ASSERT_NE(Text(live.DmxName), std::string(1024, '0'));
    // End returns true, closes the pair and leaves both texts as zeros, but does not unlink the
    // sections.
    ASSERT_TRUE(FileMappingEnd(*d, live));
    EXPECT_EQ(d->MappingOpenFlag, 0);
    EXPECT_FALSE(live.DmxMap.isOpen());
    for (const std::string& name : {dmxName, spectrName}) {
        // Checks that the section exists with shm_open directly, without going through
        // SharedSection.
        const int fd = ::shm_open(("/" + name).c_str(), O_RDONLY, 0);
        EXPECT_GE(fd, 0) << name << " is kept for a visualiser still reading it";
        if (fd >= 0) ::close(fd);
        EXPECT_EQ(Text(name), std::string(1024, '0')) << name;
    }
    EXPECT_FALSE(FileMappingEnd(*d, live)) << "closed: nothing";
}

TEST_F(LiveData, OnWhileOpenAndOffWhileClosedDoNothing) {
    EXPECT_FALSE(FileMappingOFF(*d, live));
    ASSERT_TRUE(FileMappingToON(*d, live, msgs));
    uint8_t* view = live.DmxMap.data();
    // Opening an open pair again returns true and keeps the same mapping.
    EXPECT_TRUE(FileMappingToON(*d, live, msgs));
    EXPECT_EQ(live.DmxMap.data(), view);
    EXPECT_TRUE(msgs.log.empty());
}

TEST_F(LiveData, HalfMadePairIsReleasedAndReported) {
    // The DMX section opens first and the spectrum one fails, so the DMX half must be released as
    // well.
    live.SpectrName = "bad/name";   // shm names may not hold a slash
    EXPECT_FALSE(FileMappingToON(*d, live, msgs));
    EXPECT_EQ(d->MappingOpenFlag, 0);
    EXPECT_FALSE(live.DmxMap.isOpen());
    EXPECT_FALSE(live.SpectrMap.isOpen());
    ASSERT_EQ(msgs.log.size(), 2u);
    EXPECT_EQ(msgs.log[0].text, "Donot create FileMapping in RAM PC!");
    EXPECT_EQ(msgs.log[1].text, "Не могу подключить FileMapping spectr!");
    WriteLiveData(*d, live, {nullptr});   // nothing to write through

    msgs.log.clear();
    live.DmxName = "also/bad";
    EXPECT_FALSE(FileMappingToON(*d, live, msgs));
    // With both names bad, four messages are expected, and the two about DMX come first.
    ASSERT_EQ(msgs.log.size(), 4u);
    EXPECT_EQ(msgs.log[0].text, "Donot create FileMapping DMX!");
    EXPECT_EQ(msgs.log[1].text, "Donot connect FileMapping Dmx!");
}

// A section another user holds (one left by a run as root) stops nothing: the user's own name is
// taken, without a box, and one line in the log names both; the other user's section is left
// as it was. Only when the own name is held too is it a failure, shown as any other.
TEST_F(LiveData, AnotherUsersSectionsGiveWayToTheUsersOwnNames) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a section to another user needs root";
    const auto foreign = [](const std::string& name) {
        // With O_EXCL the helper returns false if the name already exists. It returns true only
        // when it made the section and gave it to uid and gid 65534.
        const int fd = ::shm_open(("/" + name).c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd < 0) return false;
        const bool given = ::fchown(fd, 65534, 65534) == 0;
        ::close(fd);
        return given;
    };
    const std::string ownDmx = OwnSectionName(dmxName), ownSpectr = OwnSectionName(spectrName);
    // Running as root, the own name is expected to be the plain name followed by "0".
    EXPECT_EQ(ownDmx, dmxName + "0");
    SharedSection::unlink(ownDmx);
    SharedSection::unlink(ownSpectr);
    ASSERT_TRUE(foreign(dmxName));
    ASSERT_TRUE(foreign(spectrName));

    ASSERT_TRUE(FileMappingToON(*d, live, msgs));
    EXPECT_TRUE(msgs.log.empty());
    EXPECT_EQ(live.DmxOpenName, "/" + ownDmx);
    EXPECT_EQ(live.SpectrOpenName, "/" + ownSpectr);
    d->DmxOut[1] = 0xC8;
    WriteLiveData(*d, live, {nullptr});
    EXPECT_EQ(Text(ownDmx).substr(0, 4), "C800");
    EXPECT_EQ(Text(ownSpectr), std::string(1024, '0'));
    struct stat st{};
    ASSERT_EQ(::stat(("/dev/shm/" + dmxName).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    // A size of 0 shows the other user's section was never resized or written.
    EXPECT_EQ(st.st_size, 0) << "the other user's section is not touched";
    std::string log;
    ReadWholeFile(scratch / "Spirelo.Log", log);
    EXPECT_NE(log.find("Info=live_data /" + dmxName + " is another user's (uid 65534), so /" + ownDmx +
                       " is used instead; /" + spectrName + " is another user's (uid 65534), so /" + ownSpectr +
                       " is used instead\n"),
              std::string::npos)
        << log;
    ASSERT_TRUE(FileMappingOFF(*d, live));

    // The own name held as well: the user's own folder, where nobody else can put anything.
    SharedSection::unlink(ownDmx);
    // Once the own name is taken as well, the pair falls back to a full path in the own folder,
    // which has no leading slash.
    ASSERT_TRUE(foreign(ownDmx));
    ASSERT_TRUE(FileMappingToON(*d, live, msgs));
    EXPECT_TRUE(msgs.log.empty());
    const std::string mine = scratch / ("own/" + dmxName);
    EXPECT_EQ(live.DmxOpenName, mine);
    d->DmxOut[2] = 0x11;
    WriteLiveData(*d, live, {nullptr});
    // "C8" is channel 1 kept from the earlier write, and "11" is the new channel 2.
    EXPECT_EQ(Text(mine).substr(0, 4), "C811");
    ReadWholeFile(scratch / "Spirelo.Log", log);
    EXPECT_NE(log.find("Info=live_data /" + dmxName + " is another user's (uid 65534), /" + ownDmx +
                       " is another user's (uid 65534), so " + mine + " is used instead; /" + spectrName),
              std::string::npos)
        << log;
    SharedSection::unlink(ownDmx);
    SharedSection::unlink(ownSpectr);
}

// The visualiser's side in another process: open the section by name and read the text.
namespace {

// Each failure point returns its own code from 10 to 14, so the parent's EXPECT shows where the
// child stopped. A descriptor of -1 skips that handshake.
int ReadInChild(const std::string& name, const std::string& expectPrefix, int readyFd, int goFd) {
    SharedSection s;
    if (!s.open(name, kLiveTextSize)) return 10;
    if (readyFd >= 0) {
        char c = 'r';
        if (::write(readyFd, &c, 1) != 1) return 11;
    }
    if (goFd >= 0) {
        char c;
        if (::read(goFd, &c, 1) != 1) return 12;
    }
    std::string text;
    s.readText(text);
    if (text.size() != 1024) return 13;
    return text.compare(0, expectPrefix.size(), expectPrefix) == 0 ? 0 : 14;
}

int Wait(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    // Returns -1 when waitpid fails and -2 when the child did not exit normally.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

}  // namespace

TEST_F(LiveData, ReaderStartedAfterTheController) {
    ASSERT_TRUE(FileMappingToON(*d, live, msgs));
    d->DmxOut[1] = 0x3C;
    WriteLiveData(*d, live, {nullptr});
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child leaves with _exit, so it does not run the test framework's exit handling in the
    // child.
    if (pid == 0) ::_exit(ReadInChild(live.DmxName, "3C00", -1, -1));
    EXPECT_EQ(Wait(pid), 0);
}

TEST_F(LiveData, ReaderStartedBeforeTheController) {
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(ready[0]);
        ::close(go[1]);
        ::_exit(ReadInChild(live.DmxName, "00C8", ready[1], go[0]));
    }
    ::close(ready[1]);
    ::close(go[0]);
    char c;
    // Waits until the child has opened the section, so the controller opens a section that already
    // exists.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);   // the reader made the section first
    ASSERT_TRUE(FileMappingToON(*d, live, msgs));
    // Channel 2 set to 200 (0xC8) makes the text start with "00C8", which the child expects.
    d->DmxOut[2] = 200;
    WriteLiveData(*d, live, {nullptr});
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    EXPECT_EQ(Wait(pid), 0);
    ::close(ready[0]);
    ::close(go[1]);
}
