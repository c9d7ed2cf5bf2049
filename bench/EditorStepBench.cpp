// What a user feels on the channel editors' pages, from the input event to the pixels on screen:
// - a gain fader step on Out1, alone: an arrow key to the window with the fader focused, until the fader
//   and its value box are painted;
// - the same step with all four outputs linked, until the four faders and the four boxes are painted;
// - a drag step of a delay indicator, until its line is painted;
// - a click on a matrix route button, until the routing diagram is painted again;
// - a compressor threshold step on Out1, until its transfer curve is painted again, with the steps spaced
//   past the plot's frame-rate hold (60 per second), so that the figure is the work of a step and not
//   the wait for the next frame.
// The fader steps have references made as a plain Qt program would make the same controls: the faders
// as plain QSliders, the value boxes as plain QLabels, at the same places in a window of the main
// window's size (BareWindow.h). The same key goes to the window, the focused slider moves (and, linked,
// moves the other three) and the labels take their texts, until all of them are painted. The sliders
// draw aliased, as the faders do. The fader's own painting (its widget's paint events) is kept as a
// figure of its own.
// The delay and matrix steps are compared with the first bare reference, a plain window of the main
// window's size where a slider moves and four value labels take their texts.
// The compressor step has a reference of its own: a plain widget of the plot's size that paints the same
// picture (the plot's background and data view, its grid and tick labels where the plot puts them, the
// transfer curve and the threshold point) with QPainter, each step with the curve's new points. The
// window draws the curve one millisecond after the edit (its one-shot timer tmCompDisp, which lets a
// burst of edits draw one curve); a reference without that wait would count the millisecond against the
// plot. So the step is compared twice, each against what does the same work:
// - from the event to the pixels, against the bare drawing behind the same 1 ms one-shot timer;
// - from the curve's hand-over (the timer firing) to the pixels, against the bare drawing from its new
//   points to its pixels.
// Each step and its reference are timed in turn, event by event, with both windows shown; before a key,
// untimed, its window is made the active one. The ratios are medians of rounds (StepTiming.h).
#include <benchmark/benchmark.h>

#include "app/FMain.h"
#include "app/TimerComponent.h"
#include "link/LUnitControl.h"
#include "panels/PkBmpButton.h"
#include "platform/gui/Forms.h"
#include "platform/gui/StdPanels.h"
#include "plot/gPlotAxis.h"
#include "plot/gPlotChannel.h"
#include "plot/gPlotDataView.h"
#include "plot/gXYPlot.h"
#include "plot/gXYPlotChannel.h"
#include "styled/RoundControls.h"
#include "styled/StTrackBar.h"

#include "BareWindow.h"
#include "MainWindowBench.h"
#include "StepTiming.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QSlider>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace kv;
using benchstep::PaintCounter;

namespace {

constexpr int EVENTS = 120;
constexpr int WARM_UP = 5;
// Past the plot's frame-rate hold of 1000 / 60 ms, twice: one step changes the plot several times, and
// the frame-rate hold must have ended before the next step so that it paints at once.
constexpr int PLOT_STEP_PAUSE_MS = 40;

benchstep::Comparison gSteps; // milliseconds per event

// The steps' figures, by sample name.
constexpr const char* BARE_QT = "bare Qt";
constexpr const char* GAIN_STEP = "gain step, one fader";
constexpr const char* GAIN_FADER_PAINT = "  the fader's own paints";
constexpr const char* BARE_GAIN_STEP = "bare slider + label";
constexpr const char* LINKED_STEP = "gain step, 4 outputs linked";
constexpr const char* BARE_LINKED_STEP = "bare 4 sliders + 4 labels";
constexpr const char* COMP_STEP = "compressor threshold step";
constexpr const char* COMP_HAND_OVER = "  its curve hand-over to pixels";
constexpr const char* BARE_DEFERRED = "bare transfer plot, 1 ms deferral";
constexpr const char* BARE_HAND_OVER = "  its points to pixels";
constexpr const char* DELAY_STEP = "delay drag step";
constexpr const char* MATRIX_CLICK = "matrix route click";
// The rows printed: each figure and the reference it is compared with (none: itself a reference).
const std::pair<const char*, const char*> ROWS[] = {
    {GAIN_STEP, BARE_GAIN_STEP}, {GAIN_FADER_PAINT, GAIN_STEP},
    {BARE_GAIN_STEP, nullptr},   {LINKED_STEP, BARE_LINKED_STEP},
    {BARE_LINKED_STEP, nullptr}, {DELAY_STEP, BARE_QT},
    {MATRIX_CLICK, BARE_QT},     {BARE_QT, nullptr},
    {COMP_STEP, BARE_DEFERRED},  {COMP_HAND_OVER, BARE_HAND_OVER},
    {BARE_DEFERRED, nullptr},    {BARE_HAND_OVER, nullptr}};

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

bool PaintedAfter(const PaintCounter& counter, int before) {
    return benchstep::WaitUntil([&] { return counter.paints > before; });
}

// A side whose event is painted once `counter` saw a paint after it.
template <class Event>
benchstep::Side Painted(const std::string& name, const PaintCounter& counter, Event event) {
    return {name, [&counter, event](int k) {
                const int before = counter.paints;
                event(k);
                return PaintedAfter(counter, before);
            }};
}

void TimeInTurn(benchmark::State& state, const std::vector<benchstep::Side>& sides, int pauseMs = 0) {
    benchstep::TimeInTurn(state, gSteps, sides, WARM_UP, "not painted after the event", pauseMs);
}

TfmMain* OpenMain(const char* page) {
    auto* main = Application->CreateForm<TfmMain>();
    main->Show();
    auto* button = main->Find<TPkBmpButton>(std::string("pkbMenu") + page);
    button->Click();
    button->SetDown(true);
    QApplication::processEvents();
    return main;
}

// The first bare reference: a plain window of the main window's size where a slider moves and four
// value labels take their texts.
struct BareQt {
    QWidget window;
    QSlider slider{Qt::Vertical, &window};
    std::vector<std::unique_ptr<QLabel>> labels;
    std::unique_ptr<PaintCounter> counter;

    BareQt() {
        window.resize(1118, 720);
        slider.setGeometry(20, 400, 26, 132);
        slider.setRange(-280, 120);
        for (int i = 0; i < 4; ++i) {
            labels.push_back(std::make_unique<QLabel>(&window));
            labels.back()->setGeometry(100 + 150 * i, 560, 84, 22);
        }
        window.show();
        QApplication::processEvents();
        counter = std::make_unique<PaintCounter>(labels.back().get());
    }
    benchstep::Side Side() {
        return Painted(BARE_QT, *counter, [this](int k) {
            const int p = -100 + (k % 2 ? 40 : 0) + k % 37;
            slider.setValue(p);
            for (auto& label : labels)
                label->setText(QString::number(p * 0.1, 'f', 1) + QStringLiteral("dB"));
        });
    }
};

// A key as the window system delivers it: to the window, which hands it to its focused widget.
void SendKey(QWidget* window, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(window->windowHandle(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(window->windowHandle(), &release);
}

// Up on even steps, Down on odd ones: the value goes one step and back, and changes at every key.
int StepKey(int k) {
    return k % 2 ? Qt::Key_Down : Qt::Key_Up;
}

// Paint counters of several widgets: a step is painted once each of them has painted after it began.
class PaintWatch {
public:
    explicit PaintWatch(const std::vector<QWidget*>& widgets) {
        for (QWidget* w : widgets)
            FCounters.push_back(std::make_unique<PaintCounter>(w));
    }
    void Mark() {
        FBefore.clear();
        for (const auto& c : FCounters)
            FBefore.push_back(c->paints);
    }
    bool AllPainted() const {
        return benchstep::WaitUntil([&] {
            for (size_t i = 0; i < FCounters.size(); ++i)
                if (FCounters[i]->paints <= FBefore[i])
                    return false;
            return true;
        });
    }

private:
    std::vector<std::unique_ptr<PaintCounter>> FCounters;
    std::vector<int> FBefore;
};

// Keeps how long a widget's paint events take, each handled inside the filter. Installed before any
// counter on the same widget, so that the counters (which run first) still see every paint.
class PaintTimer : public QObject {
public:
    explicit PaintTimer(QWidget* w) : FWidget(w) { w->installEventFilter(this); }
    ~PaintTimer() override {
        if (FWidget)
            FWidget->removeEventFilter(this);
    }
    double ms = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Paint || FInside)
            return false;
        FInside = true;
        const auto start = Clock::now();
        o->event(e);
        ms += MsSince(start);
        FInside = false;
        return true;
    }

private:
    QPointer<QWidget> FWidget;
    bool FInside = false;
};

// The controls of a fader step (the faders first, then the value boxes) and a plain Qt copy of them: a
// fader as a slider, a value box as a label, each a child of the window at the control's place in it.
struct BareCopy {
    benchbare::Plan plan;
    std::vector<std::pair<int, int>> ranges; // the faders' ranges and
    std::vector<int> positions;              // positions
    std::vector<std::string> texts;          // the boxes' texts
};

BareCopy CopyOf(TfmMain& main, const std::vector<TStTrackBar*>& faders,
                const std::vector<TRoundEdit*>& boxes) {
    BareCopy copy;
    QWidget* window = main.Widget();
    copy.plan.width = window->width();
    copy.plan.height = window->height();
    const auto add = [&](const QWidget* w, const char* kind) {
        benchbare::Item item;
        item.kind = kind;
        const QPoint at = w->mapTo(window, QPoint(0, 0));
        item.x = at.x(), item.y = at.y(), item.w = w->width(), item.h = w->height();
        copy.plan.items.push_back(item);
    };
    for (TStTrackBar* f : faders) {
        add(f->Widget(), "slider");
        copy.ranges.emplace_back(f->Min(), f->Max());
        copy.positions.push_back(f->Position());
    }
    for (TRoundEdit* b : boxes) {
        add(b->Widget(), "label");
        copy.texts.push_back(b->Text());
    }
    return copy;
}

// The plain Qt copy of a gain step: the same key to its window with the first slider focused, which moves
// the other sliders and sets the labels' texts, until every slider and label is painted.
class BareGainStep {
public:
    explicit BareGainStep(const BareCopy& copy) : FWindow(copy.plan) {
        const size_t faders = copy.ranges.size();
        std::vector<QWidget*> watched;
        for (size_t i = 0; i < copy.plan.items.size(); ++i) {
            QWidget* w = FWindow.Made(static_cast<int>(i));
            watched.push_back(w);
            if (i < faders) {
                auto* slider = static_cast<QSlider*>(w);
                slider->setRange(copy.ranges[i].first, copy.ranges[i].second);
                slider->setValue(copy.positions[i]);
                FSliders.push_back(slider);
            } else {
                auto* label = static_cast<QLabel*>(w);
                label->setText(QString::fromStdString(copy.texts[i - faders]));
                FLabels.push_back(label);
            }
        }
        QObject::connect(FSliders[0], &QSlider::valueChanged, [this](int v) {
            for (size_t i = 1; i < FSliders.size(); ++i)
                FSliders[i]->setValue(v);
            const QString text = QString::number((v - 600) * 0.1, 'f', 1) + QStringLiteral("dB");
            for (QLabel* label : FLabels)
                label->setText(text);
        });
        FWindow.show();
        FSliders[0]->setFocus();
        benchstep::Idle(50);
        FWatch = std::make_unique<PaintWatch>(watched);
    }
    bool Step(int k) {
        FWatch->Mark();
        SendKey(&FWindow, StepKey(k));
        return FWatch->AllPainted();
    }
    QWidget* Window() { return &FWindow; }

private:
    benchbare::Window FWindow;
    std::vector<QSlider*> FSliders;
    std::vector<QLabel*> FLabels;
    std::unique_ptr<PaintWatch> FWatch;
};

// A gain step on Out1's fader of the gain page, with `linked` outputs linked to it (the key to the window
// with the fader focused, until each fader and box that moves is painted), in turn with its plain copy.
void GainStep(benchmark::State& state, const char* name, const char* bareName, int linked) {
    TfmMain* main = OpenMain("Gain");
    for (int c = 2; c <= 5; ++c)
        main->UnitControl()->SetLinkMask(c, c - 2 < linked ? static_cast<uint16_t>((1 << linked) - 1) : 0);
    std::vector<TStTrackBar*> faders;
    std::vector<TRoundEdit*> boxes;
    for (int i = 1; i <= linked; ++i) {
        faders.push_back(main->Find<TStTrackBar>("isGainBackupOut" + std::to_string(i)));
        boxes.push_back(main->Find<TRoundEdit>("cvdGainBackupOut" + std::to_string(i)));
    }
    std::vector<QWidget*> watched;
    for (TStTrackBar* f : faders)
        watched.push_back(f->Widget());
    for (TRoundEdit* b : boxes)
        watched.push_back(b->Edit()->Widget());
    PaintTimer faderPaints(faders[0]->Widget());
    PaintWatch watch(watched);
    faders[0]->SetFocus();
    QApplication::processEvents();
    BareGainStep bare(CopyOf(*main, faders, boxes));
    QWidget* window = main->Widget();
    TimeInTurn(state, {{name,
                        [&](int k) {
                            watch.Mark();
                            const double before = faderPaints.ms;
                            SendKey(window, StepKey(k));
                            const bool painted = watch.AllPainted();
                            if (linked == 1)
                                gSteps.Add(GAIN_FADER_PAINT, faderPaints.ms - before);
                            return painted && faders[0]->Focused();
                        },
                        [&](int) { benchstep::Activate(window); }},
                       {bareName, [&](int k) { return bare.Step(k); },
                        [&](int) { benchstep::Activate(bare.Window()); }}});
    main->Hide();
    delete main;
}

void BM_GainStep(benchmark::State& state) {
    GainStep(state, GAIN_STEP, BARE_GAIN_STEP, 1);
}

void BM_LinkedGainStep(benchmark::State& state) {
    GainStep(state, LINKED_STEP, BARE_LINKED_STEP, 4);
}

void BM_DelayDragStep(benchmark::State& state) {
    TfmMain* main = OpenMain("Delay");
    auto* line = main->Find<TLabel>("lbDelayLineOut1");
    const int mid = line->Height() / 2;
    line->MouseDown(TMouseButton::mbLeft, {}, 15, mid);
    PaintCounter counter(line->Widget());
    BareQt bare;
    TimeInTurn(state,
               {Painted(DELAY_STEP, counter, [&](int k) { line->MouseMove({}, 20 + (k * 37) % 380, mid); }),
                bare.Side()});
    line->MouseUp(TMouseButton::mbLeft, {}, 20, mid);
    main->Hide();
    delete main;
}

void BM_MatrixRouteClick(benchmark::State& state) {
    TfmMain* main = OpenMain("Matrix");
    auto* route = main->Find<TPkBmpButton>("pkbBMatrixOut1");
    PaintCounter counter(main->Find<TControl>("pkgFftMatrix")->Widget());
    BareQt bare;
    TimeInTurn(state, {Painted(MATRIX_CLICK, counter,
                               [&](int) {
                                   route->MouseDown(TMouseButton::mbLeft, {}, 2, 2);
                                   route->MouseUp(TMouseButton::mbLeft, {}, 2, 2);
                               }),
                       bare.Side()});
    main->Hide();
    delete main;
}

// What the compressor page's plot shows, taken from the plot once it has painted: the bare reference
// draws exactly this.
struct TransferPicture {
    QSize size;
    QColor background, viewBackground, grid, curve, point, text;
    QRect view;
    QFont font;
    struct Label {
        QPoint at;
        QString text;
        bool vertical; // a line across the view at `at`'s x (else at its y)
    };
    std::vector<Label> labels;
    double xMin = -100, xMax = 20, yMin = -100, yMax = 20;
};

TransferPicture PictureOf(TgXYPlot& plot) {
    TransferPicture p;
    p.size = QSize(plot.Width(), plot.Height());
    p.background = QColor::fromRgb(ToQRgb(plot.BackGroundColor()));
    TgPlotDataView* view = plot.GetDataView(0);
    p.viewBackground = QColor::fromRgb(ToQRgb(view->BackgroundColor()));
    const TRect r = view->DrawRect();
    p.view = QRect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom));
    p.grid = QColor::fromRgb(ToQRgb(view->GridLineColor()));
    p.curve = QColor::fromRgb(ToQRgb(plot.GetXYChannel(0)->Color()));
    p.point = QColor::fromRgb(ToQRgb(plot.GetXYChannel(1)->Color()));
    p.text = QColor(Qt::black);
    p.font = QFont(QStringLiteral("DejaVu Sans"));
    p.font.setPixelSize(11);
    for (int axis = 0; axis < 2; ++axis) {
        TgPlotAxis* a = axis == 0 ? plot.GetXAxis(0) : plot.GetYAxis(0);
        if (axis == 0)
            p.xMin = a->Min(), p.xMax = a->Min() + a->Span();
        else
            p.yMin = a->Min(), p.yMax = a->Min() + a->Span();
        for (int i = 0; i < a->TickListCount(); ++i) {
            const TgPlotTick& t = a->Tick(i);
            if (!t.Show)
                continue;
            const QPoint at = axis == 0 ? QPoint(t.PositionPixels, p.view.bottom() + 4)
                                        : QPoint(p.view.left() - 4, t.PositionPixels);
            p.labels.push_back({at, QString::fromStdString(t.Text), axis == 0});
        }
    }
    return p;
}

// A plain widget painting the picture with the curve's points of the moment.
class BareTransferPlot : public QWidget {
public:
    explicit BareTransferPlot(TransferPicture picture) : FPicture(std::move(picture)) {
        resize(FPicture.size);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    void SetPoints(std::vector<QPointF> curve, QPointF threshold) {
        FCurve = std::move(curve);
        FThreshold = threshold;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const TransferPicture& p = FPicture;
        QPainter painter(this);
        painter.fillRect(rect(), p.background);
        painter.fillRect(p.view, p.viewBackground);
        painter.setFont(p.font);
        for (const auto& label : p.labels) {
            painter.setPen(p.grid);
            if (label.vertical)
                painter.drawLine(label.at.x(), p.view.top(), label.at.x(), p.view.bottom());
            else
                painter.drawLine(p.view.left(), label.at.y(), p.view.right(), label.at.y());
            painter.setPen(p.text);
            const QRect box = label.vertical ? QRect(label.at.x() - 20, label.at.y(), 40, 14)
                                             : QRect(label.at.x() - 40, label.at.y() - 7, 40, 14);
            painter.drawText(box, (label.vertical ? Qt::AlignHCenter : Qt::AlignRight) | Qt::AlignVCenter,
                             label.text);
        }
        painter.setPen(QColor(Qt::black));
        painter.drawRect(p.view);
        const auto toPixel = [&](QPointF v) {
            return QPointF(p.view.left() + (v.x() - p.xMin) / (p.xMax - p.xMin) * p.view.width(),
                           p.view.bottom() - (v.y() - p.yMin) / (p.yMax - p.yMin) * p.view.height());
        };
        std::vector<QPointF> line;
        for (const QPointF& v : FCurve)
            line.push_back(toPixel(v));
        painter.setClipRect(p.view);
        painter.setPen(QPen(p.curve, 1));
        painter.drawPolyline(line.data(), static_cast<int>(line.size()));
        painter.setBrush(p.point);
        painter.drawEllipse(toPixel(FThreshold), 3, 3);
    }

private:
    TransferPicture FPicture;
    std::vector<QPointF> FCurve;
    QPointF FThreshold;
};

// The compressor's transfer curve for a threshold step, as the page computes it (knee 0, ratio 4:1).
std::vector<QPointF> TransferCurve(int position, QPointF& threshold) {
    const double t = position * 0.5, a = (20 - t) / 4.0;
    threshold = QPointF(t + 0.2, t - 0.4);
    return {{20, t + a}, {t, t}, {t, t}, {-100, -100}};
}

int ThresholdPosition(int k) {
    return -100 + (k % 2 ? 40 : 0) + k % 37;
}

// The bare side of the compressor step: the same picture drawn by plain Qt, its new points handed over
// by a 1 ms one-shot precise timer, as the window's own timer does.
class BareTransferStep {
public:
    explicit BareTransferStep(const TransferPicture& picture) : FPlot(picture) {
        FPlot.show();
        benchstep::Idle(50);
        FCounter = std::make_unique<PaintCounter>(&FPlot);
        FDeferral.setSingleShot(true);
        FDeferral.setTimerType(Qt::PreciseTimer);
        FDeferral.setInterval(1);
        QObject::connect(&FDeferral, &QTimer::timeout, [this] {
            FHandOver = Clock::now();
            QPointF threshold;
            auto curve = TransferCurve(FPosition, threshold);
            FPlot.SetPoints(std::move(curve), threshold);
        });
    }
    bool Step(int k) {
        const int before = FCounter->paints;
        FPosition = ThresholdPosition(k);
        FDeferral.start();
        const bool painted = PaintedAfter(*FCounter, before);
        gSteps.Add(BARE_HAND_OVER, MsSince(FHandOver));
        return painted;
    }

private:
    BareTransferPlot FPlot;
    std::unique_ptr<PaintCounter> FCounter;
    QTimer FDeferral;
    Clock::time_point FHandOver;
    int FPosition = 0;
};

void BM_CompThresholdStep(benchmark::State& state) {
    TfmMain* main = OpenMain("Comp");
    auto* fader = main->Find<TStTrackBar>("isCompThresholdOut1");
    auto* plot = main->Find<TgXYPlot>("ipComp");
    auto* timer = main->Find<kv::TTimer>("tmCompDisp");
    if (!fader || !plot || !timer) {
        state.SkipWithError("the compressor page's fader, plot or curve timer is missing");
        return;
    }
    // The hand-over is the moment the window's timer fires and hands the curve's points to the plot.
    Clock::time_point handOver;
    const TNotifyEvent draw = timer->OnTimer;
    timer->OnTimer = [&](TObject* sender) {
        handOver = Clock::now();
        draw(sender);
    };
    PaintCounter counter(plot->Widget());
    benchstep::Idle(50);
    BareTransferStep bare(PictureOf(*plot));
    TimeInTurn(state,
               {{COMP_STEP,
                 [&](int k) {
                     const int before = counter.paints;
                     fader->SetPosition(ThresholdPosition(k));
                     const bool painted = PaintedAfter(counter, before);
                     gSteps.Add(COMP_HAND_OVER, MsSince(handOver));
                     return painted;
                 }},
                {BARE_DEFERRED, [&](int k) { return bare.Step(k); }}},
               PLOT_STEP_PAUSE_MS);
    timer->OnTimer = draw;
    main->Hide();
    delete main;
}

BENCHMARK(BM_GainStep)->Iterations(EVENTS)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinkedGainStep)->Iterations(EVENTS)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DelayDragStep)->Iterations(EVENTS)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatrixRouteClick)->Iterations(EVENTS)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompThresholdStep)->Iterations(EVENTS)->UseManualTime()->Unit(benchmark::kMillisecond);

void PrintFigures() {
    std::printf(
        "\nevent to pixels: median [10 %%..90 %%] of every event; ratio to the reference timed in turn: "
        "median [range] of the rounds' ratios\n");
    for (const auto& [name, reference] : ROWS)
        benchstep::PrintRow(gSteps, name,
                            reference ? std::vector<std::string>{reference} : std::vector<std::string>{});
}

} // namespace

int main(int argc, char** argv) {
    return benchmain::Run(argc, argv, "editorbench", PrintFigures);
}
