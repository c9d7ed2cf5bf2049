// Start, memory and exit of the editor's main window against a bare Qt program, in one run.
//
// The bare program (startup_bare) shows the main window as a plain Qt program would make it: the
// controls the window holds at start as plain Qt widgets of the same kinds, a band table as one table
// view with its rows, a graph as one widget that paints itself (BareWindow.h). It reads them from a
// plan file, StartupPlan.txt beside this source, written once from the window at start with
// --write-plan=FILE and kept as it stands: the reference neither grows nor shrinks when the editor
// makes something earlier or later than it did.
//
// In this process: creating the window (its layout read, its pictures decoded, its creation handler
// run) to its first paint, and freeing it (the exit's teardown), alternately with the bare window.
// As whole processes, in rounds that start each program once, in turn: the editor and the bare program
// each started under KORVANE_QUIT_AFTER_PAINT, timed from exec to their first paint and from
// "quitting" to their end (with the CPU time they took to the paint, less swayed by the machine's other
// work than the clock), and their resident memory read 0.5 s after the first paint and again once they
// idle. --editor=PATH (repeatable) names the editors to start, another build's for a comparison;
// --rounds=N the rounds. The programs run on this program's Qt platform: under X when it is started
// with QT_QPA_PLATFORM=xcb and a DISPLAY, else offscreen. The machine's load is printed before and
// after. The samples of every run (--benchmark_repetitions) are kept; a ratio is the median of the
// rounds' ratios, with their range, so that a moment of load on one program decides no figure.
//
// Before the figures, the program counts the main window's controls by class and its Qt widgets, and
// the plan's items by kind.
#include <benchmark/benchmark.h>

#include "app/FMain.h"
#include "app/Registration.h"
#include "app/SingleInstance.h"
#include "controls/PeqBandTable.h"
#include "panels/PkButton.h"
#include "panels/PkComboBox.h"
#include "panels/PkLabel.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdEdits.h"
#include "platform/gui/StdLists.h"
#include "styled/RoundControls.h"

#include "BareWindow.h"
#include "StepTiming.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

using namespace kv;

namespace {

constexpr int WARM_UP = 2;
constexpr int STARTS = 15;
constexpr int ROUNDS = 7;         // process rounds, each starting every program once
constexpr int EARLY_RSS_MS = 500; // the first memory reading, counted from the first paint
constexpr int IDLE_RSS_MS = 3000; // the idle one: past the start's timers and the idle release
// How long a started process idles after its first paint: past the idle reading by more than a loaded
// machine may delay this program's hearing of the paint.
constexpr int IDLE_MS = 3600;

using Clock = std::chrono::steady_clock;

// Milliseconds (memory: MB) per sample, kept over every run; each round starts every program once.
benchstep::Comparison gRounds(1);
benchbare::Plan gPlan; // the bare window
std::string gPlanPath = KV_STARTUP_PLAN;
std::vector<std::string> gEditors; // the editor programs to start
std::string gPlatform;             // the Qt platform of the started programs

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

bool WaitUntil(const std::function<bool()>& cond) {
    return benchstep::WaitUntil(cond, 10000);
}

std::string Load() {
    std::ifstream f("/proc/loadavg");
    std::string a, b, c;
    f >> a >> b >> c;
    return a + " " + b + " " + c;
}

// ---------------------------------------------------------------------------------------------------
// What the main window holds

bool Has(const std::string& s, const char* part) {
    return s.find(part) != std::string::npos;
}

// The plain Qt widget a user would take for the control.
std::string KindOf(const TControl& c) {
    const QWidget* w = c.Widget();
    const std::string& cls = c.ClassName();
    if (dynamic_cast<const TPeqBandTable*>(&c))
        return "table";
    if (const auto* cb = dynamic_cast<const TComboBox*>(&c))
        return cb->Style() == TComboBoxStyle::csDropDown || cb->Style() == TComboBoxStyle::csSimple
                   ? "editcombo"
                   : "combo";
    if (w->inherits("QLineEdit") || dynamic_cast<const TRoundEdit*>(&c))
        return "edit";
    if (w->inherits("QPlainTextEdit") || w->inherits("QTextEdit") || dynamic_cast<const TMemo*>(&c))
        return "memo";
    if (w->inherits("QAbstractItemView"))
        return "list";
    if (w->inherits("QScrollArea"))
        return "scroll";
    if (Has(cls, "Label"))
        return "label";
    if (Has(cls, "CheckBox"))
        return "check";
    if (Has(cls, "Radio"))
        return "radio";
    if (Has(cls, "TrackBar") || Has(cls, "Slider") || Has(cls, "Fader"))
        return "slider";
    if (Has(cls, "Progress"))
        return "progress";
    if (Has(cls, "Edit"))
        return "edit";
    if (Has(cls, "Button") || Has(cls, "Btn"))
        return "button";
    if (Has(cls, "GroupBox"))
        return "group";
    if (const auto* win = dynamic_cast<const TWinControl*>(&c); win && win->ControlCount() > 0)
        return "panel";
    if (Has(cls, "Panel") || Has(cls, "Group") || Has(cls, "Sheet") || Has(cls, "Page"))
        return "panel";
    return "painted";
}

struct Census {
    std::map<std::string, int> controls; // by class
    std::map<std::string, int> kinds;    // by plain Qt kind
    std::map<std::string, int> widgets;  // Qt widgets by Qt class
    std::map<std::string, int> own;      // Qt widgets of the controls of a class, their children's apart
    int controlCount = 0;
    int widgetCount = 0;
};

void Walk(const TWinControl& parent, Census& census) {
    for (int i = 0; i < parent.ControlCount(); ++i) {
        const TControl* c = parent.Controls(i);
        ++census.controls[c->ClassName()];
        ++census.kinds[KindOf(*c)];
        ++census.controlCount;
        int own = 1;
        for (const QWidget* w : c->Widget()->findChildren<QWidget*>())
            if (TControl::FromWidget(w) == c)
                ++own;
        census.own[c->ClassName()] += own;
        if (const auto* win = dynamic_cast<const TWinControl*>(c))
            Walk(*win, census);
    }
}

Census Count(TfmMain& main) {
    Census census;
    Walk(main, census);
    QWidget* window = main.Widget()->window();
    const QList<QWidget*> all = window->findChildren<QWidget*>();
    census.widgetCount = static_cast<int>(all.size()) + 1;
    ++census.widgets[window->metaObject()->className()];
    for (const QWidget* w : all)
        ++census.widgets[w->metaObject()->className()];
    return census;
}

void PrintTop(const std::map<std::string, int>& m, const char* title, size_t n) {
    std::vector<std::pair<int, std::string>> v;
    for (const auto& [k, count] : m)
        v.emplace_back(count, k);
    std::sort(v.rbegin(), v.rend());
    std::printf("  %s:", title);
    for (size_t i = 0; i < v.size() && i < n; ++i)
        std::printf(" %s %d%s", v[i].second.c_str(), v[i].first, i + 1 < std::min(v.size(), n) ? "," : "");
    std::printf("\n");
}

void PrintCensus(const Census& c) {
    std::printf("main window at start: %d controls, %d Qt widgets: %.2f widgets per control\n",
                c.controlCount, c.widgetCount, c.controlCount ? double(c.widgetCount) / c.controlCount : 0.0);
    PrintTop(c.controls, "controls by class", 40);
    PrintTop(c.own, "their Qt widgets by class", 40);
    PrintTop(c.kinds, "as plain Qt kinds", 20);
    PrintTop(c.widgets, "Qt widgets by class", 20);
}

// ---------------------------------------------------------------------------------------------------
// The plan: the window at start as a plain Qt program would make it

void AddMenu(const TMenuItem& item, int depth, benchbare::Plan& plan) {
    for (int i = 0; i < item.Count(); ++i) {
        const TMenuItem* m = item.Items(i);
        plan.menu.push_back({depth, m->Visible(), m->Caption()});
        AddMenu(*m, depth + 1, plan);
    }
}

void AddControls(const TWinControl& parent, int parentIndex, benchbare::Plan& plan,
                 std::vector<std::pair<TPeqBandTable*, int>>& tables) {
    for (int i = 0; i < parent.ControlCount(); ++i) {
        TControl* c = parent.Controls(i);
        benchbare::Item item;
        item.kind = KindOf(*c);
        item.parent = parentIndex;
        item.x = c->Left();
        item.y = c->Top();
        item.w = c->Width();
        item.h = c->Height();
        item.visible = c->Visible();
        if (item.kind != "painted" && item.kind != "panel" && item.kind != "slider" &&
            item.kind != "progress")
            item.text = c->Text();
        if (const auto* memo = dynamic_cast<const TMemo*>(c))
            item.text = memo->Lines()->Text();
        if (const auto* combo = dynamic_cast<const TComboBox*>(c))
            for (int k = 0; k < combo->Items()->Count(); ++k)
                item.entries.push_back((*combo->Items())[k]);
        if (const auto* list = dynamic_cast<const TListBox*>(c))
            for (int k = 0; k < list->Items()->Count(); ++k)
                item.entries.push_back((*list->Items())[k]);
        plan.items.push_back(std::move(item));
        const int index = static_cast<int>(plan.items.size()) - 1;
        // A table's rows and titles, and a value box's inner edit, are the one plain widget made here.
        if (auto* table = dynamic_cast<TPeqBandTable*>(c)) {
            plan.items.back().text.clear();
            tables.emplace_back(table, index);
            continue;
        }
        if (dynamic_cast<const TRoundEdit*>(c))
            continue;
        if (const auto* win = dynamic_cast<const TWinControl*>(c))
            AddControls(*win, index, plan, tables);
    }
}

// The window as it is after its first paint, before anything else has run.
benchbare::Plan PlanOf(TfmMain& main) {
    benchbare::Plan plan;
    plan.width = main.ClientWidth();
    plan.height = main.ClientHeight();
    if (const TMainMenu* menu = main.Menu())
        AddMenu(*menu->Items(), 0, plan);
    std::vector<std::pair<TPeqBandTable*, int>> tables;
    AddControls(main, -1, plan, tables);
    // Taken last: asking a table for its rows makes them.
    for (auto [table, index] : tables) {
        benchbare::Item& item = plan.items[static_cast<size_t>(index)];
        if (table->TitleVisable())
            for (int k = 0; k < 6; ++k)
                item.entries.push_back(table->Title(k)->Caption());
        for (int r = 0; r < std::clamp(table->ChannelNumber(), 0, TPeqBandTable::MaxRows); ++r)
            item.rows.push_back({table->NumberLabel(r)->Caption(), table->FreqEdit(r)->Text(),
                                 table->QEdit(r)->Text(), table->GainEdit(r)->Text(),
                                 table->TypeList(r)->Text(), table->BypassButton(r)->Caption()});
    }
    return plan;
}

void PrintPlan(const benchbare::Plan& plan) {
    std::printf("the bare window (%s): %zu items, %zu menu items\n", gPlanPath.c_str(), plan.items.size(),
                plan.menu.size());
    PrintTop(benchbare::KindCounts(plan), "by kind", 20);
}

// ---------------------------------------------------------------------------------------------------
// In this process

// The main window, created as the program creates it, shown and painted once.
bool StartMainWindow(std::unique_ptr<TfmMain>& keep) {
    auto* main = Application->CreateForm<TfmMain>();
    bool shown = false;
    {
        benchstep::PaintCounter watch(main->Widget()->window());
        main->Show();
        shown = WaitUntil([&] { return watch.paints > 0; });
    }
    keep.reset(main);
    return shown;
}

bool StartBareWindow(std::unique_ptr<benchbare::Window>& keep) {
    keep = std::make_unique<benchbare::Window>(gPlan);
    keep->setWindowTitle("bare");
    keep->show();
    return WaitUntil([&] { return keep->paints > 0; });
}

// Creation to first paint, then the teardown, of the two windows in turn.
void BM_InProcess(benchmark::State& state) {
    std::unique_ptr<TfmMain> main;
    std::unique_ptr<benchbare::Window> bare;
    struct Side {
        std::string name;
        std::function<bool()> start;
        std::function<void()> stop;
    };
    const Side sides[2] = {{"bare Qt", [&] { return StartBareWindow(bare); }, [&] { bare.reset(); }},
                           {"main window", [&] { return StartMainWindow(main); }, [&] { main.reset(); }}};
    for (int k = 0; k < WARM_UP; ++k)
        for (const Side& s : sides) {
            s.start();
            s.stop();
        }
    gRounds.SetRecording(true);
    int round = 0;
    for (auto _ : state) {
        gRounds.NewRound();
        double mainMs = 0;
        for (int k = 0; k < 2; ++k) {
            const Side& s = sides[(round + k) % 2];
            const auto begin = Clock::now();
            const bool shown = s.start();
            const double took = Ms(Clock::now() - begin);
            const auto freeing = Clock::now();
            s.stop();
            gRounds.Add(s.name + " exit", Ms(Clock::now() - freeing));
            if (!shown) {
                state.SkipWithError("a window was not painted");
                return;
            }
            gRounds.Add(s.name, took);
            if (s.name == "main window")
                mainMs = took;
        }
        state.SetIterationTime(mainMs / 1000.0);
        ++round;
    }
}

// ---------------------------------------------------------------------------------------------------
// As whole processes

long ResidentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

// Reads a line from the child's output until `limitMs`; false at its end or the limit.
bool ReadLine(int fd, std::string& buffer, const std::string& want, int limitMs) {
    const auto until = Clock::now() + std::chrono::milliseconds(limitMs);
    for (;;) {
        if (buffer.find(want + "\n") != std::string::npos)
            return true;
        const int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count());
        if (left <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, left) <= 0)
            return false;
        char chunk[256];
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n <= 0)
            return false;
        buffer.append(chunk, static_cast<size_t>(n));
    }
}

// CPU time of all the process's threads, in milliseconds.
double CpuMs(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    double ns = 0;
    if (DIR* d = opendir(tasks.c_str())) {
        while (const dirent* e = readdir(d)) {
            if (e->d_name[0] == '.')
                continue;
            std::ifstream f(tasks + "/" + e->d_name + "/schedstat");
            double onCpu = 0;
            if (f >> onCpu)
                ns += onCpu;
        }
        closedir(d);
    }
    return ns / 1e6;
}

struct ProcessRun {
    double toPaint = 0, cpuToPaint = 0, exit = 0, earlyMb = 0, idleMb = 0;
    bool ok = false;
};

ProcessRun RunProcess(const std::vector<std::string>& argv, const std::string& home) {
    ProcessRun run;
    int out[2];
    if (pipe(out) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("HOME=", 0) && v.rfind("KORVANE_QUIT_AFTER_PAINT=", 0) && v.rfind("XDG_SESSION_ID=", 0) &&
            v.rfind("QT_QPA_PLATFORM=", 0) && (gPlatform == "xcb" || v.rfind("DISPLAY=", 0)))
            env.push_back(v);
    }
    env.push_back("HOME=" + home);
    env.push_back("KORVANE_QUIT_AFTER_PAINT=" + std::to_string(IDLE_MS));
    env.push_back("QT_QPA_PLATFORM=" + gPlatform);
    env.push_back("KORVANE_LOOPBACK_ONLY=1");
    // The editor's single-instance key off X (X gives it the display's): this run's own.
    env.push_back("XDG_SESSION_ID=bench" + std::to_string(getpid()));
    std::vector<char*> cargv, cenv;
    for (const std::string& a : argv)
        cargv.push_back(const_cast<char*>(a.c_str()));
    cargv.push_back(nullptr);
    for (const std::string& e : env)
        cenv.push_back(const_cast<char*>(e.c_str()));
    cenv.push_back(nullptr);
    pid_t pid = 0;
    const auto begin = Clock::now();
    const int rc = posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), cenv.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return run;
    }
    std::string buffer;
    bool painted = ReadLine(out[0], buffer, "painted", 20000);
    const auto paintedAt = Clock::now();
    run.toPaint = Ms(paintedAt - begin);
    run.cpuToPaint = CpuMs(pid);
    if (painted) {
        std::this_thread::sleep_until(paintedAt + std::chrono::milliseconds(EARLY_RSS_MS));
        run.earlyMb = static_cast<double>(ResidentKb(pid)) / 1024.0;
        std::this_thread::sleep_until(paintedAt + std::chrono::milliseconds(IDLE_RSS_MS));
        run.idleMb = static_cast<double>(ResidentKb(pid)) / 1024.0;
    }
    const bool quitting = painted && ReadLine(out[0], buffer, "quitting", 20000);
    const auto quittingAt = Clock::now();
    if (!quitting)
        kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    run.exit = Ms(Clock::now() - quittingAt);
    close(out[0]);
    run.ok = painted && quitting && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

struct Program {
    std::string name;
    std::vector<std::string> argv;
};

std::vector<Program> Programs() {
    std::vector<Program> all{{"bare Qt", {KV_BARE_PROGRAM, gPlanPath}}};
    for (size_t k = 0; k < gEditors.size(); ++k)
        all.push_back(
            {gEditors.size() == 1 ? "main window" : "editor " + std::to_string(k + 1), {gEditors[k]}});
    return all;
}

// Each round starts every program once, the first of them one further on each round.
void BM_Processes(benchmark::State& state) {
    char dir[] = "/tmp/kv-bench-home-XXXXXX";
    if (!mkdtemp(dir)) {
        state.SkipWithError("no home folder for the started programs");
        return;
    }
    const std::vector<Program> programs = Programs();
    for (const Program& p : programs)
        RunProcess(p.argv, dir); // warms the file cache
    gRounds.SetRecording(true);
    size_t round = 0;
    for (auto _ : state) {
        gRounds.NewRound();
        double editorMs = 0;
        for (size_t k = 0; k < programs.size(); ++k) {
            const Program& p = programs[(round + k) % programs.size()];
            const ProcessRun run = RunProcess(p.argv, dir);
            if (!run.ok) {
                state.SkipWithError(("did not paint and end: " + p.argv[0]).c_str());
                std::system(("rm -rf " + std::string(dir)).c_str());
                return;
            }
            gRounds.Add(p.name + " process", run.toPaint);
            gRounds.Add(p.name + " process CPU", run.cpuToPaint);
            gRounds.Add(p.name + " process exit", run.exit);
            // A reading that came after the program had ended (a loaded machine delays this one) is none.
            if (run.earlyMb > 0)
                gRounds.Add(p.name + " early MB", run.earlyMb);
            if (run.idleMb > 0)
                gRounds.Add(p.name + " idle MB", run.idleMb);
            if (&p == &programs[1])
                editorMs = run.toPaint;
        }
        state.SetIterationTime(editorMs / 1000.0);
        ++round;
    }
    std::system(("rm -rf " + std::string(dir)).c_str());
}

// Medians and the range of the middle 80 % of every run's samples, and the ratio round by round: its
// median [lowest..highest].
void PrintRow(const char* what, const std::string& name, const std::string& mainKey,
              const std::string& bareKey, const char* unit) {
    const std::vector<double> m = gRounds.All(mainKey), b = gRounds.All(bareKey);
    if (m.empty() || b.empty())
        return;
    using benchstep::Quantile;
    const benchstep::Comparison::Ratio r = gRounds.RatioOf(mainKey, bareKey);
    std::printf("%-36s %-11s %8.2f %s [%.2f..%.2f]   bare Qt %8.2f %s [%.2f..%.2f]   %.2fx [%.2f..%.2f]\n",
                what, name.c_str(), Quantile(m, 0.5), unit, Quantile(m, 0.1), Quantile(m, 0.9),
                Quantile(b, 0.5), unit, Quantile(b, 0.1), Quantile(b, 0.9), r.median, r.low, r.high);
}

void PrintFigures() {
    std::printf("\nmedians [10 %%..90 %%] of every start; ratios: median [range] of the rounds' (%s):\n",
                gPlatform.c_str());
    std::printf("in this process, %zu starts of each window in turn\n", gRounds.All("main window").size());
    PrintRow("create to first paint (in process)", "main window", "main window", "bare Qt", "ms");
    PrintRow("teardown (in process)", "main window", "main window exit", "bare Qt exit", "ms");
    const std::vector<Program> programs = Programs();
    std::printf("as processes, %zu rounds\n", gRounds.All("bare Qt process").size());
    for (size_t k = 1; k < programs.size(); ++k) {
        const std::string& n = programs[k].name;
        if (programs.size() > 2)
            std::printf("%s: %s\n", n.c_str(), programs[k].argv[0].c_str());
        PrintRow("exec to first paint (process)", n, n + " process", "bare Qt process", "ms");
        PrintRow("its CPU time, all threads", n, n + " process CPU", "bare Qt process CPU", "ms");
        PrintRow("idle resident memory (process)", n, n + " idle MB", "bare Qt idle MB", "MB");
        PrintRow("resident 0.5 s after first paint", n, n + " early MB", "bare Qt early MB", "MB");
        PrintRow("quit to process end", n, n + " process exit", "bare Qt process exit", "ms");
    }
}

} // namespace

int main(int argc, char** argv) {
    // Offscreen unless QT_QPA_PLATFORM names another; the started programs run on the same platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    gPlatform = qgetenv("QT_QPA_PLATFORM").toStdString();
    std::string writePlan;
    int rounds = ROUNDS;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--editor=", 0) == 0)
            gEditors.push_back(a.substr(9));
        else if (a.rfind("--plan=", 0) == 0)
            gPlanPath = a.substr(7);
        else if (a.rfind("--write-plan=", 0) == 0)
            writePlan = a.substr(13);
        else if (a.rfind("--rounds=", 0) == 0)
            rounds = std::max(1, std::atoi(a.c_str() + 9));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    if (gEditors.empty())
        gEditors.push_back(KV_EDITOR_PROGRAM);

    Application->Initialize();
    RegisterEditorClasses();
    // Each window this program makes is the only editor: none asks another to come forward.
    TSingleInstance::SetKeyOverride("korvane-editor-bench-" + std::to_string(getpid()));
    {
        std::unique_ptr<TfmMain> main;
        StartMainWindow(main);
        PrintCensus(Count(*main));
        if (!writePlan.empty()) {
            const std::string heading = "The start-up benchmark's bare window: the editor's main window at "
                                        "start as a plain Qt program\n"
                                        "would make it (bench/BareWindow.h). Written once by bench_startup "
                                        "--write-plan and kept as it\n"
                                        "stands.";
            const benchbare::Plan plan = PlanOf(*main);
            if (!benchbare::Write(plan, writePlan, heading)) {
                std::fprintf(stderr, "could not write %s\n", writePlan.c_str());
                return 1;
            }
            gPlanPath = writePlan;
            PrintPlan(plan);
            return 0;
        }
    }
    if (!benchbare::Read(gPlan, gPlanPath)) {
        std::fprintf(stderr, "could not read the bare window's plan %s\n", gPlanPath.c_str());
        return 1;
    }
    PrintPlan(gPlan);
    std::printf("load before: %s\n", Load().c_str());
    std::fflush(stdout);
    benchmark::RegisterBenchmark("BM_InProcess", BM_InProcess)
        ->Iterations(STARTS)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Processes", BM_Processes)
        ->Iterations(rounds)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintFigures();
    std::printf("load after: %s\n", Load().c_str());
    return 0;
}
