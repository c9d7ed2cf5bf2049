#pragma once
// Timing of user events for the benchmarks: a sample is one event, from its start until what it should
// show has been painted, in milliseconds; the figures are quantiles of the samples, and ratios to a
// reference timed in turn with the program.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace benchstep {

inline double Quantile(std::vector<double> v, double q) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const double pos = q * static_cast<double>(v.size() - 1);
    const auto lo = static_cast<size_t>(std::floor(pos));
    const auto hi = std::min(v.size() - 1, lo + 1);
    return v[lo] + (pos - static_cast<double>(lo)) * (v[hi] - v[lo]);
}

// Counts the paint events a widget receives while it is watched.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* w) : FWidget(w) { w->installEventFilter(this); }
    ~PaintCounter() override {
        if (FWidget)
            FWidget->removeEventFilter(this);
    }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }

private:
    QPointer<QWidget> FWidget; // the window may go first
};

// Runs the event loop until `cond` holds; false once `limitMs` have passed.
inline bool WaitUntil(const std::function<bool()>& cond, int limitMs = 5000) {
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > limitMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The event loop after an event: until `painted` holds, then once more over what the event posted, so
// that what one side of a comparison leaves behind is not timed as the next side's.
inline bool PaintedAndSettled(const std::function<bool()>& painted) {
    if (!WaitUntil(painted))
        return false;
    QApplication::processEvents();
    return true;
}

// Makes `w`'s window the active one, as a click on it would, and lets what the focus change repaints
// paint: where sides in windows of their own take keys, each takes them with its focused widget focused.
inline bool Activate(QWidget* w) {
    QWidget* window = w->window();
    if (QApplication::activeWindow() != window) {
        window->activateWindow();
        if (!WaitUntil([&] { return QApplication::activeWindow() == window; }))
            return false;
    }
    QApplication::processEvents();
    return true;
}

// Runs the event loop for `ms` milliseconds.
inline void Idle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 1);
}

// The samples of a comparison: the program's side and its references, timed in turn (TimeInTurn) so that
// a change in the machine's load falls on every side alike. They are kept over every run of the
// benchmark (each of --benchmark_repetitions), cut into rounds; a ratio is the median of the rounds'
// ratios of medians, printed with its spread, so that no single round, and no single run, decides it.
class Comparison {
public:
    explicit Comparison(int roundEvents = 20) : FRoundEvents(roundEvents) {}

    // Starts a round: the samples that follow are compared with each other.
    void NewRound() { FRounds.emplace_back(); }
    // A sample of `name` (milliseconds, or any unit) in the round under way; none while warming up.
    void Add(const std::string& name, double value) {
        if (!FRecording)
            return;
        if (FRounds.empty())
            NewRound();
        FRounds.back()[name].push_back(value);
    }
    void SetRecording(bool on) { FRecording = on; }
    int RoundEvents() const { return FRoundEvents; }

    // Every sample of `name`, over all rounds.
    std::vector<double> All(const std::string& name) const {
        std::vector<double> all;
        for (const auto& round : FRounds)
            if (auto it = round.find(name); it != round.end())
                all.insert(all.end(), it->second.begin(), it->second.end());
        return all;
    }

    struct Ratio {
        double median = 0, low = 0, high = 0; // over the rounds: median, lowest, highest
        int rounds = 0;
    };
    // The ratio of `name`'s median to `reference`'s, round by round, over the rounds that have both.
    Ratio RatioOf(const std::string& name, const std::string& reference) const {
        std::vector<double> ratios;
        for (const auto& round : FRounds) {
            const auto a = round.find(name), b = round.find(reference);
            if (a == round.end() || b == round.end())
                continue;
            const double m = Quantile(b->second, 0.5);
            if (m > 0)
                ratios.push_back(Quantile(a->second, 0.5) / m);
        }
        Ratio r;
        r.rounds = static_cast<int>(ratios.size());
        if (!ratios.empty()) {
            r.median = Quantile(ratios, 0.5);
            r.low = *std::min_element(ratios.begin(), ratios.end());
            r.high = *std::max_element(ratios.begin(), ratios.end());
        }
        return r;
    }

private:
    int FRoundEvents;
    bool FRecording = false;
    std::vector<std::map<std::string, std::vector<double>>> FRounds;
};

// One line of figures: `name`'s median [10 %..90 %] over all rounds and, for each reference, the ratio of
// the medians round by round: their median [lowest..highest].
inline void PrintRow(const Comparison& c, const std::string& name,
                     const std::vector<std::string>& references = {}) {
    const std::vector<double> v = c.All(name);
    if (v.empty())
        return;
    std::printf("%-36s %9.3f ms [%.3f..%.3f]", name.c_str(), Quantile(v, 0.5), Quantile(v, 0.1),
                Quantile(v, 0.9));
    for (const std::string& reference : references) {
        const Comparison::Ratio r = c.RatioOf(name, reference);
        if (r.rounds > 0)
            std::printf("  %6.2fx [%.2f..%.2f] of %d rounds vs %s", r.median, r.low, r.high, r.rounds,
                        reference.c_str());
    }
    std::printf("\n");
}

// One side of a comparison: event(k) makes the k-th event and returns once what it should show is
// painted (false: it never was); prepare(k), where given, runs untimed before it.
struct Side {
    std::string name;
    std::function<bool(int k)> event;
    std::function<void(int k)> prepare = nullptr;
};

// Runs the sides' events in turn: `warmUp` of each untimed, then, at every iteration of the benchmark,
// one of each, the first side one further on each iteration, so that what one side leaves behind falls
// on each of the others alike. Each event is timed into `c` under its side's name, a new round every
// c.RoundEvents() iterations; the iteration's time is the first side's. An event that returns false ends
// the benchmark with `error`. With `pauseMs`, the event loop runs that long, untimed, before each event:
// edits spaced as a user's are, past a frame-rate hold, so that the figure is the work of one edit and
// not the wait for the next frame.
inline void TimeInTurn(benchmark::State& state, Comparison& c, const std::vector<Side>& sides, int warmUp,
                       const char* error = "not painted after the event", int pauseMs = 0) {
    c.SetRecording(false);
    for (int k = 0; k < warmUp; ++k)
        for (const Side& s : sides) {
            if (s.prepare)
                s.prepare(k);
            if (!s.event(k)) {
                state.SkipWithError(error);
                return;
            }
        }
    const size_t n = sides.size();
    int k = warmUp;
    size_t iteration = 0;
    for (auto _ : state) {
        if (iteration % static_cast<size_t>(std::max(1, c.RoundEvents())) == 0)
            c.NewRound();
        c.SetRecording(true);
        double first = 0;
        for (size_t j = 0; j < n; ++j) {
            const size_t s = (iteration + j) % n;
            if (pauseMs > 0 || sides[s].prepare) {
                state.PauseTiming();
                if (sides[s].prepare)
                    sides[s].prepare(k);
                Idle(pauseMs);
                state.ResumeTiming();
            }
            const auto start = std::chrono::steady_clock::now();
            const bool painted = sides[s].event(k);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            if (!painted) {
                c.SetRecording(false);
                state.SkipWithError(error);
                return;
            }
            c.Add(sides[s].name, took.count() * 1000.0);
            if (s == 0)
                first = took.count();
        }
        state.SetIterationTime(first);
        ++k;
        ++iteration;
    }
    c.SetRecording(false);
}

} // namespace benchstep
