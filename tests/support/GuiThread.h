#pragma once
// The GUI thread of the non-GUI tests: the main thread with a Qt core application object.

#include <QCoreApplication>

#include <chrono>
#include <functional>

#include "platform/sys/Messages.h"
#include "tests/support/Waits.h"

inline void EnsureApp() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    (void)app;
    TMessageBridge::BindGuiThread();
}

// Runs the event loop until cond holds or timeoutMs of real time have passed (by default only a hang
// takes that long); the final cond.
inline bool PumpUntil(const std::function<bool()>& cond, int timeoutMs = kvtest::kHangMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        TMessageBridge::ServePending();
        TMessageBridge::WaitForPending(1);
    }
    return true;
}

// Waits, without serving them, until a worker's hand-over is pending.
inline bool PendingArrives() {
    return kvtest::WaitUntil([] { return TMessageBridge::PendingCount() > 0; });
}
