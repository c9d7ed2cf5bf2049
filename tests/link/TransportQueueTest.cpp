// The packet layer on the virtual clock: send queue and coalescing, reply timeouts and resends,
// keep-alive, hand-over of replies, closing.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "link/LExchange.h"
#include "tests/link/TransportHarness.h"

using Kind = LLink::Kind;

namespace {

std::vector<BSTM> Frames(const std::vector<FakeOwner::Write>& w) {
    std::vector<BSTM> out;
    for (const auto& x : w)
        out.push_back(x.frame);
    return out;
}

// The frame with one byte garbled, its check byte left as it was.
BSTM GarbledCopy(BSTM frame, uint8_t mask) {
    frame[2] ^= mask;
    return frame;
}

// Keep-alive off, a reply timeout of 100 ms and `resends` resends.
void Prepare(TransportHarness& h, int resends = 1) {
    h.Suspend(true);
    h.link->SetTimeout(100);
    h.link->SetRetryLimit(resends);
}

std::vector<uint64_t> Times(const std::vector<FakeOwner::Write>& w) {
    std::vector<uint64_t> out;
    for (const auto& x : w)
        out.push_back(x.at);
    return out;
}

} // namespace

TEST(TransportQueue, CoalescesOnlyFramesForTheSameTarget) {
    struct Step {
        BSTM frame;
        bool force;
    };
    const struct {
        const char* what;
        std::vector<Step> steps;
        std::vector<BSTM> queue;
    } cases[] = {
        {"gain, PEQ, gain stay three frames in order",
         {{Gain(2, 1), false}, {Peq(0, 3, 100), false}, {Gain(2, 2), false}},
         {Gain(2, 1), Peq(0, 3, 100), Gain(2, 2)}},
        {"a fader drag on one channel leaves one frame with the newest value",
         {{Gain(2, 1), false}, {Gain(2, 2), false}, {Gain(2, 3), false}},
         {Gain(2, 3)}},
        {"gain on InA, then gain on Out1: two frames",
         {{Gain(0, 1), false}, {Gain(2, 1), false}},
         {Gain(0, 1), Gain(2, 1)}},
        {"a drag that comes back after another channel's edit is not moved ahead of it",
         {{Gain(2, 1), false}, {Gain(3, 1), false}, {Gain(2, 5), false}},
         {Gain(2, 1), Gain(3, 1), Gain(2, 5)}},
        {"PEQ: same channel and band replaced, another band or channel kept",
         {{Peq(0, 3, 100), false}, {Peq(0, 3, 101), false}, {Peq(0, 4, 102), false}, {Peq(1, 4, 103), false}},
         {Peq(0, 3, 101), Peq(0, 4, 102), Peq(1, 4, 103)}},
        {"GEQ by channel and band",
         {{Geq(0, 5, 1), false}, {Geq(0, 5, 2), false}, {Geq(0, 6, 3), false}},
         {Geq(0, 5, 2), Geq(0, 6, 3)}},
        {"mix level by output and input",
         {{Mix(2, 0, 1), false}, {Mix(2, 0, 2), false}, {Mix(2, 1, 3), false}, {Mix(3, 1, 4), false}},
         {Mix(2, 0, 2), Mix(2, 1, 3), Mix(3, 1, 4)}},
        {"forced frames are never replaced and replace nothing",
         {{Gain(2, 1), false},
          {Gain(2, 2), true},
          {Gain(2, 3), false},
          {Gain(2, 4), true},
          {Gain(2, 5), true}},
         {Gain(2, 1), Gain(2, 2), Gain(2, 3), Gain(2, 4), Gain(2, 5)}},
        {"after a forced frame, the frames that follow it coalesce again",
         {{Gain(2, 1), false}, {Name(0), true}, {Gain(2, 3), false}, {Gain(2, 4), false}},
         {Gain(2, 1), Name(0), Gain(2, 4)}},
        {"commands of no known target are never merged",
         {{LCmd::ToFrame(CM_MCS_CMD(1, MCS_LOCK_STATUS)), false},
          {LCmd::ToFrame(CM_MCS_CMD(1, MCS_LOCK_STATUS)), false}},
         {LCmd::ToFrame(CM_MCS_CMD(1, MCS_LOCK_STATUS)), LCmd::ToFrame(CM_MCS_CMD(1, MCS_LOCK_STATUS))}},
    };
    for (const auto& c : cases) {
        TransportHarness h(Kind::Usb);
        h.Queue(Probe());
        for (const Step& s : c.steps)
            h.Queue(s.frame, s.force);
        const auto queued = h.Queued();
        EXPECT_EQ(std::vector<BSTM>(queued.begin(), queued.end()), c.queue) << c.what;
        // Written one per reply, in queue order.
        for (size_t i = 0; i < c.queue.size(); ++i)
            h.Receive(Ack());
        auto written = Frames(h.Writes());
        ASSERT_EQ(written.size(), c.queue.size() + 1) << c.what;
        EXPECT_EQ(std::vector<BSTM>(written.begin() + 1, written.end()), c.queue) << c.what;
        EXPECT_TRUE(h.Awaiting());
        h.Receive(Ack());
        EXPECT_FALSE(h.Awaiting());
    }
}

TEST(TransportQueue, NoReplyAfterTheResendsAtEachTransportsTimes) {
    const struct {
        Kind kind;
        uint32_t timeout;
        int limit;
        std::vector<uint64_t> writes;
        uint64_t eventAt;
        uint64_t step;
    } cases[] = {
        {Kind::Serial, 100, 0, {0}, 100, 10},
        {Kind::Usb, 100, 3, {0, 100, 200, 300}, 800, 10}, // 3 resends, 4 silent timeouts
        {Kind::Net, 4000, 0, {0}, 4000, 100},
        {Kind::Usb, 800, 2, {0, 800, 1600}, 5600, 100}, // the construction defaults
        {Kind::Serial, 800, 2, {0, 800, 1600}, 2400, 100},
    };
    for (const auto& c : cases) {
        TransportHarness h(c.kind);
        h.Suspend(true);
        if (c.timeout != 800 || c.limit != 2) {
            h.link->SetTimeout(c.timeout);
            h.link->SetRetryLimit(c.limit);
        }
        h.Queue(Probe(7));
        h.Advance(c.eventAt - 1, c.step);
        EXPECT_TRUE(h.owner.events.empty()) << static_cast<int>(c.kind);
        h.Advance(1, 1);
        ASSERT_EQ(h.owner.events.size(), 1u) << static_cast<int>(c.kind);
        EXPECT_EQ(h.owner.events[0], std::make_pair(static_cast<int>(LINK_NO_REPLY), intptr_t{7}));
        EXPECT_EQ(h.owner.eventTimes[0], c.eventAt);
        auto w = h.Writes();
        EXPECT_EQ(Times(w), c.writes) << static_cast<int>(c.kind);
        for (const auto& x : w)
            EXPECT_EQ(x.frame, Probe(7));
        // Still open and still waiting: nothing more is written, frames keep queueing.
        h.Advance(c.timeout * 3, c.step);
        EXPECT_EQ(h.Writes().size(), c.writes.size());
        EXPECT_TRUE(h.link->IsOpen());
        h.Queue(Gain(2, 1));
        EXPECT_EQ(h.Queued().size(), 1u);
    }
}

// A frame the owner finds to be no answer keeps its request in flight: nothing queued goes out, and the
// request goes again one reply timeout after it went, its resends counted afresh, as often as the resend
// limit allows; after that the next timeout ends it as a lost reply (USB: once its silent timeouts have
// passed). A request nobody asks again (a level poll) ends all the same. The owner learns which request
// each frame came after.
TEST(TransportQueue, AFrameThatIsNoAnswerIsAskedAgainAtTheTimeout) {
    const BSTM levels = LCmd::ToFrame(CM_MCS_CMD(1, MCS_LEVELS));
    for (Kind kind : {Kind::Serial, Kind::Usb, Kind::Net}) {
        SCOPED_TRACE(static_cast<int>(kind));
        TransportHarness h(kind);
        Prepare(h);
        int refuse = 1;
        h.owner.judge = [&](const BSTM&, const BSTM&) {
            return refuse-- > 0 ? intptr_t{LINK_FRAME_NO_ANSWER} : intptr_t{0};
        };
        h.Queue(Gain(2, 1));
        h.Queue(Gain(3, 1));
        h.Advance(50);
        h.Receive(Ack());
        ASSERT_EQ(h.owner.frames.size(), 1u);
        EXPECT_EQ(h.owner.frames[0].request, Gain(2, 1));
        EXPECT_TRUE(h.Awaiting());
        EXPECT_EQ(h.Queued().size(), 1u);
        h.Advance(40);
        EXPECT_EQ(h.Writes().size(), 1u);
        h.Advance(20);
        // Taken: the queued frame goes out, and nothing is asked again after it.
        h.Receive(Ack());
        h.Advance(50);
        EXPECT_EQ(Frames(h.Writes()), (std::vector<BSTM>{Gain(2, 1), Gain(2, 1), Gain(3, 1)}));
        EXPECT_EQ(Times(h.Writes())[1], 100u);
        h.Receive(Ack());
        h.Advance(500);
        EXPECT_EQ(h.Writes().size(), 3u);
        EXPECT_TRUE(h.owner.events.empty());

        // A stray frame, then the answer: the next frame that gets no reply at all is resent as often as
        // the resend limit says, no more.
        refuse = 1;
        h.Queue(Gain(5, 1));
        h.Receive(Ack());
        h.Receive(Ack());
        h.Queue(Gain(6, 1));
        const uint64_t lostAt = h.clock.NowMs();
        h.Advance(kind == Kind::Usb ? 600 : 200);
        EXPECT_EQ(Frames(h.Writes()), (std::vector<BSTM>{Gain(2, 1), Gain(2, 1), Gain(3, 1), Gain(5, 1),
                                                         Gain(6, 1), Gain(6, 1)}));
        ASSERT_EQ(h.owner.events.size(), 1u);
        EXPECT_EQ(h.owner.eventTimes[0] - lostAt, kind == Kind::Usb ? 600u : 200u);
    }
    for (Kind kind : {Kind::Serial, Kind::Usb, Kind::Net}) {
        SCOPED_TRACE(static_cast<int>(kind));
        TransportHarness h(kind);
        Prepare(h);
        h.owner.judge = [](const BSTM&, const BSTM&) { return LINK_FRAME_NO_ANSWER; };
        // No answer for good: asked again once, then ended a timeout after the second try went.
        const uint64_t firstAt = h.clock.NowMs();
        h.Queue(Gain(4, 1));
        h.Advance(30);
        h.Receive(Ack());
        h.Advance(100);
        h.Receive(Ack());
        h.Advance(kind == Kind::Usb ? 600 : 200);
        EXPECT_EQ(Times(h.Writes()), (std::vector<uint64_t>{firstAt, firstAt + 100}));
        ASSERT_EQ(h.owner.events.size(), 1u);
        EXPECT_EQ(h.owner.events[0].first, LINK_NO_REPLY);
        EXPECT_EQ(h.owner.eventTimes[0] - firstAt, kind == Kind::Usb ? 600u : 200u);
    }
    // A level poll's exchange ends with what came, answer or not; the next frame goes out.
    TransportHarness h(Kind::Usb);
    h.Suspend(true);
    h.owner.judge = [](const BSTM&, const BSTM&) { return LINK_FRAME_NO_ANSWER; };
    h.Queue(levels);
    h.Queue(Gain(2, 1));
    h.Receive(Ack());
    EXPECT_EQ(Frames(h.Writes()), (std::vector<BSTM>{levels, Gain(2, 1)}));
    // A frame that came while nothing was awaited carries no request.
    h.owner.judge = nullptr;
    h.Receive(Ack());
    h.Receive(Ack());
    ASSERT_EQ(h.owner.frames.size(), 3u);
    EXPECT_EQ(h.owner.frames[1].request, Gain(2, 1));
    EXPECT_TRUE(h.owner.frames[2].request.empty());
}

// An answer whose check byte does not match is handed over as not believed, and goes to the frame log.
// When it is the answer in all but that byte, nothing else is coming: the request goes again at once.
// Any other frame with a mismatch is no answer, and the request goes again one reply timeout after it
// went. What comes then is believed when its byte matches, or when it is the same frame again, mismatch
// and all; a copy that comes before the request went again is not. A level reply with a mismatch is
// dropped: the next frame goes out at once.
TEST(TransportQueue, AMismatchedCheckByteIsBelievedOnlyWhenTheRequestGoesAgainAndGetsTheSameFrame) {
    BSTM wrongAck = UnitAck();
    wrongAck.back() ^= 0x5A;
    BSTM wrongAckTwice = wrongAck;
    wrongAckTwice.insert(wrongAckTwice.end(), wrongAck.begin(), wrongAck.end());
    BSTM levelReply = LCmd::ToFrame(CM_MCS_CMD(1, MCS_LEVELS, 0x10, 0x20));
    levelReply[6] ^= 0x01;
    const BSTM levels = LCmd::ToFrame(CM_MCS_CMD(1, MCS_LEVELS));
    const char* const prefix[] = {"COM", "USB", "NET"};
    for (Kind kind : {Kind::Serial, Kind::Usb, Kind::Net}) {
        SCOPED_TRACE(static_cast<int>(kind));
        TransportHarness h(kind);
        h.owner.FrameLogShown = true;
        Prepare(h);
        h.Queue(Gain(2, 1));
        h.Queue(Gain(3, 1));
        h.Advance(50);
        // The answer and a copy of it in one read: neither believed, the copy having come before the
        // request went again; the request goes again at once, once.
        h.Receive(wrongAckTwice);
        ASSERT_EQ(h.owner.frames.size(), 2u);
        EXPECT_FALSE(h.owner.frames[0].checked);
        EXPECT_FALSE(h.owner.frames[1].checked);
        EXPECT_EQ(h.owner.frames[0].request, Gain(2, 1));
        EXPECT_TRUE(h.Awaiting());
        EXPECT_EQ(h.Queued().size(), 1u);
        EXPECT_EQ(Frames(h.Writes()), (std::vector<BSTM>{Gain(2, 1), Gain(2, 1)}));
        EXPECT_EQ(Times(h.Writes())[1], 50u);
        // The same frame once the request went again: a unit that computes the byte otherwise.
        h.Receive(wrongAck);
        EXPECT_TRUE(h.owner.frames.back().checked);
        EXPECT_EQ(Frames(h.Writes()).back(), Gain(3, 1));
        EXPECT_EQ(Times(h.Writes()).back(), 50u);
        // Another unit's frame with a mismatch is no answer: asked again a reply timeout after the
        // request went; a clean answer then is believed.
        h.Advance(10);
        h.Receive(GarbledCopy(UnitAck(), 0x02));
        EXPECT_FALSE(h.owner.frames.back().checked);
        h.Advance(89);
        EXPECT_EQ(h.Writes().size(), 3u);
        h.Advance(1);
        EXPECT_EQ(Times(h.Writes()).back(), 150u);
        h.Receive(Ack());
        EXPECT_TRUE(h.owner.frames.back().checked);
        EXPECT_FALSE(h.Awaiting());
        // A level reply with a mismatch ends its exchange: the next frame goes out.
        h.Queue(levels);
        h.Queue(Gain(4, 1));
        h.Receive(levelReply);
        EXPECT_FALSE(h.owner.frames.back().checked);
        h.Advance(10);
        EXPECT_EQ(Frames(h.Writes()).back(), Gain(4, 1));
        h.Receive(Ack());
        EXPECT_TRUE(h.owner.events.empty());

        const std::string head = std::string(prefix[static_cast<int>(kind)]) + " R check byte ";
        std::vector<std::string> checks;
        for (const std::string& line : h.owner.logs)
            if (line.rfind(head, 0) == 0)
                checks.push_back(line.substr(head.size()));
        char ackLine[64];
        std::snprintf(ackLine, sizeof ackLine, "%02X, not %02X: ", wrongAck.back(), UnitAck().back());
        ASSERT_EQ(checks.size(), 5u);
        EXPECT_EQ(checks[0], std::string(ackLine) + "no answer");
        EXPECT_EQ(checks[1], std::string(ackLine) + "no answer");
        EXPECT_EQ(checks[2], std::string(ackLine) + "taken all the same");
    }
}

// Frames that answer nothing, however often they come, put off neither the second try nor the lost
// reply: each try is timed from its write. What was queued meanwhile stays queued until the owner
// closes the link it hears is lost.
TEST(TransportQueue, FramesThatAnswerNothingPutOffNeitherTheResendNorTheLostReply) {
    for (Kind kind : {Kind::Serial, Kind::Usb, Kind::Net}) {
        SCOPED_TRACE(static_cast<int>(kind));
        TransportHarness h(kind);
        Prepare(h);
        h.owner.judge = [](const BSTM&, const BSTM&) { return LINK_FRAME_NO_ANSWER; };
        const uint64_t start = h.clock.NowMs();
        h.Queue(Gain(4, 1));
        h.Queue(Gain(5, 1));
        while (h.owner.events.empty() && h.clock.NowMs() < start + 2000) {
            h.Advance(30);
            h.Receive(Ack());
        }
        EXPECT_EQ(Frames(h.Writes()), (std::vector<BSTM>{Gain(4, 1), Gain(4, 1)}));
        EXPECT_EQ(Times(h.Writes()), (std::vector<uint64_t>{start, start + 100}));
        ASSERT_EQ(h.owner.events.size(), 1u);
        EXPECT_EQ(h.owner.events[0].first, LINK_NO_REPLY);
        // USB lets four more timeouts pass before it tells.
        EXPECT_EQ(h.owner.eventTimes[0] - start, kind == Kind::Usb ? 600u : 200u);
        EXPECT_EQ(h.Queued(), (std::deque<BSTM>{Gain(5, 1)}));
    }
}

// A length byte garbled upwards leaves a frame that waits for bytes that never come. It is dropped when
// a frame goes out, new or again, so that the answer to that frame is assembled on its own: once, the
// request is answered at its resend; for good, the link ends as for a unit that does not answer.
TEST(TransportQueue, AFrameLeftWaitingByARaisedLengthIsDroppedWhenAFrameGoesOut) {
    BSTM raised = Ack();
    raised[4] = 0x81;
    for (Kind kind : {Kind::Serial, Kind::Usb, Kind::Net}) {
        SCOPED_TRACE(static_cast<int>(kind));
        TransportHarness h(kind);
        Prepare(h);
        h.Queue(Gain(2, 1));
        h.Queue(Gain(3, 1));
        h.Advance(20);
        h.Receive(raised);
        h.Advance(90);
        EXPECT_EQ(Frames(h.Writes()), (std::vector<BSTM>{Gain(2, 1), Gain(2, 1)}));
        h.Receive(Ack());
        h.Advance(10);
        EXPECT_EQ(Frames(h.Writes()).back(), Gain(3, 1));
        ASSERT_EQ(h.owner.frames.size(), 1u);
        EXPECT_EQ(h.owner.frames[0].frame, Ack());
        EXPECT_EQ(h.owner.frames[0].request, Gain(2, 1));

        // Left waiting by a frame nobody asked for: the next request's answer is taken.
        h.Receive(Ack());
        EXPECT_FALSE(h.Awaiting());
        h.Receive(raised);
        h.Queue(Gain(4, 1));
        h.Advance(10);
        h.Receive(Ack());
        EXPECT_FALSE(h.Awaiting());
        EXPECT_EQ(h.owner.frames.back().request, Gain(4, 1));
        EXPECT_EQ(Frames(h.Writes()).size(), 4u);

        // For good: every answer raised.
        const uint64_t start = h.clock.NowMs();
        h.Queue(Gain(5, 1));
        while (h.owner.events.empty() && h.clock.NowMs() < start + 2000) {
            h.Advance(10);
            if (h.Writes().back().at == h.clock.NowMs() - 10)
                h.Receive(raised);
        }
        EXPECT_EQ(Frames(h.Writes()).size(), 6u);
        ASSERT_EQ(h.owner.events.size(), 1u);
        EXPECT_EQ(h.owner.events[0].first, LINK_NO_REPLY);
        EXPECT_EQ(h.owner.eventTimes[0] - start, kind == Kind::Usb ? 600u : 200u);
    }
}

// One budget for each request: whatever sends it again (its timeout, an answer that is no answer, an
// answer spoilt only in its check byte), it is written at most resend limit + 1 times, then it is a lost
// reply (USB: once its four silent timeouts have passed). The edit queued behind it never goes.
TEST(TransportQueue, ARequestIsWrittenAtMostResendLimitPlusOneTimesWhateverComesBack) {
    enum class Comes { Nothing, WrongCode, WrongCodeOnce, OtherCheckByteEachTime, RaisedLength };
    const struct {
        const char* name;
        Comes comes;
    } rows[] = {{"nothing", Comes::Nothing},
                {"a wrong code", Comes::WrongCode},
                {"a wrong code to the first try, then nothing", Comes::WrongCodeOnce},
                {"another check byte each time", Comes::OtherCheckByteEachTime},
                {"a raised length", Comes::RaisedLength}};
    constexpr int kLimit = 2;
    constexpr uint64_t kTimeout = 100;
    for (Kind kind : {Kind::Serial, Kind::Usb, Kind::Net}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.name) + " on " + std::to_string(static_cast<int>(kind)));
            TransportHarness h(kind);
            Prepare(h, kLimit);
            // As the main window judges: only the whole answer, its check byte believed.
            h.owner.judge = [&](const BSTM& frame, const BSTM& request) {
                const bool answer =
                    h.owner.frames.back().checked && !request.empty() && LExchange(request).Answers(frame);
                return answer ? intptr_t{LINK_FRAME_ANSWER} : intptr_t{LINK_FRAME_NO_ANSWER};
            };
            int answered = 0;
            auto answer = [&] {
                BSTM f = UnitAck();
                switch (row.comes) {
                case Comes::Nothing:
                    return;
                case Comes::WrongCodeOnce:
                    if (++answered > 1)
                        return;
                    [[fallthrough]];
                case Comes::WrongCode:
                    f[5] = MCS_PROBE;
                    f.back() = FrameCheckByte(f.data(), f.size() - 1);
                    break;
                case Comes::OtherCheckByteEachTime:
                    f.back() ^= static_cast<uint8_t>(0x11 * ++answered);
                    break;
                case Comes::RaisedLength:
                    f[4] = 0x81;
                    break;
                }
                h.Receive(f);
            };
            const uint64_t start = h.clock.NowMs();
            h.Queue(Gain(4, 1));
            h.Queue(Gain(5, 1));
            size_t seen = 0;
            while (h.owner.events.empty() && h.clock.NowMs() < start + 5000) {
                h.Advance(10);
                // The unit answers each write 10 ms after it sees it.
                const size_t writes = h.Writes().size();
                for (; seen < writes; ++seen)
                    answer();
            }
            const std::vector<FakeOwner::Write> w = h.Writes();
            EXPECT_EQ(Frames(w), std::vector<BSTM>(kLimit + 1, Gain(4, 1)));
            ASSERT_EQ(h.owner.events.size(), 1u);
            EXPECT_EQ(h.owner.events[0].first, LINK_NO_REPLY);
            // Lost one timeout after the last try went (USB: four more), to within the unit's step.
            const uint64_t after = kTimeout * (kind == Kind::Usb ? 5 : 1);
            EXPECT_GE(h.owner.eventTimes[0] + 10, w.back().at + after);
            EXPECT_LE(h.owner.eventTimes[0], w.back().at + after + 20);
            if (row.comes != Comes::OtherCheckByteEachTime) {
                EXPECT_EQ(Times(w), (std::vector<uint64_t>{start, start + kTimeout, start + 2 * kTimeout}));
            } else {
                EXPECT_LT(w.back().at - start, kTimeout); // each spoilt answer asked again at once
            }
            EXPECT_EQ(h.Queued(), (std::deque<BSTM>{Gain(5, 1)}));
            // Nothing more goes out for it.
            h.Advance(1000, 50);
            EXPECT_EQ(h.Writes().size(), w.size());
        }
    }
}

// The answer spoilt in its check byte and a clean copy of it in one read: the clean copy ends the
// request, which is not asked again; the next request goes only then, so the unit never holds two.
TEST(TransportQueue, ASpoiltAnswerAndItsCleanCopyInOneReadAskNothingAgain) {
    BSTM both = UnitAck();
    both.back() ^= 0x5A;
    const BSTM clean = UnitAck();
    both.insert(both.end(), clean.begin(), clean.end());
    for (Kind kind : {Kind::Serial, Kind::Usb, Kind::Net}) {
        SCOPED_TRACE(static_cast<int>(kind));
        TransportHarness h(kind);
        Prepare(h);
        h.Queue(Gain(2, 1));
        h.Queue(Gain(3, 1));
        h.Advance(20);
        h.Receive(both);
        h.Advance(30);
        ASSERT_EQ(h.owner.frames.size(), 2u);
        EXPECT_FALSE(h.owner.frames[0].checked);
        EXPECT_TRUE(h.owner.frames[1].checked);
        EXPECT_EQ(h.owner.frames[1].request, Gain(2, 1));
        EXPECT_EQ(Frames(h.Writes()), (std::vector<BSTM>{Gain(2, 1), Gain(3, 1)}));
        h.Receive(UnitAck());
        h.Advance(300);
        EXPECT_EQ(h.Writes().size(), 2u);
        EXPECT_FALSE(h.Awaiting());
        EXPECT_TRUE(h.owner.events.empty());
    }
}

// The answer spoilt in its check byte, and its clean copy arriving in the next read while the owner still
// judges the spoilt one (over USB: the next report, delivered or still on its way from the HID reader):
// the clean copy ends the request, which is not asked again, and the next request goes only then.
TEST(TransportQueue, ACleanCopyArrivingWhileTheSpoiltAnswerIsJudgedAsksNothingAgain) {
    BSTM spoilt = UnitAck();
    spoilt.back() ^= 0x5A;
    const struct {
        Kind kind;
        bool onItsWay; // USB: the clean copy's report is still with the reader when the spoilt one is judged
    } rows[] = {{Kind::Serial, false}, {Kind::Usb, false}, {Kind::Usb, true}, {Kind::Net, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(static_cast<int>(row.kind)) + (row.onItsWay ? " on its way" : ""));
        TransportHarness h(row.kind);
        Prepare(h);
        std::atomic<bool> held{false};
        if (h.usb)
            h.usb->SetReportProbe([&] { return held.load(); });
        h.owner.onFrame = [&](const BSTM& frame) {
            if (frame != spoilt)
                return;
            if (row.onItsWay)
                held = true;
            else
                h.Arrive(UnitAck());
        };
        h.Queue(Gain(2, 1));
        h.Queue(Gain(3, 1));
        h.Advance(20);
        h.Receive(spoilt);
        if (row.onItsWay) {
            EXPECT_EQ(Frames(h.Writes()), std::vector<BSTM>{Gain(2, 1)});
            // The reader hands the report over.
            h.usb->DeliverInput(UnitAck().data(), static_cast<uint32_t>(UnitAck().size()));
            held = false;
            h.usb->ReportHandedOver();
            h.clock.Settle();
        }
        h.Advance(30);
        ASSERT_EQ(h.owner.frames.size(), 2u);
        EXPECT_FALSE(h.owner.frames[0].checked);
        EXPECT_TRUE(h.owner.frames[1].checked);
        EXPECT_EQ(Frames(h.Writes()), (std::vector<BSTM>{Gain(2, 1), Gain(3, 1)}));
        EXPECT_TRUE(h.owner.events.empty());
    }
}

// A lost reply is reported again every resend limit + 1 timeouts (USB: limit + 5) while nothing new is
// written, and nothing is written for it after the loss.
TEST(TransportQueue, ALostReplyIsReportedAgainEveryLimitPlusOneTimeoutsWithNothingWritten) {
    const struct {
        Kind kind;
        std::vector<uint64_t> events;
    } rows[] = {
        {Kind::Serial, {300, 600, 900, 1200}},
        {Kind::Usb, {700, 1400}}, // three tries and four silent timeouts, then every seven
        {Kind::Net, {300, 600, 900, 1200}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.kind));
        TransportHarness h(row.kind);
        Prepare(h, 2);
        h.Queue(Gain(2, 1));
        h.Advance(1450);
        EXPECT_EQ(h.owner.eventTimes, row.events);
        for (const auto& e : h.owner.events)
            EXPECT_EQ(e, std::make_pair(static_cast<int>(LINK_NO_REPLY), intptr_t{1}));
        EXPECT_EQ(Times(h.Writes()), (std::vector<uint64_t>{0, 100, 200}));
        EXPECT_TRUE(h.Awaiting());
    }
}

// An answer slower than its reply timeout: the part of it that has come when the request goes again is
// kept, as it can still become the answer, and taken once whole; one whose header is not the answer's
// (another length, code or number) is dropped then. Still arriving when the last try runs out, it is
// given one timeout more to complete.
TEST(TransportQueue, AnAnswerSlowerThanItsTimeoutIsTaken) {
    const BSTM read = LCmd::ToFrame(CM_MCS_CMD(1, MCS_READ_PARAM_BLOCK, 3));
    // Block n of the settings as unit 1 sends it: its number and 50 bytes, 60 bytes in all.
    auto blockAnswer = [](uint8_t n) {
        BSTM f{kFrameDle, kFrameStx, 1, 0, 52, MCS_PARAM_BLOCK, n};
        f.resize(f.size() + 50, 0x20);
        f.insert(f.end(), {kFrameDle, kFrameEtx, 0});
        f.back() = FrameCheckByte(f.data(), f.size() - 1);
        return f;
    };
    const BSTM block = blockAnswer(3);
    const BSTM otherBlock = blockAnswer(4);
    ASSERT_TRUE(LExchange(read).Answers(block));
    for (Kind kind : {Kind::Serial, Kind::Usb, Kind::Net}) {
        SCOPED_TRACE(static_cast<int>(kind));
        TransportHarness h(kind);
        Prepare(h, 1);
        h.owner.judge = [&](const BSTM& frame, const BSTM& request) {
            return !request.empty() && LExchange(request).Answers(frame) ? intptr_t{LINK_FRAME_ANSWER}
                                                                         : intptr_t{LINK_FRAME_NO_ANSWER};
        };
        // In ten pieces, 12 ms apart: the last comes 108 ms after the write, past the 100 ms timeout.
        auto sendSlowly = [&](const BSTM& f, size_t fromPiece = 0) {
            for (size_t at = fromPiece * 6; at < f.size(); at += 6) {
                h.Receive(BSTM(f.begin() + static_cast<long>(at),
                               f.begin() + static_cast<long>(std::min(at + 6, f.size()))));
                h.Advance(12, 12);
            }
        };
        h.Queue(read);
        h.Queue(Gain(2, 1));
        sendSlowly(block);
        ASSERT_EQ(h.owner.frames.size(), 1u);
        EXPECT_EQ(h.owner.frames[0].frame, block);
        EXPECT_EQ(Frames(h.Writes()), (std::vector<BSTM>{read, read, Gain(2, 1)}));
        h.Receive(UnitAck());
        EXPECT_FALSE(h.Awaiting());

        // Another block's answer part way in when the request goes again is no answer in the making:
        // dropped, and the answer to the second try is taken.
        h.Queue(read);
        h.Receive(BSTM(otherBlock.begin(), otherBlock.begin() + 30));
        h.Advance(100);
        EXPECT_EQ(h.Writes().size(), 5u);
        h.Receive(block);
        EXPECT_EQ(h.owner.frames.back().frame, block);
        EXPECT_FALSE(h.Awaiting());

        // The last try's answer still coming in when its timeout runs out: one timeout more.
        h.Queue(read);
        h.Advance(100);
        EXPECT_EQ(h.Writes().size(), 7u);
        h.Advance(50);
        h.Receive(BSTM(block.begin(), block.begin() + 30));
        h.Advance(90);
        EXPECT_TRUE(h.owner.events.empty());
        h.Receive(BSTM(block.begin() + 30, block.end()));
        EXPECT_EQ(h.owner.frames.back().frame, block);
        EXPECT_FALSE(h.Awaiting());
        EXPECT_TRUE(h.owner.events.empty());
        EXPECT_EQ(h.Writes().size(), 7u);
    }
}

// An answer slower than its timeout, framed right but with the unit's own check byte, a DLE and two bytes
// on an STX in its payload: kept across the try, it completes as the answer, whose bytes are not searched
// again. Begun before the try, it is no copy to compare with (it may be what was left of an answer, run
// into the next): the answer to the second try is, and the answer to the third, the same again, is taken.
TEST(TransportQueue, ASlowAnswerWithItsOwnCheckByteIsTakenAtTheNextCopy) {
    const BSTM read = LCmd::ToFrame(CM_MCS_CMD(1, MCS_READ_PARAM_BLOCK, 2));
    BSTM block{kFrameDle, kFrameStx, 1, 0, 52, MCS_PARAM_BLOCK, 2};
    block.resize(block.size() + 50, 0x20);
    const uint8_t values[] = {0x10, 0x00, 0x64, 0x02, 0xF0, 0x00, 0x03, 0x01};
    std::copy(std::begin(values), std::end(values), block.begin() + 9);
    block.insert(block.end(), {kFrameDle, kFrameEtx, 0});
    block.back() = FrameCheckByte(block.data(), block.size() - 1) ^ 0x5A;
    ASSERT_TRUE(LExchange(read).Answers(block));
    for (Kind kind : {Kind::Serial, Kind::Usb, Kind::Net}) {
        SCOPED_TRACE(static_cast<int>(kind));
        TransportHarness h(kind);
        Prepare(h, 2);
        std::vector<BSTM> taken;
        h.owner.judge = [&](const BSTM& frame, const BSTM& request) {
            if (!h.owner.frames.back().checked || request.empty() || !LExchange(request).Answers(frame))
                return intptr_t{LINK_FRAME_NO_ANSWER};
            taken.push_back(frame);
            return intptr_t{LINK_FRAME_ANSWER};
        };
        h.Queue(read);
        h.Queue(Gain(2, 1));
        // In ten pieces, 12 ms apart: the last comes 108 ms after the write, past the 100 ms timeout.
        for (size_t at = 0; at < block.size(); at += 6) {
            h.Receive(BSTM(block.begin() + static_cast<long>(at),
                           block.begin() + static_cast<long>(std::min(at + 6, block.size()))));
            h.Advance(12, 12);
        }
        EXPECT_EQ(Frames(h.Writes()), (std::vector<BSTM>{read, read}));
        EXPECT_TRUE(taken.empty());
        h.Receive(block);
        EXPECT_TRUE(taken.empty());
        EXPECT_EQ(Frames(h.Writes()), (std::vector<BSTM>{read, read, read}));
        h.Receive(block);
        EXPECT_EQ(taken, std::vector<BSTM>{block});
        h.Receive(UnitAck());
        h.Advance(300, 100);
        EXPECT_EQ(Frames(h.Writes()), (std::vector<BSTM>{read, read, read, Gain(2, 1)}));
        EXPECT_FALSE(h.Awaiting());
        EXPECT_TRUE(h.owner.events.empty());
    }
}

// One byte lost, added or changed anywhere in an answer, or the answer cut short, costs one try of the
// request's budget, never the link: what a frame that turned out not framed right swallowed is searched
// again for the next frame start, so the answer to the next try is taken, also when part of the spoilt
// answer was kept across that try as it could still have become the answer. An answer framed right but
// wrong in its check byte is not searched again, whatever its payload holds: a unit whose every answer
// carries a check byte of its own has each request written exactly twice, its copy taken.
TEST(TransportQueue, OneByteLostOrAddedInAnAnswerCostsOneTry) {
    const uint8_t password[4] = {1, 2, 3, 4};
    // An answer as unit 1 sends it.
    const auto unitFrame = [](uint8_t code, const BSTM& payload) {
        BSTM f{kFrameDle, kFrameStx, 1, 0, static_cast<uint8_t>(payload.size() + 1), code};
        f.insert(f.end(), payload.begin(), payload.end());
        f.insert(f.end(), {kFrameDle, kFrameEtx, 0});
        f.back() = FrameCheckByte(f.data(), f.size() - 1);
        return f;
    };
    const std::string identity = "Tirnel V010";
    // Block 7 of the settings: its number and 50 bytes, start bytes among them (nothing is escaped).
    BSTM block{7};
    for (uint8_t i = 0; i < 50; ++i)
        block.push_back(static_cast<uint8_t>(i * 37 + 5));
    block[20] = kFrameDle;
    block[21] = kFrameStx;
    // Blocks of the settings whose PEQ values are start and end bytes: in block 2 a DLE and, two bytes on,
    // an STX (a frequency index 16, Q 100, type 2, then gain 240 and frequency 259); in block 4 DLE STX
    // (Q 16, type 2); in block 6 DLE ETX (Q 16, type 3).
    const auto settingsBlock = [](uint8_t n, size_t at, const BSTM& bytes) {
        BSTM b{n};
        b.resize(51, 0x20);
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<long>(at));
        return b;
    };
    const BSTM block2 = settingsBlock(2, 3, {0x10, 0x00, 0x64, 0x02, 0xF0, 0x00, 0x03, 0x01});
    const BSTM block4 = settingsBlock(4, 39, {0x10, 0x02, 0x78, 0x00, 0x47, 0x00});
    const BSTM block6 = settingsBlock(6, 21, {0x10, 0x03});
    const auto readBlock = [](uint8_t n) { return LCmd::ToFrame(CM_MCS_CMD(1, MCS_READ_PARAM_BLOCK, n)); };
    const struct {
        const char* name;
        BSTM request;
        BSTM answer;
    } exchanges[] = {
        {"identity", LCmd::ToFrame(CM_MCS_CMD(1, MCS_IDENTITY)),
         unitFrame(MCS_IDENTITY, BSTM(identity.begin(), identity.end()))},
        {"password verdict", LCmd::ToFrame(CM_MCS_PASS_SUBMIT(1, 0, password)),
         unitFrame(MCS_PASS_SUBMIT, {0, 1})},
        {"lock", LCmd::ToFrame(CM_MCS_SET_LOCK(1, password)), UnitAck()},
        {"block", readBlock(7), unitFrame(MCS_PARAM_BLOCK, block)},
        {"block with a DLE, then an STX", readBlock(2), unitFrame(MCS_PARAM_BLOCK, block2)},
        {"block with DLE STX", readBlock(4), unitFrame(MCS_PARAM_BLOCK, block4)},
        {"block with DLE ETX", readBlock(6), unitFrame(MCS_PARAM_BLOCK, block6)},
        {"acknowledgement", Gain(2, 1), UnitAck()},
    };
    struct Spoil {
        std::string name;
        std::function<BSTM(BSTM)> apply;
        // Nothing spoilt on the line: the unit computes every check byte otherwise.
        bool ownCheckByte = false;
    };
    const auto ownCheckByte = [](BSTM f) {
        f.back() ^= 0x5A;
        return f;
    };
    const auto lose = [](size_t at) {
        return [at](BSTM f) {
            f.erase(f.begin() + static_cast<long>(at));
            return f;
        };
    };
    for (const auto& x : exchanges) {
        ASSERT_TRUE(LExchange(x.request).Answers(x.answer)) << x.name;
        const size_t n = x.answer.size();
        const size_t payload = n - kFrameOverhead - 1;
        std::vector<Spoil> spoils;
        for (size_t i = 0; i < 6; ++i)
            spoils.push_back({"header byte " + std::to_string(i) + " lost", lose(i)});
        if (payload > 0)
            spoils.push_back({"a payload byte lost", lose(6 + payload / 2)});
        spoils.push_back({"the end's DLE lost", lose(n - 3)});
        spoils.push_back({"the end's ETX lost", lose(n - 2)});
        spoils.push_back({"the check byte lost", lose(n - 1)});
        spoils.push_back({"a DLE added", [payload](BSTM f) {
                              f.insert(f.begin() + 6 + static_cast<long>(payload / 2), kFrameDle);
                              return f;
                          }});
        spoils.push_back({"the length byte one lower", [](BSTM f) {
                              --f[4];
                              return f;
                          }});
        spoils.push_back({"cut short", [](BSTM f) {
                              f.resize(std::min<size_t>(30, f.size() / 2));
                              return f;
                          }});
        if (payload > 0)
            spoils.push_back({"a payload byte changed", [payload](BSTM f) {
                                  f[6 + payload / 2] ^= 0x01;
                                  return f;
                              }});
        spoils.push_back({"the check byte changed", [](BSTM f) {
                              f.back() ^= 0x01;
                              return f;
                          }});
        spoils.push_back({"every answer with the unit's own check byte", ownCheckByte, true});
        for (Kind kind : {Kind::Serial, Kind::Usb, Kind::Net}) {
            for (const Spoil& spoil : spoils) {
                SCOPED_TRACE(std::string(x.name) + ", " + spoil.name + " on " +
                             std::to_string(static_cast<int>(kind)));
                TransportHarness h(kind);
                // A try left after the second: a frame that asked again needlessly would show.
                Prepare(h, 2);
                // As the main window judges: only the whole answer to the request, its check byte believed.
                std::vector<BSTM> taken;
                h.owner.judge = [&](const BSTM& frame, const BSTM& request) {
                    if (!h.owner.frames.back().checked || request.empty() ||
                        !LExchange(request).Answers(frame))
                        return intptr_t{LINK_FRAME_NO_ANSWER};
                    taken.push_back(frame);
                    return intptr_t{LINK_FRAME_ANSWER};
                };
                h.Queue(x.request);
                h.Queue(Gain(3, 1));
                // The unit answers each write 10 ms after it sees it: the first spoilt, the next as the unit
                // sends it, its first byte on its own (a serial line delivers bytes as they come; over USB
                // each report holds a frame).
                const BSTM answer = spoil.ownCheckByte ? ownCheckByte(x.answer) : x.answer;
                const BSTM ack = spoil.ownCheckByte ? ownCheckByte(UnitAck()) : UnitAck();
                size_t seen = 0;
                while (h.clock.NowMs() < 400 && (seen < 3 || h.Awaiting())) {
                    h.Advance(10);
                    for (const size_t writes = h.Writes().size(); seen < writes; ++seen) {
                        if (seen == 1 && kind != Kind::Usb) {
                            h.Receive(BSTM(answer.begin(), answer.begin() + 1));
                            h.Advance(2, 2);
                            h.Receive(BSTM(answer.begin() + 1, answer.end()));
                        } else {
                            h.Receive(seen == 0 ? spoil.apply(x.answer) : seen == 1 ? answer : ack);
                        }
                    }
                }
                h.Advance(300, 100);
                std::vector<BSTM> writes{x.request, x.request, Gain(3, 1)};
                if (spoil.ownCheckByte)
                    writes.push_back(Gain(3, 1));
                EXPECT_EQ(Frames(h.Writes()), writes);
                EXPECT_EQ(taken, (std::vector<BSTM>{answer, ack}));
                EXPECT_TRUE(h.owner.events.empty());
                EXPECT_FALSE(h.Awaiting());
            }
        }
    }
}

// Over USB every report carries one frame from its start: a report that begins a frame ends the one a
// raised length byte left waiting, so the answer in the next report is taken without asking again.
TEST(TransportQueue, AUsbReportThatBeginsAFrameEndsOneLeftIncomplete) {
    BSTM raised = UnitAck();
    raised[4] = 0x81;
    TransportHarness h(Kind::Usb);
    Prepare(h);
    h.Queue(Gain(2, 1));
    h.Advance(20);
    h.Receive(raised);
    h.Advance(20);
    h.Receive(UnitAck());
    ASSERT_EQ(h.owner.frames.size(), 1u);
    EXPECT_EQ(h.owner.frames[0].frame, UnitAck());
    EXPECT_FALSE(h.Awaiting());
    EXPECT_EQ(h.Writes().size(), 1u);
}

// A reply timeout set right after a request went out (the identity, sent before its timeout is set) times
// the wait already under way: the request goes again at the new timeout, not at the old one.
TEST(TransportQueue, ATimeoutSetWhileTheWorkerWaitsTimesThatWait) {
    for (Kind kind : {Kind::Serial, Kind::Usb, Kind::Net}) {
        SCOPED_TRACE(static_cast<int>(kind));
        TransportHarness h(kind);
        Prepare(h);
        h.link->SetTimeout(4000);
        const uint64_t start = h.clock.NowMs();
        h.Queue(Gain(2, 1));
        h.link->SetTimeout(1500);
        h.Advance(1600, 50);
        EXPECT_EQ(Times(h.Writes()), (std::vector<uint64_t>{start, start + 1500}));
    }
}

TEST(TransportQueue, AnIdleLinkResendsNothingAndRaisesNothing) {
    for (Kind kind : {Kind::Serial, Kind::Usb, Kind::Net}) {
        TransportHarness h(kind);
        Prepare(h, 3);
        h.Queue(Probe());
        h.Advance(150);
        EXPECT_EQ(h.Writes().size(), 2u); // one resend while the reply is awaited
        h.Receive(Ack());
        EXPECT_FALSE(h.Awaiting());
        if (h.com)
            h.com->SetForcedResend(1); // a page switch while idle
        h.Advance(5000, 50);
        EXPECT_EQ(h.Writes().size(), 2u) << static_cast<int>(kind);
        EXPECT_TRUE(h.owner.events.empty()) << static_cast<int>(kind);

        // The next frame goes out at once, with fresh resend counting.
        h.Queue(Gain(2, 9));
        h.Advance(100);
        auto w = h.Writes();
        ASSERT_EQ(w.size(), 4u);
        EXPECT_EQ(w[2].frame, Gain(2, 9));
        EXPECT_EQ(w[3].frame, Gain(2, 9));
    }
}

TEST(TransportQueue, SerialForcedResendRepeatsTheAwaitedFrameOnceUncounted) {
    TransportHarness h(Kind::Serial);
    Prepare(h);
    h.Queue(Gain(2, 1));
    h.com->SetForcedResend(1);
    h.Advance(100);
    EXPECT_EQ(Times(h.Writes()), (std::vector<uint64_t>{0, 100, 100})); // forced + counted resend
    h.Advance(100);
    ASSERT_EQ(h.owner.events.size(), 1u); // the forced one did not use up the limit sooner
    EXPECT_EQ(h.owner.eventTimes[0], 200u);
}

TEST(TransportQueue, KeepAliveAfterTwoSecondsWithoutTrafficOnly) {
    const struct {
        Kind kind;
        uint32_t timeoutAfter;
    } cases[] = {{Kind::Serial, 2000}, {Kind::Usb, 5000}, {Kind::Net, 5000}};
    for (const auto& c : cases) {
        TransportHarness h(c.kind);
        h.owner.deviceId = 3;
        h.SetDeviceId(4);
        h.link->SetTimeout(1000);
        h.link->SetRetryLimit(1);
        h.Advance(1990, 100);
        EXPECT_TRUE(h.Writes().empty());
        h.Advance(10);
        auto w = h.Writes();
        ASSERT_EQ(w.size(), 1u);
        EXPECT_EQ(w[0].frame, LCmd::ToFrame(LCmd(4, MCS_KEEP_ALIVE)));
        EXPECT_EQ(w[0].at, 2000u);
        EXPECT_EQ(h.link->Timeout(), c.timeoutAfter);

        // Busy: the keep-alive's own reply is awaited, so no second one goes out (the serial link
        // resends the first once its 2000 ms are up).
        h.Advance(2000, 100);
        EXPECT_EQ(h.Writes().size(), c.kind == Kind::Serial ? 2u : 1u);
        EXPECT_EQ(Frames(h.Writes()).back(), LCmd::ToFrame(LCmd(4, MCS_KEEP_ALIVE)));
        h.Receive(Ack(4));

        // Traffic more often than every 2000 ms keeps it away.
        h.owner.ClearWritten();
        const size_t before = h.Writes().size();
        for (int i = 0; i < 5; ++i) {
            h.Queue(Gain(2, static_cast<uint16_t>(i)));
            h.Receive(Ack(4));
            h.Advance(1500, 100);
        }
        auto after = Frames(h.Writes());
        for (size_t i = before; i < after.size(); ++i)
            EXPECT_NE(after[i][5], MCS_KEEP_ALIVE);

        // Suspended: never.
        h.Suspend(true);
        h.Advance(10000, 500);
        after = Frames(h.Writes());
        for (size_t i = before; i < after.size(); ++i)
            EXPECT_NE(after[i][5], MCS_KEEP_ALIVE);
        h.Suspend(false);
        h.Advance(2000, 100);
        EXPECT_EQ(Frames(h.Writes()).back(), LCmd::ToFrame(LCmd(4, MCS_KEEP_ALIVE)));
    }
}

TEST(TransportQueue, ReplyTimerDoesNotRunWhileTheOwnerHandlesAFrame) {
    TransportHarness h(Kind::Net);
    h.Suspend(true);
    h.link->SetTimeout(500);
    h.link->SetRetryLimit(0);
    h.owner.onFrame = [&](const BSTM&) {
        if (h.owner.frames.size() == 1) {
            h.net->QueueFrame(Gain(2, 1), false); // queued behind the reply being handled
            h.clock.Skip(3000);                   // a slow handler
        }
    };
    h.Queue(Probe());
    h.Advance(200);
    h.Receive(Ack());
    EXPECT_TRUE(h.owner.events.empty());
    auto w = h.Writes();
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[1].frame, Gain(2, 1));
    EXPECT_EQ(w[1].at, 3200u);
    h.Advance(499);
    EXPECT_TRUE(h.owner.events.empty());
    h.Advance(1);
    ASSERT_EQ(h.owner.events.size(), 1u);
    EXPECT_EQ(h.owner.eventTimes[0], 3700u);
}

// A frame that arrives while no reply is awaited (a unit's second answer to a resent command) answers
// nothing: what its handler queues goes out in order, each command awaited and resent in turn.
TEST(TransportQueue, CommandsQueuedForAnUnawaitedFrameAreEachWrittenAndAwaited) {
    for (Kind kind : {Kind::Serial, Kind::Usb, Kind::Net}) {
        TransportHarness h(kind);
        h.Suspend(true);
        h.link->SetTimeout(500);
        h.link->SetRetryLimit(1);
        h.Queue(Probe());
        h.Receive(Ack());
        ASSERT_FALSE(h.Awaiting());
        h.owner.onFrame = [&](const BSTM&) {
            // As the owner does, inside the handler: the worker still waits for it to return.
            if (h.owner.frames.size() == 2)
                for (const BSTM& f : {Gain(2, 1), Gain(3, 1)})
                    h.com   ? h.com->QueueFrame(f, false)
                    : h.usb ? h.usb->QueueFrame(f, false)
                            : h.net->QueueFrame(f, false);
        };
        h.Receive(Ack());
        const BSTM g2 = Gain(2, 1), g3 = Gain(3, 1);
        EXPECT_EQ(Frames(h.Writes()), (std::vector<BSTM>{Probe(), g2})) << static_cast<int>(kind);
        EXPECT_TRUE(h.Awaiting());
        EXPECT_EQ(h.Queued(), (std::deque<BSTM>{g3}));
        h.Advance(500);
        EXPECT_EQ(Frames(h.Writes()), (std::vector<BSTM>{Probe(), g2, g2})) << static_cast<int>(kind);
        h.Receive(Ack());
        EXPECT_EQ(Frames(h.Writes()), (std::vector<BSTM>{Probe(), g2, g2, g3})) << static_cast<int>(kind);
        EXPECT_TRUE(h.owner.events.empty());
    }
}

TEST(TransportQueue, RoundTripTimeOfEachReply) {
    TransportHarness h(Kind::Net);
    h.Suspend(true);
    h.link->SetTimeout(10000);
    h.Queue(Probe());
    h.Advance(37);
    h.Queue(Gain(2, 1));
    h.Advance(5);
    h.Receive(Ack());
    h.Advance(12);
    h.Receive(Ack());
    ASSERT_EQ(h.owner.frames.size(), 2u);
    EXPECT_EQ(h.owner.frames[0].rtt, 42u);
    EXPECT_EQ(h.owner.frames[1].rtt, 12u); // timed from the queued frame's own write
    EXPECT_EQ(h.owner.frames[0].frame, Ack());
    EXPECT_FALSE(h.owner.offGuiThread);

    const struct {
        int64_t start, now, freq;
        uint32_t ms;
    } cases[] = {{0, 1500, 1000000, 1},
                 {100, 100, 1000, 0},
                 {0, 4294967294LL, 1000, 4294967294u},
                 {0, 4294967295LL, 1000, 0xFFFFFFFFu},
                 {0, INT64_MAX, 1000000000, 0xFFFFFFFFu},
                 {5, 3, 1000, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundTripMs(c.start, c.now, c.freq), c.ms) << c.now;
}

TEST(TransportQueue, ClosedOrEndedTransportSendsNothing) {
    TransportHarness h(Kind::Usb, false);
    h.Queue(Probe()); // never opened
    EXPECT_TRUE(h.Writes().empty());
    EXPECT_FALSE(h.Awaiting());
    ASSERT_TRUE(h.Open());
    EXPECT_FALSE(h.usb->Open()); // already open
    h.Queue(Probe());
    EXPECT_EQ(h.Writes().size(), 1u);
    // A frame longer than any the unit takes never reaches the send buffer, queued or not.
    BSTM huge = LCmd::ToFrame(CM_MCS_CMD(1, MCS_ACK));
    huge.insert(huge.begin() + 6, kMaxFrame, 0x55);
    h.Queue(huge);
    EXPECT_TRUE(h.Queued().empty());
    h.link->Close();
    EXPECT_FALSE(h.link->IsOpen());
    h.Queue(Gain(2, 1));
    h.Advance(3000);
    EXPECT_EQ(h.Writes().size(), 1u); // no keep-alive either: its timer went with Close
}

TEST(TransportQueue, CloseDuringAHandOverNeitherWaitsNorDeliversIt) {
    TransportHarness h(Kind::Usb);
    h.Suspend(true);
    h.Queue(Probe());
    // The reply reaches the worker (delivered off the GUI thread, as a reader thread would), which waits
    // in its hand-over; the GUI thread does not serve it.
    const BSTM ack = Ack();
    std::thread([&] { h.usb->DeliverInput(ack.data(), static_cast<uint32_t>(ack.size())); }).join();
    ASSERT_TRUE(PendingArrives());
    ASSERT_EQ(TMessageBridge::PendingCount(), 1u);
    h.link->Close();
    EXPECT_FALSE(h.link->IsOpen());
    // Close returned with the hand-over still undelivered, and without a stop timeout: had it waited for
    // the worker to be served, only the stop timeout could have ended the wait, and it posts an event.
    EXPECT_TRUE(h.owner.frames.empty());
    EXPECT_EQ(TMessageBridge::PendingCount(), 1u);
    TMessageBridge::ServePending();
    EXPECT_TRUE(h.owner.frames.empty());
    EXPECT_TRUE(h.owner.events.empty());
}

TEST(TransportQueue, CloseFromInsideTheFrameHandlerReturnsAndEventsOfAGoneTransportAreDropped) {
    TransportHarness h(Kind::Usb);
    h.Suspend(true);
    h.owner.onFrame = [&](const BSTM&) { h.link->Close(); };
    h.Queue(Probe());
    h.Receive(Ack());
    EXPECT_EQ(h.owner.frames.size(), 1u);
    EXPECT_FALSE(h.link->IsOpen());

    // A link event on its way when the transport is freed is not delivered.
    TransportHarness g(Kind::Usb);
    g.link->SetTimeout(100);
    g.link->SetRetryLimit(0);
    g.Suspend(true);
    g.Queue(Probe());
    g.link->Notify(LINK_NO_REPLY, 1); // posted, not yet served
    ASSERT_EQ(TMessageBridge::PendingCount(), 1u);
    g.Destroy();
    TMessageBridge::ServePending();
    EXPECT_TRUE(g.owner.events.empty());
}

// Input delivered in pieces is appended and assembled whole. The worker is held in its write of the
// probe while three replies arrive in five deliveries, so what each frame answers follows from what was
// written before it arrived, whatever the machine's load: the first answers the probe; the other two
// arrived before the gain that the first let go out was written, and answer nothing.
TEST(TransportQueue, InputDeliveriesAreAppendedAndOnlyFramesAfterAWriteAnswerIt) {
    for (Kind kind : {Kind::Usb, Kind::Net}) {
        SCOPED_TRACE(static_cast<int>(kind));
        TransportHarness h(kind);
        h.Suspend(true);
        std::mutex m;
        std::condition_variable cv;
        bool inWrite = false, letGo = false;
        h.owner.onWrite = [&](const BSTM& frame) {
            if (frame != Probe())
                return;
            std::unique_lock lock(m);
            inWrite = true;
            cv.notify_all();
            cv.wait(lock, [&] { return letGo; });
        };
        LPacketLink& link = h.usb ? static_cast<LPacketLink&>(*h.usb) : static_cast<LPacketLink&>(*h.net);
        link.QueueFrame(Probe(), false);
        {
            std::unique_lock lock(m);
            ASSERT_TRUE(cv.wait_for(lock, kvtest::kHangLimit, [&] { return inWrite; }));
        }
        link.QueueFrame(Gain(2, 1), false);
        link.QueueFrame(Gain(3, 1), false);
        BSTM all;
        for (int i = 0; i < 3; ++i) {
            BSTM r = LCmd::ToFrame(CM_MCS_CMD(1, MCS_ACK, static_cast<uint8_t>(i)));
            all.insert(all.end(), r.begin(), r.end());
        }
        auto deliver = [&](size_t from, size_t to) {
            if (h.usb)
                h.usb->DeliverInput(all.data() + from, static_cast<uint32_t>(to - from));
            else
                h.net->DeliverInput(all.data() + from, static_cast<uint32_t>(to - from));
        };
        deliver(0, 3);
        deliver(3, 12);
        deliver(12, 13);
        deliver(13, 25);
        deliver(25, all.size());
        {
            std::lock_guard lock(m);
            letGo = true;
        }
        cv.notify_all();
        h.clock.Settle();
        ASSERT_EQ(h.owner.frames.size(), 3u);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(h.owner.frames[static_cast<size_t>(i)].frame,
                      LCmd::ToFrame(CM_MCS_CMD(1, MCS_ACK, static_cast<uint8_t>(i))));
        EXPECT_EQ(h.owner.frames[0].request, Probe());
        EXPECT_TRUE(h.owner.frames[1].request.empty());
        EXPECT_TRUE(h.owner.frames[2].request.empty());
        EXPECT_EQ(Frames(h.Writes()), (std::vector<BSTM>{Probe(), Gain(2, 1)}));
        // Each command goes out once and in order as further replies come.
        h.Receive(Ack());
        h.Receive(Ack());
        EXPECT_EQ(Frames(h.Writes()), (std::vector<BSTM>{Probe(), Gain(2, 1), Gain(3, 1)}));
        EXPECT_FALSE(h.Awaiting());
        EXPECT_TRUE(h.owner.events.empty());
    }
}

// The reply's time runs from the moment the request went to the port. An answer that reaches the port
// inside the write (a unit quicker than the write call's return) answers it; a worker held up inside the
// write past the reply timeout (a loaded machine, a port slow to take the bytes) still leaves the unit its
// whole timeout from there, so an answer right after the write is taken, and silence is reported lost one
// timeout (USB: and its silent ones) after the write, not the moment it returns.
TEST(TransportQueue, TheReplyTimeRunsFromTheWriteAndAnAnswerInsideItIsTaken) {
    enum When { InsideTheWrite, AfterTheWrite, Never };
    struct Case {
        uint64_t heldMs; // the worker held up inside the port write
        When answer;
    };
    // One case on a fresh transport; a failed assertion ends only its own case.
    const auto run = [](Kind kind, const Case& c) {
        TransportHarness h(kind);
        Prepare(h, 0); // as a serial search's probe: 100 ms, no resend
        const BSTM answer = LCmd::ToFrame(CM_MCS_CMD(1, MCS_PROBE));
        h.owner.onWrite = [&](const BSTM& frame) {
            if (frame != Probe())
                return;
            h.clock.Skip(c.heldMs);
            if (c.answer == InsideTheWrite)
                h.Arrive(answer);
        };
        h.Queue(Probe());
        if (c.answer == AfterTheWrite)
            h.Receive(answer);
        if (c.answer != Never) {
            ASSERT_EQ(h.owner.frames.size(), 1u);
            EXPECT_EQ(h.owner.frames[0].request, Probe());
            EXPECT_FALSE(h.Awaiting());
            h.Advance(1000);
            EXPECT_TRUE(h.owner.events.empty());
        } else {
            const uint64_t lostAt = c.heldMs + 100 * (kind == Kind::Usb ? 5 : 1);
            h.Advance(lostAt - 1 - h.clock.Ms(), 1);
            EXPECT_TRUE(h.owner.events.empty());
            h.Advance(1, 1);
            ASSERT_EQ(h.owner.events.size(), 1u);
            EXPECT_EQ(h.owner.events[0].first, LINK_NO_REPLY);
        }
        EXPECT_EQ(Frames(h.Writes()), std::vector<BSTM>{Probe()});
    };
    const Case cases[] = {
        {0, InsideTheWrite}, {150, InsideTheWrite}, {150, AfterTheWrite}, {150, Never}, {0, Never},
    };
    for (Kind kind : {Kind::Serial, Kind::Usb, Kind::Net}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(kind) << " held " << c.heldMs
                                            << " answer " << c.answer);
            run(kind, c);
        }
    }
}

// Network input arrives on the GUI thread: with nothing in the worker's hands it is handed to the owner
// before the delivery returns, and the next frame is still written by the worker.
TEST(TransportQueue, InputOnTheGuiThreadReachesTheOwnerAtOnceAndTheWorkerStillWrites) {
    TransportHarness h(Kind::Net);
    h.Suspend(true);
    h.Queue(Probe());
    h.Queue(Gain(2, 1));
    const int offWorker = LLink::PortWritesOffWorker();
    const BSTM ack = Ack();
    h.net->DeliverInput(ack.data(), static_cast<uint32_t>(ack.size()));
    ASSERT_EQ(h.owner.frames.size(), 1u);
    EXPECT_EQ(h.owner.frames[0].frame, ack);
    h.clock.Settle();
    EXPECT_EQ(Frames(h.Writes()), (std::vector<BSTM>{Probe(), Gain(2, 1)}));
    EXPECT_EQ(LLink::PortWritesOffWorker(), offWorker);
    EXPECT_EQ(h.owner.guiThreadWrites.load(), 0);
    EXPECT_FALSE(h.owner.offGuiThread);
}

// What the GUI thread does with the network's input keeps the order the worker gives: a link event already on
// its way comes first, input that arrives while a frame is being handled (from a nested message loop) waits
// for that handler, and a handler that destroys the transport ends the delivery.
TEST(TransportQueue, InputHandledOnTheGuiThreadKeepsTheWorkersOrder) {
    {
        const Kind kind = Kind::Net;
        auto deliver = [](TransportHarness& h, const BSTM& bytes) {
            h.net->DeliverInput(bytes.data(), static_cast<uint32_t>(bytes.size()));
        };
        const BSTM ack0 = LCmd::ToFrame(CM_MCS_CMD(1, MCS_ACK, 0));
        const BSTM ack1 = LCmd::ToFrame(CM_MCS_CMD(1, MCS_ACK, 1));

        TransportHarness e(kind);
        e.Suspend(true);
        e.Queue(Probe());
        e.link->Notify(LINK_NO_REPLY, 7); // posted, not yet served
        size_t eventsBeforeFrame = 99;
        e.owner.onFrame = [&](const BSTM&) { eventsBeforeFrame = e.owner.events.size(); };
        deliver(e, ack0);
        e.clock.Settle();
        ASSERT_EQ(e.owner.frames.size(), 1u);
        EXPECT_EQ(eventsBeforeFrame, 1u);

        TransportHarness n(kind);
        n.Suspend(true);
        n.Queue(Probe());
        n.Queue(Gain(2, 1));
        n.Queue(Gain(3, 1));
        bool inHandler = false, nested = false;
        n.owner.onFrame = [&](const BSTM&) {
            nested = nested || inHandler;
            if (n.owner.frames.size() == 1) {
                inHandler = true;
                deliver(n, ack1);
                n.clock.Settle();
                inHandler = false;
            }
        };
        deliver(n, ack0);
        n.clock.Settle();
        EXPECT_FALSE(nested);
        ASSERT_EQ(n.owner.frames.size(), 2u);
        EXPECT_EQ(n.owner.frames[1].frame, ack1);
        // The second came while the first was handled, before the next gain went out: it answers nothing.
        EXPECT_EQ(Frames(n.Writes()), (std::vector<BSTM>{Probe(), Gain(2, 1)}));
        EXPECT_EQ(n.Queued(), std::deque<BSTM>{Gain(3, 1)});

        TransportHarness d(kind);
        d.Suspend(true);
        d.Queue(Probe());
        d.owner.onFrame = [&](const BSTM&) { d.Destroy(); };
        BSTM both = ack0;
        both.insert(both.end(), ack1.begin(), ack1.end());
        deliver(d, both);
        EXPECT_EQ(d.owner.frames.size(), 1u);
        EXPECT_EQ(d.link, nullptr);
    }
}

TEST(TransportQueue, SerialFrameLogLinesArrivePostedOnTheGuiThread) {
    TransportHarness h(Kind::Serial);
    h.Suspend(true);
    h.owner.FrameLogShown = true;
    h.Queue(LCmd::ToFrame(CM_MCS_CMD(1, MCS_PROBE)));
    h.Queue(Gain(2, 0x1234));
    h.Receive(Ack());
    h.Receive(Ack());
    EXPECT_FALSE(h.owner.offGuiThread);
    ASSERT_EQ(h.owner.logs.size(), 4u);
    EXPECT_EQ(h.owner.logs[0], "COM W 10 02 00 01 01 10 10 03 11 ");
    EXPECT_EQ(h.owner.logs[1], "COM R 10 02 00 01 01 01 10 03 00 ");
    const BSTM g = Gain(2, 0x1234);
    EXPECT_EQ(h.owner.logs[2], FrameLogLine("COM W ", g.data(), g.size()));
    EXPECT_EQ(h.owner.logs[2].substr(0, 33), "COM W 10 02 00 01 04 34 02 34 12 ");
    EXPECT_EQ(h.owner.logs[3], h.owner.logs[1]);
    h.owner.FrameLogShown = false;
    h.Queue(Gain(2, 1));
    h.Receive(Ack());
    EXPECT_EQ(h.owner.logs.size(), 4u);
}
