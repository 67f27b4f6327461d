// Work not saved when something replaces the show in memory (any load, the end of the
// program) goes to a copy beside the show's own file, never over it nor over an earlier copy.
// The copy is serialised on the calling (window) thread and written on a worker of its own, so
// a song change costs the show no disk time. A later load names the copies whose content
// differs from what it read. Nothing here asks.
#pragma once

#include "core/event_log.h"
#include "core/show_data.h"
#include "core/show_file_saves.h"

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace spirelo {

// What every copy of file starts with: its whole name and ".unsaved" ("park.trk.unsaved").
std::string UnsavedCopyName(const std::string& file);
// The copy made at when: the base, the time as " 2026-12-12 20-15-03" and " (n)" for the n-th
// taken in one second; user, given in a folder every user can write, goes before the time.
std::string UnsavedCopyName(const std::string& file, const LocalTime& when, int taken, const std::string& user);
// Its changes were saved to the show's file since: the copy keeps its content, under the name
// with this after it, and is no longer announced.
inline constexpr const char* kSavedSinceSuffix = ".saved";

// A copy of a show file found in its folder.
struct FoundCopy {
    std::string path;
    uid_t owner = 0;
    bool savedSince = false;
    int64_t modifiedNs = 0;
};
// The copies of file that concern user: all of the user's own, and another user's unless the
// folder is open to every user (there anybody may leave a file of any name).
std::vector<FoundCopy> CopiesOf(const std::string& file, uid_t user);

enum class LoadAsk { ByHand, Automatic };

struct KeepAnswer {
    bool stop = false;   // a load by hand must not go on: work it replaces could not be kept
    std::string why;     // what the operator is told then
};

class UnsavedCopies {
public:
    static constexpr size_t kKeepPerFile = 5;
    explicit UnsavedCopies(size_t keepPerFile = kKeepPerFile);
    ~UnsavedCopies();   // waits for the copies still to write
    UnsavedCopies(const UnsavedCopies&) = delete;
    UnsavedCopies& operator=(const UnsavedCopies&) = delete;

    // The one rule, before a load replaces the track file, the sequencer file or both: each of
    // the two whose work changed since it was read or saved (and was not copied as it is now)
    // goes to a new copy. A copy of a file the load does not replace says that its changes stay
    // loaded. Starts a new notice. By hand, the copies of what the load replaces are waited
    // for, and the load must stop when one could not be written; automatic loads go on.
    KeepAnswer KeepBeforeLoad(ShowData& d, bool replacesTrack, bool replacesSeq, LoadAsk ask);
    // The program's end: both files, and every copy is on disk when this returns; the end's
    // notice goes only to the log (the next start names the copies).
    void KeepAtEnd(ShowData& d);
    // After a load read the track file, the sequencer file or both (their saved digests taken):
    // copies of earlier work of that kind no longer hold what is loaded, and the copies whose
    // content differs from the file just read are added to the notice and the log. Waits for
    // a copy of the same file still being written.
    void TakenUp(const ShowData& d, bool track, bool seq);
    // After a save put a whole file at path: our copies of it with the same content go, and the
    // copies of changes that were still loaded are marked as saved since.
    void Saved(ShowFileKind kind, const std::string& path, uint64_t digest);

    // The notice of the last load, one line: copies kept, being kept, not kept, newer.
    std::string Notice() const;
    // Called (on the worker) each time a copy is done, so a window can show the notice again.
    void SetOnChange(std::function<void()> onChange);
    void WaitFor(const std::string& file);
    void WaitAll();

private:
    struct Job {
        uint64_t id;
        ShowFileKind kind;
        std::string file;
        std::vector<uint8_t> bytes;
        uint64_t digest;
        LocalTime when;
    };
    struct Outcome {
        ShowFileKind kind;
        std::string file;
        std::string copy;   // the copy's name (the one tried, when it failed)
        bool live = false;  // its changes stay loaded
        bool done = false, ok = false;
        std::string why;
    };
    struct Known {
        dev_t dev;
        ino_t ino;
        off_t size;
        int64_t modifiedNs;
        uint64_t digest;
    };

    void run();
    void write(Job& job, Outcome& out);
    void prune(const std::string& file);
    bool pendingFor(const std::string& file) const;   // under lock_
    uint64_t copyDigest(const std::string& path, ShowFileKind kind);
    void remember(const std::string& path, uint64_t digest);

    const size_t keep_;
    mutable std::mutex lock_;
    std::condition_variable work_, done_;
    std::deque<Job> queue_;
    std::string writing_;   // the file whose copy the worker writes now
    bool quit_ = false;
    uint64_t nextId_ = 1;
    std::map<uint64_t, Outcome> outcomes_;
    std::vector<uint64_t> notice_;
    std::vector<std::string> newer_;
    std::vector<uint64_t> live_[2];              // copies of work still loaded, per kind
    std::map<std::string, uint64_t> copied_;     // file -> digest of the work last copied
    std::map<std::string, Known> known_;         // copy -> its work digest
    std::function<void()> onChange_;
    std::unique_ptr<ShowData> scratch_;          // a copy's content is read into it for its digest
    std::thread worker_;
};

// The program's one keeper of copies.
UnsavedCopies& UnsavedCopiesInstance();

}  // namespace spirelo
