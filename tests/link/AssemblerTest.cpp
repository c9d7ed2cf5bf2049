// The frame assembler of every transport: what it takes as a frame and what it drops.
#include <gtest/gtest.h>

#include <random>

#include "tests/link/TransportHarness.h"

using Kind = LLink::Kind;

namespace {

BSTM Cat(std::initializer_list<BSTM> parts) {
    BSTM out;
    for (const BSTM& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

BSTM Reply(uint8_t b) {
    return LCmd::ToFrame(CM_MCS_CMD(1, MCS_ACK, b));
}

} // namespace

TEST(Assembler, FramesFromTheByteStreamOnEveryTransport) {
    // A length byte of 0 announces no command code: that "frame" is dropped and the assembler looks for
    // the next 10 02.
    const BSTM zeroLen = {0x10, 0x02, 0x00, 0x01, 0x00, 0x10, 0x03, 0x00};
    const BSTM r2 = Reply(2);
    const BSTM big = LCmd::ToFrame(CM_MCS_CMD(1, MCS_ACK, 0x10, 0x02)); // start bytes inside the payload
    // A frame that turns out not whole gives back what it swallowed, and the frames there are found.
    BSTM short1 = Reply(1);
    short1.erase(short1.begin() + 6); // one payload byte lost
    // Framed right, its check byte alone wrong (a unit that computes it otherwise): a DLE and, two bytes
    // on, an STX in its payload, then what a frame that began there would take as its header and end.
    BSTM spoilt = LCmd::ToFrame(CM_MCS_CMD(1, MCS_ACK, 0x10));
    spoilt.insert(spoilt.begin() + 7,
                  {0x00, 0x64, 0x02, 0xF0, 0x00, 0x03, 0x01, 0x20, 0x20, 0x10, 0x03, 0x7E});
    spoilt[4] = 14;
    spoilt.back() = FrameCheckByte(spoilt.data(), spoilt.size() - 1) ^ 0x5A;
    // DLE STX and DLE ETX in the payload of another, its check byte a DLE that is not its own.
    BSTM spoiltDle = LCmd::ToFrame(CM_MCS_CMD(1, MCS_ACK, 0x10, 0x02));
    spoiltDle.insert(spoiltDle.begin() + 8, {0x01, 0x00, 0x02, 0x10, 0x03});
    spoiltDle[4] = 8;
    spoiltDle.back() = FrameCheckByte(spoiltDle.data(), spoiltDle.size() - 1) == 0x10 ? 0x11 : 0x10;
    // Clean block answers whose settings hold what a frame is made of: its own header, a whole frame
    // with a matching check byte, DLE STX ... DLE ETX with one. Nothing is escaped: each is one frame.
    const auto blockHolding = [](const BSTM& inside, size_t at) {
        BSTM f = {0x10, 0x02, 0x01, 0x00, 52, 36, 7};
        f.resize(57, 0x20);
        std::copy(inside.begin(), inside.end(), f.begin() + static_cast<long>(at));
        f.insert(f.end(), {0x10, 0x03, 0});
        f.back() = FrameCheckByte(f.data(), f.size() - 1);
        return f;
    };
    const BSTM ownHeader = blockHolding({0x10, 0x02, 0x01, 0x00, 52, 36}, 9);
    const BSTM wholeFrame =
        blockHolding({0x10, 0x02, 0xF3, 0x01, 0x03, 0x00, 0xDC, 0x00, 0x10, 0x03, 0x2C}, 9);
    const BSTM atTheEnd = blockHolding({0x10, 0x02, 0x78, 0x00, 0x01, 0x00, 0x10, 0x03, 0x78}, 48);
    // Its check byte lost: the next frame's DLE comes in its place.
    BSTM noCheck = Reply(1);
    noCheck.pop_back();
    const struct {
        const char* what;
        std::vector<BSTM> reads;
        std::vector<BSTM> frames;
    } cases[] = {
        {"bytes before 10 02 dropped", {Cat({{0x55, 0x03, 0x02, 0x99, 0x03}, Reply(1)})}, {Reply(1)}},
        {"after a 10, bytes up to the 02 dropped",
         {{0x10, 0x99, 0x77, 0x02, 0x00, 0x01, 0x02, 0x01, 0x05, 0x10, 0x03, 0x00}},
         {{0x10, 0x02, 0x00, 0x01, 0x02, 0x01, 0x05, 0x10, 0x03, 0x00}}},
        {"a frame split over several reads",
         {BSTM(r2.begin(), r2.begin() + 3), BSTM(r2.begin() + 3, r2.begin() + 7),
          BSTM(r2.begin() + 7, r2.end())},
         {r2}},
        {"two frames in one read", {Cat({Reply(3), Reply(4)})}, {Reply(3), Reply(4)}},
        {"length byte 0 dropped, next frame found", {Cat({zeroLen, Reply(5)})}, {Reply(5)}},
        {"length byte 0 followed at once by a frame",
         {Cat({BSTM(zeroLen.begin(), zeroLen.begin() + 5), Reply(6)})},
         {Reply(6)}},
        {"start bytes inside a payload are data", {big}, {big}},
        {"a frame one byte short: the start of the next, which it swallowed, found again",
         {Cat({short1, Reply(2)})},
         {Cat({short1, {0x10}}), Reply(2)}},
        {"a frame cut right after its start", {Cat({{0x10, 0x02}, Reply(5)})}, {Reply(5)}},
        {"a frame framed right, its check byte wrong: its payload not searched again",
         {Cat({spoilt, spoilt, Reply(3)})},
         {spoilt, spoilt, Reply(3)}},
        {"a frame framed right with DLE STX and DLE ETX inside, a DLE for its check byte",
         {Cat({spoiltDle, spoiltDle, Reply(4)})},
         {spoiltDle, spoiltDle, Reply(4)}},
        {"settings holding the frame's own header are one frame",
         {Cat({ownHeader, Reply(2)})},
         {ownHeader, Reply(2)}},
        {"settings holding a whole frame are one frame",
         {Cat({wholeFrame, Reply(3)})},
         {wholeFrame, Reply(3)}},
        {"settings ending in a whole frame, its DLE ETX right before the answer's",
         {Cat({atTheEnd, atTheEnd, Reply(4)})},
         {atTheEnd, atTheEnd, Reply(4)}},
        {"a check byte lost: the next frame's DLE, taken in its place, starts that frame",
         {Cat({noCheck, Reply(2)})},
         {Cat({noCheck, {0x10}}), Reply(2)}},
    };
    for (Kind kind : {Kind::Serial, Kind::Usb, Kind::Net}) {
        for (const auto& c : cases) {
            TransportHarness h(kind);
            h.Suspend(true);
            h.link->SetTimeout(100000);
            h.Queue(Probe()); // switches USB and network to framed mode
            // Keep one reply awaited for every frame expected.
            for (size_t i = 1; i < c.frames.size(); ++i)
                h.Queue(LCmd::ToFrame(CM_MCS_CMD(1, MCS_LOCK_STATUS)));
            for (const BSTM& r : c.reads)
                h.Receive(r);
            std::vector<BSTM> got;
            for (const auto& f : h.owner.frames)
                got.push_back(f.frame);
            EXPECT_EQ(got, c.frames) << c.what << " on " << static_cast<int>(kind);
        }
    }
}

TEST(Assembler, UsbAndNetworkTakeFixedBlocksUntilTheFirstQueuedFrame) {
    for (Kind kind : {Kind::Usb, Kind::Net}) {
        TransportHarness h(kind);
        h.Suspend(true);
        BSTM block(64);
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<uint8_t>(i);
        h.Receive(Cat({block, {0xAA, 0xBB}}));
        ASSERT_EQ(h.owner.frames.size(), 1u);
        EXPECT_EQ(h.owner.frames[0].frame, block);
        // Plain sends leave the mode alone; the first queued frame switches it.
        if (h.usb)
            h.usb->SendFrame(Probe());
        else
            h.net->SendFrame(Probe());
        h.clock.Settle();
        h.Receive(BSTM(62, 0x01));
        EXPECT_EQ(h.owner.frames.size(), 2u);
        h.Queue(Probe());
        h.Receive(Cat({{0x01, 0x02}, Reply(1)}));
        ASSERT_EQ(h.owner.frames.size(), 3u);
        EXPECT_EQ(h.owner.frames[2].frame, Reply(1));
    }
}

TEST(Assembler, ArbitraryInputOnlyEverYieldsWellFormedFrames) {
    // Noise, frames and noise inside frames, in reads of any size.
    TransportHarness h(Kind::Usb);
    h.Suspend(true);
    h.link->SetTimeout(1000000);
    h.Queue(Probe());
    std::mt19937 rng(20261210);
    std::uniform_int_distribution<int> byte(0, 255), pick(0, 9), chunk(1, 40);
    BSTM stream;
    size_t clean = 0;
    for (int i = 0; i < 3000; ++i) {
        const int p = pick(rng);
        if (p < 3) {
            stream.push_back(static_cast<uint8_t>(byte(rng)));
        } else if (p < 5) {
            stream.push_back(p == 3 ? 0x10 : 0x02); // stray start bytes
        } else {
            BSTM payload(static_cast<size_t>(byte(rng) % 12));
            for (auto& b : payload)
                b = static_cast<uint8_t>(byte(rng));
            BSTM f = LCmd::ToFrame(LCmd(1, static_cast<uint8_t>(byte(rng))));
            f.insert(f.begin() + 6, payload.begin(), payload.end());
            f[4] = static_cast<uint8_t>(payload.size() + 1);
            if (pick(rng) == 0)
                f[4] = static_cast<uint8_t>(byte(rng)); // a lying length byte
            stream.insert(stream.end(), f.begin(), f.end());
            ++clean;
        }
    }
    for (size_t at = 0; at < stream.size();) {
        const size_t n = std::min(stream.size() - at, static_cast<size_t>(chunk(rng)));
        h.usb->DeliverInput(stream.data() + at, static_cast<uint32_t>(n));
        at += n;
        if (pick(rng) < 3)
            h.clock.Settle();
    }
    h.clock.Settle();
    EXPECT_GT(h.owner.frames.size(), clean / 4);
    for (const auto& f : h.owner.frames) {
        ASSERT_GE(f.frame.size(), kFrameOverhead + 1);
        EXPECT_LE(f.frame.size(), kMaxFrame);
        EXPECT_EQ(f.frame[0], 0x10);
        EXPECT_EQ(f.frame[1], 0x02);
        EXPECT_GE(f.frame[4], 1);
        EXPECT_EQ(f.frame.size(), f.frame[4] + kFrameOverhead);
    }
}

TEST(Assembler, ModeSwitchInsideABlockStartsAfresh) {
    // Half a 64-byte block, then the link turns framed: the frames after it are still found.
    LFrameAssembler a;
    std::vector<BSTM> got;
    const auto take = [&got](const BSTM& f, LFrameFound) { got.push_back(f); };
    for (int i = 0; i < 30; ++i)
        a.Push(1, false, take);
    EXPECT_TRUE(got.empty());
    const BSTM r = Reply(7);
    for (int n = 0; n < 3; ++n)
        for (uint8_t b : r)
            a.Push(b, true, take);
    EXPECT_EQ(got, std::vector<BSTM>(3, r));

    // Reset drops a partial frame of an earlier connection.
    got.clear();
    for (size_t i = 0; i < 5; ++i)
        a.Push(r[i], true, take);
    a.Reset();
    for (uint8_t b : r)
        a.Push(b, true, take);
    EXPECT_EQ(got, std::vector<BSTM>{r});
}

// A frame kept across a try (it could still become the answer) that turns out not whole: the answer to the
// try, whose start it swallowed, is found, and only the frame begun before the try is marked so.
TEST(Assembler, AFrameKeptAcrossATryGivesBackTheNextAnswer) {
    BSTM block = {0x10, 0x02, 0x01, 0x00, 52, 36, 7};
    block.resize(57, 0x20);
    block.insert(block.end(), {0x10, 0x03, 0});
    block.back() = FrameCheckByte(block.data(), block.size() - 1);
    BSTM lost = block;
    lost.erase(lost.begin() + 30);
    LFrameAssembler a;
    std::vector<std::pair<BSTM, bool>> got;
    const auto take = [&got](const BSTM& f, LFrameFound found) { got.emplace_back(f, found.earlier); };
    for (uint8_t b : lost)
        a.Push(b, true, take);
    a.KeepAcrossTry();
    EXPECT_TRUE(a.BeganBeforeLastTry());
    for (uint8_t b : block)
        a.Push(b, true, take);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].first, Cat({lost, {0x10}}));
    EXPECT_TRUE(got[0].second);
    EXPECT_EQ(got[1].first, block);
    EXPECT_FALSE(got[1].second);
    EXPECT_FALSE(a.BeganBeforeLastTry());

    // Given back part way in (its header says it is not the answer): the frame it swallowed is found.
    got.clear();
    for (size_t i = 0; i < 4; ++i)
        a.Push(block[i], true, take);
    a.KeepAcrossTry();
    for (uint8_t b : Reply(3))
        a.Push(b, true, take);
    EXPECT_TRUE(got.empty());
    a.GiveBack(take);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].first, Reply(3));
    EXPECT_FALSE(got[0].second);
}

// An answer cut short and kept across the try, as it could still become the answer, runs into what the
// unit sends next; with a DLE ETX where its length byte ends it, it is framed right by chance. Then it holds
// what one frame cannot, its own header again or whole frames that check, and it is not the unit's frame:
// what it swallowed is searched again, and the answer to the try is found. Cut at its middle and sent
// again whole, its two halves cancel out in the check byte too, and it is not handed over at all. The very
// same bytes begun after the request last went are one frame as the unit sent it: only the moment a frame
// began, never what its payload holds, makes it suspect.
TEST(Assembler, AFrameThatRanIntoTheNextAnswerIsFoundOnlyAcrossATry) {
    const auto blockWithEnd = [](size_t at) {
        BSTM f = {0x10, 0x02, 0x01, 0x00, 52, 36, 6};
        for (uint8_t i = 0; f.size() < 57; ++i)
            f.push_back(static_cast<uint8_t>(0x20 + i % 5));
        f[at] = 0x10;
        f[at + 1] = 0x03;
        f.insert(f.end(), {0x10, 0x03, 0});
        f.back() = FrameCheckByte(f.data(), f.size() - 1);
        return f;
    };
    struct Got {
        BSTM frame;
        bool earlier, framedRight;
        bool operator==(const Got&) const = default;
    };
    const BSTM thirtyOne = blockWithEnd(26), halves = blockWithEnd(27);
    const BSTM cutBlock = {0x10, 0x02, 0x01, 0x00, 52, 36, 7, 0x20, 0x20, 0x20}; // wants 60 bytes
    const BSTM fiveReplies = Cat({Reply(2), Reply(3), Reply(4), Reply(5), Reply(6)});
    const BSTM thirtyOneCut(thirtyOne.begin(), thirtyOne.begin() + 31);
    const BSTM halvesCut(halves.begin(), halves.begin() + 30);
    const struct {
        const char* what;
        BSTM before, after; // the try goes between them
        std::vector<Got> acrossATry;
    } cases[] = {
        {"framed right by the next answer's DLE ETX",
         thirtyOneCut,
         thirtyOne,
         {{Cat({thirtyOneCut, BSTM(thirtyOne.begin(), thirtyOne.begin() + 29)}), true, false},
          {thirtyOne, false, true}}},
        {"cut at its middle, its halves checking by chance", halvesCut, halves, {{halves, false, true}}},
        {"whole frames swallowed",
         cutBlock,
         fiveReplies,
         {{Cat({cutBlock, fiveReplies}), true, false},
          {Reply(2), false, true},
          {Reply(3), false, true},
          {Reply(4), false, true},
          {Reply(5), false, true},
          {Reply(6), false, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool tried : {true, false}) {
            LFrameAssembler a;
            std::vector<Got> got;
            const auto take = [&got](const BSTM& f, LFrameFound found) {
                got.push_back({f, found.earlier, found.framedRight});
            };
            for (uint8_t b : c.before)
                a.Push(b, true, take);
            if (tried)
                a.KeepAcrossTry();
            for (uint8_t b : c.after)
                a.Push(b, true, take);
            if (tried) {
                EXPECT_EQ(got, c.acrossATry);
                continue;
            }
            const BSTM all = Cat({c.before, c.after});
            ASSERT_FALSE(got.empty());
            EXPECT_EQ(got[0], (Got{BSTM(all.begin(), all.begin() + 60), false, true}));
        }
    }
}
