#pragma once
// Entry points that feed arbitrary bytes to the parsers of what the unit and PC files send us. The
// libFuzzer programs in this folder call them, and the regular tests replay them on random input
// under the sanitizers.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "link/LCmd.h"
#include "link/LExchange.h"
#include "link/LLinkProc.h"
#include "link/LUnitControl.h"
#include "link/PresetFiles.h"
#include "platform/sys/HidDescriptor.h"
#include "tests/link/FakeHost.h"

namespace kvfuzz {

// A unit file of any content: either refused, or parsed with every used record in its own slot.
inline void UnitFile(const uint8_t* data, size_t size) {
    UnitDownload d;
    if (ParseUnitFile(std::string_view(reinterpret_cast<const char*>(data), size), d)) {
        for (int r = 1; r <= 20; ++r) {
            for (int b = 0; b < 15; ++b)
                (void)d.Block(r, b);
            if (d.IsUsed(r) && d.records[static_cast<size_t>(r - 1)][0] != r)
                __builtin_trap();
        }
    }
}

// A received frame (the assemblers deliver 10 02 ... of length byte + 8; anything else must not
// crash either), then its payload as every kind of reply the model stores.
inline void Reply(const uint8_t* data, size_t size) {
    BSTM frame(data, data + size);
    LCmd reply(frame);
    const BSTM& p = reply.Payload();
    if (p.size() > size)
        __builtin_trap();
    FakeHost host;
    LUnitControl model(host);
    model.StorePresetFlags(p);
    model.StoreCurrentPresetName(p);
    model.StoreUnitInfo(p);
    model.DecodeDump(p);
    model.StorePresetDump(size % 22, p); // slots outside 1..20 included
    model.StorePresetNameInDialogs(static_cast<int>(size % 23), p);
    // Judged as the answer to a request of every kind: an answer it takes is whole.
    const uint8_t number = size > 6 ? data[6] : 0;
    const uint8_t requests[] = {
        MCS_PROBE,       MCS_CURRENT_PRESET, MCS_READ_PARAMS, MCS_READ_PARAM_BLOCK, MCS_READ_PRESET_BLOCK,
        MCS_PRESET_NAME, MCS_LOCK_STATUS,    MCS_LEVELS,      MCS_DOWNLOAD,         MCS_KEEP_ALIVE};
    for (uint8_t code : requests) {
        const LExchange exchange(LCmd::ToFrame(CM_MCS_CMD(1, code, number)));
        if (!exchange.Answers(frame))
            continue;
        const LAwaitedAnswer& a = exchange.Awaited();
        if (reply.Code() != a.code || p.size() < a.size ||
            (a.sizeRule == LAwaitedAnswer::Size::Exactly && p.size() != a.size) ||
            (a.sameNumber && p[0] != number))
            __builtin_trap();
    }
}

// A received byte stream, cut by the assembler of every transport. The first byte chooses where the
// link switches from 64-byte blocks to frames (0: framed from the start, as the serial link is); the
// switch falls on a block boundary, as whole reports arrive before it. Every delivered frame starts
// with 10 02 and is exactly its length byte + 8 long; every block is 64 bytes.
inline void Assembler(const uint8_t* data, size_t size) {
    if (size == 0)
        return;
    const size_t switchAt = 1 + static_cast<size_t>(data[0] % 4) * 64;
    // With bit 2 of the first byte set, 0xA5 stands for the request going again with the frame part way
    // in kept, and 0x5A for that frame turning out not to be its answer (given back).
    const bool tries = (data[0] & 4) != 0;
    LFrameAssembler rx;
    size_t pushed = 0, frames = 0;
    bool framed = false;
    const auto take = [&](const BSTM& f, LFrameFound) {
        // Every frame keeps at least its first byte for good: re-searching what it gave back never
        // makes more frames than bytes came in.
        if (++frames > pushed)
            __builtin_trap();
        if (!framed) {
            if (f.size() != 64)
                __builtin_trap();
            return;
        }
        if (f.size() < 9 || f[0] != 0x10 || f[1] != 0x02 || f[4] == 0 || f.size() != f[4] + kFrameOverhead)
            __builtin_trap();
        LCmd reply(f);
        if (reply.Payload().size() > f.size())
            __builtin_trap();
    };
    for (size_t i = 1; i < size; ++i) {
        framed = data[0] % 4 == 0 || i >= switchAt;
        ++pushed;
        rx.Push(data[i], framed, take);
        if (tries && data[i] == 0xA5)
            rx.KeepAcrossTry();
        if (tries && data[i] == 0x5A && rx.BeganBeforeLastTry())
            rx.GiveBack(take);
        if (framed && rx.Partial().size() > kMaxFrame)
            __builtin_trap();
    }
}

// Clean frames of any content, one after the other on the line: the assembler hands over each exactly as
// it was sent, as framed right, whatever its payload holds (nothing is escaped, so a payload may hold DLE
// STX, DLE ETX, a header or whole frames). The input is read as frames: a length byte (any but 0), a
// code and as many payload bytes as the length byte asks, as far as the input goes.
inline void CleanFrames(const uint8_t* data, size_t size) {
    std::vector<BSTM> sent;
    BSTM line;
    for (size_t at = 0; at < size;) {
        const size_t length = std::max<size_t>(data[at++], 1);
        BSTM f = {kFrameDle, kFrameStx, 0x01, 0x00, static_cast<uint8_t>(length)};
        for (size_t i = 0; i < length; ++i)
            f.push_back(at < size ? data[at++] : 0x10);
        f.insert(f.end(), {kFrameDle, kFrameEtx});
        f.push_back(FrameCheckByte(f.data(), f.size()));
        line.insert(line.end(), f.begin(), f.end());
        sent.push_back(std::move(f));
    }
    LFrameAssembler rx;
    std::vector<BSTM> got;
    const auto take = [&](const BSTM& f, LFrameFound found) {
        if (found.earlier || !found.framedRight)
            __builtin_trap();
        got.push_back(f);
    };
    for (uint8_t b : line)
        rx.Push(b, true, take);
    if (got != sent || !rx.Partial().empty())
        __builtin_trap();
}

// A report descriptor of any content: either refused, or parsed into collections that nest properly and
// report lengths that hold every item.
inline void ReportDescriptor(const uint8_t* data, size_t size) {
    kv::sys::HidReportInfo info;
    if (!kv::sys::ParseReportDescriptor(data, size, info))
        return;
    for (size_t i = 0; i < info.collections.size(); ++i) {
        if (info.collections[i].parent >= static_cast<int>(i))
            __builtin_trap();
    }
    const uint16_t lengths[3] = {info.inputLength, info.outputLength, info.featureLength};
    for (const auto& item : info.items) {
        if (item.kind < 0 || item.kind > 2 || (!info.numbered && item.reportId != 0))
            __builtin_trap();
        const uint64_t bytes = (uint64_t{item.bitSize} * item.count + 7) / 8 + 1;
        if (lengths[item.kind] < bytes)
            __builtin_trap();
    }
}

} // namespace kvfuzz
