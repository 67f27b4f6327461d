#include "common/file_io.h"

#include "common/write_access.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <climits>
#include <deque>
#include <dirent.h>
#include <sys/random.h>
#include <tuple>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace spirelo {

namespace {
IoResult Fail(int err) { return IoResult{false, err, std::strerror(err)}; }

// The test seam: set only by tests, so the plain path costs one atomic load.
std::atomic<bool> gSeamSet{false};
std::mutex& SeamLock() {
    static std::mutex lock;
    return lock;
}
FileLayerSeam& Seam() {
    static FileLayerSeam seam;
    return seam;
}

int SeamOpenError(const std::string& path) {
    if (!gSeamSet.load(std::memory_order_acquire)) return 0;
    std::function<int(const std::string&)> onOpen;
    {
        std::lock_guard<std::mutex> hold(SeamLock());
        onOpen = Seam().onOpen;
    }
    return onOpen ? onOpen(path) : 0;
}

std::atomic<bool> gLinkSeamSet{false};
std::function<void(const std::string&)>& LinkSeam() {
    static std::function<void(const std::string&)> seam;
    return seam;
}

void SeamLinkJudged(const std::string& link) {
    if (!gLinkSeamSet.load(std::memory_order_acquire)) return;
    std::function<void(const std::string&)> onLink;
    {
        std::lock_guard<std::mutex> hold(SeamLock());
        onLink = LinkSeam();
    }
    if (onLink) onLink(link);
}

// 0 or the errno of the failed sync.
int Sync(int fd, bool folder) {
    if (gSeamSet.load(std::memory_order_acquire)) {
        std::function<int(int, bool)> onSync;
        {
            std::lock_guard<std::mutex> hold(SeamLock());
            onSync = Seam().onSync;
        }
        if (onSync) return onSync(fd, folder);
    }
    return ::fsync(fd) == 0 ? 0 : errno;
}

// Writes all of data to fd; 0 or the errno of the failed write.
int WriteAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return 0;
}

template <typename Buf>
IoResult ReadInto(const std::string& path, Buf& out, size_t maxBytes, size_t limit) {
    int fd = -1;
    struct stat st{};
    if (IoResult r = OpenRegularFile(path, fd, &st); !r) return r;
    const size_t size = static_cast<size_t>(st.st_size);
    if (size > maxBytes) {
        ::close(fd);
        return IoResult{false, EFBIG, "File too large (" + std::to_string(size) + " bytes, at most " +
                                          std::to_string(maxBytes) + ")"};
    }
    Buf buf;
    buf.resize(std::min(size, limit));
    size_t got = 0;
    while (got < buf.size()) {
        ssize_t n = ::read(fd, reinterpret_cast<char*>(buf.data()) + got, buf.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            int e = errno;
            ::close(fd);
            return Fail(e);
        }
        if (n == 0) {   // the file shrank while we read it: not the whole file
            ::close(fd);
            return Fail(EIO);
        }
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    out.swap(buf);
    return {};
}
}  // namespace

bool FileExists(const std::string& path) {
    if (!FolderRefusal(path).empty()) return false;
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

IoResult OpenRegularFile(const std::string& path, int& fd, struct stat* found) {
    fd = -1;
    if (std::string why = FolderRefusal(path); !why.empty()) return IoResult{false, EACCES, why};
    if (int e = SeamOpenError(path)) return Fail(e);
    // Opening a FIFO without O_NONBLOCK waits for a writer, possibly for ever.
    int f = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (f < 0) return Fail(errno);
    struct stat st{};
    if (::fstat(f, &st) != 0) {
        int e = errno;
        ::close(f);
        return Fail(e);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(f);
        if (S_ISDIR(st.st_mode)) return Fail(EISDIR);
        return IoResult{false, EINVAL, "Not a regular file"};
    }
    const int flags = ::fcntl(f, F_GETFL);
    if (flags < 0 || ::fcntl(f, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        int e = errno;
        ::close(f);
        return Fail(e);
    }
    if (found) *found = st;
    fd = f;
    return {};
}

bool IsUnfitFile(const IoResult& r) { return !r.ok && (r.error == EINVAL || r.error == EFBIG); }

bool IsReadFailure(const std::string& path, const IoResult& r) {
    if (r.ok || r.error == ENOENT || r.error == ENOTDIR) return false;
    // A refused folder is told once as a whole, where it is refused; its files are never touched.
    return FolderRefusal(path).empty();
}

void SetFileLayerSeam(FileLayerSeam seam) {
    std::lock_guard<std::mutex> hold(SeamLock());
    const bool set = seam.onOpen || seam.onSync;
    Seam() = std::move(seam);
    gSeamSet.store(set, std::memory_order_release);
}

void SetLinkJudgedSeam(std::function<void(const std::string& link)> onLinkJudged) {
    std::lock_guard<std::mutex> hold(SeamLock());
    const bool set = static_cast<bool>(onLinkJudged);
    LinkSeam() = std::move(onLinkJudged);
    gLinkSeamSet.store(set, std::memory_order_release);
}

std::string FailedSaveText(const IoResult& r) {
    return r.message + (r.replaced ? ". Новый файл записан, но при отключении питания может вернуться прежний."
                                   : ". Прежний файл не изменён.");
}

void RefusedTextFile::loaded(const std::string& path, const IoResult& r) {
    if (IsReadFailure(path, r)) path_ = path;
    else path_.clear();
}

bool RefusedTextFile::keeps(const std::string& path, std::string_view text) const {
    return !path_.empty() && path == path_ && text.empty();
}

void RefusedTextFile::saved(const std::string& path) {
    if (path == path_) path_.clear();
}

IoResult ReadBoundedFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>& out) {
    return ReadInto(path, out, maxBytes, SIZE_MAX);
}
IoResult ReadBoundedFile(const std::string& path, size_t maxBytes, std::string& out) {
    return ReadInto(path, out, maxBytes, SIZE_MAX);
}
IoResult ReadWholeFile(const std::string& path, std::vector<uint8_t>& out) { return ReadInto(path, out, SIZE_MAX, SIZE_MAX); }
IoResult ReadWholeFile(const std::string& path, std::string& out) { return ReadInto(path, out, SIZE_MAX, SIZE_MAX); }
IoResult ReadFileHead(const std::string& path, size_t limit, std::vector<uint8_t>& out) {
    return ReadInto(path, out, SIZE_MAX, limit);
}

std::string SaveLinkRefusal(uid_t linkOwner, const struct stat& folder, uid_t user, AccountBook& book) {
    if (linkOwner == user || linkOwner == 0) return {};
    const std::string link = "a symbolic link of another user (uid " + std::to_string(linkOwner) + ")";
    if (folder.st_uid != user && folder.st_uid != 0)
        return link + " in a folder of another user (uid " + std::to_string(folder.st_uid) + "): not followed";
    const std::string others = OthersCanWrite(folder.st_mode, folder.st_gid, user, book);
    if (others.empty()) return {};
    return link + " in a folder open to others: not followed; " + others;
}

bool IsOwnTempName(const std::string& entry) {
    // The write probe of earlier versions: ".spirelo-probe-" and six characters.
    static constexpr std::string_view kOldProbe = ".spirelo-probe-";
    if (entry.size() == kOldProbe.size() + 6 && entry.compare(0, kOldProbe.size(), kOldProbe) == 0) return true;
    const size_t suffix = std::strlen(kTempSuffix);
    // "." + at least one character of name + "." + six characters + the suffix
    if (entry.size() < 1 + 1 + 1 + 6 + suffix || entry[0] != '.') return false;
    if (entry.compare(entry.size() - suffix, suffix, kTempSuffix) != 0) return false;
    return entry[entry.size() - suffix - 7] == '.';
}

namespace {
std::mutex& RefusedLock() {
    static std::mutex lock;
    return lock;
}
std::map<std::string, std::string>& Refused() {
    static std::map<std::string, std::string> folders;
    return folders;
}

IoResult Refusal(const std::string& why) { return IoResult{false, EACCES, why}; }

// Closes a descriptor when it goes out of scope.
struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    void reset(int f = -1) {
        if (fd >= 0) ::close(fd);
        fd = f;
    }
    int release() {
        const int f = fd;
        fd = -1;
        return f;
    }
};

std::string Joined(const std::string& dir, const std::string& name) {
    return dir == "/" ? dir + name : dir + "/" + name;
}

// The folder a save writes into, held open, and the target's name in it.
struct SaveTarget {
    Fd dir;
    struct stat dirStat{};
    std::string dirPath;
    std::string name;
    std::string path() const { return Joined(dirPath, name); }
};

// The file a save replaces. The path is walked a name at a time, so that every symbolic link on
// it, the target's own and those of the folders, is judged before it is followed: owner and
// target read from the one descriptor, the link checked is the link followed, whoever swaps it
// meanwhile. Relative links count from the link's folder; the link itself stays a link and the
// real file gets the new content.
IoResult OpenSaveTarget(const std::string& path, SaveTarget& out) {
    if (path.empty()) return Fail(ENOENT);
    std::string atPath;
    if (path[0] == '/') {
        atPath = "/";
    } else {
        char cwd[PATH_MAX];
        atPath = ::getcwd(cwd, sizeof cwd) ? cwd : ".";
    }
    Fd at(::open(atPath == "/" ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (at.fd < 0) return Fail(errno);
    struct stat atStat{};
    if (::fstat(at.fd, &atStat) != 0) return Fail(errno);
    std::deque<std::string> names;
    PrependPathNames(path, names);
    if (names.empty()) return Fail(EISDIR);
    const uid_t user = ::geteuid();
    int links = 0;
    while (!names.empty()) {
        const std::string name = names.front();
        names.pop_front();
        const bool last = names.empty();
        if (name == "..") {
            if (last) return Fail(EISDIR);
            at.reset(::openat(at.fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (at.fd < 0 || ::fstat(at.fd, &atStat) != 0) return Fail(errno);
            atPath = DirName(atPath);
            if (atPath.empty()) atPath = ".";
            continue;
        }
        Fd entry(::openat(at.fd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat st{};
        if (entry.fd < 0) {
            if (errno != ENOENT || !last) return Fail(errno);
        } else if (::fstat(entry.fd, &st) != 0) {
            return Fail(errno);
        }
        if (entry.fd >= 0 && S_ISLNK(st.st_mode)) {
            if (++links > 40) return Fail(ELOOP);
            const std::string link = Joined(atPath, name);
            if (std::string why = SaveLinkRefusal(st.st_uid, atStat, user, SystemAccounts()); !why.empty())
                return Refusal((link == path ? std::string() : link + ": ") + why);
            SeamLinkJudged(link);
            std::vector<char> buf(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
            const ssize_t n = ::readlinkat(entry.fd, "", buf.data(), buf.size() - 1);
            if (n < 0) return Fail(errno);
            if (n == 0) return Fail(ENOENT);
            const std::string target(buf.data(), static_cast<size_t>(n));
            if (target[0] == '/') {
                at.reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                if (at.fd < 0 || ::fstat(at.fd, &atStat) != 0) return Fail(errno);
                atPath = "/";
            }
            PrependPathNames(target, names);
            if (names.empty()) return Fail(EISDIR);   // a link to "/" or "."
            continue;
        }
        if (!last) {
            if (!S_ISDIR(st.st_mode)) return Fail(ENOTDIR);
            at.reset(entry.release());
            atStat = st;
            atPath = Joined(atPath, name);
            continue;
        }
        // The folder is opened for real (a save syncs it and lists it), from the walked one.
        out.dir.reset(::openat(at.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (out.dir.fd < 0) return Fail(errno);
        out.dirStat = atStat;
        out.dirPath = atPath;
        out.name = name;
        return {};
    }
    return Fail(EISDIR);
}

mode_t CurrentUmask() {
    // Read, not set and restored: another thread may be making a file meanwhile.
    int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        char buf[4096];
        std::string status;
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0 && status.size() < (1 << 16)) status.append(buf, size_t(n));
        ::close(fd);
        const size_t at = status.find("\nUmask:");
        if (at != std::string::npos) return static_cast<mode_t>(std::strtoul(status.c_str() + at + 7, nullptr, 8) & 0777);
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// Removes the user's own temporary file at name when no save holds it (a save locks its file
// from the moment it has a name to the rename). Others' files are never opened.
bool RemoveIfUnheld(int dir, const std::string& name, uid_t user) {
    Fd fd(::openat(dir, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    if (fd.fd < 0) return errno == ENOENT;
    struct stat st{}, there{};
    if (::fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != user) return false;
    if (::flock(fd.fd, LOCK_EX | LOCK_NB) != 0) return false;
    if (::fstatat(dir, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    if (there.st_ino != st.st_ino || there.st_dev != st.st_dev) return false;
    return ::unlinkat(dir, name.c_str(), 0) == 0 || errno == ENOENT;
}

// A folder is listed once per run (names others plant there cost each save nothing after
// that); the user's own temporary files it held that are still there are remembered, for the
// later saves of their targets.
struct SweptFolder {
    dev_t dev;
    ino_t ino;
    std::string path;
    bool operator<(const SweptFolder& o) const {
        return std::tie(dev, ino, path) < std::tie(o.dev, o.ino, o.path);
    }
};
std::mutex& SweepLock() {
    static std::mutex lock;
    return lock;
}
std::map<SweptFolder, std::vector<std::string>>& Swept() {
    static std::map<SweptFolder, std::vector<std::string>> folders;
    return folders;
}
constexpr size_t kRememberedTemps = 1000;
// Names of the temporary pattern whose owner one listing reads at the most: the user's own are
// a handful; many more were planted, and reading them all would make the save wait.
constexpr size_t kLookedAtTemps = 4096;

// A save holds a lock on its temporary file for as long as it runs, so one that can be locked
// belongs to no running save. Left by an interrupted save of this target, it goes at once;
// of another target, once it is a day old (that target may never be saved again). Only our
// own, by name and owner: names are sorted out first, then the owner read without following
// or opening anything, and only the user's own files are opened.
void RemoveStaleTemps(const SaveTarget& t, const std::string& prefix) {
    const uid_t user = ::geteuid();
    const auto ofThisTarget = [&](const std::string& entry) {
        return entry.size() == prefix.size() + 6 + std::strlen(kTempSuffix) && entry.compare(0, prefix.size(), prefix) == 0;
    };
    std::lock_guard<std::mutex> hold(SweepLock());
    const SweptFolder key{t.dirStat.st_dev, t.dirStat.st_ino, t.dirPath};
    if (auto known = Swept().find(key); known != Swept().end()) {
        auto& left = known->second;
        left.erase(std::remove_if(left.begin(), left.end(),
                                  [&](const std::string& entry) {
                                      return ofThisTarget(entry) && RemoveIfUnheld(t.dir.fd, entry, user);
                                  }),
                   left.end());
        return;
    }
    std::vector<std::string>& left = Swept()[key];
    const int listed = ::openat(t.dir.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) return;
    DIR* d = ::fdopendir(listed);
    if (!d) {
        ::close(listed);
        return;
    }
    const time_t dayAgo = ::time(nullptr) - 24 * 60 * 60;
    size_t lookedAt = 0;
    while (const dirent* e = ::readdir(d)) {
        if (e->d_name[0] != '.' || (e->d_type != DT_REG && e->d_type != DT_UNKNOWN)) continue;
        const std::string entry = e->d_name;
        if (!IsOwnTempName(entry)) continue;
        if (++lookedAt > kLookedAtTemps) break;
        struct stat st{};
        if (::fstatat(t.dir.fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) || st.st_uid != user)
            continue;
        if ((ofThisTarget(entry) || st.st_mtime < dayAgo) && RemoveIfUnheld(t.dir.fd, entry, user)) continue;
        if (left.size() < kRememberedTemps) left.push_back(entry);
    }
    ::closedir(d);
}

// Six characters for a temporary name.
std::string RandomSix() {
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[6];
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        static std::atomic<uint64_t> counter{0};
        uint64_t v = static_cast<uint64_t>(::time(nullptr)) * 6364136223846793005ULL ^
                     (counter.fetch_add(1) + 1) * 1442695040888963407ULL ^ static_cast<uint64_t>(::getpid());
        for (unsigned char& b : bytes) {
            b = static_cast<unsigned char>(v >> 56);
            v = v * 6364136223846793005ULL + 1442695040888963407ULL;
        }
    }
    std::string out;
    for (unsigned char b : bytes) out.push_back(kChars[b % (sizeof kChars - 1)]);
    return out;
}

// A new temporary file in the folder, 0600 and locked before it has a name, so that no other
// save's clean-up ever takes it: made unnamed and then linked in where the file system allows,
// else made by name and locked at once (a clean-up in that instant takes it from the folder:
// then another is made).
IoResult MakeLockedTemp(const SaveTarget& t, const std::string& prefix, Fd& fd, std::string& name) {
    Fd unnamed(::openat(t.dir.fd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (unnamed.fd >= 0 && ::flock(unnamed.fd, LOCK_EX) == 0) {
        const std::string self = "/proc/self/fd/" + std::to_string(unnamed.fd);
        for (int attempt = 0; attempt < 100; ++attempt) {
            name = prefix + RandomSix() + kTempSuffix;
            if (::linkat(AT_FDCWD, self.c_str(), t.dir.fd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                fd.reset(unnamed.release());
                return {};
            }
            if (errno != EEXIST) break;   // no /proc, say: made by name
        }
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = prefix + RandomSix() + kTempSuffix;
        Fd made(::openat(t.dir.fd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (made.fd < 0) {
            if (errno == EEXIST) continue;
            return Fail(errno);
        }
        ::flock(made.fd, LOCK_EX);
        struct stat mine{}, there{};
        if (::fstat(made.fd, &mine) == 0 && ::fstatat(t.dir.fd, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
            mine.st_ino == there.st_ino && mine.st_dev == there.st_dev) {
            fd.reset(made.release());
            return {};
        }
    }
    return Fail(EEXIST);
}
}  // namespace

void RefuseFolder(const std::string& dir, const std::string& why) {
    std::string key = dir;
    while (key.size() > 1 && key.back() == '/') key.pop_back();
    std::lock_guard<std::mutex> hold(RefusedLock());
    Refused()[key] = why;
}

std::string FolderRefusal(const std::string& path) {
    std::lock_guard<std::mutex> hold(RefusedLock());
    for (const auto& [dir, why] : Refused()) {
        if (path.compare(0, dir.size(), dir) == 0 && (path.size() == dir.size() || path[dir.size()] == '/'))
            return why;
    }
    return {};
}

namespace {

// Puts the finished temporary file in place: over what is there, or only where nothing is.
int PutInPlace(const SaveTarget& t, const std::string& temp, bool replace) {
    if (replace) return ::renameat(t.dir.fd, temp.c_str(), t.dir.fd, t.name.c_str()) == 0 ? 0 : errno;
    if (::renameat2(t.dir.fd, temp.c_str(), t.dir.fd, t.name.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the exclusive rename: a hard link is made only where nothing is.
    if (::linkat(t.dir.fd, temp.c_str(), t.dir.fd, t.name.c_str(), 0) != 0) return errno;
    ::unlinkat(t.dir.fd, temp.c_str(), 0);
    return 0;
}

IoResult WriteFileDurably(const std::string& path, const void* data, size_t size, bool replace) {
    if (std::string why = FolderRefusal(path); !why.empty()) return Refusal(why);
    // Anything of the name, a link too, keeps a new file out.
    struct stat there{};
    if (!replace && ::lstat(path.c_str(), &there) == 0) return Fail(EEXIST);
    SaveTarget t;
    if (IoResult r = OpenSaveTarget(path, t); !r) return r;
    const std::string target = t.path();
    if (std::string why = FolderRefusal(target); !why.empty()) return Refusal(why);
    // A file the user made read-only is not replaced; this holds for root too, whom access()
    // lets write anything.
    struct stat st{};
    const bool exists = ::fstatat(t.dir.fd, t.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && !replace) return Fail(EEXIST);
    if (exists && (::faccessat(t.dir.fd, t.name.c_str(), W_OK, 0) != 0 || (st.st_mode & 0222) == 0)) return Fail(EACCES);
    // Built piece by piece: GCC 12 sees a false overlap in "." + name (-Wrestrict).
    std::string prefix(1, '.');
    prefix += t.name;
    prefix.push_back('.');
    RemoveStaleTemps(t, prefix);
    Fd fd;
    std::string name;
    if (IoResult r = MakeLockedTemp(t, prefix, fd, name); !r) return r;
    const auto dropTemp = [&](int e) {
        fd.reset();
        ::unlinkat(t.dir.fd, name.c_str(), 0);
        return Fail(e);
    };
    if (int e = WriteAll(fd.fd, data, size)) return dropTemp(e);
    // A file of the user's own keeps its permissions; a new one, or one of somebody else that
    // this save replaces, gets what the umask allows.
    const mode_t mode = exists && st.st_uid == ::geteuid() ? (st.st_mode & 07777) : (0666 & ~CurrentUmask());
    ::fchmod(fd.fd, mode);
    if (int e = Sync(fd.fd, false)) return dropTemp(e);
    if (int e = PutInPlace(t, name, replace)) return dropTemp(e);
    int e = ::close(fd.release()) != 0 ? errno : 0;
    // Until the folder is on disk, a power cut may undo the rename. A file system that cannot
    // sync folders at all says EINVAL: nothing more can be done there.
    if (int s = Sync(t.dir.fd, true); s != 0 && s != EINVAL && e == 0) e = s;
    if (e == 0) return {};
    IoResult r = Fail(e);
    r.replaced = true;
    return r;
}

}  // namespace

IoResult WriteFileAtomic(const std::string& path, const void* data, size_t size) {
    return WriteFileDurably(path, data, size, true);
}

IoResult WriteNewFile(const std::string& path, const void* data, size_t size) {
    return WriteFileDurably(path, data, size, false);
}

IoResult AppendToFile(const std::string& path, const void* data, size_t size) {
    if (std::string why = FolderRefusal(path); !why.empty()) return Refusal(why);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) return Fail(errno);
    if (int e = WriteAll(fd, data, size)) {
        ::close(fd);
        return Fail(e);
    }
    if (::close(fd) != 0) return Fail(errno);
    return {};
}

void BlockWriter::put(const void* data, size_t size) {
    const size_t at = buf_.size();
    buf_.resize(at + size);
    if (size > 0) std::memcpy(buf_.data() + at, data, size);
}

void BlockWriter::zeros(size_t size) { buf_.resize(buf_.size() + size, 0); }

bool BlockReader::get(void* dest, size_t size) {
    if (size > remaining()) return false;
    std::memcpy(dest, data_ + pos_, size);
    pos_ += size;
    return true;
}

bool BlockReader::skip(size_t size) {
    if (size > remaining()) return false;
    pos_ += size;
    return true;
}

void PrependPathNames(const std::string& path, std::deque<std::string>& names) {
    std::deque<std::string> mine;
    size_t at = 0;
    while (at <= path.size()) {
        size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(at, end - at);
        if (!part.empty() && part != ".") mine.push_back(std::move(part));
        at = end + 1;
    }
    names.insert(names.begin(), mine.begin(), mine.end());
}

std::string DirName(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace spirelo
