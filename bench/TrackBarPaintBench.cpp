// The painting part of a fader step on the main window (Out1's EQ page, the gain fader and its value box):
// - the fader's own drawing into an image of its size, as the control bridge gives it (the track's
//   gradient and bevel, the thumb picture, the focus dots);
// - the fader repainted on the window (Qt's repaint of its widget, with what shows behind it);
// - the value box repainted on the window.
// The references in the same run are bare Qt widgets of the same sizes on a plain window: a vertical
// QSlider drawn into an image, the slider repainted, and a QLabel with a value text repainted.
#include <benchmark/benchmark.h>

#include "app/FMain.h"
#include "panels/PkBmpButton.h"
#include "platform/gui/Forms.h"
#include "styled/StTrackBar.h"

#include "MainWindowBench.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QSlider>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace kv;

namespace {

constexpr int EVENTS = 2000;

std::map<std::string, std::vector<double>> gSamples; // microseconds per paint

// Runs step(k) once per iteration and keeps how long it took.
template <class Step> void TimePaints(benchmark::State& state, const std::string& name, Step&& step) {
    auto& samples = gSamples[name];
    int k = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        step(k++);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(s);
        samples.push_back(s * 1e6);
    }
}

double Median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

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

// The fader's drawing as the control bridge does it: a see-through image of the fader's size, the canvas
// in its starting state.
void BM_FaderPaint(benchmark::State& state) {
    MainPage m;
    if (!m.Shown(state))
        return;
    QImage img(m.fader->Width(), m.fader->Height(), QImage::Format_ARGB32_Premultiplied);
    TCanvas canvas;
    TimePaints(state, "fader paint", [&](int k) {
        m.fader->SetPosition(120 + (k % 2 ? 7 : -7));
        img.fill(0u);
        canvas.SetTarget(&img);
        canvas.Brush()->SetColor(m.fader->Color());
        canvas.Pen()->SetColor(clBlack);
        m.fader->Paint(canvas);
        canvas.SetTarget(nullptr);
        benchmark::DoNotOptimize(img.constBits());
    });
}

void BM_FaderRepaint(benchmark::State& state) {
    MainPage m;
    if (!m.Shown(state))
        return;
    TimePaints(state, "fader repaint", [&](int k) {
        m.fader->SetPosition(120 + (k % 2 ? 7 : -7));
        m.fader->Widget()->repaint();
    });
}

void BM_ValueBoxRepaint(benchmark::State& state) {
    MainPage m;
    if (!m.Shown(state))
        return;
    TimePaints(state, "value box repaint", [&](int) { m.box->Widget()->repaint(); });
}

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

void BM_BareSliderPaint(benchmark::State& state) {
    BareWindow b;
    QImage img(b.slider->size(), QImage::Format_ARGB32_Premultiplied);
    TimePaints(state, "bare slider paint", [&](int k) {
        b.slider->setValue(120 + (k % 2 ? 7 : -7));
        img.fill(0u);
        b.slider->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(img.constBits());
    });
}

void BM_BareSliderRepaint(benchmark::State& state) {
    BareWindow b;
    TimePaints(state, "bare slider repaint", [&](int k) {
        b.slider->setValue(120 + (k % 2 ? 7 : -7));
        b.slider->repaint();
    });
}

void BM_BareLabelRepaint(benchmark::State& state) {
    BareWindow b;
    TimePaints(state, "bare label repaint", [&](int) { b.label->repaint(); });
}

BENCHMARK(BM_BareSliderPaint)->Iterations(EVENTS)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FaderPaint)->Iterations(EVENTS)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareSliderRepaint)->Iterations(EVENTS)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FaderRepaint)->Iterations(EVENTS)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareLabelRepaint)->Iterations(EVENTS)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ValueBoxRepaint)->Iterations(EVENTS / 10)->UseManualTime()->Unit(benchmark::kMicrosecond);

void PrintFigures() {
    std::printf("\npaint, us                 median   vs bare\n");
    const std::pair<const char*, const char*> rows[] = {
        {"bare slider paint", nullptr},   {"fader paint", "bare slider paint"},
        {"bare slider repaint", nullptr}, {"fader repaint", "bare slider repaint"},
        {"bare label repaint", nullptr},  {"value box repaint", "bare label repaint"},
    };
    for (const auto& [name, reference] : rows) {
        const double m = Median(gSamples[name]);
        if (reference)
            std::printf("%-24s %8.1f %8.2fx\n", name, m, m / Median(gSamples[reference]));
        else
            std::printf("%-24s %8.1f\n", name, m);
    }
}

} // namespace

int main(int argc, char** argv) {
    return benchmain::Run(argc, argv, "track-bar-paint", PrintFigures);
}
