// A unit whose answer to an edit never comes while it keeps sending frames that answer nothing (level
// replies and preset numbers nobody asked for, one every 300 ms), or, over TCP, short reads that ask for
// the last frame again. Neither puts anything off: the edit goes again one reply timeout after it went,
// and, still unanswered, the link ends as lost ("Link Broken") on time, announcing the edit queued
// behind it lost with it. When the stray frames stop and the unit answers the edit's second try, the
// queued edit goes at once.

#include "app/link/MainLink.h"
#include "tests/app/TransfersFixture.h"

#include <ostream>

namespace {

using namespace linktest;

enum class Stray { Frames, ShortReads };

struct StrayCase {
    const char* name;
    int wire; // the fixture's Wire
    Stray stray;
};

void PrintTo(const StrayCase& c, std::ostream* os) {
    *os << c.name;
}

class StrayFramesTest : public TransfersFixture, public ::testing::WithParamInterface<StrayCase> {
protected:
    void SetUp() override {
        TransfersFixture::SetUp();
        unitOnVirtualClock = true;
        ConnectAndReadBack(static_cast<Wire>(GetParam().wire), "127.0.0.31");
        // Short reads keep the unit from ever being at rest: fewer, longer steps.
        stepMs = GetParam().stray == Stray::ShortReads ? 50 : 10;
        main->MainLink().StopLevelPoll();
        ASSERT_TRUE(RunUntil([&] { return LinkIdle(); }, 10000));
        timeoutMs =
            static_cast<Wire>(GetParam().wire) == Wire::Usb ? kOnlineTimeoutUsbMs : kOnlineTimeoutSerialNetMs;
    }

    // One stray frame every 300 ms of the test's clock, until `untilMs`, while the link is up.
    void SendStrayFrames(uint64_t untilMs) {
        uint64_t next = clock.Ms();
        int sent = 0;
        onStep = [this, next, sent, untilMs]() mutable {
            if (!main->MainLink().Link() || clock.Ms() < next || clock.Ms() >= untilMs)
                return;
            next += 300;
            if (GetParam().stray == Stray::ShortReads)
                tcp->SendRaw({0x10, 0x02, 0x01});
            else if (++sent % 2)
                unit.SendUnasked(sim::code::Levels, sim::Bytes(kLevelsPayload, 0x11));
            else
                unit.SendUnasked(sim::code::CurrentPreset, {3});
        };
    }

    // The two edits: the second waits behind the first.
    void Edit() {
        editAt = clock.Ms();
        main->MainLink().SendCommand(CM_MCS_GAIN(1, 2, 100), false);
        main->MainLink().SendCommand(CM_MCS_GAIN(1, 3, 100), false);
    }

    std::vector<sim::Command> GainsFor(uint8_t channel) {
        std::vector<sim::Command> got = ReceivedOf(sim::code::Gain);
        std::erase_if(
            got, [&](const sim::Command& cmd) { return cmd.payload.empty() || cmd.payload[0] != channel; });
        return got;
    }

    uint64_t timeoutMs = 0;
    uint64_t editAt = 0;
};

TEST_P(StrayFramesTest, AnEditNeverAnsweredEndsTheLinkOnTimeWhateverArrives) {
    const StrayCase c = GetParam();
    unit.ClearReceived();
    unit.AddFault({sim::ReplyFault::Drop, sim::code::Ack, -1});
    SendStrayFrames(clock.Ms() + 20000);
    uint64_t lostAt = 0;
    const auto stray = onStep;
    onStep = [&] {
        stray();
        if (lostAt == 0 && !main->MainLink().Link())
            lostAt = clock.Ms();
    };
    Edit();
    ASSERT_TRUE(RunUntil([&] { return lostAt != 0 && !AnyModal(); }, 40000));
    onStep = nullptr;
    // Asked again one reply timeout after it went (a short read asks for repeats that the unit counts
    // too: only the end is timed then).
    const std::vector<sim::Command> gains = GainsFor(2);
    ASSERT_GE(gains.size(), 2u);
    if (c.stray == Stray::Frames) {
        ASSERT_EQ(gains.size(), 2u);
        EXPECT_GE(static_cast<uint64_t>(gains[1].atMs - gains[0].atMs) + stepMs, timeoutMs);
        EXPECT_LE(static_cast<uint64_t>(gains[1].atMs - gains[0].atMs), timeoutMs + stepMs);
    }
    // Lost after the resend limit's tries (USB: and the four silent timeouts it lets pass), to within a
    // step, and said so; the edit behind it never went, and the link that would carry it is gone.
    const uint64_t tries = 1 + 1 + (static_cast<Wire>(c.wire) == Wire::Usb ? 4 : 0);
    EXPECT_LE(lostAt - editAt, tries * timeoutMs + stepMs);
    EXPECT_GE(lostAt - editAt + stepMs, tries * timeoutMs);
    ASSERT_FALSE(dialogStatuses.empty());
    EXPECT_EQ(dialogStatuses.back(), "Link Broken");
    EXPECT_TRUE(GainsFor(3).empty());
    EXPECT_FALSE(main->IsOnline());
}

TEST_P(StrayFramesTest, WhenTheUnitAnswersTheSecondTryTheQueuedEditGoesAtOnce) {
    const StrayCase c = GetParam();
    unit.ClearReceived();
    unit.AddFault({sim::ReplyFault::Drop, sim::code::Ack, 1});
    SendStrayFrames(clock.Ms() + 3000);
    Edit();
    ASSERT_TRUE(RunUntil([&] { return !GainsFor(3).empty() && LinkIdle(); }, 20000));
    onStep = nullptr;
    const std::vector<sim::Command> first = GainsFor(2);
    const std::vector<sim::Command> second = GainsFor(3);
    ASSERT_GE(first.size(), 2u);
    ASSERT_EQ(second.size(), 1u);
    if (c.stray == Stray::Frames) {
        ASSERT_EQ(first.size(), 2u);
        EXPECT_GE(static_cast<uint64_t>(first[1].atMs - first[0].atMs) + stepMs, timeoutMs);
    }
    EXPECT_LE(static_cast<uint64_t>(second[0].atMs - first.back().atMs), stepMs + kSlackMs);
    EXPECT_TRUE(main->IsOnline());
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_TRUE(dialogStatuses.empty()) << dialogStatuses.front();
}

INSTANTIATE_TEST_SUITE_P(Wires, StrayFramesTest,
                         // Wires: 0 serial, 1 network, 2 USB.
                         ::testing::Values(StrayCase{"SerialFrames", 0, Stray::Frames},
                                           StrayCase{"UsbFrames", 2, Stray::Frames},
                                           StrayCase{"NetworkFrames", 1, Stray::Frames},
                                           StrayCase{"NetworkShortReads", 1, Stray::ShortReads}),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace
