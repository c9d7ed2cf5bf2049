#pragma once
// One exchange with the unit: a request and the answer it awaits. The unit's answers name no request,
// so one garbled byte can make any frame look like any answer. A frame is therefore taken only as the
// whole answer to the request in flight: from the unit addressed, under the code that answers this
// request, naming the number the request asked for where the answer repeats it, and of the answer's
// size. What each request awaits is written here, once.
//
// A byte garbled inside the payload passes all of that; the check byte catches it. An answer whose check
// byte does not match is no answer, unless it comes back byte for byte the same once its request has
// been asked again: a garbled line does not repeat itself, a unit that computes the byte otherwise does.

#include <cstddef>
#include <cstdint>

#include "link/LCmd.h"

// What answers one request.
struct LAwaitedAnswer {
    enum class Size { AtLeast, Exactly };

    // False: the request gets no answer at all (a processor reset, a release).
    bool answered = true;
    uint8_t code = MCS_ACK;
    // The answer's payload byte 0 repeats the request's (a block, a preset name, a lock).
    bool sameNumber = false;
    size_t size = 0;
    Size sizeRule = Size::AtLeast;
    // The payload size the unit sends: a frame still arriving under another length byte cannot become
    // the answer.
    size_t sent = 0;
    // False: an answer that did not come is not asked for again (a level poll: the next poll asks).
    bool askedAgain = true;
    // False: the answer is taken whatever its check byte. Only the probe's: its answer tells no more than
    // that the unit is there, and it goes out with no resend left, so a unit that computes the byte
    // otherwise would never be found.
    bool checkByteCounts = true;
};

class LExchange {
public:
    // Nothing in flight: no frame answers it.
    LExchange() = default;
    // The request as it went out (its frame).
    explicit LExchange(BSTM request);

    bool InFlight() const { return request_.size() > 5; }
    const BSTM& Request() const { return request_; }
    // The request's command code; 0 when nothing is in flight.
    uint8_t RequestCode() const { return InFlight() ? request_[5] : 0; }
    const LAwaitedAnswer& Awaited() const { return awaited_; }

    // Whether the frame is the whole answer to the request.
    bool Answers(const BSTM& frame) const;
    // Whether the bytes of a frame still arriving can yet become the whole answer: its device ID, length,
    // code and number those of the answer, as far as they have arrived.
    bool MayBecomeAnswer(const BSTM& partial) const;
    // Whether the request goes again when what came was no answer.
    bool AskedAgain() const { return awaited_.askedAgain; }

    // Whether the frame's check byte may be believed: it matches, or the frame is the one that last came
    // with a mismatch, come again after the request was asked again (`askedSince`). A mismatch not taken
    // is remembered only when the assembler vouches for the frame as one of the unit's (`remember`: framed
    // right, begun after the request last went) and it is framed right from the unit addressed. A
    // request that is not asked again takes no mismatch: its answer is dropped.
    bool CheckByteTaken(const BSTM& frame, bool askedSince, bool remember);

    // What a request with this frame awaits.
    static LAwaitedAnswer AwaitedAnswerOf(const BSTM& request);

private:
    BSTM request_;
    LAwaitedAnswer awaited_;
    BSTM mismatched_; // the last frame that came with a mismatched check byte
};
