// The smoothed layer's drawing caches stay through a run of edits and go, with one heap trim, once the
// program has been idle for a while; through the real event loop, keys posted to the window.

#include "platform/gui/IdleRelease.h"
#include "platform/gui/Forms.h"
#include "platform/gui/StdPanels.h"
#include "platform/sys/Scheduler.h"
#include "styled/gdiplus/GDIPNative.h"
#include "styled/gdiplus/GDIPlus.h"
#include "tests/support/Waits.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QWidget>

#include <functional>
#include <memory>

using namespace kv;

namespace {

// Runs the event loop for `ms`, calling `step` every `everyMs` (none when it is empty); stops early
// once `until` holds.
bool RunLoop(int ms, int everyMs, const std::function<void()>& step,
             const std::function<bool()>& until = nullptr) {
    QElapsedTimer t, sinceStep;
    t.start();
    sinceStep.start();
    while (t.elapsed() < ms) {
        if (until && until())
            return true;
        if (step && sinceStep.elapsed() >= everyMs) {
            sinceStep.restart();
            step();
        }
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return until && until();
}

// A window whose box draws an aliased outline (on the layer's shared scratch layer) where the arrow
// keys move it, and a label that the tests' timers write.
struct Window {
    TForm form{nullptr};
    TPaintBox* box = new TPaintBox(&form);
    TLabel* label = new TLabel(&form);
    int x = 10;
    int paints = 0;

    Window() {
        form.SetClientWidth(240);
        form.SetClientHeight(120);
        box->SetParent(&form);
        box->SetBounds(0, 0, 240, 100);
        label->SetParent(&form);
        label->SetBounds(0, 100, 240, 20);
        box->OnPaint = [this](TObject*) {
            ++paints;
            TGPGraphics g(box->Canvas());
            TGPPen pen(MakeARGB(255, 0, 200, 0), 2.0f);
            g.DrawLine(&pen, x, 10, x + 60, 90);
        };
        form.OnKeyDown = [this](TObject*, std::uint16_t& key, TShiftState) {
            if (key == VK_RIGHT) {
                x = (x + 3) % 160;
                box->Invalidate();
            }
        };
        form.Show();
        EXPECT_TRUE(RunLoop(kvtest::kHangMs, 0, nullptr, [this] { return paints > 0; }));
    }
    void Key(int qtKey) {
        QCoreApplication::postEvent(form.Widget(), new QKeyEvent(QEvent::KeyPress, qtKey, Qt::NoModifier));
    }
};

TEST(IdleRelease, EditsKeepTheCachesAndIdlenessReleasesThem) {
    Window w;
    const qint64 layer = ScratchLayerId();
    const int runs = TIdleRelease::Runs();
    ASSERT_NE(layer, 0);
    ASSERT_TRUE(TIdleRelease::Pending());

    // Edits for longer than the idle interval: each key moves the outline and repaints it.
    const int before = w.paints;
    RunLoop(TIdleRelease::IDLE_MS * 2, 40, [&] { w.Key(Qt::Key_Right); });
    EXPECT_GT(w.paints, before + 10);
    EXPECT_EQ(ScratchLayerId(), layer) << "a layer made anew during the edits";
    EXPECT_EQ(TIdleRelease::Runs(), runs) << "released or trimmed during the edits";

    // Idle: one release, then nothing pending, so nothing wakes the program again.
    EXPECT_TRUE(RunLoop(kvtest::kHangMs, 0, nullptr, [&] { return TIdleRelease::Runs() > runs; }));
    EXPECT_EQ(ScratchLayerId(), 0);
    EXPECT_FALSE(TIdleRelease::Pending());
    RunLoop(300, 0, nullptr);
    EXPECT_EQ(TIdleRelease::Runs(), runs + 1);
    EXPECT_FALSE(TIdleRelease::Pending());

    // The next edit fills them again.
    w.Key(Qt::Key_Right);
    EXPECT_TRUE(RunLoop(kvtest::kHangMs, 0, nullptr, [] { return ScratchLayerId() != 0; }));
    EXPECT_TRUE(TIdleRelease::Pending());
}

// What comes between the last drawing and the release: work postpones it, a bare tick does not.
TEST(IdleRelease, InputAndTimerWorkPostponeItBareTicksDoNot) {
    struct Case {
        const char* name;
        bool timer;       // a timer, else keys that draw nothing (the window takes no Up key)
        bool timerWrites; // the timer's work changes what is shown
        bool postpones;
    };
    const Case cases[] = {
        {"keys", false, false, true},
        {"a timer writing the label", true, true, true},
        {"a bare timer tick", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        const int runs = TIdleRelease::Runs();
        ASSERT_TRUE(TIdleRelease::Pending());
        int ticks = 0;
        TTimer timer(&TScheduler::Real());
        timer.SetInterval(50);
        timer.SetEnabled(c.timer);
        timer.OnTimer = [&] {
            ++ticks;
            if (c.timerWrites)
                w.label->SetCaption(std::to_string(ticks));
        };
        auto released = [&] { return TIdleRelease::Runs() > runs; };
        // Ticks that do not postpone it go on until it comes, however late a loaded machine makes it.
        const bool early = RunLoop(
            c.postpones ? TIdleRelease::IDLE_MS * 2 + 500 : kvtest::kHangMs, 50,
            [&] {
                if (!c.timer)
                    w.Key(Qt::Key_Up);
            },
            released);
        EXPECT_EQ(early, !c.postpones);
        timer.SetEnabled(false);
        if (c.timer) {
            EXPECT_GT(ticks, 5);
        }
        EXPECT_TRUE(RunLoop(kvtest::kHangMs, 0, nullptr, released));
        EXPECT_EQ(ScratchLayerId(), 0);
    }
}

} // namespace
