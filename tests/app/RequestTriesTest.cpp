// How often a request goes to the unit, against a simulated unit on each wire.
// - Every answer no answer (a wrong code, another check byte each time, a raised length) or none at all:
//   the unit receives the edit exactly resend limit + 1 times, then "Link Broken".
// - A unit that sends every answer in pieces, so slowly that a 60-byte block takes longer than the
//   reply timeout: connect, read-back, upload and download complete, each block asked at most twice.
// - The answer spoilt in its check byte and a clean copy of it in one write of the unit's (over USB two
//   reports), both on the wire before the spoilt one is judged: nothing is asked again, and the unit
//   never holds two commands it has not answered.

#include "app/link/LinkTimeouts.h"
#include "app/link/MainLink.h"
#include "tests/app/TransfersFixture.h"
#include "tests/app/UnitFileOf.h"

#include "platform/core/FileIO.h"

#include <filesystem>
#include <map>
#include <ostream>

namespace {
// Apart from the names of the files compiled in the same batch.
namespace tries {

using namespace linktest;

constexpr const char* kWireNames[] = {"Serial", "Network", "Usb"};

uint64_t OnlineTimeoutMs(bool usb) {
    return usb ? kOnlineTimeoutUsbMs : kOnlineTimeoutSerialNetMs;
}

// ---- one budget ----

enum class Comes { Nothing, WrongCode, OtherCheckByteEachTime, RaisedLength };

struct BudgetCase {
    int wire; // the fixture's Wire
    Comes comes;
};

void PrintTo(const BudgetCase& c, std::ostream* os) {
    static const char* const names[] = {"Nothing", "WrongCode", "OtherCheckByteEachTime", "RaisedLength"};
    *os << kWireNames[c.wire] << names[static_cast<int>(c.comes)];
}

class LostEditTest : public TransfersFixture, public ::testing::WithParamInterface<BudgetCase> {
protected:
    void SetUp() override {
        TransfersFixture::SetUp();
        unitOnVirtualClock = true;
        ConnectAndReadBack(static_cast<Wire>(GetParam().wire), "127.0.0.33");
        main->MainLink().StopLevelPoll();
        ASSERT_TRUE(RunUntil([&] { return LinkIdle(); }, 10000));
    }

    std::vector<sim::Command> GainsFor(uint8_t channel) {
        std::vector<sim::Command> got = ReceivedOf(sim::code::Gain);
        std::erase_if(
            got, [&](const sim::Command& cmd) { return cmd.payload.empty() || cmd.payload[0] != channel; });
        return got;
    }
};

TEST_P(LostEditTest, TheUnitReceivesItResendLimitPlusOneTimesThenLinkBroken) {
    const auto [wireIndex, comes] = GetParam();
    const auto wire = static_cast<Wire>(wireIndex);
    const uint64_t timeout = OnlineTimeoutMs(wire == Wire::Usb);
    const int tries = main->MainLink().Link()->RetryLimit() + 1;
    ASSERT_EQ(tries, 2);
    switch (comes) {
    case Comes::Nothing:
        unit.AddFault({sim::ReplyFault::Drop, sim::code::Ack, -1});
        break;
    case Comes::WrongCode:
        // Code 1 -> 33, the check byte made to match: a frame that looks like another reply.
        unit.AddFault({sim::ReplyFault::Garble, sim::code::Ack, -1, 5, 0, 0x20, -1, 0, true});
        break;
    case Comes::OtherCheckByteEachTime:
        for (uint8_t mask : {0x11, 0x22, 0x33, 0x44})
            unit.AddFault({sim::ReplyFault::Garble, sim::code::Ack, 1, -1, 0, mask});
        break;
    case Comes::RaisedLength:
        unit.AddFault({sim::ReplyFault::Garble, sim::code::Ack, -1, 4, 0, 0x80});
        break;
    }
    // No frame the link could take ever completes: nothing to wait for from the unit at each step.
    unitSilent = comes == Comes::Nothing || comes == Comes::RaisedLength;
    uint64_t lostAt = 0;
    onStep = [&] {
        if (lostAt == 0 && !main->MainLink().Link())
            lostAt = clock.Ms();
    };
    const uint64_t editAt = clock.Ms();
    main->MainLink().SendCommand(CM_MCS_GAIN(1, 2, 100), false);
    main->MainLink().SendCommand(CM_MCS_GAIN(1, 3, 100), false);
    ASSERT_TRUE(RunUntil([&] { return lostAt != 0 && !AnyModal(); }, 60000));
    onStep = nullptr;

    const std::vector<sim::Command> gains = GainsFor(2);
    ASSERT_EQ(gains.size(), static_cast<size_t>(tries));
    // Lost one reply timeout after the last try (USB: and its four silent timeouts), to within a step.
    const uint64_t after = timeout * (wire == Wire::Usb ? 5 : 1);
    const auto lastTry = static_cast<uint64_t>(gains.back().atMs);
    EXPECT_GE(lostAt + stepMs, lastTry + after);
    EXPECT_LE(lostAt, lastTry + after + 2 * stepMs);
    if (comes == Comes::OtherCheckByteEachTime) {
        EXPECT_LE(lastTry - editAt, 3 * stepMs) << "a spoilt answer is asked again at once";
    } else {
        EXPECT_GE(lastTry - editAt + stepMs, timeout);
    }
    ASSERT_FALSE(dialogStatuses.empty());
    EXPECT_EQ(dialogStatuses.back(), "Link Broken");
    EXPECT_TRUE(GainsFor(3).empty());
    EXPECT_FALSE(main->IsOnline());
}

std::vector<BudgetCase> BudgetCases() {
    std::vector<BudgetCase> cases;
    for (int wire : {0, 2, 1})
        for (Comes c : {Comes::Nothing, Comes::WrongCode, Comes::OtherCheckByteEachTime, Comes::RaisedLength})
            cases.push_back({wire, c});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Tries, LostEditTest, ::testing::ValuesIn(BudgetCases()),
                         [](const auto& param) { return ::testing::PrintToString(param.param); });

// ---- answers slower than their timeout ----

enum class Step { ConnectAndReadBack, Upload, Download, RaisedOnce, RaisedForGood };

struct SlowCase {
    int wire;
    Step step;
};

void PrintTo(const SlowCase& c, std::ostream* os) {
    static const char* const names[] = {"ConnectAndReadBack", "Upload", "Download", "RaisedOnce",
                                        "RaisedForGood"};
    *os << kWireNames[c.wire] << names[static_cast<int>(c.step)];
}

class SlowAnswerTest : public TransfersFixture, public ::testing::WithParamInterface<SlowCase> {
protected:
    // A unit slower than the online reply timeout: over a serial line and TCP every answer comes in
    // 6-byte pieces, so that the 10 pieces of a 60-byte block take 1.17 times that timeout. A HID
    // report cannot arrive in pieces: over USB the blocks come whole, that much late.
    void MakeUnitSlow(Wire wire) {
        const uint64_t timeout = OnlineTimeoutMs(wire == Wire::Usb);
        if (wire == Wire::Usb) {
            for (uint8_t code : {sim::code::ParamBlockReply, sim::code::ReadPresetBlock})
                unit.DelayReplies(static_cast<int>(timeout * 117 / 100), -1, code);
        } else {
            sim::ReplyFault pieces{sim::ReplyFault::Split, -1, -1, 6, static_cast<int>(timeout * 117 / 900)};
            pieces.joinShortTail = wire == Wire::Net;
            unit.AddFault(pieces);
        }
    }

    // Each block (its preset, its number) was asked at most twice.
    void ExpectEachAskedAtMostTwice(uint8_t code) {
        std::map<std::pair<int, int>, int> asked;
        int preset = -1;
        for (const sim::Command& c : unit.Received()) {
            if (c.code == sim::code::ReadPreset && !c.payload.empty())
                preset = c.payload[0];
            if (c.code == code && !c.payload.empty())
                ++asked[{preset, c.payload[0]}];
        }
        ASSERT_FALSE(asked.empty());
        for (const auto& [block, n] : asked) {
            EXPECT_LE(n, 2) << "block " << block.second << " of preset " << block.first;
        }
    }
};

TEST_P(SlowAnswerTest, EveryStepCompletesWithEachBlockAskedAtMostTwice) {
    const auto [wireIndex, step] = GetParam();
    const auto wire = static_cast<Wire>(wireIndex);
    unitOnVirtualClock = true;
    // Steps well inside the times that matter: the serial probe's 100 ms and the pieces' 130 ms; over USB
    // the 5000 ms timeout (a frame held incomplete also has the fixture wait on the unit at every step).
    stepMs = wire == Wire::Usb ? 100 : 40;
    DressUnitWithPresets();
    unit.SetCurrent(Distinct("Slow unit"));
    MakeUnitSlow(wire);
    // The first block's length byte raised (52 -> 180), once or for good. (A later block's, once the unit
    // has fallen an answer behind, would need a third try: the copy's answer comes only after the
    // earlier copy's and the raised one.)
    if (step == Step::RaisedOnce || step == Step::RaisedForGood)
        unit.AddFault({sim::ReplyFault::Garble, sim::code::ParamBlockReply, step == Step::RaisedOnce ? 1 : -1,
                       4, 0, 0x80, 0});
    Attach(wire, "127.0.0.34");
    const uint64_t longest = 1200000;
    if (step == Step::RaisedForGood) {
        // Once block 0 is asked for, no frame the link could take completes: nothing to wait for from the
        // unit at each step.
        onStep = [&] { unitSilent = unitSilent || !ReceivedOf(sim::code::ReadParamBlock).empty(); };
        ASSERT_TRUE(RunUntil([&] { return !dialogStatuses.empty() && !main->MainLink().Link(); }, 120000));
        onStep = nullptr;
        EXPECT_EQ(dialogStatuses.back(), "Link Broken");
        EXPECT_FALSE(main->IsOnline());
        return;
    }
    const bool done = RunUntil([&] { return ReadBackDone(); }, 300000);
    if (!done) {
        for (const sim::Command& c : unit.Received())
            std::printf("  %lld: %d [%d] %zu\n", static_cast<long long>(c.atMs), c.code,
                        c.payload.empty() ? -1 : c.payload[0], c.payload.size());
        for (const auto& st : dialogStatuses)
            std::printf("  status %s\n", st.c_str());
    }
    ASSERT_TRUE(done);
    EXPECT_EQ(ReceivedOf(sim::code::Probe).size(), 1u);
    ExpectEachAskedAtMostTwice(sim::code::ReadParamBlock);
    ExpectUnitIsImage();
    unit.ClearReceived();
    switch (step) {
    case Step::ConnectAndReadBack:
    case Step::RaisedOnce:
    case Step::RaisedForGood:
        break;
    case Step::Upload:
        chosenFile = File("slow");
        main->MainLink().UploadClick(nullptr);
        ASSERT_TRUE(
            RunUntil([&] { return std::filesystem::exists(File("slow.unt")) && !AnyModal(); }, longest));
        EXPECT_EQ(kvtest::ReadAll(File("slow.unt")), UnitFileOf(unit));
        ExpectEachAskedAtMostTwice(sim::code::ReadPresetBlock);
        ExpectUnitIsImage();
        break;
    case Step::Download: {
        DownloadFreshUnitFile(longest);
        std::map<std::pair<int, int>, int> written;
        for (const sim::Command& c : ReceivedOf(sim::code::Download))
            if (c.payload.size() > 1)
                ++written[{c.payload[1], c.payload[0]}];
        ASSERT_FALSE(written.empty());
        for (const auto& [block, n] : written) {
            EXPECT_LE(n, 2) << "block " << block.second << " of preset " << block.first;
        }
        break;
    }
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_TRUE(dialogStatuses.empty()) << dialogStatuses.front();
    EXPECT_FALSE(process->Visible());
}

std::vector<SlowCase> SlowCases() {
    std::vector<SlowCase> cases;
    for (int wire : {0, 2, 1})
        for (Step s :
             {Step::ConnectAndReadBack, Step::Upload, Step::Download, Step::RaisedOnce, Step::RaisedForGood})
            cases.push_back({wire, s});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Slow, SlowAnswerTest, ::testing::ValuesIn(SlowCases()),
                         [](const auto& param) { return ::testing::PrintToString(param.param); });

// ---- a spoilt answer and its clean copy ----

class SpoiltAndCleanTest : public TransfersFixture, public ::testing::WithParamInterface<int> {};

TEST_P(SpoiltAndCleanTest, NothingIsAskedAgainAndTheUnitNeverHoldsTwoCommands) {
    const auto wire = static_cast<Wire>(GetParam());
    unitOnVirtualClock = true;
    ConnectAndReadBack(wire, "127.0.0.35");
    main->MainLink().StopLevelPoll();
    ASSERT_TRUE(RunUntil([&] { return LinkIdle(); }, 10000));
    unit.ClearReceived();
    // The acknowledgement of the first edit comes twice in one write: first with its check byte spoilt,
    // then clean.
    unit.AddFault({sim::ReplyFault::Garble, sim::code::Ack, 1, -1, 0, 0x5A});
    unit.RepeatCleanReply(sim::code::Ack);
    main->MainLink().SendCommand(CM_MCS_GAIN(1, 2, 100), false);
    main->MainLink().SendCommand(CM_MCS_GAIN(1, 3, 100), false);
    // The unit's whole answer is on its wire before the link judges the spoilt copy: that is decided on
    // this thread, which serves nothing until then (over USB the clean copy's report is then delivered,
    // or held by the HID reader, or still in the device).
    ASSERT_TRUE(kvtest::WaitUntil(
        [&] { return !ReceivedOf(sim::code::Gain).empty() && UnitHasReadAll() && !unit.HasDue(); }));
    ASSERT_TRUE(RunUntil([&] { return ReceivedOf(sim::code::Gain).size() >= 2 && LinkIdle(); }, 20000));
    Step(3 * OnlineTimeoutMs(wire == Wire::Usb));
    const std::vector<sim::Command> gains = ReceivedOf(sim::code::Gain);
    ASSERT_EQ(gains.size(), 2u);
    EXPECT_EQ(gains[0].payload[0], 2);
    EXPECT_EQ(gains[1].payload[0], 3);
    EXPECT_EQ(unit.MostUnanswered(), 1);
    EXPECT_TRUE(main->IsOnline());
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_TRUE(dialogStatuses.empty()) << dialogStatuses.front();
}

INSTANTIATE_TEST_SUITE_P(Wires, SpoiltAndCleanTest, ::testing::Values(0, 2, 1),
                         [](const auto& param) { return std::string(kWireNames[param.param]); });

} // namespace tries
} // namespace
