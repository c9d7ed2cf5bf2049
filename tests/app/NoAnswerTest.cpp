// A unit whose answer to one kind of request comes garbled on the line, once. Garbled in its code byte,
// with a check byte that still matches (two bytes hit), the frame looks like another reply; garbled in
// one payload byte, it looks like its own answer with another value, and only its check byte tells. Either
// is no answer to the request in flight. Nothing in the model, on screen or in a file takes it, and the
// step ends as it ends with a clean unit: the request goes again one reply timeout after it went, or at
// once when only the check byte tells (a level poll is not asked again: the next poll asks). A unit whose
// answers of one kind all carry another check byte, the same every time, is asked twice in a row for each
// of them and is otherwise served as a clean one.

#include "app/link/MainLink.h"
#include "app/pages/LinkingPage.h"
#include "tests/app/TransfersFixture.h"
#include "tests/link/FakeHost.h"

#include "controls/LProgressBar.h"
#include "link/LExchange.h"
#include "link/LUnitControl.h"
#include "platform/core/FileIO.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <utility>

namespace {

using namespace linktest;

// The reply codes the editor acts on.
constexpr uint8_t kKnownCodes[] = {
    MCS_ACK,         MCS_PROBE,       MCS_IDENTITY, MCS_CURRENT_PRESET,    MCS_READ_EEPROM,
    MCS_READ_PARAMS, MCS_PARAM_BLOCK, MCS_DOWNLOAD, MCS_READ_PRESET_BLOCK, MCS_PRESET_NAME,
    MCS_LOCK_STATUS, MCS_PASS_SUBMIT, MCS_LEVELS};

// What the user does that sends the request.
enum class Doing { LevelPoll, Connect, ReadBack, Upload, Recall, Store, Download };

struct InPlaceOf {
    const char* name;
    Doing step;
    uint8_t answer; // the code of the answer that comes garbled
    int number;     // its payload byte 0, -1 any
    int skip;       // answers of that code and number that pass first
    // A payload byte garbled, its check byte left: the byte's index (-1: the check byte itself) and the
    // mask XORed into it.
    int payloadByte = -1;
    uint8_t mask = 0;
    // The garbled frame is still the answer in its code, number and size: asked again at once.
    bool atOnce = false;
};

void PrintTo(const InPlaceOf& c, std::ostream* os) {
    *os << c.name;
}

// The unit's input B is named "InB2": its '2' is byte 10 of the answer for block 3.
constexpr size_t kInBNameDigit = 159;

class GarbledAnswerFixture : public TransfersFixture {
protected:
    // What the editor holds and shows of the unit.
    struct Held {
        std::string number, name;
        std::vector<std::string> names; // the recall list's, U01..U20
        std::vector<bool> flags;        // the preset slots'
        std::vector<uint8_t> image;
        int meter = 0; // input B's level bar
        bool operator==(const Held&) const = default;
    };
    Held Now() {
        Held h{Caption("lbPstNum"), Caption("lbPstName"), {}, {}, {}};
        for (int n = 1; n <= 20; ++n) {
            h.names.push_back(recall->PresetName(n));
            h.flags.push_back(main->UnitControl()->IsPresetSlotUsed(n - 1));
        }
        const auto& image = main->UnitControl()->Image();
        h.image.assign(image.begin(), image.end());
        // Only while the level poll is the step: elsewhere it runs between steps, or stops.
        const auto* meter = watchLevels ? main->Find<kv::LProgressBar>("pbLevelInB") : nullptr;
        h.meter = meter ? meter->GetPosition() : -1;
        return h;
    }
    // Every value each thing held took during the clean step, and the values before it.
    struct Seen {
        std::set<std::string> number, name;
        std::set<int> meter;
        std::vector<std::set<std::string>> names = std::vector<std::set<std::string>>(20);
        std::vector<std::set<bool>> flags = std::vector<std::set<bool>>(20);
        std::vector<std::set<uint8_t>> image = std::vector<std::set<uint8_t>>(img::kImageSize);
        void Add(const Held& h) {
            number.insert(h.number);
            name.insert(h.name);
            meter.insert(h.meter);
            for (size_t i = 0; i < 20; ++i) {
                names[i].insert(h.names[i]);
                flags[i].insert(h.flags[i]);
            }
            for (size_t i = 0; i < h.image.size(); ++i)
                image[i].insert(h.image[i]);
        }
        // What of `h` the clean step never showed; empty when nothing.
        std::string Unseen(const Held& h) const {
            if (!number.contains(h.number))
                return "number " + h.number;
            if (!name.contains(h.name))
                return "name " + h.name;
            if (!meter.contains(h.meter))
                return "meter " + std::to_string(h.meter);
            for (size_t i = 0; i < 20; ++i) {
                if (!names[i].contains(h.names[i]))
                    return "preset name " + std::to_string(i + 1) + " " + h.names[i];
                if (!flags[i].contains(h.flags[i]))
                    return "slot flag " + std::to_string(i + 1);
            }
            for (size_t i = 0; i < h.image.size(); ++i)
                if (!image[i].contains(h.image[i]))
                    return "image byte " + std::to_string(i) + " " + std::to_string(h.image[i]);
            return {};
        }
    };

    // A level reply whose bytes would do harm read as another reply: preset 5, a name, a locked panel,
    // slot flags that differ from the unit's. Input B's level is loud: its second byte cleared, it is
    // silence.
    static sim::Bytes HarmfulLevels() {
        sim::Bytes levels(kLevelsPayload, 0xFF);
        levels[0] = 5;
        const char name[] = "GARBLED       ";
        std::copy(name, name + 14, levels.begin() + 1);
        return levels;
    }

    bool LinkIdle() {
        return !AnyModal() && main->MainLink().GetTransferState() == tsIdle &&
               main->MainLink().IsLinkDrained();
    }

    // The read-back ended; the level poll, which may start at once after its closing keep-alive, aside.
    bool ReadBackOver() { return ReadBackEnded(unit, true); }

    // The search's probe waits only 100 ms for its answer: short steps until it has been answered. The
    // search and the read-back run inside the connection dialog's loop, whose driver takes the steps.
    void Reconnect() {
        const uint64_t step = std::exchange(stepMs, 10);
        const size_t identities = ReceivedOf(sim::code::Identity).size();
        const std::function<void()> outer = onStep;
        onStep = [&, outer] {
            // Once the probe is answered the identity goes out, with seconds for its answer.
            if (stepMs != step && ReceivedOf(sim::code::Identity).size() > identities)
                stepMs = step;
            if (outer)
                outer();
        };
        main->MainLink().pkbMenuLinkClick(nullptr);
        const bool online = RunUntil([&] { return main->IsOnline(); }, 30000);
        onStep = outer;
        stepMs = step;
        ASSERT_TRUE(online);
        ASSERT_TRUE(RunUntil([&] { return ReadBackOver(); }, 30000));
        Step(100);
    }

    // Runs the step once; the file an upload writes goes to `file`.
    void Run(Doing step, const std::string& file) {
        switch (step) {
        case Doing::LevelPoll: {
            const size_t polls = ReceivedOf(sim::code::Levels).size();
            ASSERT_TRUE(RunUntil([&] { return ReceivedOf(sim::code::Levels).size() >= polls + 3; }, 5000));
            break;
        }
        case Doing::Connect:
            Disconnect();
            Reconnect();
            break;
        case Doing::ReadBack:
            main->Linking().ResyncAfterLink();
            ASSERT_TRUE(RunUntil([&] { return ReadBackOver() && LinkIdle(); }, 60000));
            break;
        case Doing::Upload:
            chosenFile = file;
            main->MainLink().UploadClick(nullptr);
            ASSERT_TRUE(
                RunUntil([&] { return std::filesystem::exists(file + ".unt") && LinkIdle(); }, 60000));
            break;
        case Doing::Recall:
            PlanPick(recall, 3);
            main->bRecallClick(nullptr);
            ASSERT_TRUE(RunUntil([&] { return ReadBackOver() && LinkIdle(); }, 60000));
            break;
        case Doing::Store:
            PlanPick(store, 4, "Stored again");
            main->bStoreClick(nullptr);
            ASSERT_TRUE(RunUntil([&] { return LinkIdle(); }, 60000));
            break;
        case Doing::Download:
            chosenFile = File("in.unt");
            main->MainLink().DownloadClick(nullptr);
            ASSERT_TRUE(RunUntil([&] { return !main->MainLink().Link() && !AnyModal(); }, downloadLimitMs));
            Reconnect();
            break;
        }
        Step(100);
    }

    // The unit's slot flags, 1..20.
    std::vector<bool> UnitFlags() const {
        std::vector<bool> f;
        for (int n = 1; n <= 20; ++n)
            f.push_back(unit.SlotUsed(n));
        return f;
    }

    // The commands the unit received, level polls aside unless the step is the level poll.
    std::vector<sim::Command> Received(Doing step) const {
        std::vector<sim::Command> got = unit.Received();
        if (step != Doing::LevelPoll)
            std::erase_if(got, [](const sim::Command& cmd) { return cmd.code == sim::code::Levels; });
        return got;
    }

    // A unit with two stored presets at preset 2, connected and read back; the level poll runs only
    // for its own step. The unit's settings as a file to download. Then the step once, clean: what the
    // editor holds after it is what every run of it holds.
    void ConnectAndRunClean(Doing step, Wire wire = Wire::Serial) {
        unitOnVirtualClock = true;
        // The unit answers at once: no time shorter than the level poll's matters here.
        stepMs = 100;
        DressUnitWithPresets();
        unit.SetCurrentPreset(2);
        unit.SetLevels(HarmfulLevels());
        sim::Dump current = unit.Current();
        current[kInBNameDigit] = '2';
        unit.SetCurrent(current);
        ConnectAndReadBack(wire);
        watchLevels = step == Doing::LevelPoll;
        if (!watchLevels)
            main->MainLink().StopLevelPoll();
        ASSERT_TRUE(kv::WriteFileAtomic(File("in.unt"), UnitFileOf(unit)));
        // The unit's levels shown before the clean step, not the dark bar before the first reply.
        if (watchLevels) {
            ASSERT_TRUE(RunUntil([&] { return Now().meter > 0; }, 5000));
        }
        seen.Add(Now());
        // The read-back shows every name so until it has read them.
        for (std::set<std::string>& names : seen.names)
            names.insert("Default Preset");
        onStep = [&] { seen.Add(Now()); };
        Run(step, File("clean"));
        onStep = nullptr;
        clean = Now();
        seen.Add(clean);
        EXPECT_EQ(clean.flags, UnitFlags());
        if (step != Doing::Download)
            ExpectUnitIsImage();
    }

    // Runs the step with the fault set: it ends as the clean run did, with the request whose answer came
    // garbled asked once more, a reply timeout after it went or at once (a level poll: not asked again),
    // and nothing the unit does not hold shown meanwhile. `label` names the run's files.
    void RunGarbledOnce(const InPlaceOf& c, const sim::ReplyFault& fault, const std::string& label) {
        if (c.step == Doing::LevelPoll) {
            ASSERT_TRUE(RunUntil([&] { return LinkIdle(); }, 5000));
        }
        unit.ClearReceived();
        unit.AddFault(fault);
        // Meanwhile nothing shows that the clean step did not show: no other preset, name, slot flag,
        // setting or level, no prompt for a lock the unit does not have, no message.
        std::string shownWrong;
        onStep = [&] {
            if (shownWrong.empty())
                shownWrong = seen.Unseen(Now());
            if (shownWrong.empty() && main->MainLink().GetTransferState() == tsUnlockWait)
                shownWrong = "a lock prompt";
        };
        const std::string file = File("up" + label);
        Run(c.step, file);
        onStep = nullptr;
        EXPECT_EQ(shownWrong, "");
        EXPECT_TRUE(messages.empty()) << messages.front();
        EXPECT_TRUE(dialogStatuses.empty()) << dialogStatuses.front();
        messages.clear();
        dialogStatuses.clear();
        EXPECT_TRUE(main->IsOnline());
        EXPECT_EQ(Now(), clean);
        if (c.step == Doing::Upload) {
            EXPECT_EQ(kvtest::ReadAll(file + ".unt"), UnitFileOf(unit));
        }
        if (c.step != Doing::Download)
            ExpectUnitIsImage();

        // The request whose answer came garbled went once more, a reply timeout after it or at once; no
        // other frame went twice (keep-alives aside, which an idle link sends of its own accord). A level
        // poll is not asked again; no step started that nobody asked for.
        const std::vector<sim::Command> got = Received(c.step);
        int repeats = 0;
        for (size_t i = 1; i < got.size(); ++i) {
            if (got[i].code != got[i - 1].code || got[i].payload != got[i - 1].payload ||
                got[i].code == sim::code::Levels || got[i].code == sim::code::KeepAlive)
                continue;
            ++repeats;
            // Stamped when the unit read them, to within a step.
            const auto gap = static_cast<uint64_t>(got[i].atMs - got[i - 1].atMs);
            if (c.atOnce)
                EXPECT_LE(gap, stepMs + kSlackMs) << int(got[i].code);
            else
                EXPECT_GE(gap + stepMs, kOnlineTimeoutSerialNetMs) << int(got[i].code);
        }
        EXPECT_EQ(repeats, c.step == Doing::LevelPoll ? 0 : 1);
        if (c.step == Doing::LevelPoll) {
            for (const sim::Command& cmd : got)
                EXPECT_EQ(cmd.code, sim::code::Levels) << int(cmd.code);
        }
        EXPECT_EQ(unit.RejectedCount(), 0);
    }

    bool watchLevels = false;
    uint64_t downloadLimitMs = 120000;
    Held clean;
    Seen seen;
};

class NoAnswerTest : public GarbledAnswerFixture, public ::testing::WithParamInterface<InPlaceOf> {};

TEST_P(NoAnswerTest, IsAskedAgainAndTheStepEndsAsWithACleanUnit) {
    const InPlaceOf c = GetParam();
    ConnectAndRunClean(c.step);
    for (uint8_t code : kKnownCodes) {
        if (code == c.answer)
            continue;
        SCOPED_TRACE("read as " + std::to_string(code));
        sim::ReplyFault fault{sim::ReplyFault::Garble,
                              c.answer,
                              1,
                              5,
                              0,
                              static_cast<uint8_t>(c.answer ^ code),
                              c.number,
                              c.skip};
        fault.keepCheck = true;
        RunGarbledOnce(c, fault, std::to_string(code));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Requests, NoAnswerTest,
    ::testing::Values(InPlaceOf{"LevelPoll", Doing::LevelPoll, sim::code::Levels, -1, 0},
                      InPlaceOf{"LockStatus", Doing::Connect, sim::code::LockStatus, -1, 0},
                      InPlaceOf{"SlotFlags", Doing::ReadBack, sim::code::ReadParams, -1, 0},
                      InPlaceOf{"CurrentPreset", Doing::ReadBack, sim::code::CurrentPreset, -1, 0},
                      InPlaceOf{"PresetName5", Doing::ReadBack, sim::code::PresetNameOf, 5, 0},
                      InPlaceOf{"SettingsBlock7", Doing::ReadBack, sim::code::ParamBlockReply, 7, 0},
                      InPlaceOf{"UnitInfo", Doing::Upload, sim::code::ReadEeprom, -1, 0},
                      InPlaceOf{"PresetChosen", Doing::Upload, sim::code::Ack, -1, 0},
                      InPlaceOf{"PresetBlock7", Doing::Upload, sim::code::ReadPresetBlock, 7, 0},
                      InPlaceOf{"Recall", Doing::Recall, sim::code::Ack, -1, 0},
                      InPlaceOf{"StoreName", Doing::Store, sim::code::Ack, -1, 0},
                      InPlaceOf{"Store", Doing::Store, sim::code::Ack, -1, 1},
                      InPlaceOf{"DownloadBlock7", Doing::Download, sim::code::Download, 7, 0}),
    [](const auto& param) { return std::string(param.param.name); });

// One byte of the answer garbled on the line, its check byte left as the unit wrote it: the value
// would pass every other rule. Where an answer has no payload, its check byte itself is garbled. A step
// that neither uploads nor downloads is followed by an upload, whose file equals the unit.
class GarbledPayloadTest : public GarbledAnswerFixture, public ::testing::WithParamInterface<InPlaceOf> {};

TEST_P(GarbledPayloadTest, IsAskedAgainAndTheStepEndsAsWithACleanUnit) {
    const InPlaceOf c = GetParam();
    ConnectAndRunClean(c.step);
    sim::ReplyFault fault{sim::ReplyFault::Garble,
                          c.answer,
                          1,
                          c.payloadByte < 0 ? -1 : 6 + c.payloadByte,
                          0,
                          c.mask,
                          c.number,
                          c.skip};
    RunGarbledOnce(c, fault, "garbled");
    if (c.step != Doing::Upload && c.step != Doing::Download) {
        Run(Doing::Upload, File("after"));
        EXPECT_EQ(kvtest::ReadAll(File("after.unt")), UnitFileOf(unit));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Requests, GarbledPayloadTest,
    ::testing::Values(
        // The level of input B read as silence.
        InPlaceOf{"LevelPoll", Doing::LevelPoll, sim::code::Levels, -1, 0, 4, 0x42},
        // The panel read as locked.
        InPlaceOf{"LockStatus", Doing::Connect, sim::code::LockStatus, -1, 0, 5, 0x01, true},
        // "InB2" read as "InB6", after connect and after a recall.
        InPlaceOf{"ConnectBlock3", Doing::Connect, sim::code::ParamBlockReply, 3, 0, 10, 0x04, true},
        InPlaceOf{"RecallBlock3", Doing::Recall, sim::code::ParamBlockReply, 3, 0, 10, 0x04, true},
        // Empty slot 3 read as used.
        InPlaceOf{"SlotFlags", Doing::ReadBack, sim::code::ReadParams, -1, 0, 2, 0xFF, true},
        // Preset 2 read as 5.
        InPlaceOf{"CurrentPreset", Doing::ReadBack, sim::code::CurrentPreset, -1, 0, 0, 0x07, true},
        InPlaceOf{"PresetName5", Doing::ReadBack, sim::code::PresetNameOf, 5, 0, 1, 0x04, true},
        InPlaceOf{"UnitInfo", Doing::Upload, sim::code::ReadEeprom, -1, 0, 5, 0x10, true},
        InPlaceOf{"PresetBlock7", Doing::Upload, sim::code::ReadPresetBlock, 7, 0, 20, 0x04, true},
        // The block's number read as 6: not the answer to block 7.
        InPlaceOf{"DownloadAck7", Doing::Download, sim::code::Download, 7, 0, 0, 0x01},
        InPlaceOf{"RecallAck", Doing::Recall, sim::code::Ack, -1, 0, -1, 0x5A, true},
        InPlaceOf{"StoreAck", Doing::Store, sim::code::Ack, -1, 1, -1, 0x5A, true}),
    [](const auto& param) { return std::string(param.param.name); });

// The length byte of one answer garbled upwards (a block's 52 read as 180, a level reply's 33 as 97):
// the frame waits for bytes that never come. It is dropped when its request goes again a reply timeout
// later, and the answer to that is taken: the step ends as with a clean unit, and the connection stays.
// A level poll's lost answer costs nothing either. A step that neither uploads nor downloads is followed
// by an upload, whose file equals the unit.
class RaisedLengthTest : public GarbledAnswerFixture, public ::testing::WithParamInterface<InPlaceOf> {};

TEST_P(RaisedLengthTest, IsAskedAgainAndTheStepEndsAsWithACleanUnit) {
    const InPlaceOf c = GetParam();
    ConnectAndRunClean(c.step);
    // The frame waits for the rest of its bytes until the timeout: long steps, the frames' times to within
    // one.
    stepMs = 500;
    constexpr int kLengthByte = 4;
    RunGarbledOnce(c, {sim::ReplyFault::Garble, c.answer, 1, kLengthByte, 0, c.mask, c.number, c.skip},
                   "raised");
    if (c.step != Doing::Upload && c.step != Doing::Download) {
        Run(Doing::Upload, File("after"));
        EXPECT_EQ(kvtest::ReadAll(File("after.unt")), UnitFileOf(unit));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Requests, RaisedLengthTest,
    ::testing::Values(InPlaceOf{"LevelPoll", Doing::LevelPoll, sim::code::Levels, -1, 0, -1, 0x40},
                      InPlaceOf{"FirstBlock", Doing::Connect, sim::code::ParamBlockReply, 0, 0, -1, 0x80},
                      InPlaceOf{"MiddleBlock", Doing::Connect, sim::code::ParamBlockReply, 7, 0, -1, 0x80},
                      InPlaceOf{"LastBlock", Doing::Connect, sim::code::ParamBlockReply, 14, 0, -1, 0x80},
                      InPlaceOf{"PresetBlock7", Doing::Upload, sim::code::ReadPresetBlock, 7, 0, -1, 0x80}),
    [](const auto& param) { return std::string(param.param.name); });

// Every answer to one block raised: the read-back cannot go on, and the link ends as for a unit that does
// not answer ("Link Broken"), the editor holding what it held.
TEST_F(GarbledAnswerFixture, ABlockWhoseLengthIsAlwaysRaisedEndsTheLinkAndLeavesTheModel) {
    ConnectAndRunClean(Doing::ReadBack);
    stepMs = 500;
    unit.ClearReceived();
    unit.AddFault({sim::ReplyFault::Garble, sim::code::ParamBlockReply, -1, 4, 0, 0x80, 7});
    main->Linking().ResyncAfterLink();
    ASSERT_TRUE(RunUntil([&] { return !main->MainLink().Link() && !AnyModal(); }, 60000));
    ASSERT_FALSE(dialogStatuses.empty());
    EXPECT_EQ(dialogStatuses.back(), "Link Broken");
    EXPECT_EQ(ReceivedOf(sim::code::ReadParamBlock).size(), 7u + 2u);
    EXPECT_EQ(Now().image, clean.image);
}

// A unit whose answers of one kind, or all its answers, carry another check byte, the same every time.
struct OwnCheckByte {
    const char* name;
    int answer; // the answers' code; -1 every answer
    std::vector<Doing> steps;
    int wire = 0; // 0 serial, 1 network, 2 USB
    // The unit's settings hold frame start and end bytes, as PEQ values may (StartAndEndBytes).
    bool startAndEndBytes = false;
    // Its first answer to block 5 comes with seven stray bytes behind it, in the same write: the start of
    // that answer again. Kept across the try as they may yet become its answer, they run into the copy,
    // and its settings put a DLE ETX where their length byte ends them.
    bool strayStart = false;
};

// Settings whose blocks hold what starts and ends a frame (nothing inside a frame is escaped): in block 2
// a DLE and, two bytes on, an STX (input A's band 1 at frequency index 16, Q 100, type 2, then its band 2
// at gain 240 and frequency index 259: 10 00 64 02 f0 00 03 01); in block 4 DLE STX (input B's band 0 at
// Q 16, type 2); in block 6 DLE ETX (output 1's band 0 at Q 16, type 3).
sim::Dump StartAndEndBytes(sim::Dump d) {
    const auto band = [](int ch, int b) {
        return sim::off::ChannelRecord(ch) + (ch < 2 ? sim::off::InPeq : sim::off::OutPeq) +
               sim::off::PeqBandSize * static_cast<size_t>(b);
    };
    sim::PutWord(d, band(0, 1) + 2, 16);
    d[band(0, 1) + 4] = 100;
    d[band(0, 1) + 5] = 2;
    sim::PutWord(d, band(0, 2), 240);
    sim::PutWord(d, band(0, 2) + 2, 259);
    d[band(1, 0) + 4] = 16;
    d[band(1, 0) + 5] = 2;
    d[band(2, 0) + 4] = 16;
    d[band(2, 0) + 5] = 3;
    return d;
}

void PrintTo(const OwnCheckByte& c, std::ostream* os) {
    *os << c.name;
}

class OwnCheckByteTest : public GarbledAnswerFixture, public ::testing::WithParamInterface<OwnCheckByte> {};

// Every transfer completes: each request that such an answer answers goes exactly twice, the second time
// as soon as the first answer came, and nothing else goes twice; the model and the files equal the unit.
// A unit whose every answer carries another check byte is still found: its probe's answer is taken as it
// comes. Frame start and end bytes in its blocks are the blocks' values: the spoilt answer's bytes are
// not searched again for frames, which would come between it and its copy.
TEST_P(OwnCheckByteTest, EveryTransferCompletesWithOneMoreRequestForEachSuchAnswer) {
    const OwnCheckByte c = GetParam();
    ConnectAndRunClean(Doing::ReadBack, static_cast<Wire>(c.wire));
    unit.GarbleReply(-1, 0x5A, -1, c.answer);
    // Settings the editor has not read yet: the read-back of each step brings them.
    if (c.startAndEndBytes)
        unit.SetCurrent(StartAndEndBytes(unit.Current()));
    if (c.strayStart) {
        constexpr int kBlock = 5;
        // Block 5's data bytes 43 and 44: the stray start and the copy's first 53 bytes end there.
        sim::Dump d = unit.Current();
        d[sim::kPieceSize * kBlock + 43] = 0x10;
        d[sim::kPieceSize * kBlock + 44] = 0x03;
        unit.SetCurrent(d);
        sim::ReplyFault stray{sim::ReplyFault::Repeat, sim::code::ParamBlockReply, 1, 1};
        stray.onlyBlock = kBlock;
        stray.cleanCopies = true;
        stray.copyBytes = 7;
        unit.AddFault(stray);
    }
    for (Doing step : c.steps) {
        SCOPED_TRACE(static_cast<int>(step));
        unit.ClearReceived();
        Run(step, File("own"));
        EXPECT_TRUE(messages.empty()) << messages.front();
        EXPECT_TRUE(dialogStatuses.empty()) << dialogStatuses.front();
        EXPECT_TRUE(main->IsOnline());
        EXPECT_EQ(Now().flags, UnitFlags());
        if (step != Doing::Download)
            ExpectUnitIsImage();
        if (step == Doing::Upload) {
            EXPECT_EQ(kvtest::ReadAll(File("own.unt")), UnitFileOf(unit));
        }
        const std::vector<sim::Command> got = Received(step);
        int doubled = 0;
        for (size_t i = 0; i < got.size(); ++i) {
            const LAwaitedAnswer awaited =
                LExchange::AwaitedAnswerOf(sim::CommandFrame(got[i].dest, got[i].code, got[i].payload));
            const bool again =
                i + 1 < got.size() && got[i + 1].code == got[i].code && got[i + 1].payload == got[i].payload;
            // An idle link's keep-alives go of their own accord; a pair of them may straddle two steps.
            if (got[i].code == sim::code::KeepAlive) {
                i += again ? 1 : 0;
                continue;
            }
            // The probe's answer is taken whatever its check byte.
            const bool ofKind = c.answer < 0 ? awaited.code != MCS_PROBE : awaited.code == c.answer;
            if (awaited.answered && ofKind) {
                EXPECT_TRUE(again) << i << ": " << int(got[i].code);
                if (!again)
                    continue;
                EXPECT_LE(static_cast<uint64_t>(got[i + 1].atMs - got[i].atMs), stepMs + kSlackMs);
                ++doubled;
                ++i;
            } else {
                EXPECT_FALSE(again) << i << ": " << int(got[i].code);
            }
        }
        EXPECT_GT(doubled, 0);
    }
    ExpectUnitIsImage();
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, OwnCheckByteTest,
    ::testing::Values(
        OwnCheckByte{"SettingsBlocks", sim::code::ParamBlockReply, {Doing::Connect, Doing::Recall}},
        OwnCheckByte{"LockStatus", sim::code::LockStatus, {Doing::Connect}},
        OwnCheckByte{"SlotFlags", sim::code::ReadParams, {Doing::ReadBack}},
        OwnCheckByte{"CurrentPreset", sim::code::CurrentPreset, {Doing::ReadBack}},
        OwnCheckByte{"PresetNames", sim::code::PresetNameOf, {Doing::ReadBack}},
        OwnCheckByte{"UnitInfo", sim::code::ReadEeprom, {Doing::Upload}},
        OwnCheckByte{"PresetBlocks", sim::code::ReadPresetBlock, {Doing::Upload}},
        OwnCheckByte{"DownloadAcks", sim::code::Download, {Doing::Download}},
        OwnCheckByte{"Acknowledgements", sim::code::Ack, {Doing::Recall, Doing::Store, Doing::Upload}},
        OwnCheckByte{"EveryAnswer", -1, {Doing::Connect, Doing::Upload, Doing::Recall}},
        OwnCheckByte{"EveryAnswerStartAndEndBytesSerial", -1, {Doing::Connect, Doing::ReadBack}, 0, true},
        OwnCheckByte{"EveryAnswerStartAndEndBytesNetwork", -1, {Doing::Connect, Doing::ReadBack}, 1, true},
        OwnCheckByte{"EveryAnswerStartAndEndBytesUsb", -1, {Doing::Connect, Doing::ReadBack}, 2, true},
        OwnCheckByte{"EveryAnswerStrayStartSerial", -1, {Doing::Connect, Doing::ReadBack}, 0, false, true},
        OwnCheckByte{"EveryAnswerStrayStartNetwork", -1, {Doing::Connect, Doing::ReadBack}, 1, false, true}),
    [](const auto& param) { return std::string(param.param.name); });

// What a unit whose every answer carries a check byte of its own costs, on every wire: each answer is
// asked for twice in a row, so when every answer takes the unit a while (here 20 ms on the test's clock),
// a read-back, an upload and a download take about twice a clean unit's time, and at most two and a half.
class OwnCheckByteCostTest : public GarbledAnswerFixture, public ::testing::WithParamInterface<int> {
protected:
    // The step's time on the test's clock, from the user's action to its end.
    uint64_t Timed(Doing step) {
        const uint64_t start = clock.Ms();
        uint64_t end = 0;
        switch (step) {
        case Doing::ReadBack:
            main->Linking().ResyncAfterLink();
            EXPECT_TRUE(RunUntil([&] { return ReadBackOver() && LinkIdle(); }, 120000));
            break;
        case Doing::Upload:
            chosenFile = File("cost");
            std::filesystem::remove(File("cost.unt"));
            main->MainLink().UploadClick(nullptr);
            EXPECT_TRUE(
                RunUntil([&] { return std::filesystem::exists(File("cost.unt")) && LinkIdle(); }, 120000));
            EXPECT_EQ(kvtest::ReadAll(File("cost.unt")), UnitFileOf(unit));
            break;
        default:
            chosenFile = File("in.unt");
            main->MainLink().DownloadClick(nullptr);
            EXPECT_TRUE(RunUntil([&] { return !main->MainLink().Link() && !AnyModal(); }, 600000));
            end = clock.Ms();
            Reconnect();
            break;
        }
        EXPECT_TRUE(messages.empty()) << messages.front();
        EXPECT_TRUE(dialogStatuses.empty()) << dialogStatuses.front();
        ExpectUnitIsImage();
        return (end ? end : clock.Ms()) - start;
    }
};

TEST_P(OwnCheckByteCostTest, ReadBackUploadAndDownloadTakeAtMostTwoAndAHalfTimesAsLong) {
    const auto wire = static_cast<Wire>(GetParam());
    unitOnVirtualClock = true;
    DressUnitWithPresets();
    ConnectAndReadBack(wire, "127.0.0.33");
    main->MainLink().StopLevelPoll();
    ASSERT_TRUE(kv::WriteFileAtomic(File("in.unt"), UnitFileOf(unit)));
    unit.DelayReplies(20, -1);
    const struct {
        const char* name;
        Doing step;
    } steps[] = {{"read-back", Doing::ReadBack}, {"upload", Doing::Upload}, {"download", Doing::Download}};
    uint64_t cleanMs[3] = {};
    for (size_t i = 0; i < 3; ++i)
        cleanMs[i] = Timed(steps[i].step);
    unit.GarbleReply(-1, 0x5A, -1, -1);
    const char* const wires[] = {"serial", "network", "USB"};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(steps[i].name);
        const uint64_t own = Timed(steps[i].step);
        std::printf("[ measured ] %s %s: clean unit %llu ms, a check byte of its own %llu ms (x%.2f)\n",
                    wires[GetParam()], steps[i].name, static_cast<unsigned long long>(cleanMs[i]),
                    static_cast<unsigned long long>(own),
                    static_cast<double>(own) / static_cast<double>(cleanMs[i]));
        EXPECT_LE(own * 2, cleanMs[i] * 5);
    }
}

// Wires: 0 serial, 1 network, 2 USB.
INSTANTIATE_TEST_SUITE_P(Wires, OwnCheckByteCostTest, ::testing::Values(0, 1, 2), [](const auto& param) {
    return std::string(param.param == 0 ? "Serial" : param.param == 1 ? "Network" : "Usb");
});

// Settings a user may give the unit whose blocks hold what makes a frame (nothing inside a frame is
// escaped), each encoded by the editor's own model from the values the user enters.
struct HeldSettings {
    const char* name;
    std::function<void(LUnitControl&)> enter;
    int block;                  // the block that holds `bytes`
    std::vector<uint8_t> bytes; // as the unit's answer carries them
    int wire = 0;               // 0 serial, 1 network, 2 USB
};

void PrintTo(const HeldSettings& s, std::ostream* os) {
    *os << s.name;
}

// Output 1's compressor attack 529 ms, release 500 ms, knee 3 dB, threshold 220 and its limiter's attack
// 785 ms, release 301 ms: block 7 holds a whole frame whose check byte matches.
void CompressorAndLimiter(LUnitControl& m) {
    CompRecord c = m.GetComp(2);
    c.attack = 528;
    c.release = 499;
    c.knee = 3;
    c.threshold = 220;
    m.SetComp(2, c);
    LimitRecord l = m.GetLimit(2);
    l.attack = 784;
    l.release = 300;
    m.SetLimit(2, l);
}

// Input A's PEQ band 2 at Q index 16 as a high shelf, band 3 at 0 dB, frequency index 1, Q index 16 as a
// 6 dB low-pass, band 4 at its default gain: block 2 holds a whole frame whose check byte matches.
void PeqBands(LUnitControl& m) {
    const PeqBand b2 = m.GetPeqBand(0, 2);
    m.SetPeqBand(0, 2, b2.gain, b2.freq, 16, 2, false);
    m.SetPeqBand(0, 3, 120, 1, 16, 3, false);
    const PeqBand b4 = m.GetPeqBand(0, 4);
    m.SetPeqBand(0, 4, LUnitControl::GetDefaultPeqBand(0, 4).gain, b4.freq, b4.q, b4.type, false);
}

// Input A delayed 5.5 ms (528 samples), linked with no other input, input B named "4$B2": block 3 holds
// the header of the very answer that carries it.
void OwnHeader(LUnitControl& m) {
    m.SetLinkMask(0, 1);
    m.SetDelay(0, 528);
    const uint8_t name[8] = {'4', '$', 'B', '2', ' ', ' ', ' ', ' '};
    m.SetChannelName(1, name);
}

class ValidSettingsTest : public GarbledAnswerFixture, public ::testing::WithParamInterface<HeldSettings> {
protected:
    // The unit's settings with the user's values entered through a model of the editor's own.
    static sim::Dump Entered(const sim::Dump& from, const std::function<void(LUnitControl&)>& enter) {
        FakeHost host;
        host.transportOpen = false;
        LUnitControl model(host);
        for (int block = 0; block < img::kPieceCount; ++block) {
            BSTM piece = {static_cast<uint8_t>(block)};
            piece.insert(piece.end(), from.begin() + block * sim::kPieceSize,
                         from.begin() + (block + 1) * sim::kPieceSize);
            EXPECT_TRUE(model.DecodeDump(piece));
        }
        enter(model);
        sim::Dump d = from;
        std::copy(model.Image().begin() + 2, model.Image().end(), d.begin() + 2);
        return d;
    }

    // Every request of the step went once (the keep-alives of an idle link aside), and nothing went wrong.
    void ExpectCleanStep(const char* what, Doing step) {
        SCOPED_TRACE(what);
        std::vector<sim::Command> got = Received(step);
        std::erase_if(got, [](const sim::Command& c) { return c.code == sim::code::KeepAlive; });
        EXPECT_FALSE(got.empty());
        for (size_t i = 1; i < got.size(); ++i)
            EXPECT_FALSE(got[i].code == got[i - 1].code && got[i].payload == got[i - 1].payload)
                << int(got[i].code) << " went twice";
        EXPECT_TRUE(messages.empty()) << messages.front();
        EXPECT_TRUE(dialogStatuses.empty()) << dialogStatuses.front();
        EXPECT_TRUE(main->IsOnline());
        ExpectUnitIsImage();
        unit.ClearReceived();
    }
};

// Connected, read back, uploaded from a stored preset, recalled from it, and sent as a preset file and
// read back on the next connection: each request goes once, and the editor holds what the unit holds.
TEST_P(ValidSettingsTest, AreReadBackUploadedRecalledAndSentWithEachRequestOnce) {
    const HeldSettings s = GetParam();
    ConnectAndRunClean(Doing::ReadBack, static_cast<Wire>(s.wire));
    const sim::Dump plain = unit.Current();
    const sim::Dump held = Entered(plain, s.enter);
    // The bytes come from the model's encoding of the values entered.
    const auto block = held.begin() + s.block * sim::kPieceSize;
    ASSERT_NE(std::search(block, block + sim::kPieceSize, s.bytes.begin(), s.bytes.end()),
              block + sim::kPieceSize);
    sim::Dump stored = held;
    stored[0] = 0xFF;
    stored[1] = 0x00;
    unit.SetStored(2, stored);
    unit.SetCurrent(held);
    unit.ClearReceived();

    Run(Doing::Connect, File("held"));
    ExpectCleanStep("connect", Doing::Connect);
    Run(Doing::Upload, File("held"));
    EXPECT_EQ(kvtest::ReadAll(File("held.unt")), UnitFileOf(unit));
    ExpectCleanStep("upload", Doing::Upload);
    unit.SetCurrent(plain);
    Run(Doing::ReadBack, File("held"));
    unit.ClearReceived();
    Run(Doing::Recall, File("held")); // preset 2
    EXPECT_TRUE(std::equal(held.begin() + 2, held.begin() + img::kImageSize, unit.Current().begin() + 2));
    ExpectCleanStep("recall", Doing::Recall);

    // The preset file of these settings opened online, over plain ones; then a new connection.
    ASSERT_TRUE(kv::WriteFileAtomic(File("held.prs"), main->UnitControl()->SerializeImage() + "\r\n"));
    unit.SetCurrent(plain);
    Run(Doing::ReadBack, File("held"));
    unit.ClearReceived();
    chosenFile = File("held.prs");
    main->MainLink().OpenClick(nullptr);
    ASSERT_TRUE(RunUntil([&] { return LinkIdle(); }, 60000));
    EXPECT_TRUE(std::equal(held.begin() + 2, held.begin() + 712, unit.Current().begin() + 2));
    unit.ClearReceived();
    Run(Doing::Connect, File("held"));
    ExpectCleanStep("connect after the file", Doing::Connect);
}

INSTANTIATE_TEST_SUITE_P(
    Held, ValidSettingsTest,
    ::testing::Values(
        HeldSettings{"CompressorAndLimiterSerial",
                     CompressorAndLimiter,
                     7,
                     {0x10, 0x02, 0xF3, 0x01, 0x03, 0x00, 0xDC, 0x00, 0x10, 0x03, 0x2C},
                     0},
        HeldSettings{"CompressorAndLimiterNetwork",
                     CompressorAndLimiter,
                     7,
                     {0x10, 0x02, 0xF3, 0x01, 0x03, 0x00, 0xDC, 0x00, 0x10, 0x03, 0x2C},
                     1},
        HeldSettings{"CompressorAndLimiterUsb",
                     CompressorAndLimiter,
                     7,
                     {0x10, 0x02, 0xF3, 0x01, 0x03, 0x00, 0xDC, 0x00, 0x10, 0x03, 0x2C},
                     2},
        HeldSettings{
            "PeqBandsSerial", PeqBands, 2, {0x10, 0x02, 0x78, 0x00, 0x01, 0x00, 0x10, 0x03, 0x78}, 0},
        HeldSettings{
            "PeqBandsNetwork", PeqBands, 2, {0x10, 0x02, 0x78, 0x00, 0x01, 0x00, 0x10, 0x03, 0x78}, 1},
        HeldSettings{"PeqBandsUsb", PeqBands, 2, {0x10, 0x02, 0x78, 0x00, 0x01, 0x00, 0x10, 0x03, 0x78}, 2},
        HeldSettings{"OwnHeaderSerial", OwnHeader, 3, {0x10, 0x02, 0x01, 0x00, 0x34, 0x24}, 0},
        HeldSettings{"OwnHeaderNetwork", OwnHeader, 3, {0x10, 0x02, 0x01, 0x00, 0x34, 0x24}, 1},
        HeldSettings{"OwnHeaderUsb", OwnHeader, 3, {0x10, 0x02, 0x01, 0x00, 0x34, 0x24}, 2}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
