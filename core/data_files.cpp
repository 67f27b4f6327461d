/*
 * Reads whole block files into one reusable per-thread buffer and runs the checks each show-file
 * open shares: existence, a known size, an older layout. It logs and reports each outcome.
 * OpenShowBlockFile calls ReadBlockFile with the kind's size check, then sets the name field from
 * the outcome. The bytes point into the calling thread's buffer and stay valid until that thread
 * reads again. ContentDigest keeps the XXH3 streaming state inside the object.
 */
#include "core/data_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

// Header-only: the hash is compiled in, and the programs need no library for it.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include "core/event_log.h"
#include "core/text_routines.h"
#include "platform/message_service.h"
#include "platform/program_paths.h"

namespace spirelo {

std::string ProgramStem() { return StripExt(BesideProgramPath()); }

IoResult ReadBlockFile(const std::string& path, FileBytes& out, bool (*knownSize)(size_t)) {
    // Each thread has its own buffer. It only grows, so capacity is the largest file read on that
    // thread.
    thread_local std::unique_ptr<uint8_t[]> buffer;
    thread_local size_t capacity = 0;
    out = {};
    auto fail = [](int e) { return IoResult{false, e, std::strerror(e)}; };

    int fd = -1;
    struct stat st{};
    if (IoResult r = OpenRegularFile(path, fd, &st); !r) return r;
    const size_t size = static_cast<size_t>(st.st_size);
    if (!knownSize(size)) {
        ::close(fd);
        // Success with null data and the size set is how the caller tells a refused size from a
        // read error.
        out = {nullptr, size};
        return {};
    }
    if (size > capacity) {
        buffer.reset(new uint8_t[size]);   // not value-initialised: the read fills it
        capacity = size;
    }
    size_t got = 0;
    while (got < size) {
        ssize_t n = ::read(fd, buffer.get() + got, size - got);
        // An interrupted read is simply retried.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {   // an error, or the file ended before its size: not the whole file
            int e = n < 0 ? errno : EIO;
            ::close(fd);
            return fail(e);
        }
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    out = {buffer.get(), size};
    return {};
}

FileLoad OpenShowBlockFile(const std::string& name, const std::string& defaultName, const std::string* keepName,
                           const BlockFileKind& kind, std::string& nameField, FileBytes& bytes) {
    if (!FileExists(name)) {
        WriteLog("ReadSave", kind.logProcedure, kind.missingLogText);
        nameField = defaultName;
        return FileLoad::Missing;
    }
    const std::string nameOnFailure = keepName ? *keepName : defaultName;
    if (IoResult r = ReadBlockFile(name, bytes, kind.knownSize); !r) {
        nameField = nameOnFailure;
        ReportReadFailure(name, r);
        return FileLoad::ReadError;
    }
    const size_t size = bytes.size;
    // Only a size other than the current one is offered to oldLayoutMessage.
    const char* oldText = size == kind.currentSize ? nullptr : kind.oldLayoutMessage(size);
    // Null data means knownSize refused the size, so nothing was read.
    if (!bytes.data) {
        nameField = nameOnFailure;
        WriteLog("ReadSave", kind.logProcedure, "Unknown_file_size " + name + " Leng=" + std::to_string(size));
        Messages().message(TwoLines(kind.unknownSizeText, name + " Leng=" + std::to_string(size)));
        return FileLoad::UnknownSize;
    }
    // The name is taken only when the bytes are usable, so a later save writes back to the file
    // that was read.
    nameField = name;
    if (oldText) Messages().message(oldText);
    return oldText ? FileLoad::OldLayout : FileLoad::Loaded;
}

void ReportReadFailure(const std::string& path, const IoResult& r) {
    Messages().error(TwoLines("Ошибка чтения файла " + path, r.message));
}

void ReportWriteFailure(const std::string& path, const IoResult& r) {
    Messages().error(TwoLines("Ошибка записи файла " + path, FailedSaveText(r)));
}

namespace {
// The state was created by placement new inside a byte array, so the pointer is laundered to reach
// that object.
XXH3_state_t* State(unsigned char* storage) { return std::launder(reinterpret_cast<XXH3_state_t*>(storage)); }
const XXH3_state_t* State(const unsigned char* storage) {
    return std::launder(reinterpret_cast<const XXH3_state_t*>(storage));
}
}  // namespace

ContentDigest::ContentDigest() {
    // The storage must be large and aligned enough. alignof(ContentDigest) is 64 through the
    // alignas on state_.
    static_assert(sizeof(XXH3_state_t) <= sizeof state_ && alignof(XXH3_state_t) <= alignof(ContentDigest));
    new (state_) XXH3_state_t;
    XXH3_64bits_reset(State(state_));
}

void ContentDigest::add(const void* data, size_t size) { XXH3_64bits_update(State(state_), data, size); }

void ContentDigest::addNames(const uint8_t* names, size_t size) {
    uint8_t chunk[1024];
    for (size_t done = 0; done < size; done += sizeof chunk) {
        const size_t n = std::min(sizeof chunk, size - done);
        // Fed in 1 KiB chunks with no allocation. For example, the bytes A, B, 0, 0 hash as "AB"
        // followed by two blanks.
        for (size_t i = 0; i < n; ++i) chunk[i] = names[done + i] < 33 ? ' ' : names[done + i];
        add(chunk, n);
    }
}

// Reading the digest leaves the state as it is, so more add calls can follow.
uint64_t ContentDigest::value() const { return XXH3_64bits_digest(State(state_)); }

}  // namespace spirelo
