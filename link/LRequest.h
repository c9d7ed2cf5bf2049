#pragma once
// The fate of the request in a transport's send buffer, decided in one place. A request has one budget:
// it is written at most resend limit + 1 times, whatever sends it again (its reply timeout, an answer
// that was no answer, an answer spoilt only in its check byte); once every try has gone unanswered it is
// a lost reply (USB first lets its silent timeouts pass). An answer still arriving when the last try runs
// out gets one timeout more to complete: a unit slower than the timeout is not cut off mid-answer.
//
// Pure state and decisions: the transport holds one under its state lock and acts on what they return.

class LRequest {
public:
    enum class Phase {
        Idle,     // nothing written yet
        Awaiting, // written; its answer may still come
        NoAnswer, // what came for the last write answered nothing: nothing is due until it goes again
        Spoilt,   // its answer came with only the check byte wrong: it goes again as soon as it can
        Lost,     // every try went unanswered, and that was reported
    };
    enum class Step { None, WriteAgain, ReportLost };

    Phase State() const { return phase_; }
    int Writes() const { return writes_; }
    // Something came for the last write and was no answer to it.
    bool Unanswered() const { return phase_ == Phase::NoAnswer || phase_ == Phase::Spoilt; }
    bool AskNow() const { return phase_ == Phase::Spoilt; }
    bool GivenUp() const { return phase_ == Phase::Lost; }

    // A new request goes out: its first try.
    void Start() {
        *this = LRequest();
        phase_ = Phase::Awaiting;
        writes_ = 1;
    }
    // What came answered nothing; the timeout decides what follows.
    void NoAnswer() {
        if (phase_ == Phase::Awaiting)
            phase_ = Phase::NoAnswer;
    }
    // The answer came spoilt in its check byte alone: asked again at once, while a try is left.
    void Spoilt() {
        if (phase_ == Phase::Awaiting || phase_ == Phase::NoAnswer)
            phase_ = Phase::Spoilt;
    }

    // The at-once re-ask: true when it writes (a try is used); with none left it waits for its timeout.
    bool TakeAskNow(int limit) {
        if (phase_ != Phase::Spoilt)
            return false;
        if (writes_ > limit) {
            phase_ = Phase::NoAnswer;
            return false;
        }
        ++writes_;
        phase_ = Phase::Awaiting;
        return true;
    }

    // The reply timeout ran out while the request was awaited. `silentTimeouts`: how many timeouts pass
    // once no try is left before the loss is reported (USB); `answerArriving`: a frame that can still be
    // the answer is part way in.
    Step OnTimeout(int limit, int silentTimeouts, bool answerArriving) {
        switch (phase_) {
        case Phase::Idle:
            return Step::None;
        case Phase::Lost:
            // Nothing is written any more; the loss is reported again every as many timeouts as it took.
            if (++silent_ < limit + 1 + silentTimeouts)
                return Step::None;
            silent_ = 0;
            return Step::ReportLost;
        default:
            break;
        }
        if (writes_ <= limit) {
            ++writes_;
            phase_ = Phase::Awaiting;
            return Step::WriteAgain;
        }
        if (silent_ < silentTimeouts) {
            ++silent_;
            return Step::None;
        }
        if (answerArriving && !grace_) {
            grace_ = true;
            return Step::None;
        }
        phase_ = Phase::Lost;
        silent_ = 0;
        return Step::ReportLost;
    }

private:
    Phase phase_ = Phase::Idle;
    int writes_ = 0;     // times written, the first write included
    int silent_ = 0;     // timeouts let pass with no try left, or since the loss was reported
    bool grace_ = false; // the extra timeout for an answer still arriving has been given
};
