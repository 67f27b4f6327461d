#include "common/shared_section.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace spirelo {

namespace {
constexpr size_t kPage = 4096;

bool IsFilePlace(const std::string& place) { return place.find('/', 1) != std::string::npos; }
std::string ShmName(const std::string& name) { return name.empty() || name[0] != '/' ? "/" + name : name; }
std::string Shown(const std::string& place) { return IsFilePlace(place) ? place : ShmName(place); }
// Where the system keeps its sections, to look at what stands at a name without opening it.
std::string PathOf(const std::string& place) { return IsFilePlace(place) ? place : "/dev/shm" + ShmName(place); }

std::string Join(const std::vector<std::string>& parts, const char* between) {
    std::string s;
    for (const std::string& p : parts) s += (s.empty() ? "" : between) + p;
    return s;
}

const char* Kind(mode_t mode) {
    if (S_ISREG(mode)) return "";
    if (S_ISDIR(mode)) return "folder";
    if (S_ISLNK(mode)) return "link";
    if (S_ISFIFO(mode)) return "FIFO";
    if (S_ISSOCK(mode)) return "socket";
    return "device";
}

// Why what st describes is no section of the user's ("" when it is one). The owner is the
// name's own, never a link's target's.
std::string NotOurs(const struct stat& st) {
    const std::string kind = Kind(st.st_mode);
    if (st.st_uid != ::geteuid())
        return "another user's" + (kind.empty() ? "" : " " + kind) + " (uid " + std::to_string(st.st_uid) + ")";
    if (!kind.empty()) return "a " + kind + ", not a section";
    // A second name for a file of the user's that is no section: written through, it would be lost.
    if (st.st_nlink > 1) return "a file with more than one name, not a section";
    return {};
}

// Opens the place without following a link at its name; a file's folder must be the user's own
// and no link, so nobody else can have put anything in it. -1 with why when it cannot be opened.
int OpenPlace(const std::string& place, bool create, std::string& why) {
    // A FIFO at the name opens at once for reading and writing: nothing waits for its other end.
    if (!IsFilePlace(place)) {
        const int fd = ::shm_open(ShmName(place).c_str(), O_RDWR | (create ? O_CREAT : 0), 0600);
        if (fd < 0) why = std::strerror(errno);
        return fd;
    }
    const size_t slash = place.rfind('/');
    const std::string folder = slash == 0 ? "/" : place.substr(0, slash);
    const int dir = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) {
        why = "its folder cannot be opened (" + std::string(std::strerror(errno)) + ")";
        return -1;
    }
    struct stat st{};
    if (::fstat(dir, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & S_IWOTH)) {
        why = "its folder is not the user's own";
        ::close(dir);
        return -1;
    }
    const int fd = ::openat(dir, place.c_str() + slash + 1,
                            O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
    if (fd < 0) why = std::strerror(errno);
    ::close(dir);
    return fd;
}

// Whether a writer's mark is on the user's own section at place; nothing is made or changed.
bool WriterAt(const std::string& place) {
    std::string why;
    const int fd = OpenPlace(place, false, why);
    if (fd < 0) return false;
    struct stat st{};
    bool there = false;
    if (::fstat(fd, &st) == 0 && NotOurs(st).empty()) {
        struct flock fl{};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        there = ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    }
    ::close(fd);
    return there;
}

// "<place> is <what stands there>" for each of places before `upTo` that something not ours holds.
std::vector<std::string> TakenBefore(const std::vector<std::string>& places, const std::string& upTo) {
    std::vector<std::string> taken;
    for (const std::string& p : places) {
        if (p == upTo) break;
        struct stat st{};
        if (::lstat(PathOf(p).c_str(), &st) != 0) continue;
        if (std::string why = NotOurs(st); !why.empty()) taken.push_back(Shown(p) + " is " + why);
    }
    return taken;
}
}  // namespace

SharedSection::~SharedSection() { close(); }

bool SharedSection::open(const std::string& place, size_t size, std::string* error) {
    close();
    const auto fail = [&](const std::string& why, int fd) {
        if (error) *error = why;
        if (fd >= 0) ::close(fd);
        return false;
    };
    size_t want = size < kPage ? kPage : (size + kPage - 1) / kPage * kPage;
    std::string why;
    const int fd = OpenPlace(place, true, why);
    if (fd < 0) {
        // Something that cannot be opened (a folder, a link, another user's file) says what it is.
        struct stat st{};
        if (::lstat(PathOf(place).c_str(), &st) == 0)
            if (std::string not_ours = NotOurs(st); !not_ours.empty()) return fail(Shown(place) + " is " + not_ours, fd);
        return fail(Shown(place) + ": " + why, fd);
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0) return fail(Shown(place) + ": " + std::strerror(errno), fd);
    // A section made beforehand by someone else could be written, shrunk or read by them:
    // refused. One of ours keeps no looser mode than 0600, whoever made it first.
    if (std::string not_ours = NotOurs(st); !not_ours.empty()) return fail(Shown(place) + " is " + not_ours, fd);
    if ((st.st_mode & 07777) != 0600 && ::fchmod(fd, 0600) != 0) return fail(Shown(place) + ": " + std::strerror(errno), fd);
    // Grown never shrunk: the other program may have made it larger.
    if (static_cast<size_t>(st.st_size) < want && ::ftruncate(fd, static_cast<off_t>(want)) != 0)
        return fail(Shown(place) + ": " + std::strerror(errno), fd);
    size_t mapped = static_cast<size_t>(st.st_size) > want ? static_cast<size_t>(st.st_size) : want;
    void* p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) return fail(Shown(place) + ": " + std::strerror(errno), fd);
    data_ = static_cast<uint8_t*>(p);
    size_ = mapped;
    fd_ = fd;
    return true;
}

void SharedSection::close() {
    if (data_) ::munmap(data_, size_);
    if (fd_ >= 0) ::close(fd_);
    data_ = nullptr;
    size_ = 0;
    fd_ = -1;
}

// A shared lock of this open: readers look for it, and it ends with the open, however the
// writer ends.
bool SharedSection::markAsWritten() {
    if (fd_ < 0) return false;
    struct flock fl{};
    fl.l_type = F_RDLCK;
    fl.l_whence = SEEK_SET;
    return ::fcntl(fd_, F_OFD_SETLK, &fl) == 0;
}

bool SharedSection::writerThere() const {
    if (fd_ < 0) return false;
    struct flock fl{};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    return ::fcntl(fd_, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

size_t SharedSection::currentSize() const {
    struct stat st{};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return 0;
    return std::min(size_, static_cast<size_t>(st.st_size));
}

bool SharedSection::writeText(const char* text, size_t len) {
    if (!data_ || size_ == 0) return false;
    if (len > size_ - 1) len = size_ - 1;
    // Touching mapped pages past the end of a section that was shrunk kills the program
    // (SIGBUS): a shrunk section is grown back to the mapping first.
    if (currentSize() < len + 1 && ::ftruncate(fd_, static_cast<off_t>(size_)) != 0) return false;
    std::memcpy(data_, text, len);
    data_[len] = 0;
    return true;
}

bool SharedSection::readText(std::string& out) const {
    if (!data_) return false;
    // A shrunk section is skipped until its writer grows it back.
    if (currentSize() < size_) return false;
    const void* nul = std::memchr(data_, 0, size_);
    size_t len = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - data_) : size_;
    out.assign(reinterpret_cast<const char*>(data_), len);
    return true;
}

void SharedSection::unlink(const std::string& place) {
    if (IsFilePlace(place))
        ::unlink(place.c_str());
    else
        ::shm_unlink(ShmName(place).c_str());
}

std::string OwnSectionName(const std::string& name) { return name + std::to_string(::geteuid()); }

std::vector<std::string> SectionPlacesFor(const std::string& name, const std::vector<std::string>& folders) {
    std::vector<std::string> places = {ShmName(name), ShmName(OwnSectionName(name))};
    for (const std::string& f : folders)
        if (!f.empty() && f[0] == '/') places.push_back(f + (f.back() == '/' ? "" : "/") + name);
    return places;
}

bool OpenOwnSection(SharedSection& s, const std::string& name, size_t size, const SectionPlaces& places,
                    SectionRole role, std::string& used, std::string& note, std::string* error) {
    note.clear();
    used.clear();
    // A reader goes where a writer is: the state of the names may have changed since it chose.
    if (role == SectionRole::Reader) {
        const std::vector<std::string> all = SectionPlacesFor(name, places.folders ? places.folders(false) : std::vector<std::string>{});
        for (const std::string& place : all) {
            if (!WriterAt(place) || !s.open(place, size)) continue;
            used = Shown(place);
            if (place != all.front()) {
                const std::vector<std::string> taken = TakenBefore(all, place);
                note = taken.empty() ? used + " is used, where its writer is" : Join(taken, ", ") + ", so " + used + " is used instead";
            }
            return true;
        }
    }
    std::vector<std::string> passed;
    const auto take = [&](const std::string& place) {
        std::string why;
        if (s.open(place, size, &why)) return true;
        passed.push_back(why);
        return false;
    };
    std::string place = ShmName(name);
    bool opened = take(place) || take(place = ShmName(OwnSectionName(name)));
    // Both names may have been guessed: the user's own folders, which nobody else can write.
    if (!opened && places.folders)
        for (const std::string& p : SectionPlacesFor(name, places.folders(true)))
            if (IsFilePlace(p) && take(place = p)) {
                opened = true;
                break;
            }
    if (!opened) {
        if (error) *error = Join(passed, "; ");
        return false;
    }
    used = Shown(place);
    if (role == SectionRole::Writer) s.markAsWritten();
    if (!passed.empty()) note = Join(passed, ", ") + ", so " + used + " is used instead";
    return true;
}

bool FollowWriter(SharedSection& s, const std::string& name, size_t size, const SectionPlaces& places, std::string& used) {
    if (s.isOpen() && s.writerThere()) return false;
    for (const std::string& place : SectionPlacesFor(name, places.folders ? places.folders(false) : std::vector<std::string>{})) {
        if (s.isOpen() && Shown(place) == used) continue;
        if (!WriterAt(place)) continue;
        const std::string was = used;
        if (s.open(place, size)) {
            used = Shown(place);
            return true;
        }
        // Not opened after all: back to the one it had.
        if (!was.empty()) s.open(was, size);
        return false;
    }
    return false;
}

}  // namespace spirelo
