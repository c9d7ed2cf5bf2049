#include "platform/gui/IdleRelease.h"

#include <QBasicTimer>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <QTimerEvent>

#include <malloc.h>

#include <chrono>
#include <vector>

namespace kv {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto IDLE = std::chrono::milliseconds(TIdleRelease::IDLE_MS);

// While a release is pending, sees every event of the GUI thread (an application event filter) and
// notes the last that was work; wakes once an idle interval after it.
class TIdleDetector : public QObject {
public:
    std::vector<std::function<void()>> releases;
    bool pending = false;
    int runs = 0;

    void Work() {
        if (releasing)
            return;
        lastWork = Clock::now();
        if (pending)
            return;
        // Installed on the application of the moment (a test may make a new one).
        QCoreApplication* app = QCoreApplication::instance();
        if (filtered != app) {
            app->installEventFilter(this);
            filtered = app;
        }
        pending = true;
        timer.start(TIdleRelease::IDLE_MS, Qt::PreciseTimer, this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (pending && (e->isInputEvent() || e->type() == QEvent::Paint))
            lastWork = Clock::now();
        return false;
    }

    void timerEvent(QTimerEvent* e) override {
        if (e->timerId() != timer.timerId())
            return;
        const auto quiet = Clock::now() - lastWork;
        if (quiet < IDLE) {
            // Busy since: one wake a whole interval after the last work.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(IDLE - quiet);
            timer.start(static_cast<int>(left.count()), Qt::PreciseTimer, this);
            return;
        }
        timer.stop();
        pending = false;
        releasing = true;
        for (const auto& release : releases)
            release();
        // The allocator keeps freed blocks amid the ones in use; their pages go back to the system.
        malloc_trim(0);
        releasing = false;
        ++runs;
    }

private:
    QBasicTimer timer;
    Clock::time_point lastWork;
    QPointer<QCoreApplication> filtered;
    bool releasing = false;
};

TIdleDetector& Detector() {
    // Never freed: it must not outlive the application in static destruction.
    static auto* detector = new TIdleDetector;
    return *detector;
}

} // namespace

void TIdleRelease::Register(std::function<void()> release) {
    Detector().releases.push_back(std::move(release));
}

void TIdleRelease::Due() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    if (QThread::currentThread() != app->thread()) {
        QMetaObject::invokeMethod(app, &TIdleRelease::Due, Qt::QueuedConnection);
        return;
    }
    Detector().Work();
}

bool TIdleRelease::Pending() {
    return Detector().pending;
}

int TIdleRelease::Runs() {
    return Detector().runs;
}

} // namespace kv
