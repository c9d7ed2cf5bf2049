// Program entry of the editor: the application, the main window and the dialogs, each created once in
// a fixed order and alive until the process ends, and the message loop.

#include "app/FMain.h"
#include "app/Registration.h"
#include "link/Product.h"
#include "platform/gui/Forms.h"
#include "platform/sys/Scheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

using namespace kv;

namespace {

// A timer handler's exception is shown like any other handler's, and the loop goes on.
void ShowTimerException(const std::exception* e) noexcept {
    try {
        Application->HandleException(e);
    } catch (...) {
    }
}

// With KORVANE_QUIT_AFTER_PAINT=<ms> (the start-up benchmark), says "painted" on standard output at the
// main window's first paint and, that long after, "quitting" as it ends the loop, as a user's exit would.
class TQuitAfterPaint : public QObject {
public:
    TQuitAfterPaint(QWidget* window, int ms) : FMs(ms) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            o->removeEventFilter(this);
            std::puts("painted");
            std::fflush(stdout);
            QTimer::singleShot(FMs, [] {
                std::puts("quitting");
                std::fflush(stdout);
                Application->Terminate();
            });
        }
        return false;
    }

private:
    int FMs;
};

// Notes the window's first paint.
class TFirstPaint : public QObject {
public:
    explicit TFirstPaint(QWidget* window) : FWindow(window) { window->installEventFilter(this); }
    ~TFirstPaint() override { FWindow->removeEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            painted = true;
        return false;
    }

private:
    QWidget* FWindow;
};

// The main window is shown and painted before the dialogs are made, so the user sees it sooner. Only
// the window system's and posted events run meanwhile: no input (it waits, nothing is lost) and no
// timers, so no handler meets a dialog that does not exist yet. Half a second bounds the wait for a
// window system that never exposes the window.
void ShowMainFormNow() {
    TCustomForm* form = Application->MainForm();
    if (!form || !Application->ShowMainForm() || Application->Terminated())
        return;
    TFirstPaint seen(form->Widget()->window());
    form->Show();
    constexpr auto flags = QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers;
    QElapsedTimer waited;
    waited.start();
    while (!seen.painted && waited.elapsed() < 500)
        QCoreApplication::processEvents(flags, 20);
}

} // namespace

int main() {
    // Freed picture and graph buffers stay with the process for the next ones: the window's layout
    // sizes its images several times while it is read, and returning each buffer to the system made
    // every new one fault its pages in again.
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 16 * 1024 * 1024);
    try {
        Application->Initialize();
        Application->SetMainFormOnTaskBar(true);
        Application->SetTitle(std::string(PROGRAM_TITLE) + " " + PROGRAM_VERSION);
        ::TTimer::SetErrorSink(&ShowTimerException);
        RegisterEditorClasses();

        std::unique_ptr<TQuitAfterPaint> quit;
        CreateEditorWindows([&quit] {
            if (const char* ms = std::getenv("KORVANE_QUIT_AFTER_PAINT"); ms && Application->MainForm())
                quit = std::make_unique<TQuitAfterPaint>(Application->MainForm()->Widget()->window(),
                                                         std::atoi(ms));
            ShowMainFormNow();
        });

        Application->Run();
        // The forms go before the process: the HID controller gives the unit's device back and stops
        // its reader.
        Application->DestroyComponents();
    } catch (const std::exception& e) {
        Application->HandleException(&e);
    } catch (...) {
        Application->HandleException(nullptr);
    }
    return 0;
}
