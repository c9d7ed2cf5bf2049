// The painting part of a fader step on the main window (Out1's EQ page, the gain fader and its value box):
// - the fader's own drawing into an image of its size, as the control bridge gives it (the track's
//   gradient and bevel, the thumb picture, the focus dots);
// - the fader repainted on the window (Qt's repaint of its widget, with what shows behind it);
// - the value box repainted on the window.
// The references are bare Qt widgets of the same sizes on a plain window: a vertical QSlider drawn into an
// image, the slider repainted, and a QLabel with a value text repainted. Each is timed in turn with what
// it is compared with, paint by paint; before each, untimed, its window is made the active one.
#include <benchmark/benchmark.h>

#include "app/FMain.h"
#include "panels/PkBmpButton.h"
#include "platform/gui/Forms.h"
#include "styled/StTrackBar.h"

#include "MainWindowBench.h"
#include "StepTiming.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QSlider>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace kv;

namespace {

constexpr int EVENTS = 2000;

benchstep::Comparison gPaints(50); // milliseconds per paint

struct MainPage {
    TfmMain* main = nullptr;
    TStTrackBar* fader = nullptr;
    TControl* box = nullptr;
    MainPage() {
        main = Application->CreateForm<TfmMain>();
        main->Show();
        auto* page = main->Find<TPkBmpButton>("pkbMenuOut1");
        page->Click();
        page->SetDown(true);
        fader = main->Find<TStTrackBar>("isEqGainOut1");
        box = main->Find<TControl>("cvdEqGainOut1");
        fader->SetFocus(); // as after a key or a drag: the focus dots are drawn
        QApplication::processEvents();
    }
    bool Shown(benchmark::State& state) const {
        if (fader->Widget()->isVisible() && fader->Focused() && box->Widget()->isVisible())
            return true;
        state.SkipWithError("the fader or its value box is not shown, or the fader has no focus");
        return false;
    }
    ~MainPage() {
        main->Hide();
        delete main;
    }
};

struct BareWindow {
    QWidget window;
    QSlider* slider;
    QLabel* label;
    BareWindow() {
        window.resize(1118, 720);
        slider = new QSlider(Qt::Vertical, &window);
        slider->setGeometry(20, 400, 26, 172);
        slider->setRange(0, 240);
        label = new QLabel(QStringLiteral("0.0dB"), &window);
        label->setGeometry(100, 560, 84, 22);
        window.show();
        QApplication::processEvents();
    }
};

// A side that paints and is done when it returns; before it, untimed, its window is made the active one
// (the fader draws its focus dots as after a key or a drag).
template <class Paint> benchstep::Side Painting(const char* name, QWidget* window, Paint paint) {
    return {name,
            [paint](int k) {
                paint(k);
                return true;
            },
            [window](int) { benchstep::Activate(window); }};
}

void TimeInTurn(benchmark::State& state, const MainPage& m, std::vector<benchstep::Side> sides) {
    benchstep::Activate(m.main->Widget());
    if (m.Shown(state))
        benchstep::TimeInTurn(state, gPaints, sides, 0);
}

// The fader's drawing as the control bridge does it (a see-through image of the fader's size, the canvas
// in its starting state), in turn with the bare slider drawn into an image.
void BM_FaderPaint(benchmark::State& state) {
    MainPage m;
    BareWindow b;
    QImage img(m.fader->Width(), m.fader->Height(), QImage::Format_ARGB32_Premultiplied);
    QImage bareImg(b.slider->size(), QImage::Format_ARGB32_Premultiplied);
    TCanvas canvas;
    TimeInTurn(state, m,
               {Painting("fader paint", m.main->Widget(),
                         [&](int k) {
                             m.fader->SetPosition(120 + (k % 2 ? 7 : -7));
                             img.fill(0u);
                             canvas.SetTarget(&img);
                             canvas.Brush()->SetColor(m.fader->Color());
                             canvas.Pen()->SetColor(clBlack);
                             m.fader->Paint(canvas);
                             canvas.SetTarget(nullptr);
                             benchmark::DoNotOptimize(img.constBits());
                         }),
                Painting("bare slider paint", &b.window, [&](int k) {
                    b.slider->setValue(120 + (k % 2 ? 7 : -7));
                    bareImg.fill(0u);
                    b.slider->render(&bareImg, QPoint(), QRegion(), QWidget::DrawChildren);
                    benchmark::DoNotOptimize(bareImg.constBits());
                })});
}

void BM_FaderRepaint(benchmark::State& state) {
    MainPage m;
    BareWindow b;
    TimeInTurn(state, m,
               {Painting("fader repaint", m.main->Widget(),
                         [&](int k) {
                             m.fader->SetPosition(120 + (k % 2 ? 7 : -7));
                             m.fader->Widget()->repaint();
                         }),
                Painting("bare slider repaint", &b.window, [&](int k) {
                    b.slider->setValue(120 + (k % 2 ? 7 : -7));
                    b.slider->repaint();
                })});
}

void BM_ValueBoxRepaint(benchmark::State& state) {
    MainPage m;
    BareWindow b;
    TimeInTurn(state, m,
               {Painting("value box repaint", m.main->Widget(), [&](int) { m.box->Widget()->repaint(); }),
                Painting("bare label repaint", &b.window, [&](int) { b.label->repaint(); })});
}

BENCHMARK(BM_FaderPaint)->Iterations(EVENTS)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FaderRepaint)->Iterations(EVENTS)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ValueBoxRepaint)->Iterations(EVENTS / 10)->UseManualTime()->Unit(benchmark::kMicrosecond);

void PrintFigures() {
    std::printf(
        "\npaint: median [10 %%..90 %%]; ratio to the bare widget painted in turn: median [range] of the "
        "rounds' ratios\n");
    const std::pair<const char*, const char*> rows[] = {
        {"fader paint", "bare slider paint"},        {"bare slider paint", nullptr},
        {"fader repaint", "bare slider repaint"},    {"bare slider repaint", nullptr},
        {"value box repaint", "bare label repaint"}, {"bare label repaint", nullptr},
    };
    for (const auto& [name, reference] : rows)
        benchstep::PrintRow(gPaints, name,
                            reference ? std::vector<std::string>{reference} : std::vector<std::string>{});
}

} // namespace

int main(int argc, char** argv) {
    return benchmain::Run(argc, argv, "track-bar-paint", PrintFigures);
}
