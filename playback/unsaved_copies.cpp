/*
 * Keeps work that was never saved as copies beside the show's own files, and reports on them.
 * KeepBeforeLoad runs on the caller's thread. It compares each file's work digest with its saved
 * digest and with the digest last copied, turns changed work into a Job, and queues it. A single
 * worker (run) writes each job under a new timestamped name, records the result in outcomes_,
 * prunes older copies beyond keep_, and signals done_. TakenUp and Saved run after loads and
 * saves: they wait for pending copies of the file, then compare existing copies' digests, cached
 * in known_, to announce newer copies, delete redundant ones or mark them saved since. All shared
 * state is guarded by lock_.
 */
#include "playback/unsaved_copies.h"

#include "common/file_io.h"
#include "common/write_access.h"
#include "core/seq_file.h"
#include "core/text_routines.h"
#include "core/track_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace spirelo {

namespace {

// The track file's name is the project file's name with what StripExt removes replaced by ".trk".
std::string TrackPath(const ShowData& d) { return StripExt(d.sNameFileProject) + ".trk"; }

std::string FileOf(const ShowData& d, ShowFileKind kind) {
    // With no project name there is no track file, and the empty result makes KeepBeforeLoad,
    // TakenUp and CopiesOf skip the track side.
    if (kind == ShowFileKind::Track) return d.sNameFileProject.empty() ? std::string() : TrackPath(d);
    return d.sNameFileSeq;
}

std::string Joined(const std::vector<std::string>& parts) {
    std::string s;
    // Puts ", " between items, so {"a", "b"} gives "a, b" and an empty list gives an empty string.
    for (const std::string& p : parts) s += (s.empty() ? "" : ", ") + p;
    return s;
}

std::string Folder(const std::string& file) {
    std::string dir = DirName(file);
    // A bare file name has no folder part, so "." is used both for listing the folder and for
    // joining paths in CopiesOf.
    return dir.empty() ? std::string(".") : dir;
}

bool OpenToAll(const std::string& folder) {
    struct stat st{};
    // A folder any user can write counts as shared: copies then carry the writer's name, and
    // CopiesOf ignores other users' copies there. A folder that cannot be stat'ed counts as not
    // shared.
    return ::stat(folder.c_str(), &st) == 0 && (st.st_mode & S_IWOTH) != 0;
}

std::string UserName(uid_t uid) {
    AccountEntry entry;
    // Falls back to "uid N" when the account lookup fails or yields an empty name, so a non-empty
    // text is always returned.
    if (SystemAccounts().user(uid, entry) == 0 && !entry.name.empty()) return entry.name;
    return "uid " + std::to_string(uid);
}

// Whole nanoseconds in one integer, used both as the newest-first sort key and as part of the
// unchanged-file check in known_.
int64_t Nanoseconds(const struct timespec& t) { return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; }

const char* LogWhere(ShowFileKind kind) { return kind == ShowFileKind::Track ? "KeepUnsavedTrack" : "KeepUnsavedSeq"; }

// Index into live_: 0 for the track side, 1 for the sequencer side.
int KindIndex(ShowFileKind kind) { return kind == ShowFileKind::Track ? 0 : 1; }

}  // namespace

// The bare prefix that begins every copy name; CopiesOf matches folder entries against its base
// name.
std::string UnsavedCopyName(const std::string& file) { return file + ".unsaved"; }

std::string UnsavedCopyName(const std::string& file, const LocalTime& when, int taken, const std::string& user) {
    char stamp[48];
    // Hyphens separate the time fields, and the user part, when given, comes before the stamp. For
    // taken 0 no number is appended.
    std::snprintf(stamp, sizeof stamp, " %04d-%02d-%02d %02d-%02d-%02d", when.year, when.month, when.day, when.hour,
                  when.minute, when.second);
    std::string name = UnsavedCopyName(file);
    if (!user.empty()) name += " " + user;
    name += stamp;
    // taken counts names already in use: the first retry (taken 1) adds " (2)", the next " (3)",
    // so the first name carries no number.
    if (taken > 0) name += " (" + std::to_string(taken + 1) + ")";
    return name;
}

// Lists the copies of file in its folder, newest first. An empty file name or an unreadable folder
// gives an empty list.
std::vector<FoundCopy> CopiesOf(const std::string& file, uid_t user) {
    std::vector<FoundCopy> found;
    if (file.empty()) return found;
    const std::string folder = Folder(file);
    const std::string base = BaseName(UnsavedCopyName(file));
    const bool openToAll = OpenToAll(folder);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return found;
    while (const dirent* e = ::readdir(dir)) {
        const std::string entry = e->d_name;
        // The base alone (as earlier versions named it) or the base and a space.
        if (entry.compare(0, base.size(), base) != 0) continue;
        // An entry that only begins with the base, such as "x.seq.unsavedX", belongs to another
        // file and is skipped; only an exact match or a following space marks a copy.
        if (entry.size() > base.size() && entry[base.size()] != ' ') continue;
        FoundCopy c;
        c.path = folder + "/" + entry;
        struct stat st{};
        // lstat does not follow symbolic links, so only regular files count as copies.
        if (::lstat(c.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        c.owner = st.st_uid;
        // In a shared folder only the user's own copies are returned; elsewhere every owner's copy
        // is returned, and callers filter by owner themselves.
        if (c.owner != user && openToAll) continue;
        const size_t suffix = std::char_traits<char>::length(kSavedSinceSuffix);
        // A copy renamed by Saved ends with kSavedSinceSuffix. The size check keeps the compare
        // offset from going below zero for short names.
        c.savedSince = entry.size() > suffix && entry.compare(entry.size() - suffix, suffix, kSavedSinceSuffix) == 0;
        c.modifiedNs = Nanoseconds(st.st_mtim);
        found.push_back(std::move(c));
    }
    ::closedir(dir);
    // Newest modification time first; equal times fall back to descending path, so the order is
    // the same on every call. prune relies on this order.
    std::sort(found.begin(), found.end(), [](const FoundCopy& a, const FoundCopy& b) {
        return a.modifiedNs != b.modifiedNs ? a.modifiedNs > b.modifiedNs : a.path > b.path;
    });
    return found;
}

// At least one copy per file is always kept, so a keepPerFile of 0 still leaves the copy just
// written. The worker starts last, once keep_ is set.
UnsavedCopies::UnsavedCopies(size_t keepPerFile) : keep_(std::max<size_t>(keepPerFile, 1)) {
    worker_ = std::thread([this] { run(); });
}

UnsavedCopies::~UnsavedCopies() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        // quit_ is set under the lock, so the worker cannot check its wait predicate and then
        // sleep through the change.
        quit_ = true;
    }
    work_.notify_all();
    worker_.join();   // the worker writes what is queued before it ends
}

void UnsavedCopies::SetOnChange(std::function<void()> onChange) {
    std::lock_guard<std::mutex> hold(lock_);
    // The callback is swapped under the lock; run copies it under the same lock before calling it.
    onChange_ = std::move(onChange);
}

bool UnsavedCopies::pendingFor(const std::string& file) const {
    // The caller holds lock_. A file counts as pending while a job for it is queued and while the
    // worker writes it (writing_).
    if (writing_ == file) return true;
    return std::any_of(queue_.begin(), queue_.end(), [&](const Job& j) { return j.file == file; });
}

void UnsavedCopies::WaitFor(const std::string& file) {
    std::unique_lock<std::mutex> hold(lock_);
    // done_ is notified by run after each job, and the predicate is checked again on every wake.
    done_.wait(hold, [&] { return !pendingFor(file); });
}

void UnsavedCopies::WaitAll() {
    std::unique_lock<std::mutex> hold(lock_);
    done_.wait(hold, [&] { return queue_.empty() && writing_.empty(); });
}

void UnsavedCopies::run() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        // Wakes for new work or for quit; queued jobs are still drained after quit.
        work_.wait(hold, [&] { return quit_ || !queue_.empty(); });
        if (queue_.empty()) return;   // quit, and nothing left to write
        Job job = std::move(queue_.front());
        queue_.pop_front();
        writing_ = job.file;
        // The outcome is copied out so write can fill it without holding the lock, and it is
        // stored back under the lock afterwards.
        Outcome out = outcomes_[job.id];
        // Disk work runs unlocked, so the window thread can queue jobs and read the notice in the
        // meantime.
        hold.unlock();
        write(job, out);
        hold.lock();
        out.done = true;
        outcomes_[job.id] = out;
        // A copy that failed is tried again at the next load, even of the same work.
        if (!out.ok) {
            // The entry is erased only if it still holds this job's digest. A later KeepBeforeLoad
            // may already have recorded newer work for the file, and that record must stay.
            if (auto it = copied_.find(job.file); it != copied_.end() && it->second == job.digest) copied_.erase(it);
        }
        // Told before the copy counts as done, so whoever waited for it finds the notice sent.
        if (std::function<void()> onChange = onChange_) {
            hold.unlock();
            onChange();
            hold.lock();
        }
        // writing_ is cleared and done_ notified only after the callback, so WaitFor and WaitAll
        // return after the notice went out.
        writing_.clear();
        done_.notify_all();
    }
}

void UnsavedCopies::write(Job& job, Outcome& out) {
    const std::string folder = Folder(job.file);
    // In a shared folder the effective user's name goes into the copy's name, so copies from
    // different users can be told apart.
    const std::string user = OpenToAll(folder) ? UserName(::geteuid()) : std::string();
    IoResult r;
    // A name in use (an unread copy, another user's file) is never written over: the next one.
    for (int taken = 0; taken < 100; ++taken) {
        out.copy = UnsavedCopyName(job.file, job.when, taken, user);
        r = WriteNewFile(out.copy, job.bytes.data(), job.bytes.size());
        // Stops at success or at any error other than EEXIST. After 100 names in use, r holds the
        // last EEXIST failure and out.copy the last name tried.
        if (r || r.error != EEXIST) break;
    }
    out.ok = bool(r);
    if (!out.ok) {
        out.why = r.message;
        // A failed copy is logged with the name tried and the error text; nothing is remembered or
        // pruned.
        WriteLog("ReadSave", LogWhere(job.kind), "unsaved_changes_not_kept_" + out.copy + "_" + r.message);
        return;
    }
    // The digest is cached now, so copyDigest does not need to re-read the file later.
    remember(out.copy, job.digest);
    WriteLog("ReadSave", LogWhere(job.kind), "unsaved_changes_kept_" + out.copy + (out.live ? "_still_loaded" : ""));
    // Pruning runs only after a successful write, so a failure never removes older copies.
    prune(job.file);
}

void UnsavedCopies::prune(const std::string& file) {
    const uid_t me = ::geteuid();
    // Runs on the worker without lock_ held; the lock is taken only around each known_ update.
    std::vector<FoundCopy> ours = CopiesOf(file, me);
    // Outside shared folders CopiesOf also returns other owners' copies; only the effective user's
    // own may be removed.
    std::erase_if(ours, [&](const FoundCopy& c) { return c.owner != me; });
    // Newest first: the one just written is whole on disk, so older ones beyond the pile may go.
    for (size_t i = keep_; i < ours.size(); ++i) {
        // The known_ entry is dropped whether or not unlink succeeded.
        if (::unlink(ours[i].path.c_str()) == 0) WriteLog("ReadSave", "PruneUnsaved", "removed_older_copy_" + ours[i].path);
        std::lock_guard<std::mutex> hold(lock_);
        known_.erase(ours[i].path);
    }
}

void UnsavedCopies::remember(const std::string& path, uint64_t digest) {
    struct stat st{};
    // A file that cannot be stat'ed is not cached, and copyDigest computes its digest again next
    // time.
    if (::lstat(path.c_str(), &st) != 0) return;
    std::lock_guard<std::mutex> hold(lock_);
    // Device, inode, size and modification time identify the exact file seen; a change in any of
    // them makes copyDigest ignore the cached digest.
    known_[path] = Known{st.st_dev, st.st_ino, st.st_size, Nanoseconds(st.st_mtim), digest};
}

// Returns 0 for anything that is not a regular file in the current layout that applies cleanly;
// otherwise it returns the work digest of its content.
uint64_t UnsavedCopies::copyDigest(const std::string& path, ShowFileKind kind) {
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (auto it = known_.find(path); it != known_.end()) {
            const Known& k = it->second;
            // Cache hit: the same file, unchanged since its digest was taken, is not read again.
            if (k.dev == st.st_dev && k.ino == st.st_ino && k.size == st.st_size && k.modifiedNs == Nanoseconds(st.st_mtim))
                return k.digest;
        }
    }
    // Only the current layout is ever written to a copy; anything else differs from any show.
    const size_t size = kind == ShowFileKind::Track ? kTrackFileSize : kSeqFileSize;
    // A size other than the current layout's is rejected before anything is read.
    if (size_t(st.st_size) != size) return 0;
    std::vector<uint8_t> bytes;
    if (!ReadBoundedFile(path, size, bytes) || bytes.size() != size) return 0;
    // The scratch show is made on first use and reused for every later digest.
    if (!scratch_) scratch_ = MakeShowData();
    // Every block of the current layout is written over, so nothing of an earlier read remains.
    const bool applied = kind == ShowFileKind::Track ? ApplyTrackFileBytes(*scratch_, bytes.data(), size)
                                                     : ApplySeqFileBytes(*scratch_, bytes.data(), size);
    // Bytes that do not apply give 0, so such a copy never equals a show's digest.
    if (!applied) return 0;
    const uint64_t digest = kind == ShowFileKind::Track ? TrackWorkDigest(*scratch_) : SeqWorkDigest(*scratch_);
    // The computed digest is cached against the file's current identity.
    remember(path, digest);
    return digest;
}

KeepAnswer UnsavedCopies::KeepBeforeLoad(ShowData& d, bool replacesTrack, bool replacesSeq, LoadAsk ask) {
    struct Side {
        ShowFileKind kind;
        bool replaced;
    };
    const Side sides[] = {{ShowFileKind::Track, replacesTrack}, {ShowFileKind::Seq, replacesSeq}};
    std::vector<uint64_t> waitFor;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // Each call starts a new notice: the previous load's ids and newer copies are dropped.
        notice_.clear();
        newer_.clear();
        // What is written and neither in a notice nor still loaded is no longer looked at.
        auto live = [&](uint64_t id) {
            for (const auto& ids : live_)
                if (std::find(ids.begin(), ids.end(), id) != ids.end()) return true;
            return false;
        };
        // Finished outcomes not referenced by live_ are forgotten. Unfinished ones stay, because
        // the worker writes them back.
        std::erase_if(outcomes_, [&](const auto& o) { return o.second.done && !live(o.first); });
    }
    // One timestamp serves both sides, so the track and sequencer copies made by one load carry
    // the same time.
    const LocalTime now = NowLocal();
    for (const Side& s : sides) {
        const std::string file = FileOf(d, s.kind);
        if (file.empty()) continue;
        const bool track = s.kind == ShowFileKind::Track;
        const uint64_t digest = track ? TrackWorkDigest(d) : SeqWorkDigest(d);
        // Work that equals what was last read or saved needs no copy.
        if (digest == (track ? d.TrackSavedDigest : d.SeqSavedDigest)) continue;
        {
            std::lock_guard<std::mutex> hold(lock_);
            // Work already copied with this exact digest is not copied again, for example on two
            // loads in a row without edits in between.
            if (auto it = copied_.find(file); it != copied_.end() && it->second == digest) continue;
        }
        // The snapshot: the rest is the worker's.
        Job job{0, s.kind, file, track ? TrackFileBytes(d) : SeqFileBytes(d), digest, now};
        std::lock_guard<std::mutex> hold(lock_);
        // Ids are assigned under the lock, starting at 1.
        job.id = nextId_++;
        Outcome& out = outcomes_[job.id];
        out.kind = s.kind;
        out.file = file;
        out.copy = UnsavedCopyName(file);
        // A side the load does not replace stays loaded, so its copy is live and is listed in
        // live_ until TakenUp or Saved for that kind. A replaced side, on a load by hand, is
        // waited for below.
        out.live = !s.replaced;
        notice_.push_back(job.id);
        if (out.live) live_[KindIndex(s.kind)].push_back(job.id);
        else if (ask == LoadAsk::ByHand) waitFor.push_back(job.id);
        // copied_ is set before the write finishes; run removes the entry again if the write
        // fails.
        copied_[file] = digest;
        queue_.push_back(std::move(job));
        work_.notify_one();
    }
    KeepAnswer answer;
    // Nothing replaced on a load by hand: the default answer lets the load go on at once.
    if (waitFor.empty()) return answer;
    std::unique_lock<std::mutex> hold(lock_);
    // Waits until the worker has finished every replaced side's copy, whether it succeeded or
    // failed.
    done_.wait(hold, [&] {
        return std::all_of(waitFor.begin(), waitFor.end(), [&](uint64_t id) { return outcomes_[id].done; });
    });
    for (uint64_t id : waitFor) {
        const Outcome& o = outcomes_[id];
        if (o.ok) continue;
        answer.stop = true;
        answer.why += (answer.why.empty() ? "" : "\n") + std::string("Unsaved changes of ") + o.file +
                      " could not be kept in " + o.copy + ": " + o.why + ".";
    }
    // One or more failures give one message per file, followed by this closing line.
    if (answer.stop) answer.why += "\nNothing was loaded: the changes are still loaded. Save them, or make room for the copy, and load again.";
    return answer;
}

void UnsavedCopies::KeepAtEnd(ShowData& d) {
    // Both files count as replaced, so nothing is marked live. Automatic means no wait here;
    // WaitAll then waits for every queued copy, earlier ones included.
    KeepBeforeLoad(d, true, true, LoadAsk::Automatic);
    WaitAll();
    // Told in the log; the next start names the copies.
    std::lock_guard<std::mutex> hold(lock_);
    // The notice is emptied so the end's copies are not shown in a window; they were already
    // logged by the worker.
    notice_.clear();
}

// Handles the kinds just read: it drops their live copies, then announces copies that hold work
// different from the file.
void UnsavedCopies::TakenUp(const ShowData& d, bool track, bool seq) {
    const uid_t me = ::geteuid();
    std::vector<std::string> newer;
    for (ShowFileKind kind : {ShowFileKind::Track, ShowFileKind::Seq}) {
        const bool isTrack = kind == ShowFileKind::Track;
        if (!(isTrack ? track : seq)) continue;
        const std::string file = FileOf(d, kind);
        {
            std::lock_guard<std::mutex> hold(lock_);
            // The loaded work is now the file's own, so earlier live copies of this kind are no
            // longer renamed by Saved.
            live_[KindIndex(kind)].clear();
            copied_.erase(file);   // what is loaded now is the file's own work
        }
        if (file.empty()) continue;
        // Waits for a queued copy of this file, so CopiesOf sees it on disk.
        WaitFor(file);
        struct stat st{};
        const bool fileThere = ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode);
        const uint64_t shown = isTrack ? d.TrackSavedDigest : d.SeqSavedDigest;
        for (const FoundCopy& c : CopiesOf(file, me)) {
            // Copies marked saved since are never announced.
            if (c.savedSince) continue;
            // A copy equal to the file just read is not newer. When the file is missing, every
            // unmarked copy is announced.
            if (fileThere && copyDigest(c.path, kind) == shown) continue;
            WriteLog("ReadSave", isTrack ? "NewerUnsavedTrack" : "NewerUnsavedSeq", "newer_unsaved_copy_" + c.path);
            // Another user's copy is named together with its owner.
            newer.push_back(c.owner == me ? c.path : c.path + " (owner " + UserName(c.owner) + ")");
        }
    }
    std::lock_guard<std::mutex> hold(lock_);
    // Collected unlocked and appended at once; Notice shows newer_ after the load's own copies.
    newer_.insert(newer_.end(), newer.begin(), newer.end());
}

void UnsavedCopies::Saved(ShowFileKind kind, const std::string& path, uint64_t digest) {
    const uid_t me = ::geteuid();
    // Waits for a pending copy of path, so the folder listing below includes it.
    WaitFor(path);
    std::vector<std::string> liveCopies;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // The saved work is the file's now, so the next KeepBeforeLoad compares it afresh instead
        // of skipping it as already copied.
        copied_.erase(path);
        auto& live = live_[KindIndex(kind)];
        // Live outcomes for this path leave live_; the ones written successfully are collected for
        // marking.
        std::erase_if(live, [&](uint64_t id) {
            const Outcome& o = outcomes_[id];
            if (o.file != path) return false;
            if (o.ok) liveCopies.push_back(o.copy);
            return true;
        });
    }
    for (const FoundCopy& c : CopiesOf(path, me)) {
        if (c.owner != me) continue;
        // A copy equal to what was just saved adds nothing and is deleted.
        if (copyDigest(c.path, kind) == digest) {
            if (::unlink(c.path.c_str()) == 0) WriteLog("ReadSave", "SavedUnsaved", "copy_equal_to_saved_removed_" + c.path);
            std::lock_guard<std::mutex> hold(lock_);
            known_.erase(c.path);
            continue;
        }
        // Changes that were still loaded are in the file now, with what came after them.
        if (c.savedSince || std::find(liveCopies.begin(), liveCopies.end(), c.path) == liveCopies.end()) continue;
        const std::string marked = c.path + kSavedSinceSuffix;
        // RENAME_NOREPLACE refuses to replace an existing marked name; on failure the copy keeps
        // its name.
        if (::renameat2(AT_FDCWD, c.path.c_str(), AT_FDCWD, marked.c_str(), RENAME_NOREPLACE) == 0)
            WriteLog("ReadSave", "SavedUnsaved", "copy_saved_since_" + marked);
    }
}

// Builds the notice from the current load's outcomes, followed by any newer copies, joined with ";
// ".
std::string UnsavedCopies::Notice() const {
    std::lock_guard<std::mutex> hold(lock_);
    std::vector<std::string> parts;
    for (uint64_t id : notice_) {
        const Outcome& o = outcomes_.at(id);
        // Each outcome is reported as being kept, kept (with a still-loaded remark when live), or
        // not kept with its reason.
        if (!o.done) parts.push_back("Keeping unsaved changes of " + o.file);
        else if (o.ok) parts.push_back("Unsaved changes kept in " + o.copy + (o.live ? " (still loaded, not saved)" : ""));
        else parts.push_back("Unsaved changes NOT kept in " + o.copy + " (" + o.why + ")");
    }
    if (!newer_.empty()) parts.push_back("Newer unsaved copy: " + Joined(newer_));
    std::string line;
    for (const std::string& p : parts) line += (line.empty() ? "" : "; ") + p;
    return line;
}

// Created on first use. At program exit its destructor joins the worker once the queued copies are
// written.
UnsavedCopies& UnsavedCopiesInstance() {
    static UnsavedCopies keeper;
    return keeper;
}

}  // namespace spirelo
