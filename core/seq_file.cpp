/*
 * Reads and writes the sequencer show file, a fixed-size little-endian dump of ShowData tables
 * laid out block after block, and the smaller defaults file. CurrentBlocks describes the current
 * layout once and serves writing (CurrentLayout, SeqFileBytes, SaveSeqFile), reading
 * (ApplySeqFileBytes) and SeqWorkDigest; the file size alone selects which layout is read. Opening
 * goes through OpenShowBlockFile, then resets the sequence tables, applies the bytes and records
 * the digest as saved, and a file in an old layout is then saved again in the current one. Each
 * successful save records the digest and passes it to the show-file-saved hook.
 */
#include "core/seq_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <span>
#include <type_traits>

#include "core/event_log.h"
#include "core/show_file_saves.h"
#include "core/text_routines.h"
#include "platform/message_service.h"

namespace spirelo {

// Blocks are copied as raw memory, so multi-byte values come out right only on a little-endian
// host.
static_assert(std::endian::native == std::endian::little, "the show files are little-endian dumps");
// The current layout stores kSeqMaskBlock bytes starting at the mask array, so the array must be
// at least that large.
static_assert(sizeof(ShowData::SequencerChannelMask) >= kSeqMaskBlock);

namespace {

// Per-channel tables are stored as entries 0..511: channel 512 is not in the files.
constexpr size_t kChannelBlock = kChannels;
// The 16-bit coder table's entries 0..511 only: 512 × 2 = 1024 bytes.
constexpr size_t kCoderBlock = kChannels * sizeof(uint16_t);

// The current layout's 43 blocks; the first 20 are also the whole 2016 layout.
template <class D>
std::array<Block<D>, 43> CurrentBlocks(D& d) {
    // Templated on D so that a const ShowData (writing, digest) and a mutable one (reading) share
    // one list. The order here is the file order, so moving an entry changes the format, and the
    // first 20 entries must stay in place for 2016 files.
    return {{
        {d.SequencerNames, sizeof d.SequencerNames},
        {d.SequencerStepData, sizeof d.SequencerStepData},
        {d.SequencerChannelMask, kSeqMaskBlock},
        {d.SequencerStepWords, sizeof d.SequencerStepWords},
        {d.SequencerRunState, sizeof d.SequencerRunState},
        {d.SequencerViewPositions, sizeof d.SequencerViewPositions},
        {d.EditorSettings, sizeof d.EditorSettings},
        {d.ProgramOptions, sizeof d.ProgramOptions},
        {d.ProgramFlags, sizeof d.ProgramFlags},
        {d.CoderTable, kCoderBlock},
        {d.ChannelMin, kChannelBlock},
        {d.ChannelMax, kChannelBlock},
        {d.HandLevel, kChannelBlock},
        {d.InvertFlag, kChannelBlock},
        {d.HandEnable, kChannelBlock},
        {d.KeySeqTable, sizeof d.KeySeqTable},
        {d.KeySceneTable, sizeof d.KeySceneTable},
        {d.KeyAssignedTable, sizeof d.KeyAssignedTable},
        {d.KeyModeTable, sizeof d.KeyModeTable},
        {d.KeySpareTable, sizeof d.KeySpareTable},
        // 21..
        {d.SavedTrackNames, sizeof d.SavedTrackNames},
        {d.SavedTrackShift, sizeof d.SavedTrackShift},
        {d.Reserved8k[0], sizeof d.Reserved8k[0]},
        {d.Reserved8k[1], sizeof d.Reserved8k[1]},
        {d.Reserved8k[2], sizeof d.Reserved8k[2]},
        {d.Reserved16k, sizeof d.Reserved16k},
        {d.Reserved512[0], sizeof d.Reserved512[0]},
        {d.Reserved512[1], sizeof d.Reserved512[1]},
        {d.Reserved512[2], sizeof d.Reserved512[2]},
        {d.Reserved512[3], sizeof d.Reserved512[3]},
        {d.Reserved512[4], sizeof d.Reserved512[4]},
        {d.Reserved32[0], sizeof d.Reserved32[0]},
        {d.Reserved32[1], sizeof d.Reserved32[1]},
        {d.Reserved32[2], sizeof d.Reserved32[2]},
        {d.ScheduleHour, sizeof d.ScheduleHour},
        {d.ScheduleMinute, sizeof d.ScheduleMinute},
        {d.ScheduleMode, sizeof d.ScheduleMode},
        {d.Reserved32[3], sizeof d.Reserved32[3]},
        {d.Reserved64[0], sizeof d.Reserved64[0]},
        {d.Reserved64[1], sizeof d.Reserved64[1]},
        {d.Reserved64[2], sizeof d.Reserved64[2]},
        {d.Reserved64[3], sizeof d.Reserved64[3]},
        {d.Reserved64[4], sizeof d.Reserved64[4]},
    }};
}
// For a 2016 file ApplySeqFileBytes reads only this many leading entries of CurrentBlocks; the
// later tables keep what memory holds, which is their reset values when OpenSeqFileAs is the
// caller.
constexpr size_t k2016Blocks = 20;

// The oldest layout in its own order: settings first, a shorter mask block, 96 bytes passed over
// into no table, the key tables without the spare one, the channel tables including both spare
// tables, and then the three track recording tables.
void ReadOldestLayout(BlockReader& in, ShowData& d) {
    in.get(d.EditorSettings, sizeof d.EditorSettings);
    in.get(d.SequencerStepData, sizeof d.SequencerStepData);
    in.get(d.SequencerChannelMask, kOldestSeqMaskBlock);
    in.get(d.SequencerStepWords, sizeof d.SequencerStepWords);
    in.get(d.SequencerRunState, sizeof d.SequencerRunState);
    in.skip(3 * 32);
    in.get(d.KeySeqTable, sizeof d.KeySeqTable);
    in.get(d.KeySceneTable, sizeof d.KeySceneTable);
    in.get(d.KeyAssignedTable, sizeof d.KeyAssignedTable);
    in.get(d.KeyModeTable, sizeof d.KeyModeTable);
    in.get(d.CoderTable, kCoderBlock);
    in.get(d.ChannelMin, kChannelBlock);
    in.get(d.ChannelMax, kChannelBlock);
    in.get(d.HandLevel, kChannelBlock);
    in.get(d.ChannelSpare1, kChannelBlock);
    in.get(d.ChannelSpare2, kChannelBlock);
    in.get(d.HandEnable, kChannelBlock);   // before InvertFlag here, after it in the current layout
    in.get(d.InvertFlag, kChannelBlock);
    // kTracks - 1 = 31 bytes per recording table, so the last track's entry keeps its value.
    in.get(d.TrackRecKind, kTracks - 1);
    in.get(d.TrackRecSeq, kTracks - 1);
    in.get(d.TrackRecScene, kTracks - 1);
}

// Maps the two old file sizes to their notices and every other size to nullptr, which also makes
// it the old-layout test in the size predicate below.
const char* OldLayoutMessage(size_t size) {
    switch (size) {
        case kSeqFileSize2016: return "Это файл версии 2016 beta nojab";
        case kSeqFileSizeOldest: return "Это файл версии Лотвень";
        default: return nullptr;
    }
}

std::string DefaultSeqName() { return ProgramStem() + ".seq"; }

// keepName is null on the start-up load (OpenSeqFile(d)) and points at sNameFileSeq when the
// operator chose a file.
FileLoad OpenSeqFileAs(ShowData& d, const std::string name, const std::string* keepName) {
    // Built once. It holds the log names, the message for an unexpected size, the expected size,
    // the old-layout notices, and a predicate that accepts the current size or any size
    // OldLayoutMessage knows.
    static const BlockFileKind kind{"OpenSeqFile", "File_no_found_sNameFileSeq",
                                    "Неизвестный размер файла секвенсеров, файл не прочитан:", kSeqFileSize,
                                    OldLayoutMessage,
                                    [](size_t n) { return n == kSeqFileSize || OldLayoutMessage(n) != nullptr; }};
    FileBytes bytes;
    const FileLoad r = OpenShowBlockFile(name, DefaultSeqName(), keepName, kind, d.sNameFileSeq, bytes);
    // Nothing is reset on a failure: an empty store would reach the file with the next (auto)save.
    if (r != FileLoad::Loaded && r != FileLoad::OldLayout) {
        if (!keepName) NoteSeqSaved(d);   // at start the store in memory is the one to keep
        return r;
    }
    ResetSequenceDataBeforeLoad(d);   // every known layout holds the whole step store
    ApplySeqFileBytes(d, bytes.data, bytes.size);
    // Recorded before the possible resave so the loaded content counts as saved; SaveSeqFile
    // records it again when it writes.
    NoteSeqSaved(d);
    // The old layout is replaced by the current one under the same name.
    if (r == FileLoad::OldLayout) SaveSeqFile(d);
    return r;
}

}  // namespace

namespace {
// WriteBlocks receives the expected total size kSeqFileSize along with the block list.
BlockWriter CurrentLayout(const ShowData& d) { return WriteBlocks(CurrentBlocks(d), kSeqFileSize); }
}  // namespace

// The current-layout file image as bytes, with no disk access.
std::vector<uint8_t> SeqFileBytes(const ShowData& d) { return CurrentLayout(d).take(); }

// A digest of the current layout's blocks that leaves out what only reflects viewing or running.
// Comparing it with SeqSavedDigest tells whether the operator's work has changed since the last
// read or write.
uint64_t SeqWorkDigest(const ShowData& d) {
    static constexpr int kViewSettings[] = {2, 3, 4, 6, 7, 8, 9};
    static constexpr int kRunningOptions[] = {6, 7, 8, 9, 21, 22, 24, 30};
    // Scratch copy shared by the two 256-entry int tables; withoutEntries fills it and then zeroes
    // the listed entries.
    int32_t copy[256];
    static_assert(sizeof copy == sizeof d.EditorSettings && sizeof copy == sizeof d.ProgramOptions);
    auto withoutEntries = [&](const int32_t* table, const auto& entries) {
        std::memcpy(copy, table, sizeof copy);
        for (int i : entries) copy[i] = 0;
    };
    ContentDigest digest;
    for (const auto& b : CurrentBlocks(d)) {
        // Run state and view positions are left out entirely.
        if (b.p == d.SequencerRunState || b.p == d.SequencerViewPositions) continue;
        if (b.p == d.SequencerNames || b.p == d.SavedTrackNames) {
            digest.addNames(static_cast<const uint8_t*>(b.p), b.n);
            continue;
        }
        // Slot 0 of the schedule is the clock the mode timer compares the slots with.
        if (b.p == d.ScheduleHour || b.p == d.ScheduleMinute) {
            uint8_t slots[kScheduleSlots];
            std::memcpy(slots, b.p, sizeof slots);
            slots[0] = 0;
            digest.add(slots, sizeof slots);
            continue;
        }
        if (b.p == d.EditorSettings || b.p == d.ProgramOptions) {
            const bool editor = b.p == d.EditorSettings;
            withoutEntries(editor ? d.EditorSettings : d.ProgramOptions,
                           editor ? std::span<const int>(kViewSettings) : std::span<const int>(kRunningOptions));
            // Example: a stored wheel divisor of 0 digests as 63, the same as after its first use,
            // so that replacement alone does not count as a change.
            if (!editor && copy[1] == 0) copy[1] = kWheelDivisorForZero;   // as its first use leaves it
            digest.add(copy, sizeof copy);
            continue;
        }
        // The output cycle takes an output channel beyond the last as the last, and keeps it.
        if (b.p == d.CoderTable) {
            uint16_t coder[kChannels];
            static_assert(sizeof coder == kCoderBlock);
            std::memcpy(coder, d.CoderTable, sizeof coder);
            // Only entries 1..511 are clamped; entry 0 is taken raw. Example: an entry of 700
            // digests as 512, as the output cycle would have rewritten it.
            for (int i = 1; i < kChannels; ++i) coder[i] = std::min<uint16_t>(coder[i], kChannels);
            digest.add(coder, sizeof coder);
            continue;
        }
        digest.add(b.p, b.n);
    }
    return digest.value();
}

// The size alone selects the layout, and for an unknown size nothing is read and false is
// returned. Tables the chosen layout lacks are not touched here.
bool ApplySeqFileBytes(ShowData& d, const uint8_t* data, size_t size) {
    BlockReader in(data, size);
    switch (size) {
        case kSeqFileSize:
            for (const auto& b : CurrentBlocks(d)) in.get(b.p, b.n);
            return true;
        case kSeqFileSize2016: {
            const auto blocks = CurrentBlocks(d);
            for (size_t i = 0; i < k2016Blocks; ++i) in.get(blocks[i].p, blocks[i].n);
            return true;
        }
        case kSeqFileSizeOldest:
            ReadOldestLayout(in, d);
            return true;
        default:
            return false;
    }
}

// Start-up load from the name already held in sNameFileSeq.
FileLoad OpenSeqFile(ShowData& d) { return OpenSeqFileAs(d, d.sNameFileSeq, nullptr); }

FileLoad OpenSeqFile(ShowData& d, const std::string& chosenName) {
    // The operator's choice, with sNameFileSeq passed as keepName.
    return OpenSeqFileAs(d, chosenName, &d.sNameFileSeq);
}

IoResult SaveSeqFile(ShowData& d) {
    // The stored name is used as it stands. When the write fails, nothing is recorded and the hook
    // is not called.
    IoResult r = CurrentLayout(d).saveTo(d.sNameFileSeq);
    if (r) {
        NoteSeqSaved(d);
        ShowFileSaved(ShowFileKind::Seq, d.sNameFileSeq, d.SeqSavedDigest);
    } else ReportWriteFailure(d.sNameFileSeq, r);
    return r;
}

// ---------------------------------------------------------------------------------------------

std::string DefFilePath() { return ProgramStem() + ".def"; }

// The defaults file holds only the option records and per-channel tables, in its own order: both
// spare channel tables come between HandLevel and HandEnable, and HandEnable comes before
// InvertFlag. Any size other than kDefFileSize is rejected before anything is read.
bool ApplyDefFileBytes(ShowData& d, const uint8_t* data, size_t size) {
    if (size != kDefFileSize) return false;
    BlockReader in(data, size);
    in.get(d.EditorSettings, sizeof d.EditorSettings);
    in.get(d.ProgramOptions, sizeof d.ProgramOptions);
    in.get(d.ProgramFlags, sizeof d.ProgramFlags);
    in.get(d.CoderTable, kCoderBlock);
    in.get(d.ChannelMin, kChannelBlock);
    in.get(d.ChannelMax, kChannelBlock);
    in.get(d.HandLevel, kChannelBlock);
    in.get(d.ChannelSpare1, kChannelBlock);
    in.get(d.ChannelSpare2, kChannelBlock);
    in.get(d.HandEnable, kChannelBlock);
    in.get(d.InvertFlag, kChannelBlock);
    return true;
}

// Nothing is reset before applying, so a failed or rejected read leaves the tables as they were.
FileLoad OpenDefFile(ShowData& d) {
    const std::string name = DefFilePath();
    FileBytes bytes;
    if (IoResult r = ReadBlockFile(name, bytes, [](size_t n) { return n == kDefFileSize; }); !r) {
        ReportReadFailure(name, r);
        // Only ENOENT is reported as Missing; every other read error becomes ReadError.
        return r.error == ENOENT ? FileLoad::Missing : FileLoad::ReadError;
    }
    // Also covers a read that succeeded but produced no data.
    if (!bytes.data || !ApplyDefFileBytes(d, bytes.data, bytes.size)) {
        WriteLog("ReadSave", "OpenDefFile", "This_is_no_file.Def!");
        return FileLoad::UnknownSize;
    }
    return FileLoad::Loaded;
}

}  // namespace spirelo
