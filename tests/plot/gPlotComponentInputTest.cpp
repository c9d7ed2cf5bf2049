/*
 * Tests how a plot component routes mouse presses, drags, releases, wheel turns, keys, hints and
 * capture changes to the objects it holds. InputProbe is an object with its own rectangle that
 * logs every call it receives, and InputMasterAxis is an X axis that logs each input and then
 * passes it to the plot's master-axis routines. The PlotInput fixture makes a virtual clock the
 * default scheduler, so hint timers advance only when a test calls Advance. Most tests call the
 * plot's g-prefixed handlers directly, while the menu-key and quick-click tests send real events
 * through the plot's widget.
 */
#include "plot/gPlotComponent.h"

#include "plot/gClasses.h"
#include "plot/gXYPlot.h"
#include "tests/plot/PlotMainWindowSetup.h"
#include "tests/support/QuickClicks.h"
#include "tests/support/VirtualClock.h"

#include "platform/gui/Forms.h"
#include "platform/gui/StdButtons.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QKeyEvent>
#include <QWidget>

#include <memory>

namespace kvtest {
using namespace kv;

namespace {

// A plot object with a rectangle of its own that writes down the input it receives and offers a hint.
class InputProbe : public TgPlotManagerObject {
    KV_CLASS(InputProbe)
public:
    // The plot is the owner, and the four lambdas send change, insert, remove and rename notices
    // to plot.Master(). The body runs only after rect and hint are initialized, so DoInsert sees a
    // complete probe.
    InputProbe(TgPlotComponent& plot, TRect r, std::string hintText)
        : TgPlotManagerObject(
              &plot, [&plot](TObject* s) { plot.Master()->NotificationChange(s); },
              [&plot](TObject* s) { plot.Master()->NotificationInsert(s); },
              [&plot](TObject* s) { plot.Master()->NotificationRemove(s); },
              [&plot](TObject* s) { plot.Master()->NotificationRename(s); }),
          rect(r), hint(std::move(hintText)) {
        DoInsert();
    }
    // NotifyRemove is what lets the removal test drop a probe by resetting its unique_ptr and then
    // find the plot's mouse-down object cleared.
    ~InputProbe() override { NotifyRemove(); }

    // The hit box is half-open: Left and Top count, Right and Bottom do not. With rect
    // {10,10,50,50}, the point (20,20) hits and (50,20) misses.
    bool gMouseHitTest(const TgPlotMouseData& d) override {
        return d.X >= rect.Left && d.X < rect.Right && d.Y >= rect.Top && d.Y < rect.Bottom;
    }
    // A press within the first five pixels of the rectangle goes to the button when one is set.
    // With Left 300, x 302 is below 305 and picks the button. Any other point, or a probe without
    // a button, falls back to the base class lookup.
    TgPlotObject* GetMouseOverObject(int x, int y) override {
        return button && x < rect.Left + 5 ? button.get() : TgPlotManagerObject::GetMouseOverObject(x, y);
    }
    // The hint box sits at the rectangle's top-left with a fixed 60 by 16 size. The hint test
    // samples the pixel one in from probe one's corner, which lies inside this box.
    void DoMouseHint(const TgPlotMouseData&, TgHintData& h) override {
        h.Text = hint;
        h.Left = rect.Left;
        h.Top = rect.Top;
        h.Width = 60;
        h.Height = 16;
    }
    // Each entry is the event name followed by the coordinates, such as "left 20,20". Moves are
    // logged as "drag".
    void DoMouseLeft(const TgPlotMouseData& d) override { Note("left", d); }
    void DoMouseRight(const TgPlotMouseData& d) override { Note("right", d); }
    void DoMouseMove(const TgPlotMouseData& d) override { Note("drag", d); }
    void DoMouseUp(const TgPlotMouseData& d) override { Note("up", d); }
    // Logs the delta and always reports the wheel as handled.
    bool DoMouseWheel(int delta, TShiftState, int, int) override {
        log.push_back("wheel " + std::to_string(delta));
        return true;
    }
    void DoMouseNotOver() override { log.push_back("not over"); }
    // The key is logged by its numeric code, so 37 becomes "key 37".
    void gKeyDown(std::uint16_t& key, TShiftState, TPopupMenu*) override {
        log.push_back("key " + std::to_string(key));
    }
    void Note(const char* what, const TgPlotMouseData& d) {
        log.push_back(std::string(what) + " " + std::to_string(d.X) + "," + std::to_string(d.Y));
    }

    TRect rect;
    std::string hint;
    std::vector<std::string> log;
    // Stays null unless a test sets it, in which case GetMouseOverObject can return it.
    std::unique_ptr<TgPlotButton> button;
};

// An X axis that drives its siblings, as an axis with master input does.
class InputMasterAxis : public TgPlotXAxis {
    KV_CLASS(InputMasterAxis)
public:
    using TgPlotXAxis::TgPlotXAxis;
    // Requires the axis's owner to be a TgPlotComponent, because the cast result is dereferenced
    // without a check.
    TgPlotComponent& Plot() const { return *dynamic_cast<TgPlotComponent*>(Owner()); }
    // Logs before anything else, so the axis records "left" even when failLeft makes it throw
    // before forwarding. In that case the plot's master-axis routine is never reached from this
    // axis.
    void DoMouseLeft(const TgPlotMouseData& d) override {
        log.push_back("left");
        if (failLeft)
            throw EKvError("axis failed");
        Plot().DoMasterAxisMouseLeft(this, d);
    }
    void DoMouseMove(const TgPlotMouseData& d) override {
        log.push_back("move");
        Plot().DoMasterAxisMouseMove(this, d);
    }
    void DoMouseUp(const TgPlotMouseData& d) override {
        log.push_back("up");
        Plot().DoMasterAxisMouseUp(this, d);
    }
    bool DoMouseWheel(int delta, TShiftState shift, int x, int y) override {
        log.push_back("wheel");
        Plot().DoMasterAxisMouseWheel(this, delta, shift, x, y);
        return true;
    }
    void gKeyDown(std::uint16_t& key, TShiftState shift, TPopupMenu*) override {
        log.push_back("key");
        Plot().DoMasterAxisKeyDown(this, key, shift);
    }
    std::vector<std::string> log;
    bool failLeft = false;
};

// TearDown clears the default scheduler so that nothing later uses the destroyed fixture clock.
class PlotInput : public ::testing::Test {
protected:
    void SetUp() override { TScheduler::SetDefault(&clock); }
    void TearDown() override { TScheduler::SetDefault(nullptr); }

    // Builds a shift state holding a single item; tests add modifiers to it with Include.
    static TShiftState Held(TShiftItem item) { return TShiftState{item}; }

    TVirtualClock clock;
};

// The state passed for moves and releases where no button or modifier is held.
const TShiftState kNoKeys{};

} // namespace

// Registers both test classes under their base classes; the registration bodies are empty.
KV_REGISTER_CLASS(InputProbe, TgPlotManagerObject, b) {}
KV_REGISTER_CLASS(InputMasterAxis, TgPlotXAxis, b) {}

// With every channel unable to take focus, every kind of input at four points must raise no event,
// leave the axis range and span at the values set before the loop, select nothing, and leave
// neither a mouse-down object nor a hint.
TEST_F(PlotInput, APlotOfDisabledOrUnfocusableObjectsIgnoresTheMouse) {
    TgXYPlot plot(nullptr);
    SetUpMainWindowPlot(plot);
    for (int i = 0; i < plot.ChannelCount(); ++i)
        plot.GetChannel(i)->SetCanFocus(false);
    plot.GetXYChannel(0)->AddXY(-50, -50);
    plot.ReCalcLayout();
    std::vector<std::string> events;
    // The inner lambda accepts any arguments, so one helper fits every event signature. what is a
    // string-literal pointer captured by value.
    const auto note = [&](const char* what) {
        return [&events, what](auto&&...) { events.push_back(what); };
    };
    plot.OnXAxisMinSpanChange = note("x range");
    plot.OnYAxisMinSpanChange = note("y range");
    plot.OnClickXAxis = note("click x");
    plot.OnGotFocusDataView = note("focus view");
    plot.OnGotFocusChannel = note("focus channel");
    plot.OnPopupMenuDataView = note("popup view");
    plot.OnBeforeZoomBox = note("zoom");
    const TRect dv = plot.GetDataView(0)->DrawRect();
    const TRect x = plot.GetXAxis(0)->DrawRect(), y = plot.GetYAxis(0)->DrawRect();
    // The points are the centre of the data view, 5 px below the X axis top, 5 px inside the Y
    // axis left edge, and the pixel of the data point (-50,-50).
    const std::pair<int, int> points[] = {
        {(dv.Left + dv.Right) / 2, (dv.Top + dv.Bottom) / 2},
        {(x.Left + x.Right) / 2, x.Top + 5},
        {y.Left + 5, (y.Top + y.Bottom) / 2},
        {plot.GetXAxis(0)->PositionToPixels(-50), plot.GetYAxis(0)->PositionToPixels(-50)}};
    for (auto [px, py] : points)
        for (TMouseButton button : {TMouseButton::mbLeft, TMouseButton::mbRight}) {
            // The held state matches the button being pressed, as it would during a real press.
            const TShiftState held =
                Held(button == TMouseButton::mbLeft ? TShiftItem::ssLeft : TShiftItem::ssRight);
            plot.gMouseDown(button, held, px, py);
            plot.gMouseMove(held, px + 30, py + 20);
            plot.gMouseUp(button, kNoKeys, px + 30, py + 20);
            plot.gMouseMove(kNoKeys, px, py);
            EXPECT_TRUE(plot.gMouseWheel(120, kNoKeys, {px, py}));
            plot.gDblClick();
            plot.gMouseDown(button, held, px, py);
            plot.gMouseUp(button, kNoKeys, px, py);
        }
    EXPECT_EQ(events, std::vector<std::string>{});
    EXPECT_EQ(plot.GetXAxis(0)->Min(), -100);
    EXPECT_EQ(plot.GetYAxis(0)->Span(), 120);
    for (int i = 0; i < plot.PlotObjectManager()->Count(); ++i)
        EXPECT_FALSE(plot.PlotObjectManager()->GetItem(i)->UserSelected()) << i;
    EXPECT_EQ(plot.MouseDownObject(), nullptr);
    EXPECT_FALSE(plot.HintData().Visible);
}

// The right press at (20,20) hits only a. It selects a alone, clearing b, captures the mouse and
// logs "right 20,20" on a. The release then records a as the last clicked object.
TEST_F(PlotInput, ARightPressSelectsTheObjectAloneAndCaptures) {
    TgXYPlot plot(nullptr);
    auto a = std::make_unique<InputProbe>(plot, TRect{10, 10, 50, 50}, "");
    auto b = std::make_unique<InputProbe>(plot, TRect{60, 10, 100, 50}, "");
    b->SetUserSelected(true);
    plot.gMouseDown(TMouseButton::mbRight, Held(TShiftItem::ssRight), 20, 20);
    EXPECT_TRUE(a->UserSelected());
    EXPECT_FALSE(b->UserSelected());
    EXPECT_TRUE(plot.MouseCaptured());
    EXPECT_EQ(a->log, std::vector<std::string>{"right 20,20"});
    EXPECT_TRUE(b->log.empty());
    EXPECT_EQ(plot.MouseDownObject(), a.get());
    plot.gMouseUp(TMouseButton::mbRight, kNoKeys, 20, 20);
    EXPECT_EQ(plot.LastMouseClickObject(), a.get());

    // A left press goes to every selected object; a press on empty space clears the selection.
    b->SetUserSelected(true);
    a->log.clear();
    // With b selected again, a Shift left press on a also reaches b with the same coordinates,
    // even though (20,20) lies outside b's rectangle.
    plot.gMouseDown(TMouseButton::mbLeft, Held(TShiftItem::ssLeft).Include(TShiftItem::ssShift), 20, 20);
    EXPECT_EQ(a->log, std::vector<std::string>{"left 20,20"});
    EXPECT_EQ(b->log, std::vector<std::string>{"left 20,20"});
    plot.gMouseUp(TMouseButton::mbLeft, kNoKeys, 20, 20);
    // The point (300,150) lies outside both probes, so no object is pressed.
    plot.gMouseDown(TMouseButton::mbLeft, Held(TShiftItem::ssLeft), 300, 150);
    EXPECT_EQ(plot.MouseDownObject(), nullptr);
    EXPECT_FALSE(a->UserSelected() || b->UserSelected());
}

// The first click selects the axis. A Ctrl click on it then deselects it and starts a selection.
// While that lasts, moves neither set the over-object nor reach the probe; after the release, a
// move to (210,110), inside {200,100,260,120}, finds the probe.
TEST_F(PlotInput, ACtrlClickOnASelectedAxisDeselectsItAndHoldsMovesTillTheRelease) {
    TgXYPlot plot(nullptr);
    plot.ReCalcLayout();
    TgPlotAxis* axis = plot.GetXAxis(0);
    auto probe = std::make_unique<InputProbe>(plot, TRect{200, 100, 260, 120}, "probe");
    const TRect r = axis->DrawRect();
    // The axis is pressed at its horizontal middle, 3 px below its top.
    const int ax = (r.Left + r.Right) / 2, ay = r.Top + 3;
    plot.gMouseDown(TMouseButton::mbLeft, Held(TShiftItem::ssLeft), ax, ay);
    plot.gMouseUp(TMouseButton::mbLeft, kNoKeys, ax, ay);
    ASSERT_TRUE(axis->UserSelected());
    plot.gMouseDown(TMouseButton::mbLeft, Held(TShiftItem::ssLeft).Include(TShiftItem::ssCtrl), ax, ay);
    EXPECT_FALSE(axis->UserSelected());
    EXPECT_TRUE(plot.SelectingActive());
    plot.gMouseMove(kNoKeys, 210, 110);
    EXPECT_EQ(plot.LastMouseOverObject(), nullptr) << "moves wait for the release";
    EXPECT_TRUE(probe->log.empty());
    plot.gMouseUp(TMouseButton::mbLeft, kNoKeys, 210, 110);
    EXPECT_FALSE(plot.SelectingActive());
    plot.gMouseMove(kNoKeys, 210, 110);
    EXPECT_EQ(plot.LastMouseOverObject(), probe.get());
}

// With a 500 ms pause and a 2500 ms hide pause, a move inside "one" starts the timer. At 499 ms
// the hint is still hidden; at 500 ms it shows and the plot captures the mouse. After 2500 ms more
// the hint hides and the capture is released.
TEST_F(PlotInput, AHintShowsAfterThePauseAndHidesAfterTheHidePause) {
    TgXYPlot plot(nullptr);
    plot.SetHintsPause(500);
    plot.SetHintsHidePause(2500);
    plot.ReCalcLayout();
    const TRect dv = plot.GetDataView(0)->DrawRect();
    auto one = std::make_unique<InputProbe>(plot, TRect{dv.Left + 10, dv.Top + 10, dv.Left + 80, dv.Top + 40},
                                            "one");
    auto two = std::make_unique<InputProbe>(
        plot, TRect{dv.Left + 90, dv.Top + 10, dv.Left + 160, dv.Top + 40}, "two");
    const int x = dv.Left + 20, y = dv.Top + 20;

    plot.gMouseMove(kNoKeys, x, y);
    EXPECT_TRUE(plot.GetTimerRunning());
    clock.Advance(499);
    EXPECT_FALSE(plot.HintData().Visible);
    clock.Advance(1);
    ASSERT_TRUE(plot.HintData().Visible);
    EXPECT_EQ(plot.HintData().Text, "one");
    EXPECT_TRUE(plot.MouseCaptured());

    // Drawn over everything in the tooltip colours.
    TBitmap picture(plot.Width(), plot.Height());
    plot.gPaint(*picture.Canvas());
    // The reference colour comes from a one-pixel bitmap filled with clInfoBk, so the test never
    // hard-codes how that colour maps to RGB.
    TBitmap tip(1, 1);
    tip.Canvas()->Brush()->SetColor(clInfoBk);
    tip.Canvas()->FillRect(Rect(0, 0, 1, 1));
    EXPECT_EQ(QColor(picture.Image().pixel(dv.Left + 11, dv.Top + 11)), QColor(tip.Image().pixel(0, 0)));
    EXPECT_TRUE(plot.HintShowing());

    clock.Advance(2499);
    EXPECT_TRUE(plot.HintData().Visible);
    clock.Advance(1);
    EXPECT_FALSE(plot.HintData().Visible);
    EXPECT_FALSE(plot.MouseCaptured());

    // Resting near the same point on the same object does not bring it back.
    plot.gMouseMove(kNoKeys, x + 2, y + 1);
    EXPECT_FALSE(plot.GetTimerRunning());
    clock.Advance(3000);
    EXPECT_FALSE(plot.HintData().Visible);

    // Off every hint, back on, shown; a move onto another object with a hint hides it at once.
    plot.gMouseMove(kNoKeys, dv.Left + 85, dv.Top + 60);
    plot.gMouseMove(kNoKeys, x, y);
    clock.Advance(500);
    ASSERT_TRUE(plot.HintData().Visible);
    // Left+100 is inside "two". The shown hint hides at once and no timer runs, but the next move
    // within "two" starts the pause again.
    plot.gMouseMove(kNoKeys, dv.Left + 100, dv.Top + 20);
    EXPECT_FALSE(plot.HintData().Visible);
    EXPECT_FALSE(plot.GetTimerRunning());
    plot.gMouseMove(kNoKeys, dv.Left + 101, dv.Top + 20);
    clock.Advance(500);
    EXPECT_EQ(plot.HintData().Text, "two");
    EXPECT_TRUE(plot.HintData().Visible);

    // A press hides it.
    plot.gMouseDown(TMouseButton::mbLeft, Held(TShiftItem::ssLeft), dv.Left + 101, dv.Top + 20);
    EXPECT_FALSE(plot.HintData().Visible);
}

// Once a hint shows, a capture change to the plot itself keeps it. A change to another control
// hides the hint, sets JustReleasedCapture, sends "not over" to the probe and clears the
// over-object.
TEST_F(PlotInput, LosingTheCaptureHidesTheHintAndTellsTheObjectUnderTheMouse) {
    TgXYPlot plot(nullptr);
    auto probe = std::make_unique<InputProbe>(plot, TRect{10, 10, 80, 40}, "probe");
    plot.gMouseMove(kNoKeys, 20, 20);
    clock.Advance(plot.HintsPause());
    ASSERT_TRUE(plot.HintData().Visible);
    plot.HandleCaptureChanged(&plot);
    EXPECT_TRUE(plot.HintData().Visible) << "its own capture changes nothing";
    TButton other(nullptr);
    plot.HandleCaptureChanged(&other);
    EXPECT_FALSE(plot.HintData().Visible);
    EXPECT_TRUE(plot.JustReleasedCapture());
    EXPECT_EQ(probe->log.back(), "not over");
    EXPECT_EQ(plot.LastMouseOverObject(), nullptr);
}

TEST_F(PlotInput, ArrowKeysAndTheWheelReachTheSelectedObjects) {
    TgXYPlot plot(nullptr);
    auto probe = std::make_unique<InputProbe>(plot, TRect{10, 10, 80, 40}, "");
    auto other = std::make_unique<InputProbe>(plot, TRect{90, 10, 120, 40}, "");
    probe->SetUserSelected(true);
    // Only codes 37 through 40 are claimed through gWantSpecialKey; 9 and 36 are left alone.
    for (std::uint16_t key : {37, 38, 39, 40, 9, 36}) {
        std::uint16_t code = key;
        std::int32_t want = 0;
        plot.gWantSpecialKey(code, want);
        EXPECT_EQ(want, key >= 37 && key <= 40 ? 1 : 0) << key;
    }
    std::uint16_t left = 37;
    plot.gKeyDown(left, kNoKeys);
    // The wheel at (5,5), outside both probes, still reaches the selected probe and not the
    // unselected one.
    EXPECT_TRUE(plot.gMouseWheel(-120, kNoKeys, {5, 5}));
    EXPECT_EQ(probe->log, (std::vector<std::string>{"key 37", "wheel -120"}));
    EXPECT_TRUE(other->log.empty());
}

// The keyboard's menu key, as the plot's window receives it, opens the focused object's context menu
// like Shift+F10; a plain F10 does not.
TEST_F(PlotInput, TheMenuKeyOpensTheFocusedObjectsContextMenu) {
    // Each case gives a key, its modifiers and the number of popup requests expected.
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int popups;
    };
    for (const Case& c : {Case{Qt::Key_Menu, Qt::NoModifier, 1}, Case{Qt::Key_F10, Qt::ShiftModifier, 1},
                          Case{Qt::Key_F10, Qt::NoModifier, 0}}) {
        // A fresh plot for each case keeps one case's state from affecting the next.
        TgXYPlot plot(nullptr);
        plot.GetDataView(0)->SetUserSelected(true);
        int popups = 0;
        plot.OnPopupMenuDataView = [&](TObject*, int, bool& cancel, int, int) {
            ++popups;
            cancel = true; // the test shows no menu
        };
        // QApplication::sendEvent delivers the event synchronously, so popups is final by the time
        // it is checked.
        QKeyEvent press(QEvent::KeyPress, c.key, c.mods);
        QApplication::sendEvent(plot.Widget(), &press);
        EXPECT_EQ(popups, c.popups) << c.key;
    }
}

// A press on the probe is never released. The first move finishes it with exactly one "up 30,30",
// and the second move adds no further up. The press is no longer active and the hint timer runs
// again.
TEST_F(PlotInput, AReleaseThatNeverCameIsFinishedByTheNextMoveOnce) {
    TgXYPlot plot(nullptr);
    auto probe = std::make_unique<InputProbe>(plot, TRect{10, 10, 80, 40}, "probe");
    probe->SetCanFocus(false); // the press goes to it alone
    plot.gMouseDown(TMouseButton::mbLeft, Held(TShiftItem::ssLeft), 20, 20);
    plot.gMouseMove(kNoKeys, 30, 30);
    plot.gMouseMove(kNoKeys, 31, 30);
    EXPECT_EQ(std::count(probe->log.begin(), probe->log.end(), "up 30,30"), 1);
    EXPECT_EQ(std::count(probe->log.begin(), probe->log.end(), "up 31,30"), 0);
    EXPECT_FALSE(plot.MouseDownActive());
    EXPECT_TRUE(plot.GetTimerRunning()) << "hints work again";
}

// The first click sets the axis as the last-clicked object, the move makes it the over-object, and
// the second press makes it the mouse-down object. OnRemoveXAxis checks that all three are already
// cleared when it fires.
TEST_F(PlotInput, ARemovedObjectIsForgottenBeforeItsRemoveEventFires) {
    TgXYPlot plot(nullptr);
    plot.ReCalcLayout();
    TgPlotAxis* axis = plot.GetXAxis(0);
    const TRect r = axis->DrawRect();
    const int ax = (r.Left + r.Right) / 2, ay = r.Top + 3;
    plot.gMouseDown(TMouseButton::mbLeft, Held(TShiftItem::ssLeft), ax, ay);
    plot.gMouseUp(TMouseButton::mbLeft, kNoKeys, ax, ay);
    plot.gMouseMove(kNoKeys, ax, ay);
    plot.gMouseDown(TMouseButton::mbLeft, Held(TShiftItem::ssLeft), ax, ay);
    ASSERT_EQ(plot.MouseDownObject(), axis);
    ASSERT_EQ(plot.LastMouseOverObject(), axis);
    int removed = 0;
    plot.OnRemoveXAxis = [&](TObject*, int index) {
        EXPECT_EQ(index, 0);
        EXPECT_EQ(plot.MouseDownObject(), nullptr);
        EXPECT_EQ(plot.LastMouseOverObject(), nullptr);
        EXPECT_EQ(plot.LastMouseClickObject(), nullptr);
        ++removed;
    };
    plot.DeleteXAxis(0);
    EXPECT_EQ(removed, 1);
    // The release and the move after the deletion must run with no reference to the deleted axis.
    plot.gMouseUp(TMouseButton::mbLeft, kNoKeys, ax, ay);
    plot.gMouseMove(kNoKeys, ax, ay + 1);

    // A button found in an object goes with it.
    auto probe = std::make_unique<InputProbe>(plot, TRect{300, 60, 380, 90}, "");
    // The press at x 302 is within five pixels of Left 300, so GetMouseOverObject hands the press
    // to the button.
    probe->button = std::make_unique<TgPlotButton>(&plot);
    plot.gMouseDown(TMouseButton::mbLeft, Held(TShiftItem::ssLeft), 302, 70);
    ASSERT_EQ(plot.MouseDownObject(), probe->button.get());
    // Resetting the probe also destroys the button it owns, which clears the mouse-down object.
    // The later release therefore yields no click object.
    probe.reset();
    EXPECT_EQ(plot.MouseDownObject(), nullptr);
    plot.gMouseUp(TMouseButton::mbLeft, kNoKeys, 302, 70);
    EXPECT_EQ(plot.LastMouseClickObject(), nullptr);
}

TEST_F(PlotInput, AMasterAxisDrivesItsSiblingsOnceWithoutEcho) {
    TgXYPlot plot(nullptr);
    // The registration is in place before the three AddXAxis calls, as the non-null casts confirm;
    // gRegisterPlotAxisClasses follows once those axes exist.
    gRegisterPlotObjectClassOf<InputMasterAxis>("TgPlotXAxis");
    plot.RemoveAllXAxes();
    plot.AddXAxis();
    plot.AddXAxis();
    plot.AddXAxis();
    gRegisterPlotAxisClasses();
    std::vector<InputMasterAxis*> axes;
    for (int i = 0; i < 3; ++i)
        axes.push_back(dynamic_cast<InputMasterAxis*>(plot.GetXAxis(i)));
    ASSERT_TRUE(axes[0] && axes[1] && axes[2]);
    // The mouse data is default-constructed because only the logs are checked.
    TgPlotMouseData d;
    std::uint16_t key = 38;
    const std::vector<std::pair<std::string, std::function<void()>>> inputs = {
        {"left", [&] { axes[0]->DoMouseLeft(d); }},
        {"move", [&] { axes[0]->DoMouseMove(d); }},
        {"up", [&] { axes[0]->DoMouseUp(d); }},
        {"wheel", [&] { axes[0]->DoMouseWheel(120, kNoKeys, 1, 1); }},
        {"key", [&] { axes[0]->gKeyDown(key, kNoKeys, nullptr); }},
    };
    // Each input sent to axes[0] must appear exactly once in every axis's log. The master logs it
    // itself, and the siblings log it once when the plot forwards it; their own forwarding must
    // not send it back.
    for (const auto& [what, input] : inputs) {
        for (InputMasterAxis* a : axes)
            a->log.clear();
        input();
        for (InputMasterAxis* a : axes)
            EXPECT_EQ(a->log, std::vector<std::string>{what}) << what << " reaches every X axis once";
    }

    // A failing sibling does not leave the forwarding blocked.
    axes[2]->failLeft = true;
    EXPECT_THROW(axes[0]->DoMouseLeft(d), EKvError);
    axes[2]->failLeft = false;
    for (InputMasterAxis* a : axes)
        a->log.clear();
    axes[1]->DoMouseLeft(d);
    EXPECT_EQ(axes[0]->log, std::vector<std::string>{"left"});
}

// Quick clicks on a plot's objects through the window system's path: the second press of a double
// click raises the object's double-click event in its click's place, once; a third press is a click.
TEST_F(PlotInput, QuickClicksRaiseEachDoubleClickEventOnce) {
    // A real form and widget let QuickClicks go through the window system. The plot is created
    // with the form as its owner and is not deleted by the test.
    TForm form(nullptr);
    form.SetBounds(0, 0, 500, 320);
    auto* plot = new TgXYPlot(&form);
    plot->SetParent(&form);
    plot->SetBounds(0, 0, 480, 300);
    std::vector<std::string> events;
    // The event index is appended to the name, so "click x" with index 0 gives "click x0".
    const auto note = [&events](std::string what) {
        return [&events, what](TObject*, int index) { events.push_back(what + std::to_string(index)); };
    };
    plot->OnClickXAxis = note("click x");
    plot->OnDblClickXAxis = note("dblclick x");
    plot->OnClickYAxis = note("click y");
    plot->OnDblClickYAxis = note("dblclick y");
    plot->OnClickDataView = note("click view");
    plot->OnDblClickDataView = note("dblclick view");
    form.Show();
    plot->ReCalcLayout();
    const TgPlotAxis& x = *plot->GetXAxis(0);
    const TgPlotAxis& y = *plot->GetYAxis(0);
    const TRect view = plot->GetDataView(0)->DrawRect();
    const struct {
        const char* name;
        QPoint at;
    } objects[] = {
        {"x", {(x.ScaleRect().Left + x.ScaleRect().Right) / 2, x.FocusRect().Top + 3}},
        {"y", {y.FocusRect().Left + 3, (y.ScaleRect().Top + y.ScaleRect().Bottom) / 2}},
        {"view", {(view.Left + view.Right) / 2, (view.Top + view.Bottom) / 2}},
    };
    for (const auto& o : objects)
        for (int clicks : {2, 3}) {
            SCOPED_TRACE(std::string(o.name) + ", clicks " + std::to_string(clicks));
            events.clear();
            ASSERT_EQ(kvtest::QuickClicks(plot->Widget(), o.at, clicks), 1);
            // Two clicks give {"click x0", "dblclick x0"}, and a third press adds "click x0"
            // again. After each run, no double click may be left active.
            const std::string click = std::string("click ") + o.name + "0";
            std::vector<std::string> want{click, "dbl" + click};
            if (clicks == 3)
                want.push_back(click);
            EXPECT_EQ(events, want);
            EXPECT_FALSE(plot->DblClickActive());
        }
}

} // namespace kvtest
