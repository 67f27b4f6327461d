// Where a writer and a reader of one user meet when another user made something first at the
// names she can guess: the plain name, the name followed by the user's id, and the user's own
// folders after them; and a reader that follows a writer started again elsewhere.
#include "common/live_data.h"
#include "common/shared_section.h"
#include "tests/scratch_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace spirelo;

namespace {

constexpr uid_t kOther = 65534;

enum class Plant { File0600, File0666, Folder, Link, Fifo };
const char* PlantName(Plant p) {
    switch (p) {
        case Plant::File0600: return "file 0600";
        case Plant::File0666: return "file 0666";
        case Plant::Folder: return "folder";
        case Plant::Link: return "link";
        case Plant::Fifo: return "FIFO";
    }
    return "?";
}

class SectionRule : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.made());
        name = "SpireloRuleTest" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-";
        for (const char* f : {"a", "b"}) {
            ASSERT_TRUE(fs::create_directory(scratch / f));
            ::chmod((scratch / f).c_str(), 0700);
        }
        folders = {scratch / "a/", scratch / "b/"};
        places.folders = [this](bool) { return folders; };
        root = ::geteuid() == 0;
        owner = root ? kOther : ::geteuid();
        Clear();
    }
    void TearDown() override { Clear(); }
    void Clear() {
        std::error_code ec;
        for (const std::string& n : {name, OwnSectionName(name)}) fs::remove("/dev/shm/" + n, ec);
        for (const std::string& f : folders) fs::remove(f + name, ec);
    }
    // Something at /dev/shm/<n> before either program, owned by `owner` where the test may give it.
    bool plant(const std::string& n, Plant p) {
        const std::string path = "/dev/shm/" + n;
        int made = -1;
        switch (p) {
            case Plant::File0600:
            case Plant::File0666: {
                const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
                made = fd >= 0 && ::fchmod(fd, p == Plant::File0600 ? 0600 : 0666) == 0 ? 0 : -1;
                if (fd >= 0) ::close(fd);
                break;
            }
            case Plant::Folder: made = ::mkdir(path.c_str(), 0755); break;
            case Plant::Fifo: made = ::mkfifo(path.c_str(), 0666); break;
            case Plant::Link: {
                // To a file of the user's: its owner must not be taken for the holder.
                const std::string target = scratch / "mine";
                if (!fs::exists(target)) WriteMine(target);
                made = ::symlink(target.c_str(), path.c_str());
                break;
            }
        }
        return made == 0 && ::lchown(path.c_str(), owner, owner) == 0;
    }
    static void WriteMine(const std::string& path) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0600);
        if (fd >= 0) ::close(fd);
    }
    std::string holder(Plant p) const {
        const std::string kind = p == Plant::Folder ? "folder" : p == Plant::Link ? "link" : p == Plant::Fifo ? "FIFO" : "";
        if (!root) return "a " + kind + ", not a section";
        return "another user's" + (kind.empty() ? "" : " " + kind) + " (uid " + std::to_string(kOther) + ")";
    }
    // Writes a text through w and reads it back through r.
    static std::string Through(SharedSection& w, SharedSection& r, const std::string& text) {
        EXPECT_TRUE(w.writeText(text.data(), text.size()));
        std::string back;
        r.readText(back);
        return back;
    }

    test::ScratchFolder scratch{"spirelo-rule"};
    std::string name;
    std::vector<std::string> folders;
    SectionPlaces places;
    bool root = false;
    uid_t owner = 0;
};

}  // namespace

TEST_F(SectionRule, WhateverStandsAtTheGuessedNamesBothMeetInEitherStartOrder) {
    const std::string plain = "/" + name, own = "/" + OwnSectionName(name), mine = folders[0] + name;
    std::vector<Plant> kinds = {Plant::Folder, Plant::Link, Plant::Fifo};
    if (root) kinds.insert(kinds.begin(), {Plant::File0600, Plant::File0666});
    for (const Plant kind : kinds)
        for (const bool bothNames : {false, true})
            for (const bool writerFirst : {true, false}) {
                SCOPED_TRACE(std::string(PlantName(kind)) + (bothNames ? " at both names" : " at the plain name") +
                             (writerFirst ? ", writer first" : ", reader first"));
                Clear();
                ASSERT_TRUE(plant(name, kind));
                if (bothNames) {
                    ASSERT_TRUE(plant(OwnSectionName(name), kind));
                }
                struct stat before{};
                ASSERT_EQ(::lstat(("/dev/shm/" + name).c_str(), &before), 0);

                SharedSection w, r;
                std::string wUsed, rUsed, wNote, rNote, error;
                const auto openWriter = [&] {
                    ASSERT_TRUE(OpenOwnSection(w, name, kLiveTextSize, places, SectionRole::Writer, wUsed, wNote, &error)) << error;
                };
                const auto openReader = [&] {
                    ASSERT_TRUE(OpenOwnSection(r, name, kLiveTextSize, places, SectionRole::Reader, rUsed, rNote, &error)) << error;
                };
                if (writerFirst) {
                    openWriter();
                    openReader();
                } else {
                    openReader();
                    openWriter();
                }
                const std::string expected = bothNames ? mine : own;
                EXPECT_EQ(wUsed, expected);
                EXPECT_EQ(rUsed, expected);
                EXPECT_EQ(Through(w, r, "0A0B"), "0A0B");
                std::string said = plain + " is " + holder(kind);
                if (bothNames) said += ", " + own + " is " + holder(kind);
                said += ", so " + expected + " is used instead";
                EXPECT_EQ(wNote, said);
                EXPECT_EQ(rNote, said);
                struct stat after{};
                ASSERT_EQ(::lstat(("/dev/shm/" + name).c_str(), &after), 0);
                EXPECT_EQ(after.st_ino, before.st_ino);
                EXPECT_EQ(after.st_mode, before.st_mode);
                EXPECT_EQ(after.st_size, before.st_size) << "what was planted is left as it was";
                if (bothNames) {
                    struct stat st{};
                    ASSERT_EQ(::stat(mine.c_str(), &st), 0);
                    EXPECT_EQ(st.st_mode & 07777, 0600u);
                    EXPECT_EQ(st.st_size, 4096);
                }
            }
}

// Nothing in the way: the documented name, and no line.
TEST_F(SectionRule, TheFreeNameIsTakenWithoutALine) {
    SharedSection w, r;
    std::string used, note;
    ASSERT_TRUE(OpenOwnSection(w, name, kLiveTextSize, places, SectionRole::Writer, used, note));
    EXPECT_EQ(used, "/" + name);
    EXPECT_EQ(note, "");
    ASSERT_TRUE(OpenOwnSection(r, name, kLiveTextSize, places, SectionRole::Reader, used, note));
    EXPECT_EQ(used, "/" + name);
    EXPECT_EQ(note, "");
    EXPECT_TRUE(r.writerThere());
    EXPECT_FALSE(w.writerThere()) << "its own mark is no other writer";
    w.close();
    EXPECT_FALSE(r.writerThere()) << "the mark ends with the writer's close";
}

// The writer started again after the names were freed goes to the plain name; a reader on the
// old place follows it, and one started now finds it, without looking at the names' state.
TEST_F(SectionRule, AReaderFollowsTheWriterWhereverItWasStartedAgain) {
    ASSERT_TRUE(plant(name, Plant::Folder));
    ASSERT_TRUE(plant(OwnSectionName(name), Plant::Folder));
    SharedSection w, r;
    std::string wUsed, rUsed, note;
    ASSERT_TRUE(OpenOwnSection(w, name, kLiveTextSize, places, SectionRole::Writer, wUsed, note));
    ASSERT_TRUE(OpenOwnSection(r, name, kLiveTextSize, places, SectionRole::Reader, rUsed, note));
    EXPECT_EQ(rUsed, folders[0] + name);
    EXPECT_FALSE(FollowWriter(r, name, kLiveTextSize, places, rUsed)) << "its writer is there: it stays";

    // The other user takes her folders away, the writer is started again.
    w.close();
    fs::remove("/dev/shm/" + name);
    fs::remove("/dev/shm/" + OwnSectionName(name));
    EXPECT_FALSE(FollowWriter(r, name, kLiveTextSize, places, rUsed)) << "no writer anywhere: it stays";
    EXPECT_EQ(rUsed, folders[0] + name);
    ASSERT_TRUE(OpenOwnSection(w, name, kLiveTextSize, places, SectionRole::Writer, wUsed, note));
    EXPECT_EQ(wUsed, "/" + name);
    EXPECT_EQ(note, "");
    EXPECT_TRUE(FollowWriter(r, name, kLiveTextSize, places, rUsed));
    EXPECT_EQ(rUsed, "/" + name);
    EXPECT_EQ(Through(w, r, "FF00"), "FF00");

    // The other way: the writer in the user's folder while the plain name is free again, and
    // a reader started only then.
    w.close();
    r.close();
    Clear();
    ASSERT_TRUE(plant(name, Plant::Folder));
    ASSERT_TRUE(plant(OwnSectionName(name), Plant::Folder));
    ASSERT_TRUE(OpenOwnSection(w, name, kLiveTextSize, places, SectionRole::Writer, wUsed, note));
    fs::remove("/dev/shm/" + name);
    fs::remove("/dev/shm/" + OwnSectionName(name));
    ASSERT_TRUE(OpenOwnSection(r, name, kLiveTextSize, places, SectionRole::Reader, rUsed, note));
    EXPECT_EQ(rUsed, folders[0] + name);
    EXPECT_EQ(note, folders[0] + name + " is used, where its writer is");
    EXPECT_FALSE(fs::exists("/dev/shm/" + name)) << "a reader that found its writer makes nothing";
    EXPECT_EQ(Through(w, r, "0102"), "0102");
}

// Every place taken, the user's folders too: a failure that names each.
TEST_F(SectionRule, EveryPlaceTakenIsAFailureThatNamesEach) {
    ASSERT_TRUE(plant(name, Plant::Folder));
    ASSERT_TRUE(plant(OwnSectionName(name), Plant::Fifo));
    for (const std::string& f : folders) ASSERT_EQ(::mkdir((f + name).c_str(), 0700), 0);
    SharedSection w;
    std::string used, note, error;
    EXPECT_FALSE(OpenOwnSection(w, name, kLiveTextSize, places, SectionRole::Writer, used, note, &error));
    EXPECT_FALSE(w.isOpen());
    EXPECT_EQ(error, "/" + name + " is " + holder(Plant::Folder) + "; /" + OwnSectionName(name) + " is " + holder(Plant::Fifo) +
                         "; " + folders[0] + name + " is a folder, not a section; " + folders[1] + name +
                         " is a folder, not a section");
    // A folder that is not the user's own is not used, whatever it holds.
    if (root) {
        fs::remove(folders[0] + name);
        ASSERT_EQ(::chown(folders[0].c_str(), kOther, kOther), 0);
        EXPECT_FALSE(OpenOwnSection(w, name, kLiveTextSize, places, SectionRole::Writer, used, note, &error));
        EXPECT_NE(error.find(folders[0] + name + ": its folder is not the user's own"), std::string::npos) << error;
        EXPECT_FALSE(fs::exists(folders[0] + name));
    }
}

// A second name for another shared-memory file of the user's (where the system lets anyone
// link to files she cannot read) is passed over: that file is never written through it.
TEST_F(SectionRule, ASecondNameForAnotherFileOfTheUsersIsPassedOver) {
    const std::string other = "/dev/shm/" + name + "other";
    const int fd = ::open(other.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ASSERT_EQ(::link(other.c_str(), ("/dev/shm/" + name).c_str()), 0);
    SharedSection w;
    std::string used, note;
    ASSERT_TRUE(OpenOwnSection(w, name, kLiveTextSize, places, SectionRole::Writer, used, note));
    EXPECT_EQ(used, "/" + OwnSectionName(name));
    EXPECT_EQ(note, "/" + name + " is a file with more than one name, not a section, so " + used + " is used instead");
    struct stat st{};
    ASSERT_EQ(::stat(other.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);
    ::unlink(other.c_str());
}
