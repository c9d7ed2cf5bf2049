// Idle memory after ten minutes of use: the editor's windows made as the program makes them, then a
// user's edits on the main window through the window system's event path (clicks on the page and band
// buttons, band handles dragged on the graphs, fader keys), compressed: ten minutes of a busy user's
// events, ten a second counting a drag's moves, each followed by a short run of the event loop (its
// deferral timers, the paint) rather than by the user's pause. Before and after, the program idles
// longer than it takes to let its caches go and its resident memory is read.
//
// The idle figure it is compared with is taken after a first tour that shows every page once (the
// band tables' rows and other controls made on first showing stay with the window, as they do for a
// user): what the ten minutes leave beyond it is what use costs an idle program.
#include <benchmark/benchmark.h>

#include "app/FMain.h"
#include "app/Registration.h"
#include "app/TimerComponent.h"
#include "controls/LMyFFTDrawHpLp6dB.h"
#include "panels/PkBmpButton.h"
#include "platform/gui/Forms.h"
#include "styled/StTrackBar.h"

#include "MainWindowBench.h"
#include "StepTiming.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace kv;

namespace {

constexpr int MINUTES = 10;
constexpr int EVENTS_PER_MINUTE = 600;
constexpr int SETTLE_MS = 2;  // the event loop after each event
constexpr int IDLE_MS = 3000; // idle before memory is read: the caches' release and 2 s more

const char* const CHANNELS[] = {"InA", "InB", "Out1", "Out2", "Out3", "Out4"};
const char* const PAGES[] = {"Gain", "InA",  "InB",  "Out1",  "Out2",   "Out3", "Out4",
                             "Geq",  "Gate", "Comp", "Limit", "Matrix", "Delay"};

double ResidentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident * sysconf(_SC_PAGESIZE)) / 1048576.0;
}

// A user at the main window: every event goes to the window, as the window system delivers it.
class User {
public:
    explicit User(TfmMain& main) : FMain(main), FWindow(main.Widget()->window()->windowHandle()) {}

    int events = 0;

    void ShowPage(const std::string& word) { ClickCentre(Get<TPkBmpButton>("pkbMenu" + word)); }

    // Each band of a channel's EQ: selected by its button, its handle dragged up and back, its gain
    // fader stepped by keys.
    void EditChannel(const std::string& ch, int round) {
        ShowPage(ch);
        auto* graph = Get<LMyFFTDrawHpLp6dB>("fftDraw" + ch);
        auto* gain = Get<TStTrackBar>("isEqGain" + ch);
        const int bands = ch.rfind("In", 0) == 0 ? 8 : 9; // the inputs have eight bands
        for (int band = 0; band < bands; ++band) {
            ClickCentre(Get<TPkBmpButton>("pkbEq" + std::to_string(band + 1) + ch));
            const TRect& page = graph->Page(LMyFFTDrawBase::prPlot).ScreenRect();
            const TPoint p = graph->GetBlockPos(band);
            const QPoint from(page.Left + p.X, page.Top + p.Y);
            const int dy = (round % 2 ? 3 : -3);
            Press(graph, from);
            for (int m = 1; m <= 4; ++m)
                Move(graph, from + QPoint(m, m * dy));
            for (int m = 3; m >= 0; --m)
                Move(graph, from + QPoint(m, m * dy));
            Release(graph, from);
            ClickCentre(gain);
            for (int k = 0; k < 4; ++k)
                Key(k % 2 ? Qt::Key_Down : Qt::Key_Up);
        }
    }

    // The gain page: each of its channel faders clicked and stepped.
    void EditGains() {
        ShowPage("Gain");
        for (const char* ch : CHANNELS) {
            ClickCentre(Get<TStTrackBar>(std::string("isGainBackup") + ch));
            for (int k = 0; k < 5; ++k)
                Key(k % 2 ? Qt::Key_Down : Qt::Key_Up);
        }
    }

private:
    template <class T> T* Get(const std::string& name) {
        T* c = FMain.Find<T>(name);
        if (!c)
            throw std::runtime_error("no control " + name);
        return c;
    }
    QPoint At(TControl* c, QPoint p) const { return c->Widget()->mapTo(c->Widget()->window(), p); }
    void Settle() {
        benchstep::Idle(SETTLE_MS);
        ++events;
    }
    void Press(TControl* c, QPoint p) {
        QTest::mousePress(FWindow, Qt::LeftButton, {}, At(c, p));
        Settle();
    }
    void Move(TControl* c, QPoint p) {
        QTest::mouseMove(FWindow, At(c, p));
        Settle();
    }
    void Release(TControl* c, QPoint p) {
        QTest::mouseRelease(FWindow, Qt::LeftButton, {}, At(c, p));
        Settle();
    }
    void ClickCentre(TControl* c) {
        const QPoint centre(c->Width() / 2, c->Height() / 2);
        Press(c, centre);
        Release(c, centre);
    }
    void Key(Qt::Key key) {
        QTest::keyClick(FWindow, key);
        Settle();
    }

    TfmMain& FMain;
    QWindow* FWindow;
};

struct Figures {
    double startMb = 0, touredMb = 0, usedMb = 0, seconds = 0;
    int events = 0, graphPaints = 0, gainChanges = 0;
} gFigures;

void BM_TenMinutesOfUse(benchmark::State& state) {
    TfmMain* main = nullptr;
    CreateEditorWindows([&] {
        main = dynamic_cast<TfmMain*>(Application->MainForm());
        // Offline: no search for a unit at start (it would open its window and try the ports).
        if (auto* search = main->Find<kv::TTimer>("tmStartConnect"))
            search->SetEnabled(false);
        main->Show();
    });
    if (!main) {
        state.SkipWithError("no main window");
        return;
    }
    benchstep::Idle(IDLE_MS);
    gFigures.startMb = ResidentMb();

    User user(*main);
    for (const char* page : PAGES)
        user.ShowPage(page);
    for (const char* ch : CHANNELS)
        user.EditChannel(ch, 0);
    benchstep::Idle(IDLE_MS);
    gFigures.touredMb = ResidentMb();

    // The graphs' paints and the gain page's faders' changes show that the events edited what they were
    // meant to.
    std::vector<std::unique_ptr<benchstep::PaintCounter>> graphPaints;
    for (const char* ch : CHANNELS)
        graphPaints.push_back(std::make_unique<benchstep::PaintCounter>(
            main->Find<LMyFFTDrawHpLp6dB>(std::string("fftDraw") + ch)->Widget()));
    for (const char* ch : CHANNELS) {
        auto* fader = main->Find<TStTrackBar>(std::string("isGainBackup") + ch);
        fader->OnChange = [change = fader->OnChange](TObject* sender) {
            ++gFigures.gainChanges;
            if (change)
                change(sender);
        };
    }
    user.events = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        for (int round = 1; user.events < MINUTES * EVENTS_PER_MINUTE; ++round) {
            for (const char* ch : CHANNELS)
                user.EditChannel(ch, round);
            user.EditGains();
            user.ShowPage(PAGES[round % std::size(PAGES)]);
        }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count());
    gFigures.seconds = took.count();
    gFigures.events = user.events;
    for (const auto& c : graphPaints)
        gFigures.graphPaints += c->paints;
    benchstep::Idle(IDLE_MS);
    gFigures.usedMb = ResidentMb();
}
BENCHMARK(BM_TenMinutesOfUse)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void PrintFigures() {
    std::printf("\nresident memory, idle %.1f s each time:\n", IDLE_MS / 1000.0);
    std::printf("  started                    %8.1f MB\n", gFigures.startMb);
    std::printf("  every page shown (idle)    %8.1f MB  (the idle figure)\n", gFigures.touredMb);
    std::printf("  after %d minutes of use    %8.1f MB  (%d events, %d graph paints, %d gain fader changes, "
                "in %.1f s): %+.2f MB, %s\n",
                MINUTES, gFigures.usedMb, gFigures.events, gFigures.graphPaints, gFigures.gainChanges,
                gFigures.seconds, gFigures.usedMb - gFigures.touredMb,
                gFigures.usedMb - gFigures.touredMb <= 1.0 ? "within 1 MB" : "MORE than 1 MB");
}

} // namespace

int main(int argc, char** argv) {
    return benchmain::Run(argc, argv, "idlememory", PrintFigures);
}
