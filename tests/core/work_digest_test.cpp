// The change check of the show files: every edit, and every pair of edits, changes the digest.
// Pairs matter: two changes that undo each other's effect on the digest would leave an edited
// show looking saved, and no copy would keep it.
#include "core/data_files.h"
#include "core/seq_file.h"
#include "core/track_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

using namespace spirelo;

namespace {

class WorkDigest : public ::testing::Test {
protected:
    void SetUp() override {
        d = MakeShowData();
        ResetShowData(*d);
        NoteTrackSaved(*d);
        NoteSeqSaved(*d);
    }
    std::unique_ptr<ShowData> d;
};

// Two levels 64 bytes apart, both in the top byte of their 8-byte word, set from 0 to 128.
TEST_F(WorkDigest, TwoLevelsSixtyFourStepsApartAreBothSeen) {
    struct Case { const char* what; uint8_t* a; uint8_t* b; bool track; };
    const Case cases[] = {
        {"track levels", &d->TrackLevel[0][7], &d->TrackLevel[0][71], true},
        {"hand levels", &d->HandLevel[7], &d->HandLevel[71], false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(*c.a, 0);
        ASSERT_EQ(*c.b, 0);
        *c.a = 128;
        *c.b = 128;
        EXPECT_EQ(c.track ? TrackChangedSinceSaved(*d) : SeqChangedSinceSaved(*d), true);
        *c.a = 0;
        *c.b = 0;
        EXPECT_FALSE(TrackChangedSinceSaved(*d));
        EXPECT_FALSE(SeqChangedSinceSaved(*d));
    }
}

// A value the program replaces as it uses it is the same show as its replacement, so playing or
// scrolling a show that holds one is no edit; any other value is.
TEST_F(WorkDigest, AValueTheProgramReplacesCountsAsItsReplacement) {
    struct Case { const char* what; int32_t* at; int32_t stored, replaced; bool track; };
    const Case cases[] = {
        {"show volume", &d->TrackEditState[3], 0, kStartShowVolume, true},
        {"key kit beyond the last", &d->TrackEditState[9], kKits, 0, true},
        {"key kit below the first", &d->TrackEditState[9], -1, 0, true},
        {"wheel divisor", &d->ProgramOptions[1], 0, kWheelDivisorForZero, false},
    };
    auto changed = [&](bool track) { return track ? TrackChangedSinceSaved(*d) : SeqChangedSinceSaved(*d); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t was = *c.at;
        *c.at = c.stored;
        c.track ? NoteTrackSaved(*d) : NoteSeqSaved(*d);
        *c.at = c.replaced;
        EXPECT_FALSE(changed(c.track));
        *c.at = c.replaced + 1;
        EXPECT_TRUE(changed(c.track));
        *c.at = was;
    }
    // An output channel beyond the last: the output cycle makes it the last.
    d->CoderTable[5] = 600;
    NoteSeqSaved(*d);
    d->CoderTable[5] = kChannels;
    EXPECT_FALSE(SeqChangedSinceSaved(*d));
    d->CoderTable[5] = kChannels - 1;
    EXPECT_TRUE(SeqChangedSinceSaved(*d));
}

// Random pairs of changes in one block, the second a multiple of 64 bytes after the first and
// in the same byte of its word: the pairs that share a lane of a digest cut into 8 words.
TEST(ContentDigestPairs, NoPairOfChangesInOneLaneIsMissed) {
    std::mt19937_64 random(20261212);
    std::vector<uint8_t> block(4096);
    for (auto& b : block) b = uint8_t(random());
    ContentDigest before;
    before.add(block.data(), block.size());
    int missed = 0;
    for (int i = 0; i < 20000; ++i) {
        const size_t first = random() % (block.size() - 64);
        const size_t second = first + 64 * (1 + random() % ((block.size() - 1 - first) / 64));
        // A change of the top byte of a word, or anywhere in it, by a non-zero amount.
        const size_t byte = (i % 2 == 0) ? 7 : random() % 8;
        const size_t a = first - first % 8 + byte, b = second - second % 8 + byte;
        if (b >= block.size()) continue;
        const uint8_t da = uint8_t(1 + random() % 255), db = uint8_t(1 + random() % 255);
        block[a] ^= da;
        block[b] ^= db;
        ContentDigest after;
        after.add(block.data(), block.size());
        if (after.value() == before.value()) ++missed;
        block[a] ^= da;
        block[b] ^= db;
    }
    EXPECT_EQ(missed, 0);
}

}  // namespace
