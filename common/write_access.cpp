/*
 * Implements the group-write rule on top of getpwuid_r and getgrgid_r. SystemBook runs each
 * look-up on a detached thread and waits at most three seconds. The shared Answer outlives the
 * wait, so a late thread writes into memory that is still alive. A look-up that timed out is kept
 * in hanging_, and later calls fail with ETIMEDOUT until it finishes. OthersCanWrite checks the
 * mode bits first and reads the database only when group write is set. It returns a sentence
 * saying who can write, or nothing.
 */
#include "common/write_access.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <grp.h>
#include <memory>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>

namespace spirelo {

namespace {
// Runs fn with a buffer that grows while the look-up says it is too small.
template <typename Fn>
int WithBuffer(Fn fn) {
    // Tries 16 KiB, 64 KiB, 256 KiB, 1 MiB and 4 MiB. If the look-up still says ERANGE after the
    // fifth size, ERANGE is returned.
    for (size_t size = 16384; size <= (size_t(1) << 22); size *= 4) {
        std::vector<char> buf(size);
        const int e = fn(buf);
        // Any other result, 0 included, ends the loop. The buffer is freed on return, so fn copies
        // the strings out itself.
        if (e != ERANGE) return e;
    }
    return ERANGE;
}

int LookUpUser(uid_t uid, AccountEntry& out) {
    return WithBuffer([&](std::vector<char>& buf) {
        struct passwd pw{}, *found = nullptr;
        const int e = ::getpwuid_r(uid, &pw, buf.data(), buf.size(), &found);
        if (e != 0) return e;
        // A zero return with no entry found means no such entry. It becomes ENOENT, so callers see
        // one code.
        if (!found) return ENOENT;
        out.name = pw.pw_name ? pw.pw_name : "";
        out.group = pw.pw_gid;
        return 0;
    });
}

int LookUpGroup(gid_t gid, GroupEntry& out) {
    return WithBuffer([&](std::vector<char>& buf) {
        struct group gr{}, *found = nullptr;
        const int e = ::getgrgid_r(gid, &gr, buf.data(), buf.size(), &found);
        if (e != 0) return e;
        if (!found) return ENOENT;
        out.name = gr.gr_name ? gr.gr_name : "";
        out.members.clear();
        for (char** m = gr.gr_mem; m && *m; ++m) out.members.emplace_back(*m);
        return 0;
    });
}

// A directory service that went away can hold a look-up for minutes: the caller waits a few
// seconds, and while that look-up still hangs, later ones fail at once instead of queueing.
class SystemBook final : public AccountBook {
public:
    int user(uid_t uid, AccountEntry& out) override {
        // work fills the thread's own Answer. take copies into out on the calling thread, and only
        // after success.
        return ask([uid](Answer& a) { return LookUpUser(uid, a.account); }, [&](Answer& a) { out = a.account; });
    }
    int group(gid_t gid, GroupEntry& out) override {
        return ask([gid](Answer& a) { return LookUpGroup(gid, a.group); }, [&](Answer& a) { out = a.group; });
    }

private:
    struct Answer {
        std::mutex lock;
        std::condition_variable ready;
        bool done = false;
        int error = 0;
        AccountEntry account;
        GroupEntry group;
    };

    template <typename Work, typename Take>
    int ask(Work work, Take take) {
        // Serialises callers, so a second caller waits here while the first waits its three
        // seconds.
        std::lock_guard<std::mutex> one(lock_);
        if (hanging_) {
            std::lock_guard<std::mutex> hold(hanging_->lock);
            // An earlier look-up is still running, so this call fails at once. Once that look-up
            // is done, it is dropped and a fresh one starts.
            if (!hanging_->done) return ETIMEDOUT;
        }
        hanging_.reset();
        auto answer = std::make_shared<Answer>();
        try {
            // The thread holds its own copy of answer, so the Answer lives until the thread ends
            // even after the caller has given up. The result is built outside the lock and moved
            // in.
            std::thread([answer, work] {
                Answer result;
                const int e = work(result);
                std::lock_guard<std::mutex> hold(answer->lock);
                answer->error = e;
                answer->account = std::move(result.account);
                answer->group = std::move(result.group);
                answer->done = true;
                answer->ready.notify_all();
            }).detach();
        } catch (const std::system_error& e) {
            // A thread that cannot be created throws. Its error code is returned, or EAGAIN when
            // the code is zero.
            return e.code().value() ? e.code().value() : EAGAIN;
        }
        std::unique_lock<std::mutex> wait(answer->lock);
        // The predicate covers spurious wake-ups and a thread that finished before the wait began.
        if (!answer->ready.wait_for(wait, std::chrono::seconds(3), [&] { return answer->done; })) {
            hanging_ = answer;
            return ETIMEDOUT;
        }
        // The lock taken for the wait is still held, so take reads a finished Answer.
        if (answer->error == 0) take(*answer);
        return answer->error;
    }

    std::mutex lock_;
    std::shared_ptr<Answer> hanging_;
};

std::string Cause(int e) {
    // Words for the two codes the book itself defines; strerror for any other.
    if (e == ETIMEDOUT) return "no answer";
    if (e == ENOENT) return "no entry";
    return std::strerror(e);
}
}  // namespace

AccountBook& SystemAccounts() {
    static SystemBook book;
    return book;
}

std::string ModeText(mode_t mode) {
    char octal[8];
    // Keeps the permission and special bits only. For example, a directory mode 040775 gives
    // "0775".
    std::snprintf(octal, sizeof octal, "%04o", unsigned(mode & 07777));
    return octal;
}

std::string OthersCanWrite(mode_t mode, gid_t group, uid_t user, AccountBook& book) {
    const std::string bits = " (mode " + ModeText(mode) + ")";
    if (mode & S_IWOTH) return "other users can write to it" + bits;
    if ((mode & S_IWGRP) == 0) return {};
    const std::string gidText = "group " + std::to_string(group);
    AccountEntry me;
    // The user's primary group is needed to judge the group. If the user entry cannot be read,
    // group write counts, and the cause is attached.
    if (const int e = book.user(user, me); e != 0)
        return "the members of " + gidText + " can write to it" + bits + " (the account of uid " +
               std::to_string(user) + " could not be read: " + Cause(e) + ")";
    GroupEntry g;
    const int e = book.group(group, g);
    const std::string named = e == 0 && !g.name.empty() ? "group " + g.name : gidText;
    // A group other than the user's primary one is never private.
    if (group != me.group) return "the members of " + named + " can write to it" + bits;
    // The group is the user's primary one but could not be read, so it cannot be confirmed private
    // and counts.
    if (e != 0) return "the members of " + gidText + " can write to it" + bits + " (the group could not be read: " + Cause(e) + ")";
    if (g.name != me.name) return "the members of " + named + " can write to it" + bits;
    std::string others;
    for (const std::string& m : g.members)
        if (m != me.name) others += (others.empty() ? "" : ", ") + m;
    if (!others.empty()) return "the members of " + named + " (" + others + ") can write to it" + bits;
    return {};
}

}  // namespace spirelo
