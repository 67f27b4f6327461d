// Changed work kept before a load replaces it: what counts as a change, the copies beside the
// show's files (never over one another), the notice, the pile, the worker that writes them, and
// copies that are not the user's own.
#include "playback/unsaved_copies.h"

#include "core/event_log.h"
#include "core/seq_file.h"
#include "core/text_routines.h"
#include "core/track_file.h"
#include "tests/core/core_fixture.h"
#include "tests/child_process.h"
#include "tests/file_seam.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;
using namespace spirelo;

namespace {

class UnsavedCopiesTest : public test::CoreFiles {
protected:
    void SetUp() override {
        CoreFiles::SetUp();
        d->sNameFileProject = path("park.trk");
        d->sNameFileSeq = path("park.seq");
        SetName(0, "Evening");
        d->SequencerStepData[3][10][0] = 200;
        ASSERT_TRUE(SaveTrackFile(*d));
        ASSERT_TRUE(SaveSeqFile(*d));
        trackBefore = ReadBytes(path("park.trk"));
        seqBefore = ReadBytes(path("park.seq"));
    }
    void SetName(int track, const char* name) {
        std::memset(d->TrackNames[track], ' ', kNameLen);
        std::memcpy(d->TrackNames[track], name, std::strlen(name));
    }
    std::string Log() { return ReadText(LogFilePath()); }
    static std::string Head(const std::string& p, size_t n) {
        const std::vector<uint8_t> bytes = ReadBytes(p);
        return std::string(bytes.begin(), bytes.begin() + std::min(n, bytes.size()));
    }
    std::vector<std::string> Copies(const std::string& file) {
        std::vector<std::string> names;
        for (const FoundCopy& c : CopiesOf(path(file), ::geteuid())) names.push_back(c.path);
        return names;
    }
    // A load of the show's track file by the show list, as the sound window does it.
    void LoadTrack(UnsavedCopies& keeper, const std::string& file, LoadAsk ask = LoadAsk::Automatic) {
        ASSERT_FALSE(keeper.KeepBeforeLoad(*d, true, false, ask).stop);
        ASSERT_EQ(OpenTrackFile(*d, path(file)), FileLoad::Loaded);
        keeper.TakenUp(*d, true, false);
    }

    std::vector<uint8_t> trackBefore, seqBefore;
};

TEST_F(UnsavedCopiesTest, WhatMovesWhileAShowPlaysOrIsLookedAtIsNoChange) {
    std::memcpy(d->TrackNames[3], "Arc\0\0\0\0\0\0\0\0\0\0\0\0\0", 16);
    std::memcpy(d->SequencerNames[5], "Jets\0\0\0\0\0\0\0\0\0\0\0\0", 16);
    ASSERT_TRUE(SaveTrackFile(*d));
    ASSERT_TRUE(SaveSeqFile(*d));
    d->TrackEditState[4] = 3;              // the sound window's page
    d->TrackEditState[5] = 7;              // the record track
    d->TrackEditState[6] = 9;              // a watched track
    d->SequencerRunState[2] = kRunPlay;
    d->SequencerViewPositions[1] = 40;
    d->EditorSettings[9] = 4;              // the shown sequencer
    d->ProgramOptions[6] = 333;            // the sequencer window's place
    d->ProgramOptions[24] = 5;             // the current show
    d->ProgramOptions[30] = 2;             // the current music
    d->ScheduleHour[0] = 21;               // the clock the schedule compares with
    d->ScheduleMinute[0] = 5;
    TrackNameText(*d, 3);                  // names read by the views: zero padding becomes blanks
    SeqNameText(*d, 5);
    UnsavedCopies keeper;
    keeper.KeepAtEnd(*d);
    EXPECT_EQ(keeper.Notice(), "");
    EXPECT_TRUE(Copies("park.trk").empty());
    EXPECT_TRUE(Copies("park.seq").empty());
}

TEST_F(UnsavedCopiesTest, ChangedWorkIsKeptBesideItsFileOnceAndSaysWhetherItStaysLoaded) {
    UnsavedCopies keeper;
    SetName(0, "Late evening");
    ASSERT_FALSE(keeper.KeepBeforeLoad(*d, true, false, LoadAsk::Automatic).stop);
    keeper.WaitAll();
    const std::vector<std::string> track = Copies("park.trk");
    ASSERT_EQ(track.size(), 1u);
    EXPECT_EQ(track[0].rfind(path("park.trk.unsaved 20"), 0), 0u) << track[0];
    EXPECT_EQ(keeper.Notice(), "Unsaved changes kept in " + track[0]);
    EXPECT_EQ(ReadBytes(path("park.trk")), trackBefore) << "the show's own file is not touched";
    const std::vector<uint8_t> kept = ReadBytes(track[0]);
    ASSERT_EQ(kept.size(), kTrackFileSize);
    EXPECT_EQ(std::string(kept.begin(), kept.begin() + 16), "Late evening    ");
    EXPECT_TRUE(Copies("park.seq").empty()) << "the sequencer file had no change";
    EXPECT_NE(Log().find("unsaved_changes_kept_" + track[0]), std::string::npos);
    EXPECT_TRUE(messages->log.empty()) << "nothing asked, no box";

    // Kept: not written again until something else changes.
    keeper.KeepBeforeLoad(*d, true, false, LoadAsk::Automatic);
    keeper.WaitAll();
    EXPECT_EQ(keeper.Notice(), "");
    EXPECT_EQ(Copies("park.trk").size(), 1u);

    // Both changed at a change of show: the sequencer file is not replaced, and its copy says so.
    SetName(1, "Fountain");
    d->SequencerStepData[3][10][0] = 17;
    keeper.KeepBeforeLoad(*d, true, false, LoadAsk::Automatic);
    keeper.WaitAll();
    const std::vector<std::string> seq = Copies("park.seq");
    ASSERT_EQ(seq.size(), 1u);
    ASSERT_EQ(Copies("park.trk").size(), 2u);
    EXPECT_EQ(keeper.Notice(), "Unsaved changes kept in " + Copies("park.trk")[0] + "; Unsaved changes kept in " +
                                   seq[0] + " (still loaded, not saved)");
    EXPECT_EQ(ReadBytes(path("park.seq")), seqBefore);
    EXPECT_EQ(ReadBytes(seq[0]), SeqFileBytes(*d));
}

TEST_F(UnsavedCopiesTest, ASecondCopyGoesBesideAnUnreadFirstAndTheNextLoadNamesBoth) {
    UnsavedCopies keeper;
    SetName(0, "Edits one");
    LoadTrack(keeper, "park.trk");   // the list plays the same show again
    const std::vector<std::string> first = Copies("park.trk");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_NE(keeper.Notice().find("Newer unsaved copy: " + first[0]), std::string::npos) << keeper.Notice();
    const std::vector<uint8_t> one = ReadBytes(first[0]);

    SetName(0, "Edits two");   // within the same second as the first, as likely as not
    LoadTrack(keeper, "park.trk");
    const std::vector<std::string> both = Copies("park.trk");
    ASSERT_EQ(both.size(), 2u);
    EXPECT_NE(both[0], both[1]);
    EXPECT_EQ(ReadBytes(first[0]), one) << "the unread first copy is whole";
    EXPECT_EQ(Head(both[0], 9), "Edits two");
    EXPECT_NE(keeper.Notice().find("Newer unsaved copy: " + both[0] + ", " + both[1]), std::string::npos)
        << keeper.Notice();

    // Two in one second get names of their own.
    const LocalTime t{2026, 12, 12, 20, 15, 3};
    EXPECT_EQ(UnsavedCopyName("/s/park.trk", t, 0, ""), "/s/park.trk.unsaved 2026-12-12 20-15-03");
    EXPECT_EQ(UnsavedCopyName("/s/park.trk", t, 1, ""), "/s/park.trk.unsaved 2026-12-12 20-15-03 (2)");
    EXPECT_EQ(UnsavedCopyName("/s/park.trk", t, 0, "ann"), "/s/park.trk.unsaved ann 2026-12-12 20-15-03");
}

TEST_F(UnsavedCopiesTest, NewerIsDecidedByContentAndASaveRemovesOnlyEqualCopies) {
    UnsavedCopies keeper;
    SetName(0, "Kept work");
    keeper.KeepBeforeLoad(*d, true, false, LoadAsk::Automatic);
    keeper.WaitAll();
    const std::string copy = Copies("park.trk").at(0);
    // The show file made newer in time, not in content: the copy is still newer.
    ASSERT_EQ(OpenTrackFile(*d, path("park.trk")), FileLoad::Loaded);
    fs::last_write_time(path("park.trk"), fs::file_time_type::clock::now() + std::chrono::hours(1));
    keeper.TakenUp(*d, true, false);
    EXPECT_EQ(keeper.Notice(), "Unsaved changes kept in " + copy + "; Newer unsaved copy: " + copy);

    // A save of other work leaves it; the save of the same work takes it away.
    SetName(0, "Other work");
    ASSERT_TRUE(SaveTrackFile(*d));
    keeper.Saved(ShowFileKind::Track, path("park.trk"), d->TrackSavedDigest);
    EXPECT_TRUE(fs::exists(copy));
    SetName(0, "Kept work");
    d->TrackEditState[4] = 5;   // a page looked at: no part of the work
    ASSERT_TRUE(SaveTrackFile(*d));
    keeper.Saved(ShowFileKind::Track, path("park.trk"), d->TrackSavedDigest);
    EXPECT_FALSE(fs::exists(copy));
    // A copy whose show is gone is named.
    SetName(0, "Lost show");
    keeper.KeepBeforeLoad(*d, true, false, LoadAsk::Automatic);
    fs::remove(path("park.trk"));
    keeper.TakenUp(*d, true, false);
    EXPECT_NE(keeper.Notice().find("; Newer unsaved copy: " + path("park.trk.unsaved ")), std::string::npos) << keeper.Notice();
}

TEST_F(UnsavedCopiesTest, ASequencerCopyWhoseChangesWereSavedSinceIsNoLongerNewer) {
    UnsavedCopies keeper;
    d->HandLevel[7] = 128;   // driven by hand during the show
    LoadTrack(keeper, "park.trk");   // the next show shares park.seq
    keeper.WaitAll();
    const std::string copy = Copies("park.seq").at(0);
    EXPECT_NE(keeper.Notice().find(copy + " (still loaded, not saved)"), std::string::npos);
    d->HandLevel[71] = 128;  // and more
    ASSERT_TRUE(SaveSeqFile(*d));
    keeper.Saved(ShowFileKind::Seq, path("park.seq"), d->SeqSavedDigest);
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_TRUE(fs::exists(copy + kSavedSinceSuffix)) << "its content stays, marked as saved";
    // The next start reads park.seq: nothing is newer.
    UnsavedCopies next;
    ASSERT_EQ(OpenSeqFile(*d, path("park.seq")), FileLoad::Loaded);
    next.TakenUp(*d, false, true);
    EXPECT_EQ(next.Notice(), "");
}

TEST_F(UnsavedCopiesTest, ThePileOfAShowDrivenByHandStaysBounded) {
    UnsavedCopies keeper(3);
    ASSERT_TRUE(WriteFileAtomic(path("evening.trk"), trackBefore.data(), trackBefore.size()));
    std::vector<uint8_t> last;
    for (int song = 0; song < 12; ++song) {
        d->HandLevel[1 + song] = uint8_t(10 + song);
        last = SeqFileBytes(*d);
        LoadTrack(keeper, song % 2 ? "park.trk" : "evening.trk");
    }
    keeper.WaitAll();
    const std::vector<std::string> pile = Copies("park.seq");
    ASSERT_EQ(pile.size(), 3u);
    EXPECT_EQ(ReadBytes(pile[0]), last) << "the newest stays";

    // A copy that cannot be written takes none of the older ones with it.
    test::FileSeamScope failing({nullptr, [](int, bool) { return EIO; }});
    d->HandLevel[100] = 1;
    LoadTrack(keeper, "park.trk");
    keeper.WaitAll();
    EXPECT_EQ(Copies("park.seq"), pile);
    EXPECT_NE(keeper.Notice().find("Unsaved changes NOT kept in " + path("park.seq.unsaved ")), std::string::npos)
        << keeper.Notice();
}

TEST_F(UnsavedCopiesTest, ALoadByHandStopsWhenTheCopyCannotBeWrittenAnAutomaticOneGoesOn) {
    UnsavedCopies keeper;
    test::FileSeamScope failing({nullptr, [](int, bool) { return ENOSPC; }});   // a full disk
    SetName(0, "Not yet saved");
    const KeepAnswer hand = keeper.KeepBeforeLoad(*d, true, false, LoadAsk::ByHand);
    EXPECT_TRUE(hand.stop);
    EXPECT_NE(hand.why.find("Unsaved changes of " + path("park.trk") + " could not be kept"), std::string::npos) << hand.why;
    EXPECT_NE(hand.why.find("still loaded"), std::string::npos);
    EXPECT_TRUE(TrackChangedSinceSaved(*d));

    // Tried again at the next load; the list does not stop for it.
    const KeepAnswer list = keeper.KeepBeforeLoad(*d, true, false, LoadAsk::Automatic);
    EXPECT_FALSE(list.stop);
    keeper.WaitAll();
    EXPECT_EQ(keeper.Notice().rfind("Unsaved changes NOT kept in " + path("park.trk.unsaved "), 0), 0u) << keeper.Notice();
    EXPECT_NE(Log().find("unsaved_changes_not_kept_"), std::string::npos);
    EXPECT_TRUE(Copies("park.trk").empty());
}

// The window thread only takes the snapshot: the disk may take as long as it likes.
TEST_F(UnsavedCopiesTest, ASlowDiskHoldsNeitherTheSongChangeNorASecondCopy) {
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    int waiting = 0;
    test::FileSeamScope slow({nullptr, [&](int, bool) {
        std::unique_lock<std::mutex> hold(m);
        ++waiting;
        cv.notify_all();
        cv.wait(hold, [&] { return release; });
        return 0;
    }});
    auto open = [&] {
        std::lock_guard<std::mutex> hold(m);
        release = true;
        cv.notify_all();
    };
    struct Opened {
        std::function<void()> f;
        ~Opened() { f(); }
    } opened{open};
    UnsavedCopies keeper;
    SetName(0, "Song one");
    d->HandLevel[3] = 40;
    EXPECT_FALSE(keeper.KeepBeforeLoad(*d, true, false, LoadAsk::Automatic).stop);
    {
        std::unique_lock<std::mutex> hold(m);
        cv.wait(hold, [&] { return waiting > 0; });   // the worker is on the disk now
    }
    EXPECT_EQ(keeper.Notice(), "Keeping unsaved changes of " + path("park.trk") + "; Keeping unsaved changes of " +
                                   path("park.seq"));
    SetName(0, "Song two");
    EXPECT_FALSE(keeper.KeepBeforeLoad(*d, true, false, LoadAsk::Automatic).stop);   // queued, not waited for

    // The newer check of a load of the same file waits for its copy.
    auto check = std::async(std::launch::async, [&] { keeper.TakenUp(*d, true, false); });
    open();
    check.get();
    keeper.WaitAll();
    const std::vector<std::string> copies = Copies("park.trk");
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(Head(copies[0], 8), "Song two");
    EXPECT_EQ(Head(copies[1], 8), "Song one");
    EXPECT_NE(keeper.Notice().find("Newer unsaved copy: "), std::string::npos) << keeper.Notice();
}

// Killed in the middle of a copy: the show's files and every earlier copy are whole.
TEST_F(UnsavedCopiesTest, AKillInTheMiddleOfACopyLeavesEveryEarlierFileWhole) {
    {
        UnsavedCopies keeper;
        SetName(0, "First");
        keeper.KeepAtEnd(*d);
    }
    const std::string first = Copies("park.trk").at(0);
    const std::vector<uint8_t> firstBytes = ReadBytes(first);
    // The test program itself, running only the copier below.
    test::Process child = test::Spawn({fs::read_symlink("/proc/self/exe").string(),
                                       "--gtest_filter=UnsavedCopiesChild.CopiesUntilKilled"},
                                      {"SPIRELO_COPY_CHILD=" + dir}, path("child.log"));
    test::StopAtExit stop(child);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(path("writing")) && test::Alive(child) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(fs::exists(path("writing"))) << test::Slurp(path("child.log"));
    ASSERT_EQ(::kill(child.pid, SIGKILL), 0);
    int status = 0;
    ASSERT_TRUE(test::WaitFor(child, 60, &status));
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(ReadBytes(path("park.trk")), trackBefore);
    EXPECT_EQ(ReadBytes(path("park.seq")), seqBefore);
    EXPECT_EQ(Copies("park.trk"), std::vector<std::string>{first});
    EXPECT_EQ(ReadBytes(first), firstBytes);
    EXPECT_TRUE(Copies("park.seq").empty()) << "a copy is there whole or not at all";
}

// The copier the test above kills: it stops for good at the first sync of its copy.
TEST(UnsavedCopiesChild, CopiesUntilKilled) {
    const char* folder = std::getenv("SPIRELO_COPY_CHILD");
    if (!folder) GTEST_SKIP() << "run by the kill test only";
    const std::string dir = folder;
    OverrideProgramFile(dir + "/Spirelo");
    auto d = MakeShowData();
    ResetShowData(*d);
    d->sNameFileProject = dir + "/park.trk";
    d->sNameFileSeq = dir + "/park.seq";
    ASSERT_EQ(OpenTrackFile(*d, d->sNameFileProject), FileLoad::Loaded);
    ASSERT_EQ(OpenSeqFile(*d, d->sNameFileSeq), FileLoad::Loaded);
    SetFileLayerSeam({nullptr, [&](int, bool) {
        ::close(::open((dir + "/writing").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
        for (;;) ::pause();
        return 0;
    }});
    d->HandLevel[2] = 9;
    d->TrackNames[0][0] = 'S';
    UnsavedCopies keeper;
    keeper.KeepAtEnd(*d);
}

// Another user's file of a copy's name, where anybody may leave one, is not ours to announce
// nor in our copy's way; in a folder a group shares, a colleague's copy is named with its owner.
TEST_F(UnsavedCopiesTest, AnotherUsersCopyIsNotAnnouncedWhereEveryUserCanWrite) {
    if (::geteuid() != 0) GTEST_SKIP() << "a file of another user needs root to make";
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    struct Folder {
        std::string name;
        mode_t mode;
        bool named;
    };
    for (const Folder& f : {Folder{"open", 01777, false}, Folder{"group", 0775, true}}) {
        SCOPED_TRACE(f.name);
        const std::string folder = path(f.name);
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        ASSERT_EQ(::chmod(folder.c_str(), f.mode), 0);
        ASSERT_EQ(::chown(folder.c_str(), 0, 65534), 0);
        d->sNameFileProject = folder + "/show.trk";
        ASSERT_TRUE(SaveTrackFile(*d));
        const pid_t child = ::fork();
        if (child == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
            const int fd = ::open((folder + "/show.trk.unsaved").c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
            ::_exit(fd >= 0 && ::write(fd, "junk", 4) == 4 ? 0 : 3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        UnsavedCopies keeper;
        ASSERT_EQ(OpenTrackFile(*d, folder + "/show.trk"), FileLoad::Loaded);
        keeper.TakenUp(*d, true, false);
        const std::string theirs = folder + "/show.trk.unsaved";
        if (f.named) {
            EXPECT_EQ(keeper.Notice(), "Newer unsaved copy: " + theirs + " (owner nobody)");
        } else {
            EXPECT_EQ(keeper.Notice(), "");
            EXPECT_EQ(Log().find("newer_unsaved_copy_" + theirs), std::string::npos);
        }
        // Our own copy goes beside theirs; in the open folder under a name of our own.
        SetName(0, f.name.c_str());
        EXPECT_FALSE(keeper.KeepBeforeLoad(*d, true, false, LoadAsk::ByHand).stop);
        keeper.WaitAll();
        EXPECT_EQ(ReadText(theirs), "junk");
        std::vector<FoundCopy> ours = CopiesOf(folder + "/show.trk", 0);
        std::erase_if(ours, [](const FoundCopy& c) { return c.owner != 0; });
        ASSERT_EQ(ours.size(), 1u);
        const std::string prefix = theirs + (f.named ? " 20" : " root 20");
        EXPECT_EQ(ours[0].path.rfind(prefix, 0), 0u) << ours[0].path;
    }
}

}  // namespace
