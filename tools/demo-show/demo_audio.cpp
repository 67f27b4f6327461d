/*
 * Synthesises a stereo MP3 of the given length: a kick on every beat, an A-major pad and an
 * off-beat hi-hat, faded in and out over the first and last half second. libsndfile encodes into
 * memory through the five virtual-I/O callbacks, which all work on one Memory (bytes plus cursor).
 * Only after sf_close has flushed the encoder are the bytes handed to WriteFileAtomic. The result
 * is empty on success, otherwise the error text.
 */
#include "demo_audio.h"

#include "common/file_io.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <cmath>
#include <vector>

namespace demo {

namespace {
// The encoder writes into memory; the file is then saved as every other (a link that another
// user planted at its name is not followed).
struct Memory {
    // Holds the whole encoded file and grows as the encoder writes.
    std::vector<uint8_t> bytes;
    // Shared cursor of seek, read, write and tell; a seek may leave it past the end, where reads
    // give 0 bytes and a write zero-fills the gap through resize.
    sf_count_t at = 0;
};
sf_count_t MemLength(void* m) { return static_cast<sf_count_t>(static_cast<Memory*>(m)->bytes.size()); }
sf_count_t MemSeek(sf_count_t offset, int whence, void* m) {
    Memory& mem = *static_cast<Memory*>(m);
    // Any whence other than SEEK_CUR or SEEK_END counts from the start.
    const sf_count_t base = whence == SEEK_CUR ? mem.at : whence == SEEK_END ? MemLength(m) : 0;
    // A target before byte 0 is refused and the cursor stays where it was.
    if (base + offset < 0) return -1;
    mem.at = base + offset;
    return mem.at;
}
sf_count_t MemRead(void* dest, sf_count_t count, void* m) {
    Memory& mem = *static_cast<Memory*>(m);
    // Clamped to the bytes left: with 10 bytes, cursor at 8 and count 4 it reads 2; with the
    // cursor at 12 it reads 0.
    const sf_count_t n = std::max<sf_count_t>(0, std::min(count, MemLength(m) - mem.at));
    if (n > 0) std::memcpy(dest, mem.bytes.data() + mem.at, static_cast<size_t>(n));
    mem.at += n;
    return n;
}
sf_count_t MemWrite(const void* src, sf_count_t count, void* m) {
    Memory& mem = *static_cast<Memory*>(m);
    if (mem.at + count > MemLength(m)) mem.bytes.resize(static_cast<size_t>(mem.at + count));
    std::memcpy(mem.bytes.data() + mem.at, src, static_cast<size_t>(count));
    mem.at += count;
    return count;
}
sf_count_t MemTell(void* m) { return static_cast<Memory*>(m)->at; }
}  // namespace

std::string WriteDemoMusic(const std::string& path, double seconds) {
    SF_INFO info{};
    info.samplerate = kSampleRate;
    info.channels = 2;
    info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    // The callbacks go in SF_VIRTUAL_IO field order: length, seek, read, write, tell.
    SF_VIRTUAL_IO io{MemLength, MemSeek, MemRead, MemWrite, MemTell};
    Memory mem;
    SNDFILE* f = sf_open_virtual(&io, SFM_WRITE, &info, &mem);
    // With a null handle sf_strerror reports the error of the failed open.
    if (!f) return sf_strerror(nullptr);
    // libsndfile's MPEG writer wants floats (its 16-bit stereo path is broken).
    const long frames = static_cast<long>(seconds * kSampleRate);
    const double pi = 3.14159265358979323846;
    const double chord[] = {220.0, 277.18, 329.63};   // A major
    // Interleaved left/right pairs for up to 4096 frames.
    std::vector<float> block(2 * 4096);
    long done = 0;
    while (done < frames) {
        // The last block is shorter when frames is not a multiple of 4096.
        long n = std::min<long>(4096, frames - done);
        for (long i = 0; i < n; ++i) {
            double t = static_cast<double>(done + i) / kSampleRate;
            // Seconds since the most recent beat; the kick's decay and pitch sweep restart from
            // it.
            double inBeat = std::fmod(t, kBeatSeconds);
            // kick: a falling sine with a fast decay at every beat
            double kick = std::exp(-inBeat * 18.0) * std::sin(2 * pi * (50.0 + 90.0 * std::exp(-inBeat * 30.0)) * inBeat);
            double pad = 0;
            for (double fr : chord) pad += std::sin(2 * pi * fr * t);
            pad *= 0.06;
            // a hi-hat tick on the off-beat
            double off = std::fmod(t + kBeatSeconds / 2, kBeatSeconds);
            double hat = std::exp(-off * 120.0) * std::sin(2 * pi * 6000.0 * t) * 0.15;
            // Rises to 1 within half a second of either end, e.g. 0.5 at t = 0.25 s.
            double fade = std::min(1.0, std::min(t, seconds - t) * 2.0);
            float l = static_cast<float>((0.7 * kick + pad + hat) * fade);
            // The right channel gets a quieter pad and an inverted hat, so the two channels
            // differ.
            float r = static_cast<float>((0.7 * kick + pad * 0.8 - hat) * fade);
            block[2 * i] = l;
            block[2 * i + 1] = r;
        }
        // The handle is closed before the error returns, so the encoder is released.
        if (sf_writef_float(f, block.data(), n) != n) {
            std::string err = sf_strerror(f);
            sf_close(f);
            return err;
        }
        done += n;
    }
    // sf_close writes the encoder's remaining frames into mem, so the bytes are complete only
    // after it.
    if (sf_close(f) != 0) return "close failed";
    if (const spirelo::IoResult r = spirelo::WriteFileAtomic(path, mem.bytes.data(), mem.bytes.size()); !r) return r.message;
    return {};
}

}  // namespace demo
