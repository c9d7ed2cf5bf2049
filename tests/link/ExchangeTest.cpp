#include <gtest/gtest.h>

#include "link/LExchange.h"
#include "tests/sim/SimUnit.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

namespace sim = kv::sim;

// A reply frame as the unit builds it, written apart from LCmd.
BSTM Answer(uint8_t id, uint8_t code, const sim::Bytes& payload) {
    return sim::BuildFrame(id, 0x00, code, payload);
}

sim::Bytes Filled(uint8_t first, size_t size) {
    sim::Bytes p(size, 0x55);
    if (size > 0)
        p[0] = first;
    return p;
}

struct Request {
    std::string name;
    BSTM frame;
    uint8_t code;  // of its answer
    size_t size;   // of its answer
    bool numbered; // the answer repeats the request's payload byte 0 (7 below)
    bool exact;    // an answer longer than `size` is no answer either
};

std::vector<Request> Requests() {
    const uint8_t block[50] = {};
    auto cmd = [](const LCmd& c) { return LCmd::ToFrame(c); };
    return {
        {"Probe", cmd(CM_MCS_CMD(1, MCS_PROBE)), MCS_PROBE, 0, false, false},
        {"Identity", cmd(CM_MCS_CMD(1, MCS_IDENTITY)), MCS_IDENTITY, 0, false, false},
        {"CurrentPreset", cmd(CM_MCS_CMD(1, MCS_CURRENT_PRESET)), MCS_CURRENT_PRESET, 1, false, false},
        {"SlotFlags", cmd(CM_MCS_CMD(1, MCS_READ_PARAMS)), MCS_READ_PARAMS, 20, false, false},
        {"PresetName", cmd(CM_MCS_CMD(1, MCS_PRESET_NAME, 7)), MCS_PRESET_NAME, 15, true, false},
        {"LockStatus", cmd(CM_MCS_CMD(1, MCS_LOCK_STATUS)), MCS_LOCK_STATUS, 6, false, false},
        {"SettingsBlock", cmd(CM_MCS_CMD(1, MCS_READ_PARAM_BLOCK, 7)), MCS_PARAM_BLOCK, 51, true, true},
        {"PresetBlock", cmd(CM_MCS_CMD(1, MCS_READ_PRESET_BLOCK, 7)), MCS_READ_PRESET_BLOCK, 51, true, true},
        {"DownloadBlock", cmd(CM_MCS_DOWNLOAD(1, 4, 7, 50, block)), MCS_DOWNLOAD, 1, true, true},
        {"UnitInfo", cmd(CM_MCS_READ_EEPROM(1, 0, 18)), MCS_READ_EEPROM, 18, false, false},
        {"Password", cmd(CM_MCS_PASS_SUBMIT(1, 7, block)), MCS_PASS_SUBMIT, 2, true, false},
        {"Levels", cmd(CM_MCS_CMD(1, MCS_LEVELS)), MCS_LEVELS, kLevelsPayload, false, false},
        {"KeepAlive", cmd(CM_MCS_CMD(1, MCS_KEEP_ALIVE)), MCS_ACK, 0, false, false},
        {"Recall", cmd(CM_MCS_CMD(1, MCS_RECALL_PRESET, 7)), MCS_ACK, 0, false, false},
        {"Gain", cmd(CM_MCS_GAIN(1, 2, 280)), MCS_ACK, 0, false, false},
    };
}

// Every request takes its own whole answer and nothing that differs from it in the device ID, the code,
// the number asked or the size; nor a frame whose end delimiters are gone (it reads as another unit's).
TEST(Exchange, TakesOnlyTheWholeAnswerToItsRequest) {
    for (const Request& r : Requests()) {
        SCOPED_TRACE(r.name);
        const LExchange exchange(r.frame);
        const sim::Bytes payload = Filled(7, r.size);
        EXPECT_TRUE(exchange.Answers(Answer(1, r.code, payload)));
        EXPECT_FALSE(exchange.Answers(Answer(2, r.code, payload)));
        for (uint8_t other :
             std::vector<uint8_t>{MCS_ACK, MCS_PROBE, MCS_CURRENT_PRESET, MCS_READ_PARAMS, MCS_PARAM_BLOCK,
                                  MCS_DOWNLOAD, MCS_READ_PRESET_BLOCK, MCS_PRESET_NAME, MCS_LEVELS})
            if (other != r.code) {
                EXPECT_FALSE(exchange.Answers(Answer(1, other, payload))) << int(other);
            }
        if (r.size > 0) {
            EXPECT_FALSE(exchange.Answers(Answer(1, r.code, Filled(7, r.size - 1))));
        }
        EXPECT_EQ(exchange.Answers(Answer(1, r.code, Filled(7, r.size + 1))), !r.exact);
        if (r.numbered) {
            EXPECT_FALSE(exchange.Answers(Answer(1, r.code, Filled(6, r.size))));
        }
        BSTM undelimited = Answer(1, r.code, payload);
        undelimited[undelimited.size() - 2] ^= 0x01;
        EXPECT_FALSE(exchange.Answers(undelimited));
        EXPECT_EQ(exchange.AskedAgain(), r.code != MCS_LEVELS);
    }
}

// A reset or a release gets no answer, and with nothing in flight no frame is one.
TEST(Exchange, NothingAnswersARequestWithoutAnswerOrNoRequest) {
    for (const LExchange& exchange : {LExchange(LCmd::ToFrame(CM_MCS_MCU_RESET(1))),
                                      LExchange(LCmd::ToFrame(CM_MCS_CMD(255, MCS_RELEASE))), LExchange()}) {
        EXPECT_FALSE(exchange.Answers(Answer(1, MCS_ACK, {})));
        EXPECT_FALSE(exchange.Answers(Answer(255, MCS_ACK, {})));
    }
    EXPECT_EQ(LExchange().RequestCode(), 0);
}

// One payload byte garbled on the line, the check byte left as the unit wrote it.
BSTM GarbledPayload(const BSTM& frame, uint8_t mask) {
    BSTM f = frame;
    f[6] ^= mask;
    return f;
}

// The check byte: an answer whose byte does not match is not believed, nor is the same frame again
// before its request has gone again; once it has, the very same bytes are (a unit that computes the
// byte otherwise), a garble of other bytes is not. A level reply with a mismatch is never believed: it
// is not asked again. The probe's answer is believed whatever its check byte; any other frame in its
// place is not.
TEST(Exchange, BelievesACheckByteThatMatchesOrAMismatchThatComesBackTheSame) {
    for (const Request& r : Requests()) {
        SCOPED_TRACE(r.name);
        LExchange exchange(r.frame);
        const BSTM clean = Answer(1, r.code, Filled(7, std::max<size_t>(r.size, 1)));
        EXPECT_TRUE(exchange.CheckByteTaken(clean, false, true));
        const BSTM once = GarbledPayload(clean, 0x04);
        const BSTM twice = GarbledPayload(clean, 0x20);
        ASSERT_FALSE(CheckByteMatches(once));
        if (r.code == MCS_PROBE) {
            EXPECT_TRUE(exchange.CheckByteTaken(once, false, true));
            EXPECT_FALSE(exchange.CheckByteTaken(GarbledPayload(Answer(1, MCS_ACK, {}), 0x04), false, true));
            continue;
        }
        const bool repeats = r.code != MCS_LEVELS;
        EXPECT_FALSE(exchange.CheckByteTaken(once, false, true));
        EXPECT_FALSE(exchange.CheckByteTaken(once, false, true)); // a copy before the request went again
        // A frame that is no answer, with a mismatch of its own (one found among the bytes of a frame not
        // framed right), comes in between: the answer whose copy is due stays the one remembered.
        EXPECT_FALSE(exchange.CheckByteTaken(
            GarbledPayload(Answer(2, r.code, Filled(7, std::max<size_t>(r.size, 1))), 0x04), true, true));
        // Nor does one the assembler does not vouch for (it began before the last try, or ran into the
        // answer to it), though it is that very answer's copy in every other way.
        EXPECT_FALSE(exchange.CheckByteTaken(twice, true, false));
        EXPECT_EQ(exchange.CheckByteTaken(once, true, true), repeats);
        EXPECT_FALSE(exchange.CheckByteTaken(twice, true, true));
        EXPECT_EQ(exchange.CheckByteTaken(twice, true, true), repeats);
        EXPECT_TRUE(exchange.CheckByteTaken(clean, true, true));
        // A new exchange remembers nothing of the last.
        LExchange next(r.frame);
        EXPECT_FALSE(next.CheckByteTaken(twice, true, true));
    }
}

// The check byte a frame must end in is the one the editor writes on its own frames.
TEST(Exchange, TheCheckByteIsTheOneTheEditorWrites) {
    const BSTM gain = LCmd::ToFrame(CM_MCS_GAIN(1, 2, 280));
    EXPECT_TRUE(CheckByteMatches(gain));
    EXPECT_TRUE(CheckByteMatches(Answer(1, MCS_READ_PARAMS, Filled(0xFF, 20))));
    for (size_t i = 0; i < gain.size(); ++i) {
        BSTM garbled = gain;
        garbled[i] ^= 0x10;
        EXPECT_FALSE(CheckByteMatches(garbled)) << i;
    }
}

} // namespace
