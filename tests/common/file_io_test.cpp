#include "common/file_io.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <vector>

#include "tests/fake_accounts.h"
#include "tests/file_seam.h"
#include "tests/scratch_folder.h"
#include "tests/hang_guard.h"

using namespace spirelo;
using spirelo::test::ScratchFolder;

TEST(FileIo, AtomicWriteReplacesAndReadsBackWhole) {
    const ScratchFolder scratch("spirelo-file-io");
    ASSERT_TRUE(scratch.made());
    std::string path = scratch / "atomic.bin";
    ASSERT_TRUE(WriteFileAtomic(path, "first version"));
    ASSERT_TRUE(WriteFileAtomic(path, "second"));
    std::string back;
    ASSERT_TRUE(ReadWholeFile(path, back));
    EXPECT_EQ(back, "second");
}

TEST(FileIo, FailedWriteLeavesTheOldFileAndSaysWhy) {
    const ScratchFolder scratch("spirelo-file-io");
    ASSERT_TRUE(scratch.made());
    std::string path = scratch / "keep.txt";
    ASSERT_TRUE(WriteFileAtomic(path, "precious"));
    // A target whose folder is a regular file cannot be written, even as root.
    IoResult r = WriteFileAtomic(path + "/sub", "x");
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.message.empty());
    std::string back;
    ASSERT_TRUE(ReadWholeFile(path, back));
    EXPECT_EQ(back, "precious");
}

// A new file never takes the place of anything of its name: a file, a link, even a dangling one.
TEST(FileIo, ANewFileIsWrittenOnlyWhereNothingHasItsName) {
    const ScratchFolder scratch("spirelo-file-io");
    ASSERT_TRUE(scratch.made());
    const std::string fresh = scratch / "fresh.txt", taken = scratch / "taken.txt", link = scratch / "link.txt";
    ASSERT_TRUE(WriteFileAtomic(taken, "precious"));
    ASSERT_EQ(::symlink((scratch / "nowhere").c_str(), link.c_str()), 0);
    ASSERT_TRUE(WriteNewFile(fresh, "new", 3));
    for (const std::string& p : {fresh, taken, link}) {
        SCOPED_TRACE(p);
        const IoResult r = WriteNewFile(p, "over", 4);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, EEXIST);
    }
    std::string back;
    ASSERT_TRUE(ReadWholeFile(taken, back));
    EXPECT_EQ(back, "precious");
    ASSERT_TRUE(ReadWholeFile(fresh, back));
    EXPECT_EQ(back, "new");
    EXPECT_FALSE(std::filesystem::exists(scratch / "nowhere"));
}

TEST(FileIo, ReadOfAMissingFileLeavesTheBufferAlone) {
    std::vector<uint8_t> buf{1, 2, 3};
    const ScratchFolder scratch("spirelo-file-io");
    ASSERT_TRUE(scratch.made());
    IoResult r = ReadWholeFile(scratch / "does-not-exist", buf);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "No such file or directory");
    EXPECT_EQ(buf.size(), 3u);
}

TEST(FileIo, BlockReaderNeverReadsPastTheEnd) {
    uint8_t data[5] = {1, 2, 3, 4, 5};
    BlockReader r(data, sizeof data);
    uint8_t two[2] = {};
    uint8_t four[4] = {9, 9, 9, 9};
    EXPECT_TRUE(r.get(two, 2));
    EXPECT_FALSE(r.get(four, 4));
    EXPECT_EQ(four[0], 9);
    EXPECT_TRUE(r.skip(3));
    EXPECT_EQ(r.remaining(), 0u);
}

TEST(FileIo, PathPieces) {
    EXPECT_EQ(DirName("/a/b/c.seq"), "/a/b");
    EXPECT_EQ(DirName("c.seq"), "");
    EXPECT_EQ(DirName("/c.seq"), "/");
    EXPECT_EQ(BaseName("/a/b/c.seq"), "c.seq");
}

namespace {
std::vector<std::string> TempsOf(const std::string& dir, const std::string& target) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        std::string n = e.path().filename().string();
        if (n.rfind("." + target + ".", 0) == 0) out.push_back(n);
    }
    return out;
}
}  // namespace

// A save killed half-way leaves its temporary file; the next save of the same target removes
// it, but keeps one that a running save holds and those of other targets. (A folder is looked
// through once per run: the kill comes before this process's first save there.)
TEST(FileIo, ASaveRemovesTheTemporaryFilesOfInterruptedSaves) {
    const ScratchFolder scratch("spirelo-file-io");
    ASSERT_TRUE(scratch.made());
    const std::string dir = scratch.path();
    const std::string path = dir + "/show.seq";
    std::ofstream(path) << "old";
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Killed by the file-size limit in the middle of writing its temporary file.
        struct rlimit lim{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &lim);
        std::vector<char> big(1 << 20, 'x');
        WriteFileAtomic(path, big.data(), big.size());
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child was meant to die mid-save";
    ASSERT_EQ(TempsOf(dir, "show.seq").size(), 1u);

    const std::string held = dir + "/.show.seq.HELD00" + kTempSuffix;
    const std::string other = dir + "/.other.seq.abcdef" + kTempSuffix;
    ASSERT_TRUE(WriteFileAtomic(other + "-made", "x"));
    std::filesystem::rename(other + "-made", other);
    int fd = ::open(held.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);

    ASSERT_TRUE(WriteFileAtomic(path, "new"));
    EXPECT_EQ(TempsOf(dir, "show.seq"), std::vector<std::string>{".show.seq.HELD00" + std::string(kTempSuffix)});
    EXPECT_TRUE(std::filesystem::exists(other));
    std::string back;
    ASSERT_TRUE(ReadWholeFile(path, back));
    EXPECT_EQ(back, "new");
    ::close(fd);
}

// A read-only target is not replaced (root included); a symbolic link stays a link and its
// target gets the new content.
TEST(FileIo, SaveKeepsReadOnlyFilesAndSymbolicLinks) {
    const ScratchFolder scratch("spirelo-file-io");
    ASSERT_TRUE(scratch.made());
    const std::string dir = scratch.path();
    const std::string ro = dir + "/locked.trk";
    ASSERT_TRUE(WriteFileAtomic(ro, "precious"));
    ASSERT_EQ(::chmod(ro.c_str(), 0444), 0);
    IoResult r = WriteFileAtomic(ro, "over");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, EACCES);
    std::string back;
    ASSERT_TRUE(ReadWholeFile(ro, back));
    EXPECT_EQ(back, "precious");

    std::filesystem::create_directories(dir + "/real");
    const std::string real = dir + "/real/show.trk";
    ASSERT_TRUE(WriteFileAtomic(real, "old"));
    const std::string link = dir + "/show.trk";
    std::filesystem::create_symlink("real/show.trk", link);
    ASSERT_TRUE(WriteFileAtomic(link, "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    ASSERT_TRUE(ReadWholeFile(real, back));
    EXPECT_EQ(back, "new");
    EXPECT_TRUE(TempsOf(dir, "show.trk").empty());
    EXPECT_TRUE(TempsOf(dir + "/real", "show.trk").empty());
}

using spirelo::test::AnswersWithoutHanging;

// A FIFO, a device or a folder is refused at once; a file over the bound is refused before any
// of it is read; one within it reads whole.
TEST(FileIo, WholeFileReadsTakeRegularFilesWithinTheirBound) {
    spirelo::test::ScratchFolder dir;
    ASSERT_TRUE(dir.made());
    const std::string fifo = dir / "list.shw";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/zero"), dir.path()}) {
        EXPECT_TRUE(AnswersWithoutHanging([&] {
            std::string text = "kept";
            IoResult r = ReadBoundedFile(path, 1 << 20, text);
            return !r.ok && text == "kept" && !r.message.empty() && (IsUnfitFile(r) || r.error == EISDIR);
        })) << path;
        EXPECT_TRUE(AnswersWithoutHanging([&] {
            int fd = -1;
            return !OpenRegularFile(path, fd).ok && fd < 0;
        })) << path;
    }
    EXPECT_TRUE(AnswersWithoutHanging([&] {
        std::string text;
        return !ReadWholeFile(fifo, text).ok;
    }));

    const std::string file = dir / "big.msc";
    ASSERT_TRUE(WriteFileAtomic(file, std::string(1001, 'x')));
    std::vector<uint8_t> bytes{1};
    IoResult r = ReadBoundedFile(file, 1000, bytes);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, EFBIG);
    EXPECT_TRUE(IsUnfitFile(r));
    EXPECT_FALSE(IsUnfitFile(ReadBoundedFile(dir / "missing.msc", 1000, bytes)));
    EXPECT_NE(r.message.find("1000"), std::string::npos) << r.message;
    EXPECT_EQ(bytes, std::vector<uint8_t>{1});
    ASSERT_TRUE(ReadBoundedFile(file, 1001, bytes));
    EXPECT_EQ(bytes.size(), 1001u);

    int fd = -1;
    ASSERT_TRUE(OpenRegularFile(file, fd));
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "reads after the open may block as usual";
    ::close(fd);
}

// A temporary file of another target goes once it is a day old and nobody holds it; files of
// other names, of other users, and recent ones stay.
TEST(FileIo, ASaveRemovesDayOldTemporaryFilesOfItsFolder) {
    spirelo::test::ScratchFolder dir;
    ASSERT_TRUE(dir.made());
    const struct timespec old[2] = {{::time(nullptr) - 25 * 3600, 0}, {::time(nullptr) - 25 * 3600, 0}};
    auto plant = [&](const std::string& name, bool dayOld) {
        std::ofstream(dir / name) << "x";   // not by a save: that would clean up the ones planted before
        if (dayOld) {
            ASSERT_EQ(::utimensat(AT_FDCWD, (dir / name).c_str(), old, 0), 0);
        }
    };
    const std::string stale = ".rec.dmx.Ab12Cd" + std::string(kTempSuffix);
    const std::string recent = ".rec.dmx.Ef34Gh" + std::string(kTempSuffix);
    const std::string heldName = ".lay.3dv.Ij56Kl" + std::string(kTempSuffix);
    // The write probe's, of this version and of earlier ones, left by a kill.
    const std::string probe = ".spirelo-probe.Qr90St" + std::string(kTempSuffix);
    const std::string oldProbe = ".spirelo-probe-Uv12Wx";
    for (const std::string& name : {stale, heldName, probe, oldProbe}) plant(name, true);
    plant(recent, false);
    // Another program's files of similar names.
    for (const std::string& name : {std::string(".rec.dmx.Ab12Cd"), std::string(".bashrc.backup"),
                                    std::string("x.Ab12Cd") + kTempSuffix, std::string(".spirelo-probe-Uv12Wx.bak")})
        plant(name, true);
    int held = ::open((dir / heldName).c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    ASSERT_TRUE(WriteFileAtomic(dir / "show.seq", "new"));
    for (const std::string& name : {stale, probe, oldProbe}) EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
    for (const std::string& name : {recent, heldName, std::string(".rec.dmx.Ab12Cd"), std::string(".bashrc.backup"),
                                    std::string("x.Ab12Cd") + kTempSuffix, std::string(".spirelo-probe-Uv12Wx.bak")})
        EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
    ::close(held);

    if (::geteuid() != 0) GTEST_SKIP() << "a temporary file of another user needs root to make";
    const std::string theirs = ".his.seq.Mn78Op" + std::string(kTempSuffix);
    plant(theirs, true);
    ASSERT_EQ(::chown((dir / theirs).c_str(), 65534, 65534), 0);
    ASSERT_TRUE(WriteFileAtomic(dir / "show.seq", "newer"));
    EXPECT_TRUE(std::filesystem::exists(dir / theirs));
}

// A link is followed when no other user could have planted it: the user's or root's, or one in a
// folder of the user or root that nobody else can write to.
TEST(FileIo, ASaveFollowsALinkOnlyWhereNoOtherUserCouldHavePlantedIt) {
    test::FakeAccounts book;
    book.users[1000] = {"vic", 1000};
    book.groups[1000] = {"vic", {}};
    book.groups[2000] = {"show", {"vic", "eve"}};
    const struct { uid_t link, folderOwner; mode_t folder; gid_t group; const char* refusal; } cases[] = {
        {1000, 1000, 040755, 1000, ""},   // the user's own folder
        {1001, 1000, 040755, 1000, ""},   // a colleague's link that only the user or root put there
        {1001, 0, 040755, 0, ""},
        {1001, 1000, 040775, 1000, ""},   // the user's private group
        {1000, 0, 041777, 0, ""},         // the user's own link in /tmp
        {0, 0, 041777, 0, ""},            // root's
        {0, 1001, 040755, 1001, ""},
        {1000, 0, 042775, 2000, ""},
        {1001, 0, 041777, 0, "another user (uid 1001) in a folder open to others: not followed; other users can write to it (mode 1777)"},
        {1001, 1000, 040777, 1000, "other users can write to it (mode 0777)"},
        {1001, 0, 042775, 2000, "another user (uid 1001) in a folder open to others: not followed; the members of group show can write to it (mode 2775)"},
        {1001, 1001, 040755, 1001, "another user (uid 1001) in a folder of another user (uid 1001): not followed"},
    };
    for (const auto& c : cases) {
        struct stat folder{};
        folder.st_uid = c.folderOwner;
        folder.st_mode = c.folder;
        folder.st_gid = c.group;
        const std::string why = SaveLinkRefusal(c.link, folder, 1000, book);
        if (!*c.refusal) EXPECT_EQ(why, "") << c.link << " " << std::oct << c.folder;
        else EXPECT_NE(why.find(c.refusal), std::string::npos) << c.link << " " << std::oct << c.folder << ": " << why;
    }
}

// Another user plants links in a sticky folder open to all: the save follows none of them and
// leaves the victim's files alone.
TEST(FileIo, ALinkPlantedByAnotherUserInAStickyFolderIsNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "planting a link as another user needs root";
    spirelo::test::ScratchFolder dir;
    ASSERT_TRUE(dir.made());
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);   // the other user must reach the shared folder
    ASSERT_EQ(::mkdir((dir / "shared").c_str(), 0777), 0);
    ASSERT_EQ(::chmod((dir / "shared").c_str(), 01777), 0);
    const std::string precious = dir / "precious.txt";
    ASSERT_TRUE(WriteFileAtomic(precious, "mine"));
    const std::string link = dir / "shared/Spirelo.ini";
    pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        ::_exit(::symlink(precious.c_str(), link.c_str()) == 0 ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other user could not plant the link";

    IoResult r = WriteFileAtomic(link, "settings");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, EACCES);
    EXPECT_NE(r.message.find("another user (uid 65534)"), std::string::npos) << r.message;
    std::string back;
    ASSERT_TRUE(ReadWholeFile(precious, back));
    EXPECT_EQ(back, "mine");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_TRUE(TempsOf(dir.path(), "precious.txt").empty());

    // The user's own link there still works.
    ASSERT_EQ(::unlink(link.c_str()), 0);
    ASSERT_EQ(::symlink(precious.c_str(), link.c_str()), 0);
    ASSERT_TRUE(WriteFileAtomic(link, "through my own link"));
    ASSERT_TRUE(ReadWholeFile(precious, back));
    EXPECT_EQ(back, "through my own link");
}

// New files get what the umask allows, a replaced file of the user's own keeps its mode, and one
// of somebody else does not hand its mode on.
TEST(FileIo, ModesFollowTheUmask) {
    spirelo::test::ScratchFolder dir;
    ASSERT_TRUE(dir.made());
    auto modeOf = [](const std::string& path) {
        struct stat st{};
        return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 07777u;
    };
    const mode_t saved = ::umask(077);
    EXPECT_TRUE(WriteFileAtomic(dir / "show.seq", "private"));
    EXPECT_EQ(modeOf(dir / "show.seq"), 0600u);
    EXPECT_TRUE(AppendToFile(dir / "frames.raw", "x", 1));
    EXPECT_EQ(modeOf(dir / "frames.raw"), 0600u);
    ::umask(022);
    EXPECT_TRUE(WriteFileAtomic(dir / "new.trk", "open"));
    EXPECT_EQ(modeOf(dir / "new.trk"), 0644u);
    ASSERT_EQ(::chmod((dir / "show.seq").c_str(), 0640), 0);
    EXPECT_TRUE(WriteFileAtomic(dir / "show.seq", "again"));
    EXPECT_EQ(modeOf(dir / "show.seq"), 0640u);
    if (::geteuid() == 0) {
        ASSERT_TRUE(WriteFileAtomic(dir / "Spirelo.ini", "theirs"));
        ASSERT_EQ(::chmod((dir / "Spirelo.ini").c_str(), 0666), 0);
        ASSERT_EQ(::chown((dir / "Spirelo.ini").c_str(), 65534, 65534), 0);
        ::umask(077);
        EXPECT_TRUE(WriteFileAtomic(dir / "Spirelo.ini", "mine now"));
        EXPECT_EQ(modeOf(dir / "Spirelo.ini"), 0600u);
    }
    ::umask(saved);
}

// A notes file that could not be read, for whatever reason, is kept from the empty memo shown for
// it, and from nothing else: not from a memo with text, not at another path, not after a load
// that read or found nothing, and not once a save has written it.
TEST(FileIo, ARefusedTextFileIsKeptOnlyFromTheEmptyMemoShownForIt) {
    const IoResult tooBig{false, EFBIG, "File too large"};
    const IoResult notRegular{false, EINVAL, "Not a regular file"};
    const IoResult failingDisk{false, EIO, "Input/output error"};
    const IoResult noPermission{false, EACCES, "Permission denied"};
    const IoResult missing{false, ENOENT, "No such file or directory"};
    const IoResult noFolder{false, ENOTDIR, "Not a directory"};
    struct Case {
        IoResult load;
        std::string savedTo;   // empty: no save since the load
        std::string target, text;
        bool keeps;
    } cases[] = {
        {tooBig, "", "a.txt", "", true},
        {notRegular, "", "a.txt", "", true},
        {failingDisk, "", "a.txt", "", true},
        {noPermission, "", "a.txt", "", true},
        {tooBig, "", "a.txt", "typed", false},
        {tooBig, "", "a.txt", "\n", false},
        {tooBig, "", "b.txt", "", false},
        {tooBig, "b.txt", "a.txt", "", true},
        {tooBig, "a.txt", "a.txt", "", false},
        {IoResult{}, "", "a.txt", "", false},
        {missing, "", "a.txt", "", false},
        {noFolder, "", "a.txt", "", false},
    };
    for (const Case& c : cases) {
        RefusedTextFile refused;
        refused.loaded("a.txt", c.load);
        if (!c.savedTo.empty()) refused.saved(c.savedTo);
        EXPECT_EQ(refused.keeps(c.target, c.text), c.keeps)
            << c.load.error << " saved to '" << c.savedTo << "' " << c.target << " '" << c.text << "'";
    }
    // The next load decides afresh.
    RefusedTextFile refused;
    refused.loaded("a.txt", tooBig);
    refused.loaded("a.txt", IoResult{});
    EXPECT_FALSE(refused.keeps("a.txt", ""));
    refused.loaded("b.txt", notRegular);
    EXPECT_FALSE(refused.keeps("a.txt", ""));
    EXPECT_TRUE(refused.keeps("b.txt", ""));
}

// Whether a read failure is told: a file that is there but unreadable is; a missing one, and one
// in a folder refused as a whole (told once where it is refused), are not.
TEST(FileIo, AReadFailureIsAFileThereButUnreadable) {
    const ScratchFolder scratch("spirelo-file-io");
    ASSERT_TRUE(scratch.made());
    const std::string notes = scratch / "show.txt";
    ASSERT_TRUE(WriteFileAtomic(notes, "pump 3\r\n"));
    std::string text;
    EXPECT_FALSE(IsReadFailure(scratch / "none.txt", ReadBoundedFile(scratch / "none.txt", 100, text)));
    EXPECT_FALSE(IsReadFailure(notes + "/sub", ReadBoundedFile(notes + "/sub", 100, text)));
    EXPECT_TRUE(IsReadFailure(notes, ReadBoundedFile(notes, 3, text)));
    {
        const test::FileSeamScope seam({[&](const std::string& p) { return p == notes ? EIO : 0; }, {}});
        const IoResult r = ReadBoundedFile(notes, 100, text);
        EXPECT_EQ(r.error, EIO);
        EXPECT_TRUE(IsReadFailure(notes, r));
    }
    ASSERT_TRUE(ReadBoundedFile(notes, 100, text));
    EXPECT_EQ(text, "pump 3\r\n");
    RefuseFolder(scratch.path(), "open to every user");
    const IoResult refused = ReadBoundedFile(notes, 100, text);
    EXPECT_EQ(refused.error, EACCES);
    EXPECT_FALSE(IsReadFailure(notes, refused));
}

namespace {
struct SyncSeen {
    bool folder;
    ino_t inode;
};
}  // namespace

// A save syncs its new file, then, after the rename, the folder holding it, so a power cut
// cannot bring the old file back. A failed folder sync fails the save, which then says that the
// new file is in place; a failed file sync leaves the old file whole.
TEST(FileIo, ASaveSyncsItsFolderAfterTheRenameAndReportsAFailedSync) {
    const ScratchFolder scratch("spirelo-file-io");
    ASSERT_TRUE(scratch.made());
    const std::string path = scratch / "show.seq";
    ASSERT_TRUE(WriteFileAtomic(path, "old"));
    struct stat folder{};
    ASSERT_EQ(::stat(scratch.path().c_str(), &folder), 0);

    std::vector<SyncSeen> seen;
    int failFolder = 0, failFile = 0;
    const test::FileSeamScope seam({{}, [&](int fd, bool isFolder) {
        struct stat st{};
        ::fstat(fd, &st);
        // The folder's sync comes after the rename: the target is already the new file then.
        std::string now;
        if (isFolder) {
            EXPECT_TRUE(ReadWholeFile(path, now) && now != "old");
        }
        seen.push_back({isFolder, st.st_ino});
        if (isFolder ? failFolder : failFile) return isFolder ? failFolder : failFile;
        return ::fsync(fd) == 0 ? 0 : errno;
    }});

    ASSERT_TRUE(WriteFileAtomic(path, "new"));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[0].folder);
    EXPECT_TRUE(seen[1].folder);
    EXPECT_EQ(seen[1].inode, folder.st_ino);
    struct stat target{};
    ASSERT_EQ(::stat(path.c_str(), &target), 0);
    EXPECT_EQ(seen[0].inode, target.st_ino);

    failFolder = EIO;
    IoResult r = WriteFileAtomic(path, "newer");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, EIO);
    EXPECT_TRUE(r.replaced);
    EXPECT_NE(FailedSaveText(r).find("Новый файл записан"), std::string::npos) << FailedSaveText(r);
    std::string back;
    ASSERT_TRUE(ReadWholeFile(path, back));
    EXPECT_EQ(back, "newer");

    // A file system that cannot sync folders at all is no failed save.
    failFolder = EINVAL;
    EXPECT_TRUE(WriteFileAtomic(path, "newest"));

    failFolder = 0;
    failFile = EIO;
    seen.clear();
    r = WriteFileAtomic(path, "lost");
    EXPECT_EQ(r.error, EIO);
    EXPECT_FALSE(r.replaced);
    EXPECT_NE(FailedSaveText(r).find("Прежний файл не изменён"), std::string::npos);
    ASSERT_EQ(seen.size(), 1u) << "no rename, no folder sync";
    ASSERT_TRUE(ReadWholeFile(path, back));
    EXPECT_EQ(back, "newest");
    EXPECT_TRUE(TempsOf(scratch.path(), "show.seq").empty());
}

namespace {
// Runs fn as uid with gid and the supplementary groups given, in a child; what it returns comes
// back ("\x01" + exit status when the child could not become that user or died).
template <typename Fn>
std::string AsUser(uid_t uid, gid_t gid, std::vector<gid_t> groups, Fn fn) {
    int out[2];
    if (::pipe(out) != 0) return "\x01pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(2);
        const std::string said = fn();
        const bool whole = ::write(out[1], said.data(), said.size()) == static_cast<ssize_t>(said.size());
        ::_exit(whole ? 0 : 3);
    }
    ::close(out[1]);
    std::string said;
    char buf[4096];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "\x01" + std::to_string(status);
    return said;
}
}  // namespace

// A show folder that two users share through their group (2775): eve's links at every name a
// save writes, to a file of vic's, and a link of hers standing for a folder on the way. Vic's
// saves follow none of them and say why; her file stays as it was. Her own saves there still work.
TEST(FileIo, ALinkOfAnotherMemberInASharedGroupFolderIsNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "the two users of a shared folder need root to become";
    constexpr uid_t eve = 4242, vic = 4244;
    constexpr gid_t show = 4243;
    spirelo::test::ScratchFolder dir;
    ASSERT_TRUE(dir.made());
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((dir / "vic").c_str(), 0700), 0);
    ASSERT_EQ(::chown((dir / "vic").c_str(), vic, vic), 0);
    ASSERT_EQ(::mkdir((dir / "show").c_str(), 0700), 0);
    ASSERT_EQ(::chown((dir / "show").c_str(), 0, show), 0);
    ASSERT_EQ(::chmod((dir / "show").c_str(), 02775), 0);
    const std::string precious = dir / "vic/precious.seq";
    ASSERT_TRUE(WriteFileAtomic(precious, "mine"));
    ASSERT_EQ(::chown(precious.c_str(), vic, vic), 0);
    const std::vector<std::string> names = {"show.seq", "show.txt", "show.trk", "show.trk.unsaved", "show.shw", "show.a3d"};

    ASSERT_EQ(AsUser(eve, eve, {show}, [&] {
        for (const std::string& n : names)
            if (::symlink(precious.c_str(), (dir / "show/" + n).c_str()) != 0) return std::string("no link ") + n;
        if (::symlink((dir / "vic").c_str(), (dir / "show/current").c_str()) != 0) return std::string("no folder link");
        return std::string("planted");
    }), "planted");

    const std::string said = AsUser(vic, vic, {show}, [&] {
        std::string out;
        for (const std::string& n : names) {
            const IoResult r = WriteFileAtomic(dir / "show/" + n, "overwritten");
            out += n + "\t" + (r.ok ? "saved" : r.message) + "\n";
        }
        const IoResult through = WriteFileAtomic(dir / "show/current/precious.seq", "overwritten");
        out += "current\t" + (through.ok ? std::string("saved") : through.message) + "\n";
        const IoResult own = WriteFileAtomic(dir / "show/vic.seq", "her own");
        out += "own\t" + (own.ok ? std::string("saved") : own.message) + "\n";
        return out;
    });
    ASSERT_NE(said.substr(0, 1), "\x01") << "the victim's child failed: " << said.substr(1);
    std::istringstream lines(said);
    std::string line;
    int refused = 0;
    while (std::getline(lines, line)) {
        const std::string name = line.substr(0, line.find('\t')), result = line.substr(line.find('\t') + 1);
        if (name == "own") {
            EXPECT_EQ(result, "saved");
            continue;
        }
        ++refused;
        EXPECT_NE(result.find("a symbolic link of another user (uid 4242) in a folder open to others: not followed; "
                              "the members of group 4243 can write to it (mode 2775)"),
                  std::string::npos) << name << ": " << result;
    }
    EXPECT_EQ(refused, 7);
    std::string back;
    ASSERT_TRUE(ReadWholeFile(precious, back));
    EXPECT_EQ(back, "mine");
    for (const std::string& n : names) EXPECT_TRUE(std::filesystem::is_symlink(dir / "show/" + n)) << n;
    EXPECT_TRUE(TempsOf(dir / "vic", "precious.seq").empty());
    EXPECT_TRUE(TempsOf(dir / "show", "show.seq").empty());
}

// Names that another user planted at the save's temporary names, of files, FIFOs and links,
// are sorted out without being opened, and stay; the user's own left-overs go.
TEST(FileIo, TemporaryNamesPlantedByAnotherUserAreNeitherOpenedNorRemoved) {
    if (::geteuid() != 0) GTEST_SKIP() << "files of another user need root to make";
    spirelo::test::ScratchFolder dir;
    ASSERT_TRUE(dir.made());
    const struct timespec old[2] = {{::time(nullptr) - 25 * 3600, 0}, {::time(nullptr) - 25 * 3600, 0}};
    std::vector<std::string> planted;
    for (int i = 0; i < 300; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, ".show.seq.%06d%s", i, kTempSuffix);
        planted.push_back(name);
        std::snprintf(name, sizeof name, ".other.trk.%06d%s", i, kTempSuffix);
        planted.push_back(name);
    }
    for (const std::string& n : planted) {
        std::ofstream(dir / n) << "hers";
        ASSERT_EQ(::utimensat(AT_FDCWD, (dir / n).c_str(), old, 0), 0);
        ASSERT_EQ(::chown((dir / n).c_str(), 4242, 4242), 0);
    }
    const std::string fifo = ".show.seq.FIFO00" + std::string(kTempSuffix), link = ".show.seq.LINK00" + std::string(kTempSuffix);
    ASSERT_EQ(::mkfifo((dir / fifo).c_str(), 0666), 0);
    ASSERT_EQ(::chown((dir / fifo).c_str(), 4242, 4242), 0);
    ASSERT_EQ(::symlink("/dev/zero", (dir / link).c_str()), 0);
    ASSERT_EQ(::lchown((dir / link).c_str(), 4242, 4242), 0);
    planted.push_back(fifo);
    planted.push_back(link);
    const std::string mine = ".show.seq.Mine00" + std::string(kTempSuffix), mineOld = ".old.seq.Mine01" + std::string(kTempSuffix);
    std::ofstream(dir / mine) << "left by a kill";
    std::ofstream(dir / mineOld) << "left by a kill";
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / mineOld).c_str(), old, 0), 0);

    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, dir.path().c_str(), IN_OPEN), 0);
    ASSERT_TRUE(AnswersWithoutHanging([&] { return WriteFileAtomic(dir / "show.seq", "saved").ok; }));
    std::vector<std::string> opened;
    alignas(struct inotify_event) char events[1 << 16];
    for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;)
        for (char* p = events; p < events + n;) {
            const auto* ev = reinterpret_cast<const struct inotify_event*>(p);
            if (ev->len > 0) opened.emplace_back(ev->name);
            p += sizeof(struct inotify_event) + ev->len;
        }
    ::close(watch);
    for (const std::string& n : opened) EXPECT_EQ(n.find("0000"), std::string::npos) << "opened " << n;
    for (const std::string& n : {fifo, link}) EXPECT_EQ(std::count(opened.begin(), opened.end(), n), 0) << n;
    for (const std::string& n : planted) EXPECT_TRUE(std::filesystem::symlink_status(dir / n).type() != std::filesystem::file_type::not_found) << n;
    EXPECT_FALSE(std::filesystem::exists(dir / mine));
    EXPECT_FALSE(std::filesystem::exists(dir / mineOld));
    std::string back;
    ASSERT_TRUE(ReadWholeFile(dir / "show.seq", back));
    EXPECT_EQ(back, "saved");
}

// A second instance of the user (Glimmora in the same folder, a copy being written) is in the
// midst of a save: its temporary file is locked from the moment it has a name, and another
// save of the same target, the first in that folder, leaves it be; both saves succeed.
TEST(FileIo, ATemporaryFileThatAnotherSaveIsWritingIsNotRemoved) {
    spirelo::test::ScratchFolder dir;
    ASSERT_TRUE(dir.made());
    const std::string target = dir / "show.seq";
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SetFileLayerSeam({{}, [&](int fd, bool folder) {
            if (!folder) {
                char c = 'r';
                if (::write(ready[1], &c, 1) != 1 || ::read(go[0], &c, 1) != 1) ::_exit(4);
            }
            return ::fsync(fd) == 0 ? 0 : errno;
        }});
        ::_exit(WriteFileAtomic(target, "the other instance").ok ? 0 : 1);
    }
    char c = 0;
    ASSERT_TRUE(spirelo::test::AnswersWithoutHanging([&] { return ::read(ready[0], &c, 1) == 1; }));
    const std::vector<std::string> live = TempsOf(dir.path(), "show.seq");
    ASSERT_EQ(live.size(), 1u);
    ASSERT_TRUE(WriteFileAtomic(target, "this one"));
    EXPECT_EQ(TempsOf(dir.path(), "show.seq"), live) << "the other save's file was taken";
    ASSERT_EQ(::write(go[1], &c, 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::string back;
    ASSERT_TRUE(ReadWholeFile(target, back));
    EXPECT_EQ(back, "the other instance");
    EXPECT_TRUE(TempsOf(dir.path(), "show.seq").empty());
    for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
}

// Another member swaps the user's own link in the shared folder for hers at the moment the
// save has judged it: the save follows the link it judged (to the user's own file), read from
// the same descriptor, never the one now standing at its name; the victim's file is not written.
TEST(FileIo, ALinkSwappedAfterItWasJudgedIsNotTheOneFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "the two users of a shared folder need root to become";
    constexpr uid_t eve = 4242, vic = 4244;
    constexpr gid_t show = 4243;
    spirelo::test::ScratchFolder dir;
    ASSERT_TRUE(dir.made());
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((dir / "vic").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((dir / "show").c_str(), 0700), 0);
    ASSERT_EQ(::chown((dir / "show").c_str(), 0, show), 0);
    ASSERT_EQ(::chmod((dir / "show").c_str(), 02775), 0);
    const std::string precious = dir / "vic/precious.seq", own = dir / "vic/own.seq";
    ASSERT_TRUE(WriteFileAtomic(precious, "mine"));
    ASSERT_TRUE(WriteFileAtomic(own, "first"));
    for (const std::string& p : {dir / "vic", precious, own}) {
        ASSERT_EQ(::chown(p.c_str(), vic, vic), 0);
    }
    const std::string link = dir / "show/show.seq", hers = dir / "show/.swap";
    ASSERT_EQ(AsUser(vic, vic, {show}, [&] { return std::to_string(::symlink(own.c_str(), link.c_str())); }), "0");
    ASSERT_EQ(AsUser(eve, eve, {show}, [&] { return std::to_string(::symlink(precious.c_str(), hers.c_str())); }), "0");

    const std::string said = AsUser(vic, vic, {show}, [&] {
        // The folder is the group's: what eve does there, vic's process can do in her stead.
        int swaps = 0;
        SetLinkJudgedSeam([&](const std::string& judged) {
            if (judged == link && ::renameat2(AT_FDCWD, link.c_str(), AT_FDCWD, hers.c_str(), RENAME_EXCHANGE) == 0)
                ++swaps;
        });
        const IoResult r = WriteFileAtomic(link, "vic's show");
        SetLinkJudgedSeam({});
        return std::to_string(swaps) + (r.ok ? " saved" : " " + r.message);
    });
    EXPECT_EQ(said, "1 saved");
    std::string back;
    ASSERT_TRUE(ReadWholeFile(precious, back));
    EXPECT_EQ(back, "mine");
    ASSERT_TRUE(ReadWholeFile(own, back));
    EXPECT_EQ(back, "vic's show");
    struct stat st{};
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, eve) << "her link stands at the name now";
}
