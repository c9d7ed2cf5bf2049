// What a user feels of a plot's property editor, on the offscreen platform:
// - opening it: from the plot's master manager creating the editor (its pages built and filled from the
//   plot's objects) to the window's first paint on screen, against a bare Qt window of the editor's size
//   with as many plain child widgets as the editor has controls, created and shown the same way;
// - an edit: typing a new span into the X axis page and pressing Enter, as key events to the edit, until
//   the plot has painted again, against a bare Qt line edit whose Enter repaints a plain widget.
// Each is timed in turn with its reference, event by event; the figures are medians and the ratios to the
// references, round by round (StepTiming.h).
#include <benchmark/benchmark.h>

#include "platform/gui/Forms.h"
#include "platform/gui/PageControl.h"
#include "plot/editors/gPlotEditorForm.h"
#include "plot/gPlotAxis.h"
#include "plot/gPlotChannel.h"
#include "plot/gXYPlot.h"

#include "StepTiming.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace kv;
using benchstep::PaintCounter;

namespace {

constexpr int OPENS = 15;
constexpr int OPEN_WARM_UP = 2;
constexpr int EDITS = 60;
constexpr int EDIT_WARM_UP = 5;
// A user's edits come far apart; the plot's frame-rate hold (60 per second) must not hold the next one.
constexpr int EDIT_PAUSE_MS = 40;

benchstep::Comparison gOpens(5), gEdits(20); // milliseconds per opening or per edit
int gControls = 0;                           // controls of the editor window
int gShownControls = 0;                      // of them, those on screen when it opens (one page)
int gEditorWidth = 0, gEditorHeight = 0;

bool WaitUntil(const std::function<bool()>& cond) {
    return benchstep::WaitUntil(cond, 10000);
}

using benchstep::Idle;

int CountShownControls(const TComponent& root, QWidget* window) {
    int n = 0;
    for (int i = 0; i < root.ComponentCount(); ++i)
        if (auto* c = dynamic_cast<const TControl*>(root.Components(i));
            c && c->Widget() && c->Widget()->isVisibleTo(window))
            ++n;
    return n;
}

int CountControls(const TComponent& root) {
    int n = 0;
    for (int i = 0; i < root.ComponentCount(); ++i)
        if (dynamic_cast<const TControl*>(root.Components(i)))
            ++n;
    return n;
}

// Counts the paint events of a window and of every widget in it: the window itself gets none where its
// children cover it.
class WindowPaintCounter : public QObject {
public:
    explicit WindowPaintCounter(QWidget* window) : FWindow(window) { qApp->installEventFilter(this); }
    ~WindowPaintCounter() override { qApp->removeEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && o->isWidgetType() && static_cast<QWidget*>(o)->window() == FWindow)
            ++paints;
        return false;
    }

private:
    QWidget* FWindow;
};

// An XY plot in a window of its own, with a few points on its channel, a limit and a table, so that no
// page of the editor is greyed for want of an object. The editor stays on top, so opening returns.
struct PlotWindow {
    PlotWindow() {
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 420, 320);
        plot = new TgXYPlot(form.get());
        plot->SetParent(form.get());
        plot->SetBounds(0, 0, 400, 300);
        plot->SetEditorFormStyle(TgPlotFormStyle::ipfsStayOnTop);
        plot->Master()->AddLimit();
        plot->Master()->AddTable();
        if (TgPlotChannelCustom* channel = plot->GetChannel(0))
            for (int i = 0; i <= 20; ++i)
                channel->AddXY(i * 5.0, (i % 7) * 10.0);
        form->Show();
        Idle(50);
    }
    TgPlotEditorForm* Editor() const { return dynamic_cast<TgPlotEditorForm*>(plot->Master()->EditorForm()); }
    // Creates the editor through the master manager and shows it; true once its window has painted.
    bool Open() const {
        plot->Master()->CreateEditorForm();
        TgPlotEditorForm* editor = Editor();
        if (!editor)
            return false;
        WindowPaintCounter watch(editor->Widget()->window());
        plot->Master()->EditProperties();
        return WaitUntil([&] { return watch.paints > 0; });
    }
    // Closes the editor as the user does and lets its queued free run.
    void Close() const {
        if (TgPlotEditorForm* editor = Editor())
            editor->Close();
        WaitUntil([&] { return Editor() == nullptr; });
        Idle(10);
    }

    std::unique_ptr<TForm> form;
    TgXYPlot* plot = nullptr;
};

void SendKey(QWidget* w, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

// Clears the edit from its end, types the digits and presses Enter.
void TypeAndEnter(QWidget* w, int oldLength, const std::string& digits) {
    SendKey(w, Qt::Key_End);
    for (int i = 0; i < oldLength; ++i)
        SendKey(w, Qt::Key_Backspace);
    for (char c : digits)
        SendKey(w, Qt::Key_0 + (c - '0'), QString(QChar(c)));
    SendKey(w, Qt::Key_Return, QStringLiteral("\r"));
}

// A span differing from the one before, so that every Enter commits a change.
std::string SpanText(int k) {
    return std::to_string(20 + (k % 2 ? 40 : 0) + k % 37);
}

// ---------------------------------------------------------------------------------------------------
// Opening

constexpr const char* OPEN_BARE = "open: bare Qt";
constexpr const char* OPEN_EDITOR = "open: plot editor";
constexpr const char* EDIT_BARE = "edit: bare Qt";
constexpr const char* EDIT_SPAN = "edit: X axis span + Enter";

// The editor opened and closed in turn with the bare window made and freed.
void BM_Open(benchmark::State& state) {
    std::unique_ptr<QWidget> window;
    std::unique_ptr<WindowPaintCounter> watch;
    PlotWindow w;
    benchstep::TimeInTurn(state, gOpens,
                          {{OPEN_EDITOR, [&](int) { return w.Open(); }, [&](int) { w.Close(); }},
                           {OPEN_BARE,
                            [&](int) {
                                window = std::make_unique<QWidget>();
                                window->resize(gEditorWidth, gEditorHeight);
                                for (int i = 0; i < gControls; ++i) {
                                    auto* c = new QWidget(window.get());
                                    c->setGeometry((i * 23) % std::max(1, gEditorWidth - 20),
                                                   ((i * 23) / std::max(1, gEditorWidth - 20) * 9) %
                                                       std::max(1, gEditorHeight - 10),
                                                   20, 8);
                                    c->setAutoFillBackground(true);
                                }
                                window->setWindowTitle("bare");
                                watch = std::make_unique<WindowPaintCounter>(window.get());
                                window->show();
                                return WaitUntil([&] { return watch->paints > 0; });
                            },
                            [&](int) {
                                watch.reset();
                                window.reset();
                                QApplication::processEvents();
                            }}},
                          OPEN_WARM_UP, "not painted");
    w.Close();
    watch.reset();
    window.reset();
    state.counters["controls"] = gControls;
    state.counters["shown_controls"] = gShownControls;
    state.counters["vs_bare"] = gOpens.RatioOf(OPEN_EDITOR, OPEN_BARE).median;
}

// ---------------------------------------------------------------------------------------------------
// An edit

// A span typed into the editor's X axis page in turn with the bare line edit whose Enter repaints a
// plain widget.
void BM_Edit(benchmark::State& state) {
    PlotWindow w;
    if (!w.Open()) {
        state.SkipWithError("the editor did not open");
        return;
    }
    TgPlotEditorForm* editor = w.Editor();
    editor->PageControl->SetActivePage(editor->XAxesTabSheet);
    auto* span = dynamic_cast<TgComponentEditorEdit*>(editor->FindComponent("XAxisSpanEdit"));
    if (!span) {
        state.SkipWithError("no XAxisSpanEdit");
        return;
    }
    QWidget window;
    window.resize(gEditorWidth + 420, std::max(gEditorHeight, 320));
    QWidget plot(&window); // repaints on Enter
    plot.setGeometry(0, 0, 400, 300);
    plot.setAutoFillBackground(true);
    QLineEdit edit(&window);
    edit.setGeometry(440, 40, 80, 21);
    edit.setText("100");
    QObject::connect(&edit, &QLineEdit::returnPressed, &plot, [&] { plot.update(); });
    window.show();
    Idle(50);
    edit.setFocus();
    span->Widget()->setFocus();
    PaintCounter bareCounter(&plot);
    TgPlotAxis* axis = w.plot->GetXAxis(0);
    PaintCounter counter(w.plot->Widget());
    bool committed = true;
    benchstep::TimeInTurn(state, gEdits,
                          {{EDIT_SPAN,
                            [&](int k) {
                                const int before = counter.paints;
                                const std::string text = SpanText(k);
                                TypeAndEnter(span->Widget(), static_cast<int>(span->Text().size()), text);
                                committed = committed && axis->Span() == std::stod(text);
                                return WaitUntil([&] { return counter.paints > before; });
                            }},
                           {EDIT_BARE,
                            [&](int k) {
                                const int before = bareCounter.paints;
                                TypeAndEnter(&edit, static_cast<int>(edit.text().size()), SpanText(k));
                                return WaitUntil([&] { return bareCounter.paints > before; });
                            }}},
                          EDIT_WARM_UP, "not painted", EDIT_PAUSE_MS);
    w.Close();
    if (!committed)
        state.SkipWithError("a typed span did not reach the axis");
    state.counters["vs_bare"] = gEdits.RatioOf(EDIT_SPAN, EDIT_BARE).median;
}

BENCHMARK(BM_Open)->Iterations(OPENS)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Edit)->Iterations(EDITS)->UseManualTime()->Unit(benchmark::kMillisecond);

void PrintFigures() {
    std::printf(
        "\nto pixels: median [10 %%..90 %%]; ratio to the bare Qt window timed in turn: median [range] of "
        "the rounds' ratios\n");
    benchstep::PrintRow(gOpens, OPEN_EDITOR, {OPEN_BARE});
    benchstep::PrintRow(gOpens, OPEN_BARE);
    benchstep::PrintRow(gEdits, EDIT_SPAN, {EDIT_BARE});
    benchstep::PrintRow(gEdits, EDIT_BARE);
    std::printf("(editor: %d controls, %d of them on its first page, %dx%d)\n", gControls, gShownControls,
                gEditorWidth, gEditorHeight);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("KORVANE_LOOPBACK_ONLY", "1");
    Application->Initialize();
    gRegisterPlotEditors();
    {
        PlotWindow w;
        TgPlotEditorForm* editor = w.Open() ? w.Editor() : nullptr;
        if (editor) {
            gControls = CountControls(*editor);
            gShownControls = CountShownControls(*editor, editor->Widget()->window());
            gEditorWidth = editor->Width();
            gEditorHeight = editor->Height();
        }
        w.Close();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintFigures();
    gSetPlotEditorFormFactory(nullptr);
    return 0;
}
